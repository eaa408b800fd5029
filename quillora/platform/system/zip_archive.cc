// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/system/apple_double.h"
#include "quillora/platform/system/atomic_file.h"
#include "quillora/platform/system/file_metadata.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// Packs files into ZIP archives and unpacks them, with libarchive handling the format. When
// packing, Collector lists the items first, then Writer sends old and new entries through sink
// into an AtomicFile that finish commits. When extracting, planExtraction reads the whole archive
// and may refuse it before anything is written; Extraction then reads it again, holds each entry
// against the Plan, and on failure takes away what it made. File metadata travels in AppleDouble
// entries, written under __MACOSX. Errors pass up as ZipOutcome, which statusOf turns into a
// Status.
constexpr std::string_view kMetadataFolder = "__MACOSX";
constexpr std::size_t kBlock = std::size_t{1} << 18;
constexpr int kMaximumLinkHops = 40;  // the kernel's own limit

ZipOutcome outcome(ZipStatus status, std::string message) { return {status, std::move(message)}; }

std::optional<std::string> fileSystemPath(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return utf8FromUtf16(path);
}

std::string errnoText(int error) { return std::strerror(error); }

// libarchive converts names through the locale's character set; under the
// "C" locale a program starts in, every non-ASCII name would fail. C.UTF-8
// is always there, and uselocale changes only this thread.
class Utf8Locale {
 public:
  // The locale object is made once and shared by all threads for the life of the process. If it
  // cannot be made, previous_ stays null and neither constructor nor destructor touches the
  // thread's locale.
  Utf8Locale() {
    static locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8) previous_ = uselocale(utf8);
  }
  ~Utf8Locale() {
    if (previous_) uselocale(previous_);
  }
  // A copy would restore the old locale a second time, possibly while another scope still needs
  // the UTF-8 one.
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t previous_ = nullptr;
};

struct ReadArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteArchiveFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
using ReadArchive = std::unique_ptr<archive, ReadArchiveFree>;
using WriteArchive = std::unique_ptr<archive, WriteArchiveFree>;
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using Entry = std::unique_ptr<archive_entry, EntryFree>;

// libarchive returns null when it has recorded no message, and a std::string must not be built
// from null.
std::string archiveError(archive* a) {
  const char* e = archive_error_string(a);
  return e ? e : "unknown error";
}

// Returns null with `error` filled in when the open fails. Only the ZIP format is enabled, in its
// seekable form, which works from the central directory at the end of the file; the path must
// therefore lead to something that can seek.
ReadArchive openForReading(const std::string& path, std::string& error) {
  ReadArchive r(archive_read_new());
  archive_read_support_format_zip_seekable(r.get());
  if (archive_read_open_filename(r.get(), path.c_str(), kBlock) != ARCHIVE_OK) {
    error = archive_error_string(r.get()) ? archiveError(r.get()) : "not a ZIP archive";
    return nullptr;
  }
  return r;
}

// The entry's name as stored; none when it cannot be read as text.
std::optional<std::string> storedName(archive_entry* e) {
  if (const char* n = archive_entry_pathname_utf8(e)) return std::string(n);
  return std::nullopt;
}

// Drops empty and "." parts but keeps "..", which the callers judge for themselves: "/a/./b/../c/"
// gives a, b, "..", c. The parts are views into `path`, so the string behind it must outlive them.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// Joins only the first `count` parts, which lets a caller build each parent of a name: a, b, c
// with count 2 gives "a/b".
std::string join(const std::vector<std::string_view>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  return out;
}

// A stored name made safe to use below the destination: none for an
// absolute name or one with a ".." component. "./a//b/" becomes "a/b".
std::optional<std::string> relativeName(std::string_view stored) {
  // None means refused, while an empty string is a valid answer: "./" names the destination
  // itself, and callers skip it. A ".." is refused wherever it stands, so "a/../b" is refused
  // although it would end up inside.
  if (stored.empty() || stored.front() == '/') return std::nullopt;
  std::vector<std::string_view> parts = components(stored);
  for (std::string_view p : parts)
    if (p == "..") return std::nullopt;
  return join(parts, parts.size());
}

std::string_view baseName(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string_view parentName(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
}

// "__MACOSX/d/._f" and "d/._f" hold the metadata of "d/f".
std::optional<std::string> metadataTarget(std::string_view name, bool& sequestered) {
  // `sequestered` is set for everything in the metadata folder, also when the result is none.
  // Callers need both answers: "__MACOSX/d" is sequestered without a target and gets skipped,
  // while "d/f" is neither and is an ordinary item.
  sequestered = name == kMetadataFolder || name.starts_with(std::string(kMetadataFolder) + "/");
  std::string_view rest = name;
  if (sequestered) rest = name.size() > kMetadataFolder.size() ? name.substr(kMetadataFolder.size() + 1) : "";
  const std::string_view base = baseName(rest);
  // For "__MACOSX/d/._f" the rest is "d/._f", the base "._f" and the parent "d", which gives
  // "d/f". A bare "._" names no item, hence the length test.
  if (base.size() <= 2 || !base.starts_with("._")) return std::nullopt;
  const std::string_view parent = parentName(rest);
  return (parent.empty() ? std::string() : std::string(parent) + "/") + std::string(base.substr(2));
}

// The inverse of metadataTarget: "d/f" becomes "__MACOSX/d/._f" and "f" becomes "__MACOSX/._f".
std::string metadataEntryName(std::string_view name) {
  const std::string_view parent = parentName(name);
  return std::string(kMetadataFolder) + "/" + (parent.empty() ? std::string() : std::string(parent) + "/") + "._" +
         std::string(baseName(name));
}

// ---- writing ----------------------------------------------------------------

struct Item {
  std::string path;  // on disk
  std::string name;  // in the archive, without a folder's trailing "/"
  // Taken when the item was collected. Writer uses the type, size and time from here rather than
  // asking again, so header and data are written from the same facts.
  struct stat st;
};

// Identifies a file by device and inode, so it is recognised under whatever path it is reached. An
// unset id matches nothing, which is what a missing file needs.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool set = false;
  bool is(const struct stat& st) const { return set && st.st_dev == device && st.st_ino == inode; }
};

// Walks the trees to be packed and lists their items, each folder before what it contains. The
// list is complete before Writer starts, so files that appear during writing are not picked up.
class Collector {
 public:
  Collector(bool metadata, std::vector<FileId> skip) : metadata_(metadata), skip_(std::move(skip)) {}

  // Adds the entry at path under name (empty: a folder's contents only).
  bool add(const std::string& path, const std::string& name, std::string& error) {
    // lstat, so a link is listed as a link and not entered. That also keeps a link to a parent
    // folder from making the walk endless.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      error = path + ": " + errnoText(errno);
      return false;
    }
    // A skipped file counts as success: the archive being replaced may well lie inside the folder
    // that is packed.
    for (const FileId& id : skip_)
      if (id.is(st)) return true;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) return true;  // devices, pipes
    if (!name.empty()) items.push_back({path, name, st});
    if (!S_ISDIR(st.st_mode)) return true;

    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
      error = path + ": " + errnoText(errno);
      return false;
    }
    // All names are read and the folder closed before the walk goes deeper, so a deep tree does
    // not hold one open descriptor per level.
    std::vector<std::string> names;
    while (dirent* d = ::readdir(dir)) {
      std::string_view n = d->d_name;
      if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(dir);
    // readdir gives names in no useful order; sorting makes the order of entries depend on the
    // names alone.
    std::sort(names.begin(), names.end());
    const std::unordered_set<std::string> present(names.begin(), names.end());
    for (const std::string& child : names) {
      const std::string childPath = path + (path.back() == '/' ? "" : "/") + child;
      if (metadata_ && isSideFile(childPath, child, present)) continue;
      if (!add(childPath, name.empty() ? child : name + "/" + child, error)) return false;
    }
    return true;
  }

  std::vector<Item> items;

 private:
  // Our own side files travel inside the metadata entries, not beside them.
  static bool isSideFile(const std::string& path, std::string_view name,
                         const std::unordered_set<std::string>& present) {
    // "._f" is left out only when "f" lies beside it and its header is AppleDouble. A user's own
    // file that merely starts with "._" is packed like any other.
    if (name.size() <= 2 || !name.starts_with("._") || !present.count(std::string(name.substr(2)))) return false;
    // O_NONBLOCK keeps a pipe of that name from halting the walk, and O_NOFOLLOW makes a link fail
    // here, so it is packed as a link.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return false;
    char header[8];
    // The length 4 has to be given: the bytes begin with a zero, and a plain C string would end
    // there. A file of fewer than eight bytes does not count as a side file.
    return ::read(fd.get(), header, sizeof header) == 8 &&
           std::string_view(header, 4) == std::string_view("\x00\x05\x16\x07", 4);
  }

  // Side files are dropped only when metadata entries are written in their place; without metadata
  // they are packed as ordinary files.
  bool metadata_;
  std::vector<FileId> skip_;
};

// Writes one archive. The calls must come in the order open, then copy when appending, then write
// for each item, then finish; the destination is committed in finish alone, so a Writer dropped
// earlier has committed nothing.
class Writer {
 public:
  explicit Writer(const ZipWriteOptions& options) : options_(options) {}

  ZipOutcome open(const std::string& destination) {
    if (std::optional<std::string> error = out_.open(destination)) return outcome(ZipStatus::Failed, *error);
    a_.reset(archive_write_new());
    archive_write_set_format_zip(a_.get());
    archive_write_set_options(a_.get(), "zip:hdrcharset=UTF-8");
    archive_write_set_bytes_per_block(a_.get(), static_cast<int>(kBlock));
    // A last block of 1 byte means no padding: libarchive would otherwise fill the output up to a
    // multiple of kBlock.
    archive_write_set_bytes_in_last_block(a_.get(), 1);
    // libarchive keeps `this` for sink, so the Writer must stay where it is until the archive is
    // closed. No open or close callback is given because out_ is opened above and committed in
    // finish.
    if (archive_write_open(a_.get(), this, nullptr, &Writer::sink, nullptr) != ARCHIVE_OK) return failed();
    return {};
  }

  // The entries of an existing archive, but for the names in `replaced`.
  ZipOutcome copy(const std::string& existing, const std::unordered_set<std::string>& replaced) {
    std::string error;
    ReadArchive r = openForReading(existing, error);
    if (!r) return outcome(ZipStatus::Failed, existing + ": " + error);
    archive_entry* e = nullptr;
    std::vector<char> buffer(kBlock);
    for (;;) {
      const int status = archive_read_next_header(r.get(), &e);
      if (status == ARCHIVE_EOF) break;
      // A warning still leaves a usable entry, so it is let through here and in the other header
      // loops.
      if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return outcome(ZipStatus::Failed, existing + ": " + archiveError(r.get()));
      std::optional<std::string> name = storedName(e);
      // A folder is stored as "d/" but listed in `replaced` as "d", so trailing slashes come off
      // before the lookup. An entry whose name cannot be read matches nothing and is copied along.
      if (name) {
        std::string key = *name;
        while (!key.empty() && key.back() == '/') key.pop_back();
        if (replaced.count(key)) continue;
      }
      // libarchive's codes are negative and fall with severity, so this test lets warnings pass
      // and stops at real failures.
      if (archive_write_header(a_.get(), e) < ARCHIVE_WARN) return failed();
      for (;;) {
        const la_ssize_t got = archive_read_data(r.get(), buffer.data(), buffer.size());
        if (got < 0) return outcome(ZipStatus::Failed, existing + ": " + archiveError(r.get()));
        if (got == 0) break;
        if (archive_write_data(a_.get(), buffer.data(), static_cast<std::size_t>(got)) < 0) return failed();
      }
    }
    return {};
  }

  ZipOutcome write(const Item& item) {
    Entry e(archive_entry_new());
    const bool folder = S_ISDIR(item.st.st_mode);
    // The trailing slash is how a ZIP marks a folder; Item names leave it out so that they can be
    // compared and joined.
    archive_entry_set_pathname_utf8(e.get(), (folder ? item.name + "/" : item.name).c_str());
    archive_entry_set_mode(e.get(), item.st.st_mode);
    archive_entry_set_mtime(e.get(), item.st.st_mtim.tv_sec, item.st.st_mtim.tv_nsec);
    UniqueFd fd;
    if (S_ISLNK(item.st.st_mode)) {
      // The extra byte reveals a link that grew since it was collected, because readlink cuts
      // without saying so. For a 5-byte target the buffer holds 6: a result of 5 is complete, a
      // result of 6 may be cut and is refused.
      std::string target(static_cast<std::size_t>(item.st.st_size) + 1, '\0');
      const ssize_t n = ::readlink(item.path.c_str(), target.data(), target.size());
      if (n < 0 || static_cast<std::size_t>(n) >= target.size())
        return outcome(ZipStatus::Failed, item.path + ": cannot read the link");
      target.resize(static_cast<std::size_t>(n));
      archive_entry_set_symlink_utf8(e.get(), target.c_str());
      archive_entry_set_size(e.get(), 0);
    } else if (S_ISREG(item.st.st_mode)) {
      // O_NOFOLLOW makes the open fail when the file has been replaced by a link since it was
      // collected, instead of packing what the link leads to.
      fd.reset(::open(item.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      if (!fd) return outcome(ZipStatus::Failed, item.path + ": " + errnoText(errno));
      archive_entry_set_size(e.get(), item.st.st_size);
    } else {
      archive_entry_set_size(e.get(), 0);
    }
    ZipOutcome result;
    if (archive_write_header(a_.get(), e.get()) < ARCHIVE_WARN) result = failed();
    // Each step runs only while `result` is good, so the first failure is the one returned. The
    // data must follow its own header at once, and the metadata entry comes after both.
    if (fd && result) result = copyFile(fd.get(), item);
    fd.reset();
    if (result && options_.metadata) result = writeMetadata(item);
    return result;
  }

  ZipOutcome finish() {
    // Closing writes the central directory through sink, so it must come before the commit; in the
    // other order the committed file would lack its index.
    if (archive_write_close(a_.get()) != ARCHIVE_OK) return failed();
    if (std::optional<std::string> error = out_.commit()) return outcome(ZipStatus::Failed, *error);
    return {};
  }

 private:
  // An error from writing the output file comes first, since it names the real cause; libarchive's
  // own message serves when sink has not failed.
  ZipOutcome failed() { return outcome(ZipStatus::Failed, writeError_.value_or(archiveError(a_.get()))); }

  // libarchive's output, into the file that is renamed into place at the end.
  static la_ssize_t sink(archive* a, void* self, const void* bytes, std::size_t size) {
    Writer& w = *static_cast<Writer*>(self);
    // The error is kept in writeError_ as well as given to libarchive, so that failed() can report
    // it whichever call triggered the write. Returning -1 makes libarchive stop.
    if (std::optional<std::string> error = w.out_.write(std::string_view(static_cast<const char*>(bytes), size))) {
      w.writeError_ = std::move(error);
      archive_set_error(a, EIO, "%s", w.writeError_->c_str());
      return -1;
    }
    return static_cast<la_ssize_t>(size);
  }

  ZipOutcome copyFile(int fd, const Item& item) {
    buffer_.resize(kBlock);
    // Exactly the size in the header is read. Bytes added to the file since it was collected are
    // left out, and a file that has shrunk is an error, because the header already promised more.
    std::uint64_t left = static_cast<std::uint64_t>(item.st.st_size);
    while (left > 0) {
      const ssize_t got = ::read(fd, buffer_.data(), std::min<std::uint64_t>(left, buffer_.size()));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return outcome(ZipStatus::Failed, item.path + ": " + errnoText(errno));
      if (got == 0) return outcome(ZipStatus::Failed, item.path + ": became shorter while read");
      if (archive_write_data(a_.get(), buffer_.data(), static_cast<std::size_t>(got)) < 0) return failed();
      left -= static_cast<std::uint64_t>(got);
    }
    return {};
  }

  ZipOutcome writeMetadata(const Item& item) {
    std::optional<AppleDouble> metadata = appleDoubleForPath(utf16FromUtf8(item.path));
    // An item without metadata simply gets no second entry; that is not an error.
    if (!metadata) return {};
    std::optional<Data> bytes = serializeAppleDouble(*metadata);
    if (!bytes) return {};  // nothing the format can carry
    Entry e(archive_entry_new());
    archive_entry_set_pathname_utf8(e.get(), metadataEntryName(item.name).c_str());
    archive_entry_set_mode(e.get(), S_IFREG | 0644);
    archive_entry_set_mtime(e.get(), item.st.st_mtim.tv_sec, item.st.st_mtim.tv_nsec);
    archive_entry_set_size(e.get(), static_cast<la_int64_t>(bytes->size()));
    if (archive_write_header(a_.get(), e.get()) < ARCHIVE_WARN) return failed();
    if (archive_write_data(a_.get(), bytes->data(), bytes->size()) < 0) return failed();
    return {};
  }

  ZipWriteOptions options_;
  AtomicFile out_;
  std::optional<std::string> writeError_;
  // Declared after out_ and writeError_ so that it is destroyed before them: freeing an archive
  // that was not closed can still call sink, which uses both.
  WriteArchive a_;
  std::vector<char> buffer_;
};

// Follows links, so when the destination is a link it is the file behind it that Collector skips.
// A destination that does not exist gives an unset id.
FileId idOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, true};
}

// Writes the collected items (after an existing archive's entries when
// appending) to destination.
ZipOutcome writeArchive(const std::vector<std::pair<std::string, std::string>>& roots, const std::string& destination,
                        const ZipWriteOptions& options) {
  Utf8Locale locale;
  // Collected before the archive's temporary file exists, so that a
  // destination inside a folder being packed never packs itself.
  Collector collector(options.metadata, {idOf(destination)});
  std::string error;
  for (const auto& [path, name] : roots)
    if (!collector.add(path, name, error)) return outcome(ZipStatus::Failed, error);
  Writer writer(options);
  if (ZipOutcome opened = writer.open(destination); !opened) return opened;

  struct stat st {};
  // Appending to a destination that is not there just makes a new archive. The old one can be read
  // while the new one is written, because the output goes to a file of its own until finish.
  if (options.append && ::lstat(destination.c_str(), &st) == 0) {
    std::unordered_set<std::string> replaced;
    for (const Item& item : collector.items) {
      // Both names go in, so that replacing "d/f" also drops the old "__MACOSX/d/._f"; otherwise
      // the former file's metadata would be laid over the new one.
      replaced.insert(item.name);
      replaced.insert(metadataEntryName(item.name));
    }
    if (ZipOutcome copied = writer.copy(destination, replaced); !copied) return copied;
  }
  for (const Item& item : collector.items)
    if (ZipOutcome written = writer.write(item); !written) return written;
  return writer.finish();
}

// ---- extracting --------------------------------------------------------------

struct Planned {
  std::string name;        // relative, normalised
  bool metadata = false;   // in __MACOSX/: read, never written
};

struct Plan {
  // In the order of the archive, without the entries that are skipped. Extraction walks this list
  // in step with its own reading, so both must skip by the same rules.
  std::vector<Planned> entries;
  // When a name occurs twice, the later target replaces the earlier one.
  std::unordered_map<std::string, std::string> links;  // name -> target
  // The sum of the sizes the entries state. Entries that state none add nothing here; their bytes
  // are counted when they are unpacked.
  std::uint64_t declared = 0;
};

bool isLinkOnDisk(int folder, const std::string& name, std::string* target) {
  struct stat st {};
  // A missing name or an invalid folder descriptor makes fstatat fail and counts as no link, so
  // the check also works before the destination exists.
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return false;
  if (target) {
    std::string t(static_cast<std::size_t>(st.st_size) + 1, '\0');
    const ssize_t n = ::readlinkat(folder, name.c_str(), t.data(), t.size());
    if (n < 0 || static_cast<std::size_t>(n) >= t.size()) return false;
    t.resize(static_cast<std::size_t>(n));
    *target = std::move(t);
  }
  return true;
}

// Whether a link at `name` with `target`, followed through the archive's
// links and those already in the destination, stays inside it. Absolute
// targets never do: the destination is no root for them.
bool linkStaysInside(const std::string& name, const std::string& target, const Plan& plan, int folder) {
  // `stack` is the folder reached so far, below the destination. For a link "a/l" to "../b" it
  // starts as [a], ".." empties it and "b" is pushed, which stays inside. With "../../b" the
  // second ".." finds it empty, and the link is refused.
  std::vector<std::string> stack;
  for (std::string_view p : components(parentName(name))) stack.emplace_back(p);
  std::vector<std::string> pending;  // components still to walk, last first
  auto push = [&](std::string_view path) {
    std::vector<std::string_view> parts = components(path);
    // Pushed in reverse, so that pop_back takes the components in path order, and a link's target
    // is walked before whatever followed the link.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.emplace_back(*it);
  };
  if (target.empty() || target.front() == '/') return false;
  push(target);
  int hops = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == "..") {
      if (stack.empty()) return false;
      stack.pop_back();
      continue;
    }
    stack.push_back(part);
    std::string here;
    for (const std::string& s : stack) here += (here.empty() ? "" : "/") + s;
    std::string next;
    auto archived = plan.links.find(here);
    // The archive's own link is asked first: it will replace what is on disk under that name, so
    // its target is the one that will count.
    const bool isLink = archived != plan.links.end() ? (next = archived->second, true) : isLinkOnDisk(folder, here, &next);
    if (!isLink) continue;
    // The limit ends loops: with "a" leading to "b" and "b" to "a", the walk would not finish, and
    // the 41st hop refuses the link.
    if (++hops > kMaximumLinkHops || next.empty() || next.front() == '/') return false;
    // A link's target is relative to the folder that holds it, so the link's own name comes off
    // before the target's parts are walked.
    stack.pop_back();
    push(next);
  }
  return true;
}

ZipOutcome planExtraction(const std::string& archivePath, std::uint64_t limit, int folder, Plan& plan) {
  std::string error;
  ReadArchive r = openForReading(archivePath, error);
  if (!r) return outcome(ZipStatus::Refused, archivePath + ": " + error);
  archive_entry* e = nullptr;
  for (;;) {
    const int status = archive_read_next_header(r.get(), &e);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return outcome(ZipStatus::Refused, archiveError(r.get()));
    std::optional<std::string> stored = storedName(e);
    if (!stored) return outcome(ZipStatus::Refused, "an entry whose name cannot be read");
    std::optional<std::string> name = relativeName(*stored);
    // One bad name refuses the whole archive; nothing has been written at this point, so there is
    // no half-unpacked result to clean up.
    if (!name) return outcome(ZipStatus::Refused, "an entry outside the destination: " + *stored);
    if (name->empty()) continue;
    const mode_t type = archive_entry_filetype(e);
    if (archive_entry_hardlink(e)) return outcome(ZipStatus::Refused, "a hard link entry: " + *stored);
    bool sequestered = false;
    // Only "._" entries in the metadata folder are marked. A "._f" beside "f" is planned as an
    // ordinary file, since only its contents, read later, tell whether it is AppleDouble.
    const bool isMetadata = metadataTarget(*name, sequestered).has_value() && sequestered;
    if (sequestered && !isMetadata) continue;  // __MACOSX/ and its folders
    if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink_utf8(e);
      if (!target) return outcome(ZipStatus::Refused, "a link whose target cannot be read: " + *stored);
      plan.links[*name] = target;
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      return outcome(ZipStatus::Refused, "a device, pipe or socket entry: " + *stored);
    }
    if (archive_entry_size_is_set(e) && archive_entry_size(e) > 0) {
      plan.declared += static_cast<std::uint64_t>(archive_entry_size(e));
      // Stops early on what the archive says of itself: with a limit of 1024 MiB, two entries of
      // 600 MiB each are refused at the second. Extraction::count checks again with the bytes that
      // really come out.
      if (plan.declared > limit) return outcome(ZipStatus::TooLarge, "the archive unpacks to more than the limit");
    }
    plan.entries.push_back({std::move(*name), isMetadata});
  }

  // Nothing may be written below a link: one the archive makes, or one that
  // is in the destination already.
  std::unordered_set<std::string> checkedFolders;
  // A second pass, because a link may stand after the entries below it in the archive; all links
  // must be known before any path is judged.
  for (const Planned& p : plan.entries) {
    std::vector<std::string_view> parts = components(p.name);
    // Only the parents are looked at, not the full name: "a/b/c" checks "a" and "a/b". A link at
    // the name itself is allowed and gets replaced.
    for (std::size_t n = 1; n < parts.size(); ++n) {
      std::string prefix = join(parts, n);
      if (plan.links.count(prefix)) return outcome(ZipStatus::Refused, "an entry below a link: " + p.name);
      // Many entries share their parents, so each folder is looked up on disk only once.
      if (!checkedFolders.insert(prefix).second) continue;
      // Metadata entries are not written at their own names, so links on disk along those names do
      // not matter.
      if (!p.metadata && isLinkOnDisk(folder, prefix, nullptr))
        return outcome(ZipStatus::Refused, "an entry below a link in the destination: " + p.name);
    }
  }
  for (const auto& [name, target] : plan.links)
    if (!linkStaysInside(name, target, plan, folder))
      return outcome(ZipStatus::Refused, "a link that leads outside the destination: " + name + " -> " + target);
  return {};
}

// The folder that holds `name` (relative, normalised) below `root`, walked
// one component at a time without following a link, so that nothing is
// written through one even when the tree changes under the extraction;
// missing folders are made when `made` is given, and noted there. `leaf`
// is the last component. Invalid, errno set, when the walk fails.
UniqueFd openParentOf(int root, const std::string& name, std::string& leaf, std::vector<std::string>* made) {
  const std::vector<std::string_view> parts = components(name);
  if (parts.empty()) {
    errno = EINVAL;
    return UniqueFd();
  }
  // A duplicate, so that closing each folder on the way down leaves the caller's root open. For a
  // name of one component, this duplicate is the result.
  UniqueFd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  for (std::size_t i = 0; folder && i + 1 < parts.size(); ++i) {
    const std::string part(parts[i]);
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = ::openat(folder.get(), part.c_str(), kFlags);
    if (next < 0 && errno == ENOENT && made) {
      // Noted only when this call made the folder. If another process was faster, mkdirat fails,
      // but the open below still succeeds and the folder is not ours to remove.
      if (::mkdirat(folder.get(), part.c_str(), 0777) == 0) made->push_back(join(parts, i + 1));
      next = ::openat(folder.get(), part.c_str(), kFlags);
    }
    // For "a/b/c" this moves from the root to "a" and then "b", and leaf becomes "c". A failed
    // open gives -1, which ends the loop and is returned as the invalid descriptor.
    folder.reset(next);
  }
  leaf = std::string(parts.back());
  return folder;
}

// mkdir -p, noting each folder it made, the outermost first.
bool makeFolders(const std::string& path, std::vector<std::string>& made) {
  struct stat st {};
  // stat follows links, so a link to a folder is accepted as the destination; anything else
  // already there is a failure.
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // Trailing slashes are passed over to find the real parent: for "/x/y/" it is "/x", where a
  // plain rfind would give "/x/y". The recursion ends at a parent that exists or at a path with no
  // parent left to make.
  const std::size_t end = path.find_last_not_of('/');
  const std::size_t slash = end == std::string::npos ? std::string::npos : path.rfind('/', end);
  if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), made)) return false;
  if (::mkdir(path.c_str(), 0777) == 0) {
    made.push_back(path);
    return true;
  }
  // Another process made it in the meantime. It is not noted, so a failed extraction will not
  // remove it.
  return errno == EEXIST;
}

// Writes the checked entries below the destination's descriptor: libarchive
// only reads. Every name is walked from that descriptor without following a
// link (openParentOf), so the process's working folder is never touched and
// other threads may go on using relative paths. A file is written under a
// temporary name beside its own and renamed over it; a link is made the
// same way, so an existing link at the name is replaced, never followed.
class Extraction {
 public:
  Extraction(std::string archive, std::string destination, int root, std::uint64_t limit, bool metadata)
      : archive_(std::move(archive)), destination_(std::move(destination)), root_(root), limit_(limit),
        metadata_(metadata) {}

  ZipOutcome run(const Plan& plan) {
    std::string error;
    ReadArchive r = openForReading(archive_, error);
    if (!r) return outcome(ZipStatus::Refused, archive_ + ": " + error);
    ZipOutcome result = extractAll(r.get(), plan);
    // undo takes back the items only when unpacking itself failed; the metadata step further down
    // can fail without it.
    if (!result) {
      undo();
      return result;
    }
    // Folders get their times once nothing more is written into them.
    for (auto it = folderTimes_.rbegin(); it != folderTimes_.rend(); ++it) {
      std::string leaf;
      // Without a list for new folders, a missing parent makes this fail rather than being made
      // again. A time that cannot be set does not fail the extraction.
      UniqueFd parent = openParentOf(root_, it->first, leaf, nullptr);
      if (parent) ::utimensat(parent.get(), leaf.c_str(), it->second.data(), AT_SYMLINK_NOFOLLOW);
    }
    // The items are all there; metadata that cannot be stored is reported
    // but takes no item away.
    if (metadata_) result = restoreMetadata();
    return result;
  }

 private:
  ZipOutcome extractAll(archive* r, const Plan& plan) {
    archive_entry* e = nullptr;
    std::size_t index = 0;
    for (;;) {
      const int status = archive_read_next_header(r, &e);
      if (status == ARCHIVE_EOF) break;
      if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return outcome(ZipStatus::Failed, archiveError(r));
      std::optional<std::string> stored = storedName(e);
      std::optional<std::string> name = stored ? relativeName(*stored) : std::nullopt;
      // The same skips as in planExtraction. If one side skipped an entry the other keeps, index
      // would drift and an unchanged archive would be reported as changed.
      if (!name || name->empty()) continue;
      bool sequestered = false;
      std::optional<std::string> target = metadataTarget(*name, sequestered);
      if (sequestered && !target) continue;
      // The archive is read twice; it must be the one that was checked.
      if (index >= plan.entries.size() || plan.entries[index].name != *name)
        return outcome(ZipStatus::Failed, "the archive changed while it was unpacked");
      ++index;
      if (sequestered) {
        // Read even when metadata is not wanted, so that its bytes count against the limit;
        // readMetadata then drops them.
        if (ZipOutcome read = readMetadata(r, *target); !read) return read;
        continue;
      }
      if (target && archive_entry_filetype(e) == AE_IFREG && metadata_) {
        // "._f" beside "f": metadata when it is AppleDouble, else a file.
        Data bytes;
        // Reading uses up the entry's data, so if it turns out to be a plain file, writeEntry must
        // get these bytes and not the archive.
        if (ZipOutcome read = readWhole(r, bytes); !read) return read;
        if (parseAppleDouble(bytes).value) {
          // Kept for the end: the item it belongs to may come later in the archive.
          metadata_entries_.emplace_back(*target, std::move(bytes));
          continue;
        }
        if (ZipOutcome written = writeEntry(r, e, *name, &bytes); !written) return written;
        continue;
      }
      if (ZipOutcome written = writeEntry(r, e, *name, nullptr); !written) return written;
    }
    return {};
  }

  ZipOutcome count(std::size_t bytes) {
    // A running total over all entries, metadata included, since a limit per entry would let many
    // small ones add up past it.
    written_ += bytes;
    if (written_ > limit_) return outcome(ZipStatus::TooLarge, "the archive unpacks to more than the limit");
    return {};
  }

  // Hands each block of the entry's data to `sink(bytes, size, offset)`,
  // counting it against the limit first; stops at the first failure.
  template <class Sink>
  ZipOutcome eachBlock(archive* r, const std::string& name, Sink&& sink) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
      const int status = archive_read_data_block(r, &block, &size, &offset);
      if (status == ARCHIVE_EOF) return {};
      if (status < ARCHIVE_WARN) return outcome(ZipStatus::Failed, name + archiveError(r));
      // Counted before the block is handed on, so bytes over the limit reach neither memory nor
      // disk.
      if (ZipOutcome counted = count(size); !counted) return counted;
      // readWhole grows its buffer up to the offset, so an unchecked offset could demand far more
      // memory than the limit allows.
      if (offset < 0 || static_cast<std::uint64_t>(offset) > limit_) return outcome(ZipStatus::Failed, "bad data offset");
      if (ZipOutcome taken = sink(static_cast<const char*>(block), size, static_cast<std::size_t>(offset)); !taken)
        return taken;
    }
  }

  ZipOutcome readWhole(archive* r, Data& bytes) {
    return eachBlock(r, "", [&](const char* block, std::size_t size, std::size_t offset) {
      // Blocks can leave gaps, which are filled with zeros. With nothing read yet, a 3-byte block
      // at offset 4 first grows the data to 4 bytes, then ends it at 7.
      if (bytes.size() < offset) bytes.resize(offset, '\0');
      bytes.replace(offset, size, block, size);
      return ZipOutcome{};
    });
  }

  ZipOutcome readMetadata(archive* r, const std::string& target) {
    Data bytes;
    if (ZipOutcome read = readWhole(r, bytes); !read) return read;
    if (metadata_) metadata_entries_.emplace_back(target, std::move(bytes));
    return {};
  }

  ZipOutcome failed(const std::string& name, int error) {
    return outcome(ZipStatus::Failed, name + ": " + errnoText(error));
  }

  ZipOutcome writeEntry(archive* r, archive_entry* e, const std::string& name, const Data* contents) {
    std::string leaf;
    UniqueFd parent = openParentOf(root_, name, leaf, &made_);
    if (!parent) return failed(name, errno);
    struct stat st {};
    // Looks at the name itself, so a link counts as existing even when it leads nowhere.
    const bool existed = ::fstatat(parent.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    const mode_t type = archive_entry_filetype(e);
    // Permission bits only, less the umask, as an unprivileged unpacker gives them.
    const mode_t perm = archive_entry_perm(e) & 0777;
    // times[0] is the access time and times[1] the modification time. UTIME_OMIT leaves a time as
    // it is; an entry that has only a modification time uses it for both.
    std::array<timespec, 2> times{timespec{0, UTIME_OMIT}, timespec{0, UTIME_OMIT}};
    if (archive_entry_mtime_is_set(e)) {
      times[1] = {archive_entry_mtime(e), archive_entry_mtime_nsec(e)};
      times[0] = archive_entry_atime_is_set(e) ? timespec{archive_entry_atime(e), archive_entry_atime_nsec(e)} : times[1];
    }

    if (type == AE_IFDIR) {
      // A file or link in the way of a folder is removed first. A folder already there is kept
      // with its permissions and is not noted as made.
      if (existed && !S_ISDIR(st.st_mode) && ::unlinkat(parent.get(), leaf.c_str(), 0) != 0) return failed(name, errno);
      if (!existed || !S_ISDIR(st.st_mode)) {
        // Writable by us whatever the archive says, or nothing could go in.
        if (::mkdirat(parent.get(), leaf.c_str(), perm | 0700) != 0) return failed(name, errno);
        made_.push_back(name);
      }
      extracted_.insert(name);
      // Put off until run has unpacked everything, because each file created in the folder would
      // change its time again.
      if (archive_entry_mtime_is_set(e)) folderTimes_.emplace_back(name, times);
      return {};
    }

    std::string temporary;
    UniqueFd out;
    if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink_utf8(e);
      if (!target) return outcome(ZipStatus::Failed, name + ": a link without a target");
      // A name already taken leads to another try, up to 100 times; any other error would only
      // repeat, so it ends the attempt.
      for (int attempt = 0; attempt < 100 && temporary.empty(); ++attempt) {
        std::string candidate = temporaryNameBeside(leaf);
        if (::symlinkat(target, parent.get(), candidate.c_str()) == 0) temporary = std::move(candidate);
        else if (errno != EEXIST) return failed(name, errno);
      }
    } else {
      for (int attempt = 0; attempt < 100 && temporary.empty(); ++attempt) {
        std::string candidate = temporaryNameBeside(leaf);
        // O_EXCL guarantees a new file, so nothing that exists is opened or cut short, whatever
        // the temporary name.
        out.reset(::openat(parent.get(), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perm));
        if (out) temporary = std::move(candidate);
        else if (errno != EEXIST) return failed(name, errno);
      }
    }
    if (temporary.empty()) return failed(name, EEXIST);
    ZipOutcome written = type == AE_IFLNK ? ZipOutcome{} : writeData(r, out.get(), name, contents);
    // The times are set after the data, since writing would change them. Links have no descriptor
    // here and keep the time they were made.
    if (written && type != AE_IFLNK && ::futimens(out.get(), times.data()) != 0) written = failed(name, errno);
    // Some file systems report a failed write only on close, so this must succeed before the file
    // takes its final name.
    if (written && out && !out.close()) written = failed(name, errno);
    // The rename puts the finished file in place in one step, so a reader sees either the old item
    // or the whole new one. It fails when the name is held by a folder.
    if (written && ::renameat(parent.get(), temporary.c_str(), parent.get(), leaf.c_str()) != 0)
      written = failed(name, errno);
    if (!written) {
      ::unlinkat(parent.get(), temporary.c_str(), 0);
      return written;
    }
    // A name that already held a file is not noted, so undo leaves it in place; a new name, or one
    // that held a link, is noted.
    if (!existed || S_ISLNK(st.st_mode)) made_.push_back(name);
    extracted_.insert(name);
    return {};
  }

  ZipOutcome writeData(archive* r, int fd, const std::string& name, const Data* contents) {
    if (contents) {
      if (!writeAllBytes(fd, *contents)) return failed(name, errno);
      return {};
    }
    return eachBlock(r, name + ": ", [&](const char* block, std::size_t size, std::size_t offset) {
      // Writes at the block's own offset, so gaps between blocks need no writing. A short write
      // goes on from where it stopped, and a result of 0 is reported as EIO because errno says
      // nothing then.
      for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, block + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failed(name, n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
      }
      return ZipOutcome{};
    });
  }

  ZipOutcome restoreMetadata() {
    bool ok = true;
    for (const auto& [target, bytes] : metadata_entries_) {
      // Keeps metadata from being applied to a file that was in the destination before and that
      // this archive did not unpack.
      if (!extracted_.count(target)) continue;  // metadata of nothing this archive made
      AppleDoubleParse parsed = parseAppleDouble(bytes);
      if (!parsed.value) continue;
      // The call stands before `&& ok` so that it runs even after an earlier failure: the
      // remaining items still get their metadata.
      ok = applyAppleDoubleToPath(*parsed.value, utf16FromUtf8(destination_ + "/" + target)) && ok;
    }
    if (!ok) return outcome(ZipStatus::Failed, "the metadata of some items could not be restored");
    return {};
  }

  // Takes away what this extraction made, deepest first.
  void undo() {
    // The reverse of the order of making, so contents go before their folder. A folder that also
    // holds other files is not empty, cannot be removed and stays.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      std::string leaf;
      UniqueFd parent = openParentOf(root_, *it, leaf, nullptr);
      struct stat st {};
      if (!parent || ::fstatat(parent.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      ::unlinkat(parent.get(), leaf.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
    }
  }

  std::string archive_, destination_;
  // Borrowed: the caller opens and closes it, and it must stay open until run returns.
  int root_;
  std::uint64_t limit_;
  bool metadata_;
  std::uint64_t written_ = 0;
  std::vector<std::pair<std::string, std::array<timespec, 2>>> folderTimes_;
  // Names relative to root_, parents before their contents; undo depends on that order.
  std::vector<std::string> made_;
  std::unordered_set<std::string> extracted_;
  std::vector<std::pair<std::string, Data>> metadata_entries_;
};

}  // namespace

std::uint64_t defaultExtractionLimit(std::uint64_t archiveSize) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  // 50 MiB gives 500 MiB, which is raised to 1 GiB, while 200 MiB gives 2000 MiB. A product that
  // would overflow becomes the largest value instead of wrapping to a small limit.
  const std::uint64_t tenfold = archiveSize > UINT64_MAX / 10 ? UINT64_MAX : archiveSize * 10;
  return std::max(tenfold, kGiB);
}

ZipOutcome zipItemAtPath(std::u16string_view source, std::u16string_view destination,
                         const ZipWriteOptions& options) {
  std::optional<std::string> from = fileSystemPath(source), to = fileSystemPath(destination);
  if (!from || !to) return outcome(ZipStatus::Missing, "no source or destination");
  while (from->size() > 1 && from->back() == '/') from->pop_back();
  struct stat st {};
  // lstat, so a source that is itself a link is packed as a link, and one that leads nowhere still
  // counts as present.
  if (::lstat(from->c_str(), &st) != 0) return outcome(ZipStatus::Missing, *from + ": " + errnoText(errno));
  const std::string name(baseName(*from));
  // An empty name tells Collector to list the folder's contents without the folder: packing "/a/b"
  // stores "b/f" with keepParent and plain "f" without.
  const bool contentsOnly = S_ISDIR(st.st_mode) && !options.keepParent;
  return writeArchive({{*from, contentsOnly ? std::string() : name}}, *to, options);
}

ZipOutcome zipNamesInFolder(const std::vector<std::u16string>& names, std::u16string_view folder,
                            std::u16string_view destination, const ZipWriteOptions& options) {
  if (names.empty()) return outcome(ZipStatus::Refused, "no names");
  std::optional<std::string> base = fileSystemPath(folder), to = fileSystemPath(destination);
  if (!base || !to) return outcome(ZipStatus::Missing, "no folder or destination");
  struct stat st {};
  if (::stat(base->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return outcome(ZipStatus::Missing, *base + ": not a folder");
  std::vector<std::pair<std::string, std::string>> roots;
  for (const std::u16string& n : names) {
    std::optional<std::string> name = fileSystemPath(n);
    if (!name) return outcome(ZipStatus::Missing, "an empty name");
    // An absolute name is used as it stands, whatever the folder; a relative one is looked up in
    // the folder.
    const std::string path = name->front() == '/' ? *name : *base + "/" + *name;
    if (::lstat(path.c_str(), &st) != 0) return outcome(ZipStatus::Missing, path + ": " + errnoText(errno));
    // Stored relative, without the leading "/", "./" and "../" that would
    // make the archive write outside the folder it is unpacked into.
    std::vector<std::string_view> parts = components(*name);
    // "../../x/y" is stored as "x/y" and "/etc/x" as "etc/x". Only leading climbs are dropped:
    // "x/../y" is refused below. A name such as ".." leaves nothing, so that folder's contents are
    // stored without it.
    std::size_t skip = 0;
    while (skip < parts.size() && parts[skip] == "..") ++skip;
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(skip));
    for (std::string_view p : parts)
      if (p == "..") return outcome(ZipStatus::Refused, "a name that climbs out of the folder: " + *name);
    std::string stored = join(parts, parts.size());
    roots.emplace_back(path, stored);
  }
  return writeArchive(roots, *to, options);
}

ZipOutcome extractZipArchive(std::u16string_view archivePath, std::u16string_view destination,
                             const ZipExtractOptions& options) {
  std::optional<std::string> from = fileSystemPath(archivePath), to = fileSystemPath(destination);
  if (!from || !to) return outcome(ZipStatus::Missing, "no archive or destination");
  struct stat st {};
  if (::stat(from->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return outcome(ZipStatus::Missing, *from + ": not a file");
  // The default grows with the archive file's size; a limit given by the caller replaces it
  // entirely.
  const std::uint64_t limit = options.maximumBytes.value_or(defaultExtractionLimit(static_cast<std::uint64_t>(st.st_size)));
  Utf8Locale locale;
  // Checked against what is already there: the destination's own links count.
  UniqueFd folderFd;
  // A destination that does not exist is fine: planning then has no links on disk to consider, and
  // the folder is made only after the archive has passed.
  if (::stat(to->c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return outcome(ZipStatus::Failed, *to + ": not a folder");
    folderFd.reset(::open(to->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd) return outcome(ZipStatus::Failed, *to + ": " + errnoText(errno));
  }
  Plan plan;
  ZipOutcome result = planExtraction(*from, limit, folderFd.get(), plan);
  folderFd.reset();
  if (!result) return result;  // nothing written, not even the destination

  // Holds the destination and any parents made for it; what is made inside the destination is
  // noted by Extraction itself.
  std::vector<std::string> made;
  if (!makeFolders(*to, made)) return outcome(ZipStatus::Failed, *to + ": cannot make the folder: " + errnoText(errno));
  {
    // The resolved path is used from here on, so the root descriptor and the metadata paths built
    // from the text start from the same folder, whatever links the given path contained.
    char* real = ::realpath(to->c_str(), nullptr);
    const std::string folder = real ? real : "";
    ::free(real);
    const UniqueFd root(folder.empty() ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root) {
      result = outcome(ZipStatus::Failed, *to + ": " + errnoText(errno));
    } else {
      Extraction extraction(*from, folder, root.get(), limit, options.metadata);
      result = extraction.run(plan);
    }
  }
  // A destination made for an extraction that failed goes again, if empty.
  if (!result)
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
  return result;
}

Status statusOf(const ZipOutcome& outcome) {
  // No default case, so a compiler that checks switches over enums can point out a status added
  // later. Failed leaves the switch and becomes ioError.
  switch (outcome.status) {
    case ZipStatus::Ok: return Status();
    case ZipStatus::Missing: return Status(StatusCode::notFound, outcome.message);
    case ZipStatus::Refused: return Status(StatusCode::invalidData, outcome.message);
    case ZipStatus::TooLarge: return Status(StatusCode::tooLarge, outcome.message);
    case ZipStatus::Failed: break;
  }
  return Status(StatusCode::ioError, outcome.message);
}

}  // namespace quillora

// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/rtfd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/system/atomic_file.h"
#include "quillora/platform/text/exception.h"

namespace quillora {

namespace {

// "QRTFD", then CR LF and ^Z so that a text-mode copy that mangles line ends
// or stops at ^Z is caught at once (the trick PNG uses).
constexpr std::string_view kMagic{"QRTFD\r\n\x1a", 8};
// Both sides use this one number: encodeRTFD stores it in two bytes and decodeRTFD refuses any
// other value.
constexpr std::uint16_t kVersion = 1;
// Magic, version, reserved field, file count and RTF length, 24 bytes in all. The widths must
// match the calls in encodeRTFD and decodeRTFD.
constexpr std::size_t kHeaderSize = 8 + 2 + 2 + 4 + 8;
// A name of this length still fits the two-byte length field of a file entry.
constexpr std::size_t kMaxNameBytes = 255;
// The smallest file entry: name length, a one-byte name, contents length.
constexpr std::size_t kMinEntrySize = 2 + 1 + 8;

// Lowest byte first, whatever the byte order of the machine: 0x0102 in two bytes is stored as 02
// 01. Bits above `bytes` are dropped, so callers check the range first.
void putLE(Data& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Does no bounds check of its own; the caller must know that `bytes` bytes exist at `at`. The cast
// to unsigned char keeps a byte such as 0xFF from being sign-extended over the higher bytes.
std::uint64_t getLE(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Folds ASCII letters only and ignores the locale. Names that differ in the case of a non-ASCII
// letter, such as "É" and "é", stay distinct.
std::string asciiLowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), asciiLower);
  return out;
}

bool isTextFileName(std::string_view name) { return asciiLowered(name) == asciiLowered(kRTFDTextFileName); }

bool isForbiddenByte(unsigned char c) { return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':'; }

// Cuts `s` to at most `max` bytes without splitting a UTF-8 sequence.
void cutUtf8(std::string& s, std::size_t max) {
  if (s.size() <= max) return;
  // s[max] is the first byte to be dropped. While it is a continuation byte the cut would fall
  // inside a character, so it moves back: for "aé" (61 C3 A9) and max 2, s[2] is A9 and the cut
  // becomes 1.
  std::size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  s.resize(cut);
}

// A cursor over the input that keeps pos_ <= data_.size(). number() and bytes() do not check, so
// each call must follow need() or a comparison with left().
class Reader {
 public:
  Reader(std::string_view data, RTFDError* error) : data_(data), error_(error) {}

  bool need(std::size_t n, const char* what) {
    // Subtracting from the size cannot wrap while pos_ is in range, whereas pos_ + n could
    // overflow for a huge n.
    if (data_.size() - pos_ >= n) return true;
    return fail(what);
  }
  bool fail(const std::string& message) {
    // The offset is the current position, which lies after any field already consumed: a wrong
    // version, stored at bytes 8 and 9, is reported at 10.
    if (error_) *error_ = RTFDError{pos_, message};
    return false;
  }
  std::uint64_t number(int bytes) {
    std::uint64_t v = getLE(data_, pos_, bytes);
    pos_ += bytes;
    return v;
  }
  // The result is a view into the input, so callers copy what must outlive it.
  std::string_view bytes(std::size_t n) {
    std::string_view v = data_.substr(pos_, n);
    pos_ += n;
    return v;
  }
  [[nodiscard]] std::size_t left() const { return data_.size() - pos_; }
  [[nodiscard]] std::size_t pos() const { return pos_; }

 private:
  std::string_view data_;
  RTFDError* error_;
  std::size_t pos_ = 0;
};

std::string errnoText() { return std::strerror(errno); }

// The returned string is the error; nullopt means success. On a read error `out` may already hold
// part of the file.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::string* out) {
  // O_NONBLOCK: a FIFO planted in the folder must not hang the reader; it is
  // refused below like any other file that is not a regular one.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return "cannot open " + path.string() + ": " + errnoText();
  struct stat st {};
  // fstat asks about the descriptor already open, so the file that is checked is the same one that
  // is read, even if the path is changed in between.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return path.string() + " is not a regular file";
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  out->clear();
  char buffer[1 << 16];
  for (;;) {
    // A read may return fewer bytes than asked for, so the loop goes on until a read returns 0,
    // the end of the file.
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      // A signal interrupted the call before it read anything; trying again loses no data.
      if (errno == EINTR) continue;
      return "cannot read " + path.string() + ": " + errnoText();
    }
    if (n == 0) break;
    out->append(buffer, static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

}  // namespace

// substr shortens the range for input under eight bytes, which then compares unequal, so short or
// empty data needs no check of its own.
bool isRTFDData(std::string_view data) { return data.substr(0, kMagic.size()) == kMagic; }

bool isSafeAttachmentName(std::string_view name) {
  // The length test comes first, so the conversion to int32_t below cannot overflow.
  if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == ".." || isTextFileName(name)) {
    return false;
  }
  const auto* s = reinterpret_cast<const std::uint8_t*>(name.data());
  std::int32_t length = static_cast<std::int32_t>(name.size());
  for (std::int32_t i = 0; i < length;) {
    // `i` stands on the first byte of a sequence here. The trail bytes that U8_NEXT skips are 0x80
    // or above in valid UTF-8, so none of them can be a forbidden byte.
    if (isForbiddenByte(s[i])) return false;
    UChar32 c;
    // Moves `i` past the sequence and sets `c` negative when it is ill-formed.
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string sanitizedAttachmentName(std::string_view name) {
  // Cuts at the last separator of any of the three kinds, so "a/b:c.png" becomes "c.png" and
  // "dir/" becomes empty, which ends as "attachment" below.
  std::size_t slash = name.find_last_of("/\\:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string out;
  out.reserve(name.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(name.data());
  std::int32_t length = static_cast<std::int32_t>(std::min<std::size_t>(name.size(), INT32_MAX));
  for (std::int32_t i = 0; i < length;) {
    std::int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    // An ill-formed sequence becomes one '_' for each U8_NEXT step; a valid character is copied
    // with its original bytes.
    if (c < 0 || c < 0x20 || c == 0x7F) {
      out.push_back('_');
    } else {
      out.append(name.substr(start, i - start));
    }
  }
  // Only the space character counts as blank. Trimming comes before the length and reserved-name
  // checks, so " .. " is recognised as "..".
  auto notBlank = [](char c) { return c != ' '; };
  out.erase(out.begin(), std::find_if(out.begin(), out.end(), notBlank));
  out.erase(std::find_if(out.rbegin(), out.rend(), notBlank).base(), out.end());
  if (out.size() > kMaxNameBytes) {
    std::size_t dot = out.rfind('.');
    // A tail of more than 16 bytes, dot included, is not treated as an extension and is cut with
    // the rest. For 300 letters and ".png", the stem is cut to 251 bytes and the result is 255
    // long.
    std::string extension = dot != std::string::npos && out.size() - dot <= 16 ? out.substr(dot) : "";
    out.resize(out.size() - extension.size());
    cutUtf8(out, kMaxNameBytes - extension.size());
    out += extension;
  }
  if (out.empty() || out == "." || out == "..") return "attachment";
  // The text file's name belongs to the RTF itself, so an attachment called "txt.RTF" is renamed.
  if (isTextFileName(out)) return "attachment.rtf";
  return out;
}

std::string AttachmentNamer::uniqueName(std::string_view wanted) {
  std::string base = sanitizedAttachmentName(wanted);
  std::string name = base;
  std::size_t dot = base.rfind('.');
  // Without a dot, or with one only at the start, the number goes at the end: ".profile" becomes
  // ".profile-2", while "a.png" becomes "a-2.png".
  if (dot == 0 || dot == std::string::npos) dot = base.size();
  // Each candidate is built from `base`, not from the previous candidate, so the suffixes do not
  // pile up as "-2-3".
  for (int n = 2; taken_.count(asciiLowered(name)) != 0; ++n) {
    std::string suffix = "-" + std::to_string(n);
    std::string stem = base.substr(0, dot);
    cutUtf8(stem, kMaxNameBytes - suffix.size() - (base.size() - dot));
    name = stem + suffix + base.substr(dot);
  }
  // Stored in lower case but returned as written, so after "dot.png" a request for "Dot.png" gives
  // "Dot-2.png".
  taken_.insert(asciiLowered(name));
  return name;
}

// The first pass checks names and adds up the size; the second writes. An invalid package
// therefore throws before any output is built.
Data encodeRTFD(const RTFDPackage& package) {
  std::unordered_set<std::string> seen;
  std::size_t size = kHeaderSize + package.rtf.size();
  for (const RTFDFile& f : package.files) {
    if (!isSafeAttachmentName(f.name)) {
      throw PlatformException("NSInvalidArgumentException", u"RTFD file name is not a safe file name");
    }
    std::string lower = asciiLowered(f.name);
    if (!seen.insert(lower).second) {
      throw PlatformException("NSInvalidArgumentException", u"RTFD holds two files of the same name");
    }
    // kMinEntrySize includes a one-byte name, hence the -1: the fixed part is 10 bytes, and a
    // 7-byte name with 100 bytes of contents adds 117.
    size += kMinEntrySize - 1 + f.name.size() + (f.contents ? f.contents->size() : 0);
  }
  if (package.files.size() > UINT32_MAX) {
    throw PlatformException("NSInvalidArgumentException", u"RTFD holds too many files");
  }
  Data out;
  out.reserve(size);
  out.append(kMagic);
  putLE(out, kVersion, 2);
  // The reserved field; decodeRTFD refuses anything but zero here.
  putLE(out, 0, 2);
  putLE(out, package.files.size(), 4);
  putLE(out, package.rtf.size(), 8);
  out.append(package.rtf);
  for (const RTFDFile& f : package.files) {
    putLE(out, f.name.size(), 2);
    out.append(f.name);
    std::size_t n = f.contents ? f.contents->size() : 0;
    putLE(out, n, 8);
    if (n) out.append(*f.contents);
  }
  return out;
}

std::optional<RTFDPackage> decodeRTFD(std::string_view data, RTFDError* error) {
  Reader in(data, error);
  // Tested before the header length, so short foreign data is reported as not RTFD rather than as
  // cut short.
  if (!isRTFDData(data)) {
    in.fail("not RTFD data (no magic)");
    return std::nullopt;
  }
  if (!in.need(kHeaderSize, "header cut short")) return std::nullopt;
  in.bytes(kMagic.size());
  std::uint64_t version = in.number(2);
  if (version != kVersion) {
    in.fail("unknown RTFD version " + std::to_string(version));
    return std::nullopt;
  }
  if (in.number(2) != 0) {
    in.fail("reserved field is not zero");
    return std::nullopt;
  }
  std::uint64_t count = in.number(4);
  std::uint64_t rtfLength = in.number(8);
  // Compared as 64-bit values before the length is used to take bytes; a length equal to what is
  // left is allowed.
  if (rtfLength > in.left()) {
    in.fail("RTF length runs past the end");
    return std::nullopt;
  }
  RTFDPackage package;
  package.rtf = Data(in.bytes(rtfLength));
  // Each entry takes some bytes, so a count the data cannot hold is refused
  // before anything is reserved for it.
  if (count > in.left() / kMinEntrySize) {
    in.fail("file count larger than the data can hold");
    return std::nullopt;
  }
  package.files.reserve(count);
  std::unordered_set<std::string> seen;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!in.need(2, "file entry cut short")) return std::nullopt;
    // Two bytes can announce up to 65,535; isSafeAttachmentName then refuses an empty name or one
    // above 255.
    std::size_t nameLength = in.number(2);
    if (!in.need(nameLength, "file name runs past the end")) return std::nullopt;
    std::string name(in.bytes(nameLength));
    if (!isSafeAttachmentName(name)) {
      in.fail("unsafe file name");
      return std::nullopt;
    }
    // The same case-insensitive rule as in encodeRTFD, so a decoded package can be encoded again
    // without a name error.
    std::string lower = asciiLowered(name);
    if (!seen.insert(lower).second) {
      in.fail("file name repeated: " + name);
      return std::nullopt;
    }
    if (!in.need(8, "file entry cut short")) return std::nullopt;
    std::uint64_t length = in.number(8);
    if (length > in.left()) {
      in.fail("file length runs past the end");
      return std::nullopt;
    }
    package.files.push_back({std::move(name), std::make_shared<const std::string>(in.bytes(length))});
  }
  if (in.left() != 0) {
    in.fail("bytes after the last file");
    return std::nullopt;
  }
  return package;
}

std::optional<Data> readRTFDFolder(const std::filesystem::path& folder, std::string* error) {
  auto fail = [&](std::string message) -> std::optional<Data> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return fail(folder.string() + " is not a folder");
  RTFDPackage package;
  // The RTF is required and is read first; without it the folder is not listed at all.
  if (auto err = readRegularFile(folder / kRTFDTextFileName, &package.rtf)) return fail(*err);
  std::vector<std::string> names;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    // isSafeAttachmentName also rejects TXT.rtf, which keeps the text read above from being added
    // again as an attachment.
    std::string name = it->path().filename().string();
    // symlink_status: a link is left out even when it points at a file.
    if (!it->is_symlink(ec) && it->is_regular_file(ec) && isSafeAttachmentName(name)) names.push_back(name);
  }
  // A listing error ends the loop just as the last entry does; this check tells them apart, so a
  // partial listing is not taken for the whole folder.
  if (ec) return fail("cannot list " + folder.string() + ": " + ec.message());
  // The order of a directory listing is unspecified. Sorting by bytes gives the same container for
  // the same files.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    auto contents = std::make_shared<std::string>();
    // A file that was listed but can no longer be read fails the whole call instead of being
    // dropped silently.
    if (auto err = readRegularFile(folder / name, contents.get())) return fail(*err);
    package.files.push_back({name, std::move(contents)});
  }
  // Names differing only in case cannot both live in one container.
  std::unordered_set<std::string> lowered;
  // encodeRTFD would throw for such names; checking here turns that into an error message for the
  // caller.
  for (const RTFDFile& f : package.files) {
    if (!lowered.insert(asciiLowered(f.name)).second) {
      return fail(folder.string() + " holds files whose names differ only in case: " + f.name);
    }
  }
  return encodeRTFD(package);
}

std::optional<std::string> writeRTFDFolder(std::string_view rtfdData, const std::filesystem::path& folder) {
  // The whole container is decoded before the disk is touched, so damaged data changes nothing
  // there.
  RTFDError decodeError;
  auto package = decodeRTFD(rtfdData, &decodeError);
  if (!package) {
    return "not RTFD data: " + decodeError.message + " at byte " + std::to_string(decodeError.offset);
  }
  // Replacing a folder removes everything in it, so only a document folder
  // (one with its TXT.rtf, or an empty one) is ever replaced.
  struct stat st {};
  // lstat does not follow links, so only a real directory is examined here. A path that does not
  // exist goes straight on.
  if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::error_code ec;
    struct stat text {};
    // TXT.rtf must itself be a regular file; a link or folder of that name does not make this a
    // document.
    bool document = ::lstat((folder / kRTFDTextFileName).c_str(), &text) == 0 && S_ISREG(text.st_mode);
    if (!document && !std::filesystem::is_empty(folder, ec)) {
      return "will not replace " + folder.string() + ": a folder that is no RTFD document (it has no " +
             std::string(kRTFDTextFileName) + ")";
    }
  }
  AtomicFolder out;
  if (auto err = out.open(folder)) return err;
  if (auto err = out.writeFile(kRTFDTextFileName, package->rtf)) return err;
  for (const RTFDFile& f : package->files) {
    // decodeRTFD admits only safe names; checked again since this makes files.
    if (!isSafeAttachmentName(f.name)) return "unsafe file name " + f.name;
    if (auto err = out.writeFile(f.name, f.contents ? std::string_view(*f.contents) : std::string_view())) return err;
  }
  // Reached only when every write has succeeded; each error above returns without committing.
  return out.commit();
}

}  // namespace quillora

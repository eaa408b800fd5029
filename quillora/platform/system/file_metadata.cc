// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/file_metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "quillora/platform/system/atomic_file.h"
#include "quillora/platform/system/big_endian.h"
#include "quillora/platform/system/file_operations.h"
#include "quillora/platform/system/property_list.h"
#include "quillora/platform/text/encoding.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// These two are looked up through readXattr, which puts "user." in front, so the name on disk is
// "user.org.netatalk.Metadata". The first holds an AppleDouble header that has to be parsed; the
// second holds the resource fork as plain bytes.
constexpr std::string_view kNetatalkMetadata = "org.netatalk.Metadata";
constexpr std::string_view kNetatalkResourceFork = "org.netatalk.ResourceFork";
// Where the desktop itself keeps comments and tags: binary property lists,
// a text and an array of texts ("Red\n6": a colour tag carries its label).
constexpr std::string_view kDesktopComment = "com.apple.metadata:kMDItemFinderComment";
// Read for tags only when kTagsAttribute is found nowhere. setTagsAtPath removes this copy so that
// two lists cannot disagree.
constexpr std::string_view kDesktopTags = "com.apple.metadata:_kMDItemUserTags";
// Side files beyond this are not metadata but something else under that name.
constexpr std::size_t kSideFileLimit = std::size_t{256} << 20;

// ---- paths --------------------------------------------------------------

std::optional<std::string> fileSystemPath(std::u16string_view path) {
  // A U+0000 would end the C string handed to the system calls early, so "a\0b" would act on "a".
  // Such a path, like an empty one, gives none, and callers treat that as no entry.
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return utf8FromUtf16(path);
}

// lstat looks at the entry itself, so a dangling symbolic link counts as existing. This matches
// the attribute calls by path below, which do not follow a final link either.
bool entryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Puts "._" before the last component: "/a/b" gives "/a/._b", "/a/b/" gives the same, and a bare
// "b" gives "._b". Everything up to and including the last slash is kept as written.
std::optional<std::string> sideFilePath(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.rfind('/');
  const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  // For "/" the part after the slash is empty, and "." and ".." name a folder without giving the
  // name it has in its parent, so no side file can be placed beside them.
  if (name.empty() || name == "/" || name == "." || name == "..") return std::nullopt;
  return (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + "._" + name;
}

// ---- extended attributes ---------------------------------------------------

std::string linuxName(std::string_view name) { return "user." + std::string(name); }

// Linux answers ENOTSUP when the file system has no such attributes, and EPERM for user attributes
// on entries such as symbolic links. Writers then turn to the side file, and removers take it that
// there is nothing to remove.
bool unsupportedErrno(int e) { return e == ENOTSUP || e == EPERM; }

// An entry by path, and by an open descriptor when a caller has one: the
// attribute calls on it skip the path lookup.
struct Entry {
  // Implicit on purpose, so that readXattr(*p, ...) and readAttribute(*p, ...) accept a plain
  // string.
  Entry(const std::string& p) : path(p) {}  // NOLINT: a path alone is an entry
  Entry(const std::string& p, int f) : path(p), fd(f) {}
  // A reference, not a copy: the string must outlive the Entry. Passing a temporary is fine for
  // the length of one call, but an Entry kept longer would dangle.
  const std::string& path;
  // A negative value means no descriptor, and getXattr then goes by path.
  int fd = -1;
};

// Leaves the result and errno just as the system call set them; readXattr depends on ERANGE to
// tell a buffer that is too small from a real failure.
ssize_t getXattr(const Entry& e, const char* name, void* buffer, std::size_t size) {
  return e.fd >= 0 ? ::fgetxattr(e.fd, name, buffer, size) : ::lgetxattr(e.path.c_str(), name, buffer, size);
}

// The value of user.NAME; none when absent, unsupported or unreadable. Most
// values are small: one call into a buffer on the stack, the size asked
// only for bigger ones.
std::optional<Data> readXattr(const Entry& e, std::string_view name) {
  const std::string full = linuxName(name);
  char small[4096];
  const ssize_t got = getXattr(e, full.c_str(), small, sizeof small);
  // A length of 0 is a present but empty value, distinct from none. Readers rely on the
  // difference, because an empty value hides records in later places.
  if (got >= 0) return Data(small, static_cast<std::size_t>(got));
  if (errno != ERANGE) return std::nullopt;
  // The size and the value come from two separate calls, and another process may change the
  // attribute between them. A value that grew gives ERANGE and a new round; eight rounds bound the
  // loop if it keeps growing.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = getXattr(e, full.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    Data value(static_cast<std::size_t>(size), '\0');
    const ssize_t n = getXattr(e, full.c_str(), value.data(), value.size());
    if (n >= 0) {
      // The value may have shrunk since its size was asked, so the buffer is cut to what was
      // really read.
      value.resize(static_cast<std::size_t>(n));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;  // ERANGE: it grew in between
  }
  return std::nullopt;
}

// Refused and Failed are kept apart because only a refusal sends the value to the side file; after
// other errors writeAttribute gives up.
enum class XattrWrite { Written, Refused, Failed };  // Refused: the side file should take it

XattrWrite writeXattr(const std::string& path, std::string_view name, std::string_view value) {
  const std::string full = linuxName(name);
  // The flags of 0 create the attribute or replace an existing one, so callers need not know
  // whether it was there.
  if (::lsetxattr(path.c_str(), full.c_str(), value.data(), value.size(), 0) == 0) return XattrWrite::Written;
  // E2BIG and ENOSPC: too big for this file system's attribute space.
  if (unsupportedErrno(errno) || errno == E2BIG || errno == ENOSPC || errno == ERANGE) return XattrWrite::Refused;
  return XattrWrite::Failed;
}

// True when the attribute is gone afterwards or could not have been there: ENODATA and an
// unsupported file system count as success. Removing twice is therefore no error.
bool removeXattr(const std::string& path, std::string_view name) {
  const std::string full = linuxName(name);
  return ::lremovexattr(path.c_str(), full.c_str()) == 0 || errno == ENODATA || unsupportedErrno(errno);
}

// Returns names without their "user." prefix, ready for readXattr, which adds it again. Names in
// other namespaces, such as "security.", are left out.
std::vector<std::string> listXattrs(const std::string& path) {
  std::vector<std::string> names;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    // An error and an entry without attributes look the same to the caller: an empty list.
    if (size <= 0) return names;
    std::string buffer(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::llistxattr(path.c_str(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == ERANGE) continue;
      return names;
    }
    buffer.resize(static_cast<std::size_t>(got));
    for (std::size_t at = 0; at < buffer.size();) {
      // The kernel returns the names one after another, each ended by a NUL.
      // "user.a\0security.b\0" yields "a" alone. The min keeps the scan inside the buffer if the
      // last NUL is not found.
      const std::size_t end = std::min(buffer.find('\0', at), buffer.size());
      std::string_view full(buffer.data() + at, end - at);
      // The size check drops a bare "user.", which would leave an empty name.
      if (full.starts_with("user.") && full.size() > 5) names.emplace_back(full.substr(5));
      at = end + 1;
    }
    return names;
  }
  return names;
}

// ---- side files ---------------------------------------------------------------

struct SideFile {
  std::optional<std::string> path;  // none: the entry has no name to put a side file beside
  std::optional<AppleDouble> value;  // the parsed contents, when there is a readable side file
  bool present = false;              // something is at the side file's path
  bool writable = false;             // absent, or a regular AppleDouble file we may replace
};

// Fills the fields step by step and returns early, so the state tells how far it got: no path,
// absent, present but not ours, or parsed. A non-empty value comes only together with writable.
SideFile readSideFile(const std::string& path) {
  SideFile side;
  side.path = sideFilePath(path);
  if (!side.path) return side;
  struct stat st {};
  if (::lstat(side.path->c_str(), &st) != 0) {
    // Only a side file known to be absent may be created. After another error, such as a folder
    // that may not be searched, it is unknown what is there, so writing stays off.
    side.writable = errno == ENOENT;
    return side;
  }
  side.present = true;
  // lstat does not follow links, so a symbolic link under the side file's name fails the regular
  // file test and is neither read nor replaced.
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kSideFileLimit) return side;
  const std::optional<Data> bytes = contentsOfSmallFile(*side.path, kSideFileLimit, false);
  if (!bytes) return side;
  AppleDoubleParse parsed = parseAppleDouble(*bytes);
  // A regular file that does not parse as AppleDouble belongs to someone else: writable stays
  // false, which keeps updateSideFile from overwriting it.
  if (!parsed.value) return side;
  side.value = std::move(parsed.value);
  side.writable = true;
  return side;
}

// Changes the side file through `edit`; one left empty is removed.
bool updateSideFile(const std::string& path, const std::function<void(AppleDouble&)>& edit) {
  SideFile side = readSideFile(path);
  if (!side.writable) return false;
  // With no side file yet, the edit starts from an empty container, and the write below creates
  // the file.
  AppleDouble container = side.value.value_or(AppleDouble{});
  edit(container);
  // An empty container with no file on disk is already the wanted state. ENOENT from unlink means
  // that someone else removed the file first, which is just as good.
  if (container.empty()) return !side.present || ::unlink(side.path->c_str()) == 0 || errno == ENOENT;
  std::optional<Data> bytes = serializeAppleDouble(container);
  // A result from writeFileAtomically that tests true counts as an error, hence the negation.
  return bytes && !writeFileAtomically(*side.path, *bytes);
}

// FinderInfo and the resource fork have entries of their own in an AppleDouble file; other names
// are looked up among its attributes. setSideFileValue and removeSideFileValue make the same
// split, and the three must stay in step or a value would be written where it is not read.
std::optional<Data> sideFileValue(const AppleDouble& container, std::string_view name) {
  if (name == kFinderInfoAttribute) {
    if (const Data* e = container.entry(AppleDouble::kFinderInfo)) return *e;
    return std::nullopt;
  }
  if (name == kResourceForkAttribute) {
    if (const Data* e = container.entry(AppleDouble::kResourceFork)) return *e;
    return std::nullopt;
  }
  if (const ExtendedAttribute* a = container.attribute(name)) return a->value;
  return std::nullopt;
}

void setSideFileValue(AppleDouble& container, std::string_view name, std::string_view value) {
  if (name == kFinderInfoAttribute) container.setEntry(AppleDouble::kFinderInfo, Data(value));
  else if (name == kResourceForkAttribute) container.setEntry(AppleDouble::kResourceFork, Data(value));
  else container.setAttribute(name, Data(value));
}

void removeSideFileValue(AppleDouble& container, std::string_view name) {
  if (name == kFinderInfoAttribute) container.removeEntry(AppleDouble::kFinderInfo);
  else if (name == kResourceForkAttribute) container.removeEntry(AppleDouble::kResourceFork);
  else container.removeAttribute(name);
}

// netatalk's record of the desktop's client, an AppleDouble header.
std::optional<AppleDouble> netatalkMetadata(const Entry& e) {
  std::optional<Data> bytes = readXattr(e, kNetatalkMetadata);
  if (!bytes) return std::nullopt;
  return parseAppleDouble(*bytes).value;
}

bool validName(std::string_view name) {
  // Linux limits an attribute name to 255 bytes, and linuxName adds the five of "user.", which
  // leaves 250. A NUL would cut the name short in the system call.
  return !name.empty() && name.size() <= 250 && name.find('\0') == std::string_view::npos;
}

// One attribute from its places in the readers' order. A value present in
// an earlier place wins, even when empty: that is how a removal is kept
// over a record netatalk still holds.
std::optional<Data> readAttribute(const Entry& entry, std::string_view name) {
  if (std::optional<Data> v = readXattr(entry, name)) return v;
  if (name == kFinderInfoAttribute) {
    if (std::optional<AppleDouble> n = netatalkMetadata(entry))
      if (const Data* e = n->entry(AppleDouble::kFinderInfo)) return *e;
  } else if (name == kResourceForkAttribute) {
    if (std::optional<Data> v = readXattr(entry, kNetatalkResourceFork)) return v;
  }
  SideFile side = readSideFile(entry.path);
  if (side.value) return sideFileValue(*side.value, name);
  return std::nullopt;
}

// Keeps a value in one of our two places: the extended attribute when the file system takes it,
// else the side file. Callers check first that the entry exists.
bool writeAttribute(const std::string& path, std::string_view name, std::string_view value) {
  switch (writeXattr(path, name, value)) {
    case XattrWrite::Written: {
      // A stale copy in the side file is harmless to readers (the attribute
      // comes first) but would travel into archives: take it out.
      SideFile side = readSideFile(path);
      // The side file is rewritten only if it holds this name, so an ordinary write does not touch
      // it. Whether the rewrite succeeds does not change the result, since the value itself is
      // already stored.
      if (side.value && sideFileValue(*side.value, name))
        updateSideFile(path, [&](AppleDouble& c) { removeSideFileValue(c, name); });
      return true;
    }
    case XattrWrite::Refused:
      // The side file is written before the old attribute is removed. If this write fails, the
      // older value is still in place and the caller gets false.
      if (!updateSideFile(path, [&](AppleDouble& c) { setSideFileValue(c, name, value); })) return false;
      removeXattr(path, name);  // an older, smaller value would shadow the side file
      return true;
    case XattrWrite::Failed:
      break;
  }
  return false;
}

// Takes the value out of the extended attribute and the side file, and tries the second even when
// the first failed. Netatalk's records are not touched, so a value may still be readable after
// success.
bool removeAttribute(const std::string& path, std::string_view name) {
  bool ok = removeXattr(path, name);
  SideFile side = readSideFile(path);
  if (side.value && sideFileValue(*side.value, name))
    ok = updateSideFile(path, [&](AppleDouble& c) { removeSideFileValue(c, name); }) && ok;
  return ok;
}

// Removes an attribute; when a record that only netatalk keeps would then
// show through, stores an empty value instead, which readers take as none.
bool clearAttribute(const std::string& path, std::string_view name) {
  if (!removeAttribute(path, name)) return false;
  std::optional<Data> left = readAttribute(path, name);
  if (!left || left->empty()) return true;
  return writeAttribute(path, name, std::string_view());
}

// ---- texts -----------------------------------------------------------------------

std::u16string textOfBytes(std::string_view bytes) {
  if (!firstInvalidUtf8(bytes)) return utf16FromUtf8(bytes);
  return initWithData(bytes, NSMacOSRomanStringEncoding).value_or(std::u16string());
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view trimBlanks(std::u16string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits at commas and drops blank pieces: "Red,,Work" gives "Red" and "Work". Blanks around a
// kept tag stay, since the trimmed form serves only for the test.
std::vector<std::u16string> splitTags(std::string_view bytes) {
  std::vector<std::u16string> tags;
  const std::u16string text = textOfBytes(bytes);
  std::size_t at = 0;
  // The bound includes text.size(), so that the piece after the last comma is looked at. Each
  // round moves past a comma, or past the end when there is none, so the loop ends.
  while (at <= text.size()) {
    std::size_t comma = text.find(u',', at);
    if (comma == std::u16string::npos) comma = text.size();
    std::u16string_view tag(text.data() + at, comma - at);
    if (!trimBlanks(tag).empty()) tags.emplace_back(tag);
    at = comma + 1;
  }
  return tags;
}

// The one table of labels and their colour names.
struct LabelName {
  std::u16string_view name;
  std::u16string_view alias;
};
// The index is the label number, so the order matters: 1 is Gray and 6 is Red. Entry 0 means no
// label, and the functions below keep it out of their lookups.
constexpr LabelName kLabelNames[kMaximumLabel + 1] = {
    {u"", u""},          {u"Gray", u"Grey"}, {u"Green", u""},  {u"Purple", u""},
    {u"Blue", u""},      {u"Yellow", u""},   {u"Red", u""},    {u"Orange", u""},
};

// Folds A to Z only and compares other characters exactly, so the result does not depend on the
// locale.
bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// None when the property list holds no text or an empty one, so an empty desktop comment reads as
// no comment.
std::optional<std::u16string> desktopComment(std::string_view bytes) {
  PropertyList value = propertyListWithData(bytes);
  if (const std::u16string* text = value.asText(); text && !text->empty()) return *text;
  return std::nullopt;
}

std::vector<std::u16string> desktopTags(std::string_view bytes) {
  std::vector<std::u16string> tags;
  PropertyList value = propertyListWithData(bytes);
  for (std::size_t i = 0; i < value.count(); ++i)
    if (const std::u16string* t = value.objectAtIndex(i).asText()) {
      // Drops the label after the line feed: "Red\n6" becomes "Red". Without a line feed, find
      // gives npos and substr takes the whole text.
      std::u16string tag = t->substr(0, t->find(u'\n'));
      // A tag with a comma is left out, because our own list is separated by commas and would read
      // it back as two tags.
      if (!trimBlanks(tag).empty() && tag.find(u',') == std::u16string::npos) tags.push_back(std::move(tag));
    }
  return tags;
}

}  // namespace

// ---- FinderInfo ---------------------------------------------------------------

std::optional<FinderInfo> FinderInfo::fromBytes(std::string_view bytes) {
  // Longer input is accepted and cut to the first kSize bytes; shorter input is refused, not
  // padded.
  if (bytes.size() < kSize) return std::nullopt;
  FinderInfo info;
  std::copy_n(bytes.begin(), kSize, info.bytes_.begin());
  return info;
}

std::uint16_t FinderInfo::flags() const { return big_endian::read16(bytes(), 8); }

// Big-endian whatever the machine: 0x4012 puts 0x40 in byte 8 and 0x12 in byte 9, which flags()
// reads back.
void FinderInfo::setFlags(std::uint16_t flags) {
  bytes_[8] = static_cast<char>(flags >> 8);
  bytes_[9] = static_cast<char>(flags & 0xFF);
}

void FinderInfo::setLabel(int label) {
  // The label sits one bit up in the flags, so label 6 is stored as 12. Clearing kColor first
  // removes the old label and keeps the other flags; only the low three bits of `label` are used.
  setFlags(static_cast<std::uint16_t>((flags() & ~kColor) | (static_cast<unsigned>(label) & 7) << 1));
}

// All bytes zero is the form in which a removed FinderInfo is stored, so setFinderInfoAtPath and
// the listing treat such a record as none.
bool FinderInfo::isEmpty() const {
  return std::all_of(bytes_.begin(), bytes_.end(), [](char c) { return c == 0; });
}

FourCharCode FinderInfo::read32(std::size_t at) const { return big_endian::read32(bytes(), at); }

void FinderInfo::write32(std::size_t at, FourCharCode v) {
  // The highest byte goes first: 0x54455854 is written as 54 45 58 54, with shifts of 24, 16, 8
  // and 0.
  for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>(v >> (24 - 8 * i) & 0xFF);
}

std::optional<std::u16string_view> labelColorName(int label) {
  if (label < 1 || label > kMaximumLabel) return std::nullopt;
  return kLabelNames[label].name;
}

// The reverse of labelColorName, ignoring case, outer blanks and spelling variants: " grey " gives
// 1. Label 0 is skipped, as its empty name would match a blank tag.
std::optional<int> labelForColorName(std::u16string_view tag) {
  tag = trimBlanks(tag);
  for (int label = 1; label <= kMaximumLabel; ++label)
    if (equalsIgnoringAsciiCase(tag, kLabelNames[label].name) ||
        (!kLabelNames[label].alias.empty() && equalsIgnoringAsciiCase(tag, kLabelNames[label].alias)))
      return label;
  return std::nullopt;
}

std::u16string appleDoublePathForPath(std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!p) return {};
  std::optional<std::string> side = sideFilePath(*p);
  return side ? utf16FromUtf8(*side) : std::u16string();
}

// The name must go on after the prefix: "._a" qualifies, "._" alone does not.
bool isAppleDoubleName(std::u16string_view name) { return name.size() > 2 && name.starts_with(u"._"); }

// None when the entry or the record is missing or the record is too short. An all-zero record is
// returned as it is, so callers that care must ask isEmpty().
std::optional<FinderInfo> finderInfoAtPath(std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || !entryExists(*p)) return std::nullopt;
  std::optional<Data> bytes = readAttribute(*p, kFinderInfoAttribute);
  if (!bytes) return std::nullopt;
  return FinderInfo::fromBytes(*bytes);
}

// An empty info means removal. The record is written as zeros only if a non-empty one still shows
// after removal.
bool setFinderInfoAtPath(const FinderInfo& info, std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || !entryExists(*p)) return false;
  if (!info.isEmpty()) return writeAttribute(*p, kFinderInfoAttribute, info.bytes());
  if (!removeAttribute(*p, kFinderInfoAttribute)) return false;
  // netatalk's copy would show through: keep an explicit empty record.
  std::optional<FinderInfo> left = finderInfoAtPath(path);
  return !left || left->isEmpty() || writeAttribute(*p, kFinderInfoAttribute, info.bytes());
}

namespace {

// Read, change, write: `edit` sees the current record, or a blank one when there is none, so the
// setters built on this keep the fields they do not set.
bool editFinderInfo(std::u16string_view path, const std::function<void(FinderInfo&)>& edit) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || !entryExists(*p)) return false;
  FinderInfo info = finderInfoAtPath(path).value_or(FinderInfo{});
  const FinderInfo before = info;
  edit(info);
  // An edit that changes nothing costs no write when a record exists. Without one, the code goes
  // on, so a blank result ends in a removal and a non-blank one is stored.
  if (info == before && finderInfoAtPath(path)) return true;
  return setFinderInfoAtPath(info, path);
}

}  // namespace

FourCharCode typeCodeAtPath(std::u16string_view path) {
  std::optional<FinderInfo> info = finderInfoAtPath(path);
  return info ? info->type() : 0;
}

bool setTypeCodeAtPath(FourCharCode code, std::u16string_view path) {
  return editFinderInfo(path, [&](FinderInfo& info) { info.setType(code); });
}

FourCharCode creatorCodeAtPath(std::u16string_view path) {
  std::optional<FinderInfo> info = finderInfoAtPath(path);
  return info ? info->creator() : 0;
}

bool setCreatorCodeAtPath(FourCharCode code, std::u16string_view path) {
  return editFinderInfo(path, [&](FinderInfo& info) { info.setCreator(code); });
}

std::uint16_t finderFlagsAtPath(std::u16string_view path) {
  std::optional<FinderInfo> info = finderInfoAtPath(path);
  return info ? info->flags() : 0;
}

bool setFinderFlagsAtPath(std::uint16_t flags, std::uint16_t mask, std::u16string_view path) {
  return editFinderInfo(path, [&](FinderInfo& info) {
    // Only bits in `mask` change. With flags 0x0001, mask 0x0003 and 0x4002 stored, the result is
    // 0x4001.
    info.setFlags(static_cast<std::uint16_t>((info.flags() & ~mask) | (flags & mask)));
  });
}

// ---- Resource fork -------------------------------------------------------------

std::optional<Data> resourceForkAtPath(std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || !entryExists(*p)) return std::nullopt;
  std::optional<Data> fork = readAttribute(*p, kResourceForkAttribute);
  // An empty fork reads as no fork, which is what makes the empty value stored by clearAttribute
  // work as a removal.
  if (!fork || fork->empty()) return std::nullopt;
  return fork;
}

bool setResourceForkAtPath(std::string_view fork, std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || !entryExists(*p)) return false;
  if (fork.empty()) return clearAttribute(*p, kResourceForkAttribute);
  return writeAttribute(*p, kResourceForkAttribute, fork);
}

FinderInfoAndFork finderInfoAndForkAtPath(std::u16string_view path) {
  FinderInfoAndFork r;
  std::optional<std::string> p = fileSystemPath(path);
  if (!p) return r;
  // Two attribute calls by path and nothing else in the common case: an open
  // and a close would cost more than they save (bench/compression_bench.cc).
  std::optional<Data> info = readXattr(*p, kFinderInfoAttribute);
  if (!info) {
    // The errno is the one left by readXattr just above, so no other call may come between. It
    // spares the lstat when the path is known to be missing.
    if (errno == ENOENT || errno == ENOTDIR || !entryExists(*p)) return r;
    info = readAttribute(*p, kFinderInfoAttribute);  // netatalk's, the side file's
  }
  r.exists = true;
  if (info) r.finderInfo = FinderInfo::fromBytes(*info);
  if (std::optional<Data> fork = readAttribute(*p, kResourceForkAttribute); fork && !fork->empty())
    r.resourceFork = std::move(fork);
  return r;
}

// ---- Comments, labels, tags ------------------------------------------------------

std::optional<std::u16string> commentAtPath(std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || !entryExists(*p)) return std::nullopt;
  std::optional<Data> bytes = readXattr(*p, kCommentAttribute);
  if (!bytes)
    if (std::optional<Data> desktop = readXattr(*p, kDesktopComment)) return desktopComment(*desktop);
  if (!bytes)
    if (std::optional<AppleDouble> n = netatalkMetadata(*p))
      if (const Data* e = n->entry(AppleDouble::kComment)) bytes = *e;
  if (!bytes) {
    SideFile side = readSideFile(*p);
    // Within the side file the order is again ours, the desktop's, then the container's own
    // comment entry.
    if (side.value) {
      bytes = sideFileValue(*side.value, kCommentAttribute);
      if (!bytes)
        if (const ExtendedAttribute* desktop = side.value->attribute(kDesktopComment))
          return desktopComment(desktop->value);
      if (!bytes)
        if (const Data* e = side.value->entry(AppleDouble::kComment)) bytes = *e;
    }
  }
  if (!bytes || bytes->empty()) return std::nullopt;
  return textOfBytes(*bytes);
}

bool setCommentAtPath(std::optional<std::u16string_view> comment, std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || !entryExists(*p)) return false;
  // Checked before anything is removed, so text that cannot be turned into UTF-8 leaves the old
  // comment in place.
  if (comment && !isWellFormedUtf16(*comment)) return false;
  // The desktop's copy would be stale: one comment, in our attribute.
  if (!removeAttribute(*p, kDesktopComment)) return false;
  if (!comment || comment->empty()) {
    if (!removeAttribute(*p, kCommentAttribute)) return false;
    // A comment netatalk keeps would show through: keep an empty one.
    return !commentAtPath(path) || writeAttribute(*p, kCommentAttribute, std::string_view());
  }
  return writeAttribute(*p, kCommentAttribute, utf8FromUtf16(*comment));
}

std::vector<std::u16string> tagsAtPath(std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || !entryExists(*p)) return {};
  // A tags attribute that is present decides alone, even when it is empty; the desktop's list is
  // read only when ours is absent.
  if (std::optional<Data> bytes = readAttribute(*p, kTagsAttribute)) return splitTags(*bytes);
  if (std::optional<Data> desktop = readAttribute(*p, kDesktopTags)) return desktopTags(*desktop);
  return {};
}

bool setTagsAtPath(const std::vector<std::u16string>& tags, std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || !entryExists(*p)) return false;
  std::u16string list;
  for (const std::u16string& tag : tags) {
    // A comma would split the tag on reading, and a line feed separates the label in the desktop's
    // form. One bad tag refuses the whole list before anything on disk has changed.
    if (trimBlanks(tag).empty() || tag.find_first_of(u",\n\r") != std::u16string::npos || !isWellFormedUtf16(tag))
      return false;
    if (!list.empty()) list += u',';
    list += tag;
  }
  if (!removeAttribute(*p, kDesktopTags)) return false;  // one list, in our attribute
  if (list.empty()) return removeAttribute(*p, kTagsAttribute);
  return writeAttribute(*p, kTagsAttribute, utf8FromUtf16(list));
}

// The FinderInfo bits win over the tags. Without them, the first tag that is a colour name
// decides: "Work,Blue,Red" gives 4.
int labelAtPath(std::u16string_view path) {
  if (std::optional<FinderInfo> info = finderInfoAtPath(path))
    if (info->label() != 0) return info->label();
  for (const std::u16string& tag : tagsAtPath(path))
    if (std::optional<int> label = labelForColorName(tag)) return *label;
  return 0;
}

// Keeps the two records of a label together: the FinderInfo bits and a colour tag. Both are
// attempted, and the result is true only if both worked.
bool setLabelAtPath(int label, std::u16string_view path) {
  if (label < 0 || label > kMaximumLabel) return false;
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || !entryExists(*p)) return false;
  const bool bits = editFinderInfo(path, [&](FinderInfo& info) { info.setLabel(label); });
  std::vector<std::u16string> tags = tagsAtPath(path);
  const std::size_t before = tags.size();
  // Drops the old colour tags before the new one is added, so at most one remains. Setting label 6
  // on "Blue,Work" gives "Work,Red"; label 0 has no name and leaves "Work".
  std::erase_if(tags, [](const std::u16string& tag) { return labelForColorName(tag).has_value(); });
  bool changed = tags.size() != before;
  if (std::optional<std::u16string_view> name = labelColorName(label)) {
    tags.emplace_back(*name);
    changed = true;
  }
  // The tags are written only if the list changed, so clearing a label on an entry without colour
  // tags leaves its tag attributes alone.
  const bool mirrored = !changed || setTagsAtPath(tags, path);
  return bits && mirrored;
}

// ---- Any attribute ---------------------------------------------------------------

std::optional<Data> metadataAttributeAtPath(std::string_view name, std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!validName(name) || !p || !entryExists(*p)) return std::nullopt;
  return readAttribute(*p, name);
}

bool setMetadataAttributeAtPath(std::string_view name, std::string_view value, std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!validName(name) || !p || !entryExists(*p)) return false;
  return writeAttribute(*p, name, value);
}

bool removeMetadataAttributeAtPath(std::string_view name, std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!validName(name) || !p || !entryExists(*p)) return false;
  return removeAttribute(*p, name);
}

// Gathers the values from the same places as the single readers, under our names. The first value
// added for a name wins, so the order of the blocks below is the order of precedence.
std::vector<ExtendedAttribute> metadataAttributesAtPath(std::u16string_view path) {
  std::vector<ExtendedAttribute> all;
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || !entryExists(*p)) return all;
  auto has = [&](std::string_view name) {
    return std::any_of(all.begin(), all.end(), [&](const ExtendedAttribute& a) { return a.name == name; });
  };
  auto add = [&](std::string_view name, Data value) {
    if (!has(name)) all.push_back({std::string(name), std::move(value), 0});
  };
  std::optional<AppleDouble> netatalk;
  for (const std::string& name : listXattrs(*p)) {
    // Netatalk's two attributes are not listed raw; their contents are added further down as
    // FinderInfo, comment and resource fork.
    if (name == kNetatalkMetadata || name == kNetatalkResourceFork) continue;
    if (std::optional<Data> v = readXattr(*p, name)) add(name, std::move(*v));
  }
  if ((netatalk = netatalkMetadata(*p))) {
    if (const Data* e = netatalk->entry(AppleDouble::kFinderInfo); e && e->size() >= FinderInfo::kSize)
      add(kFinderInfoAttribute, e->substr(0, FinderInfo::kSize));
    if (const Data* e = netatalk->entry(AppleDouble::kComment); e && !e->empty())
      add(kCommentAttribute, utf8FromUtf16(textOfBytes(*e)));
  }
  if (std::optional<Data> fork = readXattr(*p, kNetatalkResourceFork)) add(kResourceForkAttribute, std::move(*fork));
  SideFile side = readSideFile(*p);
  if (side.value) {
    if (const Data* e = side.value->entry(AppleDouble::kFinderInfo)) add(kFinderInfoAttribute, *e);
    if (const Data* e = side.value->entry(AppleDouble::kResourceFork)) add(kResourceForkAttribute, *e);
    for (const ExtendedAttribute& a : side.value->attributes) add(a.name, a.value);
    if (const Data* e = side.value->entry(AppleDouble::kComment); e && !e->empty())
      add(kCommentAttribute, utf8FromUtf16(textOfBytes(*e)));
  }
  // Empty values are removals kept over netatalk's records, not metadata.
  std::erase_if(all, [](const ExtendedAttribute& a) {
    // This must wait until the sources have been merged: dropped earlier, an empty value would no
    // longer hold back netatalk's record of the same name.
    return a.value.empty() && (a.name == kFinderInfoAttribute || a.name == kResourceForkAttribute ||
                               a.name == kCommentAttribute);
  });
  std::erase_if(all, [](const ExtendedAttribute& a) {
    // Also drops FinderInfo that is too short to parse or all zeros, since neither says anything
    // about the entry.
    if (a.name != kFinderInfoAttribute) return false;
    std::optional<FinderInfo> info = FinderInfo::fromBytes(a.value);
    return !info || info->isEmpty();
  });
  return all;
}

// Packs the metadata of an entry into one container, for instance to travel beside it;
// applyAppleDoubleToPath is the way back. None when there is nothing to pack.
std::optional<AppleDouble> appleDoubleForPath(std::u16string_view path) {
  std::vector<ExtendedAttribute> attributes = metadataAttributesAtPath(path);
  if (attributes.empty()) return std::nullopt;
  AppleDouble container;
  for (ExtendedAttribute& a : attributes) {
    // FinderInfo and the fork go into their own entries, where sideFileValue and
    // applyAppleDoubleToPath look for them.
    if (a.name == kFinderInfoAttribute) container.setEntry(AppleDouble::kFinderInfo, std::move(a.value));
    else if (a.name == kResourceForkAttribute) container.setEntry(AppleDouble::kResourceFork, std::move(a.value));
    else if (a.name.size() <= 254) container.attributes.push_back(std::move(a));
  }
  // The desktop shows comments and tags from its own attributes.
  if (!container.attribute(kDesktopComment))
    if (std::optional<std::u16string> comment = commentAtPath(path))
      if (std::optional<Data> v = dataWithPropertyList(PropertyList::text(*comment), PropertyListFormat::binary))
        container.setAttribute(kDesktopComment, std::move(*v));
  // Built only when the listing has our tags but not the desktop's, so a desktop list that is
  // already there is kept byte for byte.
  if (!container.attribute(kDesktopTags) && container.attribute(kTagsAttribute)) {
    PropertyList list = PropertyList::array();
    for (const std::u16string& tag : tagsAtPath(path)) {
      std::u16string entry = tag;
      // Adds the label digit the desktop expects after a colour name: "Red" becomes "Red\n6".
      // Other tags go in unchanged.
      if (std::optional<int> label = labelForColorName(tag)) entry += u"\n" + std::u16string(1, char16_t(u'0' + *label));
      list.addObject(PropertyList::text(std::move(entry)));
    }
    if (std::optional<Data> v = dataWithPropertyList(list, PropertyListFormat::binary))
      container.setAttribute(kDesktopTags, std::move(*v));
  }
  return container;
}

// Stores what the container holds and does not clear what it lacks. A failed step does not stop
// the later ones; the result is false if one of them failed.
bool applyAppleDoubleToPath(const AppleDouble& container, std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  if (!p || !entryExists(*p)) return false;
  bool ok = true;
  std::optional<FinderInfo> info;
  if (const Data* e = container.entry(AppleDouble::kFinderInfo)) info = FinderInfo::fromBytes(*e);
  if (info && !info->isEmpty()) ok = setFinderInfoAtPath(*info, path) && ok;
  if (const Data* e = container.entry(AppleDouble::kResourceFork); e && !e->empty())
    ok = writeAttribute(*p, kResourceForkAttribute, *e) && ok;
  for (const ExtendedAttribute& a : container.attributes) {
    // FinderInfo and the fork were taken from their entries above, so attributes under those names
    // are passed over and cannot overwrite them. Names that validName refuses are skipped without
    // counting as a failure.
    if (!validName(a.name) || a.name == kFinderInfoAttribute || a.name == kResourceForkAttribute) continue;
    if (a.name == kDesktopComment || a.name == kDesktopTags) continue;  // taken in below
    ok = writeAttribute(*p, a.name, a.value) && ok;
  }
  // The desktop's comment and tags, unless ours came along.
  if (const ExtendedAttribute* a = container.attribute(kDesktopComment); a && !container.attribute(kCommentAttribute))
    if (std::optional<std::u16string> comment = desktopComment(a->value)) ok = setCommentAtPath(*comment, path) && ok;
  // Goes through setTagsAtPath, so the list ends up in our attribute in the comma form.
  if (const ExtendedAttribute* a = container.attribute(kDesktopTags); a && !container.attribute(kTagsAttribute)) {
    std::vector<std::u16string> tags = desktopTags(a->value);
    if (!tags.empty()) ok = setTagsAtPath(tags, path) && ok;
  }
  // Old containers keep the comment in an entry of its own.
  if (const Data* e = container.entry(AppleDouble::kComment);
      e && !e->empty() && !container.attribute(kCommentAttribute))
    ok = setCommentAtPath(textOfBytes(*e), path) && ok;
  // The desktop's label is in the FinderInfo alone; Linux file managers see tags.
  if (info && info->label() != 0) {
    // Runs last, so that it sees the tags just stored. A colour tag already there is left alone,
    // even if it names another colour; otherwise the label's name is added, so label 2 with "Work"
    // gives "Work,Green".
    std::vector<std::u16string> tags = tagsAtPath(path);
    if (std::none_of(tags.begin(), tags.end(), [](const std::u16string& t) { return labelForColorName(t); })) {
      tags.emplace_back(*labelColorName(info->label()));
      ok = setTagsAtPath(tags, path) && ok;
    }
  }
  return ok;
}

}  // namespace quillora

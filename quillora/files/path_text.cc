// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/path_text.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "quillora/files/internet_location.h"
#include "quillora/platform/system/file_manager.h"
#include "quillora/platform/system/path_components.h"
#include "quillora/platform/text/utf.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// Works on paths and file names held as UTF-16 text: it fits names to a UTF-8 byte limit, turns
// text into usable file names, tidies, relates and matches paths, and translates between
// slash-separated POSIX paths and colon-separated HFS ones. For byte limits and file names the
// in-place functions do the work, and the forms that return a new string copy the text and call
// them. HFSPath and POSIXPath read the mounted volumes and the root's name from the system, then
// hand them to the functions in path_text_internal, which depend on their arguments alone. Nothing
// is remembered between calls.
std::u16string_view withoutTrailingSlashes(std::u16string_view path) {
  while (!path.empty() && path.back() == u'/') path.remove_suffix(1);
  return path;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Cuts whole characters off the end of text until its UTF-8 form is at most
// `budget` bytes. One pass: the length of the longest prefix that fits.
void cutToBytes(std::u16string& text, std::size_t budget) {
  // keep moves only past whole characters, so a surrogate pair is kept or dropped as one. With a
  // budget of 6, "a", "é" and an emoji take 1, 2 and 4 bytes: the third would make 7, so the first
  // two stay.
  std::size_t bytes = 0, keep = 0, i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    std::size_t units = 1, size;
    if (c < 0x80) size = 1;
    else if (c < 0x800) size = 2;
    else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) size = 4, units = 2;
    else size = 3;  // BMP, or a lone surrogate written as U+FFFD
    if (bytes + size > budget) break;
    bytes += size;
    i += units;
    keep = i;
  }
  text.resize(keep);
}

bool isInvalidFilenameEnd(char16_t c) { return kInvalidFilenameEndCharacters.find(c) != std::u16string_view::npos; }

// ":" inside a name is "/" in the HFS form and back; volume names are
// compared in their HFS spelling.
std::u16string hfsName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out)
    if (c == u':') c = u'/';
  return out;
}

// Both characters are exchanged in a single pass, so the function is its own inverse: "a:b/c"
// becomes "a/b:c" and back. Two replacements one after the other would merge the two characters
// into one.
void appendSwapped(std::u16string& out, std::u16string_view text) {
  for (char16_t c : text) out += c == u'/' ? u':' : c == u':' ? u'/' : c;
}

// Whether exactly one volume (or the root) goes by this HFS name.
bool nameIsUnique(std::u16string_view name, std::u16string_view rootName, std::span<const MountedVolume> volumes) {
  // name must already be in HFS spelling, because only the names it is compared with are converted
  // here. A listed volume that shares the root's name brings the count to 2, so neither can be
  // addressed by it.
  int count = hfsName(rootName) == name ? 1 : 0;
  for (const MountedVolume& v : volumes) count += hfsName(v.name) == name;
  return count == 1;
}

std::optional<std::u16string> currentFolder() {
  // With a null buffer getcwd allocates the result itself with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  if (!cwd) return std::nullopt;
  std::u16string out;
  // A folder whose name is not valid UTF-8 counts as unknown, rather than giving a path that names
  // something else.
  if (decodeUtf8(cwd.get(), out).status != Utf8Status::Ok) return std::nullopt;
  return out;
}

bool startsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Must size characters exactly as cutToBytes does, lone surrogates at 3 bytes included, since the
// space held back for an extension is measured here and the name is cut there.
std::size_t fileSystemRepresentationLength(std::u16string_view text) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) bytes += 4, ++i;
    else bytes += 3;
  }
  return bytes;
}

void createFileSystemRepresentation(std::u16string& text) {
  cutToBytes(text, kFileSystemRepresentationBuffer - 1);
}

std::u16string stringByCreatingFileSystemRepresentation(std::u16string_view text) {
  std::u16string out(text);
  createFileSystemRepresentation(out);
  return out;
}

// The extension must not be a view into text, which is cut and may be reallocated before the
// extension is appended. An empty or overlong extension is ignored and the name is only cut.
void createFileSystemRepresentationAndAppendExtension(std::u16string& text, std::u16string_view extension) {
  if (extension.empty() || extension.size() > kMaximumExtensionLength) {
    createFileSystemRepresentation(text);
    return;
  }
  // The extension's bytes, not its units, are held back, so that a non-ASCII
  // extension cannot push the whole name over the limit.
  const std::size_t reserve = 1 + fileSystemRepresentationLength(extension);
  const std::size_t limit = kFileSystemRepresentationBuffer - 1;
  // The subtraction is unsigned, so a reserve larger than the limit has to be caught; the name is
  // then cut to nothing.
  cutToBytes(text, limit > reserve ? limit - reserve : 0);
  const std::u16string_view now = text;
  // The match is exact, case included: "a.txt" is left alone for "txt", while "a.TXT" becomes
  // "a.TXT.txt". The size test comes first so that the index of the dot cannot fall below zero.
  if (now.size() > extension.size() && now.substr(now.size() - extension.size()) == extension &&
      now[now.size() - extension.size() - 1] == u'.')
    return;
  text += u'.';
  text += extension;
}

std::u16string stringByCreatingFileSystemRepresentationByAppendingExtension(std::u16string_view text,
                                                                            std::u16string_view extension) {
  std::u16string out(text);
  createFileSystemRepresentationAndAppendExtension(out, extension);
  return out;
}

std::u16string_view stringByTrimmingInvalidFilenameCharacters(std::u16string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && isInvalidFilenameEnd(text[begin])) ++begin;
  while (end > begin && isInvalidFilenameEnd(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

void trimInvalidFilenameCharacters(std::u16string& text) {
  const std::u16string_view kept = stringByTrimmingInvalidFilenameCharacters(text);
  // kept is a view into text, so its offset has to be taken before text changes. The tail is
  // erased first, because erasing the front would shift the position where the tail begins. If
  // nothing is kept, begin equals the old length and the second erase empties the text.
  const std::size_t begin = static_cast<std::size_t>(kept.data() - text.data()), size = kept.size();
  text.erase(begin + size);
  text.erase(0, begin);
}

// Composes the text to NFC, trims the ends, then replaces the separators "/" and ":" and the "~"
// by "-". If ICU reports an error the text goes on to the later steps as it was.
void createFilename(std::u16string& text) {
  if (text.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_SUCCESS(status)) {
    // This constructor aliases the characters of text without copying them, so text may be
    // reassigned only once the normalized result stands in its own buffer.
    const icu::UnicodeString in(false, text.data(), static_cast<int32_t>(text.size()));
    if (!nfc->isNormalized(in, status) && U_SUCCESS(status)) {
      const icu::UnicodeString out = nfc->normalize(in, status);
      if (U_SUCCESS(status)) text.assign(out.getBuffer(), static_cast<std::size_t>(out.length()));
    }
  }
  trimInvalidFilenameCharacters(text);
  for (char16_t& c : text)
    if (c == u'/' || c == u':' || c == u'~') c = u'-';
}

std::u16string stringByCreatingFilename(std::u16string_view text) {
  std::u16string out(text);
  createFilename(out);
  return out;
}

// Drops the components both paths share, climbs out of what is left of the folder, then descends
// to the path. From "/a/d", "/a/b/c" is "../b/c"; from "/a/b" it is "./c", and a folder relative
// to itself is "./".
std::u16string relativePathToDirectory(std::u16string_view path, std::u16string_view folder) {
  const std::vector<std::u16string> to = pathComponents(stringByStandardizingPath(path));
  const std::vector<std::u16string> from = pathComponents(stringByStandardizingPath(folder));
  std::size_t common = 0;
  while (common < to.size() && common < from.size() && to[common] == from[common]) ++common;
  std::u16string out;
  if (common == from.size()) out = u"./";
  else
    for (std::size_t k = common; k < from.size(); ++k) out += u"../";
  for (std::size_t k = common; k < to.size(); ++k) {
    if (k > common) out += u'/';
    out += to[k];
  }
  return out;
}

// Compares text only; the file system is not asked and ".." is not resolved. "/a/b" and "/a/b/"
// both hold "/a/b" itself and "/a/b/c".
bool pathIsInDirectory(std::u16string_view path, std::u16string_view folder) {
  folder = withoutTrailingSlashes(folder);
  if (folder.empty() || path.size() < folder.size()) return false;
  if (path.substr(0, folder.size()) != folder) return false;
  // The prefix has to end at a component boundary, or "/a/bc" would count as inside "/a/b".
  return path.size() == folder.size() || path[folder.size()] == u'/';
}

bool pathIsInDirectories(std::u16string_view path, std::span<const std::u16string> folders) {
  for (const std::u16string& folder : folders)
    if (pathIsInDirectory(path, folder)) return true;
  return false;
}

std::u16string stringByDeletingFileComponent(std::u16string_view path) {
  if (path.empty() || path == u"/") return {};
  // A trailing slash is taken as the empty file component: "/a/b/" gives "/a/b", whereas "/a/b"
  // gives "/a".
  if (path.back() == u'/') return std::u16string(path.substr(0, path.size() - 1));
  return stringByDeletingLastPathComponent(path);
}

// Resolves ".", ".." and empty components by text alone, so symbolic links are not followed.
// "a/./b/../c" shrinks to "a", "c".
std::vector<std::u16string> standardizedPathComponents(std::u16string_view path) {
  std::vector<std::u16string> c = pathComponents(path);
  std::size_t i = 0;
  while (i < c.size()) {
    // name refers into c and is invalid after an erase, so no branch uses it afterwards. After an
    // erase i stays on the component that moved into the gap.
    const std::u16string& name = c[i];
    if (name.empty() || name == u"." || (name == u"/" && i > 0)) {
      c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (name == u"..") {
      if (i == 0) {
        c.erase(c.begin());
      } else {
        // Removes the ".." together with the component before it; i steps back because two entries
        // went, one of them in front of it.
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(i - 1), c.begin() + static_cast<std::ptrdiff_t>(i + 1));
        --i;
      }
    } else {
      ++i;
    }
  }
  return c;
}

std::u16string standardizedPath(std::u16string_view path) {
  std::vector<std::u16string> c = standardizedPathComponents(path);
  // The root component is itself a slash; emptied, it lets the join below write the leading slash
  // once: "", "a", "c" gives "/a/c".
  if (!c.empty() && c.front() == u"/") c.front().clear();
  std::u16string out;
  for (std::size_t k = 0; k < c.size(); ++k) {
    if (k > 0) out += u'/';
    out += c[k];
  }
  return out;
}

// Ignores case by mapping unit by unit, so extensions of different lengths never match. The length
// test also keeps extension[i] in range.
bool pathExtensionEquals(std::u16string_view path, std::u16string_view extension) {
  const std::u16string_view own = pathExtension(path);
  if (own.size() != extension.size()) return false;
  const char16_t* upper = upperCharsTable();
  for (std::size_t i = 0; i < own.size(); ++i)
    if (upper[own[i]] != upper[extension[i]]) return false;
  return true;
}

std::u16string stringByAppendingPathExtensionIfNecessary(std::u16string_view path,
                                                         std::optional<std::u16string_view> extension) {
  if (!extension || pathExtensionEquals(path, *extension)) return std::u16string(path);
  return stringByAppendingPathExtension(path, *extension);
}

std::u16string stringByReplacingPathExtensionWith(std::u16string_view path,
                                                  std::optional<std::u16string_view> extension) {
  // Compared exactly, unlike the appending function above, so that "a.TXT" with "txt" does become
  // "a.txt".
  if (!extension || pathExtension(path) == *extension) return std::u16string(path);
  return stringByAppendingPathExtension(stringByDeletingPathExtension(path), *extension);
}

bool pathMatchingExtensions(std::u16string_view path, std::span<const std::u16string> extensions) {
  return std::any_of(extensions.begin(), extensions.end(),
                     [path](const std::u16string& e) { return pathExtensionEquals(path, e); });
}

// The list may mix extensions and HFS type codes. The extension test needs only the text, so the
// file's type is looked up only when that fails; types must match exactly, case included.
bool pathMatchingExtensionsOrTypes(std::u16string_view path, std::span<const std::u16string> list) {
  if (list.empty() || path.empty()) return false;
  if (pathMatchingExtensions(path, list)) return true;
  const std::optional<std::u16string> type = fileHFSTypeCodeAtPath(path);
  return type && std::find(list.begin(), list.end(), *type) != list.end();
}

bool isValidPathExtension(std::u16string_view extension) {
  if (extension.empty() || extension.size() > kMaximumExtensionLength) return false;
  const std::uint8_t* alphaNum = alphaNumCharacterSetRep();
  for (char16_t c : extension)
    if (!isMember(alphaNum, c)) return false;
  return true;
}

std::u16string_view validPathExtension(std::u16string_view path) {
  std::u16string_view extension = pathExtension(path);
  // Cuts off what follows in a URL, so "html?x=1" leaves "html". With none of these characters
  // present find_first_of gives npos, which min turns into the full length.
  extension = extension.substr(0, std::min(extension.find_first_of(u"?&;=#"), extension.size()));
  return isValidPathExtension(extension) ? extension : std::u16string_view();
}

namespace path_text_internal {

// The longest mount point that contains the path wins, provided its volume name is unique;
// otherwise a shorter mount or the root names it. With a volume "Data" on "/Volumes/Data",
// "/Volumes/Data/a:b/c" becomes "Data:a/b:c". The mount point itself, with nothing after it, is
// not matched by its own volume.
std::optional<std::u16string> hfsFromAbsolute(std::u16string_view path, std::u16string_view rootName,
                                              std::span<const MountedVolume> volumes) {
  if (path.empty() || path.front() != u'/') return std::nullopt;
  const MountedVolume* best = nullptr;
  for (const MountedVolume& v : volumes) {
    const std::u16string_view point = v.mountPoint;
    if (point.empty() || path.size() <= point.size() || !startsWith(path, point) || path[point.size()] != u'/')
      continue;
    if (best && best->mountPoint.size() >= point.size()) continue;
    if (nameIsUnique(hfsName(v.name), rootName, volumes)) best = &v;
  }
  std::u16string out = hfsName(best ? std::u16string_view(best->name) : rootName);
  out += u':';
  appendSwapped(out, path.substr(best ? best->mountPoint.size() + 1 : 1));
  return out;
}

// The inverse of hfsFromAbsolute: the text before the first colon names the volume and the rest is
// swapped back. No colon, an empty volume name, or one that is unknown or shared by several
// volumes gives nullopt.
std::optional<std::u16string> posixFromHfs(std::u16string_view hfs, std::u16string_view rootName,
                                           std::span<const MountedVolume> volumes) {
  const std::size_t colon = hfs.find(u':');
  if (colon == std::u16string_view::npos || colon == 0) return std::nullopt;
  const std::u16string_view name = hfs.substr(0, colon);
  std::u16string out;
  if (hfsName(rootName) == name) {
    out = u"/";  // HFSPath never names another volume by the root's name
  } else {
    if (!nameIsUnique(name, rootName, volumes)) return std::nullopt;
    for (const MountedVolume& v : volumes)
      if (hfsName(v.name) == name) out = v.mountPoint + u"/";
  }
  appendSwapped(out, hfs.substr(colon + 1));
  return out;
}

}  // namespace path_text_internal

std::u16string HFSPath(std::u16string_view path) {
  // Text without a slash is returned unchanged. Past this test path is not empty, so front() below
  // is valid.
  if (path.find(u'/') == std::u16string_view::npos) return std::u16string(path);
  std::u16string absolute;
  if (path.front() != u'/') {
    std::optional<std::u16string> cwd = currentFolder();
    if (!cwd) return std::u16string(path);
    absolute = stringByAppendingPathComponent(*cwd, path);
    // path now views absolute, which is declared outside this block so that it lives until the
    // return.
    path = absolute;
  }
  const std::vector<MountedVolume> volumes = mountedVolumes();
  std::optional<std::u16string> hfs = path_text_internal::hfsFromAbsolute(path, rootVolumeName(), volumes);
  return hfs ? std::move(*hfs) : std::u16string(path);
}

std::u16string POSIXPath(std::u16string_view text) {
  if (text.empty()) return {};
  if (text.front() == u'/' || text.front() == u'~') return stringByExpandingTildeInPath(text);
  if (text.find(u':') != std::u16string_view::npos) {
    const std::vector<MountedVolume> volumes = mountedVolumes();
    if (std::optional<std::u16string> posix = path_text_internal::posixFromHfs(text, rootVolumeName(), volumes))
      return std::move(*posix);
  }
  // Reached without a colon or when the volume could not be resolved; the text is then taken as
  // lying under the root.
  return u"/" + std::u16string(text);
}

bool isTemporaryPath(std::u16string_view path) {
  if (startsWith(path, u"/tmp") || startsWith(path, u"/var/tmp/")) return true;
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') {
    // The view points into a temporary string, so it is copied before that string goes away.
    const std::u16string dir(withoutTrailingSlashes(utf16FromUtf8(tmp)));
    // TMPDIR set to "/" trims to an empty dir, which would be a prefix of any path, hence the
    // first test. The last one demands a component boundary.
    if (!dir.empty() && startsWith(path, dir) && (path.size() == dir.size() || path[dir.size()] == u'/'))
      return true;
  }
  // The two searches are cheap filters; only paths that pass both are abbreviated, to check that
  // the mail folder is the one directly under the home folder.
  if (path.find(u"/Library/Mail/") != std::u16string_view::npos &&
      path.find(u".mimeattach") != std::u16string_view::npos)
    return startsWith(stringByAbbreviatingWithTildeInPath(path), u"~/Library/Mail/");
  return false;
}

}  // namespace quillora

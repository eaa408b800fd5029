// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/compression.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "quillora/files/finder_comments.h"
#include "quillora/platform/base/subprocess.h"
#include "quillora/platform/desktop/system_log.h"
#include "quillora/platform/system/file_manager.h"
#include "quillora/platform/system/zip_archive.h"
#include "quillora/platform/text/utf.h"
#include "quillora/separation/wildcard.h"

namespace quillora {

namespace {

// Zips and unzips, prunes dated archives, lists and deletes paths, compares file dates and runs
// programs. The zip functions check their arguments first and reduce the zip library's result to a
// bool. Pruning builds on the wildcard listing and the date lookup, and replacing an archive goes
// through removePath. This check uses lstat, so a link counts as present even when its target is
// gone, and a path with U+0000 counts as absent because the C string would end there.
bool somethingAt(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return false;
  struct stat st {};
  return ::lstat(utf8FromUtf16(path).c_str(), &st) == 0;
}

std::optional<Date> dateForKey(std::string_view key, std::u16string_view path) {
  return getResourceForKey(key, path).asDate();
}

}  // namespace

bool compressFileAtPath(std::u16string_view source, std::u16string_view destination, bool keepParent) {
  if (source.empty() || destination.empty() || !somethingAt(source)) return false;
  return static_cast<bool>(zipItemAtPath(source, destination, {.keepParent = keepParent, .metadata = true}));
}

// Unlike compressFileAtPath, this stores no metadata and zips names taken relative to the folder.
// The names themselves are not checked here.
bool compressFiles(const std::vector<std::u16string>& names, std::u16string_view folder,
                   std::u16string_view destination, bool append) {
  if (names.empty() || destination.empty() || folder.empty()) return false;
  struct stat st {};
  // stat follows links, so a link to a folder is accepted as the folder.
  if (folder.find(u'\0') != std::u16string_view::npos || ::stat(utf8FromUtf16(folder).c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode))
    return false;
  // Without append, whatever is at the destination goes first, a whole folder tree included. A
  // destination that does not exist yet counts as removed, so a first run gets through.
  if (!append && !removePath(destination)) return false;
  return static_cast<bool>(
      zipNamesInFolder(names, folder, destination, {.keepParent = false, .metadata = false, .append = append}));
}

bool decompressFileAtPath(std::u16string_view archive, std::u16string_view destination,
                          std::optional<std::uint64_t> maximumBytes) {
  if (archive.empty() || destination.empty() || !somethingAt(archive)) return false;
  return static_cast<bool>(extractZipArchive(archive, destination, {.maximumBytes = maximumBytes, .metadata = true}));
}

// Answers the name for the next archive, such as "Backup 2031-04-05 09-07-03" for the prefix
// "Backup", and prunes the older ones. It does not create the archive; that is left to the caller.
std::optional<std::u16string> archiveDirectoryContentsAtPath(std::u16string_view folder, std::u16string_view prefix,
                                                            std::size_t maximum) {
  // Checked before anything is deleted: an empty prefix would turn into the pattern "*" and match
  // every entry in the folder.
  if (maximum == 0 || prefix.empty()) return std::nullopt;
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  char stamp[32];
  if (!::localtime_r(&now, &local) || std::strftime(stamp, sizeof stamp, " %Y-%m-%d %H-%M-%S", &local) == 0)
    return std::nullopt;
  std::u16string next(prefix);
  next += utf16FromUtf8(stamp);

  // Newest first; one date read per entry, an entry without one the oldest.
  std::vector<std::pair<std::u16string, std::optional<Date>>> archives;
  for (std::u16string& path : directoryContentsAtPath(folder, std::u16string(prefix) + u"*", true)) {
    // The date is read before the path is moved from. Reading it once per entry also keeps the
    // sort from going back to the disk and from seeing a date change midway.
    std::optional<Date> date = fileModificationDateAtPath(path);
    archives.emplace_back(std::move(path), date);
  }
  std::stable_sort(archives.begin(), archives.end(), [](const auto& a, const auto& b) {
    // Testing a first makes two undated entries equal, which the sort needs for a consistent
    // order; stable_sort then leaves them as listed.
    if (!a.second) return false;
    if (!b.second) return true;
    return *b.second < *a.second;
  });
  // With maximum 3 and five matches, indexes 3 and 4 are deleted, the two oldest. With three or
  // fewer the loop does not run.
  for (std::size_t i = maximum; i < archives.size(); ++i) {
    std::error_code ignored;  // failures to delete are not the caller's concern
    std::filesystem::remove_all(std::filesystem::path(utf8FromUtf16(archives[i].first)), ignored);
  }
  return next;
}

std::vector<std::u16string> directoryContentsAtPath(std::u16string_view folder,
                                                    std::optional<std::u16string_view> wildcard, bool fullPath) {
  std::vector<std::u16string> matching;
  // No wildcard gives an empty list, not the whole folder; pass "*" to match all names.
  if (!wildcard) return matching;
  for (std::u16string& name : contentsOfDirectoryAtPath(folder)) {
    if (!isCaseInsensitiveLikeWildcard(name, *wildcard)) continue;
    matching.push_back(fullPath ? stringByAppendingPathComponent(folder, name) : std::move(name));
  }
  return matching;
}

// Succeeds when nothing is left at the path, so a path that never existed is a success too. Text
// with no file-system form skips the recursive removal and fails in unlinkFileAtPath, which logs
// its own message before the one here.
bool removePath(std::u16string_view path) {
  if (path.empty()) return false;
  if (isWellFormedUtf16(path) && path.find(u'\0') == std::u16string_view::npos) {
    std::error_code ec;
    // remove_all removes links themselves and never walks through them.
    std::filesystem::remove_all(std::filesystem::path(utf8FromUtf16(path)), ec);
    if (!ec) return true;
    // An error can still end with the path gone, for instance when another process deletes it at
    // the same time.
    if (!somethingAt(path)) return true;
  }
  if (unlinkFileAtPath(path)) return true;
  NSLog(u"Couldn't remove path %@", {path});
  return false;
}

bool unlinkFileAtPath(std::u16string_view path) {
  if (path.empty()) return false;
  // The platform raises here for text with no file-system form.
  if (!isWellFormedUtf16(path) || path.find(u'\0') != std::u16string_view::npos) {
    NSLog(u"getFileSystemRepresentation '%@':\n%@\n%@",
          {path, u"NSCharacterConversionException", u"the path has no file-system representation"});
    return false;
  }
  // Removes a single file or link, not a folder, and unlike removePath answers false when nothing
  // is there.
  return ::unlink(utf8FromUtf16(path).c_str()) == 0;
}

std::optional<Date> fileModificationDateAtPath(std::u16string_view path) {
  return dateForKey(NSURLContentModificationDateKey, path);
}

std::optional<Date> fileCreationDateAtPath(std::u16string_view path) {
  return dateForKey(NSURLCreationDateKey, path);
}

// The same newest-first order as the archive sort, with undated files last, but each call reads
// both dates from disk.
bool sortByModificationDate(std::u16string_view first, std::u16string_view second) {
  const std::optional<Date> a = fileModificationDateAtPath(first), b = fileModificationDateAtPath(second);
  if (!a) return false;
  if (!b) return true;
  return *b < *a;
}

bool launchAndWaitUntilExit(const std::string& launchPath, const std::vector<std::string>& arguments,
                            std::optional<std::string> workingFolder) {
  if (launchPath.empty()) return false;
  std::vector<std::string> argv;
  argv.reserve(arguments.size() + 1);
  // By convention a program's first argument is its own path: "/bin/ls" with {"-l"} runs as
  // {"/bin/ls", "-l"}.
  argv.push_back(launchPath);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ProgramOptions options;
  options.workingDirectory = std::move(workingFolder);
  // Only exit status 0 counts as success.
  return runProgram(argv, options).status == 0;
}

}  // namespace quillora

// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/finder_comments.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <vector>

#include "quillora/platform/desktop/run_loop.h"
#include "quillora/platform/system/file_metadata.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

const RunLoop::Delay kDelay{kDeferredWriteDelay};

PropertyList& table(int which) {
  static PropertyList tables[3] = {PropertyList::dictionary(), PropertyList::dictionary(), PropertyList::dictionary()};
  return tables[which];
}

std::optional<std::string> fileSystemPath(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return utf8FromUtf16(path);
}

// What is at path, links not followed; none when nothing is.
std::optional<struct stat> entryAt(std::u16string_view path) {
  std::optional<std::string> p = fileSystemPath(path);
  struct stat st {};
  if (!p || ::lstat(p->c_str(), &st) != 0) return std::nullopt;
  return st;
}

// Schedules a table's batch, filed under the table and the operation's name
// so that the next deferred write can withdraw it.
void scheduleBatch(PropertyList t, void (*operation)(PropertyList), const char* name, bool withdraw) {
  RunLoop& loop = RunLoop::current();
  const void* object = t.asDictionary();
  auto call = [t, operation] { operation(t); };
  if (withdraw) loop.withdrawAndPerformAfterDelay(object, name, std::move(call), kDelay);
  else loop.performAfterDelay(object, name, std::move(call), kDelay);
}

const char* operationName(void (*operation)(PropertyList)) {
  if (operation == &setContainerComments) return "setContainerComments";
  if (operation == &setFileComments) return "setFileComments";
  return "setFinderLabels";
}

PropertyList dateValue(const struct timespec& t) {
  return PropertyList::date(Date::fromTimeIntervalSince1970(static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9));
}

}  // namespace

PropertyList containerComments() { return table(0); }
PropertyList fileComments() { return table(1); }
PropertyList finderLabels() { return table(2); }

std::optional<std::u16string> finderComment(std::u16string_view path, bool /*useScript*/) {
  if (!entryAt(path)) return std::nullopt;
  return commentAtPath(path);
}

bool _setFinderComment(std::optional<std::u16string_view> comment, std::u16string_view path) {
  if (!entryAt(path)) return false;
  return setCommentAtPath(comment.value_or(std::u16string_view()), path);
}

bool setFinderComment(std::optional<std::u16string_view> comment, std::u16string_view path, bool asynchronous) {
  if (path.empty()) return false;
  if (!asynchronous) return _setFinderComment(comment, path);
  std::optional<struct stat> st = entryAt(path);
  if (!st) return false;
  const bool folder = S_ISDIR(st->st_mode);
  PropertyList t = folder ? containerComments() : fileComments();
  t.setObjectForKey(PropertyList::text(std::u16string(comment.value_or(std::u16string_view()))), path);
  void (*operation)(PropertyList) = folder ? &setContainerComments : &setFileComments;
  scheduleBatch(t, operation, operationName(operation), true);
  return true;
}

void setFileComments(PropertyList t) { _setFinderComments(std::move(t), &setFileComments, false); }

void setContainerComments(PropertyList t) { _setFinderComments(std::move(t), &setContainerComments, true); }

void _setFinderComments(PropertyList t, void (*operation)(PropertyList), bool /*isFolder*/) {
  PropertyList::Dictionary* entries = t.asDictionary();
  if (!entries || entries->empty()) return;
  std::vector<std::u16string> paths;
  std::vector<std::u16string> comments;
  for (const auto& [path, comment] : *entries) {
    if (paths.size() == kCommentBatchSize) break;
    paths.push_back(path);
    const std::u16string* text = comment.asText();
    comments.push_back(text ? *text : std::u16string());
  }
  for (const std::u16string& path : paths) entries->remove(path);
  // Each item on its own: one that fails does not stop the rest.
  for (std::size_t i = 0; i < paths.size(); ++i) _setFinderComment(comments[i], paths[i]);
  if (!entries->empty()) scheduleBatch(t, operation, operationName(operation), false);
}

int finderLabel(std::u16string_view path) {
  PropertyList value = getResourceForKey(NSURLLabelNumberKey, path);
  return value.isNone() ? 0 : value.intValue();
}

bool _setFinderLabel(int label, std::u16string_view path) {
  if (!entryAt(path)) return false;
  return setLabelAtPath(label, path);
}

bool setFinderLabel(int label, std::u16string_view path, bool asynchronous) {
  if (path.empty()) return false;
  if (!asynchronous) return _setFinderLabel(label, path);
  PropertyList t = finderLabels();
  t.setObjectForKey(PropertyList::integer(label), path);
  scheduleBatch(t, &setFinderLabels, "setFinderLabels", true);
  return true;
}

void setFinderLabels(PropertyList t) {
  PropertyList::Dictionary* entries = t.asDictionary();
  if (!entries || entries->empty()) return;
  std::vector<std::pair<std::u16string, int>> batch;
  for (const auto& [path, label] : *entries) {
    if (batch.size() == kLabelBatchSize) break;
    batch.emplace_back(path, label.intValue());  // out of range stays so, and is refused below
  }
  for (const auto& [path, label] : batch) entries->remove(path);
  for (const auto& [path, label] : batch) _setFinderLabel(label, path);
  if (!entries->empty()) scheduleBatch(t, &setFinderLabels, "setFinderLabels", false);
}

PropertyList getResourceForKey(std::string_view key, std::u16string_view path, std::error_code* error) {
  if (error) error->clear();
  std::optional<std::string> p = fileSystemPath(path);
  if (!p) return {};
  struct statx sx {};
  if (::statx(AT_FDCWD, p->c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    if (error) *error = std::error_code(errno, std::generic_category());
    return {};
  }
  const mode_t mode = sx.stx_mode;
  if (key == NSURLLabelNumberKey) return PropertyList::integer(labelAtPath(path));
  if (key == NSURLTagNamesKey) {
    PropertyList tags = PropertyList::array();
    for (std::u16string& tag : tagsAtPath(path)) tags.addObject(PropertyList::text(std::move(tag)));
    return tags;
  }
  if (key == NSURLContentModificationDateKey)
    return dateValue({static_cast<time_t>(sx.stx_mtime.tv_sec), static_cast<long>(sx.stx_mtime.tv_nsec)});
  if (key == NSURLCreationDateKey) {
    if (!(sx.stx_mask & STATX_BTIME)) return {};
    return dateValue({static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)});
  }
  if (key == NSURLIsSymbolicLinkKey) return PropertyList::boolean(S_ISLNK(mode));
  if (key == NSURLIsDirectoryKey) return PropertyList::boolean(S_ISDIR(mode));
  if (key == NSURLIsRegularFileKey) return PropertyList::boolean(S_ISREG(mode));
  if (key == NSURLFileSizeKey) {
    if (!S_ISREG(mode)) return {};
    return PropertyList::unsignedInteger(sx.stx_size);
  }
  if (key == NSURLNameKey) {
    std::u16string_view name = path;
    while (name.size() > 1 && name.back() == u'/') name.remove_suffix(1);
    const std::size_t slash = name.rfind(u'/');
    if (slash != std::u16string_view::npos && name.size() > 1) name.remove_prefix(slash + 1);
    return PropertyList::text(std::u16string(name));
  }
  if (error) *error = std::make_error_code(std::errc::invalid_argument);
  return {};
}

}  // namespace quillora

// SPDX-License-Identifier: Apache-2.0
// Comments and colour labels of files and folders, written at once or
// deferred: deferred writes gather in pending tables and are carried out in
// batches a fifth of a second later, so a caller that tags many files in a
// row makes a few large writes instead of one per file.
//
//   setFinderComment(u"for the printer", u"/home/ann/report.txt");          // now
//   setFinderLabel(6, u"/home/ann/report.txt", /*asynchronous=*/true);      // in 0.2 s
//   ... the run loop runs (Desktop::runUntilDate), or before exit:
//   flushDeferredCalls();                                                   // run_loop.h
//
// Storage is the metadata store of file_metadata.h: the comment in
// `user.xdg.comment`, the label in the FinderInfo colour bits mirrored as
// the colour's name in `user.xdg.tags`, as KDE's and other Linux file
// managers show them. Where the desktop ran a Finder script, the batches
// write the attributes directly, each item on its own, so one failing item
// does not stop the rest.
//
// Deferred batches run on the calling thread's run loop (run_loop.h): at
// most 25 comments or 10 labels per batch, 0.2 seconds after the last
// deferred write and between batches. A later deferred write for the same
// path replaces the earlier one. The asynchronous writes answer true at once
// and report no failure; pending entries are lost if the process ends
// without flushDeferredCalls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/property_list.h"

namespace quillora {

// Resource keys of getResourceForKey.
inline constexpr std::string_view NSURLLabelNumberKey = "NSURLLabelNumberKey";                          // integer
inline constexpr std::string_view NSURLTagNamesKey = "NSURLTagNamesKey";                                // array of texts
inline constexpr std::string_view NSURLContentModificationDateKey = "NSURLContentModificationDateKey";  // date
inline constexpr std::string_view NSURLCreationDateKey = "NSURLCreationDateKey";                        // date
inline constexpr std::string_view NSURLIsSymbolicLinkKey = "NSURLIsSymbolicLinkKey";                    // boolean
inline constexpr std::string_view NSURLIsDirectoryKey = "NSURLIsDirectoryKey";                          // boolean
inline constexpr std::string_view NSURLIsRegularFileKey = "NSURLIsRegularFileKey";                      // boolean
inline constexpr std::string_view NSURLFileSizeKey = "NSURLFileSizeKey";                                // integer
inline constexpr std::string_view NSURLNameKey = "NSURLNameKey";                                        // text

// Batch sizes and the delay of the deferred writes.
inline constexpr std::size_t kCommentBatchSize = 25;
inline constexpr std::size_t kLabelBatchSize = 10;
inline constexpr double kDeferredWriteDelay = 0.2;  // seconds

// The pending tables, made on first use and kept for the life of the
// process: path to comment (absent comments as the empty text) for folders
// and for files, path to label number. Dictionaries that keep their order.
[[nodiscard]] QUILLORA_API PropertyList containerComments();
[[nodiscard]] QUILLORA_API PropertyList fileComments();
[[nodiscard]] QUILLORA_API PropertyList finderLabels();

// The comment of the item at path; none for an empty path, nothing there,
// or no comment. `useScript` is accepted for callers of the desktop's form:
// the metadata store answers for every item here, so there is nothing to ask
// a script.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> finderComment(std::u16string_view path, bool useScript = true);

// Sets the comment (none or empty removes it). At once: false for an empty
// path or nothing there, else whether it was stored. Asynchronous: false for
// an empty path or nothing there; else it is put in the folder or file
// table, the table's batch is (re)scheduled 0.2 s ahead, and the answer is
// true.
QUILLORA_API bool setFinderComment(std::optional<std::u16string_view> comment, std::u16string_view path,
                      bool asynchronous = false);
// The single write: false when nothing is at path.
QUILLORA_API bool _setFinderComment(std::optional<std::u16string_view> comment, std::u16string_view path);

// One batch of the file or folder table: the first 25 entries in the
// table's order are taken out and written; if entries are left, the same
// batch is scheduled 0.2 s ahead.
QUILLORA_API void setFileComments(PropertyList table);
QUILLORA_API void setContainerComments(PropertyList table);
// The worker of both; `operation` is what is scheduled for what is left.
QUILLORA_API void _setFinderComments(PropertyList table, void (*operation)(PropertyList), bool isFolder);

// The label number, 0 when none (or nothing at path).
[[nodiscard]] QUILLORA_API int finderLabel(std::u16string_view path);
// Sets the label (0 none, 1-7 the colours). At once: false for an empty path
// and whatever _setFinderLabel answers. Asynchronous: false for an empty
// path; else the label is put in the table, the batch (re)scheduled 0.2 s
// ahead, and the answer is true.
QUILLORA_API bool setFinderLabel(int label, std::u16string_view path, bool asynchronous = false);
// The single write: false for a label outside 0-7, nothing at path, or a
// failed write.
QUILLORA_API bool _setFinderLabel(int label, std::u16string_view path);
// One batch of labels: the first 10, then again 0.2 s later while any are left.
QUILLORA_API void setFinderLabels(PropertyList table);

// The value of a resource key (above) for the entry at path, links not
// followed; none for an empty path, nothing there (`error` set to
// no_such_file_or_directory), an unknown key (invalid_argument), or a value
// the entry does not have (a creation date the file system does not keep).
// `error` is cleared first.
[[nodiscard]] QUILLORA_API PropertyList getResourceForKey(std::string_view key, std::u16string_view path,
                                             std::error_code* error = nullptr);

}  // namespace quillora

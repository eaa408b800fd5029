// SPDX-License-Identifier: Apache-2.0
// Reading a file as text and writing text to a file, in a chosen encoding or
// the process's default one.
//
//   StringEncoding used;
//   std::optional<std::u16string> t = stringWithContentsOfFile("notes.txt", 0, &used);   // detects
//   writeToFile(u"caf\u00E9", "out.txt", true, NSWindowsCP1252StringEncoding);           // "caf\xE9"
//
// Encodings are the platform's numbers (host/platform/text/encoding.h);
// decoding is strict, so bytes invalid in the encoding give none. Files are
// read in pieces of a megabyte straight into the text: a 2 GB file needs
// its text and one piece, never a second copy of its bytes.
//
// With no particular encoding (0, or a value from 0xFFFFFFF0 up) the
// encoding is detected from the first kDetectionSample bytes
// (encoding_detection.h: byte-order mark, NUL bytes, ISO 2022 escapes,
// ASCII, UTF-8, then uchardet and ICU's detector, each guess checked for
// plausible text), and the guesses are tried on the whole file, best first;
// the first that reads all of it strictly gives the text. When the start
// was ASCII and the file goes on in another encoding, the piece where
// decoding failed is detected again. Then ASCII is the last resort, which
// fails for any byte above 0x7F.
// Cost: the sample once more than with the encoding given, and one
// decoding pass over the file per guess tried (a few at most).
//
// Writing is always whole or not at all (replaceFileAtomically): a temporary
// file in the same folder, fsync, rename. `atomically` is accepted for the
// callers that pass it; a write in place, which could leave half a file, is
// never made.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/status.h"
#include "quillora/platform/text/encoding.h"

namespace quillora {

// The process's default encoding, initially UTF-8 (4).
[[nodiscard]] QUILLORA_API StringEncoding defaultEncoding();
QUILLORA_API void setDefaultEncoding(StringEncoding encoding);

// The text of the file at `path` in `encoding`, or detected (above) when it
// is no particular encoding. `usedEncoding`, when given, gets the encoding
// tried: `encoding` itself when it is a particular one, else the one that
// read the text, or 1 when the ASCII step was reached. None when the file
// cannot be read (missing, a folder, no permission) or its bytes are invalid.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> stringWithContentsOfFile(const std::filesystem::path& path,
                                                                     StringEncoding encoding,
                                                                     StringEncoding* usedEncoding = nullptr);
[[nodiscard]] inline std::optional<std::u16string> initWithContentsOfFile(const std::filesystem::path& path,
                                                                          StringEncoding encoding,
                                                                          StringEncoding* usedEncoding = nullptr) {
  return stringWithContentsOfFile(path, encoding, usedEncoding);
}

// stringWithContentsOfFile with the reason when there is no text: notFound,
// notAFile (a folder, say), permissionDenied or ioError with the errno;
// undecodable when the bytes are not valid in `encoding`; unknownEncoding
// when no encoding was detected or `encoding` has no converter.
[[nodiscard]] QUILLORA_API Result<std::u16string> readTextFile(const std::filesystem::path& path, StringEncoding encoding = 0,
                                                  StringEncoding* usedEncoding = nullptr);

// writeToFile with the reason when nothing was written: unencodable when a
// character cannot be written in `encoding` (unknownEncoding when it has no
// converter), else the errno of the failed step. The file is as it was.
[[nodiscard]] QUILLORA_API Status writeTextFile(std::u16string_view text, const std::filesystem::path& path,
                                   StringEncoding encoding);

// The encoding that writes `text` with the least work: ASCII (1) for ASCII
// text, else UTF-16 with its mark (10), the text's own form.
[[nodiscard]] QUILLORA_API StringEncoding fastestEncoding(std::u16string_view text);
// The encoding that writes `text` in the fewest bytes without loss: ASCII,
// then ISO Latin 1, Windows-1252 or Mac OS Roman (one byte a character),
// else the shorter of UTF-8 and UTF-16.
[[nodiscard]] QUILLORA_API StringEncoding smallestEncoding(std::u16string_view text);

// Writes `text` in `encoding` to `path`; false when the text cannot be
// encoded without loss (a lone surrogate, a character the encoding lacks),
// the encoding has no converter, or the file cannot be written.
[[nodiscard]] QUILLORA_API bool writeToFile(std::u16string_view text, const std::filesystem::path& path, bool atomically,
                               StringEncoding encoding);
// The same in defaultEncoding(), fastestEncoding(text) or
// smallestEncoding(text), which is stored in `usedEncoding` first.
[[nodiscard]] QUILLORA_API bool writeToFileUsingDefaultEncoding(std::u16string_view text, const std::filesystem::path& path,
                                                   bool atomically, StringEncoding* usedEncoding = nullptr);
[[nodiscard]] QUILLORA_API bool writeToFileUsingFastestEncoding(std::u16string_view text, const std::filesystem::path& path,
                                                   bool atomically, StringEncoding* usedEncoding = nullptr);
[[nodiscard]] QUILLORA_API bool writeToFileUsingSmallestEncoding(std::u16string_view text, const std::filesystem::path& path,
                                                    bool atomically, StringEncoding* usedEncoding = nullptr);

}  // namespace quillora

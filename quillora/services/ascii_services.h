// SPDX-License-Identifier: Apache-2.0
// Byte forms of the services that keep ASCII text ASCII, for pieces that are
// all ASCII: the same result as the service through UTF-16, without the
// round trip (tests/services/ascii_services_test.cc checks each against its
// service on random ASCII).
//
//   std::size_t n = asciiUppercase(data, size);   // in place; answers the new size
//
// The in-place forms rewrite `size` bytes at `data` and answer the size of
// the result, which is never larger. The out-of-place forms come in two
// steps: the room they need (the result's size or a little more, from a
// quick count), then the result written to `out`, which holds that room and
// does not overlap the input; they answer the result's size. So a caller
// sizes one buffer and reuses it from piece to piece. The bytes must all be
// below 0x80. Feeds are the ASCII line terminators of plain text (U+0003,
// LF, FF, CR; CR LF is one), spaces the ASCII members of the space set (TAB,
// U+0000, space).
//
//   buffer.resize(asciiDetabRoom(data, size, 4));
//   buffer.resize(asciiDetab(data, size, 4, buffer.data()));
#pragma once

#include <cstddef>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// True when every byte is below 0x80. Eight bytes at a time.
[[nodiscard]] QUILLORA_API bool isAsciiText(std::string_view bytes);

// Upper-cases, lower-cases or rotates by 13 the ASCII letters of data[0, size) in place; answers the size, unchanged.
QUILLORA_API std::size_t asciiUppercase(char* data, std::size_t size);
QUILLORA_API std::size_t asciiLowercase(char* data, std::size_t size);
QUILLORA_API std::size_t asciiRotate13(char* data, std::size_t size);

// Every terminator becomes `substitute` (one byte: LF, CR or a space).
QUILLORA_API std::size_t asciiReplaceLineEndings(char* data, std::size_t size, char substitute);

// The trim services, line by line.
QUILLORA_API std::size_t asciiTrimLines(char* data, std::size_t size, bool left, bool right);

// Runs of spaces become one space; runs of feeds one LF.
QUILLORA_API std::size_t asciiRemoveMultipleSpaces(char* data, std::size_t size);
QUILLORA_API std::size_t asciiRemoveMultipleFeeds(char* data, std::size_t size);

// Every terminator becomes CR LF.
[[nodiscard]] QUILLORA_API std::size_t asciiWindowsLineEndingsRoom(const char* data, std::size_t size);
QUILLORA_API std::size_t asciiWindowsLineEndings(const char* data, std::size_t size, char* out);

// Detab and entab with stops at the multiples of `width` (0 is taken as 1),
// the column restarting after every feed: as decodeTabs and encodeTabs
// (text/tabs.h) on the same text.
[[nodiscard]] QUILLORA_API std::size_t asciiDetabRoom(const char* data, std::size_t size, unsigned width);
QUILLORA_API std::size_t asciiDetab(const char* data, std::size_t size, unsigned width, char* out);
[[nodiscard]] QUILLORA_API std::size_t asciiEntabRoom(const char* data, std::size_t size);
QUILLORA_API std::size_t asciiEntab(const char* data, std::size_t size, unsigned width, char* out);

// Whether the byte is an ASCII feed.
[[nodiscard]] constexpr bool isAsciiFeed(unsigned char c) { return c < 0x20 && ((0x3408u >> c) & 1u); }

}  // namespace quillora

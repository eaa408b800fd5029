// SPDX-License-Identifier: Apache-2.0
// Byte forms of the services whose edits touch only ASCII characters: the
// same result as the service through UTF-16, without the round trip
// (tests/services/ascii_services_test.cc checks each against its service on
// random text and at every length around each block size).
//
//   if (piece == PieceBytes::Ascii) n = asciiUppercase(data, size);   // in place
//   if (piece != PieceBytes::WhiteBeyondAscii) n = asciiTrimLines(data, size, true, true, out);
//
// The in-place forms (case, ROT13) rewrite `size` bytes at `data` and
// answer the size of the result. The out-of-place forms (the others, which
// copy the text with edits, 32 bytes at a time between them) come in two
// steps: the room they need (a bound on the result's size: twice the input
// where a line end may double, a count of the TABs for detab), then the
// result written to `out`, which holds that room and
// does not overlap the input; they answer the result's size. So a caller
// sizes one buffer and reuses it from piece to piece. Feeds are the ASCII
// line terminators of plain text (U+0003, LF, FF, CR; CR LF is one), spaces
// the ASCII members of the space set (TAB, U+0000, space).
//
// Which bytes they take: the case forms, all ASCII (capitalise words also
// has a form beyond ASCII, below). The others (line ends, trims, runs of
// spaces and feeds, tabs, shift right, ROT13) any valid UTF-8 whose
// characters beyond ASCII are none of the white set (whiteCharacterSetRep:
// the Unicode spaces, U+0085, U+00A0, U+2028, U+2029, U+FEFF, U+FFFC), as
// tr does: every sequence beyond ASCII is copied through as it is, and where
// TABs need columns it counts its UTF-16 units, as the services do (one, two
// for a character beyond the BMP; a combining mark is one of its own). A
// piece that holds a white character beyond ASCII is served through UTF-16,
// which knows what to do with it (classifyPiece tells which).
//
//   buffer.resize(asciiDetabRoom(data, size, 4));
//   buffer.resize(asciiDetab(data, size, 4, buffer.data()));
//
// Each form is one pass, O(1) memory beyond its output; classifyPiece and
// the scans skip 16 or 32 bytes at a time over bytes they leave alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// True when every byte is below 0x80; stops at the first 64 bytes that
// hold one that is not.
[[nodiscard]] QUILLORA_API bool isAsciiText(std::string_view bytes);

// Which byte forms may take a piece, by the characters it holds.
enum class PieceBytes {
  Ascii,             // every byte below 0x80: every byte form takes it
  NoWhiteBeyondAscii,  // the forms but the case forms take it
  WhiteBeyondAscii,  // served through UTF-16
};
// What `utf8`, valid UTF-8, holds, in one pass.
[[nodiscard]] QUILLORA_API PieceBytes classifyPiece(std::string_view utf8);

// Upper-cases, lower-cases or rotates by 13 the ASCII letters of data[0, size) in place; answers the size, unchanged.
QUILLORA_API std::size_t asciiUppercase(char* data, std::size_t size);
QUILLORA_API std::size_t asciiLowercase(char* data, std::size_t size);
QUILLORA_API std::size_t asciiRotate13(char* data, std::size_t size);
// Capitalise words: a letter after a space, TAB to CR or the text's start
// upper case, every other letter lower case.
QUILLORA_API std::size_t asciiCapitalizeWords(char* data, std::size_t size);

// Capitalise words on UTF-8 beyond ASCII, into a buffer of
// capitalizeWordsUtf8Room(size) bytes; the same result as the service
// through UTF-16. A word there is mapped character by character: its first
// character title-cased, the others lower-cased, and that holds for every
// character whose mapping is one character and needs no context. So each
// character of the Basic Multilingual Plane beyond ASCII is looked up in a
// table read off the UTF-16 path itself, 64 code points at a time on first
// use: whether it ends a word (U+0085, U+00A0, the Unicode spaces, U+2028,
// U+2029), and its title and lower case. The ASCII between goes 16 bytes at
// a time. The form gives up (none) on a piece that needs a mapping the
// table lacks, which the caller then maps through UTF-16: a character
// beyond the plane, one whose case grows where it stands (ß opening a word,
// İ inside one) or Σ inside a word (final sigma). One pass; the result is
// at most 1.5 times the input (a two-byte letter whose case takes three).
[[nodiscard]] QUILLORA_API std::size_t capitalizeWordsUtf8Room(std::size_t size);
[[nodiscard]] QUILLORA_API std::optional<std::size_t> capitalizeWordsUtf8(std::string_view text, char* out);

// The room of the out-of-place forms whose result is never longer than
// their input: line ends replaced, trims, runs of spaces and feeds, entab.
[[nodiscard]] QUILLORA_API std::size_t asciiNoGrowthRoom(const char* data, std::size_t size);

// Every terminator becomes `substitute` (one byte: LF, CR or a space).
QUILLORA_API std::size_t asciiReplaceLineEndings(const char* data, std::size_t size, char substitute, char* out);

// The trim services, line by line.
QUILLORA_API std::size_t asciiTrimLines(const char* data, std::size_t size, bool left, bool right, char* out);

// Runs of spaces become one space; runs of feeds one LF.
QUILLORA_API std::size_t asciiRemoveMultipleSpaces(const char* data, std::size_t size, char* out);
QUILLORA_API std::size_t asciiRemoveMultipleFeeds(const char* data, std::size_t size, char* out);

// Every terminator becomes CR LF.
[[nodiscard]] QUILLORA_API std::size_t asciiWindowsLineEndingsRoom(const char* data, std::size_t size);
QUILLORA_API std::size_t asciiWindowsLineEndings(const char* data, std::size_t size, char* out);

// Shift right: a TAB before every line.
[[nodiscard]] QUILLORA_API std::size_t asciiShiftRightRoom(const char* data, std::size_t size);
QUILLORA_API std::size_t asciiShiftRight(const char* data, std::size_t size, char* out);

// Detab and entab with stops at the multiples of `width` (0 is taken as 1),
// the column restarting after every feed: as decodeTabs and encodeTabs
// (text/tabs.h) on the same text.
[[nodiscard]] QUILLORA_API std::size_t asciiDetabRoom(const char* data, std::size_t size, unsigned width);
QUILLORA_API std::size_t asciiDetab(const char* data, std::size_t size, unsigned width, char* out);
QUILLORA_API std::size_t asciiEntab(const char* data, std::size_t size, unsigned width, char* out);

// Whether the byte is an ASCII feed.
[[nodiscard]] constexpr bool isAsciiFeed(unsigned char c) { return c < 0x20 && ((0x3408u >> c) & 1u); }

}  // namespace quillora

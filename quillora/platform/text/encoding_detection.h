// SPDX-License-Identifier: Apache-2.0
// Which encoding bytes of unknown origin are in.
//
//   std::vector<StringEncoding> e = detectTextEncodings(bytes);   // best first
//   if (!e.empty()) text = initWithData(bytes, e.front());
//
// The signs are weighed in this order, the first that settles it answering:
//   1. a byte-order mark;
//   2. in 7-bit bytes, the escape sequences of ISO 2022 (Japanese ESC $ B,
//      Korean ESC $ ) C, Chinese ESC $ ) A);
//   3. the Unicode forms without a mark, by their own signs alone: UTF-32
//      when the high half of nearly every four-byte unit is zero; UTF-16
//      when at least one byte in 128 is NUL, or when one control byte stands
//      on one side of 60% of the two-byte units (UTF-16 of Thai, 0E01 to
//      0E5B, has neither NULs nor high bytes); in the byte order that reads
//      as text;
//   4. ASCII: no byte above 0x7F (NULs that fit no Unicode form included);
//   5. UTF-8, when the bytes are valid in it;
//   6. the opinions of uchardet and, where uchardet's have no reading or
//      only doubtful ones, of ICU's detector, together with the near
//      relatives of each (EUC-KR and code page 949; GB 18030 and GBK; the
//      Western, Central European, Baltic and Turkish single-byte sets; the
//      Cyrillic ones; ISO and Windows Greek and Hebrew); when neither has
//      a reading, Windows-1252 and Mac OS Roman. The detectors' guesses of
//      the Unicode forms are left out: on bytes without their signs they
//      read pairs of letters as CJK.
// Every candidate is decoded strictly, and one that does not decode, or
// whose text is implausible (controls, private-use or unassigned characters,
// symbols inside words, scripts or case changing inside words), is dropped.
// Among the rest uchardet's answer stands unless another reads clearly more
// plausibly, which settles Windows-1252 against Mac OS Roman and ISO 8859-1.
// An empty answer means nothing reads as text.
//
// Cost: at most kDetectionSample bytes are looked at, whatever the input's
// size; time is linear in them (one pass for the counts, one for each
// detector, one decoding and one plausibility pass per candidate, a dozen
// at most), memory the decoded text of one candidate at a time (two bytes a
// sample byte) and the detectors' fixed state. The plausibility pass reads
// one lazily built 64 KB table per unit.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/encoding.h"

namespace quillora {

// The bytes at the start of the input that detection weighs.
inline constexpr std::size_t kDetectionSample = 64 * 1024;

// The encodings that read `bytes` as plausible text, best first (see
// above). `complete`: `bytes` is the whole input, so a sequence cut off at
// its end is a fault; otherwise it is a start of something longer.
[[nodiscard]] QUILLORA_API std::vector<StringEncoding> detectTextEncodings(std::string_view bytes, bool complete = true);

// How implausible `text` is as prose: penalty points per letter, 0 for
// ordinary text of any script. Controls (other than TAB, LF, VT, FF, CR),
// C1 controls, private-use, unassigned and noncharacters weigh most, then
// a non-ASCII symbol between two letters of a word and a change of script
// inside a word, then rare signs (¤ ¦ ¸ ˇ ½ box drawing ...) and a lone
// accented capital, then a capital right after a small letter. A text of
// fewer than ten letters is weighed as if it had ten.
[[nodiscard]] QUILLORA_API double implausibility(std::u16string_view text);

// The largest implausibility a detected text may have.
inline constexpr double kMaximumImplausibility = 0.2;

}  // namespace quillora

// SPDX-License-Identifier: Apache-2.0
// Reading RTF 1.x into styled text.
//
//   if (auto text = readRTF(bytes)) ... text->string() ...
//   AttachmentFiles files{{"dot.png", png}};        // from an RTFD package
//   auto withPicture = readRTF(rtf, &files);
//
// Reads what word processors, document converters and the desktop write:
// font, colour and style tables, `\info`, ignorable `{\*...}` destinations,
// `\bin`, code pages (`\ansicpg`, `\fcharset`, `\cpg`) for `\'hh` and literal
// bytes, `\uN` with `\ucN` skipping, fields (HYPERLINK becomes NSLink over the
// field result), `\pict` PNG, JPEG and EMF pictures (an attachment on one
// U+FFFC, named image1.png, image2.jpg, ...) and the desktop's
// `{{\NeXTGraphic NAME ...}c}` attachments, whose character c becomes the
// U+FFFC and whose bytes come from `files`.
//
// Fonts keep their family (`\fswiss` ...), paragraph styles their tab stops
// (`\tx`, `\tb` with `\tqr` `\tqc` `\tqdec` and the `\tl...` leaders), and
// attachments the size they are shown at (`\width` `\height` of a
// `\NeXTGraphic`, a `\pict`'s goal size when it is not its pixel size at 15
// twips a pixel). `\uN` outside -65536 to 0x10FFFF stands for nothing.
//
// Footnotes, endnotes (`\ftnalt`), comments, page headers and footers stay
// in the flow at their anchor, each character carrying a Note
// (NoteAttributeName, attributes.h) of the note's kind and number; a note's
// paragraphs have their own styles, and a note begins and ends with a SPACE
// of its own where it would touch the words around it. A shape's text box,
// picture and WordArt text stay in the flow at the shape, its `\shprslt`
// stand-in is skipped. Tables (`\trowd` ... `\cell` ... `\row`, nested ones
// with `\itap`, `\nestcell`, `\nestrow`) keep their characters, cells
// separated by TAB and a row ended by a line end, and each character of a
// cell has its cells in its paragraph style (ParagraphStyle::textBlocks):
// place, spans, widths, borders, background, padding; each cell is a
// paragraph style of its own, about half a kilobyte. The `\nonesttables`
// fallback is skipped. docs/rtf.md says what becomes of every destination
// and table word.
//
// Lists (`\listtable`, `\listoverridetable`, a paragraph's `\ls` and
// `\ilvl`, the old `{\*\pn ...}`) become the paragraphs' textLists
// (attributes.h), one list per `\ls` numbered by first use; the marker stays
// in the characters as `\listtext` or `\pntext` gives it (rtf_lists.h).
//
// Every character carries NSFont and NSParagraphStyle; the other attributes
// appear where the document sets them (see text_attributes.h for the names
// beyond the six). A paragraph style covers its whole paragraph, taken from
// the formatting in force at its paragraph mark (for the last paragraph, at
// its last character).
//
// Input that does not begin with "{\rtf" (after blanks) answers none, as does
// nesting deeper than kMaxRTFDepth groups. Anything else is read as far as it
// goes: unbalanced groups and a cut-off end are tolerated, a `\bin` longer
// than the data ends it. Work and memory are linear in the input: a few
// operations per input byte and per character made (a note's characters are
// moved once more when it gains its leading SPACE), and memory for the text,
// its runs and the distinct attribute sets, and a few dozen bytes per list,
// level and override read (one TextList per level in use); each note with characters is one
// of its own, about a kilobyte (1 MB of one-letter footnotes, 80,000 of
// them, takes 0.1 s and 100 MB).
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/rich/rich_text.h"

namespace quillora {

// The files of an RTFD package by name.
using AttachmentFiles = std::map<std::string, std::shared_ptr<const std::string>, std::less<>>;

// Open groups allowed at once; real documents stay far below it.
inline constexpr std::size_t kMaxRTFDepth = 256;

// Why a document could not be read: where, and what was wrong there.
struct QUILLORA_API RTFReadError {
  // The byte offset of the fault, and what was wrong there.
  std::size_t offset = 0;
  std::string message;
};

// `documentAttributes`, when given, is replaced by what the document says of
// itself: "PaperWidth", "PaperHeight", "LeftMargin", "RightMargin",
// "TopMargin", "BottomMargin" (points), "Title", "Author", "Subject",
// "Keywords", "Comment", "Company", "Editor" (from `\info`), "CocoaRTFVersion".
// `error`, when given, is filled in when the answer is none.
[[nodiscard]] QUILLORA_API std::optional<AttributedText> readRTF(std::string_view rtf, const AttachmentFiles* files = nullptr,
                                                    DocumentAttributes* documentAttributes = nullptr,
                                                    RTFReadError* error = nullptr);

}  // namespace quillora

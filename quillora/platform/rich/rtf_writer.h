// SPDX-License-Identifier: Apache-2.0
// Writing styled text as RTF.
//
//   Data rtf = writeRTF(text, {0, text.length()});             // plain RTF
//   std::vector<RTFDFile> files;
//   Data body = writeRTF(text, {0, text.length()}, &files);    // for RTFD
//
// The output is 7-bit ASCII and depends only on the characters and runs: a
// font table and a colour table in order of first use, `\fs` `\b` `\i` `\ul...`
// `\cf` `\cb` `\ulc` `\strike` `\super`/`\sub` `\up`/`\dn` `\expndtw` where they
// change, `\pard` and paragraph properties (twips, tab stops too) where a paragraph's style
// differs from the one before, HYPERLINK fields for NSLink, and every
// non-ASCII code unit as `\uN` followed by its Windows-1252 byte as `\'hh`
// (`\'3f` when it has none; a surrogate pair is two `\u`). LINE FEED, CR LF
// and a lone CR end the paragraph (`\par`), U+2028 is `\line`, TAB `\tab`,
// FORM FEED `\page`.
// A paragraph takes the style of its first character outside a note.
//
// Lists (ParagraphStyle::textLists): a `\listtable` and `\listoverridetable`
// in the header for the lists the text uses, `\ls N\ilvl L` on each item,
// and an item's leading marker, up to and including its TAB, as the
// `{\listtext ...}` fallback where the level's format could have made it
// (rtf_list_writer.h); a marker edited into other text is written as text,
// a list's first number beyond 32 bits as the nearest RTF has.
// Constant work per item and nine levels per list in the header.
//
// Characters with a Note (NoteAttributeName) are written where they stand as
// that note again, each stretch of one Note one group: `{\super\chftn}
// {\footnote{\super\chftn}...}` (`\ftnalt` for an endnote), a comment with its
// `\atnid` and `\atnauthor`, `{\header ...}` and the other header and footer
// kinds; the paragraphs inside are the note's, and the paragraph around it
// goes on after it (docs/rtf.md). Work is linear in the text: each run is
// looked at at most twice.
//
// Characters in tables (ParagraphStyle::textBlocks) are written as cells
// again: each stretch of one block is a cell, its TAB or line end its
// `\cell` (and `\row` at a line end), a row's `\trowd` and `\cellx` from the
// blocks (an inch a cell for a row without widths), merges as `\clmgf`
// `\clmrg` and `\clvmgf` `\clvmrg`, nested tables with `\itap`, `\nestcell`
// and `{\*\nesttableprops ... \nestrow}`. Each run is looked at once more
// per table depth it is in.
//
// Attachments (U+FFFC with NSAttachment): with `attachments` given, each
// becomes the desktop's `{{\NeXTGraphic NAME\width W\height H}\'ac}` (the
// size shown, when it has one) and its file is added there
// under a safe name unique in the package. Without, the RTF stands alone, as
// word processors write it: PNG, JPEG and EMF files become `\pict` pictures
// with their sizes (the size shown as the goal size), any other file an embedded OLE Package object
// (`{\object\objemb ... {\*\objdata ...}{\result NAME}}`, ole_package.h).
//
// Document attributes, when given, are written as the reader reads them
// (rtf_reader.h): the paper size and margins (points, as `\paperw` ...), the
// `\info` texts and "CocoaRTFVersion"; other keys are not the document's and
// are left out.
//
// Raises PlatformException (NSInvalidArgumentException) for what RTF cannot
// carry: a value of the wrong type under a known name (a note that is no
// Note, a note kind it does not know), an attribute name it
// does not know, a number out of range (a font size that is not positive, a
// colour component outside 0 to 1, an unknown underline style), an embedded
// file of 4 GiB or more, a negative display size, a paper size or margin
// that is no number; NSRangeException for a range outside the text.
// Nothing is written then.
#pragma once

#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/text/pasteboard_types.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/rich/rtfd.h"

namespace quillora {

// text[range] as RTF, as described above; with `attachments`, the attachments' files are added there for an RTFD package.
[[nodiscard]] QUILLORA_API Data writeRTF(const AttributedText& text, Range range, std::vector<RTFDFile>* attachments = nullptr,
                            const DocumentAttributes* documentAttributes = nullptr);

}  // namespace quillora

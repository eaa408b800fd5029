// SPDX-License-Identifier: Apache-2.0
// Conversion between styled text and the RTF and RTFD pasteboard data.
//
//   if (auto t = initWithRTF(bytes)) { ... }       // none when unreadable
//   std::optional<Data> rtf = RTFFromRange(text, {0, text.length()});
//
// Readers never throw on bad input: they answer none. Writers raise
// PlatformException for attributes they cannot express, and never write
// corrupt output. The RTFD byte form is described in docs/rtfd.md.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/text/pasteboard_types.h"

namespace quillora {

// Document-level attributes of RTF (paper size, margins, ...), as read.
using DocumentAttributes = std::map<std::string, std::string>;

// The styled text of RTF (RTFD) bytes, with the document's attributes (DocumentType "NSRTF" or "NSRTFD") when asked for; none when the bytes are not RTF (an RTFD package).
[[nodiscard]] QUILLORA_API std::optional<AttributedText> initWithRTF(std::string_view data,
                                                        DocumentAttributes* documentAttributes = nullptr);
[[nodiscard]] QUILLORA_API std::optional<AttributedText> initWithRTFD(std::string_view data,
                                                         DocumentAttributes* documentAttributes = nullptr);
// text[range] as stand-alone RTF (its attachments as pictures or OLE objects), or as an RTFD package with the attachments as files; with the document's attributes (the page set-up and `\info` texts a reader reported) when given.
[[nodiscard]] QUILLORA_API std::optional<Data> RTFFromRange(const AttributedText& text, Range range,
                                                            const DocumentAttributes* documentAttributes = nullptr);
[[nodiscard]] QUILLORA_API std::optional<Data> RTFDFromRange(const AttributedText& text, Range range,
                                                             const DocumentAttributes* documentAttributes = nullptr);

}  // namespace quillora

// SPDX-License-Identifier: Apache-2.0
// Paragraph styles with a given line-break mode.
//
//   ParagraphStyle p = defaultParagraphStyleWithLineBreakMode(LineBreakMode::TruncatingTail);
//   text.addAttribute(NSParagraphStyleAttributeName, p, range);
//
// The default paragraph style is a value-initialised ParagraphStyle
// (attributes.h): natural alignment, no spacing or indents, wrapping at word
// boundaries. LineBreakMode's values are the platform's integers, 0 for
// word wrapping to 5 for truncating in the middle.
#pragma once

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributes.h"

namespace quillora {

// A copy of the default paragraph style with `mode`.
[[nodiscard]] QUILLORA_API ParagraphStyle defaultParagraphStyleWithLineBreakMode(LineBreakMode mode);
// The same with LineBreakMode::WordWrapping.
[[nodiscard]] QUILLORA_API ParagraphStyle defaultParagraphStyleWithWordWrapping();

}  // namespace quillora

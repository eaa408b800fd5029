// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/paragraph_styles.h"

namespace quillora {

// Starts from a freshly constructed ParagraphStyle and overwrites only its line-break mode; the
// word-wrapping function passes a fixed mode through the general one.
ParagraphStyle defaultParagraphStyleWithLineBreakMode(LineBreakMode mode) {
  ParagraphStyle style;
  style.lineBreakMode = mode;
  return style;
}

ParagraphStyle defaultParagraphStyleWithWordWrapping() {
  return defaultParagraphStyleWithLineBreakMode(LineBreakMode::WordWrapping);
}

}  // namespace quillora

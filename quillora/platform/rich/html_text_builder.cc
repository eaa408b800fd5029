// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/html_text_builder.h"

#include <algorithm>

#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"

namespace quillora::html_internal {

// Turns UTF-8 text into UTF-16 appended with attributes, either as written or with blanks
// collapsed. text cuts the input into pieces, and textPiece decodes each into scratch_,
// overwriting the last. Blanks are not appended here but noted in pendingSpace_, so a run split
// between two pieces still leaves one pending space.
void TextBuilder::text(std::string_view utf8, const Attributes& attributes, bool preformatted,
                       const std::shared_ptr<const Attributes>* shared) {
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  while (!utf8.empty()) {
    // The cut moves past continuation bytes, so no character is split: a 3-byte one starting at
    // byte 65535 makes the piece 65538 bytes long.
    std::size_t cut = std::min(utf8.size(), kPiece);
    while (cut < utf8.size() && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) ++cut;
    textPiece(utf8.substr(0, cut), attributes, preformatted, shared);
    utf8.remove_prefix(cut);
  }
}

void TextBuilder::textPiece(std::string_view utf8, const Attributes& attributes, bool preformatted,
                            const std::shared_ptr<const Attributes>* shared) {
  scratch_.clear();
  decodeUtf8(utf8, scratch_);
  if (scratch_.empty()) return;
  if (preformatted) {
    std::replace(scratch_.begin(), scratch_.end(), u'\r', u'\n');
    beginContent();
    append(scratch_, attributes, shared);
    remember(attributes, scratch_.back() == u'\n', false, shared);
    return;
  }
  std::size_t i = 0;
  const std::size_t n = scratch_.size();
  while (i < n) {
    if (isSpace(scratch_[i])) {
      while (i < n && isSpace(scratch_[i])) ++i;
      if (!atLineStart_ && !dropSpace_) {
        pendingSpace_ = true;
        // Attributes are copied again only when they may differ from those last noted; without a
        // shared object that is each time.
        if (!shared || !*shared || *shared != spaceFrom_) {
          spaceAttributes_ = attributes;
          spaceFrom_ = shared ? *shared : nullptr;
        }
      }
      continue;
    }
    std::size_t end = i;
    while (end < n && !isSpace(scratch_[end])) ++end;
    beginContent();
    append(std::u16string_view(scratch_).substr(i, end - i), attributes, shared);
    remember(attributes, false, false, shared);
    i = end;
  }
}

}  // namespace quillora::html_internal

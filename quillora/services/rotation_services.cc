// SPDX-License-Identifier: Apache-2.0
// The ROT13 service.
#include "quillora/services/quillora.h"
#include "quillora/text/rotation.h"

namespace quillora {

void Quillora::doRotateService(Pasteboard& pboard, std::u16string_view, Error& error) {
  PasteboardText text = takeStringOfPboard(pboard, false);
  auto* plain = std::get_if<std::u16string>(&text);
  if (!plain) {
    error = u"Error: Couldn't rotate string.";
    return;
  }
  // The text read is ours: rotating it in place spares a copy of the whole
  // selection (the result equals stringByRotating13 of it).
  rotate13(*plain);
  writeString(std::move(text), pboard);
}

}  // namespace quillora

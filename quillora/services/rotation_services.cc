// SPDX-License-Identifier: Apache-2.0
// The ROT13 service.
#include "quillora/services/quillora.h"
#include "quillora/services/edit_in_place.h"
#include "quillora/text/rotation.h"

namespace quillora {

void Quillora::doRotateService(Pasteboard& pboard, std::u16string_view, Error& error) {
  editPlainText(*this, pboard, u"Error: Couldn't rotate string.", error, [&](std::u16string& plain) {
    // The text read is ours: rotating it in place spares a copy of the whole
    // selection (the result equals stringByRotating13 of it).
    rotate13(plain);
  });
}

}  // namespace quillora

// SPDX-License-Identifier: Apache-2.0
// The shapes of the services that edit the selection: in its own kind, or
// as plain text.
//
//   editInPlace(*this, pboard, u"Error: Couldn't remove links of string.", error,
//               [](auto& t) { removeLinks(t); });
//   editPlainText(*this, pboard, u"Error: Couldn't unwrap string.", error,
//                 [](std::u16string& t) { t = reformattedMailing(t); });
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/host/service.h"

namespace quillora {

// Reads a mutable copy of the selection, edits it in place with the form of
// `edit` that fits its kind, and writes it back, changed or not. Without
// text: `message` in `error`, and nothing written.
template <class Edit>
void editInPlace(Service& service, Pasteboard& pboard, std::u16string_view message,
                 std::optional<std::u16string>& error, Edit&& edit) {
  PasteboardText text = service.getMutableStringOfPboard(pboard);
  if (isNone(text)) {
    error = std::u16string(message);
    return;
  }
  withText(text, edit);
  service.writeString(std::move(text), pboard);
}

// Reads the selection's characters as plain text (Service::takeStringOfPboard),
// edits them with `edit` and writes plain text back. Without text: `message`
// in `error`, and nothing written.
template <class Edit>
void editPlainText(Service& service, Pasteboard& pboard, std::u16string_view message,
                   std::optional<std::u16string>& error, Edit&& edit) {
  PasteboardText text = service.takeStringOfPboard(pboard, false);
  auto* plain = std::get_if<std::u16string>(&text);
  if (!plain) {
    error = std::u16string(message);
    return;
  }
  edit(*plain);
  service.writeString(std::move(text), pboard);
}

// The selection's plain text as the UTF-8 bytes the pasteboard holds (a
// file's, not yet checked) when no styled type comes before it, for
// services that read them without a UTF-16 copy; nullptr otherwise, and the
// text is read as getStringOfPboard reads it.
[[nodiscard]] inline const Data* heldPlainBytes(const Pasteboard& pboard) {
  if (pboard.hasType(NSRTFDPboardType) || pboard.hasType(NSRTFPboardType)) return nullptr;
  return pboard.hasType(NSStringPboardType) ? pboard.storedData(NSStringPboardType) : nullptr;
}

}  // namespace quillora

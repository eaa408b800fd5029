// SPDX-License-Identifier: Apache-2.0
// The two services that re-read text between Windows-1252 and Mac OS Roman.
#include "quillora/platform/text/encoding.h"
#include "quillora/services/quillora.h"

namespace quillora {

void Quillora::convertEncodingService(Pasteboard& pboard, StringEncoding first, StringEncoding second,
                                      Error& error) {
  PasteboardText text = takeStringOfPboard(pboard, false);
  auto* plain = std::get_if<std::u16string>(&text);
  if (!plain) {
    error = u"Error: Couldn't convert encoding of string.";
    return;
  }
  // Encode lossy in `first`, read the bytes in `second`: in place, as the text
  // read is ours, without the bytes in between (bench/compare_rotate_encoding.sh).
  // Bytes `second` does not define give no text: nothing is written, and there
  // is no message. A failed pass leaves the text as it was, so a taken one
  // goes back.
  if (!reencode(*plain, first, second, /*lossy=*/true)) {
    pboard.giveBack(std::move(*plain), NSStringPboardType);
    return;
  }
  writeString(std::move(text), pboard);
}

void Quillora::doMac2WindowsService(Pasteboard& pboard, std::u16string_view, Error& error) {
  convertEncodingService(pboard, NSWindowsCP1252StringEncoding, NSMacOSRomanStringEncoding, error);
}

void Quillora::doWindows2MacService(Pasteboard& pboard, std::u16string_view, Error& error) {
  convertEncodingService(pboard, NSMacOSRomanStringEncoding, NSWindowsCP1252StringEncoding, error);
}

}  // namespace quillora

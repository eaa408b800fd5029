// The two services that re-read text between Windows-1252 and Mac OS Roman.
#include "host/platform/encoding.h"
#include "services/quillora.h"

namespace quillora {

void Quillora::convertEncodingService(Pasteboard& pboard, StringEncoding first, StringEncoding second,
                                      Error& error) {
  PasteboardText text = getStringOfPboard(pboard, false);
  auto* plain = std::get_if<std::u16string>(&text);
  if (!plain) {
    error = u"Error: Couldn't convert encoding of string.";
    return;
  }
  std::optional<Data> bytes = dataUsingEncoding(*plain, first, /*lossy=*/true);
  std::u16string().swap(*plain);  // keeps the peak at one text and its bytes
  PasteboardText result;
  if (bytes) {
    // Bytes the second encoding does not define give no text: then nothing is
    // written, and there is no message.
    if (std::optional<std::u16string> reread = initWithData(*bytes, second)) result = std::move(*reread);
  }
  writeString(result, pboard);
}

void Quillora::doMac2WindowsService(Pasteboard& pboard, std::u16string_view, Error& error) {
  convertEncodingService(pboard, NSWindowsCP1252StringEncoding, NSMacOSRomanStringEncoding, error);
}

void Quillora::doWindows2MacService(Pasteboard& pboard, std::u16string_view, Error& error) {
  convertEncodingService(pboard, NSMacOSRomanStringEncoding, NSWindowsCP1252StringEncoding, error);
}

}  // namespace quillora

// Converting HTML source into the styled text it describes.
#include "host/platform/rich/html_reader.h"
#include "host/platform/text/utf.h"
#include "services/quillora.h"

namespace quillora {

void Quillora::doConvertHTMLService(Pasteboard& pboard, std::u16string_view, Error& error) {
  PasteboardText holder;
  std::optional<AttributedText> styled;
  if (const std::u16string* html = readStringOfPboard(pboard, holder)) {
    // The source arrives as characters, handed over as UTF-8: a <meta>
    // charset in it must not have them read again in another encoding. No
    // base URL, so nothing outside the selection is read: images come in
    // only from data: URIs.
    HTMLImportOptions options;
    options.textEncodingName = "UTF-8";
    styled = initWithHTML(utf8FromUtf16(*html), options);
  }
  if (!styled) {
    error = u"Error: Couldn't convert HTML string.";
    return;
  }
  writeString(PasteboardText(std::move(*styled)), pboard);
}

}  // namespace quillora

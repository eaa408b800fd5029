// SPDX-License-Identifier: Apache-2.0
// Converting HTML source into the styled text it describes.
#include "quillora/platform/rich/html_reader.h"
#include "quillora/platform/text/utf.h"
#include "quillora/services/quillora.h"

namespace quillora {

void Quillora::doConvertHTMLService(Pasteboard& pboard, std::u16string_view, Error& error) {
  std::optional<AttributedText> styled;
  DocumentAttributes document;  // the page's <title> and the like, for the RTF's \info
  // The run's pasteboard lends its text: it goes, once in UTF-8, before the
  // parse, which holds the source and the result besides.
  PasteboardText holder;
  const std::u16string* html = nullptr;
  // HTML source as bytes (a file, as the command line hands it over): the
  // reader finds the encoding from a byte-order mark or a <meta> charset.
  if (std::optional<Data> bytes = pboard.hasType(NSHTMLPboardType) ? pboard.dataForType(NSHTMLPboardType) : std::nullopt)
    styled = initWithOwnedHTML(std::move(*bytes), HTMLImportOptions(), &document);
  else
    html = pboard.lendsText() ? std::get_if<std::u16string>(&(holder = takeStringOfPboard(pboard, false)))
                              : readStringOfPboard(pboard, holder);
  if (html) {
    // The source arrives as characters, handed over as UTF-8: a <meta>
    // charset in it must not have them read again in another encoding. No
    // base URL, so nothing outside the selection is read: images come in
    // only from data: URIs.
    HTMLImportOptions options;
    options.textEncodingName = "UTF-8";
    std::string utf8 = utf8FromUtf16(*html);
    holder = PasteboardText();
    styled = initWithOwnedHTML(std::move(utf8), options, &document);
  }
  if (!styled) {
    error = u"Error: Couldn't convert HTML string.";
    return;
  }
  keepDocumentAttributes(pboard, std::move(document));
  writeString(PasteboardText(std::move(*styled)), pboard);
}

}  // namespace quillora

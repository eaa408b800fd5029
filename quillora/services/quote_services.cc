// SPDX-License-Identifier: Apache-2.0
// The two quote services.
#include "quillora/platform/system/bundle.h"
#include "quillora/services/quillora.h"
#include "quillora/services/quote_operations.h"

namespace quillora {

namespace {

constexpr std::u16string_view kQuotesMessage = u"Error: Couldn't convert quotes of string.";

// The bundle keys of the double quotes; a key without translation stands for itself.
constexpr std::u16string_view kOpeningQuoteKey = u"\u201E";
constexpr std::u16string_view kClosingQuoteKey = u"\u201D";

}  // namespace

void Quillora::doStraightQuotesService(Pasteboard& pboard, std::u16string_view, Error& error) {
  PasteboardText copy = getMutableStringOfPboard(pboard);
  // With no text to convert, only the error is set and the pasteboard is left unwritten.
  if (isNone(copy)) {
    error = std::u16string(kQuotesMessage);
    return;
  }
  // The generic lambda lets overload resolution pick the plain or the attributed version, so
  // styled text keeps its runs.
  withText(copy, [](auto& t) { straightenQuotes(t); });
  writeString(std::move(copy), pboard);
}

void Quillora::doSmartQuotesService(Pasteboard& pboard, std::u16string_view, Error& error) {
  const Bundle& bundle = desktop().mainBundle();
  // Both translations need named strings: SmartQuotes holds only views, which would dangle if they
  // pointed into temporaries.
  const std::u16string opening = bundle.localizedStringForKey(kOpeningQuoteKey);
  const std::u16string closing = bundle.localizedStringForKey(kClosingQuoteKey);
  PasteboardText copy = getMutableStringOfPboard(pboard);
  if (isNone(copy)) {
    error = std::u16string(kQuotesMessage);
    return;
  }
  const SmartQuotes quotes{opening, closing, typographicApostrophe()};
  // With untranslated keys, U+0022 a U+0022 becomes U+201E a U+201D. Typographic quotes already in
  // the text stay and don't shift the alternation.
  withText(copy, [&](auto& t) { smartenQuotes(t, quotes); });
  writeString(std::move(copy), pboard);
}

}  // namespace quillora

// SPDX-License-Identifier: Apache-2.0
// Unwrapping mail text, and summaries in a number of sentences.
#include "quillora/services/mail_services.h"

#include "quillora/collections/summaries.h"
#include "quillora/platform/system/user_defaults.h"
#include "quillora/services/edit_in_place.h"
#include "quillora/services/quillora.h"
#include "quillora/strings/mail_unwrapping.h"

namespace quillora {

std::size_t summarySentenceCount(UserDefaults& defaults) {
  constexpr std::int64_t kDefault = 3;
  const std::int64_t n = defaults.integerForKey("SummarySentences", kDefault);
  return static_cast<std::size_t>(n < 1 ? kDefault : n);
}

void Quillora::doUnwrapMailService(Pasteboard& pboard, std::u16string_view, Error& error) {
  editPlainText(*this, pboard, u"Error: Couldn't unwrap string.", error,
                [](std::u16string& t) { unwrapMailing(t); });
}

void Quillora::doSummarizeService(Pasteboard& pboard, std::u16string_view, Error& error) {
  PasteboardText holder;
  const std::u16string* plain = readStringOfPboard(pboard, holder);
  if (!plain) {
    error = u"Error: Couldn't summarize string.";
    return;
  }
  // A text without a sentence (blanks, a line of dashes) has no summary:
  // nothing is written, and the selection stays as it was.
  PasteboardText summary;
  if (std::optional<std::u16string> s = summarizeInSentences(*plain, summarySentenceCount(standardUserDefaults())))
    summary = std::move(*s);
  writeString(std::move(summary), pboard);
}

}  // namespace quillora

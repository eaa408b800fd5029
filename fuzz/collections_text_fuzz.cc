// SPDX-License-Identifier: Apache-2.0
// Outside text through the collections' parsers: a calendar format, a wiki
// address and a text to summarise. None may read out of bounds or fail, and a
// summary must consist of the text's own sentences.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "quillora/collections/date_descriptions.h"
#include "quillora/collections/summaries.h"
#include "quillora/collections/wiki_links.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const quillora::TimePoint instant{std::chrono::seconds(1709647629)};
  (void)quillora::descriptionWithCalendarFormat(instant, text, "en_US", u"UTC");
  (void)quillora::vezoruRoraID(text);
  (void)quillora::isVezoruRoraStringURL(text);
  (void)quillora::isVezoruRoraURL(text);
  for (std::size_t n : {std::size_t{1}, std::size_t{3}}) {
    const auto sentences = quillora::summarizeInSentences(text, n);
    if (sentences && n == 1 && text.find(*sentences) == std::u16string::npos) std::abort();
    (void)quillora::summarizeInParagraphs(text, n);
  }
  return 0;
}

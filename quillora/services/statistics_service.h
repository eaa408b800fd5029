// SPDX-License-Identifier: Apache-2.0
// The counts of the statistics service, apart from the alert.
//
//   TextStatistics s = textStatistics(u"one two");
//   // s.characters 6, s.spaces 1, s.total 7, s.words 2, s.lines 1
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

class Bundle;
class Desktop;

// All in UTF-16 code units. 64 bits wide, so a selection past 2^31 units is
// still counted right.
struct QUILLORA_API TextStatistics {
  std::int64_t characters = 0;  // units outside the white set
  std::int64_t spaces = 0;      // units in the white set
  std::int64_t total = 0;       // characters + spaces: the length
  std::int64_t words = 0;       // maximal runs of units outside the white set
  std::int64_t lines = 0;       // entries of the line list
  // Same five counts.
  friend bool operator==(const TextStatistics&, const TextStatistics&) = default;
};

// The counts of `text`; all 0 for empty text.
[[nodiscard]] QUILLORA_API TextStatistics textStatistics(std::u16string_view text);

// The same counts of a text given as UTF-8 in pieces cut anywhere between
// characters: the word, the CR LF pair and the line that span a cut are
// carried over, so the counts are textStatistics of the whole text's UTF-16.
// O(1) memory; 16 ASCII bytes a step, other characters one at a time.
//
//   StatisticsOfUtf8 s;
//   for (each piece) s.add(piece);
//   TextStatistics whole = s.counts();
class QUILLORA_API StatisticsOfUtf8 {
 public:
  void add(std::string_view utf8);  // valid UTF-8
  // The counts of every piece added so far, as if they were one text.
  [[nodiscard]] TextStatistics counts() const;

 private:
  std::int64_t spaces_ = 0, words_ = 0, terminators_ = 0, total_ = 0;
  unsigned afterWhite_ = 1, afterCR_ = 0;
  bool endsWithFeed_ = false;
};

// The service's alert with the counts; then the process ends (the
// desktop's terminate).
QUILLORA_API void presentStatistics(Desktop& desktop, const TextStatistics& counts);

// The alert's message: three counts, an empty line, two counts, each label
// (looked up in the bundle) followed directly by its number.
[[nodiscard]] QUILLORA_API std::u16string statisticsMessage(const TextStatistics& counts, const Bundle& bundle);

}  // namespace quillora

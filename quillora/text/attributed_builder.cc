// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/attributed_builder.h"

#include <algorithm>

namespace quillora {

std::size_t runIndexAt(const AttributedText& text, std::size_t index) {
  std::size_t lo = 0, hi = text.runCount();  // the last run starting at or before index
  // Run `lo` starts at or before `index`, and run `hi`, if there is one, starts after it. With
  // runs starting at 0, 4 and 9 and index 5, `lo` goes to 1, then `hi` to 2, and the answer is 1.
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (text.run(mid).range.location <= index) lo = mid; else hi = mid;
  }
  return lo;
}

const AttributedText::Run& AttributedBuilder::runAt(std::size_t index) {
  // Null attributes mean that no run has been fetched yet.
  if (run_.attributes && run_.range.contains(index)) return run_;
  const std::size_t count = source_.runCount();
  if (run_.attributes && index >= run_.range.end() && runIndex_ + 1 < count) {
    // Walks move forwards, mostly into the next run.
    AttributedText::Run next = source_.run(runIndex_ + 1);
    if (next.range.contains(index)) {
      // `runIndex_` and `run_` change together, as copy and put read `runIndex_` right after
      // runAt.
      ++runIndex_;
      run_ = next;
      return run_;
    }
  }
  runIndex_ = runIndexAt(source_, index);
  run_ = source_.run(runIndex_);
  return run_;
}

void AttributedBuilder::copy(std::size_t from, std::size_t to) {
  to = std::min(to, source_.length());
  const std::u16string_view chars = source_.string();
  while (from < to) {
    const AttributedText::Run& run = runAt(from);
    // Each piece ends at the run's end or at `to`: with runs [0, 4) and [4, 9), copy(2, 7) appends
    // two units, then three.
    const std::size_t end = std::min(to, run.range.end());
    out_.appendWithRunAttributes(chars.substr(from, end - from), source_, runIndex_);
    from = end;
  }
}

void AttributedBuilder::put(std::u16string_view s, std::size_t of) {
  if (s.empty()) return;
  (void)runAt(of);
  out_.appendWithRunAttributes(s, source_, runIndex_);
}

void AttributedBuilder::put(std::u16string_view s, const Attributes& attributes) { out_.append(s, attributes); }

}  // namespace quillora

// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/summaries.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ubrk.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "quillora/text/character_classes.h"
#include "quillora/text/trimming.h"

namespace quillora {

namespace {

// The caps of the similarity graph and the ranking's constants (summaries.h).
constexpr std::size_t kPostingWindow = 32;  // units on each side reached through one word
constexpr std::size_t kMaxEdges = 32;       // strongest edges a unit keeps
constexpr int kIterations = 30;
constexpr double kDamping = 0.85;
constexpr double kK1 = 1.2;
constexpr double kB = 0.75;
// ICU counts in 32-bit offsets; longer paragraphs are cut into pieces of this size.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

// Selects what counts as a unit: a whole paragraph piece, or the sentences ICU finds inside it.
enum class Level { Sentences, Paragraphs };

// A half-open range of code units, [start, end). Its offsets count from the start of whichever
// string it was made for, the whole text or one paragraph piece.
struct Span {
  std::size_t start, end;
};

bool isInnerLineEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u0085' || c == u'\v'; }
bool isParagraphEnd(char16_t c) { return c == u'\u2029' || c == u'\f'; }

// Paragraphs, untrimmed: runs of lines that are not blank, cut at U+2029 and
// form feeds. Mail quotes count: a line of nothing but quote marks (">") is
// blank, and a change of quote depth starts a new paragraph, so that a quoted
// message stands apart from the line that introduces it.
std::vector<Span> paragraphs(std::u16string_view text) {
  std::vector<Span> out;
  const std::uint8_t* spaces = spaceCharacterSetRep();
  // paragraphStart and paragraphDepth have meaning only while open is true; they describe the
  // paragraph being collected.
  std::size_t paragraphStart = 0, paragraphDepth = 0;
  bool open = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t lineStart = i;
    std::size_t depth = 0;
    while (i < text.size() && (text[i] == u'>' || isMember(spaces, text[i]))) depth += text[i++] == u'>';
    // The loop above has consumed leading spaces and quote marks, so a line such as "> > " has
    // nothing left here and stays blank.
    bool blank = true;
    while (i < text.size() && !isInnerLineEnd(text[i]) && !isParagraphEnd(text[i])) {
      if (blank && !isMember(spaces, text[i])) blank = false;
      ++i;
    }
    const std::size_t lineEnd = i;
    const bool endsParagraph = i < text.size() && isParagraphEnd(text[i]);
    // "\r\n" is consumed as one line end. Taken singly, the "\n" would read as an empty line and
    // end the paragraph after every line of such a text.
    if (i < text.size()) i += (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
    // Closing comes before opening so that one line can do both. In "Hi\n> yes" the second line
    // has depth 1 against 0, so [0, 3) is closed here and a new paragraph opens at 3.
    if (open && (blank || depth != paragraphDepth)) {
      out.push_back({paragraphStart, lineStart});
      open = false;
    }
    if (!blank && !open) {
      paragraphStart = lineStart;
      paragraphDepth = depth;
      open = true;
    }
    // The separator is left out of the span, and the next line starts a new paragraph even at the
    // same quote depth.
    if (endsParagraph && open) {
      out.push_back({paragraphStart, lineEnd});
      open = false;
    }
  }
  if (open) out.push_back({paragraphStart, text.size()});
  // Pieces ICU can address.
  std::vector<Span> pieces;
  pieces.reserve(out.size());
  for (Span p : out) {
    for (std::size_t s = p.start; s < p.end; s += kMaxPiece) pieces.push_back({s, std::min(p.end, s + kMaxPiece)});
  }
  return pieces;
}

// Trims a span and gives it back as offsets into the same string. The offsets come from pointer
// distance, which works because the trimmed view points into text; the empty case is answered
// first, since an empty view need not do so.
Span trimmed(std::u16string_view text, Span s) {
  const std::u16string_view t = stringByTrimmingSpacesAndFeeds(text.substr(s.start, s.end - s.start), true);
  if (t.empty()) return {s.start, s.start};
  const auto start = static_cast<std::size_t>(t.data() - text.data());
  return {start, start + t.size()};
}

// Case-folded words, numbered in the order they are first seen.
class Vocabulary {
 public:
  // Returns the number of a word, giving a new word the next free one, so numbers run from 0 to
  // size() - 1 and can index arrays. ASCII words are folded by hand, which matches ICU's default
  // folding for them and spares the call.
  std::uint32_t id(std::u16string_view word) {
    folded_.clear();
    bool ascii = true;
    for (char16_t c : word) ascii &= c < 0x80;
    if (ascii) {
      for (char16_t c : word) folded_ += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    } else {
      // Folding can lengthen a word, by default to at most three units for one. "Straße" becomes
      // "strasse", from 6 units to 7, and so shares its number with "STRASSE".
      folded_.resize(word.size() * 3 + 8);
      UErrorCode err = U_ZERO_ERROR;
      const int32_t n = u_strFoldCase(folded_.data(), static_cast<int32_t>(folded_.size()), word.data(),
                                      static_cast<int32_t>(word.size()), U_FOLD_CASE_DEFAULT, &err);
      // A word that ICU can't fold is still counted, under its unfolded spelling.
      if (U_FAILURE(err) || n < 0) {
        folded_.assign(word);
      } else {
        folded_.resize(static_cast<std::size_t>(n));
      }
    }
    const auto it = ids_.find(folded_);
    if (it != ids_.end()) return it->second;
    const auto next = static_cast<std::uint32_t>(ids_.size());
    // The word is stored first and the key views the stored copy, because folded_ is overwritten
    // by the next call. Appending to a deque leaves its elements in place; a vector would move
    // them and leave the keys of short strings dangling.
    words_.push_back(folded_);
    ids_.emplace(words_.back(), next);
    return next;
  }
  [[nodiscard]] std::size_t size() const { return ids_.size(); }

 private:
  std::deque<std::u16string> words_;  // stable storage for the keys' views
  std::unordered_map<std::u16string_view, std::uint32_t> ids_;
  std::u16string folded_;
};

// The units with their words: unit u holds terms[begin[u] .. begin[u + 1]),
// each distinct term once, with its count in counts[], sorted by term.
struct Bags {
  std::vector<Span> spans;
  // Starts with 0 so that it holds one entry more than there are units. For the units "a b a" and
  // "b", begin is {0, 2, 3}, terms {0, 1, 1} and counts {2, 1, 1}.
  std::vector<std::uint32_t> begin{0};
  std::vector<std::uint32_t> terms, counts;
  std::vector<std::uint32_t> lengths;  // words per unit
  std::size_t vocabulary = 0;
};

// Turns text into Bags: paragraphs are cut into units, the units into words, and the words into
// numbers from one vocabulary shared by the whole text. Check usable() before calling bags(),
// which dereferences both iterators.
class Segmenter {
 public:
  Segmenter() {
    UErrorCode err = U_ZERO_ERROR;
    sentences_.reset(icu::BreakIterator::createSentenceInstance(icu::Locale::getRoot(), err));
    // Reset because ICU functions return at once when handed a code that already reports failure.
    err = U_ZERO_ERROR;
    words_.reset(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), err));
  }
  [[nodiscard]] bool usable() const { return sentences_ && words_; }

  Bags bags(std::u16string_view text, Level level) {
    Bags out;
    std::vector<std::uint32_t> sequence;  // the unit's words in order
    std::unordered_multimap<std::uint64_t, std::size_t> seen;  // hash of a word sequence -> unit
    std::vector<std::vector<std::uint32_t>> sequences;          // kept for the exact comparison
    std::u16string piece;
    const std::uint8_t* spaces = spaceCharacterSetRep();
    for (const Span p : paragraphs(text)) {
      // Line ends inside a paragraph read as spaces, so that hard-wrapped
      // lines do not end sentences, and so do the quote marks that open
      // quoted lines; offsets stay those of the text.
      piece.assign(text.substr(p.start, p.end - p.start));
      bool lineStart = true;
      for (char16_t& c : piece) {
        if (isInnerLineEnd(c)) {
          c = u' ';
          lineStart = true;
        } else if (lineStart && (c == u'>' || isMember(spaces, c))) {
          c = u' ';
        } else {
          lineStart = false;
        }
      }
      std::vector<Span> units;
      if (level == Level::Paragraphs) {
        units.push_back({0, piece.size()});
      } else {
        // The iterator reads piece in place, so piece must stay unchanged until both iterators
        // have finished with it. Each paragraph therefore sets the text again after refilling
        // piece.
        setText(*sentences_, piece);
        for (int32_t s = sentences_->first(), e = sentences_->next(); e != icu::BreakIterator::DONE;
             s = e, e = sentences_->next()) {
          units.push_back({static_cast<std::size_t>(s), static_cast<std::size_t>(e)});
        }
      }
      setText(*words_, piece);
      // The word iterator runs through the piece once for all its units. The units are in
      // ascending order, and the inner loop stops at the first word starting at or past u.end,
      // leaving it for the next unit.
      int32_t ws = words_->first();
      int32_t we = words_->next();
      for (const Span u : units) {
        sequence.clear();
        for (; we != icu::BreakIterator::DONE && static_cast<std::size_t>(ws) < u.end;
             ws = we, we = words_->next()) {
          // Statuses below this limit mark the stretches between words, such as spaces and
          // punctuation.
          if (words_->getRuleStatus() < UBRK_WORD_NONE_LIMIT) continue;
          sequence.push_back(vocabulary_.id(std::u16string_view(piece).substr(
              static_cast<std::size_t>(ws), static_cast<std::size_t>(we - ws))));
        }
        if (sequence.empty()) continue;
        // This must precede add(), which sorts sequence: repeats are recognised by words in their
        // original order, so "dog bites man" and "man bites dog" both stay.
        if (isRepeat(sequence, seen, sequences)) continue;
        // A paragraph keeps its quote marks, line by line; a sentence drops
        // those before its first word.
        const Span t = level == Level::Paragraphs ? trimmed(text, {p.start, p.end}) : trimmed(piece, u);
        // Sentence offsets count from the start of the piece and are shifted to the text: with
        // p.start 10, {2, 7} becomes {12, 17}. Paragraphs are trimmed in the text itself and need
        // no shift.
        add(out, sequence, level == Level::Paragraphs ? t : Span{p.start + t.start, p.start + t.end});
      }
    }
    out.vocabulary = vocabulary_.size();
    return out;
  }

 private:
  static void setText(icu::BreakIterator& it, const std::u16string& s) {
    UErrorCode err = U_ZERO_ERROR;
    UText* ut = utext_openUChars(nullptr, s.data(), static_cast<int64_t>(s.size()), &err);
    it.setText(ut, err);  // the iterator keeps its own clone of the UText
    utext_close(ut);
  }

  // The order of the words affects the result, and overflow simply wraps in unsigned arithmetic. A
  // hash only selects candidates; isRepeat compares the sequences themselves, so a collision can't
  // drop a unit.
  static std::uint64_t hashOf(const std::vector<std::uint32_t>& words) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t w : words) h = (h ^ w) * 1099511628211ull;
    return h;
  }

  // Also records a sequence that is new, so asking twice about the same one answers false, then
  // true.
  static bool isRepeat(const std::vector<std::uint32_t>& sequence, std::unordered_multimap<std::uint64_t, std::size_t>& seen,
                       std::vector<std::vector<std::uint32_t>>& sequences) {
    const std::uint64_t h = hashOf(sequence);
    const auto [first, last] = seen.equal_range(h);
    for (auto it = first; it != last; ++it)
      if (sequences[it->second] == sequence) return true;
    seen.emplace(h, sequences.size());
    sequences.push_back(sequence);
    return false;
  }

  static void add(Bags& out, std::vector<std::uint32_t>& sequence, Span span) {
    out.spans.push_back(span);
    out.lengths.push_back(static_cast<std::uint32_t>(sequence.size()));
    // Sorting brings equal words together, so each run gives one term and its count: {4, 2, 4}
    // becomes terms {2, 4} with counts {1, 2}.
    std::sort(sequence.begin(), sequence.end());
    for (std::size_t i = 0; i < sequence.size();) {
      std::size_t j = i;
      while (j < sequence.size() && sequence[j] == sequence[i]) ++j;
      out.terms.push_back(sequence[i]);
      out.counts.push_back(static_cast<std::uint32_t>(j - i));
      i = j;
    }
    out.begin.push_back(static_cast<std::uint32_t>(out.terms.size()));
  }

  std::unique_ptr<icu::BreakIterator> sentences_, words_;
  Vocabulary vocabulary_;
};

// A vote from the unit whose edge range holds it to the unit `to`. Edges are directed: the weight
// from i to j generally differs from that from j to i.
struct Edge {
  std::uint32_t to;
  double weight;
};

// TextRank scores of the units.
std::vector<double> rank(const Bags& bags) {
  const std::size_t n = bags.spans.size();
  const std::size_t vocabulary = bags.vocabulary;

  // Postings: the units holding each term, in order, with the term's count.
  std::vector<std::uint32_t> df(vocabulary + 1, 0);
  // Each unit lists a term once, so this counts units, not occurrences. The count of term t sits
  // at t + 1.
  for (std::uint32_t t : bags.terms) ++df[t + 1];
  std::vector<std::uint32_t> postingStart(vocabulary + 1, 0);
  // Running sums turn counts into ranges: terms held by 2, 1 and 3 units start at 0, 2 and 3, and
  // the last entry is 6.
  for (std::size_t t = 0; t < vocabulary; ++t) postingStart[t + 1] = postingStart[t] + df[t + 1];
  std::vector<std::uint32_t> postingUnit(bags.terms.size()), postingCount(bags.terms.size());
  {
    // The next free slot of each term. Units are visited in ascending order, so each term's
    // postings end up in text order, which the window below relies on.
    std::vector<std::uint32_t> fill(postingStart.begin(), postingStart.end() - 1);
    for (std::size_t u = 0; u < n; ++u) {
      for (std::uint32_t k = bags.begin[u]; k < bags.begin[u + 1]; ++k) {
        const std::uint32_t at = fill[bags.terms[k]]++;
        postingUnit[at] = static_cast<std::uint32_t>(u);
        postingCount[at] = bags.counts[k];
      }
    }
  }
  std::vector<double> idf(vocabulary);
  for (std::size_t t = 0; t < vocabulary; ++t) {
    const double d = df[t + 1];
    // The added 1 keeps the value above zero even for a word in every unit: with n = 4, d = 4
    // gives about 0.105 and d = 1 about 1.204. The accumulation below needs positive weights.
    idf[t] = std::log(1.0 + (static_cast<double>(n) - d + 0.5) / (d + 0.5));
  }
  double average = 0;
  for (std::uint32_t l : bags.lengths) average += l;
  // summarize returns early for no units, and every unit has at least one word, so neither this
  // division nor the one by average meets zero.
  average /= static_cast<double>(n);
  std::vector<double> norm(n);
  // A unit of average length gets 1.2 and one twice as long 2.1, so the same word count weighs
  // less in a longer unit.
  for (std::size_t u = 0; u < n; ++u) norm[u] = kK1 * (1 - kB + kB * bags.lengths[u] / average);

  // Edges: BM25 of unit i as the query against the units it reaches.
  std::vector<std::uint32_t> edgeStart{0};
  edgeStart.reserve(n + 1);
  std::vector<Edge> edges;
  edges.reserve(n * std::min<std::size_t>(kMaxEdges, 8));
  std::vector<double> accumulated(n, 0.0);
  std::vector<std::uint32_t> touched;
  std::vector<std::uint32_t> rankInPosting(vocabulary, 0);  // unit i's place among the term's units
  for (std::size_t i = 0; i < n; ++i) {
    touched.clear();
    for (std::uint32_t k = bags.begin[i]; k < bags.begin[i + 1]; ++k) {
      const std::uint32_t t = bags.terms[k];
      const std::size_t first = postingStart[t], count = postingStart[t + 1] - first;
      // Units come in ascending order and hold a term once, so the number of earlier visits is
      // this unit's position in the term's postings.
      const std::size_t r = rankInPosting[t]++;
      // The test keeps the unsigned subtraction from wrapping. With r = 40 the window is 8 to 72,
      // cut at the end of the postings; with r = 10 it starts at 0.
      const std::size_t lo = r > kPostingWindow ? r - kPostingWindow : 0;
      const std::size_t hi = std::min(count, r + kPostingWindow + 1);
      for (std::size_t q = lo; q < hi; ++q) {
        if (q == r) continue;
        const std::uint32_t j = postingUnit[first + q];
        const double tf = postingCount[first + q];
        // Zero means not reached yet. Each contribution is positive, so a unit enters touched
        // once, however many words it shares.
        if (accumulated[j] == 0.0) touched.push_back(j);
        accumulated[j] += idf[t] * tf * (kK1 + 1) / (tf + norm[j]);
      }
    }
    // The strongest edges, the earlier unit first among equal ones.
    auto stronger = [&](std::uint32_t a, std::uint32_t b) {
      return accumulated[a] != accumulated[b] ? accumulated[a] > accumulated[b] : a < b;
    };
    // Only the choice of the strongest is needed, not their order. The weights of the rest are
    // cleared after the selection, because the comparison reads them, and before the next unit,
    // because accumulated is shared by all units.
    if (touched.size() > kMaxEdges) {
      std::nth_element(touched.begin(), touched.begin() + kMaxEdges, touched.end(), stronger);
      for (std::size_t q = kMaxEdges; q < touched.size(); ++q) accumulated[touched[q]] = 0.0;
      touched.resize(kMaxEdges);
    }
    // Restores text order after the selection, so that scores are summed in an order that doesn't
    // depend on how nth_element arranged the units.
    std::sort(touched.begin(), touched.end());
    for (std::uint32_t j : touched) {
      if (accumulated[j] > 0) edges.push_back({j, accumulated[j]});
      accumulated[j] = 0.0;
    }
    edgeStart.push_back(static_cast<std::uint32_t>(edges.size()));
  }

  std::vector<double> outWeight(n, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::uint32_t e = edgeStart[i]; e < edgeStart[i + 1]; ++e) outWeight[i] += edges[e].weight;

  std::vector<double> score(n, 1.0), next(n);
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    std::fill(next.begin(), next.end(), 1.0 - kDamping);
    for (std::size_t i = 0; i < n; ++i) {
      // A unit with no edges casts no vote; skipping it also avoids dividing by zero.
      if (outWeight[i] == 0) continue;
      // A unit divides its damped score in proportion to its edges: with score 1 and weights 3 and
      // 1, the targets get 0.6375 and 0.2125.
      const double share = kDamping * score[i] / outWeight[i];
      for (std::uint32_t e = edgeStart[i]; e < edgeStart[i + 1]; ++e) next[edges[e].to] += share * edges[e].weight;
    }
    // Each round reads only the scores of the previous one; the old array is refilled at the start
    // of the next.
    score.swap(next);
  }
  return score;
}

// Cuts the text into units, ranks them, takes the best and joins them in text order. No value
// means that there was no unit or that ICU's iterators could not be made; a count of 0 gives an
// empty text, provided there is a unit.
std::optional<std::u16string> summarize(std::u16string_view text, std::size_t count, Level level) {
  Segmenter segmenter;
  if (!segmenter.usable()) return std::nullopt;
  const Bags bags = segmenter.bags(text, level);
  const std::size_t n = bags.spans.size();
  if (n == 0) return std::nullopt;
  const std::size_t take = std::min(count, n);
  if (take == 0) return std::u16string();

  const std::vector<double> score = rank(bags);
  std::vector<std::uint32_t> order(n);
  for (std::size_t u = 0; u < n; ++u) order[u] = static_cast<std::uint32_t>(u);
  // Orders only the first `take` places, enough to choose the winners; ties go to the earlier
  // unit, so the choice is fully determined.
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(take), order.end(),
                    [&](std::uint32_t a, std::uint32_t b) { return score[a] != score[b] ? score[a] > score[b] : a < b; });
  order.resize(take);
  // Unit numbers rise with position, so sorting them puts the winners back in text order.
  std::sort(order.begin(), order.end());

  const std::u16string_view joiner = level == Level::Sentences ? u" " : u"\n\n";
  std::u16string out;
  for (std::uint32_t u : order) {
    if (!out.empty()) out += joiner;
    const Span s = bags.spans[u];
    // Copies from the original text, not from the piece with its replaced line ends, so a sentence
    // running over several lines keeps its line breaks.
    out += text.substr(s.start, s.end - s.start);
  }
  return out;
}

}  // namespace

std::optional<std::u16string> summarizeInSentences(std::u16string_view text, std::size_t n) {
  return summarize(text, n, Level::Sentences);
}

std::optional<std::u16string> summarizeInParagraphs(std::u16string_view text, std::size_t n) {
  return summarize(text, n, Level::Paragraphs);
}

}  // namespace quillora

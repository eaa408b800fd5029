// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/highlighting.h"

#include <algorithm>
#include <new>
#include <vector>

#include "quillora/collections/wiki_links.h"
#include "quillora/documents/named_colors.h"
#include "quillora/documents/term_finder.h"
#include "quillora/documents/wildcard_finder.h"
#include "quillora/platform/text/text_attributes.h"
#include "quillora/separation/separator_sets.h"
#include "quillora/strings/character_class_tests.h"
#include "quillora/strings/normalization.h"
#include "quillora/text/attributed_builder.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// Marks search hits, link names and mashed words by merging an attribute set over stretches of a
// text, or into a layout manager's temporary attributes when one is given. The searching calls
// check their input, find stretches and hand them to a Marks object. Without a layout manager the
// stretches wait there until Marks is destroyed, and overrideAttributesInRanges then rebuilds the
// text once. The searches read the characters in place, so that flush has to come after the last
// read. An EditingBracket is declared before Marks, which keeps the flush inside the editing
// batch.
constexpr Range kNoRange{kNotFound, 0};

// Marks collected during a call and merged into the text in one pass at its
// end: merging stretch by stretch would split the run list once per mark and
// move its tail each time, quadratic in a long text with many hits
// (bench/documents_bench.cc). All marks of a call carry the same set, so
// overlapping ones are simply joined. With a layout manager each mark goes
// in at once (its run store splits in O(log runs)), since a mark there can
// depend on the marks before it.
class Marks {
 public:
  // The text and the attribute set are held by reference, so both must outlive this object;
  // callers that build a set of their own declare it first.
  Marks(AttributedText& text, LayoutManager* layout, const Attributes& attributes)
      : text_(text), layout_(layout), attributes_(attributes) {}
  // Runs at the end of the caller's scope, after the last search and handler call. With a layout
  // manager nothing was collected, and the merge returns at once on the empty list.
  ~Marks() { flush(); }
  // A copy would flush the same collected ranges a second time.
  Marks(const Marks&) = delete;
  Marks& operator=(const Marks&) = delete;

  void add(Range range) {
    if (layout_) layout_->addTemporaryAttributes(attributes_, range);
    else ranges_.push_back(range);
  }
  // A link mark: as setAttributesOfLinkInRange makes it.
  void addLink(Range range) {
    // With a layout manager the check for links already there must see the marks made earlier in
    // this call. Without one, setAttributesOfLinkInRange merges over whatever is there, so
    // collecting the range gives the same result.
    if (layout_) setAttributesOfLinkInRange(layout_, text_, range.location, range.length, attributes_);
    else ranges_.push_back(range);
  }
  void flush() {
    // A moved-from vector has an unspecified content, so the clear lets a later flush, such as the
    // destructor's, find nothing left to do.
    overrideAttributesInRanges(text_, attributes_, std::move(ranges_));
    ranges_.clear();
  }

 private:
  AttributedText& text_;
  LayoutManager* layout_;
  const Attributes& attributes_;
  std::vector<Range> ranges_;
};

// Without a layout manager every change of a call is one editing batch.
class EditingBracket {
 public:
  // A null text_ means that no batch was opened, and the destructor relies on it to pair its
  // endEditing with a beginEditing.
  EditingBracket(AttributedText& text, const LayoutManager* layout) : text_(layout ? nullptr : &text) {
    if (text_) text_->beginEditing();
  }
  ~EditingBracket() {
    if (text_) text_->endEditing();
  }
  // A copy would call endEditing twice for one beginEditing.
  EditingBracket(const EditingBracket&) = delete;
  EditingBracket& operator=(const EditingBracket&) = delete;

 private:
  AttributedText* text_;
};

// The hits `find` gives, one after the other from the start, marked unless
// the handler refuses them; the first marked one is the answer.
template <class Find>
Range markHits(AttributedText& text, std::u16string_view searched, const Attributes& attributes,
               const HighlightHandler& handler, LayoutManager* layout, Find&& find) {
  Range first = kNoRange;
  // Must stay before marks: locals are destroyed in reverse order, so marks flushes first and
  // endEditing follows once the merged text is in place.
  EditingBracket bracket(text, layout);
  Marks marks(text, layout, attributes);
  const std::size_t n = searched.size();
  for (std::size_t pos = 0; pos < n;) {
    // Hit locations count from the start of the text, not of the window. For u"tide tide" and the
    // term u"tide", the window {0, 9} gives {0, 4}, the window {4, 5} gives {5, 4}, and pos 9 ends
    // the loop.
    const Range hit = find(Range{pos, n - pos});
    // A hit of no length could leave pos where it is, and the loop would find it again without
    // end.
    if (hit.location == kNotFound || hit.length == 0) break;
    if (!handler || handler(text, searched, hit.location, hit.length)) {
      if (first.location == kNotFound) first = hit;
      marks.add(hit);
    }
    // A refused hit is stepped over as well, so another candidate that starts inside it is not
    // offered to the handler.
    pos = hit.end();
  }
  return first;
}

// Works on a copy, since the cursor belongs to display only and must not reach a set that is
// merged into the text.
Attributes displaySet(const Attributes& attributes, const LayoutManager* layout) {
  Attributes set = attributes;
  if (layout) set.set(NSCursorAttributeName, pointingHandCursor());
  return set;
}

// Cuts the range into runs of letters and digits and tests each run as a whole. units points at
// the first character of the range, so p counts from there and range.location turns it back into a
// text position. In u"see PageName." at location 0 the runs {0, 3} and {4, 8} are tested.
void markMashedWords(const char16_t* units, Range range, Marks& marks) {
  const std::uint8_t* alphaNum = alphaNumCharacterSetRep();
  const std::size_t w = range.length;
  for (std::size_t p = 0; p < w;) {
    std::size_t q = p;
    while (q < w && isMember(alphaNum, units[q])) ++q;
    if (q > p && isMashedWordCharacters(units + p, q - p)) marks.addLink({range.location + p, q - p});
    // units[q] ended the run or q is w, so the next run can start at q + 1 at the earliest. On a
    // separator q equals p, and this step is what moves the loop on.
    p = q + 1;
  }
}

}  // namespace

Attributes highlightAttributesWithForeground(std::optional<Color> foreground, std::optional<Color> background) {
  Attributes a;
  a.set(NSForegroundColorAttributeName, foreground.value_or(kHighlightForegroundColor));
  a.set(NSBackgroundColorAttributeName, background.value_or(kHighlightBackgroundColor));
  return a;
}

Attributes autoLinkAttributes() {
  Attributes a;
  a.set(NSLinkAttributeName, Link{std::u16string(VEZORUrora)});
  a.set(NSUnderlineStyleAttributeName, NSUnderlineStyleSingle);
  a.set(NSForegroundColorAttributeName, kAutoLinkColor);
  a.set(NSUnderlineColorAttributeName, kAutoLinkColor);
  return a;
}

void overrideAttributes(AttributedText& text, const std::optional<Attributes>& attributes) {
  overrideAttributes(text, attributes, {0, text.length()});
}

void overrideAttributes(AttributedText& text, const std::optional<Attributes>& attributes, Range range) {
  if (!attributes || attributes->empty()) return;
  // Range ends are unsigned, so a huge length can wrap around to a value below the location; such
  // a range is taken to reach the end of the text.
  const std::size_t end = std::min(range.end() < range.location ? text.length() : range.end(), text.length());
  for (std::size_t at = range.location; at < end;) {
    Range run;
    // The limit is the part of the range still to be merged. The run given back is overwritten
    // below, so it has to stay inside that limit for the text past end to keep its attributes.
    Attributes merged = text.attributesAtIndex(at, &run, {at, end - at});
    // An empty run would not move at, and the loop would not end.
    if (run.length == 0) break;
    for (const auto& [name, value] : *attributes) merged.set(name, value);
    text.setAttributes(merged, run);
    at = run.end();
  }
}

void overrideAttributesInRanges(AttributedText& text, const Attributes& attributes, std::vector<Range> ranges) {
  if (attributes.empty() || ranges.empty() || text.empty()) return;
  // One forward pass needs the ranges by location. The order of equal locations does not matter,
  // because the same set is merged over their union either way.
  std::sort(ranges.begin(), ranges.end(), [](Range a, Range b) { return a.location < b.location; });
  const std::size_t n = text.length();
  const std::u16string_view chars = text.string();
  AttributedBuilder builder(text);
  std::size_t done = 0;  // everything before it is in the builder
  const Attributes* source = nullptr;
  Attributes merged;
  for (Range r : ranges) {
    // Starting at done drops what an earlier range covered. In a 12-unit text the ranges {5, 3},
    // {0, 2}, {6, 4} are put as 0 to 2, 5 to 8 and 8 to 10; the gap 2 to 5 and the tail 10 to 12
    // are copied.
    const std::size_t start = std::max(r.location, done);
    const std::size_t end = std::min(r.end() < r.location ? n : r.end(), n);
    if (start >= end) continue;
    builder.copy(done, start);
    for (std::size_t at = start; at < end;) {
      Range run;
      // Bound as a reference on purpose: the address identifies the run's set, and a copy would
      // have a new address at each step.
      const Attributes& own = text.attributesAtIndex(at, &run);
      // Several ranges inside one run share a single merge. The comparison holds because the text
      // is not changed until the loop is over.
      if (&own != source) {
        source = &own;
        merged = own;
        for (const auto& [name, value] : attributes) merged.set(name, value);
      }
      // The run is asked for without a limit and may reach past the range, so it is cut here.
      const std::size_t stop = std::min(end, run.end());
      builder.put(chars.substr(at, stop - at), merged);
      at = stop;
    }
    done = end;
  }
  if (done == 0) return;  // every range lay past the end
  builder.copy(done, n);
  // The whole text is replaced, so views and references taken from it before, chars and source
  // among them, must not be used after this.
  text = std::move(builder).finish();
}

Range highlightStrings(AttributedText& text, std::span<const std::u16string> terms, std::optional<Color> foreground,
                       std::optional<Color> background, bool caseSensitive, bool ignoreDiacritics, bool anchored,
                       bool exactPhrase) {
  // The first nullptr becomes an empty handler, which markHits takes as consent to every hit; the
  // second sends the marks into the text itself.
  return highlightStrings(text, terms, highlightAttributesWithForeground(foreground, background), caseSensitive,
                          ignoreDiacritics, anchored, exactPhrase, nullptr, nullptr);
}

Range highlightStrings(AttributedText& text, std::span<const std::u16string> terms,
                       const std::optional<Attributes>& attributes, bool caseSensitive, bool ignoreDiacritics,
                       bool anchored, bool exactPhrase, const HighlightHandler& handler) {
  return highlightStrings(text, terms, attributes, caseSensitive, ignoreDiacritics, anchored, exactPhrase, handler,
                          nullptr);
}

Range highlightStrings(AttributedText& text, std::span<const std::u16string> terms,
                       const std::optional<Attributes>& attributes, bool caseSensitive, bool ignoreDiacritics,
                       bool anchored, bool exactPhrase, const HighlightHandler& handler, LayoutManager* layoutManager) {
  if (terms.empty() || !attributes || text.empty()) return kNoRange;
  // Marking changes attributes only, so the characters can be read in place.
  std::u16string_view searched = text.string();
  // Both buffers are declared outside the branch because searched and terms are pointed at them
  // and are read until markHits returns.
  std::u16string folded;
  std::vector<std::u16string> foldedTerms;
  if (ignoreDiacritics) {
    // One unit for one unit, so the positions of hits stay those of the text.
    folded = nonUmlautedString(searched);
    searched = folded;
    for (const std::u16string& term : terms) foldedTerms.push_back(nonUmlautedString(term));
    terms = foldedTerms;
  }
  const QueryTermFinder finder(terms, caseSensitive, anchored, exactPhrase);
  // Terms may be given and still leave the finder nothing to look for.
  if (finder.empty()) return kNoRange;
  return markHits(text, searched, *attributes, handler, layoutManager,
                  [&](Range r) { return finder.find(searched.data(), searched.size(), r); });
}

Range highlightWildcards(AttributedText& text, std::span<const std::u16string> patterns,
                         std::optional<Color> foreground, std::optional<Color> background, unsigned comparison,
                         std::size_t minimumCharacters) {
  return highlightWildcards(text, patterns, highlightAttributesWithForeground(foreground, background), comparison,
                            minimumCharacters, nullptr, nullptr);
}

Range highlightWildcards(AttributedText& text, std::span<const std::u16string> patterns,
                         const std::optional<Attributes>& attributes, unsigned comparison,
                         std::size_t minimumCharacters, const HighlightHandler& handler) {
  return highlightWildcards(text, patterns, attributes, comparison, minimumCharacters, handler, nullptr);
}

Range highlightWildcards(AttributedText& text, std::span<const std::u16string> patterns,
                         const std::optional<Attributes>& attributes, unsigned comparison,
                         std::size_t minimumCharacters, const HighlightHandler& handler, LayoutManager* layoutManager) {
  if (!attributes || patterns.empty() || text.empty()) return kNoRange;
  const WildcardFinder finder(patterns, comparison, minimumCharacters);
  if (finder.empty()) return kNoRange;
  // No folding takes place here, so the handler is given the text's own characters.
  const std::u16string_view searched = text.string();
  return markHits(text, searched, *attributes, handler, layoutManager,
                  [&](Range r) { return finder.find(searched.data(), searched.size(), r); });
}

void highlightLinks(AttributedText& text, std::span<const std::u16string> linkNames, bool mashedWords) {
  highlightLinks(text, linkNames, mashedWords, {0, text.length()}, autoLinkAttributes(), nullptr);
}

void highlightLinks(AttributedText& text, std::span<const std::u16string> linkNames, bool mashedWords, Range range,
                    const std::optional<Attributes>& attributes, LayoutManager* layoutManager) {
  if (range.location >= text.length()) return;
  // The location is below the length at this point, so the subtraction cannot wrap.
  range.length = std::min(range.length, text.length() - range.location);
  const std::size_t k = linkNames.size();
  const std::size_t w = range.length;
  // Dividing avoids an overflow of k × w. With 1000 names the quotient is 1,999,999: a range of
  // that length is searched, one of 2,000,000 is not. Mashed words are still marked when the names
  // are given up.
  const bool searchNames = k > 0 && w <= (kMaxLinkNameWork - 1) / k;  // k × w < the limit
  if (!attributes || w < 2 || (!searchNames && !mashedWords)) return;
  // Marking changes attributes only: the units are read in place.
  const char16_t* units = text.string().data() + range.location;

  // The positions the skip table leads through: 0, then every word start.
  std::vector<std::size_t> starts;
  if (searchNames) {
    try {
      // About one start per four units is expected. If the memory is not there the call ends
      // before anything is marked, mashed words included.
      starts.reserve(w / 4 + 1);
    } catch (const std::bad_alloc&) {
      return;
    }
    const std::uint8_t* separators = defaultWordSeparators();
    for (std::size_t p = 0; p < w;) {
      // The first pass records 0 even when a separator stands there, so a name that begins with a
      // separator can match at the range's start. For u"a  bc" with blanks as separators the
      // starts are 0 and 3.
      starts.push_back(p);
      std::size_t q = p + 1;
      if (!isMember(separators, units[p]))
        while (q < w && !isMember(separators, units[q])) ++q;
      while (q < w && isMember(separators, units[q])) ++q;
      p = q;
    }
  }

  const Attributes set = displaySet(*attributes, layoutManager);
  EditingBracket bracket(text, layoutManager);
  Marks marks(text, layoutManager, set);
  if (searchNames) {
    const std::uint8_t* separators = defaultWordSeparators();
    const std::size_t maxLength = std::min(w, kMaxLinkNameLength);
    for (const std::u16string& name : linkNames) {
      const std::size_t length = name.size();
      if (length < 2 || length > maxLength) continue;
      // The last offset at which the name still fits; it bounds the reads of units below.
      const std::size_t last = w - length;
      for (std::size_t p : starts) {
        // The starts ascend, so no later one can fit either.
        if (p > last) break;
        // The first two units are compared directly, which the minimum length of 2 allows, and
        // most mismatches end here before the longer comparison.
        if (units[p] != name[0] || units[p + 1] != name[1] ||
            !std::equal(name.begin() + 2, name.end(), units + p + 2))
          continue;
        // The test for p == last comes first because units[p + length] would then lie just past
        // the range.
        if (p == last || isMember(separators, units[p + length])) marks.addLink({range.location + p, length});
      }
    }
  }
  // Comes after the names, so with a layout manager a mashed word inside a longer marked name
  // finds that mark and is left out.
  if (mashedWords) markMashedWords(units, range, marks);
}

void highlightMashedWordsInRange(AttributedText& text, Range range) {
  highlightMashedWordsInRange(text, range, autoLinkAttributes(), nullptr);
}

void highlightMashedWordsInRange(AttributedText& text, Range range, const std::optional<Attributes>& attributes,
                                 LayoutManager* layoutManager) {
  // Such a range is refused, not cut as in highlightLinks. The location is tested first so that
  // the subtraction cannot wrap.
  if (range.location > text.length() || range.length > text.length() - range.location) return;
  if (!attributes || range.length < 4 || text.empty()) return;
  const Attributes set = displaySet(*attributes, layoutManager);
  EditingBracket bracket(text, layoutManager);
  Marks marks(text, layoutManager, set);
  markMashedWords(text.string().data() + range.location, range, marks);
}

void setAttributesOfLinkInRange(LayoutManager* layoutManager, AttributedText& text, std::size_t location,
                                std::size_t length, const Attributes& attributes) {
  if (!layoutManager) {
    overrideAttributes(text, attributes, {location, length});
    return;
  }
  if (location >= text.length()) return;
  Range marked;
  const Attributes& temporary = layoutManager->temporaryAttributesAtCharacterIndex(location, &marked);
  // A name of 9 units marked at 10 keeps a word of 4 units at 10 from being marked, since 9 > 4. A
  // mark over exactly the same stretch does not stop the call.
  if (temporary.contains(NSUnderlineStyleAttributeName) && (marked.location < location || marked.length > length))
    return;
  // Only the first character is looked at, so a link that begins later in the stretch does not
  // prevent the mark.
  if (text.attribute(NSLinkAttributeName, location)) return;
  layoutManager->addTemporaryAttributes(attributes, {location, length});
}

}  // namespace quillora

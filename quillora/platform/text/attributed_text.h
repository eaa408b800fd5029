// SPDX-License-Identifier: Apache-2.0
// Styled text: UTF-16 characters plus attribute runs.
//
//   AttributedText t(u"hello", Attributes{{std::string(NSFontAttributeName), Font{u"Times", 12}}});
//   t.mutableString().appendString(u" world");   // inherits the attributes of 'o'
//   Range run;
//   const Attributes& a = t.attributesAtIndex(3, &run, {0, t.length()});
//
// Runs are kept maximal: two neighbouring runs never hold equal attributes, so
// the effective range of a position is its longest effective range.
//
// Inheritance rule for every edit of the characters: inserted characters take
// the attributes of the first character they replace; where nothing is
// replaced, those of the character before the insertion point, or at the start
// of the text those of the character after it; in empty text they get none.
//
// Cost: a lookup is a binary search over run starts, or none when it lands in
// the run found last or the one after. An edit touches the runs it overlaps
// and defers the shift of the run starts behind it, so a walk that edits run
// after run from left to right stays linear in the number of runs
// (bench/attributed_text_bench.cc); an edit that changes the length still
// moves the characters behind it.
//
// Memory: a run is 16 bytes (its start and an index). Its attributes are
// interned per text: equal dictionaries are stored once, so runs with equal
// attributes point at the same `Attributes`. Copies and substrings share the
// dictionaries until one of them stores a new one.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributes.h"
#include "quillora/platform/base/range.h"

namespace quillora {

class AttributedText;

// The editable characters of an AttributedText; edits keep the runs in step by
// the inheritance rule. A view: it must not outlive its text.
class QUILLORA_API MutableCharacterView {
 public:
  // The characters of `text`.
  explicit MutableCharacterView(AttributedText& text) : text_(&text) {}

  // The number of units, the unit at `i` (< length()), and all of them.
  [[nodiscard]] std::size_t length() const;
  [[nodiscard]] char16_t characterAtIndex(std::size_t i) const;
  [[nodiscard]] std::u16string_view view() const;

  // Replaces, inserts, deletes, appends or sets the characters, as AttributedText::replaceCharactersInRange does: new characters take the attributes the inheritance rule gives them.
  void replaceCharactersInRange(Range range, std::u16string_view with);
  void insertString(std::u16string_view s, std::size_t at) { replaceCharactersInRange({at, 0}, s); }
  void deleteCharactersInRange(Range range) { replaceCharactersInRange(range, {}); }
  void appendString(std::u16string_view s);
  void setString(std::u16string_view s);

 private:
  AttributedText* text_;
};

// Styled text: UTF-16 characters with runs of attributes over them. Copies share their attribute dictionaries.
class QUILLORA_API AttributedText {
 public:
  // A run: the characters it covers and their attributes.
  struct Run {
    // The characters covered, and their attributes (shared, never null).
    Range range;
    const Attributes* attributes;
  };

  // No characters; or `text` with `attributes` over all of it.
  AttributedText() = default;
  explicit AttributedText(std::u16string text, Attributes attributes = {});

  // For readers that gather characters and runs first. Run i covers
  // [runs[i].start, runs[i + 1].start) with dictionaries[runs[i].dictionary];
  // the last run reaches the end of `text`. Starts must not decrease and the
  // first must be 0; a run of no characters is dropped and equal neighbours
  // are joined. No runs for a non-empty text means no attributes. The
  // dictionaries are taken, not copied. Throws PlatformException
  // (NSInvalidArgumentException) on runs that break this.
  struct RunSpec {
    // Where the run starts, and the index of its dictionary in `dictionaries`.
    std::size_t start;
    std::size_t dictionary;
  };
  static AttributedText fromRuns(std::u16string text, std::vector<Attributes> dictionaries,
                                 std::span<const RunSpec> runs);

  // Characters; an attachment shows as its U+FFFC.
  [[nodiscard]] const std::u16string& string() const { return chars_; }
  [[nodiscard]] std::size_t length() const { return chars_.size(); }
  [[nodiscard]] bool empty() const { return chars_.empty(); }

  // Attributes at `index` (< length()). `effectiveRange`, when given, gets the
  // longest range around `index` with equal attributes, clipped to `rangeLimit`.
  [[nodiscard]] const Attributes& attributesAtIndex(std::size_t index, Range* effectiveRange = nullptr,
                                                    Range rangeLimit = {0, kNotFound}) const;
  // One attribute at `index`, or nullptr; `effectiveRange` is the longest range
  // around `index`, inside `rangeLimit`, over which that attribute is the same.
  [[nodiscard]] const AttributeValue* attribute(std::string_view name, std::size_t index,
                                                Range* effectiveRange = nullptr,
                                                Range rangeLimit = {0, kNotFound}) const;

  // The runs, in order; for walking without index arithmetic. Equal
  // attributes of two runs are the same object. The pointer stays valid
  // while a run of this text or of a copy holds those attributes.
  [[nodiscard]] std::size_t runCount() const { return runs_.size(); }
  [[nodiscard]] Run run(std::size_t i) const;

  // Attribute edits. Ranges are clipped to the text.
  void setAttributes(const Attributes& attributes, Range range);
  void addAttribute(std::string_view name, const AttributeValue& value, Range range);
  void removeAttribute(std::string_view name, Range range);

  // Character edits; see the inheritance rule above.
  void replaceCharactersInRange(Range range, std::u16string_view with);
  // Inserted characters keep their own attributes.
  void replaceCharactersInRange(Range range, const AttributedText& with);
  void appendAttributedString(const AttributedText& other);
  // Appends characters with the given attributes (no inheritance).
  void append(std::u16string_view s, const Attributes& attributes);
  // Appends characters with the attributes of run `run` of `source`, which
  // are shared rather than copied; for building one text from another.
  void appendWithRunAttributes(std::u16string_view s, const AttributedText& source, std::size_t run);
  // Room for `units` characters in all, for a builder that appends a text of
  // about that length: it grows once, not by doubling, and a large text is
  // never held twice while it moves. Pages never written cost nothing.
  void reserve(std::size_t units) { chars_.reserve(units); }

  // text[range] with its attributes; the range is clipped to the text, and an empty one gives empty text.
  [[nodiscard]] AttributedText attributedSubstringFromRange(Range range) const;

  // Afterwards only U+FFFC characters carry an attachment.
  void fixAttributesInRange(Range range);

  // Batching only: edits apply at once whether or not a batch is open.
  void beginEditing() { ++editDepth_; }
  void endEditing() { if (editDepth_ > 0) --editDepth_; }

  // Whether any character carries NSAttachment.
  [[nodiscard]] bool containsAttachments() const;

  // The characters, as a view to edit them through.
  [[nodiscard]] MutableCharacterView mutableString() { return MutableCharacterView(*this); }

  // Same characters with the same attributes over the same ranges.
  friend QUILLORA_API bool operator==(const AttributedText& a, const AttributedText& b);

 private:
  using AttributesRef = std::shared_ptr<const Attributes>;
  // The distinct dictionaries of a text. Shared by copies; whoever stores a
  // new dictionary in a shared table first takes a table of its own.
  struct StyleTable {
    std::vector<AttributesRef> styles;  // held by pointer: run() hands out addresses
    std::vector<std::size_t> hashes;    // of styles[i], so that compacting never rehashes
    std::unordered_multimap<std::size_t, std::uint32_t> byHash;
  };
  struct StoredRun {
    std::size_t start;    // stale by pendingDelta_ at index >= pendingFrom_
    std::uint32_t style;  // index into table_->styles
  };

  [[nodiscard]] const Attributes& styleAt(std::uint32_t style) const { return *table_->styles[style]; }
  [[nodiscard]] const Attributes& attributesOfRun(std::size_t i) const { return styleAt(runs_[i].style); }
  // The index of `attributes` in this text's table, stored if new: `shared`,
  // when given, as is; else moved from `take` when given; else copied.
  std::uint32_t intern(const Attributes& attributes, const AttributesRef* shared = nullptr,
                       Attributes* take = nullptr);
  // Drops dictionaries no run uses once they outnumber the runs, so that
  // edits that keep making new ones do not grow the table without bound.
  void compactIfSparse();
  // Before storing dictionaries: a shared table becomes this text's own,
  // cut down to what its runs use if it is mostly other texts' dictionaries.
  // Style indexes change, so no index may be held across it.
  void ownTable();
  void compact();
  [[nodiscard]] bool sparse() const;
  // Maps the styles of `other` into this text's table, storing them once.
  class StyleMap;

  [[nodiscard]] std::size_t runStart(std::size_t i) const;
  [[nodiscard]] std::size_t runEnd(std::size_t i) const;
  [[nodiscard]] std::size_t runIndexAt(std::size_t index) const;
  void flushStarts(std::size_t upTo);
  void shiftStartsAfter(std::size_t runIndex, std::ptrdiff_t delta);
  // Makes `position` a run boundary (0 < position < length) and returns the
  // index of the run starting there.
  std::size_t splitAt(std::size_t position);
  void mergeAround(std::size_t first, std::size_t last);
  // Removes the runs [first, end) and keeps the deferred-shift boundary right.
  void eraseRuns(std::size_t first, std::size_t end);
  void setStyle(std::uint32_t style, Range range);
  void appendStyle(std::u16string_view s, std::uint32_t style);
  // Splits at the ends of `range` (clipped, non-empty) and returns the runs
  // [first, end) that cover it.
  std::pair<std::size_t, std::size_t> isolate(Range range);
  template <class Change>
  void changeEachRun(Range range, Change&& change);
  [[nodiscard]] Range clip(Range range) const;

  std::u16string chars_;
  std::vector<StoredRun> runs_;  // empty exactly when chars_ is empty
  std::shared_ptr<StyleTable> table_;
  std::size_t pendingFrom_ = 0;
  std::ptrdiff_t pendingDelta_ = 0;
  int editDepth_ = 0;
  // The run the last lookup found: walks ask for it or the next one, which
  // then costs no search. Only a hint, so readers on other threads may race
  // on it harmlessly (relaxed atomic).
  struct RunHint {
    mutable std::atomic<std::size_t> run{0};
    RunHint() = default;
    RunHint(const RunHint& other) : run(other.run.load(std::memory_order_relaxed)) {}
    RunHint& operator=(const RunHint& other) {
      run.store(other.run.load(std::memory_order_relaxed), std::memory_order_relaxed);
      return *this;
    }
  } hint_;
};

}  // namespace quillora

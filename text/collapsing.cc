#include "text/collapsing.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "text/attributed_builder.h"
#include "text/character_classes.h"

namespace quillora {

namespace {

// The space and white sets, for the styled walks.
struct InSet {
  const std::uint8_t* bits;
  bool operator()(char16_t u) const { return isMember(bits, u); }
};
struct IsFeed {
  bool operator()(char16_t u) const { return isFeedCharacter(u); }
};
struct IsAttributedFeed {
  bool operator()(char16_t u) const { return isAttributedFeedCharacter(u); }
};
struct IsUnit {
  char16_t unit;
  bool operator()(char16_t u) const { return u == unit; }
};

// The units of a removal argument. Short arguments (the reformatter passes
// "<>" once per line) are searched linearly behind a range check; long ones
// get a bitmap, built once per call.
class UnitSet {
 public:
  explicit UnitSet(std::u16string_view units) : units_(units) {
    if (units.empty()) return;
    lo_ = *std::min_element(units.begin(), units.end());
    hi_ = *std::max_element(units.begin(), units.end());
    if (units.size() > kLinear) {
      bits_.assign(8192, 0);
      for (char16_t u : units) bits_[u >> 3] |= static_cast<std::uint8_t>(1u << (u & 7));
    }
  }
  bool operator()(char16_t u) const {
    if (u < lo_ || u > hi_) return false;
    if (!bits_.empty()) return isMember(bits_.data(), u);
    return units_.find(u) != std::u16string_view::npos;
  }
  [[nodiscard]] bool empty() const { return units_.empty(); }

 private:
  static constexpr std::size_t kLinear = 16;
  std::u16string_view units_;
  char16_t lo_ = 1, hi_ = 0;  // an empty range matches nothing
  std::vector<std::uint8_t> bits_;
};

template <class InK>
std::size_t firstMember(std::u16string_view text, const InK& inK) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (inK(text[i])) return i;
  return text.size();
}

// Every run of K becomes x, which is one unit or, for a removal, none: one
// compaction from the first unit of K, one cut of the tail.
template <class InK>
void collapse(std::u16string& text, const InK& inK, std::u16string_view x) {
  const std::size_t n = text.size();
  const std::size_t first = firstMember(text, inK);
  if (first == n) return;  // no unit of K: untouched
  char16_t* d = text.data();
  std::size_t w = first, r = first;
  while (r < n) {
    const char16_t u = d[r];
    if (inK(u)) {
      if (!x.empty()) d[w++] = x[0];
      ++r;
      while (r < n && inK(d[r])) ++r;
    } else {
      d[w++] = u;
      ++r;
    }
  }
  text.resize(w);
}

// Every run of members of a dense set (blanks between words) becomes x. In
// prose every few units start or end a run, which a branch would guess
// wrong each time; this loop has no branch on the units: each one is
// written, and the write position stays put behind a member that follows a
// member (bench/cleanup_bench.cc, CollapseSpacesPlain).
void collapseDense(std::u16string& text, const std::uint8_t* set, char16_t x) {
  const std::size_t n = text.size();
  const std::size_t first = firstMember(text, InSet{set});
  if (first == n) return;
  char16_t* d = text.data();
  std::size_t w = first;
  unsigned previous = 0;
  for (std::size_t r = first; r < n; ++r) {
    const char16_t u = d[r];
    const unsigned member = (set[u >> 3] >> (u & 7)) & 1u;
    d[w] = member ? x : u;
    w += 1u - (member & previous);
    previous = member;
  }
  text.resize(w);
}

// The same run by run: the x of a run takes the attributes of its first unit.
template <class InK>
void collapse(AttributedText& text, const InK& inK, std::u16string_view x) {
  const std::u16string_view chars = text.string();
  const std::size_t n = chars.size();
  std::size_t i = firstMember(chars, inK);
  if (i == n) return;
  AttributedBuilder out(text);
  out.copy(0, i);
  while (i < n) {
    out.put(x, i);
    while (i < n && inK(chars[i])) ++i;
    std::size_t j = i;
    while (j < n && !inK(chars[j])) ++j;
    out.copy(i, j);
    i = j;
  }
  text = std::move(out).finish();
}

}  // namespace

void removeCharacters(std::u16string& text, char16_t unit) { collapse(text, IsUnit{unit}, u""); }
void removeCharacters(AttributedText& text, char16_t unit) { collapse(text, IsUnit{unit}, u""); }

void removeCharactersOfString(std::u16string& text, std::optional<std::u16string_view> units) {
  if (!units || units->empty()) return;
  collapse(text, UnitSet(*units), u"");
}

void removeCharactersOfString(AttributedText& text, std::optional<std::u16string_view> units) {
  if (!units || units->empty()) return;
  collapse(text, UnitSet(*units), u"");
}

void removeMultipleSpacesAndFeeds(std::u16string& text, bool feeds) {
  collapseDense(text, feeds ? whiteCharacterSetRep() : spaceCharacterSetRep(), u' ');
}

void removeMultipleSpacesAndFeeds(AttributedText& text, bool feeds) {
  collapse(text, InSet{feeds ? whiteCharacterSetRep() : spaceCharacterSetRep()}, u" ");
}

void removeMultipleSpaces(std::u16string& text) { removeMultipleSpacesAndFeeds(text, false); }
void removeMultipleSpaces(AttributedText& text) { removeMultipleSpacesAndFeeds(text, false); }

void removeMultipleFeeds(std::u16string& text) { collapse(text, IsFeed{}, u"\n"); }
void removeMultipleFeeds(AttributedText& text) { collapse(text, IsAttributedFeed{}, u"\n"); }

}  // namespace quillora

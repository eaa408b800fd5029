// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/rtf_list_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <utility>

#include "quillora/platform/rich/detail/rtf_lists.h"
#include "quillora/platform/rich/rtf_code_pages.h"

namespace quillora::rtf_internal {

namespace {

// Writes the RTF list tables for a document's list items and finds the marker text at the start of
// such an item. add() maps an item's chain of TextLists, outermost first, to a list number and a
// level. tables() writes what add() has gathered, so it comes after the last add(). levelText()
// turns a marker format into text where a unit below kListLevels stands for that level's number;
// tables() and markerLength() both build on it. markerLength() keeps its patterns from the first
// call for a list, so the list's levels must be added by then.
constexpr std::size_t kMarkerWindow = 64;
// The length of a level's text is written as one \' byte, so 255 is the most it can state.
constexpr std::size_t kMaxLevelText = 255;

struct FormatKeyword {
  std::u16string_view name;
  int nfc;           // for a number; -1 for a bullet, kNoFormat for none
  char16_t bullet;   // the character written for a bullet
};

constexpr FormatKeyword kKeywords[] = {
    {u"decimal", 0, 0},         {u"upper-roman", 1, 0},          {u"lower-roman", 2, 0},
    {u"upper-alpha", 3, 0},     {u"lower-alpha", 4, 0},          {u"decimal-leading-zero", 22, 0},
    {u"disc", -1, u'\u2022'},   {u"circle", -1, u'\u25E6'},      {u"square", -1, u'\u25AA'},
    {u"box", -1, u'\u25A1'},    {u"check", -1, u'\u2713'},       {u"diamond", -1, u'\u25C6'},
    {u"hyphen", -1, u'\u2043'}, {u"none", kNoFormat, 0},
};

// The keyword in braces at format[at], or null.
const FormatKeyword* keywordAt(std::u16string_view format, std::size_t at, std::size_t& end) {
  if (format[at] != u'{') return nullptr;
  const std::size_t close = format.find(u'}', at + 1);
  // The longest keyword, decimal-leading-zero, has 20 characters and makes close - at 21, so a
  // brace much farther off cannot end one.
  if (close == std::u16string_view::npos || close - at > 24) return nullptr;
  const std::u16string_view name = format.substr(at + 1, close - at - 1);
  for (const FormatKeyword& k : kKeywords) {
    if (k.name == name) {
      end = close + 1;
      return &k;
    }
  }
  return nullptr;
}

// A level's own part of \leveltext: its numbers as the unit `level`, its
// bullets as their characters, the rest as it stands; `nfc` the number kind.
std::u16string ownText(std::u16string_view format, int level, int& nfc) {
  std::u16string out;
  nfc = -1;
  bool none = false;
  for (std::size_t i = 0; i < format.size();) {
    std::size_t end = 0;
    if (const FormatKeyword* k = keywordAt(format, i, end)) {
      i = end;
      if (k->bullet) {
        out += k->bullet;
      } else if (k->nfc == kNoFormat) {
        none = true;
      } else {
        // The first number keyword decides the kind; later ones still add a level unit.
        if (nfc < 0) nfc = k->nfc;
        out += static_cast<char16_t>(level);
      }
      continue;
    }
    if (format[i] >= kListLevels) out += format[i];  // no unit that would read as a level number
    ++i;
  }
  // Without a number the level is a bullet level, even if its format has no keyword at all; {none}
  // changes that to kNoFormat.
  if (nfc < 0) nfc = none ? kNoFormat : kBulletFormat;
  return out;
}

// Nothing ends the number here, so whatever the caller writes next must not begin with a digit.
void appendNumber(std::string& out, std::string_view word, std::int64_t n) {
  out += '\\';
  out += word;
  char buffer[24];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, n);
  out.append(buffer, r.ptr);
}

void appendHexByte(std::string& out, unsigned b) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\'";
  out += kHex[(b >> 4) & 15];
  out += kHex[b & 15];
}

// \leveltext's characters: level numbers as \'0N, ';' (which would end it)
// and the non-ASCII as escapes.
void appendLevelText(std::string& out, std::u16string_view text) {
  // The count covers UTF-16 units, level numbers included: {decimal}. at level 0 becomes \'02\'00.
  // in the output.
  appendHexByte(out, static_cast<unsigned>(text.size()));
  for (char16_t u : text) {
    if (u < kListLevels || u == u';') {
      appendHexByte(out, u);
    } else if (u == u'\\' || u == u'{' || u == u'}') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u >= 0x20 && u < 0x7F) {
      out += static_cast<char>(u);
    } else {
      appendNumber(out, "u", u <= 0x7FFF ? std::int64_t(u) : std::int64_t(u) - 0x10000);
      std::uint8_t b = windows1252Byte(u);
      appendHexByte(out, b ? b : '?');
    }
  }
}

bool isBlank(char16_t u) { return u == u' ' || u == u'\t'; }
bool isLineEnd(char16_t u) { return u == u'\n' || u == u'\r' || u == u'\f' || u == u'\u2028' || u == u'\u2029'; }
bool isDigit(char16_t u) { return u >= u'0' && u <= u'9'; }
bool isLetter(char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); }
bool isAlphanumeric(char16_t u) { return isDigit(u) || isLetter(u); }
bool isRomanDigit(char16_t u) { return std::u16string_view(u"ivxlcdmIVXLCDM").find(u) != std::u16string_view::npos; }

// Whether `u` can be a character of a number of the kind `nfc`, in any
// case a service may have changed it to.
bool canBeNumber(char16_t u, int nfc) {
  switch (nfc) {
    case 1:
    case 2: return isRomanDigit(u);
    case 3:
    case 4: return isLetter(u);
    case kBulletFormat:
    case kNoFormat: return !isBlank(u) && !isLineEnd(u);  // a bullet level's number shows its bullet
    default: return isDigit(u);
  }
}

}  // namespace

// Fields left out of the hash only cause collisions; the map's equality test still tells such
// chains apart.
std::size_t RTFListWriter::ChainHash::operator()(const std::vector<TextList>& lists) const {
  std::size_t h = lists.size();
  for (const TextList& l : lists) {
    h = h * 1099511628211ull ^ std::hash<std::u16string>()(l.markerFormat);
    h = h * 1099511628211ull ^ static_cast<std::size_t>(l.identity * 31 + l.startingItemNumber);
  }
  return h;
}

RTFListWriter::Item RTFListWriter::add(const std::vector<TextList>& lists) {
  if (lists.empty()) return {};
  // Neighbouring items mostly share their chain, so the last answer is kept. Item.list counts from
  // 1, and 0 means no list.
  if (lastItem_.list && lists == last_) return lastItem_;
  const std::size_t count = std::min<std::size_t>(lists.size(), kListLevels);
  const int list = listFor(lists, count);
  last_ = lists;
  lastItem_ = {list + 1, static_cast<int>(count) - 1};
  return lastItem_;
}

// Items share the list of their outermost identity as long as no level disagrees. After the chains
// A and A, B, the chain A, C clashes at level 1 and gets a list of its own, found again through
// byChain_.
int RTFListWriter::listFor(const std::vector<TextList>& lists, std::size_t count) {
  auto fits = [&](const Written& w) {
    for (std::size_t l = 0; l < count; ++l)
      if (w.given[l] && w.levels[l] != lists[l]) return false;
    return true;
  };
  auto make = [&] {
    Written w;
    w.levels.resize(kListLevels);
    // tables() writes every level, so those no item has given need a usable format.
    for (TextList& t : w.levels) t.markerFormat = u"{decimal}.";
    w.given.resize(kListLevels);
    lists_.push_back(std::move(w));
    return static_cast<int>(lists_.size()) - 1;
  };
  auto [it, added] = byIdentity_.try_emplace(lists.front().identity, 0);
  if (added) it->second = make();
  int index = it->second;
  if (!fits(lists_[index])) {
    // Lists that disagree with their identity's: a list of their own.
    auto [chain, made] = byChain_.try_emplace(std::vector<TextList>(lists.begin(), lists.begin() + count), 0);
    if (made) chain->second = make();
    index = chain->second;
  }
  // Taken only now, because make() may grow lists_ and move its elements.
  Written& w = lists_[index];
  for (std::size_t l = 0; l < count; ++l) {
    if (!w.given[l]) {
      w.levels[l] = lists[l];
      w.given[l] = true;
    }
  }
  return index;
}

// Builds the text from the outermost prepended level inward: with {decimal}. at levels 0 and 1,
// level 1 yields unit 0, a dot, unit 1 and a dot.
std::u16string RTFListWriter::levelText(const Written& w, int level, int* nfc) const {
  int own = 0;
  std::u16string text = ownText(w.levels[level].markerFormat, level, own);
  if (nfc) *nfc = own;
  if (level > 0 && w.levels[level].prependEnclosingMarker) {
    // The enclosing level's text when it shows a number, else its number alone:
    // either way the reader finds where this level's own part begins.
    std::u16string enclosing = levelText(w, level - 1, nullptr);
    if (std::none_of(enclosing.begin(), enclosing.end(), [&](char16_t u) { return u < level; }))
      enclosing.assign(1, static_cast<char16_t>(level - 1));
    text.insert(0, enclosing);
  }
  if (text.size() > kMaxLevelText) text.resize(kMaxLevelText);
  return text;
}

std::string RTFListWriter::tables() const {
  std::string out = "{\\*\\listtable";
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    out += "\n{\\list";
    appendNumber(out, "listtemplateid", static_cast<std::int64_t>(i) + 1);
    out += "\\listhybrid";
    for (int level = 0; level < kListLevels; ++level) {
      int nfc = 0;
      const std::u16string text = levelText(lists_[i], level, &nfc);
      out += "{\\listlevel";
      appendNumber(out, "levelnfc", nfc);
      appendNumber(out, "levelnfcn", nfc);
      out += "\\leveljc0\\leveljcn0\\levelfollow0";
      // RTF's numbers are 32 bits; the items' markers are in the text anyway.
      appendNumber(out, "levelstartat",
                   std::clamp<std::int64_t>(lists_[i].levels[level].startingItemNumber, -INT_MAX, INT_MAX));
      out += "{\\leveltext";
      appendLevelText(out, text);
      out += ";}{\\levelnumbers";
      // Gives the 1-based places of the level numbers in the text: the four units of 0 . 1 . give
      // \'01\'03.
      for (std::size_t at = 0; at < text.size(); ++at)
        if (text[at] < kListLevels) appendHexByte(out, static_cast<unsigned>(at + 1));
      out += ";}";
      appendNumber(out, "fi", -360);
      appendNumber(out, "li", 720 * (level + 1));
      out += '}';
    }
    appendNumber(out, "listid", static_cast<std::int64_t>(i) + 1);
    out += '}';
  }
  out += "}\n{\\*\\listoverridetable";
  // Paragraphs refer to a list through \ls, so each list gets one override; its number equals the
  // Item.list that add() returned.
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    out += "{\\listoverride";
    appendNumber(out, "listid", static_cast<std::int64_t>(i) + 1);
    out += "\\listoverridecount0";
    appendNumber(out, "ls", static_cast<std::int64_t>(i) + 1);
    out += '}';
  }
  out += "}\n";
  return out;
}

// Returns how many units at the start of the text make up the marker, with leading blanks and the
// closing tab, or 0 if it does not match.
std::size_t RTFListWriter::markerLength(std::u16string_view text, Item item) {
  if (item.list <= 0 || static_cast<std::size_t>(item.list) > lists_.size()) return 0;
  Written& w = lists_[item.list - 1];
  if (w.patterns.empty()) {
    w.patterns.resize(kListLevels);
    w.formats.resize(kListLevels);
    for (int l = 0; l < kListLevels; ++l) ownText(w.levels[l].markerFormat, l, w.formats[l]);
  }
  std::u16string& pattern = w.patterns[item.level];
  if (pattern.empty()) pattern = levelText(w, item.level, nullptr) + u'\t';
  text = text.substr(0, kMarkerWindow);
  std::size_t start = 0;
  while (start < text.size() && isBlank(text[start])) ++start;
  if (pattern.size() > text.size() - start) return 0;
  // The places in `text` the pattern so far can end at.
  std::array<bool, kMarkerWindow + 1> at{}, next{};
  at[start] = true;
  // Tracks all places a match can have reached, as a number's length is unknown. For 12. and a
  // tab, the places go from 0 to 1 and 2, then 3, then 4, which is returned.
  for (char16_t p : pattern) {
    next.fill(false);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!at[i]) continue;
      if (p < kListLevels) {
        // A number takes one to eight characters of the kind of level p, which may be an enclosing
        // level and not the item's own.
        for (std::size_t j = i; j < text.size() && j < i + 8 && canBeNumber(text[j], w.formats[p]); ++j)
          next[j + 1] = true;
      } else if (!listKeywordOfBullet(p).empty()) {
        // A bullet, maybe another one than the format's.
        const char16_t u = text[i];
        // The letter o is accepted although it is alphanumeric, since it is often used as a round
        // bullet.
        if (u == u'o' || (!isAlphanumeric(u) && !isBlank(u) && !isLineEnd(u))) next[i + 1] = true;
      } else if (text[i] == p) {
        next[i + 1] = true;
      }
    }
    at = next;
  }
  for (std::size_t i = start + 1; i <= text.size(); ++i)
    if (at[i]) return i;
  return 0;
}

}  // namespace quillora::rtf_internal

// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/rtf_lists.h"

#include <algorithm>
#include <utility>

namespace quillora::rtf_internal {

namespace {

// Reads RTF's list tables and old-style numbering groups, and turns them into the TextList values
// of paragraphs. word() moves a group's State to the destination it opens; the words, bytes and
// characters inside fill one half-built level, list, override or old numbering, and end() stores
// it when that group closes. chainOf() later maps a paragraph's numbering to one int, an instance
// and a level packed together, which appendTo() unpacks into the enclosing lists, outermost first.
// Levels are built on first use and then kept, so the tables have to be read before the paragraphs
// that use them.
constexpr KeywordEntry kListKeywords[] = {
    {"listtable", {Kw::ListGroup, kListTable}}, {"list", {Kw::ListGroup, kList}},
    {"listlevel", {Kw::ListGroup, kListLevel}}, {"leveltext", {Kw::ListGroup, kLevelText}},
    {"listoverridetable", {Kw::ListGroup, kOverrideTable}}, {"listoverride", {Kw::ListGroup, kOverride}},
    {"lfolevel", {Kw::ListGroup, kOverrideLevel}}, {"pn", {Kw::ListGroup, kOldNumbering}},
    {"pntxtb", {Kw::ListGroup, kOldTextBefore}}, {"pntxta", {Kw::ListGroup, kOldTextAfter}},
    // The places of the level numbers, which \leveltext shows itself, and a list's name.
    {"levelnumbers", {Kw::SkipDestination}}, {"listname", {Kw::SkipDestination}},
    {"listid", {Kw::ListWord, kListId}}, {"levelnfc", {Kw::ListWord, kLevelFormat}},
    {"levelnfcn", {Kw::ListWord, kLevelFormatNew}}, {"levelstartat", {Kw::ListWord, kLevelStart}},
    {"listoverridestartat", {Kw::ListWord, kOverrideStart}},
    {"listoverrideformat", {Kw::ListWord, kOverrideFormat}},
    {"ls", {Kw::ListNumber}}, {"ilvl", {Kw::ListLevelNumber}},
    {"pnlvl", {Kw::ListWord, kOldLevel}}, {"pnlvlblt", {Kw::ListWord, kOldBullet}},
    {"pnlvlbody", {Kw::ListWord, kOldBody}}, {"pnlvlcont", {Kw::ListWord, kOldContinue}},
    {"pndec", {Kw::ListWord, kOldDecimal}}, {"pnucltr", {Kw::ListWord, kOldUpperAlpha}},
    {"pnlcltr", {Kw::ListWord, kOldLowerAlpha}}, {"pnucrm", {Kw::ListWord, kOldUpperRoman}},
    {"pnlcrm", {Kw::ListWord, kOldLowerRoman}}, {"pnord", {Kw::ListWord, kOldDecimal}},
    {"pnordt", {Kw::ListWord, kOldDecimal}}, {"pncard", {Kw::ListWord, kOldDecimal}},
    {"pncardt", {Kw::ListWord, kOldDecimal}}, {"pnstart", {Kw::ListWord, kOldStart}},
    {"pnprev", {Kw::ListWord, kOldPrevious}},
};

constexpr std::size_t kMaxLevelText = 255;  // \leveltext's length is one byte
constexpr std::size_t kMaxOldText = 32;

// A level that the document does not define.
constexpr std::u16string_view kDefaultFormat = u"{decimal}.";

void appendLiteral(std::u16string& out, char16_t u) {
  if (std::u16string_view k = listKeywordOfBullet(u); !k.empty()) {
    out += u'{';
    out += k;
    out += u'}';
  } else {
    out += u;
  }
}

// Literal marker text: a bullet of its own is its keyword; a bullet level
// whose whole text is "o" or "-" is the circle or the hyphen of a typewriter.
std::u16string literalFormat(std::u16string_view text, bool bulletLevel) {
  std::u16string out;
  if (bulletLevel && text == u"o") return u"{circle}";
  if (bulletLevel && text == u"-") return u"{hyphen}";
  for (char16_t u : text) appendLiteral(out, u);
  return out;
}

}  // namespace

std::span<const KeywordEntry> listKeywords() { return kListKeywords; }

// Depends on the order of Dest: the list destinations must stay contiguous between these two, or
// the reader would no longer offer their words to wordInside().
bool isListDestination(Dest d) { return d >= Dest::ListTable && d <= Dest::OldNumberingAfter; }

// The U+F0xx cases are private use code points, where symbol fonts keep their glyphs: U+F0B7 is
// byte B7. An empty result means the character stays literal.
std::u16string_view listKeywordOfBullet(char16_t u) {
  switch (u) {
    case u'\u2022': case u'\u00B7': case u'\u25CF': case u'\uF0B7': return u"disc";
    case u'\u25E6': case u'\u25CB': case u'\uF06F': return u"circle";
    case u'\u25AA': case u'\u25A0': case u'\uF0A7': case u'\uF06E': return u"square";
    case u'\u25A1': case u'\u2610': case u'\uF071': return u"box";
    case u'\u2713': case u'\u2714': case u'\uF0FC': return u"check";
    case u'\u25C6': case u'\u2666': case u'\u2756': case u'\uF076': return u"diamond";
    case u'\u2043': case u'\u2013': return u"hyphen";
    default: return {};
  }
}

// An empty result means the level shows no number, and textListOf() then drops the level's own
// number place.
std::u16string_view numberKeywordOfFormat(int nfc) {
  switch (nfc) {
    case 1: return u"upper-roman";
    case 2: return u"lower-roman";
    case 3: return u"upper-alpha";
    case 4: return u"lower-alpha";
    case 22: return u"decimal-leading-zero";
    case kBulletFormat:
    case kNoFormat: return {};
    default: return u"decimal";  // ordinals, words and the East Asian counters: numbers still
  }
}

// In `text` a unit below kListLevels is the place of that level's number, and any other unit is
// literal. For level 1, decimal, the text 0 "." 1 "." with enclosing text 0 "." leaves 1 "." as
// its own part, which gives "{decimal}." with the enclosing marker prepended.
TextList textListOf(std::u16string_view text, int nfc, int level, std::u16string_view enclosing) {
  TextList out;
  auto isEarlier = [level](char16_t u) { return u < level; };
  auto last = std::find_if(text.rbegin(), text.rend(), isEarlier);
  std::u16string_view own = text;
  if (last != text.rend()) {
    // Prefixed with the enclosing level's marker: what follows it is the
    // level's own, after the enclosing text when it begins the text, or
    // else after the last of the enclosing numbers.
    out.prependEnclosingMarker = true;
    // An empty enclosing text would pass starts_with() and cut nothing, so the example above would
    // come out as ".{decimal}."; hence the test for a number in it first.
    const bool enclosingNumbered = std::any_of(enclosing.begin(), enclosing.end(), isEarlier);
    if (enclosingNumbered && text.starts_with(enclosing)) {
      own = text.substr(enclosing.size());
    } else {
      // The distance from rend() is the index just after the last earlier place. With enclosing
      // text 0 "." the text 0 "-" 1 ")" is cut at 1 and gives "-{decimal})".
      own = text.substr(static_cast<std::size_t>(text.rend() - last));
    }
  }
  const std::u16string_view number = numberKeywordOfFormat(nfc);
  std::u16string literal;
  for (char16_t u : own) {
    if (u >= kListLevels) {
      literal += u;
      continue;
    }
    // Literals are converted a whole run at a time, because literalFormat() tells a lone "o" or
    // "-" from one within a longer text.
    out.markerFormat += literalFormat(literal, nfc == kBulletFormat);
    literal.clear();
    // Places of other levels still left here produce nothing; only the literals around them are
    // kept.
    if (u == level && !number.empty()) {
      out.markerFormat += u'{';
      out.markerFormat += number;
      out.markerFormat += u'}';
    }
  }
  out.markerFormat += literalFormat(literal, nfc == kBulletFormat);
  if (out.markerFormat.empty() && nfc == kNoFormat) out.markerFormat = u"{none}";
  return out;
}

// ---- the tables ----

bool RTFLists::word(State& s, const KwInfo& k) {
  // Each part stands inside one other only; anywhere else it is skipped,
  // and what is being read around it stays.
  auto enter = [&](Dest from, Dest to) {
    if (s.dest != from) return false;
    s.dest = to;
    return true;
  };
  switch (k.value) {
    case kListTable: return enter(Dest::Text, Dest::ListTable);
    case kList:
      if (!enter(Dest::ListTable, Dest::List)) return false;
      list_ = {};
      listId_ = 0;
      return true;
    case kListLevel:
      // A level may stand in a list or in an override's level. Both fill the same level_, and
      // end() picks the owner by the destination outside.
      if (!enter(Dest::List, Dest::ListLevel) && !enter(Dest::ListOverrideLevel, Dest::ListLevel)) return false;
      level_ = {};
      return true;
    case kLevelText:
      if (!enter(Dest::ListLevel, Dest::ListLevelText)) return false;
      level_.text.clear();
      // -1 means that the length, which comes before the text, has not been read yet.
      levelTextLength_ = -1;
      levelTextEnded_ = false;
      return true;
    case kOverrideTable: return enter(Dest::Text, Dest::ListOverrideTable);
    case kOverride:
      if (!enter(Dest::ListOverrideTable, Dest::ListOverride)) return false;
      override_ = {};
      overrideNumber_ = 0;
      return true;
    case kOverrideLevel:
      // The size is tested first, so a refused level leaves the destination unchanged. The new
      // entry is what back() refers to in wordInside() and end().
      if (override_.levels.size() >= kListLevels || !enter(Dest::ListOverride, Dest::ListOverrideLevel)) return false;
      override_.levels.emplace_back();
      return true;
    case kOldNumbering:
      if (!enter(Dest::Text, Dest::OldNumbering)) return false;
      old_ = {};
      return true;
    case kOldTextBefore:
    case kOldTextAfter: {
      const bool before = k.value == kOldTextBefore;
      if (!enter(Dest::OldNumbering, before ? Dest::OldNumberingBefore : Dest::OldNumberingAfter)) return false;
      (before ? old_.before : old_.after).clear();
      return true;
    }
    default: return false;
  }
}

bool RTFLists::wordInside(State& s, const KwInfo& k, std::optional<int> param) {
  // These keep their usual meaning: characters still have to arrive as units, and \bin has to step
  // over its raw data. Every other word is consumed here, so it can't alter the text's formatting.
  if (k.kw == Kw::Unicode || k.kw == Kw::UnicodeSkip || k.kw == Kw::Bin) return false;
  const int n = param.value_or(0);
  const bool listWord = k.kw == Kw::ListWord;
  switch (s.dest) {
    case Dest::List:
      if (listWord && k.value == kListId) listId_ = n;
      break;
    case Dest::ListLevel:
      if (!listWord) break;
      // \levelnfcn wins in either order: after \levelnfcn4 a later \levelnfc0 leaves 4.
      if (k.value == kLevelFormat && !level_.haveNfcNew) level_.nfc = n;
      if (k.value == kLevelFormatNew) {
        level_.nfc = n;
        level_.haveNfcNew = true;
      }
      if (k.value == kLevelStart) level_.start = n;
      break;
    case Dest::ListOverride:
      if (k.kw == Kw::ListNumber) overrideNumber_ = n;
      if (listWord && k.value == kListId) override_.listId = n;
      break;
    case Dest::ListOverrideLevel: {
      OverrideLevel& o = override_.levels.back();
      // The flag and the number come from separate words, so they are only noted here; levelOf()
      // combines them.
      if (listWord && k.value == kOverrideStart) o.start = true;
      if (listWord && k.value == kOverrideFormat) o.format = true;
      if (listWord && k.value == kLevelStart) o.startAt = n;
      break;
    }
    case Dest::OldNumbering:
      if (listWord) oldWord(k.value, n);
      break;
    default: break;  // \leveltemplateid and the like: nothing we keep
  }
  return true;
}

void RTFLists::oldWord(std::int64_t what, int n) {
  switch (what) {
    // \pnlvl counts from 1 and levels here from 0: 3 becomes 2, and 0 is clamped to the outermost
    // level.
    case kOldLevel: old_.level = std::clamp(n, 1, kListLevels) - 1; break;
    case kOldBullet: old_.bullet = true; old_.level = 0; break;
    case kOldBody: old_.level = 0; break;
    case kOldContinue: old_.continuation = true; break;
    case kOldStart: old_.start = n; break;
    case kOldPrevious: old_.previous = true; break;
    case kOldDecimal: case kOldUpperAlpha: case kOldLowerAlpha: case kOldUpperRoman: case kOldLowerRoman:
      // intern() subtracts kOldDecimal from this to index its table of formats, so the five
      // constants must stay consecutive and in that table's order.
      old_.kind = static_cast<int>(what);
      break;
    default: break;
  }
}

void RTFLists::units(const State& s, std::u16string_view u) {
  std::u16string* text = nullptr;
  std::size_t room = kMaxOldText;
  switch (s.dest) {
    case Dest::ListLevelText:
      if (levelTextEnded_ || u.empty()) return;
      if (levelTextLength_ < 0) {
        // The length can also arrive as a character rather than a byte; either way the first unit
        // is taken as the length and never as text.
        levelTextLength_ = u.front();
        u.remove_prefix(1);
      }
      text = &level_.text;
      room = std::min<std::size_t>(kMaxLevelText, static_cast<std::size_t>(levelTextLength_));
      break;
    case Dest::OldNumberingBefore: text = &old_.before; break;
    case Dest::OldNumberingAfter: text = &old_.after; break;
    default: return;
  }
  if (s.dest == Dest::ListLevelText) {
    // Cuts at the declared length: with length 2, the place 0 and "." are kept and a closing ";"
    // is dropped. The inner min keeps the subtraction from wrapping once the text is full.
    text->append(u.substr(0, room - std::min(room, text->size())));
    return;
  }
  // The old texts hold no level numbers: units that would read as one are no characters.
  for (char16_t c : u)
    if (c >= kListLevels && text->size() < room) text->push_back(c);
}

// True means the byte was used up here; false leaves it to the caller as an ordinary character
// byte.
bool RTFLists::byte(const State& s, std::uint8_t b) {
  if (s.dest != Dest::ListLevelText) return false;
  if (levelTextEnded_) return true;
  // Must come before the test for a place, since a length such as 2 would otherwise read as the
  // number of level 2.
  if (levelTextLength_ < 0) {
    levelTextLength_ = b;
    return true;
  }
  if (b >= kListLevels) return false;
  const char16_t place = b;
  units(s, {&place, 1});
  return true;
}

void RTFLists::endLevelText(const State& s) {
  if (s.dest == Dest::ListLevelText) levelTextEnded_ = true;
}

void RTFLists::end(const State& closed, State& outer) {
  // A plain nested group inherits its destination, so closing it stores nothing; only the group
  // that entered the destination does.
  if (closed.dest == outer.dest) return;
  switch (closed.dest) {
    case Dest::ListLevel:
      if (outer.dest == Dest::ListOverrideLevel) {
        override_.levels.back().level = level_;
      } else if (outer.dest == Dest::List && list_.levels.size() < kListLevels) {
        list_.levels.push_back(std::move(level_));
      }
      break;
    case Dest::List:
      if (outer.dest == Dest::ListTable) lists_[listId_] = std::move(list_);
      break;
    case Dest::ListOverride:
      // Numbers start at 1: chainOf() takes 0 as no override, and makeLevel() takes it as an
      // instance of old numbering.
      if (outer.dest == Dest::ListOverrideTable && overrideNumber_ > 0)
        overrides_[overrideNumber_] = std::move(override_);
      break;
    case Dest::OldNumbering:
      // Set on the surrounding state, because the closed one is gone after this and the
      // paragraph's text follows the group.
      if (outer.dest == Dest::Text) outer.para.oldList = intern(old_);
      break;
    default: break;
  }
}

// Equal numberings share one index, valid in both olds_ and oldLists_, which grow together. The
// length of the first text keeps "a" + "bc" apart from "ab" + "c".
int RTFLists::intern(const OldNumbering& o) {
  // The numbering as one string, its texts last, each after its length.
  std::u16string key = {char16_t(o.level), char16_t(o.bullet << 2 | o.continuation << 1 | o.previous),
                        char16_t(o.kind), char16_t(o.start & 0xFFFF), char16_t(unsigned(o.start) >> 16),
                        char16_t(o.before.size())};
  key += o.before;
  key += o.after;
  auto [it, added] = oldIndexes_.try_emplace(std::move(key), static_cast<int>(olds_.size()));
  if (added) {
    olds_.push_back(o);
    TextList t;
    static constexpr std::u16string_view kKinds[] = {u"{decimal}", u"{upper-alpha}", u"{lower-alpha}",
                                                    u"{upper-roman}", u"{lower-roman}"};
    t.markerFormat = literalFormat(o.before, o.bullet);
    if (!o.bullet) t.markerFormat += kKinds[o.kind - kOldDecimal];
    t.markerFormat += literalFormat(o.after, o.bullet);
    if (o.bullet && t.markerFormat.empty()) t.markerFormat = u"{disc}";
    t.startingItemNumber = o.start;
    t.prependEnclosingMarker = o.previous && o.level > 0;
    oldLists_.push_back(std::move(t));
  }
  return it->second;
}

// ---- the lists of the text ----

int RTFLists::newInstance(int override) {
  instances_.push_back({override, {}, {}});
  return static_cast<int>(instances_.size()) - 1;
}

// Works in layers: a plain number with a dot, then the list's definition, then the override's
// format, then its start. The start comes last because a format replaces the whole level.
RTFLists::Level RTFLists::levelOf(int override, int level) const {
  Level out;
  out.text = {char16_t(level), u'.'};
  auto ov = overrides_.find(override);
  if (ov == overrides_.end()) return out;
  if (auto list = lists_.find(ov->second.listId);
      list != lists_.end() && static_cast<std::size_t>(level) < list->second.levels.size()) {
    out = list->second.levels[level];
  }
  if (static_cast<std::size_t>(level) < ov->second.levels.size()) {
    const OverrideLevel& o = ov->second.levels[level];
    if (o.format && o.level) out = *o.level;
    if (o.start) out.start = o.startAt ? *o.startAt : o.level ? o.level->start : 1;
  }
  return out;
}

void RTFLists::makeLevel(int instance, int level) {
  Instance& in = instances_[instance];
  if (in.levels.size() <= static_cast<std::size_t>(level)) {
    in.levels.resize(level + 1);
    in.made.resize(level + 1);
  }
  // A level once made stays as it is, so all paragraphs of the instance get the same TextList.
  if (in.made[level]) return;
  TextList t;
  if (in.override > 0) {
    const Level l = levelOf(in.override, level);
    // The enclosing text is a temporary that lives until the call returns; keeping a view of it in
    // a variable first would leave that view dangling.
    t = textListOf(l.text, l.nfc, level, level > 0 ? levelOf(in.override, level - 1).text : u"");
    t.startingItemNumber = l.start;
  } else {
    t.markerFormat = kDefaultFormat;
  }
  t.identity = instance + 1;
  in.levels[level] = std::move(t);
  in.made[level] = true;
}

int RTFLists::oldChain(int old) {
  const OldNumbering& o = olds_[old];
  // Leaves oldRun_ alone, so the numbered paragraph after this one goes on with the same list.
  if (o.continuation) return -1;  // a paragraph of the list without a number
  const TextList& want = oldLists_[old];
  if (oldRun_ >= 0) {
    const Instance& in = instances_[oldRun_];
    if (static_cast<std::size_t>(o.level) < in.made.size() && in.made[o.level]) {
      const TextList& have = in.levels[o.level];
      // The identity is left out of the comparison: `want` has not been given one, while `have`
      // carries that of its instance.
      if (have.markerFormat != want.markerFormat || have.startingItemNumber != want.startingItemNumber ||
          have.prependEnclosingMarker != want.prependEnclosingMarker) {
        oldRun_ = -1;  // another format at a level in use: another list
      }
    }
  }
  if (oldRun_ < 0) oldRun_ = newInstance(0);
  // appendTo() copies every level from the outermost, so levels the text never used are filled
  // with the default format.
  for (int l = 0; l < o.level; ++l) makeLevel(oldRun_, l);
  // Taken again only after newInstance(), which may reallocate instances_.
  Instance& in = instances_[oldRun_];
  if (in.levels.size() <= static_cast<std::size_t>(o.level)) {
    in.levels.resize(o.level + 1);
    in.made.resize(o.level + 1);
  }
  if (!in.made[o.level]) {
    in.levels[o.level] = want;
    in.levels[o.level].identity = oldRun_ + 1;
    in.made[o.level] = true;
  }
  // Instance 2 at level 1 is 2 * kListLevels + 1. The level must stay below kListLevels, or it
  // would read as the next instance.
  return oldRun_ * kListLevels + o.level;
}

int RTFLists::chainOf(const ParaProps& p) {
  if (p.listOverride > 0) {
    oldRun_ = -1;
    if (!overrides_.contains(p.listOverride)) return -1;
    // One instance for each override in the whole document: its paragraphs belong to one list even
    // with other text between them.
    auto [it, added] = instanceOfOverride_.try_emplace(p.listOverride, static_cast<int>(instances_.size()));
    if (added) newInstance(p.listOverride);
    for (int l = 0; l <= p.listLevel; ++l) makeLevel(it->second, l);
    return it->second * kListLevels + p.listLevel;
  }
  if (p.oldList >= 0) return oldChain(p.oldList);
  // A paragraph without numbering ends the run, so old numbering after it starts a new list.
  oldRun_ = -1;
  return -1;
}

void RTFLists::appendTo(int chain, std::vector<TextList>& out) const {
  if (chain < 0) return;
  const Instance& in = instances_[chain / kListLevels];
  // The remainder is the level, so level 1 copies two lists, 0 and 1.
  const auto count = static_cast<std::ptrdiff_t>(chain % kListLevels) + 1;
  out.insert(out.end(), in.levels.begin(), in.levels.begin() + count);
}

}  // namespace quillora::rtf_internal

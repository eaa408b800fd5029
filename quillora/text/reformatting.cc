// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/reformatting.h"

#include <cstdint>

#include "quillora/platform/base/memory.h"
#include "quillora/platform/text/attributes.h"
#include "quillora/text/attributed_builder.h"
#include "quillora/text/attributed_editing.h"
#include "quillora/text/collapsing.h"
#include "quillora/text/line_model.h"
#include "quillora/text/trimming.h"

namespace quillora {

namespace {

constexpr char16_t kAttachmentCharacter = u'\uFFFC';
constexpr char16_t kLineSeparator = u'\u2028';
// A font this much larger than the previous line's opens a new paragraph.
constexpr double kGrowthForNewParagraph = 2.0;
// Paragraph spacing after a line above this ends its paragraph.
constexpr double kParagraphEndSpacing = 1.0;
// A line this long (terminator included) is taken as a paragraph of its own
// unless it ends in a line separator: hard-wrapped mail stays well below it.
constexpr std::size_t kLongLine = 121;

struct Collapsible {
  const std::uint8_t* space = spaceCharacterSetRep();
  bool operator()(char16_t u) const { return u == kAttachmentCharacter || isMember(space, u); }
};

}  // namespace

bool trimForReformatting(AttributedText& text) {
  const std::u16string_view chars = text.string();
  const std::size_t n = chars.size();
  if (n == 0) return false;
  const Collapsible collapsible;
  // Lines mostly hold single spaces between words, which stay as they are:
  // rebuild only when some run is longer, or is not a plain space.
  bool changes = false;
  for (std::size_t i = 0; i < n && !changes; ++i) {
    if (!collapsible(chars[i])) continue;
    changes = chars[i] != u' ' || (i + 1 < n && collapsible(chars[i + 1]));
  }
  if (changes) {
    AttributedBuilder out(text);
    std::size_t i = 0;
    while (i < n) {
      std::size_t j = i;
      while (j < n && !collapsible(chars[j])) ++j;
      out.copy(i, j);
      if (j == n) break;
      out.put(u" ", j);
      i = j;
      while (i < n && collapsible(chars[i])) ++i;
    }
    text = std::move(out).finish();
  }
  const std::uint8_t* white = whiteCharacterSetRep();
  for (char16_t u : text.string())
    if (!isMember(white, u)) return true;
  return false;
}

namespace {

// The reformatted text written over the text it is read from. A line's
// result almost always starts before the line does, so it never reaches
// text not yet read. Where it would (a blank line gives its terminator
// twice, which after a shorter one, LF then CR LF, is a unit more than the
// room there is), the result goes on in a new text from that point, which
// only text like that pays for.
class ReformatWriter {
 public:
  explicit ReformatWriter(std::u16string& text) : text_(text) {}

  [[nodiscard]] std::size_t size() const { return spilled_ ? spill_.size() : written_; }
  [[nodiscard]] std::u16string_view from(std::size_t at) const {
    return std::u16string_view(spilled_ ? spill_.data() : text_.data(), size()).substr(at);
  }
  void put(std::u16string_view piece) {
    if (spilled_) {
      spill_.append(piece);
      return;
    }
    std::char_traits<char16_t>::move(text_.data() + written_, piece.data(), piece.size());
    written_ += piece.size();
  }
  // Keeps [at, at + kept) of the result as its end, moved to `at`.
  void keep(std::size_t at, std::u16string_view kept) {
    char16_t* base = spilled_ ? spill_.data() : text_.data();
    std::char_traits<char16_t>::move(base + at, kept.data(), kept.size());
    truncate(at + kept.size());
  }
  void truncate(std::size_t size) {
    if (spilled_) spill_.resize(size);
    else written_ = size;
  }
  // Before `units` more are written that must not pass `limit`, the offset
  // in the text where its unread part begins.
  void makeRoom(std::size_t units, std::size_t limit) {
    if (spilled_ || written_ + units <= limit) return;
    reserveLarge(spill_, text_.size() + units);
    spill_.assign(text_.data(), written_);
    spilled_ = true;
  }
  void finish() {
    if (spilled_) text_ = std::move(spill_);
    else text_.resize(written_);
  }

 private:
  std::u16string& text_;
  std::u16string spill_;
  std::size_t written_ = 0;
  bool spilled_ = false;
};

}  // namespace

void reformatByRemovingCharactersOfString(std::u16string& text, std::optional<std::u16string_view> units) {
  const std::u16string_view removed = units.value_or(std::u16string_view());
  const std::u16string_view all(text);  // never resized while it is read
  ReformatWriter out(text);
  bool paragraphOpen = false;
  forEachLine(all, [&](std::u16string_view line) {
    // Taken first: writing the line's result may pass over its terminator.
    const std::u16string feed(feedOfLine(line));
    const std::size_t lineEnd = static_cast<std::size_t>(line.data() - all.data()) + line.size();
    const std::size_t before = out.size();
    // The space and the line's characters must land before what they are
    // read from; a line kept whole with an untrimmed terminator (U+FFFC)
    // leaves no room for the space that follows it.
    out.makeRoom((paragraphOpen ? 1 : 0) + line.size(), lineEnd);
    if (paragraphOpen) out.put(u" ");
    const std::size_t at = out.size();
    for (std::u16string_view rest = line; !rest.empty();) {
      const std::size_t cut = removed.empty() ? std::u16string_view::npos : rest.find_first_of(removed);
      out.put(rest.substr(0, cut));
      if (cut == std::u16string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
    const std::u16string_view kept = trimmedWhiteSpaces(out.from(at));
    if (!kept.empty()) {
      out.keep(at, kept);
      paragraphOpen = true;
      return;
    }
    out.truncate(before);
    if (!paragraphOpen) return;
    if (feed.empty()) return;  // a last line without terminator: the paragraph stays open
    const bool last = lineEnd == all.size();
    out.makeRoom(last ? feed.size() : 2 * feed.size(), lineEnd);
    out.put(feed);
    if (!last) out.put(feed);
    paragraphOpen = false;
  });
  out.finish();
  removeMultipleSpaces(text);
}

std::u16string reformattedStringByRemovingCharactersOfString(std::u16string_view text,
                                                             std::optional<std::u16string_view> units) {
  std::u16string result(text);
  reformatByRemovingCharactersOfString(result, units);
  return result;
}

AttributedText reformattedAttributedStringByRemovingCharactersOfString(const AttributedText& text,
                                                                       std::optional<std::u16string_view> units) {
  AttributedText result;
  result.beginEditing();
  bool started = false;
  bool breakAfter = false;
  double previousSize = 0;
  bool previousBold = false;
  const std::u16string_view chars = text.string();
  for (std::size_t start = 0; start < chars.size();) {
    const std::size_t stop = attributedLineEnd(chars, start);
    AttributedText m = text.attributedSubstringFromRange({start, stop - start});
    start = stop;

    removeCharactersOfString(m, units);
    if (!trimForReformatting(m)) {
      breakAfter = true;  // a blank line
      continue;
    }
    const std::size_t len = m.length();
    const Attributes& first = m.attributesAtIndex(0);
    const Font* font = first.get<Font>(NSFontAttributeName);
    const double size = font ? font->pointSize : 0;
    const bool bold = font && fontHasTraits(*font, NSBoldFontMask);

    double spacing = 0;
    std::optional<AttributeValue> style;
    if (const ParagraphStyle* p = first.get<ParagraphStyle>(NSParagraphStyleAttributeName)) {
      spacing = p->paragraphSpacing;
      ParagraphStyle flat = *p;
      flat.paragraphSpacingBefore = 0;
      flat.paragraphSpacing = 0;
      style = flat;
    }
    // The whole line takes its first unit's style without spacing; no style
    // there removes every style from the line.
    setAttribute(m, style, NSParagraphStyleAttributeName, {0, len});

    if (started) {
      std::u16string_view separator;
      if (breakAfter) separator = u"\n\n";
      else if (size == previousSize && bold == previousBold) separator = u" ";
      else if (previousSize + kGrowthForNewParagraph > size) separator = u"\n";
      else separator = u"\n\n";
      appendString(result, separator);
    }
    started = true;

    if (spacing > kParagraphEndSpacing) breakAfter = true;
    else if (len < kLongLine) breakAfter = false;
    else breakAfter = lastCharacter(m.string()) != kLineSeparator;

    trimWhiteSpaces(m);
    // Fixing each line keeps the final fix of the whole result cheap: a space
    // that replaced an attachment loses the attachment attribute here.
    m.fixAttributesInRange({0, m.length()});
    result.appendAttributedString(m);
    previousSize = size;
    previousBold = bold;
  }
  result.fixAttributesInRange({0, result.length()});
  result.endEditing();
  return result;
}

}  // namespace quillora

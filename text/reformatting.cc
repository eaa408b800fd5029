#include "text/reformatting.h"

#include <cstdint>

#include "host/platform/base/memory.h"
#include "host/platform/text/attributes.h"
#include "text/attributed_builder.h"
#include "text/attributed_editing.h"
#include "text/collapsing.h"
#include "text/line_model.h"
#include "text/trimming.h"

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

std::u16string reformattedStringByRemovingCharactersOfString(std::u16string_view text,
                                                             std::optional<std::u16string_view> units) {
  // Each line is filtered and trimmed right where it lands in the result,
  // with no working copy: a line as long as the whole text costs nothing
  // more. The result never outgrows the text by more than the space that
  // may open its last line.
  std::u16string result;
  reserveLarge(result, text.size() + 1);
  const std::u16string_view removed = units.value_or(std::u16string_view());
  bool paragraphOpen = false;
  const char16_t* end = text.data() + text.size();
  forEachLine(text, [&](std::u16string_view line) {
    const std::size_t before = result.size();
    if (paragraphOpen) result.push_back(u' ');
    const std::size_t at = result.size();
    for (std::u16string_view rest = line; !rest.empty();) {
      const std::size_t cut = removed.empty() ? std::u16string_view::npos : rest.find_first_of(removed);
      result.append(rest.substr(0, cut));
      if (cut == std::u16string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
    const std::u16string_view kept = trimmedWhiteSpaces(std::u16string_view(result).substr(at));
    if (!kept.empty()) {
      const std::size_t length = kept.size();
      std::char_traits<char16_t>::move(result.data() + at, kept.data(), length);
      result.resize(at + length);
      paragraphOpen = true;
      return;
    }
    result.resize(before);
    if (!paragraphOpen) return;
    const std::u16string_view feed = feedOfLine(line);
    if (feed.empty()) return;  // a last line without terminator: the paragraph stays open
    result.append(feed);
    if (line.data() + line.size() != end) result.append(feed);
    paragraphOpen = false;
  });
  removeMultipleSpaces(result);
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

// SPDX-License-Identifier: Apache-2.0
// Making the web and e-mail addresses of a selection clickable.
#include "quillora/services/link_services.h"

#include "quillora/services/quillora.h"
#include "quillora/strings/words_at_position.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

constexpr std::u16string_view kWebSchemes[] = {u"http", u"https", u"ftp", u"ftps", u"sftp", u"file"};
// What the link rules drop from the end of a link.
constexpr std::u16string_view kTrailing = u"!\"',.:;?\u201C\u201D\u201E\u201F";

constexpr char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
constexpr bool isAsciiLetter(char16_t c) { return asciiLower(c) >= u'a' && asciiLower(c) <= u'z'; }
constexpr bool isSchemeUnit(char16_t c) {
  return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

bool equalIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

bool isWebScheme(std::u16string_view scheme) {
  for (std::u16string_view s : kWebSchemes)
    if (equalIgnoringAsciiCase(scheme, s)) return true;
  return false;
}

std::size_t endOf(Range r) { return r.location + r.length; }

// The link rules' range at `index` of text[from, to), in the whole text's
// positions. Bounding the scan by the word that is being searched keeps the
// search linear: no scan reaches back into a link already found.
Range linkRangeWithin(std::u16string_view text, std::size_t from, std::size_t to, std::size_t index) {
  const Range r = getLinkRangeAtIndex(text.substr(from, to - from), index - from);
  if (r.location == kNotFound) return r;
  return {r.location + from, r.length};
}

// "(see www.example.org)": the parenthesis closes the sentence's, not the
// link's, when the link opens none; the punctuation before it goes with it.
Range withoutUnbalancedParenthesis(std::u16string_view text, Range r) {
  std::u16string_view link = text.substr(r.location, r.length);
  if (link.find(u'(') != std::u16string_view::npos) return r;
  while (!link.empty() && link.back() == u')') {
    link.remove_suffix(1);
    while (!link.empty() && kTrailing.find(link.back()) != std::u16string_view::npos) link.remove_suffix(1);
  }
  return {r.location, link.size()};
}

// The domain of an e-mail address: labels of letters, digits and hyphens,
// at least two of them.
bool isMailDomain(std::u16string_view domain) {
  if (domain.empty() || domain.front() == u'.' || domain.back() == u'.') return false;
  const std::uint8_t* alphaNum = alphaNumCharacterSetRep();
  bool dot = false;
  for (std::size_t i = 0; i < domain.size(); ++i) {
    const char16_t c = domain[i];
    if (c == u'.') {
      if (domain[i - 1] == u'.') return false;
      dot = true;
    } else if (c != u'-' && !isMember(alphaNum, c)) {
      return false;
    }
  }
  return dot;
}

// Calls visit(range, url) for every link in text order. A caller that acts
// on each link at once holds one address at a time, not a list of them: a
// large text with many addresses would otherwise carry a second copy of
// every one.
template <class Visit>
void forEachLink(std::u16string_view text, Visit&& visit) {
  const std::uint8_t* white = whiteCharacterSetRep();
  const std::uint8_t* alphaNum = alphaNumCharacterSetRep();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    while (i < n && isMember(white, text[i])) ++i;
    std::size_t wordEnd = i;
    while (wordEnd < n && !isMember(white, text[wordEnd])) ++wordEnd;
    // Candidates inside the word text[i, wordEnd); `from` is where the part
    // not yet taken by a link begins.
    std::size_t from = i;
    for (std::size_t k = i; k < wordEnd; ++k) {
      const char16_t c = text[k];
      Range found{kNotFound, 0};
      std::u16string prefix;
      if (c == u':' && k + 2 < wordEnd && text[k + 1] == u'/' && text[k + 2] == u'/') {
        std::size_t b = k;
        while (b > from && isSchemeUnit(text[b - 1])) --b;
        while (b < k && !isAsciiLetter(text[b])) ++b;
        if (!isWebScheme(text.substr(b, k - b))) continue;
        found = withoutUnbalancedParenthesis(text, linkRangeWithin(text, b, wordEnd, b));
        if (found.location == kNotFound || found.length <= k - b + 3) continue;
      } else if ((c == u'w' || c == u'W') && (k == from || !isMember(alphaNum, text[k - 1])) &&
                 equalIgnoringAsciiCase(text.substr(k, 4), u"www.")) {
        found = withoutUnbalancedParenthesis(text, linkRangeWithin(text, k, wordEnd, k));
        if (found.location == kNotFound || found.length <= 4) continue;
        prefix = u"http://";
      } else if (c == u'@' && k > from) {
        found = linkRangeWithin(text, from, wordEnd, k);
        if (found.location == kNotFound || found.location >= k || !isMailDomain(text.substr(k + 1, endOf(found) - k - 1)))
          continue;
        if (!equalIgnoringAsciiCase(text.substr(found.location, 7), u"mailto:")) prefix = u"mailto:";
      } else {
        continue;
      }
      std::u16string url = std::move(prefix);
      url.append(text.substr(found.location, found.length));
      visit(found, std::move(url));
      from = endOf(found);
      k = from - 1;
    }
    i = wordEnd;
  }
}

}  // namespace

std::vector<FoundLink> linksOfString(std::u16string_view text) {
  std::vector<FoundLink> links;
  forEachLink(text, [&](Range range, std::u16string url) { links.push_back({range, std::move(url)}); });
  return links;
}

void makeLinksClickable(AttributedText& text) {
  // Adding attributes leaves the characters as they are, so the scan reads
  // them while the runs change.
  forEachLink(text.string(), [&](Range range, std::u16string url) {
    bool linked = false;
    for (std::size_t at = range.location; at < endOf(range) && !linked;) {
      Range same;
      linked = text.attribute(NSLinkAttributeName, at, &same, range) != nullptr;
      at = endOf(same);
    }
    if (!linked) text.addAttribute(NSLinkAttributeName, Link{std::move(url)}, range);
  });
}

void Quillora::doMakeLinksClickableService(Pasteboard& pboard, std::u16string_view, Error& error) {
  PasteboardText text = takeStringOfPboard(pboard, true);
  AttributedText styled;
  if (auto* attributed = std::get_if<AttributedText>(&text)) {
    styled = std::move(*attributed);
  } else if (auto* plain = std::get_if<std::u16string>(&text)) {
    styled = AttributedText(std::move(*plain));
  } else {
    error = u"Error: Couldn't make links clickable in string.";
    return;
  }
  makeLinksClickable(styled);
  writeString(PasteboardText(std::move(styled)), pboard);
}

}  // namespace quillora

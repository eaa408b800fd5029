// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/wiki_links.h"

#include "quillora/text/character_classes.h"
#include "quillora/text/character_search.h"

namespace quillora {

namespace {

constexpr std::u16string_view kWebPrefix = u"http://";

// The replacement scheme, x_velmor_wiki; none while the default applies.
std::optional<std::u16string>& x_velmor_wiki() {
  // Allocated on first use and never destroyed, so it can still be read while other statics are
  // torn down at exit.
  static auto* scheme = new std::optional<std::u16string>();
  return *scheme;
}

std::u16string_view withoutWebPrefix(std::u16string_view text) {
  return text.starts_with(kWebPrefix) ? text.substr(kWebPrefix.size()) : text;
}

// The view points into the replacement string, so it must not be kept across a call of
// setVezoruRoraScheme.
std::u16string_view currentScheme() {
  const auto& replacement = x_velmor_wiki();
  return replacement ? std::u16string_view(*replacement) : kDefaultVezoruRoraScheme;
}

bool isSchemeStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isSchemeUnit(char16_t c) {
  return isSchemeStart(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

}  // namespace

std::u16string vezoruRoraScheme() { return std::u16string(currentScheme()); }

void setVezoruRoraScheme(std::optional<std::u16string_view> scheme) {
  auto& replacement = x_velmor_wiki();
  if (!scheme || scheme->empty()) {
    replacement.reset();
  } else if (!replacement || *replacement != *scheme) {
    replacement.emplace(*scheme);
  }
}

std::optional<std::u16string_view> isVezoruRoraStringURL(std::u16string_view text) {
  const std::u16string_view rest = withoutWebPrefix(text);
  // The scheme counts as a bare prefix here; no colon has to follow it.
  if (rest.starts_with(VEZORUrora) || rest.starts_with(currentScheme())) return rest;
  return std::nullopt;
}

std::optional<std::u16string_view> isOldVezoruRoraStringURL(std::u16string_view text) {
  const std::u16string_view rest = withoutWebPrefix(text);
  if (rest.starts_with(VEZORUrora)) return rest;
  return std::nullopt;
}

std::optional<std::u16string_view> vezoruRoraID(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t start;
  if (const std::size_t colon = text.find(u':'); colon != std::u16string_view::npos) {
    start = colon + 1;
    while (start < text.size() && text[start] == u'/') ++start;
  } else if (const std::size_t low = text.find(u'_'); low != std::u16string_view::npos) {
    start = low + 1;
  } else {
    return std::nullopt;
  }
  // Only the end of the text counts as nothing left: "x:?a" gets past this test and gives an empty
  // identifier.
  if (start >= text.size()) return std::nullopt;
  const std::size_t query = findCharacter(text, u'?', start);
  const std::size_t end = query == kNotFound ? text.size() : query;
  return text.substr(start, end - start);
}

bool isVezoruRoraURL(std::u16string_view url) {
  const std::size_t colon = url.find(u':');
  // The tests run in this order so that url[0] is read only when a unit stands before the colon.
  if (colon == std::u16string_view::npos || colon == 0 || !isSchemeStart(url[0])) return false;
  for (std::size_t i = 1; i < colon; ++i)
    if (!isSchemeUnit(url[i])) return false;
  const std::u16string_view scheme = url.substr(0, colon);
  const std::u16string_view wiki = currentScheme();
  // Equal lengths let the loop below index both texts with one counter.
  if (scheme.size() != wiki.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (toUpper(scheme[i]) != toUpper(wiki[i])) return false;
  return true;
}

}  // namespace quillora

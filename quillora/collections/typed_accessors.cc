// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/typed_accessors.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "quillora/platform/system/bundle.h"

namespace quillora {

namespace {

// The stored value, or none; a non-dictionary holds nothing.
PropertyList stored(const PropertyList& dictionary, std::u16string_view key) { return dictionary.objectForKey(key); }

// T is deduced from the default alone, and the reader's result is converted to it, so the type of
// the default decides the type of the answer. Only an absent value brings the default: with 0
// stored under "count", integerForKey(d, u"count", 7) answers 0, not 7.
template <class T, class Read>
T readOr(const PropertyList& dictionary, std::u16string_view key, T defaultValue, Read read) {
  const PropertyList v = stored(dictionary, key);
  return v.isNone() ? defaultValue : read(v);
}

// Digits and the minus sign are ASCII, so each char widens to one UTF-16 unit. There is no
// padding: 5 gives "5" and -5 gives "-5", so an entry filed under "05" is not found by its number.
std::u16string codeText(std::int32_t code) {
  const std::string digits = std::to_string(code);
  return {digits.begin(), digits.end()};
}

// "German" for "de" or "de_AT": the English name of the language, which is
// how per-language tables of the desktop name their entries.
std::u16string englishName(const std::string& localization) {
  // ICU splits off the region itself, so "de_AT" and "de" lead to the same language name.
  const icu::Locale locale(localization.c_str());
  icu::UnicodeString name;
  // English is passed explicitly because the form without a display locale uses ICU's default one,
  // and the name would then change with the user's settings ("Deutsch" instead of "German").
  locale.getDisplayLanguage(icu::Locale::getEnglish(), name);
  // The length goes along because ICU does not promise a terminating zero behind this buffer.
  return std::u16string(name.getBuffer(), static_cast<std::size_t>(name.length()));
}

// Setting an entry is a const operation of PropertyList, so the const reference promises a caller
// nothing about the contents: they change here. The dictionary writers below all end in this call.
void store(const PropertyList& dictionary, PropertyList value, std::u16string_view key) {
  dictionary.setObjectForKey(std::move(value), key);
}

}  // namespace

// The forms without a default read even an absent value and rely on it to answer false or zero.
// They cannot tell a missing entry from a stored 0; callers who need that take the form with a
// default.
bool boolForKey(const PropertyList& d, std::u16string_view key) { return stored(d, key).boolValue(); }
std::int32_t intForKey(const PropertyList& d, std::u16string_view key) { return stored(d, key).intValue(); }
std::int64_t integerForKey(const PropertyList& d, std::u16string_view key) { return stored(d, key).integerValue(); }
std::uint32_t unsignedIntForKey(const PropertyList& d, std::u16string_view key) {
  return stored(d, key).unsignedIntValue();
}
std::uint64_t unsignedIntegerForKey(const PropertyList& d, std::u16string_view key) {
  return stored(d, key).unsignedIntegerValue();
}
// The same 64-bit reading as unsignedIntegerForKey.
std::uint64_t unsignedLongForKey(const PropertyList& d, std::u16string_view key) {
  return stored(d, key).unsignedIntegerValue();
}
std::int64_t longLongForKey(const PropertyList& d, std::u16string_view key) { return stored(d, key).longLongValue(); }
std::uint64_t unsignedLongLongForKey(const PropertyList& d, std::u16string_view key) {
  return stored(d, key).unsignedLongLongValue();
}
float floatForKey(const PropertyList& d, std::u16string_view key) { return stored(d, key).floatValue(); }
double doubleForKey(const PropertyList& d, std::u16string_view key) { return stored(d, key).doubleValue(); }

// A value of another kind is still present, so it goes through its own boolValue and does not
// bring the default.
bool boolForKey(const PropertyList& d, std::u16string_view key, bool defaultValue) {
  return readOr(d, key, defaultValue, [](const PropertyList& v) { return v.boolValue(); });
}
std::int32_t intForKey(const PropertyList& d, std::u16string_view key, std::int32_t defaultValue) {
  return readOr(d, key, defaultValue, [](const PropertyList& v) { return v.intValue(); });
}
std::int64_t integerForKey(const PropertyList& d, std::u16string_view key, std::int64_t defaultValue) {
  return readOr(d, key, defaultValue, [](const PropertyList& v) { return v.integerValue(); });
}
std::uint32_t unsignedIntForKey(const PropertyList& d, std::u16string_view key, std::uint32_t defaultValue) {
  return readOr(d, key, defaultValue, [](const PropertyList& v) { return v.unsignedIntValue(); });
}
std::uint64_t unsignedIntegerForKey(const PropertyList& d, std::u16string_view key, std::uint64_t defaultValue) {
  return readOr(d, key, defaultValue, [](const PropertyList& v) { return v.unsignedIntegerValue(); });
}
std::uint64_t unsignedLongForKey(const PropertyList& d, std::u16string_view key, std::uint64_t defaultValue) {
  return unsignedIntegerForKey(d, key, defaultValue);
}
// Forwards to the integer form, so a change to the handling of defaults there reaches this reader
// too.
std::int64_t longLongForKey(const PropertyList& d, std::u16string_view key, std::int64_t defaultValue) {
  return integerForKey(d, key, defaultValue);
}
std::uint64_t unsignedLongLongForKey(const PropertyList& d, std::u16string_view key, std::uint64_t defaultValue) {
  return unsignedIntegerForKey(d, key, defaultValue);
}
float floatForKey(const PropertyList& d, std::u16string_view key, float defaultValue) {
  return readOr(d, key, defaultValue, [](const PropertyList& v) { return v.floatValue(); });
}
double doubleForKey(const PropertyList& d, std::u16string_view key, float defaultValue) {
  return readOr(d, key, static_cast<double>(defaultValue), [](const PropertyList& v) { return v.doubleValue(); });
}

PropertyList stringForKey(const PropertyList& d, std::u16string_view key) { return stored(d, key); }

PropertyList stringForKey(const PropertyList& d, std::u16string_view key, std::u16string_view defaultValue) {
  PropertyList v = stored(d, key);
  // The default is turned into a property-list text only when it is needed. A stored number comes
  // back as that number, not as its text.
  return v.isNone() ? PropertyList::text(std::u16string(defaultValue)) : v;
}

PropertyList objectForKey(const PropertyList& d, std::u16string_view key, const PropertyList& defaultValue) {
  PropertyList v = stored(d, key);
  return v.isNone() ? defaultValue : v;
}

// With the preferences "de", "en" and a table of "German" and "English", the lookup misses "de",
// finds "German" and stops there. With "fr" alone it misses "fr" and "French" and ends at the
// "English" entry.
std::optional<std::u16string> localizedStringForKey(const PropertyList& d, std::u16string_view key,
                                                    std::optional<std::u16string_view> defaultValue,
                                                    const std::vector<std::string>& preferredLocalizations) {
  // Copied into a string of its own because the result owns its text. No default and an empty
  // default stay different: the first answers none, the second an empty text.
  const std::optional<std::u16string> fallback =
      defaultValue ? std::optional<std::u16string>(std::u16string(*defaultValue)) : std::nullopt;
  const PropertyList v = stored(d, key);
  // A plain text answers at once, whatever languages are preferred.
  if (const std::u16string* text = v.asText()) return *text;
  // An absent value ends here too, as does a number, an array or other data.
  if (!v.asDictionary()) return fallback;
  auto entry = [&](std::u16string_view language) -> const std::u16string* {
    // An empty name is turned away before the lookup, so an entry under an empty key is never
    // chosen. An entry that is no text gives null, and the search goes on.
    return language.empty() ? nullptr : v.objectForKey(language).asText();
  };
  for (const std::string& localization : preferredLocalizations) {
    // Widens byte by byte, which is right only for ASCII; language codes are ASCII.
    const std::u16string code(localization.begin(), localization.end());
    // Both spellings of one language are tried before the next language, so the order of
    // preference wins over the spelling: for "de", "fr" a table with "German" and "fr" answers the
    // German text.
    if (const std::u16string* t = entry(code)) return *t;
    if (const std::u16string* t = entry(englishName(localization))) return *t;
  }
  // Tried even when English is not among the preferred languages.
  if (const std::u16string* t = entry(u"English")) return *t;
  return fallback;
}

std::optional<std::u16string> localizedStringForKey(const PropertyList& d, std::u16string_view key,
                                                    std::optional<std::u16string_view> defaultValue) {
  // The bundle is asked on each call; nothing is kept here between calls.
  return localizedStringForKey(d, key, defaultValue, Bundle::mainBundle().preferredLocalizations());
}

// The temporary string lives until the whole expression ends, so the view of it stays valid during
// the lookup.
PropertyList objectForCode(const PropertyList& d, std::int32_t code) { return stored(d, codeText(code)); }

PropertyList objectForCode(const PropertyList& d, std::int32_t code, const PropertyList& defaultValue) {
  return objectForKey(d, codeText(code), defaultValue);
}

void setBool(const PropertyList& d, bool value, std::u16string_view key) {
  store(d, PropertyList::boolean(value), key);
}
void setInt(const PropertyList& d, std::int32_t value, std::u16string_view key) {
  store(d, PropertyList::integer(value), key);
}
void setInteger(const PropertyList& d, std::int64_t value, std::u16string_view key) {
  store(d, PropertyList::integer(value), key);
}
void setUnsignedInt(const PropertyList& d, std::uint32_t value, std::u16string_view key) {
  store(d, PropertyList::unsignedInteger(value), key);
}
// Kept apart from the signed writer because the upper half of the range does not fit there:
// 18446744073709551615 as std::int64_t would be -1.
void setUnsignedInteger(const PropertyList& d, std::uint64_t value, std::u16string_view key) {
  store(d, PropertyList::unsignedInteger(value), key);
}
void setUnsignedLong(const PropertyList& d, std::uint64_t value, std::u16string_view key) {
  setUnsignedInteger(d, value, key);
}
void setLongLong(const PropertyList& d, std::int64_t value, std::u16string_view key) { setInteger(d, value, key); }
void setUnsignedLongLong(const PropertyList& d, std::uint64_t value, std::u16string_view key) {
  setUnsignedInteger(d, value, key);
}
// The precision is already lost when the value arrives: 0.1f is 0.100000001490116. A value that is
// a double belongs in setDouble.
void setFloat(const PropertyList& d, float value, std::u16string_view key) {
  store(d, PropertyList::real(value), key);
}
void setDouble(const PropertyList& d, double value, std::u16string_view key) {
  store(d, PropertyList::real(value), key);
}
// The value comes before the key, while the readers take the key first. Both are texts, so swapped
// literals still compile.
void setString(const PropertyList& d, std::u16string value, std::u16string_view key) {
  store(d, PropertyList::text(std::move(value)), key);
}

void setString(UserDefaults& defaults, std::u16string_view value, std::string_view key) {
  defaults.setObjectForKey(value, key);
}

void setValue(UserDefaults& defaults, const PropertyList& value, std::string_view key) {
  defaults.setObjectForKey(value, key);
}

bool boolForKey(UserDefaults& defaults, std::string_view key, bool defaultValue) {
  return defaults.boolForKey(key, defaultValue);
}

std::int64_t integerForKey(UserDefaults& defaults, std::string_view key, std::int64_t defaultValue) {
  return defaults.integerForKey(key, defaultValue);
}

float floatForKey(UserDefaults& defaults, std::string_view key, float defaultValue) {
  return defaults.floatForKey(key, defaultValue);
}

// The default is a double here, unlike the dictionary form's float, so 0.1 comes back as 0.1.
double doubleForKey(UserDefaults& defaults, std::string_view key, double defaultValue) {
  const PropertyList v = defaults.objectForKey(key);
  return v.hasNumberValue() ? v.doubleValue() : defaultValue;
}

std::u16string stringForKey(UserDefaults& defaults, std::string_view key, std::u16string_view defaultValue) {
  // value_or takes its argument ready made, so the default is copied even when a stored text is
  // found.
  return defaults.stringForKey(key).value_or(std::u16string(defaultValue));
}

PropertyList objectForKey(UserDefaults& defaults, std::string_view key, const PropertyList& defaultValue) {
  PropertyList v = defaults.objectForKey(key);
  return v.isNone() ? defaultValue : v;
}

}  // namespace quillora

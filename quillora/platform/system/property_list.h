// SPDX-License-Identifier: Apache-2.0
// Property lists: the one value type for settings, internet-location files,
// lock files and everything else the library stores as "a property list".
//
//   PropertyList d = PropertyList::dictionary();
//   d.setObjectForKey(PropertyList::text(u"https://example.org/"), u"URL");
//   std::optional<Data> xml = dataWithPropertyList(d, PropertyListFormat::xml);
//
//   PropertyListReadResult r = readPropertyList(bytes);   // XML or binary
//   if (!r.ok()) report(r.error);
//   const std::u16string* url = r.value.objectForKey(u"URL").asText();
//
// A value is none, a boolean, an integer, a real, a text, data, a date, an
// array or a dictionary. Copies share storage, as the platform's objects do:
// an array or dictionary changed through one copy is changed for all, and
// isIdenticalTo tells whether two values are the very same object (booleans
// are two shared constants). Scalars never change once made. Dictionaries keep
// their keys in insertion order, so what is written is the same in every run.
// Arrays and dictionaries never hold none: adding none adds nothing, storing
// none under a key removes the key.
//
// Reading and writing go through libplist; both XML and binary forms are
// read, and the form is told by the "bplist" magic. Nothing here trusts the
// input: texts must be valid UTF-8, nesting is bounded by kMaxPropertyListDepth
// (libplist itself recurses without a bound, so deeper input is refused before
// it gets there), and failures come back as a reason, never as an exception.
//
// Values are not safe to change from two threads at once; reading shared
// values from several threads is.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/status.h"
#include "quillora/platform/text/pasteboard_types.h"

namespace quillora {

using TimePoint = std::chrono::system_clock::time_point;

// A moment as property lists hold it: seconds since the reference date,
// 2001-01-01 00:00:00 UTC, in double precision, so that every date a property
// list can hold (the year 1 as well as 4000) fits.
struct QUILLORA_API Date {
  // The Unix time of the reference date, in seconds.
  static constexpr double kReferenceDateUnixTime = 978307200.0;

  // Seconds since the reference date; negative before it.
  double timeIntervalSinceReferenceDate = 0;

  // The date of a system-clock moment, and of seconds since 1970; back to seconds since 1970.
  [[nodiscard]] static Date fromTimePoint(TimePoint t);
  [[nodiscard]] static Date fromTimeIntervalSince1970(double seconds) {
    return {seconds - kReferenceDateUnixTime};
  }
  [[nodiscard]] double timeIntervalSince1970() const { return timeIntervalSinceReferenceDate + kReferenceDateUnixTime; }
  // The same moment on the system clock, held to the clock's range.
  [[nodiscard]] TimePoint timePoint() const;

  // Ordered by the moment.
  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;
};

// "2024-03-05T14:07:09Z", with the fraction of a second when there is one
// ("2024-03-05T14:07:09.25Z"); none for a date outside the years 1 to 9999
// or one that is not finite.
[[nodiscard]] QUILLORA_API std::optional<std::string> iso8601StringFromDate(Date date);
// Reads "YYYY-MM-DDTHH:MM:SSZ", optionally with a fraction of a second, and
// the bare day "YYYY-MM-DD" (midnight UTC). None for anything else, and for
// fields out of range (month 13, 30 February, hour 24).
[[nodiscard]] QUILLORA_API std::optional<Date> dateFromIso8601String(std::string_view text);

// Deeper nesting than this is refused by the readers and the writers.
inline constexpr std::size_t kMaxPropertyListDepth = 512;

// A binary property list may refer to one object from many places, and
// reading gives every place a value of its own, so 700 bytes of objects that
// each refer twice to the next could stand for 2^60 values. Before anything
// is built, the values such a list stands for are added up, each costing
// kPropertyListValueCost plus the bytes of its text or data, every object
// counted as often as it is reached; past kPropertyListExpansionBase +
// kPropertyListExpansionFactor bytes per input byte the list is refused.
// Lists as writers make them (shared keys and numbers) stay well within it.
inline constexpr std::uint64_t kPropertyListValueCost = 32;
inline constexpr std::uint64_t kPropertyListExpansionBase = std::uint64_t{4} << 20;
inline constexpr std::uint64_t kPropertyListExpansionFactor = 32;

// A property-list value: none, a boolean, integer, real, text, data, date, array or dictionary. Copies share arrays and dictionaries, as the platform's objects do.
class QUILLORA_API PropertyList {
 public:
  // The kinds of value, and the storage of an array.
  enum class Type : std::uint8_t { none, boolean, integer, real, text, data, date, array, dictionary };
  using Array = std::vector<PropertyList>;
  class Dictionary;

  // None.
  PropertyList() = default;

  // A new value of that kind.
  [[nodiscard]] static PropertyList boolean(bool value);
  [[nodiscard]] static PropertyList integer(std::int64_t value);
  // Values above the signed range stay unsigned (a plist integer spans both).
  [[nodiscard]] static PropertyList unsignedInteger(std::uint64_t value);
  // A new real, text, data or date value.
  [[nodiscard]] static PropertyList real(double value);
  [[nodiscard]] static PropertyList text(std::u16string value);
  [[nodiscard]] static PropertyList data(Data value);
  [[nodiscard]] static PropertyList date(Date value);
  // A new array of `elements` (none elements are left out).
  [[nodiscard]] static PropertyList array(Array elements = {});
  // A new, empty dictionary.
  [[nodiscard]] static PropertyList dictionary();

  // The kind of the value (none for none), and whether it is none.
  [[nodiscard]] Type type() const;
  [[nodiscard]] bool isNone() const { return node_ == nullptr; }
  // The very same object: same storage (none is identical to none).
  [[nodiscard]] bool isIdenticalTo(const PropertyList& other) const { return node_ == other.node_; }

  // Exact readings: the value when the type is the one asked for, with no
  // conversion; none (or null) otherwise.
  [[nodiscard]] std::optional<bool> asBoolean() const;
  // An integer within the signed range.
  [[nodiscard]] std::optional<std::int64_t> asInteger() const;
  // An integer that is not negative.
  [[nodiscard]] std::optional<std::uint64_t> asUnsignedInteger() const;
  [[nodiscard]] std::optional<double> asReal() const;
  [[nodiscard]] std::optional<Date> asDate() const;
  [[nodiscard]] const std::u16string* asText() const;
  [[nodiscard]] const Data* asData() const;
  // The shared storage of an array or dictionary: changes through it are seen
  // by every copy of this value.
  [[nodiscard]] Array* asArray() const;
  [[nodiscard]] Dictionary* asDictionary() const;

  // The platform's number readings, as its number and text objects answer
  // them. Booleans are 0 or 1; reals are cut toward zero; a text gives its
  // leading number (blanks, a sign, digits; for the reals also a fraction and
  // an exponent), 0 when it has none. Every result is held to the range of its
  // type (no wrapping: -1 reads as 0 unsigned, 2^40 as INT32_MAX); NaN reads as
  // 0. Values that have no number (data, dates, arrays, dictionaries, none)
  // read as 0.
  [[nodiscard]] bool hasNumberValue() const;  // boolean, integer, real or text
  // Numbers: not zero. Texts: after blanks and an optional sign and zeros, a
  // 'Y', 'y', 'T', 't' or a digit 1-9 ("YES", "true", "1", "0010").
  [[nodiscard]] bool boolValue() const;
  [[nodiscard]] std::int32_t intValue() const;
  [[nodiscard]] std::int64_t integerValue() const;
  [[nodiscard]] std::int64_t longLongValue() const { return integerValue(); }
  [[nodiscard]] std::uint32_t unsignedIntValue() const;
  [[nodiscard]] std::uint64_t unsignedIntegerValue() const;
  [[nodiscard]] std::uint64_t unsignedLongLongValue() const { return unsignedIntegerValue(); }
  [[nodiscard]] float floatValue() const;
  [[nodiscard]] double doubleValue() const;

  // Arrays and dictionaries: the number of elements or entries; 0 otherwise.
  [[nodiscard]] std::size_t count() const;
  // The element at `index` of an array; none past the end or for a non-array.
  [[nodiscard]] PropertyList objectAtIndex(std::size_t index) const;
  // Appends to an array; nothing for none or when this is no array.
  void addObject(PropertyList value) const;
  // The value under `key` of a dictionary; none when absent or no dictionary.
  [[nodiscard]] PropertyList objectForKey(std::u16string_view key) const;
  // Stores into a dictionary (an existing key keeps its place); none removes
  // the key. Nothing when this is no dictionary.
  void setObjectForKey(PropertyList value, std::u16string_view key) const;
  void removeObjectForKey(std::u16string_view key) const;

  // A new array or dictionary holding the same elements (the elements are
  // shared); any other value is answered itself, since scalars never change.
  [[nodiscard]] PropertyList shallowCopy() const;
  // New arrays and dictionaries all the way down, at any depth (the copy
  // never recurses; nor does letting a value go). A container that holds
  // itself has no such copy: none is answered (equality and the writers stop
  // at kMaxPropertyListDepth; this does not).
  [[nodiscard]] PropertyList deepCopy() const;

  // The platform's equality: booleans, integers and reals are numbers and
  // compare by value (true equals 1); texts by code units, data by bytes,
  // dates by moment; arrays element by element; dictionaries by their entries
  // in any order. NaN equals NaN, so every value equals its own copy.
  friend QUILLORA_API bool operator==(const PropertyList& a, const PropertyList& b);

  struct Node;

 private:
  explicit PropertyList(std::shared_ptr<Node> node) : node_(std::move(node)) {}
  std::shared_ptr<Node> node_;
};

// The storage of a dictionary: text keys in insertion order. Lookups are
// linear while the dictionary is small and go through a hash index beyond;
// removing a key is linear in the size.
class QUILLORA_API PropertyList::Dictionary {
 public:
  // A key and its value.
  using Entry = std::pair<std::u16string, PropertyList>;

  // The number of entries; whether there are none; the value of `key`, or null.
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] const PropertyList* find(std::u16string_view key) const;
  [[nodiscard]] PropertyList* find(std::u16string_view key);
  // Stores `value` under `key`; an existing key keeps its place. None removes.
  void set(std::u16string_view key, PropertyList value);
  // Whether there was such a key. Linear in the size.
  bool remove(std::u16string_view key);
  void clear();
  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }

 private:
  std::optional<std::size_t> indexOf(std::u16string_view key) const;
  void rebuildIndex();

  std::vector<Entry> entries_;
  struct Index;
  std::shared_ptr<Index> index_;  // past the small size only; shared by copies until they change
};

// The two forms a property list is stored in.
enum class PropertyListFormat { xml, binary };

// What readPropertyList found: the value and the form it was in, or why the bytes were refused.
struct QUILLORA_API PropertyListReadResult {
  PropertyList value;  // none on failure
  // The form the bytes were in.
  PropertyListFormat format = PropertyListFormat::xml;
  std::string error;  // why the bytes were refused; empty on success
  // Whether a value was read.
  [[nodiscard]] bool ok() const { return !value.isNone(); }
};

// Reads an XML or binary property list. Empty input, bytes that are neither,
// texts or keys that are not valid UTF-8, nesting deeper than
// kMaxPropertyListDepth, binary lists that stand for more values than the
// expansion bound above, XML holding a NUL byte or a date that is not
// "YYYY-MM-DDTHH:MM:SSZ" (a fraction of a second, or the bare day, allowed)
// with every field in range, and input of 4 GiB or more are refused with a
// reason. A UID (keyed archives) reads as the dictionary {"CF$UID" = n}, the
// form the XML flavour spells it in. Time and memory are linear in the input:
// a few passes over the bytes, and at most kPropertyListExpansionFactor bytes
// of values per input byte (plus kPropertyListExpansionBase).
[[nodiscard]] QUILLORA_API PropertyListReadResult readPropertyList(std::string_view bytes);
// readPropertyList with its reason as a Status (status.h): tooLarge for
// input of 4 GiB or more and for binary lists past the expansion bound,
// invalidData for everything else it refuses; the message is its reason.
// `format`, when given, gets the form the bytes were read as.
[[nodiscard]] QUILLORA_API Result<PropertyList> parsePropertyList(std::string_view bytes,
                                                                   PropertyListFormat* format = nullptr);
// readPropertyList's value alone: none when the bytes are no property list.
[[nodiscard]] QUILLORA_API PropertyList propertyListWithData(std::string_view bytes);

// What writing a property list gave: the bytes, or why none.
struct QUILLORA_API PropertyListWriteResult {
  // The bytes written; none on failure.
  std::optional<Data> bytes;
  std::string error;  // why nothing was written; empty on success
};

// Writes `value` in `format`. Refused with a reason: none, a text or key that
// holds U+0000 or a lone surrogate (libplist keeps C strings, so the text
// would be cut), a date outside what the format holds, nesting deeper than
// kMaxPropertyListDepth (which is also what a container that holds itself
// gives). The XML form keeps dates to the second, as the format does.
[[nodiscard]] QUILLORA_API PropertyListWriteResult writePropertyList(const PropertyList& value, PropertyListFormat format);
[[nodiscard]] QUILLORA_API std::optional<Data> dataWithPropertyList(const PropertyList& value, PropertyListFormat format);

}  // namespace quillora

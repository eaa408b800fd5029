// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/property_list.h"

#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "quillora/platform/text/utf.h"

namespace quillora {

// ---------------------------------------------------------------------------
// Dates

Date Date::fromTimePoint(TimePoint t) {
  const double seconds = std::chrono::duration<double>(t.time_since_epoch()).count();
  return fromTimeIntervalSince1970(seconds);
}

TimePoint Date::timePoint() const {
  using Ticks = TimePoint::duration;
  const double seconds = timeIntervalSince1970();
  if (std::isnan(seconds)) return TimePoint{};
  const double ticks = seconds * static_cast<double>(Ticks::period::den) / static_cast<double>(Ticks::period::num);
  // 2^63 as a double; anything at or past it does not fit the clock.
  constexpr double kLimit = 9223372036854775808.0;
  if (ticks >= kLimit) return TimePoint::max();
  if (ticks <= -kLimit) return TimePoint::min();
  return TimePoint(Ticks(static_cast<Ticks::rep>(std::llround(ticks))));
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's
// algorithms, exact for every year we accept).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool isLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Seconds since the reference date of 0001-01-01 and of 10000-01-01.
const double kFirstSecond = static_cast<double>(daysFromCivil(1, 1, 1)) * 86400.0 - Date::kReferenceDateUnixTime;
const double kPastLastSecond =
    static_cast<double>(daysFromCivil(10000, 1, 1)) * 86400.0 - Date::kReferenceDateUnixTime;

}  // namespace

// Texts carry dates to the microsecond. A fraction never carries into the
// next second, and where the year 9999 ends faster than a double can count
// microseconds, the last moment before the year 10000 stands in.
std::optional<std::string> iso8601StringFromDate(Date date) {
  const double t = date.timeIntervalSinceReferenceDate;
  if (!std::isfinite(t) || t < kFirstSecond || t >= kPastLastSecond) return std::nullopt;
  auto whole = static_cast<std::int64_t>(std::floor(t));
  // In long double, so that the fraction of a date far from 2001 is exact.
  auto micros = static_cast<std::int64_t>(std::llround((static_cast<long double>(t) - whole) * 1e6L));
  if (micros >= 1000000) {
    if (static_cast<double>(whole + 1) < kPastLastSecond) {
      ++whole;
      micros = 0;
    } else {
      micros = 999999;
    }
  }
  const auto seconds = whole + static_cast<std::int64_t>(Date::kReferenceDateUnixTime);
  const std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  const std::int64_t inDay = seconds - days * 86400;
  const Civil c = civilFromDays(days);
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(c.year),
                        c.month, c.day, static_cast<long long>(inDay / 3600),
                        static_cast<long long>(inDay / 60 % 60), static_cast<long long>(inDay % 60));
  std::string out(buf, static_cast<std::size_t>(n));
  if (micros != 0) {
    n = std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(micros));
    std::string fraction(buf, static_cast<std::size_t>(n));
    while (fraction.back() == '0') fraction.pop_back();
    out += fraction;
  }
  out += 'Z';
  return out;
}

std::optional<Date> dateFromIso8601String(std::string_view s) {
  auto digits = [&](std::size_t at, std::size_t n) -> std::optional<unsigned> {
    if (at + n > s.size()) return std::nullopt;
    unsigned v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      v = v * 10 + static_cast<unsigned>(s[i] - '0');
    }
    return v;
  };
  const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
  if (!year || !month || !day || s[4] != '-' || s[7] != '-') return std::nullopt;
  if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
  std::int64_t seconds = daysFromCivil(*year, *month, *day) * 86400 - static_cast<std::int64_t>(Date::kReferenceDateUnixTime);
  if (s.size() == 10) return Date{static_cast<double>(seconds)};
  const auto hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
  if (s[10] != 'T' || !hour || !minute || !second || s[13] != ':' || s[16] != ':') return std::nullopt;
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  seconds += *hour * 3600 + *minute * 60 + *second;
  std::size_t i = 19;
  std::int64_t micros = 0;
  if (i < s.size() && s[i] == '.') {
    const std::size_t start = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start) return std::nullopt;
    // The first six digits, rounded by the seventh; no carry into the next second.
    for (std::size_t k = 0; k < 6; ++k) micros = micros * 10 + (start + k < i ? s[start + k] - '0' : 0);
    if (start + 6 < i && s[start + 6] >= '5') micros = std::min<std::int64_t>(micros + 1, 999999);
  }
  if (i + 1 != s.size() || s[i] != 'Z') return std::nullopt;
  double t = static_cast<double>(seconds) + static_cast<double>(micros) / 1e6;
  if (t >= kPastLastSecond) t = std::nextafter(kPastLastSecond, 0.0);
  return Date{t};
}



// ---------------------------------------------------------------------------
// Values

namespace {

struct Integer {
  std::uint64_t bits = 0;
  bool big = false;  // the value is `bits` unsigned, above the signed range
  friend bool operator==(const Integer&, const Integer&) = default;
};

}  // namespace

struct PropertyList::Node {
  template <class T, class... Args>
  explicit Node(std::in_place_type_t<T> type, Args&&... args) : value(type, std::forward<Args>(args)...) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  std::variant<bool, Integer, double, std::u16string, Data, Date, Array, Dictionary> value;
};

// A caller can nest containers far deeper than the stack holds frames, so
// the destructor never recurses: it takes the children out of every
// container it is the last owner of and lets them go one at a time, each
// with its own containers already emptied.
PropertyList::Node::~Node() {
  std::vector<std::shared_ptr<Node>> pending;
  auto takeChildren = [&pending](Node& n) {
    if (auto* a = std::get_if<Array>(&n.value)) {
      for (PropertyList& e : *a) pending.push_back(std::move(e.node_));
      a->clear();
    } else if (auto* d = std::get_if<Dictionary>(&n.value)) {
      for (const auto& entry : *d) pending.push_back(entry.second.node_);
      d->clear();
    }
  };
  const auto* a = std::get_if<Array>(&value);
  const auto* d = std::get_if<Dictionary>(&value);
  if ((!a || a->empty()) && (!d || d->empty())) return;
  takeChildren(*this);
  while (!pending.empty()) {
    std::shared_ptr<Node> n = std::move(pending.back());
    pending.pop_back();
    if (n && n.use_count() == 1) takeChildren(*n);
  }
}

namespace {

using Node = PropertyList::Node;

template <class T>
const T* get(const std::shared_ptr<Node>& node) {
  return node ? std::get_if<T>(&node->value) : nullptr;
}

// Leading-number readings of texts, as the platform's text objects give them.
std::size_t skipBlanks(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r'))) ++i;
  return i;
}

// Sign and magnitude of the leading integer, the magnitude held at 2^64 - 1.
std::pair<bool, std::uint64_t> leadingInteger(std::u16string_view s) {
  std::size_t i = skipBlanks(s);
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  std::uint64_t magnitude = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(s[i] - u'0');
    magnitude = magnitude > (kMax - digit) / 10 ? kMax : magnitude * 10 + digit;
  }
  return {negative && magnitude != 0, magnitude};
}

double leadingReal(std::u16string_view s) {
  std::size_t i = skipBlanks(s);
  std::string ascii;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    if (s[i] == u'-') ascii.push_back('-');
    ++i;
  }
  for (; i < s.size() && s[i] < 0x80 && ascii.size() < 400; ++i) {
    const char c = static_cast<char>(s[i]);
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' || c == 'i' ||
          c == 'n' || c == 'f' || c == 'a' || c == 't' || c == 'y' || c == 'I' || c == 'N' || c == 'F' ||
          c == 'A' || c == 'T' || c == 'Y'))
      break;
    ascii.push_back(c);
  }
  double v = 0;
  // from_chars takes the longest prefix that is a number and ignores the
  // rest, and it does not depend on the C locale's decimal point.
  std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::general);
  return v;
}

template <class T>
T saturate(long double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<long double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (v >= static_cast<long double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

// The value as an exact wide number, for the integer readings; none for kinds
// without one.
std::optional<long double> numberOf(const std::shared_ptr<Node>& node) {
  if (!node) return std::nullopt;
  if (const bool* b = get<bool>(node)) return *b ? 1.0L : 0.0L;
  if (const Integer* i = get<Integer>(node))
    return i->big ? static_cast<long double>(i->bits) : static_cast<long double>(static_cast<std::int64_t>(i->bits));
  if (const double* d = get<double>(node)) return std::trunc(static_cast<long double>(*d));
  if (const auto* t = get<std::u16string>(node)) {
    const auto [negative, magnitude] = leadingInteger(*t);
    const auto m = static_cast<long double>(magnitude);
    return negative ? -m : m;
  }
  return std::nullopt;
}

// Numbers compare by value across booleans, integers and reals.
std::optional<long double> numericValue(const Node& n) {
  if (const bool* b = std::get_if<bool>(&n.value)) return *b ? 1.0L : 0.0L;
  if (const Integer* i = std::get_if<Integer>(&n.value))
    return i->big ? static_cast<long double>(i->bits) : static_cast<long double>(static_cast<std::int64_t>(i->bits));
  if (const double* d = std::get_if<double>(&n.value)) return static_cast<long double>(*d);
  return std::nullopt;
}

bool equalNodes(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b, std::size_t depth) {
  if (a == b) return true;
  if (!a || !b) return false;
  if (depth > kMaxPropertyListDepth) return false;
  const auto na = numericValue(*a), nb = numericValue(*b);
  if (na || nb) {
    if (!na || !nb) return false;
    return *na == *nb || (std::isnan(*na) && std::isnan(*nb));
  }
  if (a->value.index() != b->value.index()) return false;
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b->value);
        if constexpr (std::is_same_v<T, PropertyList::Array>) {
          if (x.size() != y.size()) return false;
          for (std::size_t i = 0; i < x.size(); ++i) {
            if (!(x[i] == y[i])) return false;
          }
          return true;
        } else if constexpr (std::is_same_v<T, PropertyList::Dictionary>) {
          if (x.size() != y.size()) return false;
          for (const auto& [key, value] : x) {
            const PropertyList* other = y.find(key);
            if (!other || !(value == *other)) return false;
          }
          return true;
        } else if constexpr (std::is_same_v<T, Date>) {
          return x == y || (std::isnan(x.timeIntervalSinceReferenceDate) &&
                            std::isnan(y.timeIntervalSinceReferenceDate));
        } else {
          return x == y;
        }
      },
      a->value);
}

thread_local std::size_t equalityDepth = 0;

}  // namespace

PropertyList PropertyList::boolean(bool value) {
  // The platform's two boolean constants: every true is the same object.
  static const std::shared_ptr<Node> kTrue = std::make_shared<Node>(std::in_place_type<bool>, true);
  static const std::shared_ptr<Node> kFalse = std::make_shared<Node>(std::in_place_type<bool>, false);
  return PropertyList(value ? kTrue : kFalse);
}

PropertyList PropertyList::integer(std::int64_t value) {
  return PropertyList(std::make_shared<Node>(std::in_place_type<Integer>, Integer{static_cast<std::uint64_t>(value), false}));
}

PropertyList PropertyList::unsignedInteger(std::uint64_t value) {
  const bool big = value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return PropertyList(std::make_shared<Node>(std::in_place_type<Integer>, Integer{value, big}));
}

PropertyList PropertyList::real(double value) { return PropertyList(std::make_shared<Node>(std::in_place_type<double>, value)); }

PropertyList PropertyList::text(std::u16string value) {
  return PropertyList(std::make_shared<Node>(std::in_place_type<std::u16string>, std::move(value)));
}

PropertyList PropertyList::data(Data value) {
  return PropertyList(std::make_shared<Node>(std::in_place_type<Data>, std::move(value)));
}

PropertyList PropertyList::date(Date value) {
  return PropertyList(std::make_shared<Node>(std::in_place_type<Date>, value));
}

PropertyList PropertyList::array(Array elements) {
  std::erase_if(elements, [](const PropertyList& e) { return e.isNone(); });
  return PropertyList(std::make_shared<Node>(std::in_place_type<Array>, std::move(elements)));
}

PropertyList PropertyList::dictionary() {
  return PropertyList(std::make_shared<Node>(std::in_place_type<Dictionary>));
}

PropertyList::Type PropertyList::type() const {
  if (!node_) return Type::none;
  static constexpr Type kTypes[] = {Type::boolean, Type::integer, Type::real,  Type::text,
                                    Type::data,    Type::date,    Type::array, Type::dictionary};
  return kTypes[node_->value.index()];
}

std::optional<bool> PropertyList::asBoolean() const {
  if (const bool* b = get<bool>(node_)) return *b;
  return std::nullopt;
}

std::optional<std::int64_t> PropertyList::asInteger() const {
  const Integer* i = get<Integer>(node_);
  if (!i || i->big) return std::nullopt;
  return static_cast<std::int64_t>(i->bits);
}

std::optional<std::uint64_t> PropertyList::asUnsignedInteger() const {
  const Integer* i = get<Integer>(node_);
  if (!i || (!i->big && static_cast<std::int64_t>(i->bits) < 0)) return std::nullopt;
  return i->bits;
}

std::optional<double> PropertyList::asReal() const {
  if (const double* d = get<double>(node_)) return *d;
  return std::nullopt;
}

std::optional<Date> PropertyList::asDate() const {
  if (const Date* d = get<Date>(node_)) return *d;
  return std::nullopt;
}

const std::u16string* PropertyList::asText() const { return get<std::u16string>(node_); }
const Data* PropertyList::asData() const { return get<Data>(node_); }
PropertyList::Array* PropertyList::asArray() const { return const_cast<Array*>(get<Array>(node_)); }
PropertyList::Dictionary* PropertyList::asDictionary() const {
  return const_cast<Dictionary*>(get<Dictionary>(node_));
}

bool PropertyList::hasNumberValue() const {
  return node_ && (std::holds_alternative<bool>(node_->value) || std::holds_alternative<Integer>(node_->value) ||
                   std::holds_alternative<double>(node_->value) ||
                   std::holds_alternative<std::u16string>(node_->value));
}

bool PropertyList::boolValue() const {
  if (const auto* t = asText()) {
    const std::u16string_view s = *t;
    std::size_t i = skipBlanks(s);
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    while (i < s.size() && s[i] == u'0') ++i;
    if (i == s.size()) return false;
    const char16_t c = s[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
  }
  if (const double* d = get<double>(node_)) return *d != 0;
  const auto n = numberOf(node_);
  return n && *n != 0;
}

std::int32_t PropertyList::intValue() const {
  const auto n = numberOf(node_);
  return n ? saturate<std::int32_t>(*n) : 0;
}

std::int64_t PropertyList::integerValue() const {
  const auto n = numberOf(node_);
  return n ? saturate<std::int64_t>(*n) : 0;
}

std::uint32_t PropertyList::unsignedIntValue() const {
  const auto n = numberOf(node_);
  return n ? saturate<std::uint32_t>(*n) : 0;
}

std::uint64_t PropertyList::unsignedIntegerValue() const {
  if (const Integer* i = get<Integer>(node_)) {
    // Exact even where a long double would round.
    if (i->big) return i->bits;
    const auto v = static_cast<std::int64_t>(i->bits);
    return v < 0 ? 0 : static_cast<std::uint64_t>(v);
  }
  const auto n = numberOf(node_);
  return n ? saturate<std::uint64_t>(*n) : 0;
}

double PropertyList::doubleValue() const {
  if (const double* d = get<double>(node_)) return *d;
  if (const auto* t = asText()) return leadingReal(*t);
  const auto n = numberOf(node_);
  return n ? static_cast<double>(*n) : 0.0;
}

float PropertyList::floatValue() const { return static_cast<float>(doubleValue()); }

std::size_t PropertyList::count() const {
  if (const Array* a = asArray()) return a->size();
  if (const Dictionary* d = asDictionary()) return d->size();
  return 0;
}

PropertyList PropertyList::objectAtIndex(std::size_t index) const {
  const Array* a = asArray();
  return a && index < a->size() ? (*a)[index] : PropertyList();
}

void PropertyList::addObject(PropertyList value) const {
  if (Array* a = asArray(); a && !value.isNone()) a->push_back(std::move(value));
}

PropertyList PropertyList::objectForKey(std::u16string_view key) const {
  const Dictionary* d = asDictionary();
  const PropertyList* v = d ? d->find(key) : nullptr;
  return v ? *v : PropertyList();
}

void PropertyList::setObjectForKey(PropertyList value, std::u16string_view key) const {
  if (Dictionary* d = asDictionary()) d->set(key, std::move(value));
}

void PropertyList::removeObjectForKey(std::u16string_view key) const {
  if (Dictionary* d = asDictionary()) d->remove(key);
}

PropertyList PropertyList::shallowCopy() const {
  if (const Array* a = asArray()) return array(*a);
  if (const Dictionary* d = asDictionary()) {
    return PropertyList(std::make_shared<Node>(std::in_place_type<Dictionary>, *d));
  }
  return *this;
}

// Iterative, for the same reason as the destructor; the containers on the
// path are remembered so that one holding itself ends the copy instead of
// filling memory.
PropertyList PropertyList::deepCopy() const {
  const auto emptyLike = [](const Node& n) {
    return std::holds_alternative<Array>(n.value) ? array() : dictionary();
  };
  const auto isContainer = [](const std::shared_ptr<Node>& n) {
    return n && (std::holds_alternative<Array>(n->value) || std::holds_alternative<Dictionary>(n->value));
  };
  if (!isContainer(node_)) return *this;
  struct Frame {
    const Node* source;
    PropertyList copy;
    std::size_t next = 0;
  };
  std::vector<Frame> path;
  std::unordered_set<const Node*> onPath;
  PropertyList root = emptyLike(*node_);
  path.push_back({node_.get(), root});
  onPath.insert(node_.get());
  while (!path.empty()) {
    Frame& f = path.back();
    const auto* sourceArray = std::get_if<Array>(&f.source->value);
    const auto* sourceDictionary = std::get_if<Dictionary>(&f.source->value);
    const std::size_t size = sourceArray ? sourceArray->size() : sourceDictionary->size();
    if (f.next == size) {
      onPath.erase(f.source);
      path.pop_back();
      continue;
    }
    const std::size_t i = f.next++;
    const PropertyList& element = sourceArray ? (*sourceArray)[i] : sourceDictionary->entries()[i].second;
    PropertyList copy = element;
    if (isContainer(element.node_)) {
      if (!onPath.insert(element.node_.get()).second) return {};
      copy = emptyLike(*element.node_);
    }
    if (sourceArray) {
      f.copy.asArray()->push_back(copy);
    } else {
      f.copy.asDictionary()->set(sourceDictionary->entries()[i].first, copy);
    }
    if (copy.node_ != element.node_) path.push_back({element.node_.get(), std::move(copy)});
  }
  return root;
}

bool operator==(const PropertyList& a, const PropertyList& b) {
  // The depth guard stops at a container that holds itself instead of
  // recursing until the stack runs out.
  ++equalityDepth;
  const bool equal = equalNodes(a.node_, b.node_, equalityDepth);
  --equalityDepth;
  return equal;
}

// ---------------------------------------------------------------------------
// Dictionaries

struct PropertyList::Dictionary::Index {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
  };
  std::unordered_map<std::u16string, std::size_t, Hash, std::equal_to<>> positions;
};

namespace {
// Below this a linear scan is faster than hashing, and costs no index.
constexpr std::size_t kSmallDictionary = 12;
}  // namespace

void PropertyList::Dictionary::rebuildIndex() {
  auto index = std::make_shared<Index>();
  index->positions.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) index->positions.emplace(entries_[i].first, i);
  index_ = std::move(index);
}

std::optional<std::size_t> PropertyList::Dictionary::indexOf(std::u16string_view key) const {
  if (!index_) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == key) return i;
    }
    return std::nullopt;
  }
  auto it = index_->positions.find(key);
  return it == index_->positions.end() ? std::nullopt : std::optional<std::size_t>(it->second);
}

const PropertyList* PropertyList::Dictionary::find(std::u16string_view key) const {
  const auto i = indexOf(key);
  return i ? &entries_[*i].second : nullptr;
}

PropertyList* PropertyList::Dictionary::find(std::u16string_view key) {
  const auto i = indexOf(key);
  return i ? &entries_[*i].second : nullptr;
}

void PropertyList::Dictionary::set(std::u16string_view key, PropertyList value) {
  if (value.isNone()) {
    remove(key);
    return;
  }
  if (PropertyList* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  entries_.emplace_back(std::u16string(key), std::move(value));
  // The index is kept up to date by the changes, never built by a lookup,
  // so that reading a shared dictionary from several threads is safe. A
  // copied dictionary shares the index until one of the two changes.
  if (entries_.size() <= kSmallDictionary) return;
  if (index_ && index_.use_count() == 1) {
    index_->positions.emplace(entries_.back().first, entries_.size() - 1);
  } else {
    rebuildIndex();
  }
}

bool PropertyList::Dictionary::remove(std::u16string_view key) {
  const auto i = indexOf(key);
  if (!i) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*i));
  index_.reset();
  if (entries_.size() > kSmallDictionary) rebuildIndex();
  return true;
}

void PropertyList::Dictionary::clear() {
  entries_.clear();
  index_.reset();
}

// ---------------------------------------------------------------------------
// Reading and writing with libplist

namespace {

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

std::uint64_t bigEndian(const unsigned char* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// libplist reads and frees nested values by recursion without a bound, so
// input nested deeper than its stack allows would crash it. These checks find
// the depth before libplist sees the bytes; they read structure only.

// XML: the nesting of <array> and <dict> elements. Tags inside comments or
// CDATA count too, which can only make the estimate higher.
bool xmlNestingWithin(std::string_view s, std::size_t limit) {
  std::size_t depth = 0;
  for (std::size_t i = s.find('<'); i != std::string_view::npos; i = s.find('<', i + 1)) {
    const bool closing = i + 1 < s.size() && s[i + 1] == '/';
    const std::size_t nameStart = i + 1 + closing;
    std::size_t nameEnd = nameStart;
    while (nameEnd < s.size() && ((s[nameEnd] >= 'a' && s[nameEnd] <= 'z') || (s[nameEnd] >= 'A' && s[nameEnd] <= 'Z')))
      ++nameEnd;
    const std::string_view name = s.substr(nameStart, nameEnd - nameStart);
    if (name != "array" && name != "dict") continue;
    if (closing) {
      if (depth > 0) --depth;
      continue;
    }
    const std::size_t close = s.find('>', nameEnd);
    if (close != std::string_view::npos && close > nameEnd && s[close - 1] == '/') continue;  // <array/>
    if (++depth > limit) return false;
  }
  return true;
}

// XML: what libplist lets through but should not. XML holds no U+0000, and
// libplist would cut a key at one. Its date reader wraps fields out of range
// into other dates (month 99 into a later year) and reads the bare day as
// 1970, so every <date> is checked here with the strict reader, and a bare
// day is handed on as its midnight. Comments and CDATA hold no elements.
struct XmlCheck {
  std::string error;                    // empty when the text may go on to libplist
  std::optional<std::string> rewritten; // the text to parse instead, when a date was respelled
};

XmlCheck checkXmlText(std::string_view s) {
  XmlCheck check;
  if (const std::size_t nul = s.find('\0'); nul != std::string_view::npos) {
    check.error = "a NUL byte (at byte " + std::to_string(nul) + "), which XML does not allow";
    return check;
  }
  std::string out;
  std::size_t copied = 0;
  constexpr std::string_view kClose = "</date>";
  for (std::size_t i = s.find('<'); i != std::string_view::npos; i = s.find('<', i + 1)) {
    const std::string_view rest = s.substr(i);
    if (rest.starts_with("<!--") || rest.starts_with("<![CDATA[")) {
      const bool comment = rest.starts_with("<!--");
      i = s.find(comment ? "-->" : "]]>", i + 4);
      if (i == std::string_view::npos) break;
      continue;
    }
    if (!rest.starts_with("<date") || rest.size() < 6 ||
        !(rest[5] == '>' || rest[5] == '/' || rest[5] == ' ' || (rest[5] >= '\t' && rest[5] <= '\r')))
      continue;
    const std::size_t tagEnd = s.find('>', i);
    if (tagEnd == std::string_view::npos) break;  // libplist refuses the text
    if (s[tagEnd - 1] == '/') {  // <date/>, which libplist reads as 2001-01-01
      check.error = "an empty date (at byte " + std::to_string(i) + ")";
      return check;
    }
    const std::size_t start = tagEnd + 1;
    const std::size_t close = s.find(kClose, start);
    if (close == std::string_view::npos) break;
    std::string_view text = s.substr(start, close - start);
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r'))) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r'))) text.remove_suffix(1);
    // libplist writes years before 1000 unpadded ("1-01-01T00:00:00Z").
    std::string padded;
    const std::size_t yearDigits = text.find_first_not_of("0123456789");
    if (yearDigits >= 1 && yearDigits < 4 && yearDigits != std::string_view::npos) {
      padded.assign(4 - yearDigits, '0');
      padded.append(text);
      text = padded;
    }
    const std::optional<Date> date = dateFromIso8601String(text);
    if (!date) {
      check.error = "a date (at byte " + std::to_string(start) + ") that is not YYYY-MM-DDTHH:MM:SSZ with fields in range";
      return check;
    }
    if (text.size() == 10) {
      out.append(s.substr(copied, start - copied));
      out.append(*iso8601StringFromDate(*date));
      copied = close;
    }
    i = close;
  }
  if (copied != 0) {
    out.append(s.substr(copied));
    check.rewritten = std::move(out);
  }
  return check;
}

// Binary: the height of the object graph from the top object, following the
// references of arrays, sets and dictionaries, with each object's height
// worked out once. A reference back into the path (a cycle) fails too, and so
// does a dictionary key that holds U+0000, on which libplist asserts and
// aborts the process. What this cannot follow (bad offsets, odd markers) it
// leaves to libplist, which refuses it.
//
// libplist builds a value of its own for every reference, so an object
// reached along many paths is built as often: the same walk adds up what
// the whole tree would cost (kPropertyListValueCost per value, plus the bytes
// of texts and data), each object's total worked out once, and refuses it
// past `budget` before anything is built.
enum class BinaryCheck { ok, tooDeep, nulInKey, tooLarge };

BinaryCheck checkBinaryStructure(std::string_view bytes, std::size_t limit, std::uint64_t budget) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size < 8 + 32) return BinaryCheck::ok;
  const std::size_t end = size - 32;  // objects and the offset table lie before the trailer
  const unsigned char* trailer = b + end;
  const std::size_t offsetSize = trailer[6], refSize = trailer[7];
  const std::uint64_t objects = bigEndian(trailer + 8, 8), top = bigEndian(trailer + 16, 8),
                      table = bigEndian(trailer + 24, 8);
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return BinaryCheck::ok;
  if (objects == 0 || top >= objects || table >= end || (end - table) / offsetSize < objects) return BinaryCheck::ok;

  auto offsetOf = [&](std::uint64_t object) { return bigEndian(b + table + object * offsetSize, offsetSize); };
  // The count of the object at `offset` (its low nibble, or the integer that
  // follows it) and where its contents start; none when it runs off the end.
  auto countAt = [&](std::uint64_t offset) -> std::optional<std::pair<std::uint64_t, std::size_t>> {
    std::uint64_t count = b[offset] & 0xF;
    std::size_t pos = offset + 1;
    if (count == 0xF) {
      if (pos >= end || b[pos] >> 4 != 1 || (b[pos] & 0xF) > 3) return std::nullopt;
      const std::size_t n = std::size_t{1} << (b[pos] & 0xF);
      if (pos + 1 + n > end) return std::nullopt;
      count = bigEndian(b + pos + 1, n);
      pos += 1 + n;
    }
    return std::pair{count, pos};
  };

  struct Refs {
    std::size_t start = 0;
    std::uint64_t count = 0;
    std::uint64_t keys = 0;  // the first `keys` references are dictionary keys
  };
  auto refsOf = [&](std::uint64_t object) -> Refs {
    const std::uint64_t offset = offsetOf(object);
    if (offset >= end) return {};
    const unsigned kind = b[offset] >> 4;
    if (kind != 0xA && kind != 0xB && kind != 0xC && kind != 0xD) return {};
    auto counted = countAt(offset);
    if (!counted) return {};
    auto [count, pos] = *counted;
    std::uint64_t keys = 0;
    if (kind == 0xD) {
      if (count > std::numeric_limits<std::uint64_t>::max() / 2) return {};
      keys = count;
      count *= 2;  // keys, then values
    }
    if (count > (end - pos) / refSize) return {};
    return {pos, count, keys};
  };

  // Per object: whether it is a string holding U+0000 (0 unknown, 1 no, 2 yes).
  std::vector<std::uint8_t> nul(objects, 0);
  auto holdsNul = [&](std::uint64_t object) {
    if (nul[object] == 0) {
      nul[object] = 1;
      const std::uint64_t offset = offsetOf(object);
      const unsigned kind = offset < end ? b[offset] >> 4 : 0;
      const auto counted = kind == 0x5 || kind == 0x6 ? countAt(offset) : std::nullopt;
      if (counted) {
        const auto [count, pos] = *counted;
        const std::size_t unit = kind == 0x6 ? 2 : 1;
        if (count <= (end - pos) / unit) {
          for (std::size_t i = 0; i < count; ++i) {
            const bool zero = unit == 1 ? b[pos + i] == 0 : (b[pos + 2 * i] == 0 && b[pos + 2 * i + 1] == 0);
            if (zero) {
              nul[object] = 2;
              break;
            }
          }
        }
      }
    }
    return nul[object] == 2;
  };

  // What the object itself costs once built: a value, and its bytes.
  auto ownCost = [&](std::uint64_t object) -> std::uint64_t {
    const std::uint64_t offset = offsetOf(object);
    const unsigned kind = offset < end ? b[offset] >> 4 : 0;
    if (kind != 0x4 && kind != 0x5 && kind != 0x6) return kPropertyListValueCost;
    const auto counted = countAt(offset);
    const std::uint64_t count = counted ? std::min<std::uint64_t>(counted->first, end) : 0;
    return kPropertyListValueCost + (kind == 0x6 ? 2 * count : count);
  };

  enum : std::uint8_t { unseen, onPath, done };
  std::vector<std::uint8_t> state(objects, unseen);
  std::vector<std::uint32_t> height(objects, 0);
  std::vector<std::uint64_t> cost(objects, 0);  // of the whole tree under the object, once done
  struct Frame {
    std::uint64_t object;
    Refs refs;
    std::uint64_t next;
    std::uint32_t tallest;
    std::uint64_t cost;
  };
  std::vector<Frame> path;
  path.push_back({top, refsOf(top), 0, 0, ownCost(top)});
  state[top] = onPath;
  while (!path.empty()) {
    Frame& f = path.back();
    if (f.cost > budget) return BinaryCheck::tooLarge;
    if (f.next == f.refs.count) {
      height[f.object] = f.tallest + 1;
      cost[f.object] = f.cost;
      state[f.object] = done;
      const std::uint32_t h = height[f.object];
      const std::uint64_t c = f.cost;
      path.pop_back();
      if (!path.empty()) {
        path.back().tallest = std::max(path.back().tallest, h);
        path.back().cost += c;  // each below the budget, so this cannot wrap
      }
      continue;
    }
    const bool isKey = f.next < f.refs.keys;
    const std::uint64_t child = bigEndian(b + f.refs.start + f.next * refSize, refSize);
    ++f.next;
    if (child >= objects) continue;
    if (isKey && holdsNul(child)) return BinaryCheck::nulInKey;
    if (state[child] == onPath) return BinaryCheck::tooDeep;
    if (state[child] == done) {
      f.tallest = std::max(f.tallest, height[child]);
      f.cost += cost[child];
      continue;
    }
    if (path.size() >= limit) return BinaryCheck::tooDeep;
    state[child] = onPath;
    path.push_back({child, refsOf(child), 0, 0, ownCost(child)});
  }
  return BinaryCheck::ok;
}

bool isBinary(std::string_view bytes) { return bytes.starts_with("bplist"); }

// libplist's public interface gives dates only to the whole second within
// 32 bits and cannot tell a large unsigned integer from a negative one. Its
// binary writer keeps both exactly, so the node is read back from the
// one-object binary form: marker 0x33 and a big-endian double for a date,
// marker 0x14 and 16 bytes for an integer above the signed range.
std::optional<Data> singleNodeBinary(plist_t node) {
  char* out = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(node, &out, &length);
  if (!out) return std::nullopt;
  Data bytes(out, length);
  plist_to_bin_free(out);
  return bytes;
}

// A one-object binary property list (header, object, offset table, trailer),
// to build the nodes libplist cannot make through its interface.
PlistPtr nodeFromSingleObject(const Data& object) {
  Data b = "bplist00";
  b += object;
  const auto table = static_cast<unsigned char>(b.size());
  b.push_back(8);  // the object's offset
  b.append(6, '\0');
  b.push_back(1);  // offset size
  b.push_back(1);  // reference size
  for (std::uint64_t v : {std::uint64_t{1}, std::uint64_t{0}, std::uint64_t{table}}) {
    for (int shift = 56; shift >= 0; shift -= 8) b.push_back(static_cast<char>(v >> shift & 0xFF));
  }
  plist_t node = nullptr;
  plist_from_bin(b.data(), static_cast<std::uint32_t>(b.size()), &node);
  return PlistPtr(node);
}

struct FromPlist {
  std::string error;

  PropertyList text(const char* p, std::size_t n, const char* what) {
    const std::string_view s(p ? p : "", p ? n : 0);
    if (const auto bad = firstInvalidUtf8(s)) {
      error = std::string(what) + " that is not valid UTF-8 (at byte " + std::to_string(*bad) + ")";
      return {};
    }
    return PropertyList::text(utf16FromUtf8(s));
  }

  PropertyList convert(plist_t node, std::size_t depth) {
    if (depth > kMaxPropertyListDepth) {
      error = "nested deeper than " + std::to_string(kMaxPropertyListDepth) + " levels";
      return {};
    }
    switch (plist_get_node_type(node)) {
      case PLIST_BOOLEAN: {
        std::uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return PropertyList::boolean(v != 0);
      }
      case PLIST_UINT: {
        std::uint64_t v = 0;
        plist_get_uint_val(node, &v);
        if (static_cast<std::int64_t>(v) >= 0) return PropertyList::integer(static_cast<std::int64_t>(v));
        const auto bin = singleNodeBinary(node);
        const bool big = bin && bin->size() > 8 && static_cast<unsigned char>((*bin)[8]) == 0x14;
        return big ? PropertyList::unsignedInteger(v) : PropertyList::integer(static_cast<std::int64_t>(v));
      }
      case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return PropertyList::real(v);
      }
      case PLIST_DATE: {
        const auto bin = singleNodeBinary(node);
        if (!bin || bin->size() < 17 || static_cast<unsigned char>((*bin)[8]) != 0x33) {
          error = "a date libplist could not hand over";
          return {};
        }
        const std::uint64_t bits = bigEndian(reinterpret_cast<const unsigned char*>(bin->data()) + 9, 8);
        return PropertyList::date(Date{std::bit_cast<double>(bits)});
      }
      case PLIST_STRING:
      case PLIST_KEY: {
        std::uint64_t n = 0;
        const char* p = plist_get_string_ptr(node, &n);
        return text(p, static_cast<std::size_t>(n), "a text");
      }
      case PLIST_DATA: {
        std::uint64_t n = 0;
        const char* p = plist_get_data_ptr(node, &n);
        return PropertyList::data(Data(p ? p : "", p ? static_cast<std::size_t>(n) : 0));
      }
      case PLIST_UID: {
        std::uint64_t v = 0;
        plist_get_uid_val(node, &v);
        PropertyList d = PropertyList::dictionary();
        d.setObjectForKey(PropertyList::unsignedInteger(v), u"CF$UID");
        return d;
      }
      case PLIST_ARRAY: {
        const std::uint32_t n = plist_array_get_size(node);
        PropertyList::Array elements;
        elements.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
          PropertyList e = convert(plist_array_get_item(node, i), depth + 1);
          if (e.isNone()) return {};
          elements.push_back(std::move(e));
        }
        return PropertyList::array(std::move(elements));
      }
      case PLIST_DICT: {
        PropertyList d = PropertyList::dictionary();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return d;
        for (;;) {
          char* key = nullptr;
          plist_t value = nullptr;
          plist_dict_next_item(node, it, &key, &value);
          if (!key) break;
          // libplist hands keys out as C strings only: a key with U+0000,
          // which a binary list can spell, arrives cut there.
          PropertyList k = text(key, std::strlen(key), "a key");
          std::free(key);
          PropertyList v = k.isNone() ? PropertyList() : convert(value, depth + 1);
          if (v.isNone()) {
            std::free(it);
            return {};
          }
          d.setObjectForKey(std::move(v), *k.asText());
        }
        std::free(it);
        return d;
      }
      default:
        error = "a value of a kind property lists do not hold";
        return {};
    }
  }
};

struct ToPlist {
  PropertyListFormat format;
  std::string error;

  std::optional<std::string> cString(const std::u16string& s, const char* what) {
    if (s.find(u'\0') != std::u16string::npos) {
      error = std::string(what) + " that holds U+0000";
      return std::nullopt;
    }
    if (!isWellFormedUtf16(s)) {
      error = std::string(what) + " with a lone surrogate";
      return std::nullopt;
    }
    return utf8FromUtf16(s);
  }

  PlistPtr convert(const PropertyList& v, std::size_t depth) {
    if (depth > kMaxPropertyListDepth) {
      error = "nested deeper than " + std::to_string(kMaxPropertyListDepth) + " levels, or a container that holds itself";
      return nullptr;
    }
    switch (v.type()) {
      case PropertyList::Type::none:
        error = "none, which no property list holds";
        return nullptr;
      case PropertyList::Type::boolean:
        return PlistPtr(plist_new_bool(*v.asBoolean()));
      case PropertyList::Type::integer: {
        if (const auto i = v.asInteger()) return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(*i)));
        Data object(1, '\x14');
        object.append(8, '\0');
        const std::uint64_t u = *v.asUnsignedInteger();
        for (int shift = 56; shift >= 0; shift -= 8) object.push_back(static_cast<char>(u >> shift & 0xFF));
        return nodeFromSingleObject(object);
      }
      case PropertyList::Type::real:
        return PlistPtr(plist_new_real(*v.asReal()));
      case PropertyList::Type::text: {
        const auto s = cString(*v.asText(), "a text");
        return s ? PlistPtr(plist_new_string(s->c_str())) : nullptr;
      }
      case PropertyList::Type::data: {
        const Data& d = *v.asData();
        return PlistPtr(plist_new_data(d.data(), d.size()));
      }
      case PropertyList::Type::date: {
        const Date d = *v.asDate();
        // XML keeps dates as text: only what the text form can spell.
        if (format == PropertyListFormat::xml && !iso8601StringFromDate(d)) {
          error = "a date outside the years 1 to 9999, which XML cannot hold";
          return nullptr;
        }
        Data object(1, '\x33');
        const auto bits = std::bit_cast<std::uint64_t>(d.timeIntervalSinceReferenceDate);
        for (int shift = 56; shift >= 0; shift -= 8) object.push_back(static_cast<char>(bits >> shift & 0xFF));
        return nodeFromSingleObject(object);
      }
      case PropertyList::Type::array: {
        PlistPtr out(plist_new_array());
        for (const PropertyList& e : *v.asArray()) {
          PlistPtr node = convert(e, depth + 1);
          if (!node) return nullptr;
          plist_array_append_item(out.get(), node.release());
        }
        return out;
      }
      case PropertyList::Type::dictionary: {
        PlistPtr out(plist_new_dict());
        for (const auto& [key, value] : *v.asDictionary()) {
          const auto k = cString(key, "a key");
          if (!k) return nullptr;
          PlistPtr node = convert(value, depth + 1);
          if (!node) return nullptr;
          plist_dict_set_item(out.get(), k->c_str(), node.release());
        }
        return out;
      }
    }
    return nullptr;
  }
};

}  // namespace

namespace {

// readPropertyList; `tooLarge` is set when the bytes were refused for a
// size bound rather than for what they hold.
PropertyListReadResult readBounded(std::string_view bytes, bool& tooLarge) {
  PropertyListReadResult r;
  r.format = isBinary(bytes) ? PropertyListFormat::binary : PropertyListFormat::xml;
  if (bytes.empty()) {
    r.error = "no bytes";
    return r;
  }
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    r.error = "larger than 4 GiB";
    tooLarge = true;
    return r;
  }
  std::optional<std::string> respelled;
  if (r.format == PropertyListFormat::xml) {
    XmlCheck xml = checkXmlText(bytes);
    if (!xml.error.empty()) {
      r.error = std::move(xml.error);
      return r;
    }
    respelled = std::move(xml.rewritten);
    if (respelled) bytes = *respelled;
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
      r.error = "larger than 4 GiB";
      tooLarge = true;
      return r;
    }
  }
  const std::uint64_t budget = kPropertyListExpansionBase + kPropertyListExpansionFactor * bytes.size();
  const BinaryCheck check = r.format == PropertyListFormat::binary
                                ? checkBinaryStructure(bytes, kMaxPropertyListDepth, budget)
                                : (xmlNestingWithin(bytes, kMaxPropertyListDepth) ? BinaryCheck::ok : BinaryCheck::tooDeep);
  if (check == BinaryCheck::tooLarge) {
    r.error = "refers to shared values so often that reading would build more than " + std::to_string(budget) +
              " bytes of values";
    tooLarge = true;
    return r;
  }
  if (check == BinaryCheck::tooDeep) {
    r.error = "nested deeper than " + std::to_string(kMaxPropertyListDepth) + " levels, or refers back into itself";
    return r;
  }
  if (check == BinaryCheck::nulInKey) {
    r.error = "a key that holds U+0000";
    return r;
  }
  plist_t root = nullptr;
  const auto length = static_cast<std::uint32_t>(bytes.size());
  if (r.format == PropertyListFormat::binary) {
    plist_from_bin(bytes.data(), length, &root);
  } else {
    plist_from_xml(bytes.data(), length, &root);
  }
  PlistPtr owner(root);
  if (!root) {
    r.error = r.format == PropertyListFormat::binary ? "not a valid binary property list"
                                                     : "not a valid XML property list";
    return r;
  }
  FromPlist from;
  r.value = from.convert(root, 1);
  if (r.value.isNone()) r.error = from.error.empty() ? "not a property list" : from.error;
  return r;
}

}  // namespace

PropertyListReadResult readPropertyList(std::string_view bytes) {
  bool tooLarge = false;
  return readBounded(bytes, tooLarge);
}

Result<PropertyList> parsePropertyList(std::string_view bytes, PropertyListFormat* format) {
  bool tooLarge = false;
  PropertyListReadResult r = readBounded(bytes, tooLarge);
  if (format) *format = r.format;
  if (r.ok()) return std::move(r.value);
  return Status(tooLarge ? StatusCode::tooLarge : StatusCode::invalidData, std::move(r.error));
}

PropertyList propertyListWithData(std::string_view bytes) { return readPropertyList(bytes).value; }

PropertyListWriteResult writePropertyList(const PropertyList& value, PropertyListFormat format) {
  PropertyListWriteResult r;
  ToPlist to{format, {}};
  PlistPtr root = to.convert(value, 1);
  if (!root) {
    r.error = std::move(to.error);
    return r;
  }
  char* out = nullptr;
  std::uint32_t length = 0;
  if (format == PropertyListFormat::binary) {
    plist_to_bin(root.get(), &out, &length);
  } else {
    plist_to_xml(root.get(), &out, &length);
  }
  if (!out) {
    r.error = "libplist wrote nothing";
    return r;
  }
  r.bytes = Data(out, length);
  if (format == PropertyListFormat::binary) {
    plist_to_bin_free(out);
  } else {
    plist_to_xml_free(out);
  }
  return r;
}

std::optional<Data> dataWithPropertyList(const PropertyList& value, PropertyListFormat format) {
  return writePropertyList(value, format).bytes;
}

}  // namespace quillora

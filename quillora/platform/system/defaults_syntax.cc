// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/defaults_syntax.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "quillora/platform/base/hex.h"
#include "quillora/platform/system/key_value_file.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

using Type = PropertyList::Type;

constexpr std::array<std::pair<Type, std::string_view>, 8> kTypeNames = {{
    {Type::text, "string"},
    {Type::integer, "integer"},
    {Type::real, "real"},
    {Type::boolean, "boolean"},
    {Type::date, "date"},
    {Type::data, "data"},
    {Type::array, "array"},
    {Type::dictionary, "dictionary"},
}};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBareKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == '.' || c == '$' ||
         c == '-';
}
// Where a bare token (number, date, word) ends.
bool endsToken(char c) { return isBlank(c) || c == ',' || c == ';' || c == ')' || c == '}' || c == '='; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  DefaultsLiteralResult whole(Type expected, bool anyType) {
    skipBlanks();
    PropertyList v = anyType ? value(0) : typed(expected);
    if (!v.isNone()) {
      skipBlanks();
      if (i_ != s_.size()) v = fail("more after the value");
    }
    DefaultsLiteralResult r;
    if (v.isNone()) {
      r.errorPosition = errorAt_;
      r.error = error_;
    }
    r.value = std::move(v);
    return r;
  }

 private:
  PropertyList fail(std::string why) {
    if (error_.empty()) {
      error_ = std::move(why);
      errorAt_ = i_;
    }
    return {};
  }

  void skipBlanks() {
    while (i_ < s_.size() && isBlank(s_[i_])) ++i_;
  }

  std::string_view token() {
    const std::size_t start = i_;
    while (i_ < s_.size() && !endsToken(s_[i_])) ++i_;
    return s_.substr(start, i_ - start);
  }

  // A top-level literal of a known type, with the forms only it accepts.
  PropertyList typed(Type type) {
    const std::size_t start = i_;
    switch (type) {
      case Type::boolean: {
        const std::string_view t = token();
        for (std::string_view yes : {"true", "yes", "1"}) {
          if (equalsIgnoringCase(t, yes)) return PropertyList::boolean(true);
        }
        for (std::string_view no : {"false", "no", "0"}) {
          if (equalsIgnoringCase(t, no)) return PropertyList::boolean(false);
        }
        i_ = start;
        return fail("not a boolean (true, false, yes, no, 1 or 0)");
      }
      case Type::integer: {
        PropertyList n = number();
        if (!n.isNone() && n.type() != Type::integer) {
          i_ = start;
          return fail("not a whole number");
        }
        return n;
      }
      case Type::real: {
        PropertyList n = number();
        if (n.isNone()) return n;
        return n.type() == Type::real ? n : PropertyList::real(n.doubleValue());
      }
      case Type::date: {
        if (const auto d = dateFromIso8601String(token())) return PropertyList::date(*d);
        i_ = start;
        return fail("not a date (2024-03-05T14:07:09Z, or 2024-03-05)");
      }
      case Type::data:
        if (i_ < s_.size() && s_[i_] != '<') return hexData(s_.size());
        break;
      case Type::text:
        if (i_ >= s_.size() || s_[i_] != '"') return fail("a text goes in double quotes");
        break;
      case Type::array:
        if (i_ >= s_.size() || s_[i_] != '(') return fail("an array goes in parentheses: (\"a\", 2)");
        break;
      case Type::dictionary:
        if (i_ >= s_.size() || s_[i_] != '{') return fail("a dictionary goes in braces: {key = \"value\"}");
        break;
      default:
        break;
    }
    PropertyList v = value(0);
    if (!v.isNone() && v.type() != type) {
      i_ = start;
      return fail("not a value of this type");
    }
    return v;
  }

  PropertyList value(std::size_t depth) {
    if (depth >= kMaxPropertyListDepth) return fail("nested too deeply");
    if (i_ >= s_.size()) return fail("a value is missing");
    const char c = s_[i_];
    if (c == '"') return quoted();
    if (c == '<') {
      ++i_;
      const std::size_t close = s_.find('>', i_);
      if (close == std::string_view::npos) return fail("data without its closing '>'");
      PropertyList d = hexData(close);
      if (!d.isNone()) ++i_;
      return d;
    }
    if (c == '(') return array(depth);
    if (c == '{') return dictionary(depth);
    const std::size_t start = i_;
    const std::string_view t = token();
    if (t == "true") return PropertyList::boolean(true);
    if (t == "false") return PropertyList::boolean(false);
    if (t.size() >= 10 && isDigit(t[0]) && t[4] == '-') {
      if (const auto d = dateFromIso8601String(t)) return PropertyList::date(*d);
      i_ = start;
      return fail("not a date (2024-03-05T14:07:09Z)");
    }
    i_ = start;
    if (t.empty()) return fail("a value is missing");
    if (isDigit(c) || c == '-' || c == '+' || c == '.' || t == "nan" || t == "inf") return number();
    return fail("a text must be in double quotes");
  }

  PropertyList number() {
    const std::size_t start = i_;
    const std::string_view t = token();
    if (t.empty()) return fail("a number is missing");
    const bool real = t.find_first_of(".eEni") != std::string_view::npos;
    if (!real) {
      std::string_view digits = t;
      const bool negative = digits.front() == '-';
      if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
      std::uint64_t magnitude = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
      if (digits.empty() || end != digits.data() + digits.size() || ec != std::errc()) {
        i_ = start;
        return fail(ec == std::errc::result_out_of_range ? "an integer out of range" : "not a number");
      }
      if (!negative) return PropertyList::unsignedInteger(magnitude);
      constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
      if (magnitude > kMinMagnitude) {
        i_ = start;
        return fail("an integer out of range");
      }
      return PropertyList::integer(magnitude == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                              : -static_cast<std::int64_t>(magnitude));
    }
    std::string_view body = t;
    if (body.front() == '+') body.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    // from_chars reads "infinity" and "nan(...)" too; out-of-range values
    // are refused rather than turned into infinities.
    if (body.empty() || end != body.data() + body.size() || ec != std::errc()) {
      i_ = start;
      return fail(ec == std::errc::result_out_of_range ? "a real out of range" : "not a number");
    }
    return PropertyList::real(v);
  }

  // Hex digits and blanks up to `end`.
  PropertyList hexData(std::size_t end) {
    Data bytes;
    int high = -1;
    for (; i_ < end; ++i_) {
      if (isBlank(s_[i_])) continue;
      const int v = hexDigitValue(s_[i_]);
      if (v < 0) return fail("not a hex digit");
      if (high < 0) {
        high = v;
      } else {
        bytes.push_back(static_cast<char>(high << 4 | v));
        high = -1;
      }
    }
    if (high >= 0) return fail("an odd number of hex digits");
    return PropertyList::data(std::move(bytes));
  }

  PropertyList quoted() {
    ++i_;  // the opening quote
    std::u16string out;
    std::size_t run = i_;  // start of the plain bytes not yet decoded
    auto flush = [&](std::size_t to) -> bool {
      const std::string_view bytes = s_.substr(run, to - run);
      if (const auto bad = firstInvalidUtf8(bytes)) {
        i_ = run + *bad;
        return false;
      }
      out += utf16FromUtf8(bytes);
      return true;
    };
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '"') {
        if (!flush(i_)) return fail("a text that is not valid UTF-8");
        ++i_;
        return PropertyList::text(std::move(out));
      }
      if (c != '\\') {
        ++i_;
        continue;
      }
      if (!flush(i_)) return fail("a text that is not valid UTF-8");
      if (i_ + 1 >= s_.size()) break;
      const char e = s_[i_ + 1];
      switch (e) {
        case '\\': out.push_back(u'\\'); break;
        case '"': out.push_back(u'"'); break;
        case 'n': out.push_back(u'\n'); break;
        case 'r': out.push_back(u'\r'); break;
        case 't': out.push_back(u'\t'); break;
        case 'u': {
          int unit = 0;
          for (std::size_t k = i_ + 2; k < i_ + 6; ++k) {
            const int v = k < s_.size() ? hexDigitValue(s_[k]) : -1;
            if (v < 0) return fail("\\u needs four hex digits");
            unit = unit << 4 | v;
          }
          out.push_back(static_cast<char16_t>(unit));
          i_ += 4;
          break;
        }
        default:
          return fail("an unknown escape");
      }
      i_ += 2;
      run = i_;
    }
    return fail("a text without its closing quote");
  }

  PropertyList array(std::size_t depth) {
    ++i_;
    PropertyList out = PropertyList::array();
    skipBlanks();
    if (i_ < s_.size() && s_[i_] == ')') {
      ++i_;
      return out;
    }
    for (;;) {
      skipBlanks();
      PropertyList e = value(depth + 1);
      if (e.isNone()) return e;
      out.addObject(std::move(e));
      skipBlanks();
      if (i_ >= s_.size()) return fail("an array without its closing ')'");
      if (s_[i_] == ')') {
        ++i_;
        return out;
      }
      if (s_[i_] != ',') return fail("',' or ')' expected");
      ++i_;
      skipBlanks();
      if (i_ < s_.size() && s_[i_] == ')') {  // a trailing comma
        ++i_;
        return out;
      }
    }
  }

  PropertyList dictionary(std::size_t depth) {
    ++i_;
    PropertyList out = PropertyList::dictionary();
    for (;;) {
      skipBlanks();
      if (i_ >= s_.size()) return fail("a dictionary without its closing '}'");
      if (s_[i_] == '}') {
        ++i_;
        return out;
      }
      PropertyList key;
      if (s_[i_] == '"') {
        key = quoted();
      } else {
        const std::size_t start = i_;
        while (i_ < s_.size() && isBareKeyChar(s_[i_])) ++i_;
        if (i_ == start) return fail("a key is missing");
        key = PropertyList::text(utf16FromUtf8(s_.substr(start, i_ - start)));
      }
      if (key.isNone()) return key;
      skipBlanks();
      if (i_ >= s_.size() || s_[i_] != '=') return fail("'=' expected after the key");
      ++i_;
      skipBlanks();
      PropertyList v = value(depth + 1);
      if (v.isNone()) return v;
      out.setObjectForKey(std::move(v), *key.asText());
      skipBlanks();
      if (i_ < s_.size() && s_[i_] == ';') {
        ++i_;
        continue;
      }
      skipBlanks();
      if (i_ < s_.size() && s_[i_] == '}') continue;
      return fail("';' or '}' expected");
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::string error_;
  std::size_t errorAt_ = 0;
};

void appendQuoted(std::u16string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    const bool lead = c >= 0xD800 && c <= 0xDBFF;
    const bool pair = lead && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pair) {
      appendUtf8(text.substr(i, 2), out);
      i += 2;
      continue;
    }
    switch (c) {
      case u'\\': out += "\\\\"; break;
      case u'"': out += "\\\""; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      case u'\t': out += "\\t"; break;
      default:
        // Controls and lone surrogates as escapes: the line stays one line
        // and the text comes back unit for unit.
        if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
          out += "\\u";
          for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[c >> shift & 0xF]);
        } else {
          appendUtf8(text.substr(i, 1), out);
        }
    }
    ++i;
  }
  out.push_back('"');
}

// Deeper than the reader accepts, or a container that holds itself, has no
// literal: it would not read back, and the recursion stays bounded.
bool appendLiteral(const PropertyList& v, std::string& out, std::size_t depth = 0) {
  if (depth >= kMaxPropertyListDepth) return false;
  switch (v.type()) {
    case Type::none:
      return false;
    case Type::boolean:
      out += *v.asBoolean() ? "true" : "false";
      return true;
    case Type::integer:
      out += v.asInteger() ? std::to_string(*v.asInteger()) : std::to_string(*v.asUnsignedInteger());
      return true;
    case Type::real: {
      const double d = *v.asReal();
      if (std::isnan(d)) {
        out += "nan";
      } else if (std::isinf(d)) {
        out += d < 0 ? "-inf" : "inf";
      } else {
        char buf[32];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
        std::string_view s(buf, static_cast<std::size_t>(end - buf));
        out += s;
        // Shortest form that reads back, marked as a real.
        if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
      }
      return true;
    }
    case Type::text:
      appendQuoted(*v.asText(), out);
      return true;
    case Type::data: {
      static constexpr char kHex[] = "0123456789abcdef";
      out.push_back('<');
      for (const unsigned char b : *v.asData()) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
      }
      out.push_back('>');
      return true;
    }
    case Type::date: {
      const auto s = iso8601StringFromDate(*v.asDate());
      if (!s) return false;
      out += *s;
      return true;
    }
    case Type::array: {
      out.push_back('(');
      bool first = true;
      for (const PropertyList& e : *v.asArray()) {
        if (!first) out += ", ";
        first = false;
        if (!appendLiteral(e, out, depth + 1)) return false;
      }
      out.push_back(')');
      return true;
    }
    case Type::dictionary: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, value] : *v.asDictionary()) {
        if (!first) out += "; ";
        first = false;
        bool bare = !key.empty();
        for (const char16_t c : key) bare = bare && c < 0x80 && isBareKeyChar(static_cast<char>(c));
        if (bare) {
          out += utf8FromUtf16(key);
        } else {
          appendQuoted(key, out);
        }
        out += " = ";
        if (!appendLiteral(value, out, depth + 1)) return false;
      }
      out.push_back('}');
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string_view> defaultsTypeName(Type type) {
  for (const auto& [t, name] : kTypeNames) {
    if (t == type) return name;
  }
  return std::nullopt;
}

std::optional<Type> defaultsTypeNamed(std::string_view name) {
  for (const auto& [t, n] : kTypeNames) {
    if (n == name) return t;
  }
  return std::nullopt;
}

DefaultsLiteralResult parseDefaultsLiteral(std::string_view text, Type type) {
  if (type == Type::none) {
    DefaultsLiteralResult r;
    r.error = "no value has the type none";
    return r;
  }
  return Parser(text).whole(type, false);
}

DefaultsLiteralResult parseDefaultsValue(std::string_view text) { return Parser(text).whole(Type::none, true); }

std::optional<std::string> defaultsLiteral(const PropertyList& value) {
  std::string out;
  if (!appendLiteral(value, out)) return std::nullopt;
  return out;
}

std::optional<std::string> formatDefaultsEntry(std::string_view key, const PropertyList& value) {
  if (const std::u16string* text = value.asText()) {
    if (!isWellFormedUtf16(*text)) return std::nullopt;
    return formatKeyValueEntry(key, *text);
  }
  const auto literal = defaultsLiteral(value);
  const auto name = defaultsTypeName(value.type());
  if (!literal || !name) return std::nullopt;
  std::string out = "[";
  out += *name;
  out += "] ";
  out += key;
  out += " = ";
  out += *literal;
  return out;
}

}  // namespace quillora

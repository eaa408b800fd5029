// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/format.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

#include <charconv>
#include <limits>
#include <optional>

#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// Widths and precisions beyond this are taken as a malformed directive rather
// than a request for megabytes of padding.
constexpr int kMaxWidth = 1 << 20;

struct Directive {
  std::u16string_view text;  // from '%' to the conversion character, inclusive
  std::string flags;         // any of "-+ #0"
  int width = -1;
  int precision = -1;
  char16_t conversion = 0;
};

bool isFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads a decimal number at `i`; none when it exceeds kMaxWidth.
std::optional<int> readNumber(std::u16string_view f, std::size_t& i) {
  int n = 0;
  while (i < f.size() && isDigit(f[i])) {
    n = n * 10 + (f[i] - u'0');
    if (n > kMaxWidth) return std::nullopt;
    ++i;
  }
  return n;
}

// Parses the directive that starts with the '%' at `start`. None when it is
// cut off or malformed; `end` is then where copying as-is stops.
std::optional<Directive> parseDirective(std::u16string_view f, std::size_t start, std::size_t& end) {
  Directive d;
  std::size_t i = start + 1;
  while (i < f.size() && isFlag(f[i])) d.flags.push_back(static_cast<char>(f[i++]));
  if (i < f.size() && isDigit(f[i])) {
    auto w = readNumber(f, i);
    if (!w) {
      end = i;
      return std::nullopt;
    }
    d.width = *w;
  }
  if (i < f.size() && f[i] == u'.') {
    ++i;
    auto p = readNumber(f, i);
    if (!p) {
      end = i;
      return std::nullopt;
    }
    d.precision = *p;
  }
  // Length modifiers say nothing here: the argument carries its own type.
  if (i < f.size() && (f[i] == u'h' || f[i] == u'l')) {
    const char16_t m = f[i++];
    if (i < f.size() && f[i] == m) ++i;
  } else if (i < f.size() && (f[i] == u'z' || f[i] == u'j' || f[i] == u't' || f[i] == u'L' || f[i] == u'q')) {
    ++i;
  }
  if (i >= f.size()) {
    end = f.size();
    return std::nullopt;
  }
  d.conversion = f[i];
  end = i + 1;
  d.text = f.substr(start, end - start);
  return d;
}

enum class Kind { integer, real, text, character, percent, unknown };

Kind kindOf(char16_t c) {
  switch (c) {
    case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
      return Kind::integer;
    case u'f': case u'F': case u'e': case u'E': case u'g': case u'G':
      return Kind::real;
    case u's': case u'@':
      return Kind::text;
    case u'c':
      return Kind::character;
    case u'%':
      return Kind::percent;
    default:
      return Kind::unknown;
  }
}

// Numbers are formatted in the C locale: a log line or a count must not change
// its decimal point with the user's LC_NUMERIC.
locale_t cLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

template <typename T>
void appendPrintf(std::u16string& out, const std::string& cFormat, T value) {
  locale_t c = cLocale();
  locale_t previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);
  char small[128];
  int n = std::snprintf(small, sizeof small, cFormat.c_str(), value);
  if (n >= 0) {
    if (static_cast<std::size_t>(n) < sizeof small) {
      out.append(small, small + n);
    } else {
      std::string big(static_cast<std::size_t>(n) + 1, '\0');
      std::snprintf(big.data(), big.size(), cFormat.c_str(), value);
      out.append(big.begin(), big.begin() + n);
    }
  }
  if (c) uselocale(previous);
}

// The C format for one directive, with the length that fits the value passed.
std::string cFormatOf(const Directive& d, std::string_view length) {
  std::string f(1, '%');
  f += d.flags;
  if (d.width >= 0) f += std::to_string(d.width);
  if (d.precision >= 0) {
    f += '.';
    f += std::to_string(d.precision);
  }
  f += length;
  f.push_back(static_cast<char>(d.conversion));
  return f;
}

void pad(std::u16string& out, std::u16string_view piece, const Directive& d) {
  const std::size_t width = d.width > 0 ? static_cast<std::size_t>(d.width) : 0;
  const std::size_t fill = piece.size() < width ? width - piece.size() : 0;
  const bool left = d.flags.find('-') != std::string::npos;
  if (!left) out.append(fill, u' ');
  out.append(piece);
  if (left) out.append(fill, u' ');
}

// The precision of %s and %@ counts code units, but never splits a pair.
std::u16string_view truncate(std::u16string_view s, int precision) {
  if (precision < 0 || static_cast<std::size_t>(precision) >= s.size()) return s;
  std::size_t n = static_cast<std::size_t>(precision);
  if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF && s[n] >= 0xDC00 && s[n] <= 0xDFFF) --n;
  return s.substr(0, n);
}

// The description of a number, as %@ shows it: decimal, shortest round-trip
// form for floating point.
std::u16string describeNumber(const FormatArgument::Value& v) {
  char buf[64];
  std::to_chars_result r{};
  if (const auto* i = std::get_if<std::int64_t>(&v)) {
    r = std::to_chars(buf, buf + sizeof buf, *i);
  } else {
    r = std::to_chars(buf, buf + sizeof buf, std::get<double>(v));
  }
  return std::u16string(buf, r.ptr);
}

// Appends the formatted argument; false when the argument does not fit the
// directive.
bool formatOne(std::u16string& out, const Directive& d, const FormatArgument::Value& v) {
  switch (kindOf(d.conversion)) {
    case Kind::integer: {
      const auto* i = std::get_if<std::int64_t>(&v);
      if (!i) return false;
      if (d.conversion == u'd' || d.conversion == u'i') {
        appendPrintf(out, cFormatOf(d, "ll"), static_cast<long long>(*i));
      } else {
        appendPrintf(out, cFormatOf(d, "ll"), static_cast<unsigned long long>(*i));
      }
      return true;
    }
    case Kind::real: {
      const auto* x = std::get_if<double>(&v);
      if (!x) return false;
      appendPrintf(out, cFormatOf(d, ""), *x);
      return true;
    }
    case Kind::character: {
      const auto* i = std::get_if<std::int64_t>(&v);
      if (!i || *i < 0 || *i > 0x10FFFF) return false;
      char16_t units[2];
      std::u16string_view piece;
      if (*i <= 0xFFFF) {
        units[0] = static_cast<char16_t>(*i);
        piece = {units, 1};
      } else {
        const auto cp = static_cast<std::uint32_t>(*i) - 0x10000;
        units[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        piece = {units, 2};
      }
      pad(out, piece, d);
      return true;
    }
    case Kind::text: {
      if (const auto* s = std::get_if<std::u16string_view>(&v)) {
        pad(out, truncate(*s, d.precision), d);
      } else if (const auto* s8 = std::get_if<std::string_view>(&v)) {
        const std::u16string s16 = utf16FromUtf8(*s8);
        pad(out, truncate(s16, d.precision), d);
      } else if (d.conversion == u'@') {
        const std::u16string s16 = describeNumber(v);
        pad(out, truncate(s16, d.precision), d);
      } else {
        return false;
      }
      return true;
    }
    case Kind::percent:
    case Kind::unknown:
      break;
  }
  return false;
}

}  // namespace

std::u16string formatString(std::u16string_view format, std::initializer_list<FormatArgument> args) {
  std::u16string out;
  out.reserve(format.size() + 16 * args.size());
  const FormatArgument* next = args.begin();
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t percent = format.find(u'%', i);
    if (percent == std::u16string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, percent - i));
    if (percent + 1 < format.size() && format[percent + 1] == u'%') {
      out.push_back(u'%');
      i = percent + 2;
      continue;
    }
    std::size_t end = percent + 1;
    const std::optional<Directive> d = parseDirective(format, percent, end);
    const Kind kind = d ? kindOf(d->conversion) : Kind::unknown;
    if (!d || kind == Kind::unknown || kind == Kind::percent) {
      // Not a directive we know: the text stands, and no argument is used.
      out.append(format.substr(percent, end - percent));
      i = end;
      continue;
    }
    // Every directive takes the next argument, also one that does not fit it,
    // so the directives after it still meet the arguments meant for them.
    if (next == args.end() || !formatOne(out, *d, next->value())) out.append(d->text);
    if (next != args.end()) ++next;
    i = end;
  }
  return out;
}

}  // namespace quillora

// SPDX-License-Identifier: Apache-2.0
// A strict check of JSON text (RFC 8259) for tests of what we print: one
// value, nothing after it but blanks, UTF-8 that is valid throughout, no raw
// control character in a string, only the escapes the grammar has and
// \u escapes of surrogates in pairs.
//
//   EXPECT_EQ(strictJsonProblem(out), std::nullopt) << out;
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::testing {

// Checks JSON by recursive descent over a single cursor, at_, building no tree. problem() starts
// value(), which picks a routine from the next byte; container() calls value() again for its
// elements. Each routine moves the cursor past what it accepts and returns false at the first
// error, leaving a reason in why_ that problem() joins to the cursor's position. The cursor is not
// rewound, so one object serves one call of problem().
class StrictJson {
 public:
  explicit StrictJson(std::string_view text) : s_(text) {}

  std::optional<std::string> problem() {
    blanks();
    if (!value(0)) return why_ + " at byte " + std::to_string(at_);
    blanks();
    if (at_ != s_.size()) return "text after the value at byte " + std::to_string(at_);
    return std::nullopt;
  }

 private:
  bool fail(const char* why) {
    why_ = why;
    return false;
  }
  // The cast keeps bytes from 0x80 up positive, so that -1 can only mean the end of the text.
  [[nodiscard]] int peek() const { return at_ < s_.size() ? static_cast<unsigned char>(s_[at_]) : -1; }
  void blanks() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') ++at_;
  }
  bool literal(std::string_view word) {
    if (s_.substr(at_, word.size()) != word) return fail("unknown literal");
    at_ += word.size();
    return true;
  }
  bool value(int depth) {
    // The outermost value has depth 0, so 513 nested arrays pass if the innermost is empty; an
    // element inside that one would have depth 513 and fail. The limit bounds the recursion.
    if (depth > 512) return fail("nested too deep");
    switch (peek()) {
      case '{': return container('}', depth, true);
      case '[': return container(']', depth, false);
      case '"': return string();
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      // Anything else lands here, the end of the text included, and number() reports "expected a
      // value".
      default: return number();
    }
  }
  bool container(char close, int depth, bool object) {
    ++at_;
    blanks();
    if (peek() == close) return ++at_, true;
    for (;;) {
      if (object) {
        if (peek() != '"' || !string()) return fail("expected a member name");
        blanks();
        if (peek() != ':') return fail("expected ':'");
        ++at_;
        blanks();
      }
      if (!value(depth + 1)) return false;
      blanks();
      if (peek() == close) return ++at_, true;
      if (peek() != ',') return fail("expected ',' or the end of the container");
      ++at_;
      // The loop now demands another element, so "[1,]" fails at the bracket.
      blanks();
    }
  }
  bool digits() {
    const std::size_t from = at_;
    while (peek() >= '0' && peek() <= '9') ++at_;
    return at_ > from;
  }
  bool number() {
    if (peek() == '-') ++at_;
    // A leading zero stands alone: in "01" the number ends after the 0, and the caller rejects the
    // 1.
    if (peek() == '0') ++at_;
    else if (!digits()) return fail("expected a value");
    if (peek() == '.' && (++at_, !digits())) return fail("expected digits after '.'");
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!digits()) return fail("expected exponent digits");
    }
    return true;
  }
  // Reads four hex digits in either case, or returns -1 at the first other byte or the end: "00e9"
  // gives 14 * 16 + 9 = 233.
  int hex4() {
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const int c = peek();
      ++at_;
      if (c >= '0' && c <= '9') v = v * 16 + (c - '0');
      else if (c >= 'a' && c <= 'f') v = v * 16 + (c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v = v * 16 + (c - 'A' + 10);
      else return -1;
    }
    return v;
  }
  // Skips the opening quote unchecked, so callers must have seen it with peek().
  bool string() {
    ++at_;
    for (;;) {
      const int c = peek();
      if (c < 0) return fail("unterminated string");
      if (c == '"') return ++at_, true;
      if (c < 0x20) return fail("raw control character in a string");
      if (c == '\\') {
        ++at_;
        const int e = peek();
        ++at_;
        if (e == 'u') {
          const int unit = hex4();
          if (unit < 0) return fail("bad \\u escape");
          if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("lone low surrogate");
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (s_.substr(at_, 2) != "\\u") return fail("lone high surrogate");
            at_ += 2;
            const int low = hex4();
            // A bad escape gives -1, which the lower bound also catches.
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone high surrogate");
          }
        } else if (std::string_view("\"\\/bfnrt").find(static_cast<char>(e)) == std::string_view::npos || e < 0) {
          return fail("unknown escape");
        }
        continue;
      }
      if (c < 0x80) {
        ++at_;
        continue;
      }
      if (!utf8Sequence()) return fail("invalid UTF-8");
    }
  }
  // Takes one multi-byte character. Lead bytes C0, C1 and F5 upwards are refused at once; a text
  // cut short fails because peek() gives -1.
  bool utf8Sequence() {
    const int c = peek();
    int more = 0, min = 0, value = 0;
    if (c >= 0xC2 && c <= 0xDF) more = 1, min = 0x80, value = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) more = 2, min = 0x800, value = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) more = 3, min = 0x10000, value = c & 0x07;
    else return false;
    ++at_;
    for (int i = 0; i < more; ++i) {
      const int n = peek();
      if (n < 0x80 || n > 0xBF) return false;
      value = value << 6 | (n & 0x3F);
      ++at_;
    }
    // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 decodes to
    // 0xD800, a surrogate.
    return value >= min && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
  }

  // Only a view: the caller's text must outlive the check.
  std::string_view s_;
  std::size_t at_ = 0;
  std::string why_;
};

// None when `text` is strict JSON; else what is wrong and where.
inline std::optional<std::string> strictJsonProblem(std::string_view text) { return StrictJson(text).problem(); }

}  // namespace quillora::testing

// SPDX-License-Identifier: Apache-2.0
// The tokens of RTF: group marks, control words with their parameters,
// control symbols, `\'hh` hex bytes, `\bin` data and runs of text bytes.
//
//   RTFTokenizer t(rtf);
//   t.advance();                        // past a '\\'
//   std::string_view word; std::optional<int> param;
//   t.lexWord(word, param);             // "fs", 24
//
// The reader asks for one token at a time; each call reads only the bytes
// of its token, so work is linear in the input and nothing is kept but the
// position. skipGroup() jumps over a whole group, nested groups and `\bin`
// data included, keeping nothing for its depth.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/hex.h"

namespace quillora::rtf_internal {

inline bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

class RTFTokenizer {
 public:
  explicit RTFTokenizer(std::string_view in) : in_(in) {}

  [[nodiscard]] std::size_t position() const { return pos_; }
  [[nodiscard]] bool atEnd() const { return pos_ >= in_.size(); }
  [[nodiscard]] unsigned char peek() const { return static_cast<unsigned char>(in_[pos_]); }
  void advance() { ++pos_; }
  void back() { --pos_; }
  void toEnd() { pos_ = in_.size(); }

  // Past blanks and line ends; then whether the input goes on with `prefix`.
  void skipBlanks() {
    while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\t' || in_[pos_] == '\r' || in_[pos_] == '\n'))
      ++pos_;
  }
  [[nodiscard]] bool startsWith(std::string_view prefix) const { return in_.substr(pos_, prefix.size()) == prefix; }

  // Reads a control word's letters, its parameter and the one blank that
  // delimits it. Parameters beyond the int range are clamped.
  void lexWord(std::string_view& word, std::optional<int>& param) {
    std::size_t start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_])) ++pos_;
    word = in_.substr(start, pos_ - start);
    param.reset();
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && isDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    if (pos_ < in_.size() && isDigit(in_[pos_])) {
      std::int64_t v = 0;
      while (pos_ < in_.size() && isDigit(in_[pos_])) {
        if (v <= INT_MAX) v = v * 10 + (in_[pos_] - '0');
        ++pos_;
      }
      v = std::min<std::int64_t>(v, INT_MAX);
      param = static_cast<int>(negative ? -v : v);
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
  }

  // \binN: N bytes of data follow, appended to `into` when given. More than
  // the data holds ends the document.
  void binary(int n, std::string* into) {
    if (n <= 0) return;
    std::size_t count = static_cast<std::size_t>(n);
    if (count > in_.size() - pos_) {
      pos_ = in_.size();
      return;
    }
    if (into) into->append(in_.substr(pos_, count));
    pos_ += count;
  }

  // After "\'": the byte its two hex digits spell, or none (a cut-off \'h
  // stands for nothing).
  std::optional<std::uint8_t> hexByte() {
    int hi = pos_ < in_.size() ? hexDigitValue(in_[pos_]) : -1;
    int lo = pos_ + 1 < in_.size() ? hexDigitValue(in_[pos_ + 1]) : -1;
    if (hi < 0 || lo < 0) {
      if (hi >= 0) ++pos_;
      return std::nullopt;
    }
    pos_ += 2;
    return static_cast<std::uint8_t>(hi * 16 + lo);
  }

  // The stretch of ASCII text bytes from here, up to the next byte that is
  // not one; the position moves past it.
  std::string_view asciiRun() {
    std::size_t start = pos_;
    while (pos_ < in_.size()) {
      unsigned char d = in_[pos_];
      if (d >= 0x80 || d == '\\' || d == '{' || d == '}' || d == '\r' || d == '\n' || d == '\0') break;
      ++pos_;
    }
    return in_.substr(start, pos_ - start);
  }

  // Jumps to the '}' that closes the current group (or to the end of the
  // data), counting nested groups and jumping over \bin data whole.
  void skipGroup();

  // At the start of a group in \upr: whether it is the Unicode part,
  // {\*\ud ...}, whose marks it then moves past.
  bool enterUnicodePart();

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
};

}  // namespace quillora::rtf_internal

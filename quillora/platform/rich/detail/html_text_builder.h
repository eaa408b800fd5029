// SPDX-License-Identifier: Apache-2.0
// The text being built, with HTML's white-space rules: runs of white space
// become one space, dropped at the start and end of a line; blocks start on
// a new line.
// Each piece of text is read once; the text grows by at most one unit per
// byte read, and the builder holds one piece of 64 KiB besides.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "quillora/platform/text/attributed_text.h"

namespace quillora::html_internal {

class TextBuilder {
 public:
  // A long text node (a page that is one large text) is decoded a piece at a
  // time, each cut where a UTF-8 sequence starts, rather than into a UTF-16
  // copy of the whole node: what the white-space rules need from one piece
  // to the next is in the builder's state already, so the result is the same.
  // `shared`, when given, holds `attributes`: text with the same set as the
  // text before it then takes that run's style without looking it up again.
  void text(std::string_view utf8, const Attributes& attributes, bool preformatted,
            const std::shared_ptr<const Attributes>* shared = nullptr);
  // Content that is no text: a bullet, a TAB between cells, an attachment.
  // `dropSpaceAfter`: white space that follows is dropped, as at a line start.
  void put(std::u16string_view units, const Attributes& attributes, bool dropSpaceAfter = false) {
    beginContent();
    append(units, attributes);
    remember(attributes, false, dropSpaceAfter);
  }
  void lineBreak(const Attributes& attributes) {
    pendingSpace_ = false;
    beginContent();
    append(u"\u2028", attributes);
    remember(attributes, true, false);
  }
  // A TAB between table cells: it replaces the line a block in the cell
  // before asked for, so that a row stays on one line.
  void cellSeparator(const Attributes& attributes) {
    pendingBreak_ = false;
    pendingSpace_ = false;
    put(u"\t", attributes, true);
    cellStart_ = true;
  }
  // Whatever comes next starts a new line (a line holding only a <br>'s
  // line end counts as new already, as browsers draw it). A block at the
  // start of a table cell stays on the row's line.
  void blockBoundary() {
    pendingSpace_ = false;
    if (!atLineStart_ && !cellStart_) pendingBreak_ = true;
  }
  // The start of a table row, on a line of its own: the line end pending
  // from before it is written now, so that the TAB after an empty first
  // cell cannot take it back and join the row to the line before.
  void rowStart() {
    blockBoundary();
    pendingSpace_ = false;
    if (pendingBreak_) {
      beginContent();
      atLineStart_ = true;
    }
  }
  // The end of a table row, which ends its line even after an empty cell.
  void rowBoundary() {
    cellStart_ = false;
    blockBoundary();
  }
  // The attributes the line end left pending by a block boundary will have,
  // for the caller to change (a row's line end belongs to its last cell);
  // null when no line end is pending.
  Attributes* pendingLineEnd() {
    if (!pendingBreak_) return nullptr;
    lastFrom_.reset();
    return &last_;
  }
  // The units written so far.
  [[nodiscard]] std::size_t length() const { return out_.length(); }
  void reserve(std::size_t units) { out_.reserve(units); }
  [[nodiscard]] AttributedText finish() && { return std::move(out_); }

 private:
  static bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
  void textPiece(std::string_view utf8, const Attributes& attributes, bool preformatted,
                 const std::shared_ptr<const Attributes>* shared);
  // Units with the attributes given. Looking a set up costs a hash and a
  // comparison of every attribute, a cell's blocks included; the same shared
  // set as the last append's (held here, so its address is not reused) is
  // the last run's style already.
  void append(std::u16string_view units, const Attributes& attributes,
              const std::shared_ptr<const Attributes>* shared = nullptr) {
    if (units.empty()) return;
    if (shared && *shared && *shared == appended_ && out_.runCount() > 0) {
      out_.appendWithRunAttributes(units, out_, out_.runCount() - 1);
      return;
    }
    out_.append(units, attributes);
    appended_ = shared ? *shared : nullptr;
  }
  void beginContent() {
    if (pendingBreak_) {
      append(u"\n", last_, &lastFrom_);
      pendingBreak_ = false;
      pendingSpace_ = false;
    }
    if (pendingSpace_) {
      append(u" ", spaceAttributes_, &spaceFrom_);
      pendingSpace_ = false;
    }
  }
  void remember(const Attributes& attributes, bool atLineStart, bool dropSpace,
                const std::shared_ptr<const Attributes>* shared = nullptr) {
    if (!shared || !*shared || *shared != lastFrom_) {
      last_ = attributes;
      // The line end after an image ends its paragraph; it holds no image.
      const bool image = last_.remove(NSAttachmentAttributeName);
      lastFrom_ = shared && !image ? *shared : nullptr;
    }
    atLineStart_ = atLineStart;
    dropSpace_ = dropSpace;
    cellStart_ = false;
  }

  AttributedText out_;
  std::u16string scratch_;
  Attributes last_, spaceAttributes_;
  std::shared_ptr<const Attributes> appended_;  // what the last append was given, when shared
  std::shared_ptr<const Attributes> lastFrom_;   // what last_ is a copy of, when shared
  std::shared_ptr<const Attributes> spaceFrom_;  // what spaceAttributes_ is a copy of, when shared
  bool atLineStart_ = true;  // nothing on the current line yet
  bool dropSpace_ = false;
  bool cellStart_ = false;  // just after the TAB before a cell
  bool pendingBreak_ = false, pendingSpace_ = false;
};

}  // namespace quillora::html_internal

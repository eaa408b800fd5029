// SPDX-License-Identifier: Apache-2.0
// Attribute values and the attribute dictionary of styled text.
//
//   Attributes a;
//   a.set(NSFontAttributeName, Font{u"Helvetica", 12.0});
//   if (auto* f = a.get<Font>(NSFontAttributeName)) ... f->pointSize ...
//
// The six attributes the system reads or changes by name have their own value
// types. Every other attribute a reader finds is kept under its own name with a
// number or text value, so nothing read is lost on the way back out. A value of
// the wrong type under a known name is representable on purpose: writers must
// refuse it (they raise PlatformException) rather than write corrupt output.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// The names of the standard attributes: the font, the paragraph style, a link, the underline style, the text colour and an attachment.
inline constexpr std::string_view NSFontAttributeName = "NSFont";
inline constexpr std::string_view NSParagraphStyleAttributeName = "NSParagraphStyle";
inline constexpr std::string_view NSLinkAttributeName = "NSLink";
inline constexpr std::string_view NSUnderlineStyleAttributeName = "NSUnderline";
inline constexpr std::string_view NSForegroundColorAttributeName = "NSColor";
inline constexpr std::string_view NSAttachmentAttributeName = "NSAttachment";

// Underline styles (values of NSUnderlineStyleAttributeName).
inline constexpr std::int64_t NSUnderlineStyleNone = 0;
inline constexpr std::int64_t NSUnderlineStyleSingle = 1;
inline constexpr std::int64_t NSUnderlineStyleThick = 2;
inline constexpr std::int64_t NSUnderlineStyleDouble = 9;

// Font traits asked for by fontNamedHasTraits.
inline constexpr unsigned NSItalicFontMask = 1;
inline constexpr unsigned NSBoldFontMask = 2;

// The kind of face a document names, for a reader that lacks the face itself
// (RTF \fnil, \froman, \fswiss, ...).
enum class FontFamily : std::uint8_t { Unknown, Roman, Swiss, Modern, Script, Decorative, Technical, Bidi };

// A font as styled text names it: a face, a size and the traits asked for on top.
struct QUILLORA_API Font {
  std::u16string name;      // family or face name, e.g. u"Helvetica" or u"Helvetica-Bold"
  // The size in points.
  double pointSize = 12.0;
  bool bold = false;        // weight asked for on top of the face (RTF \b)
  bool italic = false;      // RTF \i
  // The kind of face, for a reader that lacks the face itself.
  FontFamily family = FontFamily::Unknown;
  // Same face, size, traits and family.
  friend bool operator==(const Font&, const Font&) = default;
};

// True when the face name alone says bold ("Helvetica-Bold", "Arial Black").
[[nodiscard]] QUILLORA_API bool fontNamedHasTraits(std::u16string_view fontName, unsigned mask);
// The face name or the requested weight/slant.
[[nodiscard]] QUILLORA_API bool fontHasTraits(const Font& font, unsigned mask);

// How the lines of a paragraph line up, and how a line too long for its width is broken or cut.
enum class TextAlignment : std::uint8_t { Left, Right, Center, Justified, Natural };
enum class LineBreakMode : std::uint8_t {
  WordWrapping, CharWrapping, Clipping, TruncatingHead, TruncatingTail, TruncatingMiddle
};

// How text lines up at a tab stop: its start, its end, its middle, or its
// decimal point there; a bar stop draws a vertical line and moves no text.
enum class TextTabKind : std::uint8_t { Left, Right, Center, Decimal, Bar };
// What fills the space before the text a tab moves.
enum class TabLeader : std::uint8_t { None, Dots, MiddleDots, Hyphens, Underline, ThickLine, Equals };

// A tab stop: where, how text lines up at it, and what fills the space before it.
struct QUILLORA_API TextTab {
  double location = 0;  // points from the leading margin
  // How the text lines up at the stop, and what fills the space before it.
  TextTabKind kind = TextTabKind::Left;
  TabLeader leader = TabLeader::None;
  // Same location, kind and leader.
  friend bool operator==(const TextTab&, const TextTab&) = default;
};

// Components from 0 to 1.
struct QUILLORA_API Color {
  // The red, green, blue and alpha components.
  double red = 0, green = 0, blue = 0, alpha = 1;
  // Same four components.
  friend bool operator==(const Color&, const Color&) = default;
};

// ---- Tables ----
// A table is carried by its characters, as word processors copy one: the
// cells of a row are separated by TAB and the row ends with a line end, so
// that the plain text of a table is what users expect to paste. Each
// character of a cell, its terminating TAB or line end included, has in its
// paragraph style the text blocks it sits in (ParagraphStyle::textBlocks),
// outermost table first, so a nested table's cells name their outer cell
// too. A cell ends with the last character that carries its block; a cell
// of several paragraphs holds line ends of its own before that. Services
// that change characters keep the blocks on what they change, and a writer
// writes each stretch of one block as one cell again, so a cell whose
// terminator was edited away still ends where its block ends.

// Edges of a block, in this order in its per-edge arrays.
enum class TextBlockEdge : std::uint8_t { Left, Top, Right, Bottom };
// How a border is drawn.
enum class TextBorderStyle : std::uint8_t { None, Single, Thick, Double, Dotted, Dashed, Other };
// How a cell's text sits in a row taller than it.
enum class TextBlockVerticalAlignment : std::uint8_t { Top, Middle, Bottom };

// One edge's border; `color` unset leaves it to the reader.
struct QUILLORA_API TextBorder {
  // How it is drawn, and its width in points.
  TextBorderStyle style = TextBorderStyle::None;
  double width = 0;
  // Its colour, when the document gives one.
  std::optional<Color> color;
  // Same style, width and colour.
  friend bool operator==(const TextBorder&, const TextBorder&) = default;
};

// What the cells of one table share. `identity` tells tables apart: a reader
// numbers the tables of a document 1, 2, 3, ... in the order they begin,
// nested ones included, and cells of one table carry the same identity.
struct QUILLORA_API TextTable {
  // The table's number in its document.
  std::int64_t identity = 0;
  // Same identity.
  friend bool operator==(const TextTable&, const TextTable&) = default;
};

// One cell as the characters in it see it: its table, where it starts, how
// far it spans, and how it is drawn. Lengths are in points; 0 means the
// document did not say. The row's own set-up (its left edge, the gap between
// cells, its height, whether it heads the table) is the same in every cell
// of the row.
struct QUILLORA_API TextTableBlock {
  // The table, and the row and column the cell starts in, from 0.
  TextTable table;
  std::int64_t row = 0, column = 0;
  // How many rows and columns the cell covers (merged cells span more than one).
  std::int64_t rowSpan = 1, columnSpan = 1;
  // The cell's width, its padding and borders per edge (TextBlockEdge order), its background.
  double width = 0;
  std::array<double, 4> padding{};
  std::array<TextBorder, 4> borders{};
  std::optional<Color> backgroundColor;
  // Where the text sits in a taller row.
  TextBlockVerticalAlignment verticalAlignment = TextBlockVerticalAlignment::Top;
  // The row: its left edge from the margin, half the space between cells,
  // its height (negative: exactly that height, positive: at least it), and
  // whether it is a header row repeated on each page.
  double rowLeft = 0, cellGap = 0, rowHeight = 0;
  bool headerRow = false;
  // Same values throughout.
  friend bool operator==(const TextTableBlock&, const TextTableBlock&) = default;
};

// ---- Lists ----
// A list item's marker is in the characters, as the desktop's text system
// keeps it: the paragraph begins with its bullet or number followed by a
// TAB (maybe after a TAB of its own), so plain text shows it. The paragraph
// style names the lists the item is in (ParagraphStyle::textLists),
// outermost first; its level is the position of the innermost list.

// A list the items of one or more paragraphs belong to. `markerFormat` is the
// marker with the item's number in braces: "{disc}", "{decimal}.",
// "({lower-alpha})"; the keywords are disc, circle, square, box, check,
// diamond, hyphen (bullets), decimal, decimal-leading-zero, lower-alpha,
// upper-alpha, lower-roman, upper-roman (numbers), or none. A bullet
// that is no keyword stands as itself ("→"). `identity` tells lists apart: a
// reader numbers the lists of a document 1, 2, 3, ...; the same list at
// another level is another TextList with the same identity.
struct QUILLORA_API TextList {
  std::u16string markerFormat;  // the marker, its number as a {keyword}
  // The number of the first item.
  std::int64_t startingItemNumber = 1;
  // Whether the marker is prefixed with the enclosing list's ("1.2.").
  bool prependEnclosingMarker = false;
  // The list's number in its document.
  std::int64_t identity = 0;
  // Same format, start, prefixing and identity.
  friend bool operator==(const TextList&, const TextList&) = default;
};

// Whether a list's marker is a number (decimal, alphabetic or roman) rather than a bullet.
[[nodiscard]] QUILLORA_API bool isNumberedList(const TextList& list);

// Spacing, indents and tab locations are in points. Tab stops are kept in
// the order the document gives them.
struct QUILLORA_API ParagraphStyle {
  // How the lines line up.
  TextAlignment alignment = TextAlignment::Natural;
  // The space before the paragraph.
  double paragraphSpacingBefore = 0;
  double paragraphSpacing = 0;  // after the paragraph
  // The indents of the first line and of the other lines from the leading margin, and the tail indent, as the document gives them.
  double firstLineHeadIndent = 0;
  double headIndent = 0;
  double tailIndent = 0;
  // How a line too long for the width is broken or cut.
  LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
  // The tab stops, in the order the document gives them.
  std::vector<TextTab> tabStops;
  // The table cells the paragraph is in, outermost first; none outside a table.
  std::vector<TextTableBlock> textBlocks;
  // The lists the paragraph is an item of, outermost first; none outside a list.
  std::vector<TextList> textLists;
  // Same values, tab stops, blocks and lists in the same order.
  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// The target of a link.
struct QUILLORA_API Link {
  // The address, as written.
  std::u16string url;
  // Same address.
  friend bool operator==(const Link&, const Link&) = default;
};

// An embedded file. The bytes are shared: copying styled text never copies them.
struct QUILLORA_API Attachment {
  std::string fileName;  // as found; writers sanitise it before it names a file
  // The file's bytes; null reads as empty.
  std::shared_ptr<const std::string> contents;
  // The size to show it at, in points; 0 by 0 leaves it to the file.
  double displayWidth = 0, displayHeight = 0;
  // Same name and size shown, and the same bytes.
  friend bool operator==(const Attachment& a, const Attachment& b) {
    return a.fileName == b.fileName && a.displayWidth == b.displayWidth && a.displayHeight == b.displayHeight &&
           (a.contents == b.contents ||
            (a.contents && b.contents && *a.contents == *b.contents));
  }
};

// Text a document shows apart from its flow: a footnote or endnote at the
// foot of the page or the end, a reviewer's comment in the margin, a page
// header or footer. Styled text keeps such text in the flow at its anchor
// (the note's reference mark, the place the header is defined), each of its
// characters carrying a Note (NoteAttributeName, text_attributes.h), so that
// a service that changes characters changes the note's as it does the body's
// and nothing of it is lost. `identity` tells adjacent notes apart: the
// characters of one note carry the same Note, and a writer writes each
// stretch of equal Notes as one note again.
enum class NoteKind : std::uint8_t {
  Footnote, Endnote, Annotation,
  Header, HeaderLeft, HeaderRight, HeaderFirst,  // all pages, left pages, right pages, the first page
  Footer, FooterLeft, FooterRight, FooterFirst,
};

// The note one character belongs to (above).
struct QUILLORA_API Note {
  NoteKind kind = NoteKind::Footnote;  // where the document shows it
  std::int64_t identity = 0;  // the reader numbers the notes of a document 1, 2, 3, ...
  std::u16string author;    // of a comment, when the document names them
  std::u16string initials;  // of a comment's author, when the document names them
  // Equal when kind, identity, author and initials are.
  friend bool operator==(const Note&, const Note&) = default;
};

// The value of an attribute: one of the standard kinds, or a number or text.
using AttributeValue =
    std::variant<Font, ParagraphStyle, Link, Color, Attachment, std::int64_t, double, std::u16string, Note>;

// A small dictionary from attribute name to value, kept sorted by name so that
// equality is element-wise.
class QUILLORA_API Attributes {
 public:
  // An attribute name and its value.
  using Entry = std::pair<std::string, AttributeValue>;

  Attributes() = default;
  // The entries given, sorted by name; of a name given twice, the last.
  Attributes(std::initializer_list<Entry> entries);

  // The value of `name`, or null; the same when it holds a T (null otherwise); whether there is one.
  [[nodiscard]] const AttributeValue* find(std::string_view name) const;
  template <class T>
  [[nodiscard]] const T* get(std::string_view name) const {
    const AttributeValue* v = find(name);
    return v ? std::get_if<T>(v) : nullptr;
  }
  [[nodiscard]] bool contains(std::string_view name) const { return find(name) != nullptr; }

  // Gives `name` the value, replacing the one it had.
  void set(std::string_view name, AttributeValue value);
  // Returns whether something was removed.
  bool remove(std::string_view name);

  // Whether there are none; how many; the entries in the order of their names.
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }

  // Same names with equal values.
  friend bool operator==(const Attributes&, const Attributes&) = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace quillora

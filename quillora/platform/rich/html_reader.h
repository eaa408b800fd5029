// SPDX-License-Identifier: Apache-2.0
// Styled text from HTML, as a browser would show it.
//
//   HTMLImportOptions options;
//   options.baseURL = "file:///home/me/mail/";          // links resolve against it, images load below it
//   DocumentAttributes info;
//   if (auto text = initWithHTML(bytes, options, &info)) ... info["CharacterEncoding"] ...
//
// The tree is built by gumbo, an HTML5 parser, so mis-nested and broken
// markup nests as in browsers (<b>1<p>2</b>3</p> gives a bold 1 and 2 and a
// plain 3). The conversion is driven by two tables, kept here so that tests
// can walk through them: what each tag means (htmlTagRules: block or inline,
// and its built-in style as CSS, the way a browser's default style sheet
// gives it) and the CSS properties understood in those rules and in style
// attributes (htmlStyleProperties).
//
// Decoding: a byte-order mark, else the caller's encoding, else a <meta>
// charset in the first 1024 bytes, else UTF-8 when the bytes are valid UTF-8,
// else windows-1252 (the web's default). Labels map as browsers map them
// (latin1 and us-ascii are windows-1252). Bytes invalid in the encoding
// become U+FFFD, as in browsers.
//
// Nothing is fetched. A link resolves against the base URL (or the
// document's <base>). An <img> becomes an attachment only when its bytes are
// in a data: URI or in a file below the base URL's folder (file: base URLs
// only); the path is resolved with its links and must stay inside that
// folder. Other images leave their alt text.
//
// Bounds: documents nested deeper than kHTMLMaxNestingDepth keep their text
// but not the deeper elements (browsers flatten them too: gumbo's tree
// builder looks through every open element at each block start, so deep
// nesting would be quadratic). An element keeps its first
// kHTMLMaxAttributes attributes (those of all <html> tags count together, as
// do those of all <body> tags, which merge into one element); the rest are
// left out, since gumbo compares each attribute with every one before it.
// An import that runs longer than the timeout answers none: the time is
// checked through the scan before the parse and through the conversion; the
// parse between them is linear in the input. Time and memory grow linearly
// with the input.
//
// Tables and lists (detail/html_tables.h, detail/html_lists.h): each cell's
// characters, the TAB or line end that ends it included, carry the cell in
// their paragraph style's textBlocks, placed as HTML's table model places it
// (rows, columns, colspan and rowspan, header rows, nesting) with its box
// where the document gives one; each list element is a TextList its items'
// paragraphs carry in textLists. Spans are clamped as browsers clamp them
// (colspan to 1000, rowspan to 65534), and tables or lists nested deeper
// than 16 are kept as text of the cell or item around them, as is a table
// whose cells would carry more blocks than one per 2 bytes of input in all.
// A cell's style is its own, some 400 bytes per table it sits in; placing a
// cell costs the logarithm of the row spans open, so a table stays linear in
// its cells.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/status.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// Asked before a resource the document names is embedded.
class QUILLORA_API HTMLResourceLoadDelegate {
 public:
  virtual ~HTMLResourceLoadDelegate() = default;
  // `url` is absolute (a data: URI or a file: URL below the base folder);
  // false leaves the resource out.
  virtual bool shouldLoadResource(std::string_view url) = 0;
};

// How importHTML reads a document: where its links point, its encoding, how long it may take, who loads its resources.
struct QUILLORA_API HTMLImportOptions {
  // An absolute URL; relative links and image sources resolve against it.
  std::optional<std::string> baseURL;
  // The encoding to use when the bytes have no byte-order mark (an IANA or
  // WHATWG label such as "windows-1251").
  std::optional<std::string> textEncodingName;
  // The longest the import may take, decoding and resources included; past it (or when negative) the import answers none.
  std::chrono::duration<double> timeout{60.0};
  HTMLResourceLoadDelegate* resourceLoadDelegate = nullptr;  // not owned
};

// Bounds on hostile documents: elements nested deeper than this are flattened, keeping their contents; attributes of one element past the limit are left out.
inline constexpr std::size_t kHTMLMaxNestingDepth = 512;
inline constexpr std::size_t kHTMLMaxAttributes = 256;
// Image files larger than this are not embedded.
inline constexpr std::size_t kHTMLMaxImageFileSize = std::size_t{64} << 20;

// Styled text of the document's body: paragraphs end in U+000A, <br> is
// U+2028, table cells are separated by TAB and rows end in U+000A, list items
// begin with their bullet or number and a TAB; cells and items name their
// tables and lists in their paragraph style (above). Head content, scripts, styles
// and display:none elements are left out. `documentAttributes`, when given,
// gets "DocumentType" = "NSHTML", "CharacterEncoding" (the encoding used) and
// "Title" (when the document has one). None when the timeout passes, or when
// the encoding named by the caller does not exist.
[[nodiscard]] QUILLORA_API std::optional<AttributedText> initWithHTML(std::string_view data,
                                                         const HTMLImportOptions& options = {},
                                                         DocumentAttributes* documentAttributes = nullptr);
// The same for a document the caller lets go of: bytes that are UTF-8
// already are parsed where they lie instead of copied first.
[[nodiscard]] QUILLORA_API std::optional<AttributedText> initWithOwnedHTML(std::string data,
                                                              const HTMLImportOptions& options = {},
                                                              DocumentAttributes* documentAttributes = nullptr);

// initWithHTML with the reason when there is no text (status.h): timedOut
// when the timeout passed (or is negative), unknownEncoding when the caller
// named an encoding that does not exist, undecodable when its converter
// could not read the bytes at all. Bytes merely invalid in the encoding are
// no failure: they become U+FFFD, as above.
[[nodiscard]] QUILLORA_API Result<AttributedText> readHTML(std::string_view data, const HTMLImportOptions& options = {},
                                                            DocumentAttributes* documentAttributes = nullptr);

// The conversion tables.
enum class HTMLDisplay : unsigned char {
  Inline,     // style only
  Block,      // on a line of its own
  ListItem,   // a block with a bullet or number
  TableRow,   // cells on one line
  TableCell,  // separated by TAB
  LineBreak,  // <br>
  Image,      // an attachment
  Hidden,     // the element and everything in it left out
};

// A presentational attribute of a tag and the CSS property it stands for.
struct QUILLORA_API HTMLAttributeStyle {
  std::string_view attribute;  // presentational attribute, e.g. "color" of <font>
  std::string_view property;   // the CSS property it sets
};

// How the reader treats a tag: its layout role, its default style and its presentational attributes.
struct QUILLORA_API HTMLTagRule {
  std::string_view tag;  // lower case
  // How the element is laid out in the text.
  HTMLDisplay display;
  std::string_view css;  // its default style, as in a style attribute
  std::span<const HTMLAttributeStyle> attributes;
// The attributes that style it, as CSS properties.
};

// The rules of the tags the reader gives a layout role or a default style, one per tag.
[[nodiscard]] QUILLORA_API std::span<const HTMLTagRule> htmlTagRules();
// The CSS property names understood, in lower case.
[[nodiscard]] QUILLORA_API std::span<const std::string_view> htmlStyleProperties();

}  // namespace quillora

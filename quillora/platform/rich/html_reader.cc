// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/html_reader.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quillora/platform/rich/detail/html_ascii.h"
#include "quillora/platform/rich/detail/html_charset.h"
#include "quillora/platform/rich/detail/html_gumbo.h"
#include "quillora/platform/rich/detail/html_list_markers.h"
#include "quillora/platform/rich/detail/html_lists.h"
#include "quillora/platform/rich/detail/html_prescan.h"
#include "quillora/platform/rich/detail/html_style.h"
#include "quillora/platform/rich/detail/html_tables.h"
#include "quillora/platform/rich/detail/html_text_builder.h"
#include "quillora/platform/rich/detail/html_urls.h"
#include "quillora/platform/system/url.h"
#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

using namespace html_internal;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// The tables.

constexpr HTMLAttributeStyle kFontAttributes[] = {
    {"color", "-html-color"}, {"face", "font-family"}, {"size", "-html-font-size"}};
// Each entry pairs a presentational attribute with the style property that reads its value;
// styleOf applies them after the tag's default CSS, so align="right" on a th adds to its bold.
constexpr HTMLAttributeStyle kAlignAttribute[] = {{"align", "text-align"}};
constexpr HTMLAttributeStyle kOrderedListAttributes[] = {{"type", "-html-list-type"}};
constexpr HTMLAttributeStyle kUnorderedListAttributes[] = {{"type", "list-style-type"}};

// What a browser's default style sheet gives each element, as far as styled
// text can carry it. Elements not listed are inline and unstyled.
constexpr HTMLTagRule kTagRules[] = {
    {"b", HTMLDisplay::Inline, "font-weight: bold", {}},
    {"strong", HTMLDisplay::Inline, "font-weight: bold", {}},
    {"i", HTMLDisplay::Inline, "font-style: italic", {}},
    {"em", HTMLDisplay::Inline, "font-style: italic", {}},
    {"cite", HTMLDisplay::Inline, "font-style: italic", {}},
    {"var", HTMLDisplay::Inline, "font-style: italic", {}},
    {"dfn", HTMLDisplay::Inline, "font-style: italic", {}},
    {"u", HTMLDisplay::Inline, "text-decoration: underline", {}},
    {"ins", HTMLDisplay::Inline, "text-decoration: underline", {}},
    {"s", HTMLDisplay::Inline, "text-decoration: line-through", {}},
    {"strike", HTMLDisplay::Inline, "text-decoration: line-through", {}},
    {"del", HTMLDisplay::Inline, "text-decoration: line-through", {}},
    {"sup", HTMLDisplay::Inline, "vertical-align: super; font-size: smaller", {}},
    {"sub", HTMLDisplay::Inline, "vertical-align: sub; font-size: smaller", {}},
    {"small", HTMLDisplay::Inline, "font-size: smaller", {}},
    {"big", HTMLDisplay::Inline, "font-size: larger", {}},
    {"mark", HTMLDisplay::Inline, "background-color: yellow", {}},
    {"code", HTMLDisplay::Inline, "font-family: monospace", {}},
    {"tt", HTMLDisplay::Inline, "font-family: monospace", {}},
    {"kbd", HTMLDisplay::Inline, "font-family: monospace", {}},
    {"samp", HTMLDisplay::Inline, "font-family: monospace", {}},
    {"font", HTMLDisplay::Inline, "", kFontAttributes},
    {"a", HTMLDisplay::Inline, "", {}},
    {"span", HTMLDisplay::Inline, "", {}},
    {"br", HTMLDisplay::LineBreak, "", {}},
    {"img", HTMLDisplay::Image, "", {}},
    {"p", HTMLDisplay::Block, "", kAlignAttribute},
    {"div", HTMLDisplay::Block, "", kAlignAttribute},
    {"center", HTMLDisplay::Block, "text-align: center", {}},
    {"h1", HTMLDisplay::Block, "font-weight: bold; font-size: 2em", kAlignAttribute},
    {"h2", HTMLDisplay::Block, "font-weight: bold; font-size: 1.5em", kAlignAttribute},
    {"h3", HTMLDisplay::Block, "font-weight: bold; font-size: 1.17em", kAlignAttribute},
    {"h4", HTMLDisplay::Block, "font-weight: bold; font-size: 1em", kAlignAttribute},
    {"h5", HTMLDisplay::Block, "font-weight: bold; font-size: 0.83em", kAlignAttribute},
    {"h6", HTMLDisplay::Block, "font-weight: bold; font-size: 0.67em", kAlignAttribute},
    {"pre", HTMLDisplay::Block, "font-family: monospace; white-space: pre", {}},
    {"listing", HTMLDisplay::Block, "font-family: monospace; white-space: pre", {}},
    {"xmp", HTMLDisplay::Block, "font-family: monospace; white-space: pre", {}},
    {"plaintext", HTMLDisplay::Block, "font-family: monospace; white-space: pre", {}},
    {"textarea", HTMLDisplay::Block, "font-family: monospace; white-space: pre", {}},
    {"blockquote", HTMLDisplay::Block, "margin-left: 40px", {}},
    {"ul", HTMLDisplay::Block, "padding-left: 40px", kUnorderedListAttributes},
    {"menu", HTMLDisplay::Block, "padding-left: 40px", {}},
    {"dir", HTMLDisplay::Block, "padding-left: 40px", {}},
    {"ol", HTMLDisplay::Block, "padding-left: 40px; list-style-type: decimal", kOrderedListAttributes},
    {"li", HTMLDisplay::ListItem, "", {}},
    {"dl", HTMLDisplay::Block, "", {}},
    {"dt", HTMLDisplay::Block, "", {}},
    {"dd", HTMLDisplay::Block, "margin-left: 40px", {}},
    {"address", HTMLDisplay::Block, "font-style: italic", {}},
    {"article", HTMLDisplay::Block, "", {}},
    {"aside", HTMLDisplay::Block, "", {}},
    {"details", HTMLDisplay::Block, "", {}},
    {"dialog", HTMLDisplay::Block, "", {}},
    {"fieldset", HTMLDisplay::Block, "", {}},
    {"figcaption", HTMLDisplay::Block, "", {}},
    {"figure", HTMLDisplay::Block, "margin-left: 40px", {}},
    {"footer", HTMLDisplay::Block, "", {}},
    {"form", HTMLDisplay::Block, "", {}},
    {"header", HTMLDisplay::Block, "", {}},
    {"hgroup", HTMLDisplay::Block, "", {}},
    {"hr", HTMLDisplay::Block, "", {}},
    {"legend", HTMLDisplay::Block, "", {}},
    {"main", HTMLDisplay::Block, "", {}},
    {"nav", HTMLDisplay::Block, "", {}},
    {"section", HTMLDisplay::Block, "", {}},
    {"summary", HTMLDisplay::Block, "", {}},
    {"option", HTMLDisplay::Block, "", {}},
    {"body", HTMLDisplay::Block, "", {}},
    {"html", HTMLDisplay::Block, "", {}},
    {"table", HTMLDisplay::Block, "", {}},
    {"caption", HTMLDisplay::Block, "text-align: center", {}},
    {"tr", HTMLDisplay::TableRow, "", kAlignAttribute},
    {"td", HTMLDisplay::TableCell, "", kAlignAttribute},
    {"th", HTMLDisplay::TableCell, "font-weight: bold", kAlignAttribute},
    {"head", HTMLDisplay::Hidden, "", {}},
    {"title", HTMLDisplay::Hidden, "", {}},
    {"script", HTMLDisplay::Hidden, "", {}},
    {"style", HTMLDisplay::Hidden, "", {}},
    {"template", HTMLDisplay::Hidden, "", {}},
    {"iframe", HTMLDisplay::Hidden, "", {}},
    {"noembed", HTMLDisplay::Hidden, "", {}},
    {"noframes", HTMLDisplay::Hidden, "", {}},
    {"object", HTMLDisplay::Hidden, "", {}},
    {"datalist", HTMLDisplay::Hidden, "", {}},
    {"input", HTMLDisplay::Hidden, "", {}},
    {"svg", HTMLDisplay::Hidden, "", {}},
    {"math", HTMLDisplay::Hidden, "", {}},
};

// The rule of each element: by gumbo's tag enum, or by name for the tags
// gumbo's list lacks.
struct RuleIndex {
  // Indexed by tag enum; a null entry means the element has no rule, which enter() treats as
  // inline.
  std::array<const HTMLTagRule*, GUMBO_TAG_LAST + 1> byTag{};
  // The keys are views of the tag names in kTagRules, which live as long as the program.
  std::unordered_map<std::string_view, const HTMLTagRule*> byName;
  RuleIndex() {
    for (const HTMLTagRule& r : kTagRules) {
      // gumbo wants a NUL-terminated name, hence the temporary string.
      const GumboTag t = gumbo_tag_enum(std::string(r.tag).c_str());
      if (t != GUMBO_TAG_UNKNOWN) byTag[t] = &r;
      else byName.emplace(r.tag, &r);
    }
  }
};
// The index is built on the first call and never freed, so it stays usable during static
// destruction. The result is null for an element without a rule.
const HTMLTagRule* ruleOf(const GumboElement& e) {
  static const RuleIndex* index = new RuleIndex();
  if (e.tag != GUMBO_TAG_UNKNOWN) return e.tag < GUMBO_TAG_LAST ? index->byTag[e.tag] : nullptr;
  if (index->byName.empty() || e.tag_namespace != GUMBO_NAMESPACE_HTML) return nullptr;
  // For an unknown tag gumbo keeps just a slice of the source, such as <Foo id=1>. The call below
  // narrows it to the name, Foo, which is then lower-cased to match the table. The source buffer
  // must therefore still be alive during the walk.
  GumboStringPiece name = e.original_tag;
  gumbo_tag_from_original_text(&name);
  auto it = index->byName.find(lowerCase(std::string_view(name.data, name.length)));
  return it == index->byName.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// The walk over gumbo's tree, iterative so that depth costs no stack.

class Converter {
 public:
  // The text's length is about that of the source's characters; so is the
  // room for the cells' blocks.
  void reserveText(std::size_t units) {
    // To be called before convert(), as both the text buffer and the table budget are meant to be
    // set before anything is added.
    builder_.reserve(units);
    tables_.setBudget(units);
  }
  // Keeps a reference to `options`, which must outlive the converter. A base URL without a scheme
  // is discarded, leaving both the base and the image folder unset, so the document's own base
  // element must then be absolute to count.
  Converter(const HTMLImportOptions& options, Clock::time_point deadline) : options_(options), deadline_(deadline) {
    if (!options.baseURL) return;
    base_ = URL::URLWithString(utf16FromUtf8(*options.baseURL));
    if (!base_ || !base_->scheme()) {
      base_.reset();
      return;
    }
    // The folder of the base URL: the URL itself when it ends in "/".
    if (auto path = fileURLToPath(*options.baseURL)) {
      const bool folderURL = options.baseURL->find_first_of("?#") == std::string::npos
                                 ? options.baseURL->back() == '/'
                                 : (*options.baseURL)[options.baseURL->find_first_of("?#") - 1] == '/';
      std::error_code ec;
      // canonical() resolves symbolic links and fails when the path does not exist. On failure the
      // folder stays unset, and image() then loads no files at all.
      std::filesystem::path folder = std::filesystem::canonical(folderURL ? *path : path->parent_path(), ec);
      if (!ec) imageFolder_ = folder;
    }
  }

  // None when the deadline passed.
  std::optional<AttributedText> convert(const GumboNode* root, DocumentAttributes* info) {
    // Comes before the walk because links and image sources are resolved against base_, which a
    // base element in the head may change.
    readHead(root, info);
    // The root gets a default style and no rule: it is never passed to visit(), so no tag rule or
    // style attribute of its own is applied.
    frames_.push_back(Frame{root, 0, Style{}, nullptr, {}});
    std::size_t steps = 0;
    while (!frames_.empty()) {
      // The clock is read once in 4096 steps to keep its cost out of the loop; the text built so
      // far is given up on a timeout.
      if ((++steps & 0xFFF) == 0 && Clock::now() > deadline_) return std::nullopt;
      Frame& f = frames_.back();
      const GumboNode* node = f.node;
      // Nodes of other kinds have a null child list, so their frame, if any, is left at once.
      const GumboVector* children = node->type == GUMBO_NODE_ELEMENT ? &node->v.element.children
                                    : node->type == GUMBO_NODE_DOCUMENT ? &node->v.document.children
                                                                        : nullptr;
      if (children && f.next < children->length) {
        // `next` is advanced before visit(), which may push a frame and reallocate frames_,
        // leaving `f` dangling. The loop then starts over and fetches the top frame again.
        const auto* child = static_cast<const GumboNode*>(children->data[f.next++]);
        visit(child);
        continue;
      }
      leave(f);
      frames_.pop_back();
    }
    // Moves the builder's content out, so a converter serves one conversion.
    return std::move(builder_).finish();
  }

 private:
  // One element that is open in the walk. `next` is the index of the child to visit next, and
  // `style` is the fully resolved style that children start from. `rule` is null for elements that
  // open and close nothing in the text.
  struct Frame {
    const GumboNode* node;
    unsigned next;
    Style style;
    const HTMLTagRule* rule;
    std::shared_ptr<const Attributes> attributes;  // made on first use, shared with an equal parent
    bool list = false;   // ol or ul: open on lists_
    bool table = false;  // a table: open on tables_
  };

  // Builds the set from the frame's style the first time text needs it, so elements without text
  // of their own cost nothing. The style must not change after that, as the set would not follow.
  // The reference is good while the frame still holds the pointer.
  const Attributes& attributesOf(Frame& f) {
    if (!f.attributes) f.attributes = std::make_shared<const Attributes>(makeAttributes(f.style));
    return *f.attributes;
  }

  static Attributes makeAttributes(const Style& s) {
    Attributes a;
    a.set(NSFontAttributeName, Font{s.family, s.size, s.bold, s.italic});
    if (s.color) a.set(NSForegroundColorAttributeName, *s.color);
    if (s.background) a.set(NSBackgroundColorAttributeName, *s.background);
    if (s.underline) a.set(NSUnderlineStyleAttributeName, NSUnderlineStyleSingle);
    if (s.strike) a.set(NSStrikethroughStyleAttributeName, NSUnderlineStyleSingle);
    if (s.script) a.set(NSSuperscriptAttributeName, std::int64_t{s.script});
    if (s.link) a.set(NSLinkAttributeName, Link{*s.link});
    // A paragraph style is set just when something differs from the defaults, so plain text
    // carries none.
    if (s.alignment != TextAlignment::Natural || s.indent > 0 || s.blocks || s.lists) {
      ParagraphStyle p;
      p.alignment = s.alignment;
      // Both indents get the same value, so that the first line of a paragraph lines up with the
      // ones after it.
      p.headIndent = p.firstLineHeadIndent = s.indent;
      if (s.blocks) p.textBlocks = *s.blocks;
      if (s.lists) p.textLists = *s.lists;
      a.set(NSParagraphStyleAttributeName, std::move(p));
    }
    return a;
  }

  // Looks at direct children of the root's head for a base and a title, without recursion. `info`
  // may be null, in which case titles are skipped and the base is still taken.
  void readHead(const GumboNode* root, DocumentAttributes* info) {
    if (root->type != GUMBO_NODE_ELEMENT) return;
    for (unsigned i = 0; i < root->v.element.children.length; ++i) {
      const auto* head = static_cast<const GumboNode*>(root->v.element.children.data[i]);
      if (head->type != GUMBO_NODE_ELEMENT || head->v.element.tag != GUMBO_TAG_HEAD) continue;
      for (unsigned j = 0; j < head->v.element.children.length; ++j) {
        const auto* e = static_cast<const GumboNode*>(head->v.element.children.data[j]);
        if (e->type != GUMBO_NODE_ELEMENT) continue;
        if (e->v.element.tag == GUMBO_TAG_BASE) {
          if (const char* href = attributeOf(e->v.element, "href")) {
            // Starts from the current base, so an href that does not parse, or a relative one
            // without a caller's base, leaves base_ as it was.
            std::optional<URL> documentBase = base_;
            if (!base_) {
              // Without a base of the caller's, the document's own must be absolute.
              if (auto u = URL::URLWithString(encodedReference(trimmed(href))); u && u->scheme()) documentBase = u;
            } else if (auto u = URL::URLWithString(encodedReference(trimmed(href)), *base_)) {
              documentBase = u;
            }
            // Changes how references are resolved but not imageFolder_, which comes from the
            // caller's base alone. A document cannot widen the folder its images are loaded from
            // by naming another base.
            base_ = documentBase;
          }
        } else if (e->v.element.tag == GUMBO_TAG_TITLE && info) {
          std::string title;
          for (unsigned k = 0; k < e->v.element.children.length; ++k) {
            const auto* t = static_cast<const GumboNode*>(e->v.element.children.data[k]);
            if (t->type == GUMBO_NODE_TEXT || t->type == GUMBO_NODE_WHITESPACE) title += t->v.text.text;
          }
          // A title of blanks leaves no entry; when several titles have text, the last one wins.
          if (!trimmed(title).empty()) (*info)["Title"] = std::string(trimmed(title));
        }
      }
    }
  }

  // Text goes straight to the builder with the parent's attributes, elements go through enter(),
  // and comments are dropped. `parent` refers into frames_ and must not be used once enter() has
  // pushed a frame.
  void visit(const GumboNode* node) {
    Frame& parent = frames_.back();
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        builder_.text(node->v.text.text, attributesOf(parent), parent.style.preformatted, &parent.attributes);
        return;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE:
        enter(node, parent);
        return;
      default:
        return;
    }
  }

  // The elements that open a level in lists_. Frame::list records this result, so that leave()
  // closes exactly what enter() opened.
  static bool isList(const GumboElement& e) {
    return e.tag == GUMBO_TAG_OL || e.tag == GUMBO_TAG_UL || e.tag == GUMBO_TAG_MENU || e.tag == GUMBO_TAG_DIR;
  }

  // The style an element draws its contents with; none when it shows nothing.
  std::optional<Style> styleOf(const GumboElement& e, const HTMLTagRule* rule, const Style& parent) const {
    if (rule && rule->display == HTMLDisplay::Hidden) return std::nullopt;
    // An unknown tag outside the HTML namespace belongs to embedded SVG or MathML, whose contents
    // are not page text.
    if (e.tag == GUMBO_TAG_UNKNOWN && e.tag_namespace != GUMBO_NAMESPACE_HTML) return std::nullopt;
    if (gumbo_get_attribute(&e.attributes, "hidden")) return std::nullopt;
    Style style = parent;
    // The bullet is asked for before enter() opens this list, so it depends on the enclosing lists
    // alone. An ol is left out as its rule sets decimal; other elements inherit the type, which is
    // how an li learns its list's.
    style.listType = isList(e) && e.tag != GUMBO_TAG_OL ? lists_.defaultBullet() : parent.listType;
    if (rule) {
      // Later steps override earlier ones: the tag's default CSS first, then its presentational
      // attributes, then the style attribute. A p with align="left" and style="text-align: center"
      // is therefore centered. Each step is also given the parent's style unchanged, beside the
      // one being built.
      applyDeclarations(style, rule->css, parent);
      for (const HTMLAttributeStyle& a : rule->attributes)
        if (const char* value = attributeOf(e, std::string(a.attribute).c_str()))
          if (const StyleProperty* p = findProperty(a.property))
            p->apply(style, value, parent);
    }
    if (const char* css = attributeOf(e, "style")) applyDeclarations(style, css, parent);
    // Checked after all declarations, since the style attribute may be what hides the element.
    if (style.hidden) return std::nullopt;
    if (e.tag == GUMBO_TAG_A) {
      // An anchor without an href keeps the link copied from its parent, if there is one.
      if (const char* href = attributeOf(e, "href")) style.link = utf16FromUtf8(resolveURL(href, base_));
    }
    return style;
  }

  // Handles an element's start. Line breaks and images are finished here and get no frame; any
  // other visible element opens its list, table, item or cell, gets a frame, and then writes what
  // precedes its contents. leave() undoes the same steps in the same terms.
  void enter(const GumboNode* node, Frame& parent) {
    const GumboElement& e = node->v.element;
    const HTMLTagRule* rule = ruleOf(e);
    std::optional<Style> style = styleOf(e, rule, parent.style);
    // With no frame pushed, the walk never reaches the children, so the whole subtree is skipped.
    if (!style) return;
    const HTMLDisplay display = rule ? rule->display : HTMLDisplay::Inline;
    if (display == HTMLDisplay::LineBreak) {
      builder_.lineBreak(attributesOf(parent));
      return;
    }
    if (display == HTMLDisplay::Image) {
      image(e, *style);
      return;
    }
    // What the element opens: a list, a table, an item of a list, a cell.
    const bool list = isList(e), table = e.tag == GUMBO_TAG_TABLE;
    // Every enterList and enterTable must be matched by the flags stored in the frame below;
    // otherwise the trackers would keep a level open after the element ends.
    if (list) lists_.enterList(style->listType, attributeOf(e, "start"));
    if (table) tables_.enterTable(*node, style->size);
    long number = 0;
    if (display == HTMLDisplay::ListItem) {
      // An li outside any list gets a bullet, in step with the one-item disc list that enterItem
      // makes for it.
      if (!lists_.inList()) style->listType = ListType::Disc;
      // The inherited lists are passed along because enterItem returns them unchanged when the
      // list is nested beyond the limit.
      ListTracker::Item item = lists_.enterItem(attributeOf(e, "value"), style->lists);
      number = item.number;
      style->lists = std::move(item.lists);
    } else if (display == HTMLDisplay::TableCell) {
      style->blocks = tables_.cellBlocks(*node, style->blocks);
    }

    // Most elements draw their text as their parent does: one set serves all.
    std::shared_ptr<const Attributes> shared;
    // Compared after the lists and blocks are filled in, since an li or td may differ from its
    // parent in those alone. attributesOf(parent) is called for its effect: it makes the parent's
    // set if no text has needed it yet.
    if (*style == parent.style) {
      attributesOf(parent);
      shared = parent.attributes;
    }
    // May reallocate frames_, so `parent` is not used from here on, and `*style` has been moved
    // from; the code below reads the new frame.
    frames_.push_back(Frame{node, 0, std::move(*style), rule, std::move(shared), list, table});
    Frame& f = frames_.back();
    switch (display) {
      case HTMLDisplay::Block:
        builder_.blockBoundary();
        break;
      case HTMLDisplay::TableRow:
        builder_.rowStart();
        // The length is taken after rowStart(), so that whatever it adds is not counted as part of
        // the row. leaveRow() gets the length at the other end.
        tables_.enterRow(builder_.length());
        break;
      case HTMLDisplay::ListItem: {
        builder_.blockBoundary();
        // The third item of a decimal list gets "3." and a TAB. A list of type None gives an empty
        // marker and then no TAB either.
        std::u16string marker = listMarker(f.style.listType, number);
        if (!marker.empty()) builder_.put(marker + u"\t", attributesOf(f), true);
        break;
      }
      case HTMLDisplay::TableCell:
        // The TAB ends the cell before: it carries that cell's blocks.
        if (std::optional<TextBlocks> before = tables_.nextCell())
          builder_.cellSeparator(withTextBlocks(attributesOf(f), *before));
        break;
      default:
        break;
    }
  }

  // Closes what enter() opened for this frame. Lists and tables go first and by their flags,
  // before the check for a rule, which returns early for elements that need no boundary.
  void leave(Frame& f) {
    if (f.list) lists_.leaveList();
    if (f.table) tables_.leaveTable();
    if (!f.rule) return;
    switch (f.rule->display) {
      case HTMLDisplay::Block:
      case HTMLDisplay::ListItem:
        builder_.blockBoundary();
        break;
      case HTMLDisplay::TableRow:
        // Comes first because the line end it leaves pending is the one given the last cell's
        // blocks below. When no line end is pending, nothing is changed.
        builder_.rowBoundary();
        // The row's line end ends its last cell, empty or not.
        if (std::optional<TextBlocks> last = tables_.leaveRow(builder_.length()))
          if (Attributes* lineEnd = builder_.pendingLineEnd()) *lineEnd = withTextBlocks(*lineEnd, *last);
        break;
      case HTMLDisplay::TableCell:
        // Passes the blocks that cellBlocks() gave this cell on entry, which the frame's style has
        // kept.
        tables_.leaveCell(f.style.blocks);
        break;
      default:
        break;
    }
  }

  // Writes an attachment when the source can be loaded, else the alt text, else nothing. Sources
  // come from data URIs or from files, and files need the image folder that the constructor found.
  void image(const GumboElement& e, const Style& style) {
    const char* src = attributeOf(e, "src");
    std::optional<Attachment> attachment;
    if (src) {
      // A data URI is complete in itself and is taken as it stands; everything else is resolved
      // against the base.
      const std::string url = hasScheme(trimmed(src), "data") ? std::string(trimmed(src)) : resolveURL(src, base_);
      // The delegate sees the resolved URL, and is asked before any loading and for every scheme.
      // Without a delegate everything is allowed.
      const bool allowed = !options_.resourceLoadDelegate || options_.resourceLoadDelegate->shouldLoadResource(url);
      if (allowed && hasScheme(url, "data")) {
        attachment = dataURIImage(url);
      } else if (allowed && imageFolder_) {
        // A URL that maps to no file path gives no attachment and falls through to the alt text.
        // The folder is passed along with the path.
        if (auto path = fileURLToPath(url)) attachment = fileImage(*path, *imageFolder_);
      }
    }
    // Made from the image's own style, as an image has no frame to hold a set.
    Attributes a = makeAttributes(style);
    if (attachment) {
      // The size the page shows it at; with one side only, the file's own
      // size still decides, as it does without either.
      const std::optional<double> width = pixelAttribute(attributeOf(e, "width"));
      const std::optional<double> height = pixelAttribute(attributeOf(e, "height"));
      if (width && height && *width > 0 && *height > 0) {
        attachment->displayWidth = *width;
        attachment->displayHeight = *height;
      }
      a.set(NSAttachmentAttributeName, std::move(*attachment));
      // U+FFFC is the Unicode object replacement character, a single unit of text for the
      // attachment attribute to sit on.
      builder_.put(u"\uFFFC", a);
    } else if (const char* alt = attributeOf(e, "alt")) {
      builder_.text(alt, a, false);
    }
  }

  // A reference, not a copy: the caller's options must stay alive through convert().
  const HTMLImportOptions& options_;
  std::optional<URL> base_;
  std::optional<std::filesystem::path> imageFolder_;
  Clock::time_point deadline_;
  std::vector<Frame> frames_;
  ListTracker lists_;
  TableTracker tables_;
  TextBuilder builder_;
};

}  // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const HTMLTagRule> htmlTagRules() { return kTagRules; }

namespace {

// The import; on none, `why` says why.
std::optional<AttributedText> importHTML(std::string_view data, std::string* owned, const HTMLImportOptions& options,
                                         DocumentAttributes* documentAttributes, Status& why) {
  const Status late(StatusCode::timedOut, "the import took longer than its timeout");
  // A timeout that has passed (or is not a number) answers none at once.
  const double seconds = options.timeout.count();
  // Written as a negation so that NaN, which fails every comparison, is caught along with negative
  // values. Zero passes and sets a deadline of now.
  if (!(seconds >= 0)) {
    why = late;
    return std::nullopt;
  }
  // The cap keeps the cast from overflowing, also for an infinite timeout: with nanosecond ticks
  // 1e9 seconds is 1e18, below the 64-bit limit of about 9.2e18.
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::min(seconds, 1e9)));
  // decode() fills in `why` itself when it fails. `data` is not read after this call.
  std::optional<Decoded> decoded = decode(data, options.textEncodingName, owned, why);
  if (!decoded) return std::nullopt;
  // From here to the success at the end every early return is a timeout, so the reason is set once
  // in advance.
  why = late;
  bool scanTimedOut = false;
  // None can mean that nothing had to be dropped or that the scan ran out of time, so the flag is
  // checked next.
  if (auto flat = boundedForParsing(decoded->utf8, deadline, scanTimedOut)) decoded->utf8 = std::move(*flat);
  if (scanTimedOut || Clock::now() > deadline) return std::nullopt;
  // Parsing cannot be interrupted, hence a clock check on each side. The tree points into
  // decoded->utf8, which must stay unchanged until the walk is over.
  GumboTree tree(decoded->utf8);
  if (Clock::now() > deadline) return std::nullopt;
  DocumentAttributes info;
  Converter converter(options, deadline);
  // The text is at most about one unit per source byte (markup and entities
  // give fewer); room for it up front keeps a large page from being held
  // twice while the text grows.
  converter.reserveText(decoded->utf8.size());
  std::optional<AttributedText> text = converter.convert(tree.output->root, &info);
  if (!text) return std::nullopt;
  why = Status();
  // Written on success alone, so a failed import leaves the caller's map untouched. Existing keys
  // are overwritten and unrelated ones kept.
  if (documentAttributes) {
    info["DocumentType"] = "NSHTML";
    info["CharacterEncoding"] = decoded->encoding;
    for (auto& [key, value] : info) (*documentAttributes)[key] = value;
  }
  return text;
}

}  // namespace

// Drops the reason for a failure; readHTML is the variant that reports it.
std::optional<AttributedText> initWithHTML(std::string_view data, const HTMLImportOptions& options,
                                           DocumentAttributes* documentAttributes) {
  Status why;
  return importHTML(data, nullptr, options, documentAttributes, why);
}

// Passes the same string both as the view to read and as a buffer that decoding may use, which is
// why `data` is taken by value.
std::optional<AttributedText> initWithOwnedHTML(std::string data, const HTMLImportOptions& options,
                                                DocumentAttributes* documentAttributes) {
  Status why;
  return importHTML(data, &data, options, documentAttributes, why);
}

// On failure the result holds the status importHTML left: timedOut, or whatever decoding reported.
Result<AttributedText> readHTML(std::string_view data, const HTMLImportOptions& options,
                                DocumentAttributes* documentAttributes) {
  Status why;
  std::optional<AttributedText> text = importHTML(data, nullptr, options, documentAttributes, why);
  if (text) return std::move(*text);
  return why;
}

}  // namespace quillora

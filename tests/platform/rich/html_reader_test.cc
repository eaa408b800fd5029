// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/html_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"
#include "tests/support/html_test_support.h"
#include "tests/support/real_readers.h"
#include "tests/support/rtf_test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::attributesOver;
using testing::readBytes;
using testing::ScratchFolder;

// Imports HTML and checks the characters, attributes and attachments that come out. Most tests go
// through loadHTML or textOf; those that expect no text, or need the document's attributes or the
// reason of a failure, call initWithHTML or readHTML themselves. Tables of cases cover tags, style
// properties, blocks, charsets and images, and later tests feed very large, deep or broken input.
// The LibreOffice tests compare the result with another reader and are skipped where it is not
// installed. No state passes from one test to the next.
std::string htmlFixture(const std::string& name) {
  return readBytes(fs::path(QUILLORA_TEST_FIXTURES) / "html" / name);
}

using testing::loadHTML;

// For cases about characters alone: list markers, TABs and line ends are part of the result,
// attributes are not.
std::u16string textOf(std::string_view html, const HTMLImportOptions& options = {}) {
  return loadHTML(html, options).string();
}

// The font is copied out because f points into the local attributes. Text without a font gives a
// default Font, so the caller's comparison decides instead of a null pointer.
Font fontOver(const AttributedText& t, std::u16string_view needle) {
  const Attributes a = attributesOver(t, needle);
  const Font* f = a.get<Font>(NSFontAttributeName);
  return f ? *f : Font{};
}

// Every inline tag with a style of its own, and what it must give; the test
// fails when a rule is added to the table without a case here.
TEST(HTMLImport, EveryStyledTagOfTheTable) {
  struct Case {
    std::string_view tag;
    std::function<bool(const Attributes&)> holds;
  };
  auto bold = [](const Attributes& a) { return a.get<Font>(NSFontAttributeName)->bold; };
  auto italic = [](const Attributes& a) { return a.get<Font>(NSFontAttributeName)->italic; };
  auto underline = [](const Attributes& a) { return a.contains(NSUnderlineStyleAttributeName); };
  auto strike = [](const Attributes& a) { return a.contains(NSStrikethroughStyleAttributeName); };
  auto mono = [](const Attributes& a) { return a.get<Font>(NSFontAttributeName)->name == u"Courier"; };
  // Plain text has to fail this test as well as the "more than 12" of <big>, which pins its size
  // at exactly 12 points.
  auto smaller = [](const Attributes& a) { return a.get<Font>(NSFontAttributeName)->pointSize < 12; };
  // Makes the test for one direction, 1 for up and -1 for down. The number is captured by value,
  // as the inner function outlives this call. A shifted baseline is not enough: the font must
  // shrink as well.
  auto script = [](std::int64_t s) {
    return [s](const Attributes& a) {
      auto* v = a.get<std::int64_t>(NSSuperscriptAttributeName);
      return v && *v == s && a.get<Font>(NSFontAttributeName)->pointSize < 12;
    };
  };
  const std::vector<Case> cases = {
      {"b", bold},        {"strong", bold},    {"i", italic},    {"em", italic},
      {"cite", italic},   {"var", italic},     {"dfn", italic},  {"u", underline},
      {"ins", underline}, {"s", strike},       {"strike", strike}, {"del", strike},
      {"sup", script(1)}, {"sub", script(-1)}, {"small", smaller},
      {"big", [](const Attributes& a) { return a.get<Font>(NSFontAttributeName)->pointSize > 12; }},
      {"mark", [](const Attributes& a) { return a.get<Color>(NSBackgroundColorAttributeName) != nullptr; }},
      {"code", mono},     {"tt", mono},        {"kbd", mono},    {"samp", mono},
  };
  // Holding views is enough here, because the tags are string literals and last as long as the
  // program.
  std::set<std::string_view> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag));
    covered.insert(c.tag);
    // Unstyled text stands on both sides of the element, so a style that begins too early or runs
    // on past the end tag has somewhere to show.
    const std::string html = "plain <" + std::string(c.tag) + ">marked</" + std::string(c.tag) + "> plain";
    AttributedText t = loadHTML(html);
    EXPECT_EQ(t.string(), u"plain marked plain");
    EXPECT_TRUE(c.holds(attributesOver(t, u"marked")));
    // Without this a predicate that holds for any text would pass, and the case would prove
    // nothing about its tag.
    EXPECT_FALSE(c.holds(attributesOver(t, u"plain")));
  }
  for (const HTMLTagRule& rule : htmlTagRules()) {
    // Block tags, and inline tags whose rule has no CSS, are not asked for here.
    if (rule.display == HTMLDisplay::Inline && !rule.css.empty()) {
      EXPECT_TRUE(covered.count(rule.tag)) << "no case for <" << rule.tag << ">";
    }
  }
}

// Every CSS property the import understands, in a style attribute.
TEST(HTMLImport, EveryStyleProperty) {
  struct Case {
    // The property the case counts for in the coverage check below, even where the HTML reaches it
    // through an attribute, as <font color> does for color and <div align> for text-align.
    std::string_view property;
    std::string_view html;
    std::function<bool(const Attributes&)> holds;
  };
  // Channels are compared within 0.01 because they are fractions: the byte 128 becomes 128 / 255,
  // about 0.502, which need not match to the last digit. A missing color fails the test and is not
  // read as black.
  auto color = [](std::string_view name, Color want) {
    return [name, want](const Attributes& a) {
      auto* c = a.get<Color>(name);
      return c && std::abs(c->red - want.red) < 0.01 && std::abs(c->green - want.green) < 0.01 &&
             std::abs(c->blue - want.blue) < 0.01;
    };
  };
  auto font = [](const Attributes& a) { return *a.get<Font>(NSFontAttributeName); };
  // Text with no paragraph style is judged by a default one, so a case such as the margin fails on
  // its number and not on a null pointer.
  auto paragraph = [](const Attributes& a) {
    auto* p = a.get<ParagraphStyle>(NSParagraphStyleAttributeName);
    return p ? *p : ParagraphStyle{};
  };
  // Lengths come out in points: 20px is 20 * 0.75 = 15, 1in is 72, and two nested paddings of 8pt
  // add up to 16. Relative sizes multiply: 150% of 12 is 18, and 2em of that is 36. Cases that
  // always answer true only mark their property as covered; what they do to the text is checked
  // after the loop.
  const std::vector<Case> cases = {
      {"color", "<span style='color: #f00'>x</span>", color(NSForegroundColorAttributeName, {1, 0, 0})},
      {"color", "<span style='COLOR: rgb(0, 128, 255) !important'>x</span>",
       color(NSForegroundColorAttributeName, {0, 128 / 255.0, 1})},
      {"color", "<font color=008000>x</font>", color(NSForegroundColorAttributeName, {0, 128 / 255.0, 0})},
      {"background-color", "<span style='background-color: yellow'>x</span>",
       color(NSBackgroundColorAttributeName, {1, 1, 0})},
      {"background", "<span style='background: #0000ff url(x.png) no-repeat'>x</span>",
       color(NSBackgroundColorAttributeName, {0, 0, 1})},
      {"font-family", "<span style=\"font-family: 'Courier New', monospace\">x</span>",
       [&](const Attributes& a) { return font(a).name == u"Courier New"; }},
      {"font-family", "<font face='sans-serif'>x</font>",
       [&](const Attributes& a) { return font(a).name == u"Helvetica"; }},
      {"font-size", "<span style='font-size: 20px'>x</span>",
       [&](const Attributes& a) { return font(a).pointSize == 15; }},
      {"font-size", "<span style='font-size: 150%'><span style='font-size: 2em'>x</span></span>",
       [&](const Attributes& a) { return font(a).pointSize == 36; }},
      {"font-size", "<font size=7>x</font>", [&](const Attributes& a) { return font(a).pointSize == 36; }},
      {"font-weight", "<span style='font-weight: 700'>x</span>", [&](const Attributes& a) { return font(a).bold; }},
      {"font-weight", "<b><span style='font-weight: normal'>x</span></b>",
       [&](const Attributes& a) { return !font(a).bold; }},
      {"font-style", "<span style='font-style: oblique'>x</span>", [&](const Attributes& a) { return font(a).italic; }},
      {"text-decoration", "<span style='text-decoration: underline line-through'>x</span>",
       [](const Attributes& a) {
         return a.contains(NSUnderlineStyleAttributeName) && a.contains(NSStrikethroughStyleAttributeName);
       }},
      {"text-decoration-line", "<u><span style='text-decoration-line: none'>x</span></u>",
       [](const Attributes& a) { return !a.contains(NSUnderlineStyleAttributeName); }},
      {"text-align", "<p style='text-align: center'>x</p>",
       [&](const Attributes& a) { return paragraph(a).alignment == TextAlignment::Center; }},
      {"text-align", "<div align=right>x</div>",
       [&](const Attributes& a) { return paragraph(a).alignment == TextAlignment::Right; }},
      {"vertical-align", "<span style='vertical-align: super'>x</span>",
       [](const Attributes& a) { return a.get<std::int64_t>(NSSuperscriptAttributeName) != nullptr; }},
      {"white-space", "<div style='white-space: pre'>x</div>", [](const Attributes&) { return true; }},
      {"margin-left", "<div style='margin-left: 1in'>x</div>",
       [&](const Attributes& a) { return paragraph(a).headIndent == 72; }},
      {"padding-left", "<div style='padding-left: 8pt'><div style='padding-left: 8pt'>x</div></div>",
       [&](const Attributes& a) { return paragraph(a).headIndent == 16; }},
      {"list-style-type", "<ul style='list-style-type: square'><li>x</li></ul>",
       [](const Attributes&) { return true; }},
      {"display", "<span style='display: none'>hidden</span>x", [](const Attributes&) { return true; }},
  };
  std::set<std::string_view> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.html));
    covered.insert(c.property);
    AttributedText t = loadHTML(c.html);
    // The first "x" in the text is the one examined, so nothing shown before it may contain that
    // letter. In the list case it comes after the marker.
    const std::size_t at = t.string().find(u'x');
    ASSERT_NE(at, std::u16string::npos) << utf8FromUtf16(t.string());
    EXPECT_TRUE(c.holds(t.attributesAtIndex(at)));
  }
  // Runs the check the other way round: a property added to the import fails here until a case
  // names it.
  for (std::string_view p : htmlStyleProperties()) EXPECT_TRUE(covered.count(p)) << "no case for " << p;

  // The ones whose effect is on the text rather than the attributes.
  EXPECT_EQ(textOf("<div style='white-space: pre'>a   b\n c</div>"), u"a   b\n c");
  EXPECT_EQ(textOf("<ul style='list-style-type: square'><li>x</li></ul>"), u"\u25AA\tx");
  // The hidden words must leave nothing behind, not even a blank before the "x".
  EXPECT_EQ(textOf("<span style='display: none'>hidden</span>x"), u"x");
  // Declarations the import does not know, or cannot read, change nothing.
  AttributedText odd = loadHTML("<span style='colour: red; font-size: huge; color: #12; -html-font-size: 7'>x</span>");
  // An unknown name, a size and a color that cannot be read, and -html-font-size must each leave
  // no trace, so the span ends up equal to bare text in every attribute.
  EXPECT_EQ(odd.attributesAtIndex(0), loadHTML("x").attributesAtIndex(0));
}

// Line ends stand between blocks, so the last block has none and several blocks closing together
// give just one. A <br> is U+2028 and not a line end, and a TAB separates the cells of a row.
// Markers follow the item's number: value=26 under type=A gives Z, and the next item, 27, becomes
// AA.
TEST(HTMLImport, BlocksListsAndTables) {
  struct Case {
    const char* name;
    std::string_view html;
    std::u16string_view want;
  } cases[] = {
      {"paragraphs", "<p>one</p><p>two</p>", u"one\ntwo"},
      {"blocks inside blocks give one line end", "<div><div><p>one</p></div></div><div>two</div>", u"one\ntwo"},
      {"white space collapses and is trimmed at line ends", "<p>  a \n\t b  </p>  <p> c </p>", u"a b\nc"},
      {"a space at an element boundary is kept once", "a <b> b </b> c", u"a b c"},
      {"a line break", "one<br>two<br/>three", u"one\u2028two\u2028three"},
      {"an empty line of its own", "<div>a</div><div><br></div><div>b</div>", u"a\n\u2028b"},
      {"headings", "<h1>Title</h1>text", u"Title\ntext"},
      {"a bullet list", "<ul><li>one</li><li> two </li></ul>", u"\u2022\tone\n\u2022\ttwo"},
      {"a nested list", "<ul><li>a<ul><li>b<ul><li>c</li></ul></li></ul></li></ul>",
       u"\u2022\ta\n\u25E6\tb\n\u25AA\tc"},
      {"numbers", "<ol><li>a</li><li>b</li></ol>", u"1.\ta\n2.\tb"},
      {"numbers from a start, in roman", "<ol start=4 type=i><li>a</li><li>b</li></ol>", u"iv.\ta\nv.\tb"},
      {"letters and a value", "<ol type=A><li>a</li><li value=26>b</li><li>c</li></ol>", u"A.\ta\nZ.\tb\nAA.\tc"},
      {"an empty item", "<ul><li></li><li>b</li></ul>", u"\u2022\t\n\u2022\tb"},
      {"a table", "<table><tr><th>h1</th><th>h2</th></tr><tr><td>a</td><td><p>b</p></td></tr></table>after",
       u"h1\th2\na\tb\nafter"},
      {"an empty last cell", "<table><tr><td>a</td><td></td></tr><tr><td>c</td></tr></table>", u"a\t\nc"},
      {"rows without end tags", "<table><tr><td>a<td>b<tr><td>c<td>d</table>", u"a\tb\nc\td"},
      {"a table in a cell", "<table><tr><td>a</td><td><table><tr><td>x</td><td>y</td></tr></table></td></tr></table>",
       u"a\tx\ty"},
      {"preformatted text keeps its spaces and lines", "<pre>\n  a  b\n\tc</pre>", u"  a  b\n\tc"},
      {"mis-nesting as a browser builds it", "<b>1<p>2</b>3</p>", u"1\n23"},
      {"scripts, styles and the head are left out",
       "<head><title>T</title><style>p{}</style></head><script>x()</script><p>shown</p><template>no</template>",
       u"shown"},
      {"the hidden attribute", "<p hidden>no</p><p>yes</p>", u"yes"},
      {"character references", "&amp;&lt;&eacute;&#x1F600;&#233;&nbsp;&bogus;", u"&<\u00E9\U0001F600\u00E9\u00A0&bogus;"},
      {"an image without source shows its alt text", "a <img alt='[logo]'> b", u"a [logo] b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8FromUtf16(textOf(c.html)), utf8FromUtf16(c.want));
  }
}

TEST(HTMLImport, BlockStyles) {
  AttributedText t = loadHTML(
      "<h1>Big</h1><h6>Tiny</h6><pre>code</pre><blockquote>said<blockquote>again</blockquote></blockquote>"
      "<ul><li>item</li></ul><center>mid</center><b>1<p>2</b>3</p>");
  // Twice the 12 points of plain text.
  EXPECT_EQ(fontOver(t, u"Big").pointSize, 24);
  EXPECT_TRUE(fontOver(t, u"Big").bold);
  EXPECT_LT(fontOver(t, u"Tiny").pointSize, 12);
  EXPECT_EQ(fontOver(t, u"code").name, u"Courier");
  // Text without a paragraph style counts as not indented, which is what a heading is expected to
  // be.
  auto indent = [&](std::u16string_view s) {
    const Attributes a = attributesOver(t, s);
    const ParagraphStyle* p = a.get<ParagraphStyle>(NSParagraphStyleAttributeName);
    return p ? p->headIndent : 0.0;
  };
  // Each blockquote adds 30 points, so the inner one stands at 60. One list level is worth 30 too.
  EXPECT_EQ(indent(u"said"), 30);
  EXPECT_EQ(indent(u"again"), 60);
  EXPECT_EQ(indent(u"item"), 30);
  EXPECT_EQ(indent(u"Big"), 0);
  EXPECT_EQ(attributesOver(t, u"mid").get<ParagraphStyle>(NSParagraphStyleAttributeName)->alignment,
            TextAlignment::Center);
  EXPECT_TRUE(fontOver(t, u"1").bold);
  // In the mis-nested <b>1<p>2</b>3</p>, the bold that began outside the paragraph still covers
  // "2" inside it and stops at </b>, so "3" is plain although it shares the paragraph with "2".
  EXPECT_TRUE(fontOver(t, u"2").bold);
  EXPECT_FALSE(fontOver(t, u"3").bold);
}

TEST(HTMLImport, LinksResolveAgainstTheBase) {
  HTMLImportOptions options;
  options.baseURL = "https://example.org/docs/guide/index.html";
  AttributedText t = loadHTML(
      "<a href='../faq.html#top'>faq</a> <a href='/'>root</a> <a href='mailto:a@b.c'>mail</a> <a>none</a> "
      "<a href='https://other.example/x?a=1&amp;b=2'>other</a>",
      options);
  // The address is returned by value because l points into the local a. "(none)" tells an anchor
  // that has no link from one whose address came out wrong.
  auto link = [&](std::u16string_view s) -> std::u16string {
    const Attributes a = attributesOver(t, s);
    const Link* l = a.get<Link>(NSLinkAttributeName);
    return l ? l->url : u"(none)";
  };
  // The last segment of the base, index.html, is dropped first, which leaves /docs/guide/; the
  // ".." then goes up to /docs/, and the fragment is kept.
  EXPECT_EQ(link(u"faq"), u"https://example.org/docs/faq.html#top");
  EXPECT_EQ(link(u"root"), u"https://example.org/");
  EXPECT_EQ(link(u"mail"), u"mailto:a@b.c");
  EXPECT_EQ(link(u"none"), u"(none)");
  // The reference in the attribute is decoded before the address is used, so "&amp;" arrives as a
  // plain "&".
  EXPECT_EQ(link(u"other"), u"https://other.example/x?a=1&b=2");

  // The document's <base> counts; without any base, a link stays as written.
  AttributedText based = loadHTML("<head><base href='https://b.example/x/'></head><a href='y'>y</a>", options);
  // The options still carry the caller's base, so this host can only come from the document: its
  // own <base> wins over the one passed in.
  EXPECT_EQ(attributesOver(based, u"y").get<Link>(NSLinkAttributeName)->url, u"https://b.example/x/y");
  // Characters a reference may not hold are percent-encoded first, as
  // browsers do.
  AttributedText cyrillic = loadHTML("<a href='\xD0\xB6 1.html'>zh</a>", options);
  // One Cyrillic letter is the two UTF-8 bytes D0 B6 and becomes %D0%B6, and the blank inside
  // becomes %20. Characters that are allowed, such as those of "1.html", stay as they are.
  EXPECT_EQ(attributesOver(cyrillic, u"zh").get<Link>(NSLinkAttributeName)->url,
            u"https://example.org/docs/guide/%D0%B6%201.html");
  AttributedText bare = loadHTML("<a href=' maps/pier.html '>pier</a>");
  // Blanks around the reference are removed even though there is no base to resolve it against.
  EXPECT_EQ(attributesOver(bare, u"pier").get<Link>(NSLinkAttributeName)->url, u"maps/pier.html");
}

TEST(HTMLImport, CharsetsAsDeclared) {
  const std::string cp1251 = "<meta charset=windows-1251><p>\xC6\xF3\xEA</p>";  // "Жук"
  // The charset name has quotes of its own inside the quoted content attribute, and they must not
  // become part of the name.
  const std::string equiv = "<meta http-equiv='Content-Type' content='text/html; charset=\"koi8-r\"'>\xF6\xD5\xCB";
  // Together the cases fix the order of choice: a byte-order mark, then the caller's encoding,
  // then a meta charset that is known, then UTF-8 if the bytes are valid, else windows-1252. The
  // UTF-16 input gives its length, 10, because it holds zero bytes, at which a string built from
  // the bare literal would end.
  struct Case {
    const char* name;
    std::string html;
    std::optional<std::string> callerEncoding;
    std::u16string want;
    // The name reported back is that of the encoding really used, not the one declared: latin1 is
    // reported as windows-1252, and a meta claiming utf-16 in a document readable as ASCII as
    // utf-8.
    std::string encoding;
  } cases[] = {
      {"meta charset", cp1251, std::nullopt, u"Жук", "windows-1251"},
      {"http-equiv", equiv, std::nullopt, u"Жук", "koi8-r"},
      {"the caller's encoding comes first", cp1251, "koi8-r", u"фСЙ", "koi8-r"},
      {"a byte-order mark beats all", "\xEF\xBB\xBF<meta charset=windows-1251>\xC3\xA9", "koi8-r", u"é", "utf-8"},
      {"UTF-16 with its mark", std::string("\xFF\xFE<\0p\0>\0\x16\x04", 10), std::nullopt, u"Ж", "utf-16le"},
      {"undeclared UTF-8", "caf\xC3\xA9", std::nullopt, u"café", "utf-8"},
      {"undeclared and not UTF-8: windows-1252", "caf\xE9 \x80", std::nullopt, u"café €", "windows-1252"},
      {"latin1 means windows-1252", "<meta charset=latin1>\x80", std::nullopt, u"€", "windows-1252"},
      {"a meta that says UTF-16 in ASCII", "<meta charset=utf-16>\xC3\xA9", std::nullopt, u"é", "utf-8"},
      {"an unknown meta charset is ignored", "<meta charset=x-nothing>\xC3\xA9", std::nullopt, u"é", "utf-8"},
      {"bytes the charset lacks become U+FFFD", "<meta charset=utf-8>a\xFF" "b", std::nullopt, u"a\uFFFDb", "utf-8"},
  };
  // A new options object and a new info for each case, so an encoding chosen or reported by one
  // cannot reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HTMLImportOptions options;
    options.textEncodingName = c.callerEncoding;
    DocumentAttributes info;
    auto t = initWithHTML(c.html, options, &info);
    ASSERT_TRUE(t);
    EXPECT_EQ(utf8FromUtf16(t->string()), utf8FromUtf16(c.want));
    EXPECT_EQ(info["CharacterEncoding"], c.encoding);
    EXPECT_EQ(info["DocumentType"], "NSHTML");
  }
  HTMLImportOptions unknown;
  unknown.textEncodingName = "no-such-encoding";
  // An unknown name from the caller gives no text at all, whereas an unknown meta charset is
  // passed over: the document's claim is a hint, the caller's is a demand.
  EXPECT_FALSE(initWithHTML("abc", unknown));

  DocumentAttributes info;
  ASSERT_TRUE(initWithHTML("<title> Tide  Table </title>x", {}, &info));
  // Blanks at the ends of the title go, but the two inside stay: white space is not collapsed here
  // as it is in the text.
  EXPECT_EQ(info["Title"], "Tide  Table");
}

// A resource delegate that refuses what it is told to and records the rest.
class Recorder : public HTMLResourceLoadDelegate {
 public:
  explicit Recorder(bool allow) : allow_(allow) {}
  // The address is recorded before the answer is given, so a refusal leaves a trace too, and a
  // test can tell "asked and refused" from "never asked". A string is stored instead of the view,
  // which need not stay valid after the call.
  bool shouldLoadResource(std::string_view url) override {
    asked.emplace_back(url);
    return allow_;
  }
  std::vector<std::string> asked;

 private:
  bool allow_;
};

TEST(HTMLImport, ImagesOnlyFromDataOrBelowTheBaseFolder) {
  ScratchFolder dir;
  const fs::path page = dir.path() / "page";
  fs::create_directories(page / "img");
  const std::string png = readBytes(fs::path(QUILLORA_TEST_FIXTURES) / "images" / "alpha.png");
  // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
  // is complete before any import reads it.
  std::ofstream(page / "img" / "dot.png", std::ios::binary) << png;
  std::ofstream(dir.path() / "secret.png", std::ios::binary) << png;
  // The link lies in the page's folder while its target lies outside, so looking at the path's
  // text alone would accept it. Only the place it leads to shows that it must be refused.
  fs::create_symlink(dir.path() / "secret.png", page / "img" / "link.png");

  HTMLImportOptions options;
  // The page itself is never written. The base only has to name a file in the folder, and the
  // folder is what decides which images may be read.
  options.baseURL = "file://" + (page / "index.html").string();
  // Gives a copy of the first attachment found, so it stays usable after the text is gone; the
  // size checks below pass a temporary text. No attachment gives nullopt.
  auto attachmentOf = [](const AttributedText& t) -> std::optional<Attachment> {
    for (std::size_t i = 0; i < t.length(); ++i)
      if (auto* a = t.attributesAtIndex(i).get<Attachment>(NSAttachmentAttributeName)) return *a;
    return std::nullopt;
  };
  {
    // The line end after an image carries no image itself.
    AttributedText block = loadHTML("<p><img src='img/dot.png'></p><p>b</p>", options);
    EXPECT_EQ(block.string(), u"\uFFFC\nb");
    EXPECT_FALSE(block.attributesAtIndex(1).contains(NSAttachmentAttributeName));
  }
  {
    AttributedText t = loadHTML("a<img src='img/dot.png' alt='dot'>b", options);
    // The image takes up exactly one character, U+FFFC, and its alt text is not shown when it
    // loads.
    EXPECT_EQ(t.string(), u"a\uFFFCb");
    auto a = attachmentOf(t);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->fileName, "dot.png");
    EXPECT_EQ(*a->contents, png);
  }
  {
    AttributedText t = loadHTML("<img src='data:image/png;base64,iVBORw0KGgo='>");
    auto a = attachmentOf(t);
    ASSERT_TRUE(a);
    // A data URI carries no file name, so one is made up from "image" and an extension.
    EXPECT_EQ(a->fileName, "image.png");
    EXPECT_EQ(*a->contents, std::string("\x89PNG\r\n\x1A\n"));
    // As pages write it: wrapped, and in the URL alphabet ("_" for "/").
    AttributedText wrapped = loadHTML("<img src='data:image/png;base64,iVBO\n RwAK_w=='>");
    ASSERT_TRUE(attachmentOf(wrapped));
    // The line end and blank in the middle are skipped: iVBO gives 89 50 4E, RwAK gives 47 00 0A
    // and _w== gives FF. The length 7 is spelled out because of the zero byte.
    EXPECT_EQ(*attachmentOf(wrapped)->contents, std::string("\x89PNG\0\n\xFF", 7));
    // Named by what the bytes are, not by what the URI says.
    AttributedText jpeg = loadHTML("<img src='data:image/png,%FF%D8%FF%E0'>");
    ASSERT_TRUE(attachmentOf(jpeg));
    // The URI says PNG, but the bytes begin FF D8 FF as a JPEG does. They also arrive
    // percent-encoded and not as base64, so both ways of writing data are read.
    EXPECT_EQ(attachmentOf(jpeg)->fileName, "image.jpg");
    // The size the page shows it at, in points; a side alone or a
    // percentage leaves it to the file.
    struct Size {
      const char* attributes;
      double width, height;
    } sizes[] = {{"width=32 height='16'", 24, 12}, {"width=32", 0, 0}, {"width='50%' height=10", 0, 0},
                 {"width=0 height=10", 0, 0}};
    for (const Size& size : sizes) {
      SCOPED_TRACE(size.attributes);
      auto shown = attachmentOf(loadHTML(std::string("<img src='data:image/png;base64,iVBORw0KGgo=' ") +
                                     size.attributes + ">"));
      ASSERT_TRUE(shown);
      // Pixels turn into points at 3/4: 32 gives 24 and 16 gives 12. In the other rows 0 by 0
      // means no size was taken from the page; a usable side is dropped along with the one that is
      // missing, zero or a percentage.
      EXPECT_EQ(shown->displayWidth, size.width);
      EXPECT_EQ(shown->displayHeight, size.height);
    }
  }
  struct Refused {
    const char* name;
    // What counts is where a source ends up, not how it is written. "img/%2e%2e/%2e%2e/secret.png"
    // decodes to img/../../secret.png, which from the page's folder is the same file as
    // ../secret.png.
    std::string src;
  } refused[] = {
      {"outside the folder", "../secret.png"},
      {"an absolute path outside", "file://" + (dir.path() / "secret.png").string()},
      {"a link inside that leads outside", "img/link.png"},
      {"percent-encoded dots", "img/%2e%2e/%2e%2e/secret.png"},
      {"the network", "https://example.org/dot.png"},
      {"a missing file", "img/none.png"},
      {"a folder", "img"},
      {"data that is no image", "data:text/html,<b>x</b>"},
      {"broken base64", "data:image/png;base64,%%%"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    AttributedText t = loadHTML("<img src='" + r.src + "' alt='alt'>", options);
    // The alt text takes the image's place with no U+FFFC left beside it, so a reader still learns
    // what was meant to be there.
    EXPECT_EQ(t.string(), u"alt");
    EXPECT_FALSE(attachmentOf(t));
  }
  // No base URL, or one on the network: no file is read at all.
  EXPECT_EQ(textOf("<img src='file://" + (page / "img" / "dot.png").string() + "' alt='alt'>"), u"alt");
  HTMLImportOptions web;
  web.baseURL = "https://example.org/";
  // The same relative source loaded under the file base, so it is the network base that keeps the
  // file from being read.
  EXPECT_EQ(textOf("<img src='img/dot.png' alt='alt'>", web), u"alt");

  // The delegate is asked first, with the absolute URL, and may refuse.
  Recorder no(false);
  // The options hold only a pointer, so the delegate has to live as long as imports use them.
  options.resourceLoadDelegate = &no;
  EXPECT_EQ(textOf("<img src='img/dot.png' alt='alt'>", options), u"alt");
  // Exactly one question for one image. This is an ASSERT because the next line reads the first
  // entry.
  ASSERT_EQ(no.asked.size(), 1u);
  EXPECT_EQ(no.asked[0], "file://" + (page / "img" / "dot.png").string());
}

// Given an opening tag with no end tag, it builds nesting: "<b>" 100,000 times is 300,000 bytes
// and as many open elements.
std::string repeated(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

struct HostileCase {
  const char* name;
  std::string html;
  // Needs to be only part of the text, as markers or line ends of the surrounding elements may
  // come with it.
  std::u16string_view contains;
};

// Test names show the case, not its bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// One test per input, so that each stays short under the sanitizers.
class HTMLHostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HTMLHostileInput, LoadsWithItsText) {
  // Called directly so that an absent text can be told from one that lacks the words.
  auto t = initWithHTML(GetParam().html);
  ASSERT_TRUE(t);
  // A failure prints no more than the first 200 units, because some of these texts can be very
  // long.
  EXPECT_NE(t->string().find(GetParam().contains), std::u16string::npos)
      << utf8FromUtf16(t->string().substr(0, 200));
}

// The function at the end turns each case's name into part of the test's name, so names must be
// unique and made of letters, digits and underscores, as GoogleTest demands. The cut inputs must
// keep what came before the cut: "abcde" although neither <b> nor <a> is ever closed, and "&am" as
// written because it never became a reference.
INSTANTIATE_TEST_SUITE_P(
    Inputs, HTMLHostileInput,
    ::testing::Values(
        HostileCase{"OpenDivs", repeated("<div>", 100000) + "deep" + repeated("</div>", 100000) + "after",
                    u"deep\nafter"},
        HostileCase{"OpenBoldTags", repeated("<b>", 100000) + "deep", u"deep"},
        HostileCase{"NestedTables", repeated("<table><tr><td>", 100000) + "deep", u"deep"},
        HostileCase{"NestedLists", repeated("<ul><li>", 100000) + "deep", u"deep"},
        HostileCase{"UnclosedLinks", repeated("<a href=x>", 100000) + "deep", u"deep"},
        HostileCase{"Fonts", repeated("<font size=2>", 100000) + "deep", u"deep"},
        HostileCase{"GiantAttribute", "<p title=\"" + std::string(4 << 20, 'a') + "\">giant</p>", u"giant"},
        HostileCase{"CutInATag", "<p>abc<b>de<a href=\"x", u"abcde"},
        HostileCase{"CutInAReference", "<p>a &am", u"a &am"},
        HostileCase{"CommentNeverEnds", "a<!-- b", u"a"},
        HostileCase{"OnlyADoctype", "<!DOCTYPE html>", u""},
        HostileCase{"Nothing", "", u""},
        HostileCase{"BinaryNoise", std::string("\0\xFF<\x01>\x80<b\0>", 10), u""}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// ` a0="v" a1="v" ...`: `count` distinct attributes in every way of writing one.
std::string attributes(std::size_t count, std::size_t from = 0) {
  // The last form has a ">" inside quotes, so a scan that ends the tag at the first ">" would stop
  // too early. Others have no value at all, or blanks around the "=".
  static constexpr const char* kForms[] = {"=\"v\"", "='v'", "=v", "", " = \"v\"", "=\"\"", "=\"a>b\""};
  std::string out;
  // The seven forms take turns by number, so attributes(3) gives a0="v", a1='v' and a2=v. Starting
  // from another number gives names that do not clash with those of an earlier call.
  for (std::size_t i = from; i < from + count; ++i) out += " a" + std::to_string(i) + kForms[i % std::size(kForms)];
  return out;
}

// Elements with a great many attributes, which gumbo compares pairwise: the
// import ends well inside a timeout that the pairwise work would overrun
// many times (200,000 attributes of one element took most of a minute).
TEST(HTMLImport, ManyAttributesFinishWithinTheTimeout) {
  HTMLImportOptions options;
  // Counted in seconds. Running over it makes the import answer with no text, so the ASSERT in the
  // loop is what catches slow work; no time is measured here.
  options.timeout = std::chrono::duration<double>(20);
  struct Case {
    const char* name;
    std::string html;
    std::u16string_view text;
  } cases[] = {
      {"one element", "<p" + attributes(200000) + ">hello</p>after", u"hello\nafter"},
      {"an end tag", "<p>hello</p" + attributes(200000) + ">after", u"hello\nafter"},
      {"body tags merging", "<body" + attributes(300) + ">" + [] {
         std::string more;  // each <body> adds its own names to the first one's
         // With the first tag's 300 names, the 599 further tags bring the one body element to 600
         // * 300 = 180,000 distinct names, though no single tag has more than 300.
         for (std::size_t i = 1; i < 600; ++i) more += "<body" + attributes(300, i * 300) + ">";
         return more;
       }() + "body text",
       u"body text"},
      {"a raw-text element", "<title" + attributes(200000) + ">t</title><p>seen</p>", u"seen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<AttributedText> t = initWithHTML(c.html, options);
    ASSERT_TRUE(t);
    EXPECT_NE(t->string().find(c.text), std::u16string::npos) << utf8FromUtf16(t->string().substr(0, 200));
  }
}

// The first kHTMLMaxAttributes attributes are kept, with what they mean;
// later ones are left out, and the tag still ends where it ends.
TEST(HTMLImport, AnElementKeepsItsFirstAttributes) {
  // The values lie on both sides of the bound. With kHTMLMaxAttributes - 1 before it, the href is
  // the last attribute kept; with kHTMLMaxAttributes it is the first left out.
  for (const std::size_t before : {kHTMLMaxAttributes - 2, kHTMLMaxAttributes - 1, kHTMLMaxAttributes,
                                   kHTMLMaxAttributes + 5}) {
    for (const char* end : {">", "/>", " >", " / >"}) {
      SCOPED_TRACE(::testing::Message() << before << " attributes before the link, tag end " << end);
      AttributedText t = loadHTML("<a" + attributes(before) + " href=\"https://example.org/\"" + attributes(3, before) +
                              end + "x</a>y");
      // Both letters must survive whichever way the tag ends: a tag ended too early would spill
      // attributes into the text, and one ended too late would swallow the "x".
      ASSERT_EQ(t.string(), u"xy");
      const Link* link = t.attributesAtIndex(0).get<Link>(NSLinkAttributeName);
      if (before < kHTMLMaxAttributes) {
        ASSERT_TRUE(link);
        EXPECT_EQ(link->url, u"https://example.org/");
      } else {
        // Leaving out the href leaves an anchor without a link; its text is still there, as
        // checked above.
        EXPECT_FALSE(link);
      }
    }
  }
  // The attributes of every <body> count together: a second one's style
  // still reaches the first within the bound.
  AttributedText merged = loadHTML("<body><body style=\"color: red\"" + attributes(3) + ">x");
  // The first <body> has no attributes, so the color can only have come from the second.
  EXPECT_TRUE(merged.attributesAtIndex(0).get<Color>(NSForegroundColorAttributeName));
}

TEST(HTMLImport, WithinTheDepthLimitNothingIsDropped) {
  // At 400 open elements the style must still reach the text. The hostile inputs, with 100,000,
  // are asked only for their words.
  AttributedText kept = loadHTML(repeated("<i>", 400) + "x");
  EXPECT_TRUE(kept.attributesAtIndex(0).get<Font>(NSFontAttributeName)->italic);
}

// A text node far longer than the pieces it is decoded in: multi-byte
// characters and runs of white space fall on every kind of cut.
TEST(HTMLImport, LongTextNodesKeepTheirWhiteSpaceRules) {
  // Characters of one, two, three and four UTF-8 bytes, so a cut at some byte count can land
  // inside each length of sequence.
  const char* words[] = {"a", "\xC3\xA9t\xC3\xA9", "\xE4\xBD\xA0\xE5\xA5\xBD", "\xF0\x9F\x98\x80", "word"};
  const char* blanks[] = {" ", "\n", "  \t ", "\r\n\n"};
  // A fixed seed makes the same source on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  // The text begins with a word, and every round adds blanks and then a word, so no white space
  // stands at either end. The expected text therefore needs no trimming.
  std::string source = "w", collapsed = "w";
  while (source.size() < 400000) {
    const char* blank = blanks[rng() % 4];
    const char* word = words[rng() % 5];
    source.append(blank).append(word);
    // Whatever run of blanks was chosen, the rule for normal text makes it a single one.
    collapsed.append(" ").append(word);
  }
  EXPECT_EQ(textOf("<p>" + source + "</p>"), utf16FromUtf8(collapsed));
  std::string pre = source;
  // Even preformatted text has its CR LF pairs read as LF. Erasing the CR puts the LF at the same
  // position, and the search goes on from there: "\r\n\n" ends up as "\n\n", with both line ends
  // kept.
  for (std::size_t at = pre.find("\r\n"); at != std::string::npos; at = pre.find("\r\n", at)) pre.erase(at, 1);
  EXPECT_EQ(textOf("<pre>" + source + "</pre>"), utf16FromUtf8(pre));
}

// The form that takes the document reads it in place where it can; the
// result is the same in every encoding.
TEST(HTMLImport, OwnedDocumentsReadLikeViewedOnes) {
  const std::string documents[] = {
      "<p>plain <b>bold</b></p>",
      "\xEF\xBB\xBF<p>after a byte-order mark \xC3\xA9</p>",
      "<meta charset=\"windows-1252\"><p>caf\xE9</p>",
      "<p>not UTF-8: caf\xE9</p>",
      std::string("\xFF\xFE<\0p\0>\0x\0", 10),
      "",
  };
  // ASCII and UTF-8 documents stand beside some in windows-1252 and UTF-16, which have to be
  // converted, so the two forms are compared on both kinds.
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    std::optional<AttributedText> viewed = initWithHTML(document);
    std::optional<AttributedText> owned = initWithOwnedHTML(document);
    ASSERT_TRUE(viewed && owned);
    // Compares the attributes along with the characters.
    EXPECT_EQ(*owned, *viewed);
  }
}

TEST(HTMLImport, ATimeoutThatHasPassedAnswersNone) {
  HTMLImportOptions options;
  options.timeout = std::chrono::duration<double>(-1);
  EXPECT_FALSE(initWithHTML("<p>late</p>", options));
  // Not-a-number compares false with everything, so a plain "elapsed is more than the limit" would
  // never be true and the import would run without a bound. It has to count as passed.
  options.timeout = std::chrono::duration<double>(std::nan(""));
  EXPECT_FALSE(initWithHTML("<p>late</p>", options));
  // So many seconds do not fit a clock that counts in 64-bit ticks, so a plain conversion could
  // turn a far date into one already past.
  options.timeout = std::chrono::duration<double>(1e300);  // far away is fine
  EXPECT_TRUE(initWithHTML("<p>late</p>", options));
}

// LibreOffice shows the same text for the three documents, and reads our
// result, written as RTF, with the same bold, italic and links.
class HTMLAgainstLibreOffice : public ::testing::Test {
 protected:
  // Converts the files in one run of LibreOffice (each run costs seconds).
  std::vector<std::string> libreOffice(const std::vector<fs::path>& in, const std::string& format,
                                       const std::string& extension) {
    const fs::path out = testing::convertWithLibreOffice(dir_.path(), in, format);
    std::vector<std::string> results;
    // Results come back in the order of the input, each found by its file's stem and the new
    // extension. Two inputs with the same stem would therefore read the same output.
    for (const fs::path& p : in) results.push_back(readBytes(out / (p.stem().string() + "." + extension)));
    return results;
  }

  // Every run of white space (line ends, TABs, no-break and line separators,
  // a byte-order mark) as one blank.
  static std::string words(std::u16string_view text) {
    std::string out;
    bool blank = false;
    for (char16_t c : text) {
      const bool white = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\u00A0' ||
                         c == u'\u2028' || c == u'\u2029' || c == u'\uFEFF';
      if (white) {
        blank = true;
        continue;
      }
      // The blank is written only once a visible character follows, and never at the start, so
      // white space at either end leaves nothing: "\t a \n b " becomes "a b".
      if (blank && !out.empty()) out += ' ';
      blank = false;
      appendUtf8(std::u16string_view(&c, 1), out);
    }
    return out;
  }

  // Belongs to the fixture, which is made anew for each test, so the files of one test never meet
  // those of another.
  ScratchFolder dir_;
};

// The order matters: the RTF test picks its results by position, with the mail at 0, the table and
// list at 1 and the Cyrillic page at 2.
constexpr const char* kComparedDocuments[] = {"mail.html", "table-list.html", "cyrillic-1251.html"};

TEST_F(HTMLAgainstLibreOffice, SameTextForTheThreeDocuments) {
  if (!testing::installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  std::vector<fs::path> files;
  for (const char* name : kComparedDocuments) {
    files.push_back(dir_.path() / name);
    std::ofstream(files.back(), std::ios::binary) << htmlFixture(name);
  }
  const std::vector<std::string> theirs = libreOffice(files, "txt:Text (encoded):UTF8", "txt");
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(kComparedDocuments[i]);
    auto ours = initWithHTML(htmlFixture(kComparedDocuments[i]));
    ASSERT_TRUE(ours);
    // The two readers may separate blocks and cells with different white space, so only the words
    // and their order are compared.
    EXPECT_EQ(words(ours->string()), words(utf16FromUtf8(theirs[i])));
    // Two texts that are empty or nearly so would also agree; this makes sure there was something
    // to compare.
    EXPECT_GT(words(ours->string()).size(), 100u);
  }
}

TEST_F(HTMLAgainstLibreOffice, OurRTFShowsTheSameBoldItalicAndLinks) {
  if (!testing::installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  HTMLImportOptions options;
  options.baseURL = "https://harbour.example.org/mail/";
  std::vector<fs::path> files;
  for (const char* name : kComparedDocuments) {
    auto text = initWithHTML(htmlFixture(name), options);
    ASSERT_TRUE(text);
    files.push_back(dir_.path() / (fs::path(name).stem().string() + ".rtf"));
    // The path is our import, our RTF, then LibreOffice's reading of it written as HTML, so a
    // style lost at any step shows up below.
    std::ofstream(files.back(), std::ios::binary) << *RTFFromRange(*text, {0, text->length()});
  }
  std::vector<std::string> html = libreOffice(files, "html", "html");
  for (std::string& h : html) h = testing::flattened(h);

  const std::string& m = html[0];
  EXPECT_TRUE(testing::inside(m, "b", "tide tables"));
  EXPECT_TRUE(testing::inside(m, "i", "second"));
  EXPECT_TRUE(testing::inside(m, "b", "07:45"));
  EXPECT_TRUE(testing::inside(m, "i", "morning"));
  // Guards against bold that covers the whole message, which would satisfy the positive checks
  // above as well.
  EXPECT_FALSE(testing::inside(m, "b", "Hi Maren,"));
  // The page is searched as HTML source, where the "&" of an address is written "&amp;".
  EXPECT_NE(m.find("<a href=\"https://harbour.example.org/visit?day=fri&amp;lang=en\">harbour site</a>"),
            std::string::npos) << m;
  EXPECT_NE(m.find("<a href=\"https://harbour.example.org/mail/maps/pier.html\">here</a>"), std::string::npos) << m;

  const std::string& t = html[1];
  EXPECT_TRUE(testing::inside(t, "b", "Tides for the week"));
  EXPECT_TRUE(testing::inside(t, "b", "chart datum"));
  EXPECT_TRUE(testing::inside(t, "b", "3.4"));
  EXPECT_TRUE(testing::inside(t, "i", "0.8"));
  EXPECT_TRUE(testing::inside(t, "i", "tide"));
  EXPECT_NE(t.find("<a href=\"https://example.org/jackets\">warm jacket</a>"), std::string::npos) << t;
  EXPECT_NE(t.find("<a href=\"mailto:tides@example.org\">tides@example.org</a>"), std::string::npos) << t;

  const std::string& c = html[2];
  // The expected words are whole Cyrillic strings, so they match only if the letters were decoded
  // on import and then came through the RTF unchanged.
  EXPECT_TRUE(testing::inside(c, "b", "паром"));
  EXPECT_TRUE(testing::inside(c, "i", "семь часов"));
  EXPECT_NE(c.find("<a href=\"http://example.ru/gavan\">сайте гавани</a>"), std::string::npos) << c;
}

// The Result form: initWithHTML's text where it gives one, else the reason.
TEST(HTMLImportResult, SaysWhyThereIsNoTextAndAgreesOtherwise) {
  HTMLImportOptions late;
  late.timeout = std::chrono::duration<double>(-1);
  HTMLImportOptions notANumber;
  notANumber.timeout = std::chrono::duration<double>(std::nan(""));
  HTMLImportOptions unknown;
  unknown.textEncodingName = "no-such-encoding";
  HTMLImportOptions koi8;
  koi8.textEncodingName = "koi8-r";
  struct Case {
    const char* name;
    std::string html;
    HTMLImportOptions options;
    // A charset that does not exist in a meta, or bytes the encoding cannot hold, still count as
    // ok, since a text comes out. In this table only a timeout and the caller's own unknown
    // encoding are failures.
    StatusCode code;
  } cases[] = {
      {"plain", "<p>Hi <b>there</b></p>", {}, StatusCode::ok},
      {"a charset that does not exist in a meta", "<meta charset=nonesuch><p>caf\xC3\xA9", {}, StatusCode::ok},
      {"bytes invalid in the encoding become U+FFFD", "<p>a\xFF\xFE" "b</p>", {}, StatusCode::ok},
      {"the caller's encoding", "<p>\xF0\xD2\xC9\xD7\xC5\xD4</p>", koi8, StatusCode::ok},
      {"timeout passed", "<p>Hi</p>", late, StatusCode::timedOut},
      {"timeout not a number", "<p>Hi</p>", notANumber, StatusCode::timedOut},
      {"the caller named no encoding there is", "<p>Hi</p>", unknown, StatusCode::unknownEncoding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each form fills a DocumentAttributes of its own, so the two can be compared and neither sees
    // what the other wrote.
    DocumentAttributes plainInfo, info;
    const std::optional<AttributedText> plain = initWithHTML(c.html, c.options, &plainInfo);
    const Result<AttributedText> r = readHTML(c.html, c.options, &info);
    EXPECT_EQ(r.status().code(), c.code) << r.status().message();
    // Checked for failures too: readHTML may not give a text where initWithHTML gives none, nor
    // the other way round.
    EXPECT_EQ(r.ok(), plain.has_value());
    if (r.ok() && plain) {
      EXPECT_EQ(*r, *plain);
      EXPECT_EQ(info, plainInfo);
    }
  }
  // The message has to repeat the name that was asked for, so whoever reads it knows which
  // encoding was not found.
  EXPECT_NE(readHTML("<p>Hi</p>", unknown).status().message().find("no-such-encoding"), std::string::npos);
}

}  // namespace
}  // namespace quillora

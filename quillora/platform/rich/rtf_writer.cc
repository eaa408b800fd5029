// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/rtf_writer.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "quillora/platform/rich/detail/rtf_list_writer.h"
#include "quillora/platform/text/exception.h"
#include "quillora/platform/rich/detail/rtf_table_writer.h"
#include "quillora/platform/rich/ole_package.h"
#include "quillora/platform/rich/rtf_code_pages.h"
#include "quillora/platform/text/text_attributes.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

constexpr std::u16string_view kDefaultFontName = u"Helvetica";
constexpr double kDefaultPointSize = 12.0;

// The formatting RTF states per character, as the numbers written.
struct CharState {
  int font = 0;
  int fontSize = 24;  // half points
  bool bold = false;
  bool italic = false;
  std::int64_t underline = NSUnderlineStyleNone;
  int color = 0, background = 0, underlineColor = 0;  // colour-table indexes, 0: none
  int strike = 0;
  int script = 0;
  int baseline = 0;  // half points
  int kern = 0;      // twips
  friend bool operator==(const CharState&, const CharState&) = default;
};

struct ParaState {
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
  bool tailFromLeading = false;
  int spaceBefore = 0, spaceAfter = 0;
  int leftIndent = 0, firstIndent = 0, rightIndent = 0, tailIndent = 0;  // twips
  int tabs = -1;  // index into the writer's tab lists; -1: none
  int depth = 0;  // the tables it is in: \intbl, \itap
  int list = 0, listLevel = 0;  // \ls (0: none) and \ilvl
  friend bool operator==(const ParaState&, const ParaState&) = default;
};

struct TabState {
  int position;  // twips
  TextTabKind kind;
  TabLeader leader;
  friend auto operator<=>(const TabState&, const TabState&) = default;
};

// How a run is written; runs with equal attributes share one.
struct Segment {
  CharState chars;
  ParaState para;
  const Link* link;
  const Attachment* attachment;
  const Note* note;
  const std::vector<TextTableBlock>* blocks;  // null outside tables
};

[[noreturn]] void refuse(std::u16string reason) {
  throw PlatformException("NSInvalidArgumentException", std::move(reason));
}

[[noreturn]] void wrongType(std::string_view name, std::u16string_view wanted) {
  refuse(u"RTF cannot write the attribute " + utf16FromUtf8(name) + u": its value is not " + std::u16string(wanted));
}

// A number of points (or other units) as whole units of RTF, refused when it
// is no finite number or leaves the range RTF parameters have.
int scaled(double value, double factor, std::string_view name) {
  double v = std::round(value * factor);
  if (!std::isfinite(v) || v > INT_MAX || v < -INT_MAX) {
    refuse(u"RTF cannot write the attribute " + utf16FromUtf8(name) + u": number out of range");
  }
  return static_cast<int>(v);
}

bool validUnderline(std::int64_t style) {
  if (style == NSUnderlineStyleNone) return true;
  std::int64_t kind = style & 0xFF;
  std::int64_t pattern = style & 0x7F00;
  bool byWord = (style & NSUnderlineByWord) != 0;
  if (style & ~std::int64_t(0xFFFF)) return false;
  if (pattern > NSUnderlinePatternDashDotDot) return false;
  if (kind == NSUnderlineStyleSingle) return !(byWord && pattern);
  if (kind == NSUnderlineStyleThick) return !byWord;
  if (kind == NSUnderlineStyleDouble) return !byWord && !pattern;
  return false;
}

std::string_view underlineWord(std::int64_t style) {
  if (style == NSUnderlineStyleNone) return "ulnone";
  if (style & NSUnderlineByWord) return "ulw";
  std::int64_t kind = style & 0xFF, pattern = style & 0x7F00;
  if (kind == NSUnderlineStyleDouble) return "uldb";
  bool thick = kind == NSUnderlineStyleThick;
  switch (pattern) {
    case NSUnderlinePatternDot: return thick ? "ulthd" : "uld";
    case NSUnderlinePatternDash: return thick ? "ulthdash" : "uldash";
    case NSUnderlinePatternDashDot: return thick ? "ulthdashd" : "uldashd";
    case NSUnderlinePatternDashDotDot: return thick ? "ulthdashdd" : "uldashdd";
    default: return thick ? "ulth" : "ul";
  }
}

std::string_view familyWord(FontFamily family) {
  switch (family) {
    case FontFamily::Roman: return "froman";
    case FontFamily::Swiss: return "fswiss";
    case FontFamily::Modern: return "fmodern";
    case FontFamily::Script: return "fscript";
    case FontFamily::Decorative: return "fdecor";
    case FontFamily::Technical: return "ftech";
    case FontFamily::Bidi: return "fbidi";
    case FontFamily::Unknown: break;
  }
  return "fnil";
}

enum class PictureKind { None, Png, Jpeg, Emf };

PictureKind pictureKindOf(std::string_view bytes) {
  if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return PictureKind::Png;
  if (bytes.substr(0, 3) == "\xFF\xD8\xFF") return PictureKind::Jpeg;
  if (bytes.size() >= 44 && bytes.substr(0, 4) == std::string_view("\x01\0\0\0", 4) && bytes.substr(40, 4) == " EMF")
    return PictureKind::Emf;
  return PictureKind::None;
}

struct PixelSize {
  std::int64_t width, height;
};

// The pixel size a PNG (IHDR) or JPEG (its first frame header) declares;
// none when the bytes do not say, or say something no RTF reader can take.
std::optional<PixelSize> pixelSizeOf(PictureKind kind, std::string_view bytes) {
  auto byte = [&](std::size_t at) { return std::int64_t(std::uint8_t(bytes[at])); };
  auto fits = [](std::int64_t w, std::int64_t h) -> std::optional<PixelSize> {
    // Goal sizes are in twips, 15 a pixel, and must stay 32-bit numbers.
    if (w <= 0 || h <= 0 || w > INT_MAX / 15 || h > INT_MAX / 15) return std::nullopt;
    return PixelSize{w, h};
  };
  if (kind == PictureKind::Png) {
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
    auto be32 = [&](std::size_t at) { return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3); };
    return fits(be32(16), be32(20));
  }
  if (kind == PictureKind::Jpeg) {
    // Markers after SOI: each but the stand-alone ones carries a two-byte
    // length; SOF0 to SOF15 (not DHT C4, JPG C8, DAC CC) hold the size.
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
      if (byte(at) != 0xFF) return std::nullopt;
      const std::int64_t marker = byte(at + 1);
      if (marker == 0xFF) {  // fill byte
        ++at;
        continue;
      }
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        at += 2;
        continue;
      }
      const auto length = static_cast<std::size_t>(byte(at + 2) << 8 | byte(at + 3));
      if (length < 2) return std::nullopt;
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
        return fits(byte(at + 7) << 8 | byte(at + 8), byte(at + 5) << 8 | byte(at + 6));
      }
      if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data before any frame header
      at += 2 + length;
    }
  }
  return std::nullopt;
}

class RTFWriter {
 public:
  RTFWriter(const AttributedText& text, Range range, std::vector<RTFDFile>* files, const DocumentAttributes* document)
      : text_(text), range_(range), files_(files), document_(document) {}

  Data write() {
    collect();
    header();
    body();
    out_ += "}";
    return std::move(out_);
  }

 private:
  // ---- pass 1: what the runs hold, refused before anything is written ----

  void collect() {
    collectDocument();
    const std::size_t end = range_.end();
    spans_.reserve(text_.runCount());
    // Runs with equal attributes share one dictionary, so each distinct one
    // is checked and translated once, however many runs repeat it.
    std::unordered_map<const Attributes*, std::uint32_t> translated;
    for (std::size_t r = 0; r < text_.runCount(); ++r) {
      AttributedText::Run run = text_.run(r);
      std::size_t s = std::max(run.range.location, range_.location);
      std::size_t e = std::min(run.range.end(), end);
      if (s >= e) continue;
      auto [it, added] = translated.try_emplace(run.attributes, static_cast<std::uint32_t>(segments_.size()));
      if (added) segments_.push_back(segmentOf(*run.attributes));
      spans_.push_back({e, it->second});
    }
    if (fonts_.empty()) fontIndex(kDefaultFontName, FontFamily::Unknown);
    collectTables();
  }

  // A writer of the tables, when the range holds one.
  void collectTables() {
    bool any = false;
    std::vector<rtf_internal::RTFTableWriter::Span> spans;
    spans.reserve(spans_.size());
    for (const Span& span : spans_) {
      const Segment& s = segments_[span.segment];
      spans.push_back({span.end, s.blocks});
      any = any || s.blocks;
    }
    if (!any) return;
    tables_ = std::make_unique<rtf_internal::RTFTableWriter>(
        text_.string(), range_.location, std::move(spans),
        [this](const Color& c) { return colorIndex(AttributeValue(c), NSParagraphStyleAttributeName); });
  }

  // What the table writer says at this point.
  void tableWords(const std::string& words) {
    if (words.empty()) return;
    out_ += words;
    delimit_ = words.back() != '}';
    if (tables_->depthChanged()) para_.depth = -1;  // the next paragraph says its depth again
  }

  Segment segmentOf(const Attributes& attributes) {
    Segment seg{{}, {}, nullptr, nullptr, nullptr, nullptr};
    bool haveFont = false;
    for (const auto& [name, value] : attributes) {
      if (name == NSFontAttributeName) {
        const Font* f = std::get_if<Font>(&value);
        if (!f) wrongType(name, u"a font");
        if (!(f->pointSize > 0) || !std::isfinite(f->pointSize) || f->pointSize > 16383.5) {
          refuse(u"RTF cannot write the font size of " + f->name);
        }
        if (static_cast<unsigned>(f->family) > static_cast<unsigned>(FontFamily::Bidi)) {
          refuse(u"RTF cannot write the font family of " + f->name);
        }
        seg.chars.font = fontIndex(f->name, f->family);
        seg.chars.fontSize = std::max(1, scaled(f->pointSize, 2, name));
        seg.chars.bold = f->bold;
        seg.chars.italic = f->italic;
        haveFont = true;
      } else if (name == NSParagraphStyleAttributeName) {
        const ParagraphStyle* p = std::get_if<ParagraphStyle>(&value);
        if (!p) wrongType(name, u"a paragraph style");
        seg.para = paraStateOf(*p, name);
        if (!p->textBlocks.empty()) seg.blocks = &p->textBlocks;
      } else if (name == NSLinkAttributeName) {
        seg.link = std::get_if<Link>(&value);
        if (!seg.link) wrongType(name, u"a link");
      } else if (name == NSAttachmentAttributeName) {
        seg.attachment = std::get_if<Attachment>(&value);
        if (!seg.attachment) wrongType(name, u"an attachment");
        if (!(seg.attachment->displayWidth >= 0) || !(seg.attachment->displayHeight >= 0)) {
          refuse(u"RTF cannot write a display size that is negative or no number");
        }
        scaled(seg.attachment->displayWidth, 20, name);  // refused here, before anything is written
        scaled(seg.attachment->displayHeight, 20, name);
      } else if (name == NoteAttributeName) {
        seg.note = std::get_if<Note>(&value);
        if (!seg.note) wrongType(name, u"a note");
        if (static_cast<unsigned>(seg.note->kind) > static_cast<unsigned>(NoteKind::FooterFirst)) {
          refuse(u"RTF cannot write the note kind " + utf16FromUtf8(std::to_string(int(seg.note->kind))));
        }
      } else if (name == NSUnderlineStyleAttributeName) {
        const std::int64_t* u = std::get_if<std::int64_t>(&value);
        if (!u) wrongType(name, u"an integer");
        if (!validUnderline(*u)) refuse(u"RTF cannot write the underline style " + utf16FromUtf8(std::to_string(*u)));
        seg.chars.underline = *u;
      } else if (name == NSForegroundColorAttributeName) {
        seg.chars.color = colorIndex(value, name);
      } else if (name == NSBackgroundColorAttributeName) {
        seg.chars.background = colorIndex(value, name);
      } else if (name == NSUnderlineColorAttributeName) {
        seg.chars.underlineColor = colorIndex(value, name);
      } else if (name == NSStrikethroughStyleAttributeName) {
        const std::int64_t* v = std::get_if<std::int64_t>(&value);
        if (!v) wrongType(name, u"an integer");
        if (*v != 0 && *v != NSUnderlineStyleSingle && *v != NSUnderlineStyleDouble) {
          refuse(u"RTF cannot write the strikethrough style " + utf16FromUtf8(std::to_string(*v)));
        }
        seg.chars.strike = static_cast<int>(*v);
      } else if (name == NSSuperscriptAttributeName) {
        const std::int64_t* v = std::get_if<std::int64_t>(&value);
        if (!v) wrongType(name, u"an integer");
        if (*v < -1 || *v > 1) refuse(u"RTF cannot write the superscript level " + utf16FromUtf8(std::to_string(*v)));
        seg.chars.script = static_cast<int>(*v);
      } else if (name == NSBaselineOffsetAttributeName) {
        const double* v = std::get_if<double>(&value);
        if (!v) wrongType(name, u"a number");
        seg.chars.baseline = scaled(*v, 2, name);
      } else if (name == NSKernAttributeName) {
        const double* v = std::get_if<double>(&value);
        if (!v) wrongType(name, u"a number");
        seg.chars.kern = scaled(*v, 20, name);
      } else {
        refuse(u"RTF cannot write the attribute " + utf16FromUtf8(name));
      }
    }
    if (!haveFont) {
      seg.chars.font = fontIndex(kDefaultFontName, FontFamily::Unknown);
      seg.chars.fontSize = static_cast<int>(kDefaultPointSize * 2);
    }
    return seg;
  }

  ParaState paraStateOf(const ParagraphStyle& p, std::string_view name) {
    if (static_cast<unsigned>(p.alignment) > static_cast<unsigned>(TextAlignment::Natural) ||
        static_cast<unsigned>(p.lineBreakMode) > static_cast<unsigned>(LineBreakMode::TruncatingMiddle)) {
      refuse(u"RTF cannot write the paragraph style: unknown alignment or line-break mode");
    }
    ParaState s;
    s.alignment = p.alignment;
    s.lineBreakMode = p.lineBreakMode;
    s.spaceBefore = scaled(p.paragraphSpacingBefore, 20, name);
    s.spaceAfter = scaled(p.paragraphSpacing, 20, name);
    s.leftIndent = scaled(p.headIndent, 20, name);
    std::int64_t firstIndent = std::int64_t(scaled(p.firstLineHeadIndent, 20, name)) - s.leftIndent;
    if (firstIndent > INT_MAX || firstIndent < -INT_MAX) refuse(u"RTF cannot write the paragraph style: indent out of range");
    s.firstIndent = static_cast<int>(firstIndent);
    // A positive tail indent counts from the leading margin, which \ri cannot say.
    if (p.tailIndent > 0) {
      s.tailFromLeading = true;
      s.tailIndent = scaled(p.tailIndent, 20, name);
    } else {
      s.rightIndent = scaled(-p.tailIndent, 20, name);
    }
    if (!p.tabStops.empty()) s.tabs = tabsIndex(p.tabStops, name);
    if (!p.textBlocks.empty()) s.depth = tableDepthOf(p.textBlocks, name);
    const rtf_internal::RTFListWriter::Item item = lists_.add(p.textLists);
    s.list = item.list;
    s.listLevel = item.level;
    return s;
  }

  // The blocks checked, their colours counted; their depth.
  int tableDepthOf(const std::vector<TextTableBlock>& blocks, std::string_view name) {
    if (blocks.size() > 32) refuse(u"RTF cannot write tables nested deeper than 32");
    for (const TextTableBlock& b : blocks) {
      if (b.row < 0 || b.column < 0 || b.rowSpan < 1 || b.columnSpan < 1 || b.columnSpan > 4096) {
        refuse(u"RTF cannot write the table cell: its row, column or span is out of range");
      }
      for (double v : {b.width, b.rowLeft, b.cellGap, b.rowHeight}) scaled(v, 20, name);
      for (double v : b.padding) scaled(v, 20, name);
      // A span's cells share its width; each must stay a number RTF can say.
      scaled(b.width * double(b.columnSpan), 20, name);
      if (static_cast<unsigned>(b.verticalAlignment) > static_cast<unsigned>(TextBlockVerticalAlignment::Bottom)) {
        refuse(u"RTF cannot write the table cell: unknown vertical alignment");
      }
      for (const TextBorder& border : b.borders) {
        if (static_cast<unsigned>(border.style) > static_cast<unsigned>(TextBorderStyle::Other)) {
          refuse(u"RTF cannot write the table cell: unknown border style");
        }
        scaled(border.width, 20, name);
        if (border.color) colorIndex(AttributeValue(*border.color), name);
      }
      if (b.backgroundColor) colorIndex(AttributeValue(*b.backgroundColor), name);
    }
    return static_cast<int>(blocks.size());
  }

  // Runs in a row mostly share one list of stops: the last one converted is
  // compared first, so that most runs cost a comparison and no allocation.
  int tabsIndex(const std::vector<TextTab>& stops, std::string_view name) {
    if (lastTabs_ >= 0 && stops == lastTabStops_) return lastTabs_;
    std::vector<TabState> list;
    list.reserve(stops.size());
    for (const TextTab& t : stops) {
      if (static_cast<unsigned>(t.kind) > static_cast<unsigned>(TextTabKind::Bar) ||
          static_cast<unsigned>(t.leader) > static_cast<unsigned>(TabLeader::Equals)) {
        refuse(u"RTF cannot write the paragraph style: unknown tab stop kind or leader");
      }
      list.push_back({scaled(t.location, 20, name), t.kind, t.leader});
    }
    auto [it, added] = tabIndexes_.try_emplace(std::move(list), static_cast<int>(tabLists_.size()));
    if (added) tabLists_.push_back(&it->first);
    lastTabStops_ = stops;
    lastTabs_ = it->second;
    return it->second;
  }

  // The paper and margin keys with their control words, and the \info ones.
  static constexpr std::pair<std::string_view, std::string_view> kPageWords[] = {
      {"PaperWidth", "paperw"}, {"PaperHeight", "paperh"}, {"LeftMargin", "margl"},
      {"RightMargin", "margr"}, {"TopMargin", "margt"},   {"BottomMargin", "margb"}};
  static constexpr std::pair<std::string_view, std::string_view> kInfoWords[] = {
      {"Title", "title"},     {"Subject", "subject"}, {"Author", "author"}, {"Keywords", "keywords"},
      {"Comment", "doccomm"}, {"Company", "company"}, {"Editor", "operator"}};

  void collectDocument() {
    if (!document_) return;
    for (const auto& [key, control] : kPageWords) {
      auto it = document_->find(std::string(key));
      if (it == document_->end()) continue;
      double points = 0;
      const std::string& v = it->second;
      auto r = std::from_chars(v.data(), v.data() + v.size(), points);
      if (r.ec != std::errc() || r.ptr != v.data() + v.size()) {
        refuse(u"RTF cannot write the document attribute " + utf16FromUtf8(key) + u": not a number");
      }
      pageWords_.emplace_back(control, scaled(points, 20, key));
    }
    if (auto it = document_->find("CocoaRTFVersion"); it != document_->end()) {
      int version = 0;
      const std::string& v = it->second;
      auto r = std::from_chars(v.data(), v.data() + v.size(), version);
      if (r.ec != std::errc() || r.ptr != v.data() + v.size()) {
        refuse(u"RTF cannot write the document attribute CocoaRTFVersion: not a whole number");
      }
      cocoaVersion_ = version;
    }
  }

  void documentInfo() {
    if (!document_) return;
    bool open = false;
    for (const auto& [key, control] : kInfoWords) {
      auto it = document_->find(std::string(key));
      if (it == document_->end()) continue;
      if (!open) {
        symbol("{");
        word("info");
        open = true;
      }
      symbol("{");
      word(control);  // its delimiting blank is all that separates the value
      escaped(utf16FromUtf8(it->second), Context::Name);
      symbol("}");
    }
    if (open) symbol("}\n");
    for (const auto& [control, twips] : pageWords_) word(control, twips);
  }

  int fontIndex(std::u16string_view name, FontFamily family) {
    auto [it, added] =
        fontIndexes_.try_emplace({std::u16string(name), family}, static_cast<int>(fonts_.size()));
    if (added) fonts_.push_back({std::u16string(name), family});
    return it->second;
  }

  int colorIndex(const AttributeValue& value, std::string_view name) {
    const Color* c = std::get_if<Color>(&value);
    if (!c) wrongType(name, u"a colour");
    auto component = [&](double v) {
      if (!(v >= 0 && v <= 1)) refuse(u"RTF cannot write the colour of " + utf16FromUtf8(name) + u": component outside 0 to 1");
      return static_cast<std::uint32_t>(std::lround(v * 255));
    };
    std::uint32_t key = component(c->red) << 24 | component(c->green) << 16 | component(c->blue) << 8 |
                        component(c->alpha);
    auto [it, added] = colorIndexes_.try_emplace(key, static_cast<int>(colors_.size()) + 1);
    if (added) colors_.push_back(key);
    return it->second;
  }

  // ---- output helpers ----

  void word(std::string_view w) {
    out_ += '\\';
    out_ += w;
    delimit_ = true;
  }
  void word(std::string_view w, std::int64_t n) {
    word(w);
    char buffer[24];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, n);
    out_.append(buffer, r.ptr);
  }
  // Text that follows a control word needs the blank that ends the word.
  void literal(char c) {
    if (delimit_) {
      out_ += ' ';
      delimit_ = false;
    }
    out_ += c;
  }
  void symbol(std::string_view s) {
    out_ += s;
    delimit_ = false;
  }

  // The fallback is always one \'hh, even for '?': readers that skip a whole
  // text token after \uN (pandoc) would lose the text after a literal '?'.
  void unicode(char16_t u) {
    word("u", u <= 0x7FFF ? std::int64_t(u) : std::int64_t(u) - 0x10000);
    std::uint8_t b = windows1252Byte(u);
    if (!b) b = '?';
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += "\\'";
    out_ += kHex[b >> 4];
    out_ += kHex[b & 15];
    delimit_ = false;
  }

  enum class Context { Name, FontName, FieldArgument };

  // Characters of names and URLs, escaped for RTF. A field argument escapes
  // its quote and backslash once more for the field's own syntax; a font
  // name cannot hold the ';' that ends it.
  void escaped(std::u16string_view s, Context context) {
    for (char16_t u : s) {
      if (context == Context::FieldArgument && (u == u'"' || u == u'\\')) {
        symbol("\\\\");
        if (u == u'\\') {
          symbol("\\\\");
        } else {
          literal('"');
        }
      } else if (u == u'\\' || u == u'{' || u == u'}') {
        symbol("\\");
        literal(static_cast<char>(u));
      } else if (context == Context::FontName && u == u';') {
        symbol("\\'3b");
      } else if (u >= 0x20 && u < 0x7F) {
        literal(static_cast<char>(u));
      } else {
        unicode(u);
      }
    }
  }

  // ---- header ----

  void header() {
    // The characters as they will be written, the control words of each run,
    // the field around each link with its address and the group of each
    // note: a large text that outgrew its room would be held twice while it
    // moved.
    std::size_t fields = 0;
    const Note* note = nullptr;
    for (const Span& span : spans_) {
      const Segment& seg = segments_[span.segment];
      if (const Link* link = seg.link) fields += 48 + link->url.size();
      if (!sameNote(seg.note, note)) {
        note = seg.note;
        if (note) fields += 64 + 2 * (note->author.size() + note->initials.size());  // the group and its marks
      }
    }
    // Each item may add its \listtext group and its \ls to its paragraph.
    const std::string lists = lists_.empty() ? std::string() : lists_.tables();
    if (!lists.empty()) {
      const std::u16string_view chars = std::u16string_view(text_.string()).substr(range_.location, range_.length);
      fields += lists.size() + 32 * static_cast<std::size_t>(std::count(chars.begin(), chars.end(), u'\n'));
    }
    out_.reserve(charactersSize() + spans_.size() * 24 + fields + 256);
    symbol("{");
    word("rtf", 1);
    word("ansi");
    word("ansicpg", 1252);
    if (cocoaVersion_) word("cocoartf", *cocoaVersion_);
    word("deff", 0);
    word("uc", 1);
    out_ += '\n';
    symbol("{");
    word("fonttbl");
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
      symbol("{");
      word("f", static_cast<std::int64_t>(i));
      word(familyWord(fonts_[i].second));
      word("fcharset", 0);
      escaped(fonts_[i].first, Context::FontName);
      symbol(";}");
    }
    symbol("}\n");
    if (!colors_.empty()) {
      symbol("{");
      word("colortbl");
      symbol(";");
      for (std::uint32_t key : colors_) {
        word("red", key >> 24);
        word("green", (key >> 16) & 0xFF);
        word("blue", (key >> 8) & 0xFF);
        if ((key & 0xFF) != 0xFF) word("quilloraalpha", key & 0xFF);
        symbol(";");
      }
      symbol("}\n");
    }
    if (!lists.empty()) symbol(lists);
    documentInfo();
  }

  // ---- pass 2: the characters ----

  // The bytes body() writes for the characters themselves: one for printable
  // ASCII, the control word (and the space that may end it) or the
  // \uN\'hh escape for the rest.
  [[nodiscard]] std::size_t charactersSize() const {
    const std::u16string_view chars = std::u16string_view(text_.string()).substr(range_.location, range_.length);
    std::size_t size = 0;
    for (const char16_t u : chars) {
      if (isPlain(u)) {
        ++size;
      } else if (u == u'\\' || u == u'{' || u == u'}' || u == u'\u00A0' || u == u'\u00AD' || u == u'\u2011') {
        size += 3;
      } else if (u == u'\r' || u == u'\n' || u == u'\t' || u == u'\f' || u == u'\u2028') {
        size += 6;
      } else {
        const long n = u <= 0x7FFF ? long{u} : long{u} - 0x10000;
        size += 7 + (n < 0) + (std::labs(n) >= 10) + (std::labs(n) >= 100) + (std::labs(n) >= 1000) +
                (std::labs(n) >= 10000);
      }
    }
    return size;
  }

  void body() {
    const std::u16string& chars = text_.string();
    const std::size_t end = range_.end();
    std::size_t seg = 0;
    std::size_t emittedSeg = SIZE_MAX;
    bool paragraphStart = true;
    std::string words;
    for (std::size_t i = range_.location; i < end; ++i) {
      if (i == listTextEnd_) {
        endListText();
        emittedSeg = SIZE_MAX;  // the group's end restored the formatting before it
      }
      if (tables_ && spans_[seg].end <= i) paragraphStart |= endTableSpans(seg, i, words);
      while (spans_[seg].end <= i) ++seg;
      const Segment& s = segments_[spans_[seg].segment];
      // Not a test of the span's start: a CR LF pair may step over its first unit.
      bool segmentStart = seg != emittedSeg;
      emittedSeg = seg;
      bool noteOpens = false;
      if (segmentStart) {
        const bool noteChanges = !sameNote(s.note, openNote_);
        if (noteChanges || !sameLink(s.link, openLink_)) closeField();
        if (noteChanges && openNote_) {
          closeNote();
          paragraphStart = false;  // the flow's paragraph goes on after the note
        }
        noteOpens = noteChanges && s.note;
        if (tables_) {
          words.clear();
          tables_->beginSpan(seg, i, words);
          tableWords(words);
        }
      }
      const bool itemStarts = paragraphStart || noteOpens;
      if (paragraphStart) {
        paragraphPara_ = openNote_ || !s.note ? s.para : flowParaFrom(seg);
        paragraphStart = false;
        ensurePara();
      } else if (paraDirty_) {
        ensurePara();
      }
      if (noteOpens) openNote(*s.note, s.para);
      if (itemStarts && paragraphPara_.list) beginListText(i, seg, end);
      if (segmentStart) {
        if (s.link && !openLink_) openField(s.link);
        charDeltas(s.chars);
      }
      char16_t u = chars[i];
      if (isPlain(u)) {
        // A stretch of ASCII text is copied in one go: the per-character
        // switch below cost half the writing time (bench/rtf_bench.cc).
        std::size_t stop = std::min(spans_[seg].end, end), j = i + 1;
        while (j < stop && isPlain(chars[j])) ++j;
        literal(static_cast<char>(u));
        std::size_t old = out_.size();
        out_.resize(old + (j - i - 1));
        for (std::size_t k = i + 1; k < j; ++k) out_[old + (k - i - 1)] = static_cast<char>(chars[k]);
        i = j - 1;
        continue;
      }
      if ((u == u'\t' || u == u'\n') && tables_ && s.blocks) {
        words.clear();
        if (tables_->terminator(seg, i, words)) {
          tableWords(words);
          paragraphStart = true;  // the next cell's paragraph
          continue;
        }
      }
      if (u == u'\r' && tables_ && s.blocks && i + 1 < std::min(spans_[seg].end, end) && chars[i + 1] == u'\n') {
        // CR LF is one line end here too: when its LF ends a cell, the CR
        // is no paragraph of its own.
        words.clear();
        if (tables_->terminator(seg, i + 1, words)) {
          tableWords(words);
          paragraphStart = true;
          ++i;
          continue;
        }
      }
      switch (u) {
        case u'\r':
          if (i + 1 < end && chars[i + 1] == u'\n') {
            // CR LF is one paragraph end, whatever runs its two halves sit in.
            ++i;
            while (spans_[seg].end <= i) ++seg;
          }
          [[fallthrough]];
        case u'\n':
          word("par");
          out_ += '\n';
          delimit_ = false;
          paragraphStart = true;
          break;
        case u'\t': word("tab"); break;
        case u'\f': word("page"); break;
        case u'\u2028': word("line"); break;
        case u'\u00A0': symbol("\\~"); break;
        case u'\u00AD': symbol("\\-"); break;
        case u'\u2011': symbol("\\_"); break;
        case u'\\':
        case u'{':
        case u'}':
          symbol("\\");
          literal(static_cast<char>(u));
          break;
        case u'\uFFFC':
          if (s.attachment) {
            attachment(*s.attachment);
            break;
          }
          unicode(u);
          break;
        default:
          if (u >= 0x20 && u < 0x7F) {
            literal(static_cast<char>(u));
          } else {
            unicode(u);
          }
      }
    }
    if (listTextEnd_ != SIZE_MAX) endListText();
    if (tables_ && !spans_.empty()) endTableSpans(seg, end, words);
    closeField();
    closeNote();
  }

  // The ends of cells whose last characters, up to `at`, were written as text.
  bool endTableSpans(std::size_t seg, std::size_t at, std::string& words) {
    words.clear();
    for (std::size_t k = seg; k < spans_.size() && spans_[k].end <= at; ++k) {
      tables_->endSpan(k, spans_[k].end - 1, words);
    }
    tableWords(words);
    return !words.empty();
  }

  // ---- list markers ----
  //
  // An item's marker is written as its \listtext, the text that readers
  // which number lists themselves leave out: only text the level's format
  // could have made, in no link, attachment or other note, so that such a
  // reader loses nothing but a marker it draws again.

  void beginListText(std::size_t i, std::size_t seg, std::size_t end) {
    constexpr std::size_t kWindow = 64;
    std::size_t limit = i;
    for (std::size_t k = seg; k < spans_.size() && limit < i + kWindow; ++k) {
      const Segment& t = segments_[spans_[k].segment];
      if (t.link || t.attachment || !sameNote(t.note, openNote_)) break;
      limit = spans_[k].end;
    }
    limit = std::min({limit, end, i + kWindow});
    if (openLink_ || limit <= i) return;
    const std::u16string_view start = std::u16string_view(text_.string()).substr(i, limit - i);
    const std::size_t marker = lists_.markerLength(start, {paragraphPara_.list, paragraphPara_.listLevel});
    if (!marker) return;
    symbol("{");
    word("listtext");
    listTextSaved_ = chars_;
    listTextEnd_ = i + marker;
  }

  void endListText() {
    symbol("}");
    chars_ = listTextSaved_;
    listTextEnd_ = SIZE_MAX;
  }

  // ---- notes ----
  //
  // A stretch of characters with one Note is written back as the note's
  // group at that place: a footnote or endnote with its mark before it and
  // inside it, `{\super\chftn}{\footnote\ftnalt{\super\chftn}...}`, a
  // comment as `{\*\atnid II}{\*\atnauthor NAME}\chatn{\*\annotation ...}`, a
  // header or footer as `{\header ...}` and its kin. The note's paragraphs are
  // written inside the group and the flow's paragraph goes on after it, as a
  // reader restores it.

  static bool sameNote(const Note* a, const Note* b) {
    if (!a || !b) return a == b;
    return *a == *b;
  }

  // The style of the flow's paragraph that starts at span `from`: that of its
  // first character outside a note. Each span is looked at here at most once
  // more than it is written, since the look stops at the first such character.
  const ParaState& flowParaFrom(std::size_t from) const {
    for (std::size_t k = from; k < spans_.size(); ++k) {
      const Segment& t = segments_[spans_[k].segment];
      if (!t.note) return t.para;
    }
    return segments_[spans_[from].segment].para;
  }

  static std::string_view noteWord(NoteKind kind) {
    switch (kind) {
      case NoteKind::Footnote:
      case NoteKind::Endnote: return "footnote";
      case NoteKind::Annotation: return "annotation";
      case NoteKind::Header: return "header";
      case NoteKind::HeaderLeft: return "headerl";
      case NoteKind::HeaderRight: return "headerr";
      case NoteKind::HeaderFirst: return "headerf";
      case NoteKind::Footer: return "footer";
      case NoteKind::FooterLeft: return "footerl";
      case NoteKind::FooterRight: return "footerr";
      case NoteKind::FooterFirst: return "footerf";
    }
    return "footnote";
  }

  void noteMark() {
    symbol("{");
    word("super");
    word("chftn");
    symbol("}");
  }

  void openNote(const Note& note, const ParaState& para) {
    noteSaved_ = {chars_, para_, paragraphPara_};
    const bool footnote = note.kind == NoteKind::Footnote || note.kind == NoteKind::Endnote;
    if (footnote) noteMark();
    if (note.kind == NoteKind::Annotation) {
      symbol("{");
      word("*");
      word("atnid");
      escaped(note.initials, Context::Name);
      symbol("}{");
      word("*");
      word("atnauthor");
      escaped(note.author, Context::Name);
      symbol("}");
      word("chatn");
      symbol("{");
      word("*");
    } else {
      symbol("{");
    }
    word(noteWord(note.kind));
    if (note.kind == NoteKind::Endnote) word("ftnalt");
    if (footnote) noteMark();
    openNote_ = &note;
    paragraphPara_ = para;
    ensurePara();
  }

  void closeNote() {
    if (!openNote_) return;
    closeField();
    symbol("}");
    openNote_ = nullptr;
    chars_ = noteSaved_.chars;
    para_ = noteSaved_.para;
    paragraphPara_ = noteSaved_.paragraphPara;
    paraDirty_ = true;
  }

  // Printable ASCII that RTF takes as it stands.
  static bool isPlain(char16_t u) { return u >= 0x20 && u < 0x7F && u != u'\\' && u != u'{' && u != u'}'; }

  static bool sameLink(const Link* a, const Link* b) {
    if (!a || !b) return a == b;
    return a->url == b->url;
  }

  void openField(const Link* link) {
    saved_ = {chars_, para_};
    symbol("{");
    word("field");
    symbol("{");
    word("*");
    word("fldinst");
    symbol("{HYPERLINK \"");
    escaped(link->url, Context::FieldArgument);
    literal('"');
    symbol("}}{");
    word("fldrslt");
    openLink_ = link;
  }

  void closeField() {
    if (!openLink_) return;
    symbol("}}");
    openLink_ = nullptr;
    // The reader restores what held before the field, so do we.
    chars_ = saved_.first;
    para_ = saved_.second;
    paraDirty_ = true;
  }

  void ensurePara() {
    paraDirty_ = false;
    if (para_ == paragraphPara_) return;
    const ParaState& p = paragraphPara_;
    word("pard");
    switch (p.alignment) {
      case TextAlignment::Left: word("ql"); break;
      case TextAlignment::Right: word("qr"); break;
      case TextAlignment::Center: word("qc"); break;
      case TextAlignment::Justified: word("qj"); break;
      case TextAlignment::Natural: break;
    }
    if (p.spaceBefore) word("sb", p.spaceBefore);
    if (p.spaceAfter) word("sa", p.spaceAfter);
    if (p.leftIndent) word("li", p.leftIndent);
    if (p.firstIndent) word("fi", p.firstIndent);
    if (p.rightIndent) word("ri", p.rightIndent);
    if (p.tailFromLeading) word("quilloratailindent", p.tailIndent);
    if (p.lineBreakMode != LineBreakMode::WordWrapping) word("quillorabreakmode", int(p.lineBreakMode));
    if (p.tabs >= 0) {
      for (const TabState& t : *tabLists_[p.tabs]) {
        switch (t.leader) {
          case TabLeader::None: break;
          case TabLeader::Dots: word("tldot"); break;
          case TabLeader::MiddleDots: word("tlmdot"); break;
          case TabLeader::Hyphens: word("tlhyph"); break;
          case TabLeader::Underline: word("tlul"); break;
          case TabLeader::ThickLine: word("tlth"); break;
          case TabLeader::Equals: word("tleq"); break;
        }
        switch (t.kind) {
          case TextTabKind::Left: break;
          case TextTabKind::Right: word("tqr"); break;
          case TextTabKind::Center: word("tqc"); break;
          case TextTabKind::Decimal: word("tqdec"); break;
          case TextTabKind::Bar: break;
        }
        word(t.kind == TextTabKind::Bar ? "tb" : "tx", t.position);
      }
    }
    if (p.depth > 0) word("intbl");
    if (p.depth > 1) word("itap", p.depth);
    if (p.list) {
      word("ls", p.list);
      word("ilvl", p.listLevel);
    }
    para_ = p;
  }

  void charDeltas(const CharState& want) {
    CharState& have = chars_;
    if (have == want) return;
    if (want.font != have.font) word("f", want.font);
    if (want.fontSize != have.fontSize) word("fs", want.fontSize);
    if (want.bold != have.bold) want.bold ? word("b") : word("b", 0);
    if (want.italic != have.italic) want.italic ? word("i") : word("i", 0);
    if (want.underline != have.underline) word(underlineWord(want.underline));
    if (want.color != have.color) word("cf", want.color);
    if (want.background != have.background) word("cb", want.background);
    if (want.underlineColor != have.underlineColor) word("ulc", want.underlineColor);
    if (want.strike != have.strike) {
      if (want.strike == NSUnderlineStyleDouble) {
        word("striked", 1);
      } else if (want.strike) {
        word("strike");
      } else {
        have.strike == NSUnderlineStyleDouble ? word("striked", 0) : word("strike", 0);
      }
    }
    if (want.script != have.script) word(want.script > 0 ? "super" : want.script < 0 ? "sub" : "nosupersub");
    if (want.baseline != have.baseline) {
      want.baseline >= 0 ? word("up", want.baseline) : word("dn", -std::int64_t(want.baseline));
    }
    if (want.kern != have.kern) word("expndtw", want.kern);
    have = want;
  }

  void attachment(const Attachment& a) {
    std::string_view bytes = a.contents ? std::string_view(*a.contents) : std::string_view();
    if (files_) {
      symbol("{{");
      word("NeXTGraphic");
      escaped(utf16FromUtf8(fileNameFor(a)), Context::Name);
      if (a.displayWidth > 0 || a.displayHeight > 0) {
        word("width", scaled(a.displayWidth, 20, NSAttachmentAttributeName));
        word("height", scaled(a.displayHeight, 20, NSAttachmentAttributeName));
      }
      // The character the desktop's readers take for the attachment.
      symbol("}\\'ac}");
      return;
    }
    PictureKind kind = pictureKindOf(bytes);
    if (kind == PictureKind::None) return embeddedFile(a, bytes);
    symbol("{");
    word("pict");
    word(kind == PictureKind::Png ? "pngblip" : kind == PictureKind::Jpeg ? "jpegblip" : "emfblip");
    if (std::optional<PixelSize> size = pixelSizeOf(kind, bytes)) {
      // The size in pixels, and the size to show it at: 15 twips a pixel,
      // 96 pixels to the inch, as word processors take a picture without a
      // resolution of its own.
      word("picw", size->width);
      word("pich", size->height);
      if (a.displayWidth > 0 && a.displayHeight > 0) {
        word("picwgoal", scaled(a.displayWidth, 20, NSAttachmentAttributeName));
        word("pichgoal", scaled(a.displayHeight, 20, NSAttachmentAttributeName));
      } else {
        word("picwgoal", size->width * 15);
        word("pichgoal", size->height * 15);
      }
    }
    hexBytes(bytes);
    symbol("}");
  }

  // A file that is no picture, as word processors embed one: an OLE
  // Package object, with the file's name as the result that readers without
  // OLE show in its place.
  void embeddedFile(const Attachment& a, std::string_view bytes) {
    const std::string name = sanitizedAttachmentName(a.fileName);
    symbol("{");
    word("object");
    word("objemb");
    word("objw", 1440);
    word("objh", 480);
    symbol("{\\*");
    word("objclass");
    symbol(" Package}{\\*");
    word("objdata");
    hexBytes(encodeOlePackage(name, bytes));
    symbol("}{");
    word("result");
    escaped(utf16FromUtf8(name), Context::Name);
    symbol("}}");
  }

  void hexBytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i % 64 == 0) out_ += '\n';
      auto b = static_cast<std::uint8_t>(bytes[i]);
      out_ += kHex[b >> 4];
      out_ += kHex[b & 15];
    }
  }

  // One file per attachment; the same attachment twice is one file.
  std::string fileNameFor(const Attachment& a) {
    auto key = std::make_pair(a.fileName, static_cast<const void*>(a.contents.get()));
    auto it = fileNames_.find(key);
    if (it != fileNames_.end()) return it->second;
    std::string name = namer_.uniqueName(a.fileName);
    files_->push_back({name, a.contents});
    fileNames_.emplace(std::move(key), name);
    return name;
  }

  const AttributedText& text_;
  Range range_;
  std::vector<RTFDFile>* files_;
  const DocumentAttributes* document_;
  std::unique_ptr<rtf_internal::RTFTableWriter> tables_;  // null when the range holds no table
  std::vector<std::pair<std::string_view, int>> pageWords_;
  std::optional<int> cocoaVersion_;

  // The runs in range, in order: where each ends and how it is written.
  struct Span {
    std::size_t end;
    std::uint32_t segment;  // index into segments_
  };
  std::vector<Span> spans_;
  std::vector<Segment> segments_;  // distinct
  std::vector<std::pair<std::u16string, FontFamily>> fonts_;
  std::map<std::pair<std::u16string, FontFamily>, int> fontIndexes_;
  std::map<std::vector<TabState>, int> tabIndexes_;
  std::vector<const std::vector<TabState>*> tabLists_;  // keys of tabIndexes_, by index
  std::vector<TextTab> lastTabStops_;
  int lastTabs_ = -1;
  rtf_internal::RTFListWriter lists_;
  std::vector<std::uint32_t> colors_;  // red, green, blue, alpha bytes
  std::unordered_map<std::uint32_t, int> colorIndexes_;
  AttachmentNamer namer_;
  std::map<std::pair<std::string, const void*>, std::string> fileNames_;

  Data out_;
  bool delimit_ = false;
  CharState chars_;           // what a reader holds at this point
  ParaState para_;
  ParaState paragraphPara_;   // what the current paragraph should have
  bool paraDirty_ = false;
  const Link* openLink_ = nullptr;
  std::pair<CharState, ParaState> saved_;
  const Note* openNote_ = nullptr;
  std::size_t listTextEnd_ = SIZE_MAX;  // where the open \listtext ends
  CharState listTextSaved_;
  struct NoteSaved {
    CharState chars;
    ParaState para, paragraphPara;
  } noteSaved_;
};

}  // namespace

Data writeRTF(const AttributedText& text, Range range, std::vector<RTFDFile>* attachments,
              const DocumentAttributes* documentAttributes) {
  if (range.location > text.length() || range.length > text.length() - range.location) {
    throw PlatformException("NSRangeException", u"range outside the text");
  }
  RTFWriter writer(text, range, attachments, documentAttributes);
  return writer.write();
}

}  // namespace quillora

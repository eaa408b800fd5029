// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/rtf_destinations.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "quillora/platform/rich/rtf_code_pages.h"
#include "quillora/platform/text/utf.h"

namespace quillora::rtf_internal {

// Collects what RTF destinations other than the body text hold and turns it into finished values:
// fonts, colours, document info, link targets and attachments. The word() methods take a keyword
// and its number and store them; a later step makes the result, as finishEntry() does for a font
// and ofPicture() for a Picture. trimmedBlanks() serves font names, info fields and graphic names,
// and strips spaces and tabs but no line ends. The RTFAttachments methods share names_, so a
// generated image name cannot repeat one already handed out.
std::u16string trimmedBlanks(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return std::u16string(s);
}

// ---- font table ----

bool RTFFontTable::word(const KwInfo& k, int n, std::size_t depth) {
  bool ended = false;
  switch (k.kw) {
    case Kw::Font:
      // The previous entry is closed before entry_ changes, since finishEntry() finds its entry
      // through entry_. The result tells the caller that this \f completed a font.
      ended = finishEntry();
      entry_ = n;
      entryDepth_ = depth;
      fonts_[n] = FontEntry{};
      ++version_;
      break;
    case Kw::Charset:
      if (FontEntry* e = current()) {
        // A charset only fills an empty code page, while \cpg below overwrites it, so \cpg wins in
        // either order.
        if (int cp = codePageOfCharset(n); cp != 0 && e->codePage == 0) e->codePage = cp;
        ++version_;
      }
      break;
    case Kw::CodePage:
      if (FontEntry* e = current(); e && n > 0) {
        e->codePage = n;
        ++version_;
      }
      break;
    case Kw::Family:
      if (FontEntry* e = current()) e->family = static_cast<FontFamily>(k.value);
      break;
    default:
      break;
  }
  return ended;
}

// The entry being filled, or null when none is open: entry_ is INT_MIN, or the entry is done.
// Charset, code page and family words after an entry's end therefore change nothing.
FontEntry* RTFFontTable::current() {
  if (entry_ == INT_MIN) return nullptr;
  auto it = fonts_.find(entry_);
  return it == fonts_.end() || it->second.done ? nullptr : &it->second;
}

bool RTFFontTable::finishEntry() {
  FontEntry* e = current();
  entry_ = INT_MIN;
  if (!e) return false;
  e->name = trimmedBlanks(e->name);
  e->done = true;
  return true;
}

// ---- colour table ----

void RTFColorTable::word(const KwInfo& k, int n) {
  // Out-of-range components are pulled in: \red300 counts as 255 and gives 1.0, a negative one
  // gives 0.
  double v = std::clamp(n, 0, 255) / 255.0;
  switch (k.kw) {
    case Kw::Red: pending_.red = v; break;
    case Kw::Green: pending_.green = v; break;
    case Kw::Blue: pending_.blue = v; break;
    case Kw::Alpha: pending_.alpha = v; break;
    default: return;
  }
  pendingSet_ = true;
}

// ---- info ----

void RTFInfo::putInto(DocumentAttributes& document) const {
  for (int k = 0; k < kInfoKeyCount; ++k) {
    if (!fields[k].empty()) document[kInfoKeys[k]] = utf8FromUtf16(trimmedBlanks(fields[k]));
  }
}

// ---- fields ----

namespace {

// The arguments of a field instruction after its first word: quoted or bare,
// each after the switch (\l, \o, \t ...) before it, if any.
void fieldArguments(std::u16string_view inst, std::size_t i, std::optional<std::u16string>& url,
                    std::optional<std::u16string>& bookmark) {
  auto blanks = [&] {
    while (i < inst.size() && (inst[i] == u' ' || inst[i] == u'\t' || inst[i] == u'\n' || inst[i] == u'\r')) ++i;
  };
  bool nextIsBookmark = false, nextIsSkipped = false;
  for (;;) {
    blanks();
    if (i >= inst.size()) break;
    std::u16string arg;
    // A backslash opens a switch unless another backslash or a quote follows, so a bare
    // \\server\file is read as an argument.
    if (inst[i] == u'\\' && i + 1 < inst.size() && inst[i + 1] != u'\\' && inst[i + 1] != u'"') {
      char16_t sw = inst[i + 1];
      i += 2;
      nextIsBookmark = sw == u'l';
      nextIsSkipped = sw == u'o' || sw == u't';
      continue;
    }
    if (inst[i] == u'"') {
      ++i;
      while (i < inst.size() && inst[i] != u'"') {
        if (inst[i] == u'\\' && i + 1 < inst.size()) ++i;
        arg.push_back(inst[i++]);
      }
      // Steps over the closing quote; with none, i ends one past size(), which is why the loop
      // tests with >=.
      ++i;
    } else {
      while (i < inst.size() && inst[i] != u' ' && inst[i] != u'\t') arg.push_back(inst[i++]);
    }
    // The first plain argument is the URL and the last \l argument the bookmark; those of \o and
    // \t are dropped. "a.htm" \l "top" gives a.htm and top, which hyperlinkTarget() joins as
    // a.htm#top.
    if (nextIsBookmark) {
      bookmark = std::move(arg);
    } else if (!nextIsSkipped && !url) {
      url = std::move(arg);
    }
    nextIsBookmark = nextIsSkipped = false;
  }
}

}  // namespace

std::optional<std::u16string> hyperlinkTarget(std::u16string_view inst) {
  std::size_t i = 0;
  while (i < inst.size() && (inst[i] == u' ' || inst[i] == u'\t' || inst[i] == u'\n' || inst[i] == u'\r')) ++i;
  constexpr std::u16string_view kWord = u"HYPERLINK";
  if (inst.size() - i < kWord.size()) return std::nullopt;
  for (std::size_t k = 0; k < kWord.size(); ++k) {
    char16_t c = inst[i + k];
    if ((c >= u'a' && c <= u'z' ? char16_t(c - 32) : c) != kWord[k]) return std::nullopt;
  }
  i += kWord.size();
  if (i < inst.size() && inst[i] != u' ' && inst[i] != u'\t' && inst[i] != u'"') return std::nullopt;
  std::optional<std::u16string> url, bookmark;
  fieldArguments(inst, i, url, bookmark);
  if (!url && !bookmark) return std::nullopt;
  std::u16string target = url.value_or(u"");
  if (bookmark) target += u"#" + *bookmark;
  return target;
}

// ---- pictures, objects and graphics ----

void Picture::word(const KwInfo& k, int n) {
  switch (k.kw) {
    case Kw::PngBlip: kind = PictureKind::Png; break;
    case Kw::JpegBlip: kind = PictureKind::Jpeg; break;
    case Kw::EmfBlip: kind = PictureKind::Emf; break;
    case Kw::OtherBlip: kind = PictureKind::Other; break;
    case Kw::PicWidth: width = n; break;
    case Kw::PicHeight: height = n; break;
    case Kw::PicGoalWidth: goalWidth = n; break;
    case Kw::PicGoalHeight: goalHeight = n; break;
    case Kw::PicScaleX: scaleX = n; break;
    case Kw::PicScaleY: scaleY = n; break;
    default: break;
  }
}

std::optional<Attachment> RTFAttachments::ofPicture(Picture& pic) {
  const char* extension = nullptr;
  switch (pic.kind) {
    case PictureKind::Png: extension = ".png"; break;
    case PictureKind::Jpeg: extension = ".jpg"; break;
    case PictureKind::Emf: extension = ".emf"; break;
    case PictureKind::Other: break;
  }
  if (!extension || pic.bytes.empty()) return std::nullopt;
  std::string name;
  // Numbers run across all kinds, and a taken name moves on to the next: if a graphic is already
  // called image1.png, the first PNG becomes image2.png.
  do {
    name = "image" + std::to_string(++imageCount_) + extension;
  } while (!names_.insert(name).second);
  // A goal that is the pixel size at 15 twips a pixel, the size a picture
  // is shown at anyway, says nothing of its own.
  // The scale (LibreOffice writes a small goal scaled up) is part of the
  // size shown; a scale of nothing or below is no scale.
  Attachment a{name, std::make_shared<const std::string>(std::move(pic.bytes))};
  const std::int64_t scaleX = pic.scaleX > 0 ? pic.scaleX : 100, scaleY = pic.scaleY > 0 ? pic.scaleY : 100;
  // Adding 50 rounds to the nearest twip: a goal of 1001 at 50 percent gives 50100 / 100 = 501.
  // The 64-bit type keeps the product from overflowing.
  const std::int64_t shownWidth = (std::int64_t(pic.goalWidth) * scaleX + 50) / 100;
  const std::int64_t shownHeight = (std::int64_t(pic.goalHeight) * scaleY + 50) / 100;
  if (shownWidth > 0 && shownHeight > 0 &&
      (shownWidth != std::int64_t(pic.width) * 15 || shownHeight != std::int64_t(pic.height) * 15)) {
    // Twips to points, 20 to the point: a 100 by 80 pixel picture with a goal of 3000 by 2400
    // shows at 150 by 120, while 1500 by 1200 sets no size.
    a.displayWidth = double(shownWidth) / 20.0;
    a.displayHeight = double(shownHeight) / 20.0;
  }
  return a;
}

std::optional<Attachment> RTFAttachments::ofObject(EmbeddedObject& o) {
  if (!o.package()) return std::nullopt;
  names_.insert(o.file->name);
  return Attachment{std::move(o.file->name), std::move(o.file->contents)};
}

// Yields an attachment even when files_ is null or lacks the name; it then shares one empty
// contents string.
Attachment RTFAttachments::ofGraphic(const Graphic& g) {
  std::string name = utf8FromUtf16(trimmedBlanks(g.name));
  names_.insert(name);
  std::shared_ptr<const std::string> contents;
  if (files_) {
    if (auto it = files_->find(name); it != files_->end()) contents = it->second;
  }
  if (!contents) {
    static const auto* empty = new std::shared_ptr<const std::string>(std::make_shared<const std::string>());
    contents = *empty;
  }
  return Attachment{std::move(name), std::move(contents), g.width / 20.0, g.height / 20.0};
}

}  // namespace quillora::rtf_internal

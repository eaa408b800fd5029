// SPDX-License-Identifier: Apache-2.0
// What the RTF reader keeps of its destinations: the font table with each
// font's code page, the colour table, `\info`, fields (a HYPERLINK's
// target), and the attachments of pictures (`\pict`), objects (`\object`
// holding an OLE Package) and the desktop's `\NeXTGraphic`.
//
//   RTFFontTable fonts;
//   fonts.word({Kw::Font}, 1, depth);  fonts.name(u"Helvetica");
//   fonts.finishEntry();
//   int cp = fonts.codePageOf(1);      // 0: the document's
//
// Each keeps what it reads and nothing more: work is constant per word and
// per byte given to it, memory the names, colours and data read. The
// stylesheet and the other destinations whose text is not the document's
// are skipped whole by the reader.
#pragma once

#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quillora/platform/base/hex.h"
#include "quillora/platform/rich/detail/rtf_keywords.h"
#include "quillora/platform/rich/ole_package.h"
#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/text/attributes.h"

namespace quillora::rtf_internal {

// `s` without the blanks and TABs at either end.
std::u16string trimmedBlanks(std::u16string_view s);

struct FontEntry {
  std::u16string name;
  int codePage = 0;  // 0: the document's
  FontFamily family = FontFamily::Unknown;
  bool done = false;
};

// \fonttbl: an entry begins at \fN and ends at its ';' or its group's end.
class RTFFontTable {
 public:
  // A word inside the table: \f, \fcharset, \cpg or a family. `depth` is
  // the group depth, where an \f's entry ends. Whether an entry ended (an
  // \f ends the one before it).
  bool word(const KwInfo& k, int n, std::size_t depth);
  void name(std::u16string_view u) {
    if (FontEntry* e = current()) e->name.append(u);
  }
  // Ends the entry being read; whether there was one (so that the styles
  // made with the old entry are forgotten).
  bool finishEntry();
  [[nodiscard]] int entry() const { return entry_; }
  [[nodiscard]] std::size_t entryDepth() const { return entryDepth_; }
  [[nodiscard]] const FontEntry* find(int font) const {
    auto it = fonts_.find(font);
    return it != fonts_.end() ? &it->second : nullptr;
  }

  // The code page of `font`, 0 when it has none of its own; remembered for
  // the last font asked, as every non-ASCII byte asks.
  int codePageOf(int font) {
    if (font != cachedFont_ || version_ != cachedVersion_) {
      cachedFont_ = font;
      cachedVersion_ = version_;
      auto it = fonts_.find(font);
      cachedCodePage_ = it != fonts_.end() ? it->second.codePage : 0;
    }
    return cachedCodePage_;
  }

 private:
  FontEntry* current();

  std::unordered_map<int, FontEntry> fonts_;
  int entry_ = INT_MIN;
  std::size_t entryDepth_ = 0;
  int version_ = 0;  // changes with every code page the table learns
  int cachedFont_ = INT_MIN, cachedVersion_ = -1, cachedCodePage_ = 0;
};

// \colortbl: entries end at ';'; one without components is "auto".
class RTFColorTable {
 public:
  void clear() {
    colors_.clear();
    pending_ = Color{};
    pendingSet_ = false;
  }
  void word(const KwInfo& k, int n);
  void endEntry() {
    colors_.push_back(pendingSet_ ? std::optional<Color>(pending_) : std::nullopt);
    pending_ = Color{};
    pendingSet_ = false;
  }
  [[nodiscard]] const Color* at(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= colors_.size() || !colors_[index]) return nullptr;
    return &*colors_[index];
  }

 private:
  std::vector<std::optional<Color>> colors_;
  Color pending_;
  bool pendingSet_ = false;
};

// The \info fields read, by InfoKey.
struct RTFInfo {
  std::u16string fields[kInfoKeyCount];
  // Into `document` under kInfoKeys, those that are not empty.
  void putInto(DocumentAttributes& document) const;
};

// The target of a HYPERLINK field instruction: its first argument, with "#"
// and the `\l` bookmark when there is one. None for other fields.
std::optional<std::u16string> hyperlinkTarget(std::u16string_view inst);

// One hex digit of picture or object data; other characters are skipped.
inline void addHexDigit(unsigned char c, int& nibble, std::string& bytes) {
  int h = hexDigitValue(c);
  if (h < 0) return;
  if (nibble < 0) {
    nibble = h;
  } else {
    bytes.push_back(static_cast<char>(nibble * 16 + h));
    nibble = -1;
  }
}

enum class PictureKind : std::uint8_t { Other, Png, Jpeg, Emf };

struct Picture {
  PictureKind kind = PictureKind::Other;
  std::string bytes;
  int nibble = -1;  // the high half of a byte whose low half is still to come
  int width = 0, height = 0;          // \picw \pich: pixels
  int goalWidth = 0, goalHeight = 0;  // \picwgoal \pichgoal: twips
  int scaleX = 100, scaleY = 100;     // \picscalex \picscaley: percent of the goal
  // A word inside \pict (but \bin, which the reader reads into `bytes`).
  void word(const KwInfo& k, int n);
};

// An {\object ...}: a file embedded as an OLE Package becomes an
// attachment; any other object is read as its \result shows it.
struct EmbeddedObject {
  std::string className;
  std::string data;
  int nibble = -1;
  std::optional<OlePackageFile> file;  // once the data has been decoded
  // The package file, decoded once; none for other objects.
  const OlePackageFile* package() {
    if (!file && className == "Package") file = decodeOlePackage(data);
    return file ? &*file : nullptr;
  }
};

// The name after \NeXTGraphic and the size it is shown at.
struct Graphic {
  std::u16string name;
  int width = 0, height = 0;  // twips; 0: the file's own
  bool nameEnded = false;     // by \width or \height: later text is not the name
};

// The attachments of a document, each under a name of its own.
class RTFAttachments {
 public:
  explicit RTFAttachments(const AttachmentFiles* files) : files_(files) {}
  // A picture of a kind we keep, named image1.png, image2.jpg, ...; none
  // for others.
  std::optional<Attachment> ofPicture(Picture& pic);
  // The file of an object that is an OLE Package; none for others.
  std::optional<Attachment> ofObject(EmbeddedObject& o);
  // The file a \NeXTGraphic names, empty when the package lacks it.
  Attachment ofGraphic(const Graphic& g);

 private:
  const AttachmentFiles* files_;
  std::unordered_set<std::string> names_;
  int imageCount_ = 0;
};

}  // namespace quillora::rtf_internal

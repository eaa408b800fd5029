// SPDX-License-Identifier: Apache-2.0
// The indentation and tab services: shift lines left or right by one tab
// stop, and entab or detab them with the width of tabs().
#include "quillora/services/quillora.h"
#include "quillora/services/edit_in_place.h"
#include "quillora/text/attributed_editing.h"
#include "quillora/text/character_classes.h"
#include "quillora/text/line_model.h"
#include "quillora/text/tabs.h"

namespace quillora {

namespace {

// What shifting left keeps of a line: leading blanks go until they fill one
// tab width, a TAB always completing it; a line of blanks only keeps nothing.
std::u16string_view shiftedLeft(std::u16string_view line, unsigned width, const std::uint8_t* space) {
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t u = line[i];
    if (!isMember(space, u)) return line.substr(i);
    const std::size_t step = u == u'\t' ? width - column % width : 1;
    if (i + 1 == line.size()) return {};
    column += step;
    if (column >= width) return line.substr(i + 1);
  }
  return {};
}

}  // namespace

void Quillora::doShiftLeftService(Pasteboard& pboard, std::u16string_view, Error& error) {
  const auto width = static_cast<unsigned>(tabs());
  editPlainText(*this, pboard, u"Error: Couldn't shift left string.", error, [&](std::u16string& plain) {
    const std::uint8_t* space = spaceCharacterSetRep();
    std::u16string result;
    result.reserve(plain.size());
    forEachLine(plain, [&](std::u16string_view line) { result.append(shiftedLeft(line, width, space)); });
    plain = std::move(result);
  });
}

void Quillora::doShiftRightService(Pasteboard& pboard, std::u16string_view, Error& error) {
  editPlainText(*this, pboard, u"Error: Couldn't shift right string.", error, [](std::u16string& plain) {
    std::u16string result;
    result.reserve(plain.size() + numberOfLines(plain));
    forEachLine(plain, [&](std::u16string_view line) {
      result.push_back(u'\t');
      result.append(line);
    });
    plain = std::move(result);
  });
}

void Quillora::doEntabService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  tabService(pboard, userData, error, true);
}

void Quillora::doDetabService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  tabService(pboard, userData, error, false);
}

void Quillora::tabService(Pasteboard& pboard, std::u16string_view, Error& error, bool encode) {
  const auto width = static_cast<unsigned>(tabs());
  PasteboardText text = takeStringOfPboard(pboard, true);
  if (auto* plain = std::get_if<std::u16string>(&text)) {
    // Each line begins at column 0 after the feed that ends the one before,
    // so converting the text whole converts it line by line, with no line
    // list: entab in place (it only shrinks), detab into one buffer of the
    // exact size.
    if (encode) encodeTabs(*plain, width);
    else decodeTabs(*plain, width);
    writeString(std::move(text), pboard);
    return;
  }
  if (auto* styled = std::get_if<AttributedText>(&text)) {
    // A TAB between cells is no indentation: tables become TAB-separated
    // lines first, so that no cell loses its separator to spaces.
    removeTables(*styled);
    // Each line is its own copy to convert.
    std::vector<AttributedText> list = lines(*styled);
    text = std::monostate{};
    AttributedText result;
    for (AttributedText& line : list) {
      if (encode) encodeTabs(line, width);
      else decodeTabs(line, width);
      appendString(result, line);
    }
    list = {};
    writeString(PasteboardText(std::move(result)), pboard);
    return;
  }
  error = u"Error: Couldn't de/encode tabs of string.";
}

}  // namespace quillora

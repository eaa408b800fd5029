// SPDX-License-Identifier: Apache-2.0
// Reading a selection for `quillora run`: from a file, an `.rtfd` folder or
// standard input onto a pasteboard, and telling what was wrong with input
// that a service could not read.
//
//   Pasteboard pb("run");
//   auto read = readSelection({.path = "in.rtf"});
//   if (auto* wrong = std::get_if<InputProblem>(&read)) report(wrong->message);
//   declareSelection(pb, std::get<Selection>(std::move(read)));
//   ... serve the request; if it fails: ...
//   if (auto why = styledInputProblem(pb)) report(*why);
//
// Plain input is UTF-8 taken exactly as it is (a byte-order mark stays
// U+FEFF), or text in the encoding named by `encoding`. Styled input is RTF,
// or RTFD as pasteboard data or as an `.rtfd` folder. The kind is detected (a
// folder, the RTFD magic, "{\rtf") unless it is forced.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "quillora/platform/desktop/pasteboard.h"

namespace quillora::cli {

// None declares no text type at all: the empty pasteboard a service may meet.
enum class SelectionType { Plain, RTF, RTFD, None };

[[nodiscard]] std::optional<SelectionType> parseSelectionType(std::string_view name);

struct SelectionSource {
  std::optional<std::string> path;  // none: standard input
  std::optional<SelectionType> type;
  std::optional<std::string> encoding;  // plain text in this encoding (a charset name), not UTF-8
  // Plain input is HTML source: kept as bytes for the HTML reader, which
  // finds their encoding itself (byte-order mark, <meta> charset, ...).
  bool html = false;
};

struct Selection {
  SelectionType type = SelectionType::None;
  bool folder = false;  // read from an `.rtfd` folder
  Data bytes;           // styled input as read; an `.rtfd` folder as its container
  // Plain text. UTF-8 is decoded block by block as it is read and `bytes`
  // stay empty; text decoded from `encoding` keeps its original in `bytes`.
  std::optional<std::u16string> decoded;
  bool html = false;  // plain input kept in `bytes` as HTML source (NSHTMLPboardType)
};

// Why input could not be read (a file missing, a byte that is no UTF-8), as
// a translated message that names the input.
struct InputProblem {
  std::string message;
};

[[nodiscard]] std::variant<Selection, InputProblem> readSelection(const SelectionSource& source);

// Declares the selection's one type on `pb` and hands it its contents.
void declareSelection(Pasteboard& pb, Selection selection);

// For a pasteboard whose RTF or RTFD data a service could not read: what is
// wrong with it, translated; none when it reads (or holds no styled text).
[[nodiscard]] std::optional<std::string> styledInputProblem(const Pasteboard& pb);

}  // namespace quillora::cli

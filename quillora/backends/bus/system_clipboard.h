// SPDX-License-Identifier: Apache-2.0
// The desktop's selections, PRIMARY and CLIPBOARD, on X11 or Wayland, and
// how their contents map to pasteboard types.
//
//   auto clipboard = SystemClipboard::open();          // none without a display
//   Pasteboard pb("menu");
//   clipboard->load(SelectionKind::Primary, pb);        // text/rtf, else UTF-8 text
//   ... the service writes pb ...
//   clipboard->store(SelectionKind::Clipboard, pb);     // RTF and plain, or plain
//
// X11 is spoken directly (libX11); on Wayland the wl-paste and wl-copy
// programs carry the data (the Wayland back-end's data-control client is
// preferred where the compositor offers it: wayland_clipboard.h). Wayland
// has one type per copy there, so a styled result goes on as plain text,
// and a watched offer is served once (wl-copy --paste-once): its server
// ending is the paste.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quillora/backends/bus/x11_display.h"
#include "quillora/platform/base/export.h"
#include "quillora/platform/desktop/pasteboard.h"

namespace quillora::bus {

enum class SelectionKind { Primary, Clipboard };

class QUILLORA_API SystemClipboard {
 public:
  // Wayland when $WAYLAND_DISPLAY is set and wl-paste is installed, else X11
  // when $DISPLAY opens; none otherwise.
  static std::unique_ptr<SystemClipboard> open();
  virtual ~SystemClipboard() = default;

  // The types on offer (MIME types or X targets); empty when nothing is selected.
  [[nodiscard]] virtual std::vector<std::string> types(SelectionKind kind) = 0;
  [[nodiscard]] virtual std::optional<Data> read(SelectionKind kind, const std::string& type) = 0;
  // Replaces the selection by these types. Answers an error, or none.
  // With `watch` (where canWatchPastes()), it reports each client that then
  // takes the contents.
  [[nodiscard]] virtual std::optional<std::string> offer(SelectionKind kind,
                                                         std::vector<std::pair<std::string, Data>> contents,
                                                         X11Display::PasteWatch* watch = nullptr) = 0;
  // Whether one offer can carry several types.
  [[nodiscard]] virtual bool offersSeveralTypes() const = 0;
  // Whether offer() can tell when its contents are taken.
  [[nodiscard]] virtual bool canWatchPastes() const = 0;

  // Every type the selection holds with its bytes, to offer again later;
  // the selection protocol's own targets (TARGETS, MULTIPLE, ...) and types
  // whose contents are no bytes are left out. Empty when nothing is held, or
  // when it all comes to more than `limit` bytes.
  [[nodiscard]] std::vector<std::pair<std::string, Data>> snapshot(SelectionKind kind,
                                                                  std::size_t limit = std::size_t{64} << 20);

  // Declares on `pboard` the richest text the selection holds: RTF, else
  // UTF-8 plain text (Latin-1 STRING is converted); nothing when it holds
  // no text. Answers false when the selection's owner did not hand it over.
  bool load(SelectionKind kind, Pasteboard& pboard);
  // Declares on `pboard` the richest text as load does and, beside it,
  // whatever else clipboard_mapping.h maps: links, file names, HTML, images.
  // Answers as load does.
  bool loadAll(SelectionKind kind, Pasteboard& pboard);
  // Puts the text of `pboard` on the selection: styled text (RTF, or RTFD
  // turned into RTF) together with its plain characters, plain text as
  // UTF-8; links, file names, HTML and images go on as clipboard_mapping.h
  // maps them. Answers an error, or none; the selection is untouched on error.
  [[nodiscard]] std::optional<std::string> store(SelectionKind kind, const Pasteboard& pboard,
                                                 X11Display::PasteWatch* watch = nullptr);
};

// The selection contents `store` offers for a pasteboard: pairs of type and
// bytes, richest first; empty when the pasteboard holds nothing to offer.
// With one type only, plain text wins, then RTF, then the richest other.
[[nodiscard]] QUILLORA_API std::vector<std::pair<std::string, Data>> selectionContents(const Pasteboard& pboard,
                                                                          bool severalTypes);

}  // namespace quillora::bus

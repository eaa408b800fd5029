// SPDX-License-Identifier: Apache-2.0
// The X display of the session: selections, the focused window, the bell.
//
//   auto display = X11Display::open();             // none without an X server
//   auto targets = display->targets(X11Display::Primary);
//   std::optional<Data> rtf = display->convert(X11Display::Primary, "text/rtf");
//   display->offer(X11Display::Clipboard, {{"text/rtf", rtf}, {"UTF8_STRING", text}});
//
// Selections follow the ICCCM: large transfers go in INCR chunks both ways.
// Offering a selection forks a small owner process that answers requests
// until another client takes the selection, so the contents outlive the
// caller, as they do with any X clipboard tool. Offers of all Quillora
// processes of a user take the selection one at a time (a lock file in
// $XDG_RUNTIME_DIR/quillora), and an owner that loses the race to another
// client tries again after a short back-off, so that many offers at once
// all succeed.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/desktop/pasteboard.h"

namespace quillora::bus {

class QUILLORA_API X11Display {
 public:
  enum Selection { Primary, Clipboard };
  using Target = std::pair<std::string, Data>;  // target name, contents

  // Connects to `name`, else $DISPLAY; none when no server answers.
  static std::unique_ptr<X11Display> open(const char* name = nullptr);
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  // The targets the selection's owner offers; empty when nobody owns it.
  [[nodiscard]] std::vector<std::string> targets(Selection selection);
  // The contents of one target; none when the owner refuses, gives more than
  // `limit` bytes or does not answer in time.
  [[nodiscard]] std::optional<Data> convert(Selection selection, std::string_view target,
                                            std::size_t limit = std::size_t{64} << 20);
  // Tells the offering process when a client takes the offered contents
  // (a request for a target other than TARGETS and TIMESTAMP): one byte on
  // a pipe from the owner process per request.
  class PasteWatch {
   public:
    PasteWatch() = default;
    PasteWatch(const PasteWatch&) = delete;
    PasteWatch& operator=(const PasteWatch&) = delete;
    // Forgets the requests made so far (a clipboard manager copying the
    // contents as soon as they are offered is no paste).
    void forgetEarlierRequests();
    // Waits for the next request; false when none comes within `limit` or
    // the owner has ended.
    [[nodiscard]] bool waitForRequest(std::chrono::milliseconds limit);
    // Watches `fd`, the read end of another owner process's pipe that
    // carries one byte per request (non-blocking); the watch closes it.
    void watchPipe(int fd);

   private:
    friend class X11Display;
    UniqueFd fd_;
  };

  // Takes the selection and serves `targets` (plus TARGETS and TIMESTAMP)
  // from an owner process. Answers an error, or none once the selection is
  // ours. With `watch`, the owner reports each request for the contents.
  [[nodiscard]] std::optional<std::string> offer(Selection selection, std::vector<Target> targets,
                                                 PasteWatch* watch = nullptr);

  // WM_CLASS class of the active window (_NET_ACTIVE_WINDOW, else the input
  // focus, walking up to the first window that has one); none when unknown.
  [[nodiscard]] std::optional<std::string> activeWindowClass();
  // Rings the display's bell.
  void bell();

  // How long a selection owner may take to answer.
  static constexpr std::chrono::milliseconds kTimeout{3000};

 private:
  struct State;
  explicit X11Display(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quillora::bus

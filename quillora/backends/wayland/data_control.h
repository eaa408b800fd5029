// SPDX-License-Identifier: Apache-2.0
// The CLIPBOARD and PRIMARY selections of a Wayland seat, read and owned by a
// client without a window, through the data-control protocol
// (ext-data-control-v1, else zwlr_data_control_manager_v1).
//
//   auto dc = DataControl::open();                   // none without the protocol
//   std::vector<std::string> types = dc->types(bus::SelectionKind::Primary);
//   std::optional<Data> rtf = dc->receive(bus::SelectionKind::Primary, "text/rtf");
//   dc->offer(bus::SelectionKind::Clipboard, {{"text/rtf", rtf}, {"text/plain;charset=utf-8", text}});
//
// Contents move through a pipe, read a piece of 64 KiB (a pipe's buffer)
// and written a piece of 1 MiB at a time: a transfer costs time linear in
// its bytes, and memory for them (up to twice while a read grows its
// buffer); a read stops at its limit.
// Offering forks a small owner process that serves the contents until
// another client takes the selection, so that they outlive the caller; it
// serves every request side by side and reports each `send` (a paste) on
// the watch's pipe.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/backends/bus/system_clipboard.h"
#include "quillora/backends/bus/x11_display.h"

namespace quillora::wayland {

class QUILLORA_API DataControl {
 public:
  using Target = std::pair<std::string, Data>;  // MIME type, contents
  using Kind = bus::SelectionKind;

  // Connects to $WAYLAND_DISPLAY; none when no compositor answers or it
  // offers neither data-control protocol (or no seat).
  static std::unique_ptr<DataControl> open();
  ~DataControl();
  DataControl(const DataControl&) = delete;
  DataControl& operator=(const DataControl&) = delete;

  // "ext-data-control-v1" or "wlr-data-control-unstable-v1".
  [[nodiscard]] const char* protocol() const;
  // Whether PRIMARY can be read and owned (wlr's first version cannot).
  [[nodiscard]] bool hasPrimary() const;

  // The MIME types on offer; empty when nobody holds the selection.
  [[nodiscard]] std::vector<std::string> types(bus::SelectionKind kind);
  // The contents of one type; none when nobody holds the selection, the type
  // is not on offer, the owner sends more than `limit` bytes or stalls for
  // longer than kTimeout.
  [[nodiscard]] std::optional<Data> receive(bus::SelectionKind kind, const std::string& type,
                                            std::size_t limit = std::size_t{64} << 20);
  // Takes the selection and serves `targets` from an owner process. Answers
  // an error, or none once the compositor holds our offer. With `watch`,
  // the owner reports each request for the contents.
  [[nodiscard]] std::optional<std::string> offer(bus::SelectionKind kind, std::vector<Target> targets,
                                                 bus::X11Display::PasteWatch* watch = nullptr);

  // How long an owner may stall in the middle of a transfer.
  static constexpr std::chrono::milliseconds kTimeout{3000};

  // Opaque: the connection, the device and the offers it shows.
  struct State;

 private:
  explicit DataControl(std::unique_ptr<State> state);
  // The owner process's loop; never returns.
  [[noreturn]] static void serve(Kind kind, const std::vector<Target>& targets, int readyFd, int servedFd);
  std::unique_ptr<State> state_;
};

}  // namespace quillora::wayland

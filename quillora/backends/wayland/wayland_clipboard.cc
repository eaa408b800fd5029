// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/wayland/wayland_clipboard.h"

#include "quillora/backends/wayland/data_control.h"

namespace quillora::wayland {

namespace {

class DataControlClipboard final : public bus::SystemClipboard {
 public:
  explicit DataControlClipboard(std::unique_ptr<DataControl> control) : control_(std::move(control)) {}

  std::vector<std::string> types(bus::SelectionKind kind) override { return control_->types(kind); }
  std::optional<Data> read(bus::SelectionKind kind, const std::string& type) override {
    return control_->receive(kind, type);
  }
  std::optional<std::string> offer(bus::SelectionKind kind, std::vector<std::pair<std::string, Data>> contents,
                                   bus::X11Display::PasteWatch* watch) override {
    return control_->offer(kind, std::move(contents), watch);
  }
  bool offersSeveralTypes() const override { return true; }
  bool canWatchPastes() const override { return true; }

 private:
  std::unique_ptr<DataControl> control_;
};

}  // namespace

std::unique_ptr<bus::SystemClipboard> openDesktopClipboard() {
  // Without PRIMARY (wlr's first version) the selection could not be read:
  // the programs are no better there, but they are what the user has set up.
  if (auto control = DataControl::open(); control && control->hasPrimary())
    return std::make_unique<DataControlClipboard>(std::move(control));
  return bus::SystemClipboard::open();
}

}  // namespace quillora::wayland

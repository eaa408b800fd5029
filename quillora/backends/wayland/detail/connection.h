// SPDX-License-Identifier: Apache-2.0
// A connection to the compositor and the globals it announces, shared by the
// data-control client and the virtual keyboard.
#pragma once

#include <wayland-client.h>

#include "quillora/platform/base/export.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::wayland::detail {

class QUILLORA_API Connection {
 public:
  // Connects to $WAYLAND_DISPLAY and lists the globals; none when no
  // compositor answers.
  static std::unique_ptr<Connection> open() {
    wl_display* d = wl_display_connect(nullptr);
    if (!d) return nullptr;
    auto c = std::unique_ptr<Connection>(new Connection(d));
    c->registry_ = wl_display_get_registry(d);
    static const wl_registry_listener kListener = {
        [](void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
          static_cast<Connection*>(data)->globals_.push_back({name, interface, version});
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(c->registry_, &kListener, c.get());
    if (wl_display_roundtrip(d) < 0) return nullptr;
    return c;
  }
  ~Connection() {
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  [[nodiscard]] wl_display* display() const { return display_; }
  [[nodiscard]] bool offers(const wl_interface& interface) const { return find(interface) != nullptr; }
  // Binds the first global of `interface` at the highest version both
  // sides know, at most `version`; none when the compositor has none.
  template <class T>
  T* bind(const wl_interface& interface, uint32_t version) {
    const Global* g = find(interface);
    if (!g) return nullptr;
    return static_cast<T*>(wl_registry_bind(registry_, g->name, &interface, std::min(version, g->version)));
  }

 private:
  struct Global {
    uint32_t name;
    std::string interface;
    uint32_t version;
  };
  explicit Connection(wl_display* d) : display_(d) {}
  const Global* find(const wl_interface& interface) const {
    for (const Global& g : globals_)
      if (g.interface == interface.name) return &g;
    return nullptr;
  }
  wl_display* display_;
  wl_registry* registry_ = nullptr;
  std::vector<Global> globals_;
};

}  // namespace quillora::wayland::detail

// SPDX-License-Identifier: Apache-2.0
// The application in the Wayland tests: a window that takes keyboard focus,
// owns the PRIMARY selection (RTF and plain text, as an editor offers a
// styled selection) and, on Ctrl+V, pastes what the clipboard then offers.
//
//   paste_target PRIMARY.rtf PRIMARY.txt OUTDIR
//
// An empty PRIMARY.rtf offers plain text alone. Prints "ready" once it has the focus and owns PRIMARY, "paste N" for the
// N-th Ctrl+V once OUTDIR/paste-N.rtf and paste-N.txt hold what the
// clipboard gave for text/rtf and text/plain;charset=utf-8 (a file is
// missing when the type was not on offer). The seat of a headless
// compositor has no keyboard: this client plugs in a virtual one first, as a
// user's keyboard would be.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quillora/platform/system/file_contents.h"
#include "primary-selection-unstable-v1-client-protocol.h"
#include "quillora/backends/wayland/virtual_keyboard.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// A PRIMARY send still in progress. `data` points at App::rtf or App::plain, so those strings must
// stay unchanged while a transfer is queued. The struct owns `fd`; serveTransfers sets it to -1
// once closed, which marks the entry for removal.
struct Transfer {
  int fd;
  const std::string* data;
  std::size_t offset;
};

// State shared by every listener through its user-data pointer. The one instance is a local of
// main, whose loop runs until the process ends, so the pointer stays valid. Handlers record what
// happened and send short requests; work that blocks is left to main's loop.
struct App {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm = nullptr;
  wl_seat* seat = nullptr;
  wl_data_device_manager* dataManager = nullptr;
  zwp_primary_selection_device_manager_v1* primaryManager = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboardManager = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_surface* surface = nullptr;
  xkb_context* xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  // `keymap` and `state` are replaced together when the compositor sends a keymap. While `state`
  // is null, key and modifier events are ignored.
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  // `clipboard` and `clipboardTypes` describe the same offer, so whatever replaces or drops one
  // must clear the other.
  wl_data_offer* clipboard = nullptr;
  std::vector<std::string> clipboardTypes;
  std::string rtf, plain, out;
  std::vector<Transfer> transfers;
  // `focused` stays true after the first focus because the leave handler is empty. `owning` falls
  // back to false when another client takes PRIMARY.
  bool focused = false, owning = false, configured = false;
  int pastes = 0;
  // Raised by the key handler and consumed by main after dispatching. Being a flag, two presses
  // handled in one dispatch lead to a single paste.
  bool wantPaste = false;
};

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Standard output into a pipe is block-buffered, so without the flush a reader waiting for
  // "ready" would not see it.
  std::fflush(stdout);
}

std::string readFile(const char* path) {
  // Binary bytes to the end of the file. A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A white buffer, so that the compositor maps the window.
wl_buffer* whiteBuffer(App& app, int width, int height) {
  // XRGB8888 takes four bytes a pixel: 200 by 100 gives a stride of 800 and a size of 80000.
  const int stride = width * 4, size = stride * height;
  int fd = memfd_create("paste-target", MFD_CLOEXEC);
  // A new memfd has length zero, and touching a mapping beyond the file's end raises SIGBUS, so it
  // is sized before it is mapped.
  if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  std::memset(pixels, 0xff, size);
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(app.shm, fd, size);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive on the compositor's side, so the pool object can go
  // at once. The descriptor can be closed too, since libwayland duplicates it when the request is
  // queued.
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

// Reads one type of the clipboard's offer into a file; false when not offered.
bool receive(App& app, const char* type, const std::string& path) {
  if (std::find(app.clipboardTypes.begin(), app.clipboardTypes.end(), type) == app.clipboardTypes.end()) return false;
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return false;
  wl_data_offer_receive(app.clipboard, type, p[1]);
  // Our copy of the write end has to go, or read() would not report end of file after the source
  // closes its own.
  close(p[1]);
  // The loop below polls the pipe alone, so the request must leave the client's buffer now or the
  // source would not hear of it.
  wl_display_flush(app.display);
  std::string data;
  char buffer[1 << 16];
  for (;;) {
    pollfd pf{p[0], POLLIN, 0};
    // The five seconds apply to each wait, not to the whole transfer: a large selection may take
    // longer as long as data keeps coming. A silent source ends the loop, and what has arrived is
    // still written.
    if (poll(&pf, 1, 5000) <= 0) break;
    ssize_t n = read(p[0], buffer, sizeof buffer);
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  close(p[0]);
  return quillora::replaceFileAtomically(path, data);
}

// Runs from main's loop and blocks it, so no PRIMARY transfer advances meanwhile. The line is
// printed last, which lets a test open the files as soon as it reads "paste N". With no clipboard
// the number still rises and the line still appears, but no file is written.
void paste(App& app) {
  ++app.pastes;
  const std::string base = app.out + "/paste-" + std::to_string(app.pastes);
  if (app.clipboard) {
    receive(app, "text/rtf", base + ".rtf");
    receive(app, "text/plain;charset=utf-8", base + ".txt");
  }
  say("paste " + std::to_string(app.pastes));
}

// Entries are positional: send, then cancelled.
const zwp_primary_selection_source_v1_listener kPrimarySource = {
    [](void* data, zwp_primary_selection_source_v1*, const char* type, int32_t fd) {
      auto* app = static_cast<App*>(data);
      const std::string* bytes = std::strcmp(type, "text/rtf") == 0 ? &app->rtf : &app->plain;
      // A large selection overfills a pipe. A blocking write would then stall the loop, and
      // Wayland events with it, until the reader caught up.
      fcntl(fd, F_SETFL, O_NONBLOCK);
      app->transfers.push_back({fd, bytes, 0});
    },
    [](void* data, zwp_primary_selection_source_v1* source) {
      // Another client has taken PRIMARY. If this comes before "ready" was printed, main holds the
      // line back.
      static_cast<App*>(data)->owning = false;
      zwp_primary_selection_source_v1_destroy(source);
    },
};

// `serial` comes from the keyboard enter event, since a compositor may ignore a selection request
// that is not tied to recent input. The types are offered before the source becomes the selection,
// so peers see the full list.
void ownPrimary(App& app, uint32_t serial) {
  auto* device = zwp_primary_selection_device_manager_v1_get_device(app.primaryManager, app.seat);
  auto* source = zwp_primary_selection_device_manager_v1_create_source(app.primaryManager);
  zwp_primary_selection_source_v1_add_listener(source, &kPrimarySource, &app);
  if (!app.rtf.empty()) zwp_primary_selection_source_v1_offer(source, "text/rtf");
  zwp_primary_selection_source_v1_offer(source, "text/plain;charset=utf-8");
  zwp_primary_selection_device_v1_set_selection(device, source, serial);
  app.owning = true;
}

// Entries are positional: keymap, enter, leave, key, modifiers, repeat_info. The empty ones are
// needed as well, because libwayland aborts when an event arrives for a null entry.
const wl_keyboard_listener kKeyboard = {
    [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
      auto* app = static_cast<App*>(data);
      // An unknown format takes the MAP_FAILED path, so the descriptor is still closed and the
      // earlier keymap stays in use.
      void* text = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                                                              : MAP_FAILED;
      close(fd);
      if (text == MAP_FAILED) return;
      if (app->state) xkb_state_unref(app->state);
      if (app->keymap) xkb_keymap_unref(app->keymap);
      app->keymap = xkb_keymap_new_from_string(app->xkb, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                                               XKB_KEYMAP_COMPILE_NO_FLAGS);
      munmap(text, size);
      // A state belongs to one keymap, so it is rebuilt with it. A keymap that fails to compile
      // leaves it null, and keys are then ignored.
      app->state = app->keymap ? xkb_state_new(app->keymap) : nullptr;
    },
    [](void* data, wl_keyboard*, uint32_t serial, wl_surface*, wl_array*) {
      auto* app = static_cast<App*>(data);
      // PRIMARY is claimed on the first enter alone; coming back into focus later does not take it
      // from a newer owner.
      if (!app->focused) ownPrimary(*app, serial);
      app->focused = true;
    },
    [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
      auto* app = static_cast<App*>(data);
      if (!app->state || state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
      // Wayland sends evdev codes, and XKB keycodes are those plus 8: the V key, evdev 47, is
      // looked up as 55.
      xkb_keysym_t sym = xkb_state_key_get_one_sym(app->state, key + 8);
      // The capital covers Shift or Caps Lock. The comparison with zero matters because the
      // modifier check returns -1 for a name the keymap lacks, which would otherwise count as
      // true.
      if ((sym == XKB_KEY_v || sym == XKB_KEY_V) &&
          xkb_state_mod_name_is_active(app->state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) {
        say("ctrl+v");
        app->wantPaste = true;
      }
    },
    [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
      auto* app = static_cast<App*>(data);
      // Ctrl is known through this event, not through its key press, so skipping the update would
      // hide every Ctrl+V. `group` goes in as the locked layout.
      if (app->state) xkb_state_update_mask(app->state, depressed, latched, locked, 0, 0, group);
    },
    [](void*, wl_keyboard*, int32_t, int32_t) {},
};

const wl_data_offer_listener kOffer = {
    [](void* data, wl_data_offer* offer, const char* type) {
      auto* app = static_cast<App*>(data);
      // Types of an offer that has since been replaced are dropped.
      if (offer == app->clipboard) app->clipboardTypes.emplace_back(type);
    },
    [](void*, wl_data_offer*, uint32_t) {},
    [](void*, wl_data_offer*, uint32_t) {},
};

const wl_data_device_listener kDataDevice = {
    [](void* data, wl_data_device*, wl_data_offer* offer) {
      auto* app = static_cast<App*>(data);
      // The offer's types follow at once; they are kept once it is the selection.
      if (app->clipboard) wl_data_offer_destroy(app->clipboard);
      app->clipboard = offer;
      app->clipboardTypes.clear();
      // The type events for the new offer come next, so the listener must be attached inside this
      // handler or they would be lost.
      wl_data_offer_add_listener(offer, &kOffer, app);
    },
    [](void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer*) {},
    [](void*, wl_data_device*) {},
    [](void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_data_device*) {},
    [](void* data, wl_data_device*, wl_data_offer* offer) {
      auto* app = static_cast<App*>(data);
      // A null selection means the clipboard is empty. A non-null one needs nothing here, as the
      // data_offer handler has already stored it.
      if (!offer && app->clipboard) {
        wl_data_offer_destroy(app->clipboard);
        app->clipboard = nullptr;
        app->clipboardTypes.clear();
      }
    },
};

const wl_seat_listener kSeat = {
    [](void* data, wl_seat* seat, uint32_t caps) {
      auto* app = static_cast<App*>(data);
      // Capabilities can be announced repeatedly; the check keeps one wl_keyboard, so that a key
      // press is not reported twice.
      if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !app->keyboard) {
        app->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(app->keyboard, &kKeyboard, app);
      }
    },
    [](void*, wl_seat*, const char*) {},
};

const xdg_wm_base_listener kWm = {[](void*, xdg_wm_base* wm, uint32_t serial) { xdg_wm_base_pong(wm, serial); }};

const xdg_surface_listener kXdgSurface = {[](void* data, xdg_surface* surface, uint32_t serial) {
  auto* app = static_cast<App*>(data);
  xdg_surface_ack_configure(surface, serial);
  // xdg-shell forbids attaching a buffer before the first configure. Later configures are
  // acknowledged and committed with the buffer already there, whatever size is suggested.
  if (!app->configured) {
    wl_surface_attach(app->surface, whiteBuffer(*app, 200, 100), 0, 0);
    wl_surface_damage(app->surface, 0, 0, 200, 100);
  }
  app->configured = true;
  wl_surface_commit(app->surface);
}};

const xdg_toplevel_listener kToplevel = {
    [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
    [](void*, xdg_toplevel*) {},
    [](void*, xdg_toplevel*, int32_t, int32_t) {},  // configure_bounds
    [](void*, xdg_toplevel*, wl_array*) {},         // wm_capabilities
};

const wl_registry_listener kRegistry = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
      auto* app = static_cast<App*>(data);
      auto is = [&](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
      // Binding above the advertised version is a protocol error. With 5 asked for, a seat at
      // version 9 is bound at 5 and one at version 3 at 3.
      auto bind = [&](const wl_interface& i, uint32_t v) { return wl_registry_bind(registry, name, &i, std::min(v, version)); };
      if (is(wl_compositor_interface)) app->compositor = static_cast<wl_compositor*>(bind(wl_compositor_interface, 4));
      else if (is(wl_shm_interface)) app->shm = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
      else if (is(xdg_wm_base_interface)) app->wm = static_cast<xdg_wm_base*>(bind(xdg_wm_base_interface, 1));
      else if (is(wl_seat_interface) && !app->seat) app->seat = static_cast<wl_seat*>(bind(wl_seat_interface, 5));
      else if (is(wl_data_device_manager_interface))
        app->dataManager = static_cast<wl_data_device_manager*>(bind(wl_data_device_manager_interface, 3));
      else if (is(zwp_primary_selection_device_manager_v1_interface))
        app->primaryManager = static_cast<zwp_primary_selection_device_manager_v1*>(
            bind(zwp_primary_selection_device_manager_v1_interface, 1));
      else if (is(zwp_virtual_keyboard_manager_v1_interface))
        app->keyboardManager =
            static_cast<zwp_virtual_keyboard_manager_v1*>(bind(zwp_virtual_keyboard_manager_v1_interface, 1));
    },
    [](void*, wl_registry*, uint32_t) {},
};

// Plugs in the seat's keyboard.
void plugKeyboard(App& app) {
  std::string_view keymap = quillora::wayland::pasteKeymap();
  int fd = memfd_create("paste-target-keymap", MFD_CLOEXEC);
  (void)!write(fd, keymap.data(), keymap.size());
  (void)!write(fd, "", 1);
  auto* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(app.keyboardManager, app.seat);
  // The size includes the terminating NUL written separately above.
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(keymap.size() + 1));
  close(fd);
}

// Writes a piece of each transfer whose reader has room.
void serveTransfers(App& app, const std::vector<pollfd>& fds) {
  // Starts at 1 because fds[0] is the display socket. `fds` was built before dispatching, which
  // may have appended transfers; bounding by its size leaves those for the next round. Entries are
  // erased after the loop so that the indexes keep matching.
  for (std::size_t i = 1; i < fds.size(); ++i) {
    Transfer& t = app.transfers[i - 1];
    bool done = fds[i].revents & (POLLERR | POLLHUP | POLLNVAL);
    if (!done && (fds[i].revents & POLLOUT)) {
      // At most 64 KiB a round, so several readers and the display take turns: 100000 bytes go as
      // 65536 and then 34464, or in smaller pieces if the pipe has less room.
      ssize_t n = write(t.fd, t.data->data() + t.offset, std::min<std::size_t>(1 << 16, t.data->size() - t.offset));
      if (n > 0) t.offset += static_cast<std::size_t>(n);
      else if (errno != EAGAIN) done = true;
      done |= t.offset == t.data->size();
    }
    if (done) {
      close(t.fd);
      t.fd = -1;
    }
  }
  std::erase_if(app.transfers, [](const Transfer& t) { return t.fd < 0; });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: paste_target PRIMARY.rtf PRIMARY.txt OUTDIR\n");
    return 2;
  }
  // A reader that closes early then gives a failed write, which ends that transfer, instead of
  // killing the process.
  signal(SIGPIPE, SIG_IGN);
  App app;
  app.rtf = readFile(argv[1]);
  app.plain = readFile(argv[2]);
  app.out = argv[3];
  app.display = wl_display_connect(nullptr);
  if (!app.display) return 1;
  wl_registry_add_listener(wl_display_get_registry(app.display), &kRegistry, &app);
  // The globals have been announced by the time this returns, so a field still null afterwards
  // means the compositor lacks it.
  wl_display_roundtrip(app.display);
  if (!app.compositor || !app.shm || !app.wm || !app.seat || !app.dataManager || !app.primaryManager ||
      !app.keyboardManager) {
    std::fprintf(stderr, "paste_target: the compositor lacks a global this client needs\n");
    return 1;
  }
  wl_seat_add_listener(app.seat, &kSeat, &app);
  xdg_wm_base_add_listener(app.wm, &kWm, &app);
  plugKeyboard(app);
  wl_display_roundtrip(app.display);
  wl_data_device_add_listener(wl_data_device_manager_get_data_device(app.dataManager, app.seat), &kDataDevice, &app);
  app.surface = wl_compositor_create_surface(app.compositor);
  xdg_surface* xs = xdg_wm_base_get_xdg_surface(app.wm, app.surface);
  xdg_surface_add_listener(xs, &kXdgSurface, &app);
  xdg_toplevel* top = xdg_surface_get_toplevel(xs);
  xdg_toplevel_add_listener(top, &kToplevel, &app);
  xdg_toplevel_set_title(top, "paste target");
  // This commit carries no buffer: it asks for the first configure, and the handler for that
  // attaches one and maps the window.
  wl_surface_commit(app.surface);

  bool announced = false;
  std::vector<pollfd> fds;
  for (;;) {
    while (wl_display_prepare_read(app.display) != 0) wl_display_dispatch_pending(app.display);
    // Handlers queue requests without sending them, so they must go out before the loop sleeps.
    // From prepare_read on, the round owes exactly one read_events or cancel_read, which the two
    // branches after poll provide.
    wl_display_flush(app.display);
    fds.assign(1, pollfd{wl_display_get_fd(app.display), POLLIN, 0});
    for (const Transfer& t : app.transfers) fds.push_back({t.fd, POLLOUT, 0});
    if (poll(fds.data(), fds.size(), 1000) > 0 && fds[0].revents) {
      if (wl_display_read_events(app.display) < 0) return 1;
    } else {
      wl_display_cancel_read(app.display);
    }
    // read_events only queues what arrived; the handlers run here.
    if (wl_display_dispatch_pending(app.display) < 0) return 1;
    serveTransfers(app, fds);
    if (!announced && app.focused && app.owning) {
      // The compositor has taken the selection once it answers.
      wl_display_roundtrip(app.display);
      announced = true;
      say("ready");
    }
    if (app.wantPaste) {
      app.wantPaste = false;
      paste(app);
    }
  }
}

// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/wayland/data_control.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "ext-data-control-v1-client-protocol.h"
#include "quillora/backends/bus/owner_process.h"
#include "quillora/backends/wayland/detail/connection.h"
#include "quillora/platform/base/unique_fd.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace quillora::wayland {

namespace {

using Clock = std::chrono::steady_clock;

// The two protocols have the same requests and events in the same order;
// only their interfaces differ. One client speaks both through these.
struct Protocol {
  const char* name;
  const wl_interface* manager;
  const wl_interface* device;
  const wl_interface* source;
  const wl_interface* offer;
  uint32_t version;  // the highest we speak
  uint32_t primarySince;
};
const Protocol kProtocols[] = {
    {"ext-data-control-v1", &ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
     &ext_data_control_source_v1_interface, &ext_data_control_offer_v1_interface, 1, 1},
    {"wlr-data-control-unstable-v1", &zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
     &zwlr_data_control_source_v1_interface, &zwlr_data_control_offer_v1_interface, 2, 2},
};

// Request opcodes, the same in both.
enum : uint32_t { kCreateSource = 0, kGetDevice = 1, kManagerDestroy = 2 };
enum : uint32_t { kSetSelection = 0, kDeviceDestroy = 1, kSetPrimary = 2 };
enum : uint32_t { kSourceOffer = 0, kSourceDestroy = 1 };
enum : uint32_t { kReceive = 0, kOfferDestroy = 1 };

struct Offer {
  wl_proxy* proxy;
  std::vector<std::string> types;
};

struct DeviceListener {
  void (*dataOffer)(void*, wl_proxy*, wl_proxy*);
  void (*selection)(void*, wl_proxy*, wl_proxy*);
  void (*finished)(void*, wl_proxy*);
  void (*primarySelection)(void*, wl_proxy*, wl_proxy*);
};
struct OfferListener {
  void (*offer)(void*, wl_proxy*, const char*);
};
struct SourceListener {
  void (*send)(void*, wl_proxy*, const char*, int32_t);
  void (*cancelled)(void*, wl_proxy*);
};

template <class L>
void listen(wl_proxy* proxy, const L& listener, void* data) {
  wl_proxy_add_listener(proxy, reinterpret_cast<void (**)(void)>(const_cast<L*>(&listener)), data);
}

uint32_t versionOf(wl_proxy* p) { return wl_proxy_get_version(p); }

// Dispatches the events already on the connection, without waiting for
// more; false when the connection has failed.
bool takeQueuedEvents(wl_display* d) {
  while (wl_display_prepare_read(d) != 0)
    if (wl_display_dispatch_pending(d) < 0) return false;
  pollfd p{wl_display_get_fd(d), POLLIN, 0};
  if (poll(&p, 1, 0) > 0) {
    if (wl_display_read_events(d) < 0) return false;
  } else {
    wl_display_cancel_read(d);
  }
  return wl_display_dispatch_pending(d) >= 0;
}

}  // namespace

struct DataControl::State {
  std::unique_ptr<detail::Connection> connection;
  const Protocol* protocol = nullptr;
  wl_seat* seat = nullptr;
  wl_proxy* manager = nullptr;
  wl_proxy* device = nullptr;
  std::vector<std::unique_ptr<Offer>> offers;
  Offer* clipboard = nullptr;
  Offer* primary = nullptr;
  bool finished = false;
  // Set by open's round trip, which the first look may count as its own.
  bool fresh = false;

  ~State() {
    for (auto& o : offers) wl_proxy_marshal_flags(o->proxy, kOfferDestroy, nullptr, versionOf(o->proxy),
                                                  WL_MARSHAL_FLAG_DESTROY);
    if (device) wl_proxy_marshal_flags(device, kDeviceDestroy, nullptr, versionOf(device), WL_MARSHAL_FLAG_DESTROY);
    if (manager)
      wl_proxy_marshal_flags(manager, kManagerDestroy, nullptr, versionOf(manager), WL_MARSHAL_FLAG_DESTROY);
    if (seat) wl_seat_destroy(seat);
    if (connection) wl_display_flush(connection->display());
  }

  // Lets an offer go once neither selection shows it.
  void drop(Offer* o) {
    if (!o || o == clipboard || o == primary) return;
    wl_proxy_marshal_flags(o->proxy, kOfferDestroy, nullptr, versionOf(o->proxy), WL_MARSHAL_FLAG_DESTROY);
    std::erase_if(offers, [&](const std::unique_ptr<Offer>& p) { return p.get() == o; });
  }
  void show(Offer*& which, wl_proxy* proxy) {
    Offer* old = which;
    which = proxy ? static_cast<Offer*>(wl_proxy_get_user_data(proxy)) : nullptr;
    drop(old);
  }
  Offer* current(bus::SelectionKind kind) const { return kind == bus::SelectionKind::Primary ? primary : clipboard; }
  bool hasPrimary() const { return versionOf(device) >= protocol->primarySince; }
};

namespace {

const OfferListener kOfferListener = {
    [](void* data, wl_proxy*, const char* type) { static_cast<Offer*>(data)->types.emplace_back(type); }};

const DeviceListener kDeviceListener = {
    [](void* data, wl_proxy*, wl_proxy* id) {
      auto* s = static_cast<DataControl::State*>(data);
      s->offers.push_back(std::make_unique<Offer>(Offer{id, {}}));
      listen(id, kOfferListener, s->offers.back().get());
    },
    [](void* data, wl_proxy*, wl_proxy* offer) {
      auto* s = static_cast<DataControl::State*>(data);
      s->show(s->clipboard, offer);
    },
    [](void* data, wl_proxy*) { static_cast<DataControl::State*>(data)->finished = true; },
    [](void* data, wl_proxy*, wl_proxy* offer) {
      auto* s = static_cast<DataControl::State*>(data);
      s->show(s->primary, offer);
    },
};

// Tells the offering process how the offer went, once: the pipe's end is
// the answer's end.
void report(UniqueFd& fd, char c) {
  if (!fd) return;
  (void)!write(fd.get(), &c, 1);
  fd.reset();
}

}  // namespace

// The owner process: serves `targets` until the selection goes to another
// client (or the compositor goes), finishing the transfers under way.
void DataControl::serve(Kind kind, const std::vector<Target>& targets, int readyFd, int servedFd) {
  // A reader or the offering process may be gone when we write to it.
  signal(SIGPIPE, SIG_IGN);
  UniqueFd ready(readyFd);
  std::unique_ptr<DataControl> control = DataControl::open();
  if (!control || (kind == bus::SelectionKind::Primary && !control->hasPrimary())) {
    report(ready, 'E');
    _exit(1);
  }
  // The owner's own state: the source and the transfers under way.
  struct Transfer {
    UniqueFd fd;
    const Data* data;
    std::size_t offset;
    Clock::time_point deadline;
  };
  struct Owner {
    const std::vector<DataControl::Target>* targets;
    UniqueFd served;
    std::vector<Transfer> transfers;
    bool cancelled = false;
  } owner{&targets, UniqueFd(servedFd), {}};
  static const SourceListener kSourceListener = {
      [](void* data, wl_proxy*, const char* type, int32_t sent) {
        auto* o = static_cast<Owner*>(data);
        UniqueFd fd(sent);
        auto it = std::find_if(o->targets->begin(), o->targets->end(),
                               [&](const DataControl::Target& t) { return t.first == type; });
        if (it == o->targets->end()) return;
        if (o->served && write(o->served.get(), "S", 1) < 0 && errno == EPIPE) o->served.reset();
        fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
        o->transfers.push_back({std::move(fd), &it->second, 0, Clock::now() + DataControl::kTimeout * 3});
      },
      [](void* data, wl_proxy*) { static_cast<Owner*>(data)->cancelled = true; },
  };

  State& s = *control->state_;
  wl_display* d = s.connection->display();
  wl_proxy* source = wl_proxy_marshal_flags(s.manager, kCreateSource, s.protocol->source, versionOf(s.manager), 0,
                                            nullptr);
  listen(source, kSourceListener, &owner);
  for (const auto& t : targets) wl_proxy_marshal_flags(source, kSourceOffer, nullptr, versionOf(source), 0, t.first.c_str());
  wl_proxy_marshal_flags(s.device, kind == bus::SelectionKind::Primary ? kSetPrimary : kSetSelection, nullptr,
                         versionOf(s.device), 0, source);
  // Once the compositor has answered, it holds our offer: a later owner may
  // replace it at once, but that is the user's latest copy winning.
  if (wl_display_roundtrip(d) < 0) {
    report(ready, 'E');
    _exit(1);
  }
  report(ready, 'K');

  constexpr std::size_t kPiece = 1 << 20;
  bool gone = false;
  std::vector<pollfd> fds;
  while (!((owner.cancelled || gone) && owner.transfers.empty())) {
    const bool listening = !gone && !owner.cancelled;
    if (listening) {
      while (wl_display_prepare_read(d) != 0) wl_display_dispatch_pending(d);
      wl_display_flush(d);
    }
    fds.assign(1, pollfd{listening ? wl_display_get_fd(d) : -1, POLLIN, 0});
    for (const Transfer& t : owner.transfers) fds.push_back({t.fd.get(), POLLOUT, 0});
    int n = poll(fds.data(), fds.size(), owner.transfers.empty() ? -1 : static_cast<int>(DataControl::kTimeout.count()));
    if (listening) {
      if (n > 0 && fds[0].revents) gone = wl_display_read_events(d) < 0;
      else wl_display_cancel_read(d);
      if (!gone) gone = wl_display_dispatch_pending(d) < 0;
    }
    const auto now = Clock::now();
    // Only the transfers that were polled: a send just handled waits its turn.
    for (std::size_t i = 1; i < fds.size(); ++i) {
      Transfer& t = owner.transfers[i - 1];
      bool done = t.deadline < now;
      if (!done && (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL))) done = true;
      if (!done && (fds[i].revents & POLLOUT)) {
        std::size_t piece = std::min(kPiece, t.data->size() - t.offset);
        ssize_t w = write(t.fd.get(), t.data->data() + t.offset, piece);
        if (w > 0) {
          t.offset += static_cast<std::size_t>(w);
          t.deadline = now + DataControl::kTimeout * 3;
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
          done = true;
        }
        done |= t.offset == t.data->size();
      }
      if (done) t.fd.reset();
    }
    std::erase_if(owner.transfers, [](const Transfer& t) { return !t.fd; });
  }
  _exit(0);
}

DataControl::DataControl(std::unique_ptr<State> state) : state_(std::move(state)) {}
DataControl::~DataControl() = default;

std::unique_ptr<DataControl> DataControl::open() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) return nullptr;
  auto state = std::make_unique<State>();
  state->connection = detail::Connection::open();
  if (!state->connection) return nullptr;
  for (const Protocol& p : kProtocols) {
    if (state->connection->offers(*p.manager)) {
      state->protocol = &p;
      break;
    }
  }
  if (!state->protocol) return nullptr;
  state->seat = state->connection->bind<wl_seat>(wl_seat_interface, 1);
  if (!state->seat) return nullptr;
  state->manager = state->connection->bind<wl_proxy>(*state->protocol->manager, state->protocol->version);
  state->device = wl_proxy_marshal_flags(state->manager, kGetDevice, state->protocol->device,
                                         versionOf(state->manager), 0, nullptr, state->seat);
  listen(state->device, kDeviceListener, state.get());
  // The device announces the selections it has as soon as it is made.
  if (wl_display_roundtrip(state->connection->display()) < 0) return nullptr;
  state->fresh = true;
  return std::unique_ptr<DataControl>(new DataControl(std::move(state)));
}

const char* DataControl::protocol() const { return state_->protocol->name; }
bool DataControl::hasPrimary() const { return state_->hasPrimary(); }

std::vector<std::string> DataControl::types(bus::SelectionKind kind) {
  // A fresh look: the selection may have changed since the last one. Just
  // after open, whose round trip showed the selections, the events the
  // compositor has sent since are enough, and a round trip less is the
  // menu's usual case.
  wl_display* d = state_->connection->display();
  if (std::exchange(state_->fresh, false) ? !takeQueuedEvents(d) : wl_display_roundtrip(d) < 0) return {};
  const Offer* o = state_->current(kind);
  return o ? o->types : std::vector<std::string>{};
}

std::optional<Data> DataControl::receive(bus::SelectionKind kind, const std::string& type, std::size_t limit) {
  const Offer* o = state_->current(kind);
  if (!o || std::find(o->types.begin(), o->types.end(), type) == o->types.end()) return std::nullopt;
  UniqueFd readEnd, writeEnd;
  if (!makePipe(readEnd, writeEnd)) return std::nullopt;
  // The request carries a copy of the write end; ours must close for the
  // pipe to end when the owner closes its copy.
  wl_proxy_marshal_flags(o->proxy, kReceive, nullptr, versionOf(o->proxy), 0, type.c_str(), writeEnd.get());
  writeEnd.reset();
  if (wl_display_flush(state_->connection->display()) < 0) return std::nullopt;
  Data out;
  // A pipe hands over at most its buffer (64 KiB unless raised) a read: a
  // piece that size, appended, costs no more reads than a larger one and
  // spares a small selection a zeroed megabyte.
  constexpr std::size_t kPiece = 64 << 10;
  std::unique_ptr<char[]> piece(new char[kPiece]);
  for (;;) {
    pollfd pf{readEnd.get(), POLLIN, 0};
    int n = poll(&pf, 1, static_cast<int>(kTimeout.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ssize_t got = read(readEnd.get(), piece.get(), kPiece);
    if (got == 0) return out;
    if (got < 0) {
      if (errno != EINTR && errno != EAGAIN) break;
      continue;
    }
    out.append(piece.get(), static_cast<std::size_t>(got));
    if (out.size() > limit) break;
  }
  return std::nullopt;
}

std::optional<std::string> DataControl::offer(bus::SelectionKind kind, std::vector<Target> targets,
                                              bus::X11Display::PasteWatch* watch) {
  if (targets.empty()) return "nothing to offer";
  if (kind == bus::SelectionKind::Primary && !hasPrimary())
    return "the compositor's data-control protocol has no primary selection";
  return bus::startOwnerProcess([&](int ready, int served) { serve(kind, targets, ready, served); }, watch,
                                kTimeout + std::chrono::milliseconds(2000));
}

}  // namespace quillora::wayland

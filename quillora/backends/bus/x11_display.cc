// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/bus/x11_display.h"

#include "quillora/backends/bus/owner_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>

namespace quillora::bus {

namespace {

using Clock = std::chrono::steady_clock;

// A requestor that vanishes mid-transfer gives BadWindow; Xlib's default
// handler would end the process for it.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

struct Property {
  Atom type = None;
  int format = 0;
  Data bytes;                       // format 8
  std::vector<unsigned long> longs;  // format 32 (Xlib hands them out as longs)
};

// Reads a whole property in slices of 1 MiB; none when it is larger than
// `limit` or cannot be read. A missing property reads as type None.
std::optional<Property> readProperty(Display* d, Window w, Atom property, bool remove, std::size_t limit) {
  Property p;
  long offset = 0;  // in 32-bit units, as the protocol counts
  for (;;) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, offset, 1 << 18, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) != Success)
      return std::nullopt;
    p.type = type;
    p.format = format;
    std::size_t bytes = 0;
    if (format == 8) {
      p.bytes.append(reinterpret_cast<const char*>(data), items);
      bytes = items;
    } else if (format == 32) {
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      p.longs.insert(p.longs.end(), values, values + items);
      bytes = items * 4;
    } else if (format == 16) {
      bytes = items * 2;
    }
    if (data) XFree(data);
    if (p.bytes.size() + p.longs.size() * 4 > limit) return std::nullopt;
    if (after == 0 || bytes == 0) break;
    offset += static_cast<long>(bytes / 4);
  }
  if (remove) XDeleteProperty(d, w, property);
  return p;
}

// Waits for an event that `match` accepts, until `deadline`; other events are
// dropped (this connection only ever waits for its own transfers).
bool waitFor(Display* d, Clock::time_point deadline, XEvent& event, const std::function<bool(const XEvent&)>& match) {
  for (;;) {
    while (XPending(d) > 0) {
      XNextEvent(d, &event);
      if (match(event)) return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
}

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

Atom selectionAtom(Display* d, X11Display::Selection s) {
  return s == X11Display::Primary ? XA_PRIMARY : atom(d, "CLIPBOARD");
}

// A server timestamp for taking the selection: the time of a property change.
Time serverTime(Display* d, Window w) {
  Atom stamp = atom(d, "QUILLORA_TIMESTAMP");
  unsigned char none = 0;
  XChangeProperty(d, w, stamp, XA_STRING, 8, PropModeAppend, &none, 0);
  XEvent e;
  if (waitFor(d, Clock::now() + X11Display::kTimeout, e, [&](const XEvent& ev) {
        return ev.type == PropertyNotify && ev.xproperty.window == w && ev.xproperty.atom == stamp;
      }))
    return e.xproperty.time;
  return CurrentTime;
}

// The owner process: answers requests for the targets until the selection
// goes to another client, then finishes its transfers and ends.
[[noreturn]] void serveSelection(const std::string& displayName, X11Display::Selection which,
                                 const std::vector<X11Display::Target>& targets, int readyFd, int servedFd) {
  XSetErrorHandler(ignoreXError);
  // The offering process may be gone when a request is reported: that must
  // not end the owner, and with it the contents.
  signal(SIGPIPE, SIG_IGN);
  UniqueFd ready(readyFd), served(servedFd);
  Display* d = XOpenDisplay(displayName.c_str());
  auto report = [&](char c) {
    if (ready) {
      (void)!write(ready.get(), &c, 1);
      ready.reset();
    }
  };
  if (!d) {
    report('E');
    _exit(1);
  }
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(d, w, PropertyChangeMask);
  Atom selection = selectionAtom(d, which);
  // Another client may take the selection between our request and our
  // check, or hold it with a later timestamp than ours: try again with a
  // fresh timestamp after a growing pause (10 ms, 20 ms, ... about 1.3 s).
  Time owned = CurrentTime;
  bool ours = false;
  for (int attempt = 0; attempt < 8 && !ours; ++attempt) {
    if (attempt > 0) usleep(10000u << (attempt - 1));
    owned = serverTime(d, w);
    XSetSelectionOwner(d, selection, w, owned);
    ours = XGetSelectionOwner(d, selection) == w;
  }
  if (!ours) {
    report('E');
    _exit(1);
  }
  report('K');

  const Atom targetsAtom = atom(d, "TARGETS"), timestampAtom = atom(d, "TIMESTAMP"), incr = atom(d, "INCR"),
             text = atom(d, "TEXT"), utf8 = atom(d, "UTF8_STRING");
  std::vector<Atom> offered;
  for (const auto& t : targets) offered.push_back(atom(d, t.first.c_str()));
  const bool hasUtf8 = std::find(offered.begin(), offered.end(), utf8) != offered.end();

  long maxRequest = XExtendedMaxRequestSize(d) ? XExtendedMaxRequestSize(d) : XMaxRequestSize(d);
  const std::size_t chunk = std::min<std::size_t>(static_cast<std::size_t>(maxRequest) * 4 - 1024, 256 << 10);

  struct Transfer {
    Window requestor;
    Atom property, type;
    const Data* data;
    std::size_t offset;
    Clock::time_point deadline;
  };
  std::vector<Transfer> transfers;
  bool lost = false;
  constexpr auto kStale = std::chrono::seconds(10);

  for (;;) {
    auto now = Clock::now();
    std::erase_if(transfers, [&](const Transfer& t) { return t.deadline < now; });
    if (lost && transfers.empty()) break;
    XEvent e;
    auto wake = now + (transfers.empty() ? std::chrono::hours(24) : std::chrono::duration_cast<Clock::duration>(kStale));
    if (!waitFor(d, wake, e, [](const XEvent&) { return true; })) continue;

    if (e.type == SelectionClear && e.xselectionclear.selection == selection) {
      lost = true;
    } else if (e.type == SelectionRequest && e.xselectionrequest.selection == selection && !lost) {
      const XSelectionRequestEvent& req = e.xselectionrequest;
      Atom property = req.property == None ? req.target : req.property;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.display = d;
      reply.xselection.requestor = req.requestor;
      reply.xselection.selection = req.selection;
      reply.xselection.target = req.target;
      reply.xselection.time = req.time;
      reply.xselection.property = None;
      bool tooEarly = req.time != CurrentTime && owned != CurrentTime && req.time < owned;
      if (tooEarly) {
        // refused: the request predates our ownership
      } else if (req.target == targetsAtom) {
        std::vector<Atom> list{targetsAtom, timestampAtom};
        list.insert(list.end(), offered.begin(), offered.end());
        if (hasUtf8) list.push_back(text);
        XChangeProperty(d, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
        reply.xselection.property = property;
      } else if (req.target == timestampAtom) {
        long stamp = static_cast<long>(owned);
        XChangeProperty(d, req.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&stamp), 1);
        reply.xselection.property = property;
      } else {
        Atom wanted = req.target == text ? utf8 : req.target;
        auto it = std::find(offered.begin(), offered.end(), wanted);
        if (it != offered.end() && served && write(served.get(), "S", 1) < 0 && errno == EPIPE) served.reset();
        if (it != offered.end()) {
          const Data& data = targets[static_cast<std::size_t>(it - offered.begin())].second;
          if (data.size() <= chunk) {
            XChangeProperty(d, req.requestor, property, wanted, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
          } else {
            XSelectInput(d, req.requestor, PropertyChangeMask);
            long size = static_cast<long>(data.size());
            XChangeProperty(d, req.requestor, property, incr, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&size), 1);
            transfers.push_back({req.requestor, property, wanted, &data, 0, Clock::now() + kStale});
          }
          reply.xselection.property = property;
        }
      }
      XSendEvent(d, req.requestor, False, NoEventMask, &reply);
      XFlush(d);
    } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
      auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
        return t.requestor == e.xproperty.window && t.property == e.xproperty.atom;
      });
      if (it == transfers.end()) continue;
      std::size_t n = std::min(chunk, it->data->size() - it->offset);
      XChangeProperty(d, it->requestor, it->property, it->type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(it->data->data() + it->offset), static_cast<int>(n));
      it->offset += n;
      it->deadline = Clock::now() + kStale;
      if (n == 0) {  // the empty chunk that ends the transfer has gone out
        Window requestor = it->requestor;
        transfers.erase(it);
        if (std::none_of(transfers.begin(), transfers.end(), [&](const Transfer& t) { return t.requestor == requestor; }))
          XSelectInput(d, requestor, NoEventMask);
      }
      XFlush(d);
    }
  }
  XCloseDisplay(d);
  _exit(0);
}

}  // namespace

struct X11Display::State {
  Display* display = nullptr;
  Window window = None;
};

X11Display::X11Display(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11Display::~X11Display() {
  if (state_->display) XCloseDisplay(state_->display);
}

std::unique_ptr<X11Display> X11Display::open(const char* name) {
  XSetErrorHandler(ignoreXError);
  Display* d = XOpenDisplay(name);
  if (!d) return nullptr;
  auto state = std::make_unique<State>();
  state->display = d;
  state->window = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(d, state->window, PropertyChangeMask);
  return std::unique_ptr<X11Display>(new X11Display(std::move(state)));
}

namespace {

// One conversion of the selection onto our window, INCR transfers included.
std::optional<Property> convertSelection(Display* d, Window w, Atom selection, Atom target, std::size_t limit) {
  if (XGetSelectionOwner(d, selection) == None) return std::nullopt;
  Atom property = atom(d, "QUILLORA_SELECTION");
  XDeleteProperty(d, w, property);
  XConvertSelection(d, selection, target, property, w, CurrentTime);
  XFlush(d);
  XEvent e;
  if (!waitFor(d, Clock::now() + X11Display::kTimeout, e, [&](const XEvent& ev) {
        return ev.type == SelectionNotify && ev.xselection.requestor == w && ev.xselection.selection == selection;
      }))
    return std::nullopt;
  if (e.xselection.property == None) return std::nullopt;
  std::optional<Property> first = readProperty(d, w, property, true, limit);
  if (!first || first->type != atom(d, "INCR")) return first;

  // INCR: every deletion asks for the next chunk; an empty one ends it.
  Property whole;
  for (;;) {
    if (!waitFor(d, Clock::now() + X11Display::kTimeout, e, [&](const XEvent& ev) {
          return ev.type == PropertyNotify && ev.xproperty.window == w && ev.xproperty.atom == property &&
                 ev.xproperty.state == PropertyNewValue;
        }))
      return std::nullopt;
    std::optional<Property> piece = readProperty(d, w, property, true, limit);
    if (!piece) return std::nullopt;
    if (piece->type == None) continue;  // the notice of a value we already took
    if (piece->bytes.empty() && piece->longs.empty()) break;
    whole.type = piece->type;
    whole.format = piece->format;
    whole.bytes += piece->bytes;
    if (whole.bytes.size() > limit) return std::nullopt;
  }
  return whole;
}

}  // namespace

std::vector<std::string> X11Display::targets(Selection selection) {
  Display* d = state_->display;
  std::vector<std::string> names;
  auto p = convertSelection(d, state_->window, selectionAtom(d, selection), atom(d, "TARGETS"), 1 << 20);
  if (!p || p->format != 32 || p->longs.empty()) return names;
  std::vector<Atom> atoms(p->longs.begin(), p->longs.end());
  std::vector<char*> raw(atoms.size(), nullptr);
  if (XGetAtomNames(d, atoms.data(), static_cast<int>(atoms.size()), raw.data())) {
    for (char* n : raw) {
      if (n) names.emplace_back(n);
    }
  }
  for (char* n : raw)
    if (n) XFree(n);
  return names;
}

std::optional<Data> X11Display::convert(Selection selection, std::string_view target, std::size_t limit) {
  Display* d = state_->display;
  auto p = convertSelection(d, state_->window, selectionAtom(d, selection), atom(d, std::string(target).c_str()),
                            limit);
  if (!p || p->format != 8) return std::nullopt;
  return std::move(p->bytes);
}

void X11Display::PasteWatch::forgetEarlierRequests() {
  char buffer[64];
  while (fd_ && read(fd_.get(), buffer, sizeof buffer) > 0) {
  }
}

void X11Display::PasteWatch::watchPipe(int fd) { fd_.reset(fd); }

bool X11Display::PasteWatch::waitForRequest(std::chrono::milliseconds limit) {
  if (!fd_) return false;
  pollfd p{fd_.get(), POLLIN, 0};
  char c = 0;
  return poll(&p, 1, static_cast<int>(limit.count())) > 0 && read(fd_.get(), &c, 1) == 1;
}

namespace {

// Holds the user's lock on taking selections, so that the owners of all
// Quillora processes take them one after another and none loses to another
// on timestamps. The lock file lives in a folder of the user's own; without
// one the offer goes ahead unlocked (and relies on the owner's retries).
class OfferLock {
 public:
  OfferLock() {
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
      folder = std::string(runtime) + "/quillora";
    } else {
      folder = "/tmp/quillora-" + std::to_string(getuid());
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return;
    fd_.reset(::open((folder + "/selection.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd_ && flock(fd_.get(), LOCK_EX) != 0) fd_.reset();
  }

 private:
  UniqueFd fd_;  // closing it releases the lock
};

}  // namespace

std::optional<std::string> X11Display::offer(Selection selection, std::vector<Target> targets, PasteWatch* watch) {
  std::string displayName = DisplayString(state_->display);
  OfferLock lock;
  // Room for the owner's retries beyond the time one attempt may take.
  return startOwnerProcess(
      [&](int ready, int served) { serveSelection(displayName, selection, targets, ready, served); }, watch,
      kTimeout + std::chrono::milliseconds(2000));
}

std::optional<std::string> X11Display::activeWindowClass() {
  Display* d = state_->display;
  Window root = DefaultRootWindow(d);
  Window w = None;
  Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", True);
  if (active != None) {
    auto p = readProperty(d, root, active, false, 64);
    if (p && p->format == 32 && !p->longs.empty()) w = static_cast<Window>(p->longs[0]);
  }
  if (w == None) {
    int revert = 0;
    XGetInputFocus(d, &w, &revert);
    if (w == PointerRoot) w = None;
  }
  for (int depth = 0; w != None && w != root && depth < 64; ++depth) {
    XClassHint hint{};
    if (XGetClassHint(d, w, &hint)) {
      std::optional<std::string> name;
      if (hint.res_class) name = hint.res_class;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
      if (name) return name;
    }
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &rootReturn, &parent, &children, &count)) break;
    if (children) XFree(children);
    w = parent;
  }
  return std::nullopt;
}

void X11Display::bell() {
  XBell(state_->display, 0);
  XFlush(state_->display);
}

}  // namespace quillora::bus

// SPDX-License-Identifier: Apache-2.0
#include "quillora/backends/bus/system_clipboard.h"

#include <algorithm>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

#include "quillora/backends/bus/clipboard_mapping.h"
#include "quillora/backends/bus/owner_process.h"
#include "quillora/backends/bus/x11_display.h"
#include "quillora/platform/text/exception.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/base/subprocess.h"
#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/text/utf.h"

namespace quillora::bus {

namespace {

constexpr std::string_view kRTFTypes[] = {"text/rtf", "application/rtf", "text/richtext"};
// Plain text by preference; STRING is Latin-1, the others UTF-8.
constexpr std::string_view kPlainTypes[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain;charset=UTF-8",
                                            "text/plain", "STRING"};

class X11Clipboard final : public SystemClipboard {
 public:
  explicit X11Clipboard(std::unique_ptr<X11Display> display) : display_(std::move(display)) {}

  std::vector<std::string> types(SelectionKind kind) override { return display_->targets(which(kind)); }
  std::optional<Data> read(SelectionKind kind, const std::string& type) override {
    return display_->convert(which(kind), type);
  }
  std::optional<std::string> offer(SelectionKind kind, std::vector<std::pair<std::string, Data>> contents,
                                   X11Display::PasteWatch* watch) override {
    return display_->offer(which(kind), std::move(contents), watch);
  }
  bool offersSeveralTypes() const override { return true; }
  bool canWatchPastes() const override { return true; }

 private:
  static X11Display::Selection which(SelectionKind kind) {
    return kind == SelectionKind::Primary ? X11Display::Primary : X11Display::Clipboard;
  }
  std::unique_ptr<X11Display> display_;
};

class WaylandClipboard final : public SystemClipboard {
 public:
  std::vector<std::string> types(SelectionKind kind) override {
    std::vector<std::string> args{"wl-paste", "--list-types"};
    if (kind == SelectionKind::Primary) args.emplace_back("--primary");
    return lines(runProgram(args, ProgramOptions().capture(1 << 20).quiet()));
  }
  std::optional<Data> read(SelectionKind kind, const std::string& type) override {
    std::vector<std::string> args{"wl-paste", "--no-newline", "--type", type};
    if (kind == SelectionKind::Primary) args.emplace_back("--primary");
    ProgramResult r = runProgram(args, ProgramOptions().capture(64 << 20).quiet());
    if (r.status != 0) return std::nullopt;
    return std::move(r.out);
  }
  std::optional<std::string> offer(SelectionKind kind, std::vector<std::pair<std::string, Data>> contents,
                                   X11Display::PasteWatch* watch) override {
    if (contents.empty()) return "nothing to copy";
    // One type goes on: plain text where the contents have it (an earlier
    // clipboard put back holds many types), else the first.
    auto chosen = contents.begin();
    for (std::string_view plain : kPlainTypes) {
      if (plain == "STRING") break;
      auto it = std::find_if(contents.begin(), contents.end(), [&](const auto& c) { return c.first == plain; });
      if (it != contents.end()) {
        chosen = it;
        break;
      }
    }
    std::vector<std::string> args{"wl-copy", "--type", chosen->first};
    if (kind == SelectionKind::Primary) args.emplace_back("--primary");
    if (watch) {
      args.emplace_back("--paste-once");
      return startOwnerProcess([&](int ready, int served) { watchPasteOnce(args, chosen->second, ready, served); },
                               watch, std::chrono::milliseconds(5000));
    }
    ProgramResult r = runProgram(args, ProgramOptions().feed(chosen->second).silent());
    if (r.status != 0) return "wl-copy failed";
    return std::nullopt;
  }
  bool offersSeveralTypes() const override { return false; }
  // With --paste-once, wl-copy's server ends after the first paste.
  bool canWatchPastes() const override { return true; }

 private:
  // The owner process of a watched offer: wl-copy, in the foreground, serves
  // one paste and ends; its end is the paste (or another client's copy).
  // Nothing tells when it has taken the selection: that is when the types
  // on offer change, within a second.
  [[noreturn]] static void watchPasteOnce(std::vector<std::string> args, const Data& data, int ready, int served) {
    const std::vector<std::string> before = listTypes(args);
    args.insert(args.begin() + 1, "--foreground");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    UniqueFd readyEnd(ready), inRead, inWrite;
    if (!makePipe(inRead, inWrite)) _exit(1);
    pid_t copier = fork();
    if (copier == 0) {
      dup2(inRead.get(), STDIN_FILENO);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    inRead.reset();
    for (std::size_t done = 0; copier > 0 && done < data.size();) {
      ssize_t n = write(inWrite.get(), data.data() + done, data.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    inWrite.reset();
    for (int i = 0; copier > 0 && i < 50 && listTypes(args) == before; ++i) usleep(20000);
    int status = 0;
    char c = copier > 0 && waitpid(copier, &status, WNOHANG) == 0 ? 'K' : 'E';
    (void)!write(readyEnd.get(), &c, 1);
    readyEnd.reset();
    if (c != 'K') _exit(1);
    waitpid(copier, &status, 0);
    if (served >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) (void)!write(served, "S", 1);
    _exit(0);
  }
  // The types the selection of a wl-copy command line offers now.
  static std::vector<std::string> listTypes(const std::vector<std::string>& copyArgs) {
    std::vector<std::string> args{"wl-paste", "--list-types"};
    if (std::find(copyArgs.begin(), copyArgs.end(), "--primary") != copyArgs.end()) args.emplace_back("--primary");
    return lines(runProgram(args, ProgramOptions().capture(1 << 20).quiet()));
  }
  static std::vector<std::string> lines(const ProgramResult& r) {
    std::vector<std::string> list;
    if (r.status != 0) return list;
    std::string_view rest = r.out;
    while (!rest.empty()) {
      std::size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      if (!line.empty()) list.emplace_back(line);
      rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    }
    return list;
  }
};

bool offered(const std::vector<std::string>& types, std::string_view type) {
  for (const std::string& t : types)
    if (t == type) return true;
  return false;
}

std::string latin1ToUtf8(std::string_view bytes) {
  std::u16string text(bytes.begin(), bytes.end());
  for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<unsigned char>(bytes[i]);
  return utf8FromUtf16(text);
}

}  // namespace

std::unique_ptr<SystemClipboard> SystemClipboard::open() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland && programExists("wl-paste") && programExists("wl-copy"))
    return std::make_unique<WaylandClipboard>();
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return nullptr;
  auto x11 = X11Display::open();
  if (!x11) return nullptr;
  return std::make_unique<X11Clipboard>(std::move(x11));
}

bool SystemClipboard::load(SelectionKind kind, Pasteboard& pboard) {
  pboard.declareTypes({});
  std::vector<std::string> available = types(kind);
  if (available.empty()) return true;
  bool anyRead = false;
  for (std::string_view type : kRTFTypes) {
    if (!offered(available, type)) continue;
    std::optional<Data> data = read(kind, std::string(type));
    if (!data) continue;
    anyRead = true;
    if (type == "text/richtext" && !data->starts_with("{\\rtf")) continue;  // the older, other format
    pboard.declareTypes({std::string(NSRTFPboardType)});
    pboard.setData(std::move(*data), NSRTFPboardType);
    return true;
  }
  for (std::string_view type : kPlainTypes) {
    if (!offered(available, type)) continue;
    std::optional<Data> data = read(kind, std::string(type));
    if (!data) continue;
    anyRead = true;
    if (type == "STRING") *data = latin1ToUtf8(*data);
    std::u16string text;
    if (decodeUtf8(*data, text).status != Utf8Status::Ok) continue;
    pboard.declareTypes({std::string(NSStringPboardType)});
    pboard.setString(std::move(text), NSStringPboardType);
    return true;
  }
  // Something is selected but none of it is text (an image, say): the
  // pasteboard stays empty, and the service says what it could not do.
  bool anyText = false;
  for (std::string_view t : kRTFTypes) anyText |= offered(available, t);
  for (std::string_view t : kPlainTypes) anyText |= offered(available, t);
  return anyRead || !anyText;
}

bool SystemClipboard::loadAll(SelectionKind kind, Pasteboard& pboard) {
  Pasteboard text(pboard.name());
  const bool answered = load(kind, text);
  auto mapped = mappedTypes(types(kind), [&](const std::string& t) { return read(kind, t); });
  std::vector<std::string> names = text.types();
  for (const auto& [type, data] : mapped) names.push_back(type);
  pboard.declareTypes(names);
  for (const std::string& t : text.types()) {
    if (const std::u16string* s = text.storedString(t)) pboard.setString(*s, t);
    else if (auto d = text.dataForType(t)) pboard.setData(std::move(*d), t);
  }
  for (auto& [type, data] : mapped) pboard.setData(std::move(data), type);
  return answered;
}

std::vector<std::pair<std::string, Data>> selectionContents(const Pasteboard& pboard, bool severalTypes) {
  std::optional<Data> rtf;
  std::optional<std::u16string> plain;
  if (pboard.hasType(NSRTFDPboardType)) {
    if (auto data = pboard.dataForType(NSRTFDPboardType)) {
      DocumentAttributes document;
      if (auto styled = initWithRTFD(*data, &document)) {
        try {
          rtf = RTFFromRange(*styled, {0, styled->length()}, &document);
        } catch (const PlatformException&) {
          rtf.reset();  // the plain characters still go on
        }
        plain = styled->string();
        std::erase(*plain, u'\uFFFC');  // an attachment has no plain form
      }
    }
  }
  if (!rtf && !plain && pboard.hasType(NSRTFPboardType)) {
    if (auto data = pboard.dataForType(NSRTFPboardType)) {
      if (auto styled = initWithRTF(*data)) {
        plain = styled->string();
        std::erase(*plain, u'\uFFFC');  // as for RTFD: a picture has no plain form
      }
      rtf = std::move(*data);
    }
  }
  if (!rtf && !plain && pboard.hasType(NSStringPboardType)) plain = pboard.stringForType(NSStringPboardType);

  std::vector<std::pair<std::string, Data>> mapped = mappedTargets(pboard);
  std::vector<std::pair<std::string, Data>> contents;
  if (severalTypes) {
    contents = std::move(mapped);
    if (rtf) {
      contents.emplace_back("text/rtf", *rtf);
      contents.emplace_back("application/rtf", *rtf);
    }
    if (plain) {
      std::string utf8 = utf8FromUtf16(*plain);
      contents.emplace_back("UTF8_STRING", utf8);
      contents.emplace_back("text/plain;charset=utf-8", std::move(utf8));
    }
  } else if (plain) {
    contents.emplace_back("text/plain;charset=utf-8", utf8FromUtf16(*plain));
  } else if (rtf) {
    contents.emplace_back("text/rtf", std::move(*rtf));
  } else if (!mapped.empty()) {
    contents.push_back(std::move(mapped.front()));
  }
  return contents;
}

std::optional<std::string> SystemClipboard::store(SelectionKind kind, const Pasteboard& pboard,
                                                  X11Display::PasteWatch* watch) {
  auto contents = selectionContents(pboard, offersSeveralTypes());
  if (contents.empty()) return "the pasteboard holds nothing the clipboard can carry";
  return offer(kind, std::move(contents), watch);
}

std::vector<std::pair<std::string, Data>> SystemClipboard::snapshot(SelectionKind kind, std::size_t limit) {
  // The selection protocol's own targets, which every owner answers itself.
  static constexpr std::string_view kProtocol[] = {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE",
                                                   "INSERT_SELECTION", "INSERT_PROPERTY", "TEXT", "INCR"};
  std::vector<std::pair<std::string, Data>> out;
  std::size_t total = 0;
  for (const std::string& type : types(kind)) {
    if (std::find(std::begin(kProtocol), std::end(kProtocol), type) != std::end(kProtocol)) continue;
    bool seen = false;
    for (const auto& kept : out) seen |= kept.first == type;
    if (seen) continue;
    std::optional<Data> data = read(kind, type);
    if (!data) continue;
    total += data->size();
    if (total > limit) return {};
    out.emplace_back(type, std::move(*data));
  }
  return out;
}

}  // namespace quillora::bus

// SPDX-License-Identifier: Apache-2.0
#include "cli/output_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/charset.h"
#include "cli/messages.h"
#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/rich/rtf_writer.h"
#include "quillora/platform/rich/rtfd.h"
#include "quillora/platform/system/atomic_file.h"
#include "quillora/platform/text/exception.h"
#include "quillora/platform/text/utf.h"

namespace quillora::cli {

namespace {

// `suffix` must be in lower case, as only the letters of `s` are folded, and of those only A to Z:
// "NOTE.RTF" ends with ".rtf".
bool endsWithFolded(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != suffix[i]) return false;
  }
  return true;
}

std::string shownName(const Destination& to) { return to.path ? to.path->string() : tr(u"standard output"); }

// Where bytes go: standard output, or an AtomicFile that replaces the
// target only when finish() succeeds.
class Sink {
 public:
  explicit Sink(const Destination& to) : to_(to) {}

  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  std::optional<OutputProblem> open() {
    if (!to_.path) return std::nullopt;
    // A device or a FIFO (--out /dev/null, a pipe to another program) holds
    // no file to replace: it is written as it is, never through a link.
    struct stat st {};
    if (!to_.backupSuffix && ::lstat(to_.path->c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
      device_.reset(::open(to_.path->c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
      if (!device_) {
        return OutputProblem{tr(u"cannot write %@: %@", {shownName(to_), std::string_view(std::strerror(errno))})};
      }
      return std::nullopt;
    }
    if (auto wrong = file_.open(*to_.path, {.newFileMode = 0666, .backupSuffix = to_.backupSuffix}))
      return OutputProblem{*wrong};
    toFile_ = true;
    return std::nullopt;
  }
  std::optional<OutputProblem> write(std::string_view bytes) {
    if (toFile_) {
      if (auto wrong = file_.write(bytes)) return OutputProblem{*wrong};
      return std::nullopt;
    }
    while (!bytes.empty()) {
      ssize_t n = ::write(device_ ? device_.get() : STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return OutputProblem{tr(u"cannot write %@: %@", {shownName(to_), std::string_view(std::strerror(errno))})};
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return std::nullopt;
  }
  std::optional<OutputProblem> finish() {
    if (!toFile_) return std::nullopt;
    if (auto wrong = file_.commit()) return OutputProblem{*wrong};
    return std::nullopt;
  }

 private:
  const Destination& to_;
  AtomicFile file_;
  bool toFile_ = false;  // else the device, or standard output when none is open
  UniqueFd device_;
};

// An early return skips finish(), so a file target keeps its old contents when opening or writing
// fails.
std::optional<OutputProblem> writeWhole(std::string_view bytes, const Destination& to) {
  Sink sink(to);
  if (auto wrong = sink.open()) return wrong;
  if (auto wrong = sink.write(bytes)) return wrong;
  return sink.finish();
}

// Plain text as UTF-8 in slices, so that the whole UTF-8 form never exists
// beside the text; or whole in the destination's encoding.
std::optional<OutputProblem> writePlain(std::u16string_view text, const Destination& to) {
  if (to.encoding) {
    std::optional<StringEncoding> encoding = encodingNamed(*to.encoding);
    if (!encoding) return OutputProblem{tr(u"unknown encoding '%@'", {*to.encoding}), true};
    // The whole text is encoded before the target is opened, so a character that the encoding
    // lacks is reported with nothing written.
    auto bytes = encodeCharset(text, *encoding);
    if (auto* e = std::get_if<CharsetFault>(&bytes)) {
      // The offset is checked before it is used as an index; one at the end of the text shows as
      // U+0000.
      char16_t c = e->offset < text.size() ? text[e->offset] : 0;
      return OutputProblem{tr(u"cannot write %@ in %@: it has no character U+%04X (text offset %d)",
                              {shownName(to), *to.encoding, static_cast<int>(c), e->offset})};
    }
    return writeWhole(std::get<Data>(bytes), to);
  }
  Sink sink(to);
  if (auto wrong = sink.open()) return wrong;
  constexpr std::size_t kSlice = 1 << 16;
  std::string chunk;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = std::min(kSlice, text.size() - i);
    char16_t last = text[i + n - 1];
    // A text of 70000 units is cut into 65536 and 4464. If the last unit of the first slice is a
    // high surrogate, the cut moves by one, to 65537 and 4463. The size check keeps the longer
    // slice inside the text when it ends in a lone surrogate.
    if (i + n < text.size() && last >= 0xD800 && last <= 0xDBFF) ++n;  // keep a pair whole
    // appendUtf8 adds to the chunk, so without this the earlier slices would be written again.
    chunk.clear();
    appendUtf8(text.substr(i, n), chunk);
    if (auto wrong = sink.write(chunk)) return wrong;
    i += n;
  }
  return sink.finish();
}

// The styled text of the pasteboard's RTFD or RTF, or plain text as styled
// text without attributes; none when the data does not read. `document`,
// when given, gets the document's attributes, for a result written in
// another form.
std::optional<AttributedText> styledText(const Pasteboard& pb, DocumentAttributes* document = nullptr) {
  if (pb.hasType(NSRTFDPboardType)) {
    if (auto data = pb.dataForType(NSRTFDPboardType)) return initWithRTFD(*data, document);
    return std::nullopt;
  }
  if (pb.hasType(NSRTFPboardType)) {
    if (auto data = pb.dataForType(NSRTFPboardType)) return initWithRTF(*data, document);
    return std::nullopt;
  }
  if (const std::u16string* text = pb.storedString(NSStringPboardType)) return AttributedText(*text);
  if (auto text = pb.stringForType(NSStringPboardType)) return AttributedText(std::move(*text));
  return std::nullopt;
}

// Always holds a problem. It is an optional so that writeOutput can return it directly; rtfOf and
// containerOf unwrap it.
std::optional<OutputProblem> unreadableResult(const Destination& to) {
  return OutputProblem{tr(u"cannot write %@: the result does not read as styled text", {shownName(to)})};
}

bool holdsStyledText(const Pasteboard& pb) { return pb.hasType(NSRTFDPboardType) || pb.hasType(NSRTFPboardType); }

// RTF for word processors: pictures inside as \pict. `plainDocument` is
// the document for a plain result.
std::variant<Data, OutputProblem> rtfOf(const Pasteboard& pb, const Destination& to,
                                        const DocumentAttributes* plainDocument) {
  if (!pb.hasType(NSRTFDPboardType) && pb.hasType(NSRTFPboardType)) {
    if (auto data = pb.dataForType(NSRTFPboardType)) return std::move(*data);
  }
  DocumentAttributes document;
  if (plainDocument && !holdsStyledText(pb)) document = *plainDocument;
  std::optional<AttributedText> text = styledText(pb, &document);
  if (!text) return *unreadableResult(to);
  try {
    return writeRTF(*text, {0, text->length()}, nullptr, &document);
  } catch (const PlatformException& e) {
    return OutputProblem{tr(u"cannot write %@ as RTF: %@; --out-type rtfd keeps every attachment",
                            {shownName(to), e.reason()})};
  }
}

// The RTFD container of the result, with its attachment files.
std::variant<Data, OutputProblem> containerOf(const Pasteboard& pb, const Destination& to,
                                              const DocumentAttributes* plainDocument) {
  if (pb.hasType(NSRTFDPboardType)) {
    if (auto data = pb.dataForType(NSRTFDPboardType)) return std::move(*data);
    return *unreadableResult(to);
  }
  if (pb.hasType(NSRTFPboardType)) {
    if (auto data = pb.dataForType(NSRTFPboardType)) return encodeRTFD({std::move(*data), {}});
    return *unreadableResult(to);
  }
  std::optional<AttributedText> text = styledText(pb);
  if (!text) return *unreadableResult(to);
  RTFDPackage package;
  package.rtf = writeRTF(*text, {0, text->length()}, &package.files, plainDocument);
  return encodeRTFD(package);
}

}  // namespace

std::optional<OutputType> parseOutputType(std::string_view name) {
  if (name == "plain" || name == "text") return OutputType::Plain;
  if (name == "rtf") return OutputType::RTF;
  if (name == "rtfd") return OutputType::RTFD;
  if (name == "rtfd-data") return OutputType::RTFDData;
  return std::nullopt;
}

OutputType formOf(const Selection& selection) {
  switch (selection.type) {
    case SelectionType::RTF: return OutputType::RTF;
    // RTFD that came as a folder goes back as a folder, and as a single run of bytes otherwise.
    case SelectionType::RTFD: return selection.folder ? OutputType::RTFD : OutputType::RTFDData;
    default: return OutputType::Plain;
  }
}

// The target's name decides before the contents do: "Note.RTFD/" and any existing folder give
// RTFD. For other names and for standard output the result decides, so "out.txt" gets RTF from a
// styled result and plain text from an unstyled one.
OutputType defaultOutputType(const Destination& to, const Pasteboard& pb) {
  if (to.path) {
    const std::string& p = to.path->native();
    struct stat st {};
    if (endsWithFolded(p, ".rtfd") || endsWithFolded(p, ".rtfd/") || (stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
      return OutputType::RTFD;
    if (endsWithFolded(p, ".rtf")) return OutputType::RTF;
  }
  return pb.hasType(NSRTFDPboardType) || pb.hasType(NSRTFPboardType) ? OutputType::RTF : OutputType::Plain;
}

std::optional<OutputProblem> writeOutput(const Pasteboard& pb, OutputType type, const Destination& to,
                                         const DocumentAttributes* document) try {
  switch (type) {
    case OutputType::Plain: {
      if (!pb.hasType(NSRTFDPboardType) && !pb.hasType(NSRTFPboardType)) {
        if (const std::u16string* text = pb.storedString(NSStringPboardType)) return writePlain(*text, to);
        if (!to.encoding) {
          // Still the bytes that were read: UTF-8, checked on the way in.
          if (auto data = pb.dataForType(NSStringPboardType)) return writeWhole(*data, to);
        }
        if (auto text = pb.stringForType(NSStringPboardType)) return writePlain(*text, to);
        return writeWhole({}, to);
      }
      std::optional<AttributedText> text = styledText(pb);
      if (!text) return unreadableResult(to);
      std::u16string plain = text->string();
      std::erase(plain, u'\uFFFC');  // an attachment has no plain form
      return writePlain(plain, to);
    }
    case OutputType::RTF: {
      auto rtf = rtfOf(pb, to, document);
      if (auto* wrong = std::get_if<OutputProblem>(&rtf)) return *wrong;
      return writeWhole(std::get<Data>(rtf), to);
    }
    case OutputType::RTFDData: {
      auto data = containerOf(pb, to, document);
      if (auto* wrong = std::get_if<OutputProblem>(&data)) return *wrong;
      return writeWhole(std::get<Data>(data), to);
    }
    case OutputType::RTFD: {
      if (!to.path) return OutputProblem{tr(u"an .rtfd folder cannot go to standard output; name it with --out NAME.rtfd"), true};
      if (to.backupSuffix) {
        return OutputProblem{tr(u"cannot keep a backup of the folder %@; use -i without a suffix", {shownName(to)}), true};
      }
      auto data = containerOf(pb, to, document);
      if (auto* wrong = std::get_if<OutputProblem>(&data)) return *wrong;
      if (auto wrong = writeRTFDFolder(std::get<Data>(data), *to.path)) return OutputProblem{*wrong};
      return std::nullopt;
    }
  }
  return std::nullopt;
} catch (const PlatformException& e) {
  // What RTF cannot carry (an attribute of the wrong kind): nothing written.
  return OutputProblem{tr(u"cannot write %@: %@", {shownName(to), e.reason()})};
}

std::optional<OutputProblem> writeBytes(std::string_view bytes, const Destination& to) { return writeWhole(bytes, to); }

std::optional<OutputProblem> writePieces(const Destination& to, const std::function<bool(const PieceWriter&)>& produce) {
  Sink sink(to);
  if (auto wrong = sink.open()) return wrong;
  std::optional<OutputProblem> failed;
  const bool whole = produce([&](std::string_view bytes) {
    if (!failed) failed = sink.write(bytes);
    return failed;
  });
  if (failed) return failed;
  if (!whole) return std::nullopt;
  return sink.finish();
}

}  // namespace quillora::cli

// SPDX-License-Identifier: Apache-2.0
#include "cli/streamed_run.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "cli/exit_status.h"
#include "cli/handler_names.h"
#include "cli/messages.h"
#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/rich/rtfd.h"
#include "quillora/platform/system/bundle.h"
#include "quillora/platform/text/utf.h"
#include "quillora/services/ascii_services.h"
#include "quillora/services/byte_stream.h"
#include "quillora/services/statistics_service.h"
#include "quillora/services/streamed_services.h"

namespace quillora::cli {

namespace {

// Large enough that the calls per piece cost nothing, small enough to stay
// in the cache between reading, serving and writing.
constexpr std::size_t kPiece = std::size_t{1} << 20;
// Byte streams do little per byte, so their pieces stay in the core's own
// cache from read to write.
constexpr std::size_t kBytePiece = std::size_t{128} << 10;

// The input in a buffer that holds the next piece and what was read past it.
class PieceReader {
 public:
  explicit PieceReader(int fd) : fd_(fd), data_(new char[kPiece]), capacity_(kPiece) {}

  // Reads until `wanted` bytes are held or the input ends; the buffer grows
  // as needed. Answers the reason of a failed read.
  std::optional<std::string> fill(std::size_t wanted) {
    while (filled_ < wanted && !ended_) {
      if (filled_ == capacity_) grow();
      ssize_t n = ::read(fd_, data_.get() + filled_, std::min(capacity_, wanted) - filled_);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::string(std::strerror(errno));
      }
      if (n == 0) ended_ = true;
      filled_ += static_cast<std::size_t>(n);
    }
    return std::nullopt;
  }

  // The length of the next piece: up to the last line end of about a
  // piece's worth, a longer line read whole. A CR as the last byte held may
  // be the first half of CR LF, so it waits for the next byte.
  std::variant<std::size_t, std::string> nextPiece() {
    if (auto wrong = fill(kPiece)) return *wrong;
    std::size_t from = 0;
    for (;;) {
      if (ended_) return filled_;
      const char* base = data_.get();
      if (const void* lf = ::memrchr(base + from, '\n', filled_ - from))
        return static_cast<std::size_t>(static_cast<const char*>(lf) - base) + 1;
      // No LF past `from`, so a CR before the last byte ends a line of its own.
      if (filled_ - from > 1) {
        if (const void* cr = ::memrchr(base + from, '\r', filled_ - from - 1))
          return static_cast<std::size_t>(static_cast<const char*>(cr) - base) + 1;
      }
      from = filled_ - 1;
      if (auto wrong = fill(filled_ + kPiece)) return *wrong;
    }
  }

  // The length of the next piece of bytes: about a piece's worth, cut before
  // a UTF-8 sequence that the bytes held end short of.
  std::variant<std::size_t, std::string> nextBytes() {
    if (auto wrong = fill(kBytePiece)) return *wrong;
    if (ended_) return filled_;
    return wholeUtf8Prefix({data_.get(), filled_});
  }

  // Drops the first `n` bytes, the piece just served.
  void consume(std::size_t n) {
    std::memmove(data_.get(), data_.get() + n, filled_ - n);
    filled_ -= n;
  }

  // Reads the rest: the whole input is then held.
  std::optional<std::string> fillAll() {
    while (!ended_)
      if (auto wrong = fill(filled_ + capacity_)) return wrong;
    return std::nullopt;
  }

  [[nodiscard]] char* data() { return data_.get(); }
  [[nodiscard]] std::size_t held() const { return filled_; }
  [[nodiscard]] bool atEnd() const { return ended_ && filled_ == 0; }

 private:
  void grow() {
    std::unique_ptr<char[]> bigger(new char[capacity_ * 2]);
    std::memcpy(bigger.get(), data_.get(), filled_);
    data_ = std::move(bigger);
    capacity_ *= 2;
  }

  int fd_;
  std::unique_ptr<char[]> data_;
  std::size_t capacity_, filled_ = 0;
  bool ended_ = false;
};

class Input {
 public:
  std::optional<std::string> open(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    file_.reset(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
    if (!file_) return tr(u"cannot open %@: %@", {*path, std::string_view(std::strerror(errno))});
    return std::nullopt;
  }
  [[nodiscard]] int fd() const { return file_ ? file_.get() : STDIN_FILENO; }

 private:
  UniqueFd file_;  // none: standard input
};

// The bytes are UTF-8, or the message that says where they are not.
bool checkUtf8(std::string_view piece, std::size_t offset, const std::string& shown) {
  const Utf8Result r = validateUtf8(piece);
  if (r.status == Utf8Status::Ok) return true;
  printError(tr(u"%@ is not valid UTF-8 (byte offset %d); name its encoding with --encoding NAME, "
                u"for example --encoding windows-1252",
                {shown, offset + r.position}));
  return false;
}

// What --out, -i or standard output report when they cannot take the result.
int cannotWrite(const OutputProblem& wrong) {
  printError(wrong.message);
  return wrong.usage ? kExitUsage : kExitCannotWrite;
}

// One byte-stream service over the whole input. Its failure is reported
// only once the rest of the input has been checked as UTF-8, so that input
// that is not UTF-8 is refused as such, as on the whole path.
template <class CannotRead>
int runByteStream(const StreamedRequest& request, const StreamedService& service, PieceReader& reader,
                  const std::string& shown, const CannotRead& cannotRead) {
  std::unique_ptr<ByteStream> stream = service.stream();
  std::string out;
  int status = kExitDone;
  bool failed = false;
  std::size_t offset = 0;  // of the piece in the input
  std::optional<OutputProblem> wrong = writePieces(request.to, [&](const PieceWriter& write) {
    do {
      auto next = reader.nextBytes();
      if (auto* why = std::get_if<std::string>(&next)) {
        status = cannotRead(*why);
        return false;
      }
      const std::size_t size = std::get<std::size_t>(next);
      const std::string_view piece(reader.data(), size);
      if (!checkUtf8(piece, offset, shown)) {
        status = kExitBadInput;
        return false;
      }
      if (!failed) {
        out.clear();
        failed = !stream->feed(piece, out);
        if (!failed && !out.empty() && write(out)) return false;
      }
      reader.consume(size);
      offset += size;
    } while (!reader.atEnd());
    if (!failed) {
      out.clear();
      failed = !stream->finish(out);
      if (!failed && !out.empty() && write(out)) return false;
    }
    if (failed) {
      printError(utf8FromUtf16(stream->failure()));
      status = kExitServiceFailed;
      return false;
    }
    // The service writes its result for any input it takes, as on the whole path.
    return true;
  });
  if (wrong) return cannotWrite(*wrong);
  return status;
}

}  // namespace

std::variant<int, Selection> runStreamed(const StreamedRequest& request) {
  const std::string shown = request.input ? *request.input : tr(u"standard input");
  Input input;
  if (auto wrong = input.open(request.input)) {
    printError(*wrong);
    return kExitBadInput;
  }
  PieceReader reader(input.fd());
  auto cannotRead = [&](const std::string& why) {
    printError(tr(u"cannot read %@: %@", {shown, why}));
    return kExitBadInput;
  };
  if (auto wrong = reader.fill(kPiece)) return cannotRead(*wrong);

  // Styled input goes the whole way, as read so far and to its end. The kind
  // is settled before reading on: the buffer may move as it grows.
  const std::string_view head(reader.data(), reader.held());
  const bool rtfd = isRTFDData(head);
  if (!request.plainForced && (rtfd || head.starts_with("{\\rtf"))) {
    if (auto wrong = reader.fillAll()) return cannotRead(*wrong);
    Selection s;
    s.type = rtfd ? SelectionType::RTFD : SelectionType::RTF;
    s.bytes.assign(reader.data(), reader.held());
    return s;
  }

  // The services allocate each piece's UTF-16 text and results afresh, at a
  // few MiB each: past glibc's adaptive mmap threshold, so every piece would
  // map and fault in new pages and hand them back when freed. A fixed
  // threshold (glibc's own ceiling for the adaptive one) and a trim threshold
  // above a piece's needs keep freed blocks for the next piece. Set only
  // here, so the whole-text path keeps the allocator's defaults.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  if (const StreamedService* bytes = streamedService(request.services.front()); bytes && bytes->stream)
    return runByteStream(request, *bytes, reader, shown, cannotRead);

  (void)Quillora::tabs();  // read once, as the provider does on start-up
  LocalDesktop desktop(Bundle(programBundle().root()), request.desktop);
  Quillora provider(desktop);
  StreamedChain chain(provider, request.services);

  int status = kExitDone;
  std::size_t offset = 0;  // of the piece in the input
  bool changed = false;
  std::optional<OutputProblem> wrong = writePieces(request.to, [&](const PieceWriter& write) {
    do {
      auto next = reader.nextPiece();
      if (auto* why = std::get_if<std::string>(&next)) {
        status = cannotRead(*why);
        return false;
      }
      const std::size_t size = std::get<std::size_t>(next);
      if (size == 0 && offset > 0) break;  // the input ended with the last piece
      const std::string_view piece(reader.data(), size);
      const bool ascii = isAsciiText(piece);
      if (!ascii && !checkUtf8(piece, offset, shown)) {
        status = kExitBadInput;
        return false;
      }
      // Told once here, not again by the chain, and only when it matters.
      const PieceBytes bytes = ascii                     ? PieceBytes::Ascii
                               : chain.tellsWhiteApart() ? classifyPiece(piece)
                                                         : PieceBytes::WhiteBeyondAscii;
      auto result = chain.run(reader.data(), size, bytes);
      if (auto* error = std::get_if<std::u16string>(&result)) {
        printError(utf8FromUtf16(*error));
        status = kExitServiceFailed;
        return false;
      }
      if (write(std::get<std::string_view>(result))) return false;
      reader.consume(size);
      offset += size;
    } while (!reader.atEnd());
    for (std::size_t i = 0; i < chain.size(); ++i) changed = changed || chain.wrote(i);
    // As on the whole path, a file nothing changed is left alone.
    return changed;
  });
  if (wrong) return cannotWrite(*wrong);
  if (status != kExitDone) return status;
  if (const StatisticsOfUtf8* counted = chain.statistics()) {
    try {
      presentStatistics(desktop, counted->counts());
    } catch (const ApplicationTerminated&) {
      // The service ends the process after its alert, as the whole path lets it.
    }
  }
  if (request.strict) {
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (chain.wrote(i)) continue;
      printError(tr(u"%@: %@ changed nothing", {shown, aliasOf(request.services[i])}));
      status = kExitUnchanged;
    }
  }
  return status;
}

}  // namespace quillora::cli

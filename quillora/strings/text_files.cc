// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <span>

#include "quillora/platform/base/memory.h"
#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/system/file_contents.h"
#include "quillora/platform/text/encoding_detection.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

StringEncoding& defaultEncodingSlot() {
  static StringEncoding encoding = NSUTF8StringEncoding;
  return encoding;
}

constexpr std::size_t kPiece = 1 << 20;

class PieceBuffer {
 public:
  PieceBuffer() : bytes_(new char[kPiece]) {}
  [[nodiscard]] std::span<char> span() { return {bytes_.get(), kPiece}; }

 private:
  std::unique_ptr<char[]> bytes_;
};

// Decodes the whole file in `encoding` into `out` (emptied first), piece by
// piece. `failedPiece`, when given, gets the piece in which the bytes turned
// out invalid: a sample for the detector.
bool decodeFile(FileReader& file, StringEncoding encoding, std::u16string& out, PieceBuffer& buffer,
                std::string* failedPiece = nullptr) {
  out.clear();
  TextDecoder decoder(encoding);
  if (!decoder.valid() || !file.rewind()) return false;
  // Room for the whole text at once (a later attempt reuses it), so that it
  // is neither moved nor copied while it grows.
  const std::size_t room = decoder.maxUnits(static_cast<std::size_t>(file.size()));
  if (out.capacity() < room) reserveLarge(out, room);
  for (;;) {
    const std::optional<std::string_view> piece = file.read(buffer.span());
    if (!piece) return false;
    if (!decoder.decode(*piece, out, piece->empty())) {
      if (failedPiece) failedPiece->assign(*piece);
      return false;
    }
    if (piece->empty()) return true;
  }
}

// The first bytes of the file, as many as detection weighs; `complete` when
// they are the whole file.
bool readSample(FileReader& file, std::string& sample, bool& complete) {
  sample.assign(kDetectionSample, '\0');
  std::size_t got = 0;
  complete = false;
  if (!file.rewind()) return false;
  while (got < sample.size()) {
    const std::optional<std::string_view> piece = file.read(std::span<char>(sample.data() + got, sample.size() - got));
    if (!piece) return false;
    if (piece->empty()) {
      complete = true;
      break;
    }
    got += piece->size();
  }
  sample.resize(got);
  return true;
}

bool decodeAsOneOf(FileReader& file, const std::vector<StringEncoding>& guesses, std::u16string& text,
                   PieceBuffer& buffer, std::string* failedPiece, StringEncoding* used) {
  for (StringEncoding guess : guesses) {
    if (decodeFile(file, guess, text, buffer, failedPiece)) {
      if (used) *used = guess;
      return true;
    }
  }
  return false;
}

std::optional<std::u16string> readDetecting(FileReader& file, StringEncoding* used) {
  std::string sample;
  bool complete = false;
  if (!readSample(file, sample, complete)) return std::nullopt;
  PieceBuffer buffer;
  std::u16string text;
  std::string failedPiece;
  if (decodeAsOneOf(file, detectTextEncodings(sample, complete), text, buffer, &failedPiece, used)) return text;
  // The start read in none of the guesses beyond the sample: the piece that
  // failed, from a little before its first byte above 0x7F, is the better
  // sample then.
  if (!complete && !failedPiece.empty()) {
    const auto high = std::find_if(failedPiece.begin(), failedPiece.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    const std::size_t first = static_cast<std::size_t>(high - failedPiece.begin());
    const std::size_t from = first > 1024 ? (first - 1024) & ~std::size_t{3} : 0;  // keep 2- and 4-byte units whole
    const std::string_view again = std::string_view(failedPiece).substr(from);
    if (again != sample && decodeAsOneOf(file, detectTextEncodings(again, false), text, buffer, nullptr, used))
      return text;
  }
  return std::nullopt;
}

bool isAscii(std::u16string_view text) {
  char16_t any = 0;
  for (char16_t c : text) any |= c;
  return any < 0x80;
}

bool writeUsing(std::u16string_view text, const std::filesystem::path& path, bool atomically,
                StringEncoding encoding, StringEncoding* used) {
  if (used) *used = encoding;
  return writeToFile(text, path, atomically, encoding);
}

}  // namespace

StringEncoding defaultEncoding() { return defaultEncodingSlot(); }

void setDefaultEncoding(StringEncoding encoding) { defaultEncodingSlot() = encoding; }

std::optional<std::u16string> stringWithContentsOfFile(const std::filesystem::path& path, StringEncoding encoding,
                                                       StringEncoding* usedEncoding) {
  if (usedEncoding) *usedEncoding = encoding;
  std::optional<FileReader> file = FileReader::open(path);
  if (isParticularEncoding(encoding)) {
    if (!file) return std::nullopt;
    PieceBuffer buffer;
    std::u16string text;
    if (!decodeFile(*file, encoding, text, buffer)) return std::nullopt;
    return text;
  }
  if (file) {
    if (std::optional<std::u16string> text = readDetecting(*file, usedEncoding)) return text;
  }
  // The last resort reads the file as ASCII.
  if (usedEncoding) *usedEncoding = NSASCIIStringEncoding;
  if (!file) return std::nullopt;
  PieceBuffer buffer;
  std::u16string text;
  if (!decodeFile(*file, NSASCIIStringEncoding, text, buffer)) return std::nullopt;
  return text;
}

StringEncoding fastestEncoding(std::u16string_view text) {
  return isAscii(text) ? NSASCIIStringEncoding : NSUnicodeStringEncoding;
}

StringEncoding smallestEncoding(std::u16string_view text) {
  if (isAscii(text)) return NSASCIIStringEncoding;
  for (StringEncoding oneByte : {NSISOLatin1StringEncoding, NSWindowsCP1252StringEncoding, NSMacOSRomanStringEncoding})
    if (dataUsingEncoding(text, oneByte)) return oneByte;
  // UTF-16 takes two bytes a unit and two for its mark.
  return utf8Length(text) <= 2 * text.size() + 2 ? NSUTF8StringEncoding : NSUnicodeStringEncoding;
}

bool writeToFile(std::u16string_view text, const std::filesystem::path& path, bool /*atomically*/,
                 StringEncoding encoding) {
  const std::optional<Data> bytes = dataUsingEncoding(text, encoding, /*lossy=*/false);
  return bytes && replaceFileAtomically(path, *bytes);
}

bool writeToFileUsingDefaultEncoding(std::u16string_view text, const std::filesystem::path& path, bool atomically,
                                     StringEncoding* usedEncoding) {
  return writeUsing(text, path, atomically, defaultEncoding(), usedEncoding);
}

bool writeToFileUsingFastestEncoding(std::u16string_view text, const std::filesystem::path& path, bool atomically,
                                     StringEncoding* usedEncoding) {
  return writeUsing(text, path, atomically, fastestEncoding(text), usedEncoding);
}

bool writeToFileUsingSmallestEncoding(std::u16string_view text, const std::filesystem::path& path,
                                      bool atomically, StringEncoding* usedEncoding) {
  return writeUsing(text, path, atomically, smallestEncoding(text), usedEncoding);
}

Result<std::u16string> readTextFile(const std::filesystem::path& path, StringEncoding encoding,
                                    StringEncoding* usedEncoding) {
  // The file is opened first for its own reasons. After that only a read
  // error proper counts as the system's: other calls on the way (memory
  // hints) may leave an errno that says nothing about the text.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return Status::fromErrno(errno, path.string());
  struct stat info {};
  const bool regular = ::fstat(fd.get(), &info) == 0 && !S_ISDIR(info.st_mode);
  fd.reset();
  if (!regular) return Status(StatusCode::notAFile, path.string() + ": is a folder");
  if (isParticularEncoding(encoding) && !encodingInfo(encoding)) {
    return Status(StatusCode::unknownEncoding, path.string() + ": no converter for encoding " + std::to_string(encoding));
  }
  errno = 0;
  std::optional<std::u16string> text = stringWithContentsOfFile(path, encoding, usedEncoding);
  if (text) return std::move(*text);
  if (errno == EIO || errno == ENOMEM || errno == EOVERFLOW) return Status::fromErrno(errno, path.string());
  if (isParticularEncoding(encoding)) {
    const EncodingInfo* info = encodingInfo(encoding);
    return Status(StatusCode::undecodable, path.string() + ": not valid " + (info ? info->name : "text"));
  }
  return Status(StatusCode::unknownEncoding, path.string() + ": no encoding reads it");
}

Status writeTextFile(std::u16string_view text, const std::filesystem::path& path, StringEncoding encoding) {
  if (!encodingInfo(encoding)) {
    return Status(StatusCode::unknownEncoding, "no converter for encoding " + std::to_string(encoding));
  }
  const std::optional<Data> bytes = dataUsingEncoding(text, encoding, /*lossy=*/false);
  if (!bytes) {
    return Status(StatusCode::unencodable,
                  path.string() + ": the text has characters " + encodingInfo(encoding)->name + " cannot hold");
  }
  errno = 0;
  if (replaceFileAtomically(path, *bytes)) return Status();
  return errno != 0 ? Status::fromErrno(errno, path.string()) : Status(StatusCode::ioError, path.string() + ": not written");
}

}  // namespace quillora

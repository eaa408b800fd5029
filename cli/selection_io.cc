// SPDX-License-Identifier: Apache-2.0
#include "cli/selection_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/charset.h"
#include "cli/messages.h"
#include "quillora/platform/base/memory.h"
#include "quillora/platform/base/unique_fd.h"
#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/rich/rtfd.h"
#include "quillora/platform/text/utf8_stream.h"

namespace quillora::cli {

namespace {

std::string nameOf(const SelectionSource& source) { return source.path ? *source.path : tr(u"standard input"); }

// Blocks of this size are read and decoded one after the other: large enough
// that the calls cost nothing, small enough to stay in the cache.
constexpr std::size_t kBlock = 1 << 20;

// Appends up to `limit` bytes (to the end when none) of `fd` to `out`;
// answers the error. Standard input and a named FIFO are read as cat reads
// them: the user named them, so waiting for their writer is what is asked.
std::optional<std::string> readInto(int fd, std::string& out, std::optional<std::size_t> limit, bool& ended) {
  ended = false;
  std::size_t wanted = limit.value_or(0);
  char probe[1 << 16];
  while (!limit || wanted > 0) {
    const std::size_t at = out.size();
    // Into the room already reserved; when it is full (a file read to its
    // size), a small probe finds the end without regrowing the buffer.
    std::size_t room = limit ? wanted : out.capacity() - at;
    char* into = probe;
    if (room > 0) {
      room = std::min(room, kBlock);
      out.resize(at + room);
      into = out.data() + at;
    } else {
      room = sizeof probe;
    }
    const ssize_t n = read(fd, into, room);
    const std::size_t got = static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    if (into == probe) out.append(probe, got);
    else out.resize(at + got);
    if (n == 0) {
      ended = true;
      return std::nullopt;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::string(std::strerror(errno));
    }
    if (limit) wanted -= got;
  }
  return std::nullopt;
}

// The size of a regular file behind `fd`, when it tells one.
std::optional<std::size_t> regularSize(int fd) {
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) return static_cast<std::size_t>(st.st_size);
  return std::nullopt;
}

// Reads the rest of `fd` after `head` as UTF-8 straight into `text`. A file
// of known size gets room for its units at once (never more units than
// bytes; pages left untouched cost nothing) and is decoded block by block.
// A pipe's blocks are kept until it ends, then decoded and let go one by
// one, so that the bytes shrink as the text grows instead of the text
// regrowing. Answers a read error, or sets `invalidAt`.
std::optional<std::string> decodeRest(int fd, std::string head, bool ended, std::u16string& text,
                                      std::optional<std::size_t>& invalidAt) {
  Utf8StreamDecoder decoder(text);
  auto fed = [&](std::string_view piece) {
    if (decoder.feed(piece)) return true;
    invalidAt = decoder.errorOffset();
    return false;
  };
  auto finished = [&] {
    if (decoder.finish()) return true;
    invalidAt = decoder.errorOffset();
    return false;
  };
  if (ended) {
    reserveLarge(text, head.size());
    if (fed(head)) finished();
    return std::nullopt;
  }
  if (std::optional<std::size_t> size = regularSize(fd)) {
    reserveLarge(text, std::max(*size, head.size()));
    if (!fed(head)) return std::nullopt;
    std::string block = std::move(head);
    while (!ended) {
      block.clear();
      if (auto err = readInto(fd, block, kBlock, ended)) return err;
      if (!fed(block)) return std::nullopt;
    }
    finished();
    return std::nullopt;
  }
  std::vector<std::string> blocks;
  std::size_t total = head.size();
  blocks.push_back(std::move(head));
  while (!ended) {
    std::string block;
    if (auto err = readInto(fd, block, kBlock, ended)) return err;
    total += block.size();
    if (!block.empty()) blocks.push_back(std::move(block));
  }
  reserveLarge(text, total);
  for (std::string& block : blocks) {
    if (!fed(block)) return std::nullopt;
    std::string().swap(block);
  }
  finished();
  return std::nullopt;
}

// Looks only at the very start: a space before `{\rtf` already makes the input plain.
SelectionType detect(std::string_view bytes) {
  if (isRTFDData(bytes)) return SelectionType::RTFD;
  if (bytes.starts_with("{\\rtf")) return SelectionType::RTF;
  return SelectionType::Plain;
}

bool isFolder(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a folder counts. A missing path answers false, and the open
  // that comes next reports it.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<SelectionType> parseSelectionType(std::string_view name) {
  if (name == "plain" || name == "string" || name == "text") return SelectionType::Plain;
  if (name == "rtf") return SelectionType::RTF;
  if (name == "rtfd") return SelectionType::RTFD;
  // A valid kind, unlike the nullopt below for an unknown name.
  if (name == "none") return SelectionType::None;
  return std::nullopt;
}

std::variant<Selection, InputProblem> readSelection(const SelectionSource& source) {
  Selection s;
  if (source.type == SelectionType::None) return s;
  if (source.path && isFolder(*source.path)) {
    std::string error;
    auto data = readRTFDFolder(*source.path, &error);
    if (!data) return InputProblem{tr(u"cannot read %@: %@", {*source.path, error})};
    s.type = SelectionType::RTFD;
    s.folder = true;
    s.bytes = std::move(*data);
    return s;
  }
  UniqueFd opened;  // standard input stays open
  if (source.path) {
    opened.reset(open(source.path->c_str(), O_RDONLY | O_CLOEXEC));
    if (!opened) return InputProblem{tr(u"cannot open %@: %@", {*source.path, std::string_view(std::strerror(errno))})};
  }
  const int fd = source.path ? opened.get() : STDIN_FILENO;
  auto readProblem = [&](const std::string& err) {
    return InputProblem{tr(u"cannot read %@: %@", {nameOf(source), err})};
  };

  // The first block tells the kind; plain UTF-8 is then decoded as it is
  // read, and only other input is kept as bytes.
  std::string head;
  bool ended = false;
  if (auto err = readInto(fd, head, kBlock, ended)) return readProblem(*err);
  s.type = source.type.value_or(detect(head));
  s.html = s.type == SelectionType::Plain && source.html && !source.encoding;
  if (s.type != SelectionType::Plain || source.encoding || s.html) {
    if (std::optional<std::size_t> size = regularSize(fd); size && *size > head.size()) {
      reserveLarge(head, *size);
    }
    if (!ended) {
      if (auto err = readInto(fd, head, std::nullopt, ended)) return readProblem(*err);
    }
    s.bytes = std::move(head);
  }
  if (s.type != SelectionType::Plain || s.html) return s;
  if (source.encoding) {
    std::optional<StringEncoding> encoding = encodingNamed(*source.encoding);
    if (!encoding) return InputProblem{tr(u"unknown encoding '%@'", {*source.encoding})};
    auto text = decodeCharset(s.bytes, *encoding);
    if (auto* e = std::get_if<CharsetFault>(&text))
      return InputProblem{tr(u"%@ is not valid %@ (byte offset %d)", {nameOf(source), *source.encoding, e->offset})};
    s.decoded = std::move(std::get<std::u16string>(text));
    return s;
  }
  // Checked here so that bad input is refused before any service runs.
  std::u16string text;
  std::optional<std::size_t> invalidAt;
  if (auto err = decodeRest(fd, std::move(head), ended, text, invalidAt)) return readProblem(*err);
  if (invalidAt) {
    return InputProblem{tr(u"%@ is not valid UTF-8 (byte offset %d); name its encoding with --encoding NAME, "
                           u"for example --encoding windows-1252",
                           {nameOf(source), *invalidAt})};
  }
  s.decoded = std::move(text);
  return s;
}

void declareSelection(Pasteboard& pb, Selection selection) {
  switch (selection.type) {
    case SelectionType::None:
      pb.declareTypes({});
      return;
    case SelectionType::Plain:
      if (selection.html) {
        pb.declareTypes({std::string(NSHTMLPboardType)});
        pb.setData(std::move(selection.bytes), NSHTMLPboardType);
        return;
      }
      pb.declareTypes({std::string(NSStringPboardType)});
      if (selection.decoded) pb.setString(std::move(*selection.decoded), NSStringPboardType);
      else pb.setData(std::move(selection.bytes), NSStringPboardType);
      return;
    case SelectionType::RTF:
      pb.declareTypes({std::string(NSRTFPboardType)});
      pb.setData(std::move(selection.bytes), NSRTFPboardType);
      return;
    case SelectionType::RTFD:
      pb.declareTypes({std::string(NSRTFDPboardType)});
      pb.setData(std::move(selection.bytes), NSRTFDPboardType);
      return;
  }
}

std::optional<std::string> styledInputProblem(const Pasteboard& pb) {
  auto rtfProblem = [](std::string_view rtf) -> std::optional<std::string> {
    RTFReadError error;
    if (readRTF(rtf, nullptr, nullptr, &error)) return std::nullopt;
    return tr(u"the input is not readable RTF: %@ (byte offset %d)", {error.message, error.offset});
  };
  // RTFD is looked at first, and if it is there, RTF data beside it is not examined.
  if (pb.hasType(NSRTFDPboardType)) {
    std::optional<Data> data = pb.dataForType(NSRTFDPboardType);
    if (!data) return std::nullopt;
    RTFDError error;
    std::optional<RTFDPackage> package = decodeRTFD(*data, &error);
    if (!package) return tr(u"the input is not a readable RTFD container: %@ (byte offset %d)", {error.message, error.offset});
    // The offset in this message counts within the RTF inside the package, not within the
    // container.
    return rtfProblem(package->rtf);
  }
  if (pb.hasType(NSRTFPboardType)) {
    std::optional<Data> data = pb.dataForType(NSRTFPboardType);
    if (data) return rtfProblem(*data);
  }
  return std::nullopt;
}

}  // namespace quillora::cli

/*
 * Loads bytes from a folder, a file or standard input, settles what kind of text they are and puts
 * them on a pasteboard under one type. Plain text is checked while it is read in, but RTF and RTFD
 * files are passed on unparsed. styledInputProblem parses those afterwards, from the pasteboard,
 * when a service could make nothing of them.
 */
#include "cli/selection_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/charset.h"
#include "cli/messages.h"
#include "host/platform/base/memory.h"
#include "host/platform/rich/rtf_reader.h"
#include "host/platform/rich/rtfd.h"
#include "host/platform/text/utf.h"

namespace quillora::cli {

namespace {

std::string nameOf(const SelectionSource& source) { return source.path ? *source.path : tr(u"standard input"); }

// Reads to the end. Standard input and a named FIFO are read as cat reads
// them: the user named them, so waiting for their writer is what is asked.
std::optional<std::string> readAll(int fd, std::string& out) {
  // The size only saves regrowth; the loop still goes on until read() answers 0, so a file that
  // grew or shrank meanwhile is taken as it is. The advice is given before the first append, while
  // the buffer is untouched.
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    out.reserve(static_cast<std::size_t>(st.st_size));
    adviseHugePages(out.data(), out.capacity());
  }
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return std::nullopt;
    if (n < 0) {
      // A signal came before any byte was read; try again.
      if (errno == EINTR) continue;
      return std::string(std::strerror(errno));
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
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
  // Returns before the path or standard input is touched; a fresh Selection already has type None.
  if (source.type == SelectionType::None) return s;
  // A folder is RTFD whatever type was asked for, since read() fails on a directory.
  if (source.path && isFolder(*source.path)) {
    std::string error;
    auto data = readRTFDFolder(*source.path, &error);
    if (!data) return InputProblem{tr(u"cannot read %@: %@", {*source.path, error})};
    s.type = SelectionType::RTFD;
    s.folder = true;
    s.bytes = std::move(*data);
    return s;
  }
  if (source.path) {
    int fd = open(source.path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return InputProblem{tr(u"cannot open %@: %@", {*source.path, std::string_view(std::strerror(errno))})};
    // readAll has already turned errno into text, so close cannot spoil the message.
    auto err = readAll(fd, s.bytes);
    close(fd);
    if (err) return InputProblem{tr(u"cannot read %@: %@", {*source.path, *err})};
  } else if (auto err = readAll(STDIN_FILENO, s.bytes)) {
    return InputProblem{tr(u"cannot read %@: %@", {nameOf(source), *err})};
  }

  // A type asked for wins over the bytes: with plain, a file that starts with `{\rtf` is taken as
  // its markup.
  s.type = source.type.value_or(detect(s.bytes));
  if (s.type != SelectionType::Plain) return s;
  if (source.encoding) {
    std::optional<StringEncoding> encoding = encodingNamed(*source.encoding);
    if (!encoding) return InputProblem{tr(u"unknown encoding '%@'", {*source.encoding})};
    auto text = decodeCharset(s.bytes, *encoding);
    if (auto* e = std::get_if<CharsetFault>(&text))
      return InputProblem{tr(u"%@ is not valid %@ (byte offset %d)", {nameOf(source), *source.encoding, e->offset})};
    s.decoded = std::move(std::get<std::u16string>(text));
    return s;
  }
  // Checked here so that bad input is refused before any service runs; the
  // pasteboard keeps the bytes, as a desktop's would, and the reader
  // decodes them once.
  Utf8Result r = validateUtf8(s.bytes);
  if (r.status != Utf8Status::Ok) {
    return InputProblem{tr(u"%@ is not valid UTF-8 (byte offset %d); name its encoding with --encoding NAME, "
                           u"for example --encoding windows-1252",
                           {nameOf(source), r.position})};
  }
  return s;
}

void declareSelection(Pasteboard& pb, Selection selection) {
  switch (selection.type) {
    case SelectionType::None:
      pb.declareTypes({});
      return;
    case SelectionType::Plain:
      pb.declareTypes({std::string(NSStringPboardType)});
      // `decoded` goes first: when it is set, `bytes` are in another encoding, and runOne has
      // already moved them out.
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

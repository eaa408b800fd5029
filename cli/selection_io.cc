#include "cli/selection_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/platform/base/memory.h"
#include "host/platform/rich/rtfd.h"
#include "host/platform/text/utf.h"

namespace quillora::cli {

namespace {

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

std::optional<std::string> readAll(int fd, std::string& out) {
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
      if (errno == EINTR) continue;
      return systemError("cannot read input");
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

std::optional<std::string> writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError("cannot write output");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

SelectionType detect(std::string_view bytes) {
  if (isRTFDData(bytes)) return SelectionType::RTFD;
  if (bytes.starts_with("{\\rtf")) return SelectionType::RTF;
  return SelectionType::Plain;
}

bool isFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<SelectionType> parseSelectionType(std::string_view name) {
  if (name == "plain" || name == "string" || name == "text") return SelectionType::Plain;
  if (name == "rtf") return SelectionType::RTF;
  if (name == "rtfd") return SelectionType::RTFD;
  if (name == "none") return SelectionType::None;
  return std::nullopt;
}

std::optional<std::string> loadSelection(Pasteboard& pb, const SelectionSource& source) {
  std::string bytes;
  if (source.type == SelectionType::None) {
    pb.declareTypes({});
    return std::nullopt;
  }
  if (source.path && isFolder(*source.path)) {
    std::string error;
    auto data = readRTFDFolder(*source.path, &error);
    if (!data) return error;
    pb.declareTypes({std::string(NSRTFDPboardType)});
    pb.setData(std::move(*data), NSRTFDPboardType);
    return std::nullopt;
  }
  if (source.path) {
    int fd = open(source.path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return systemError("cannot open " + *source.path);
    auto err = readAll(fd, bytes);
    close(fd);
    if (err) return *err + " (" + *source.path + ")";
  } else if (auto err = readAll(STDIN_FILENO, bytes)) {
    return err;
  }

  SelectionType type = source.type.value_or(detect(bytes));
  switch (type) {
    case SelectionType::Plain: {
      // Checked here so that bad input is refused before any service runs;
      // the pasteboard keeps the bytes, as a desktop's would, and the reader
      // decodes them once.
      Utf8Result r = validateUtf8(bytes);
      if (r.status != Utf8Status::Ok)
        return "input is not valid UTF-8 (byte offset " + std::to_string(r.position) + ")";
      pb.declareTypes({std::string(NSStringPboardType)});
      pb.setData(std::move(bytes), NSStringPboardType);
      return std::nullopt;
    }
    case SelectionType::RTF:
      pb.declareTypes({std::string(NSRTFPboardType)});
      pb.setData(std::move(bytes), NSRTFPboardType);
      return std::nullopt;
    case SelectionType::RTFD:
      pb.declareTypes({std::string(NSRTFDPboardType)});
      pb.setData(std::move(bytes), NSRTFDPboardType);
      return std::nullopt;
    case SelectionType::None:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> storeResult(const Pasteboard& pb, const std::optional<std::string>& path) {
  if (path && pb.hasType(NSRTFDPboardType) && (path->ends_with(".rtfd") || path->ends_with(".rtfd/") || isFolder(*path))) {
    auto data = pb.dataForType(NSRTFDPboardType);
    return data ? writeRTFDFolder(*data, *path) : std::optional<std::string>("no RTFD data to write");
  }
  int fd = STDOUT_FILENO;
  if (path) {
    fd = open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return systemError("cannot create " + *path);
  }
  std::optional<std::string> err;
  if (pb.hasType(NSRTFDPboardType) || pb.hasType(NSRTFPboardType)) {
    auto type = pb.hasType(NSRTFDPboardType) ? NSRTFDPboardType : NSRTFPboardType;
    if (auto data = pb.dataForType(type)) err = writeAll(fd, *data);
  } else if (const std::u16string* text = pb.storedString(NSStringPboardType)) {
    // In slices, so the whole UTF-8 form never exists next to the text.
    constexpr std::size_t kSlice = 1 << 16;
    std::string chunk;
    for (std::size_t i = 0; i < text->size() && !err;) {
      std::size_t n = std::min(kSlice, text->size() - i);
      char16_t last = (*text)[i + n - 1];
      if (i + n < text->size() && last >= 0xD800 && last <= 0xDBFF) ++n;  // keep a pair whole
      chunk.clear();
      appendUtf8(std::u16string_view(*text).substr(i, n), chunk);
      err = writeAll(fd, chunk);
      i += n;
    }
  } else if (auto data = pb.dataForType(NSStringPboardType)) {
    err = writeAll(fd, *data);
  }
  if (path && close(fd) != 0 && !err) err = systemError("cannot write " + *path);
  return err;
}

}  // namespace quillora::cli

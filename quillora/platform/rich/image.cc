// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <png.h>
#include <tiffio.h>

#include "quillora/platform/base/unique_fd.h"

namespace quillora {

namespace {

// Decodes PNG, JPEG and TIFF bytes into 8-bit RGBA images with straight alpha, and encodes such
// images as TIFF or PNG. decodeImage picks the codec by the leading bytes, and readImageFile feeds
// it a whole file. Each decoder checks the header's sides with sizeRefusal before it allocates the
// pixels, then hands its buffer to fromPixels, where Image::imageWithPixels checks the length.
// Failures travel as a Status, which imageWithData and imageWithContentsOfFile reduce to nullopt.
// TIFF reading and writing share one in-memory file behind libtiff's callbacks.
[[nodiscard]] bool pixelCountAllowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxImagePixels;
}

// Corrupt or cut-off data, with the codec's own words where it has some.
Status invalid(const char* format, const char* why) {
  std::string message = std::string("not a readable ") + format + " image";
  // A null or empty reason leaves the message without a colon and tail.
  if (why && *why) message += std::string(": ") + why;
  return Status(StatusCode::invalidData, std::move(message));
}

// Why an image of these sides is refused: none when it is not. A side of 0
// is broken data; too many pixels is our bound.
std::optional<Status> sizeRefusal(const char* format, std::uint64_t width, std::uint64_t height) {
  if (pixelCountAllowed(width, height)) return std::nullopt;
  if (width == 0 || height == 0) return invalid(format, "a side of 0 pixels");
  return Status(StatusCode::tooLarge, std::string(format) + " image of " + std::to_string(width) + " x " +
                                          std::to_string(height) + " pixels, more than " +
                                          std::to_string(kMaxImagePixels) + " allowed");
}

Result<Image> fromPixels(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba) {
  std::optional<Image> image = Image::imageWithPixels(width, height, std::move(rgba));
  if (!image) return Status(StatusCode::invalidData, "pixels that do not fill the image");
  return std::move(*image);
}

// ---- PNG, through libpng's simplified interface (it reports errors in the
// image structure and never jumps through our frames).

Result<Image> decodePNG(std::string_view data) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) return invalid("PNG", png.message);
  if (std::optional<Status> refused = sizeRefusal("PNG", png.width, png.height)) {
    // A successful begin holds libpng's read state until the finish call or this one, so leaving
    // early must release it.
    png_image_free(&png);
    return std::move(*refused);
  }
  // The format comes before PNG_IMAGE_SIZE, which depends on it: 2 x 3 pixels in RGBA need 24
  // bytes. It also has libpng convert palette, grey and 16-bit images.
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
    Status failure = invalid("PNG", png.message);
    png_image_free(&png);
    return failure;
  }
  return fromPixels(png.width, png.height, std::move(rgba));
}

// ---- JPEG: libjpeg reports errors through error_exit, which must not
// return; it jumps back to the setjmp in decodeJPEGInto. Only libjpeg's C
// frames lie between, and everything touched after the setjmp lives in the
// caller's JPEGDecoder, not in locals of the function that calls setjmp.

struct JPEGDecoder {
  jpeg_decompress_struct info;
  jpeg_error_mgr manager;
  // Filled by setjmp in decodeJPEGInto and valid only while that call is running.
  std::jmp_buf jump;
  // Set by jpegWarning from inside libjpeg calls; the row loop polls it.
  bool truncated = false;
  std::optional<Status> refused;  // the header's sides are refused
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // One CMYK scanline awaiting conversion; stays empty for other color spaces.
  std::vector<std::uint8_t> row;
};

// client_data belongs to the part all libjpeg structs share, so a callback can reach the decoder
// from a j_common_ptr.
JPEGDecoder& decoderOf(j_common_ptr info) { return *static_cast<JPEGDecoder*>(info->client_data); }

// The 1 is what setjmp then returns, which sends decodeJPEGInto into its cleanup branch.
[[noreturn]] void jpegErrorExit(j_common_ptr info) { std::longjmp(decoderOf(info).jump, 1); }
// Warnings are tolerated (stray bytes between markers are common in camera
// files), except a stream that ends early: libjpeg pads it with grey.
void jpegWarning(j_common_ptr info, int level) {
  // libjpeg gives warnings level -1 and trace messages 0 or more.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) decoderOf(info).truncated = true;
}
// Replaces libjpeg's default, which prints to stderr.
void jpegNoOutput(j_common_ptr) {}

// Adobe writes CMYK inverted, as nearly every CMYK JPEG is.
void cmykToRGBA(const std::uint8_t* cmyk, std::uint8_t* rgba, std::uint32_t width) {
  // The stored values are inverted, 255 meaning no ink, so each channel is scaled by k: 200 with k
  // = 128 gives 25600 / 255 = 100. The result is opaque.
  for (std::uint32_t x = 0; x < width; ++x, cmyk += 4, rgba += 4) {
    const unsigned k = cmyk[3];
    rgba[0] = static_cast<std::uint8_t>(cmyk[0] * k / 255);
    rgba[1] = static_cast<std::uint8_t>(cmyk[1] * k / 255);
    rgba[2] = static_cast<std::uint8_t>(cmyk[2] * k / 255);
    rgba[3] = 255;
  }
}

bool decodeJPEGInto(std::string_view data, JPEGDecoder* d) {
  jpeg_decompress_struct& info = d->info;
  info.err = jpeg_std_error(&d->manager);
  info.client_data = d;  // kept by jpeg_create_decompress
  // These follow jpeg_std_error, which fills in every handler and would overwrite them.
  d->manager.error_exit = jpegErrorExit;
  d->manager.emit_message = jpegWarning;
  d->manager.output_message = jpegNoOutput;
  // Set before the first libjpeg call that can fail. A later error lands here with a nonzero
  // value, and the struct is released through d.
  if (setjmp(d->jump)) {
    jpeg_destroy_decompress(&d->info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  // TRUE makes a stream without an image an error. The assignment stores the refusal for
  // decodeJPEG, and a stored one ends the work before any pixel buffer is sized.
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      (d->refused = sizeRefusal("JPEG", info.image_width, info.image_height))) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // libjpeg turns YCCK into CMYK but neither into RGB, so both are read as CMYK and converted by
  // cmykToRGBA. JCS_EXT_RGBA gives the final layout with opaque alpha. The choice must be made
  // between reading the header and starting.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  d->width = info.output_width;
  d->height = info.output_height;
  d->rgba.resize(std::size_t{d->width} * d->height * 4);
  if (cmyk) d->row.resize(std::size_t{d->width} * 4);
  while (info.output_scanline < info.output_height && !d->truncated) {
    // Taken before the read, which advances output_scanline. At width 100, row 3 starts at byte
    // 1200.
    std::uint8_t* target = d->rgba.data() + std::size_t{info.output_scanline} * d->width * 4;
    JSAMPROW row = cmyk ? d->row.data() : target;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
    if (cmyk) cmykToRGBA(d->row.data(), target, d->width);
  }
  // jpeg_finish_decompress treats unread rows as an error, so an incomplete image goes straight to
  // destroy.
  const bool complete = info.output_scanline == info.output_height && !d->truncated;
  if (complete) jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // Finishing reads on to the end marker and may itself meet the end of the data, hence the second
  // look at truncated.
  return complete && !d->truncated;
}

Result<Image> decodeJPEG(std::string_view data) {
  // make_unique zeroes the libjpeg struct, so destroying it works even if its creation fails. On
  // the heap, the decoder also keeps its values across the jump.
  auto decoder = std::make_unique<JPEGDecoder>();
  if (!decodeJPEGInto(data, decoder.get())) {
    // A size refusal carries its own code and must win over the general invalidData below.
    if (decoder->refused) return std::move(*decoder->refused);
    // Sides past what libjpeg takes at all (65500) stop it in the header.
    if (decoder->manager.msg_code == JERR_IMAGE_TOO_BIG) {
      return Status(StatusCode::tooLarge, "JPEG image of sides larger than libjpeg reads");
    }
    return invalid("JPEG", decoder->truncated ? "the data ends early" : nullptr);
  }
  return fromPixels(decoder->width, decoder->height, std::move(decoder->rgba));
}

// ---- TIFF over memory, through libtiff's client procedures.

struct TIFFMemory {
  std::string bytes;
  // May lie past the end of bytes after a seek.
  toff_t position = 0;
};

tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t size) {
  auto* m = static_cast<TIFFMemory*>(handle);
  // At or past the end the answer is 0 bytes. The test also keeps the subtraction below from
  // wrapping.
  if (size < 0 || m->position >= m->bytes.size()) return 0;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), m->bytes.size() - m->position);
  std::memcpy(buffer, m->bytes.data() + m->position, n);
  m->position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t tiffWrite(thandle_t handle, void* buffer, tmsize_t size) {
  auto* m = static_cast<TIFFMemory*>(handle);
  if (size < 0) return -1;
  const std::size_t n = static_cast<std::size_t>(size);
  // resize fills any gap with zeros: a seek to 100 in 10 bytes and a write of 4 gives 104 bytes,
  // 10 to 99 being zero.
  if (m->position + n > m->bytes.size()) m->bytes.resize(m->position + n);
  std::memcpy(m->bytes.data() + m->position, buffer, n);
  m->position += n;
  return size;
}

tmsize_t tiffNoWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* m = static_cast<TIFFMemory*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = m->position;
  else if (whence == SEEK_END) base = m->bytes.size();
  // toff_t is unsigned, so a negative offset arrives wrapped and the sum wraps back: base 10 with
  // -4 gives 6.
  const toff_t target = base + offset;
  // Reading never needs a position past the end; writing may, and fills it.
  m->position = target;
  return target;
}

// The TIFFMemory belongs to the caller, and its bytes must outlive the close because the encoder
// returns them.
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<TIFFMemory*>(handle)->bytes.size(); }
// 0 says that mapping is not available, so libtiff goes through tiffRead.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}
// The 1 marks the message as handled, which keeps libtiff from calling its global handlers too.
int tiffSilent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff prints to stderr unless the file is opened with handlers of its own.
struct TIFFHandle {
  TIFF* tiff = nullptr;
  // libtiff keeps the address of memory, so memory must be declared before the handle and outlive
  // it. tiff stays null when opening fails.
  TIFFHandle(TIFFMemory& memory, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffSilent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffSilent, nullptr);
    // Bounds what the tags of a corrupt file can make libtiff allocate at once: four bytes for
    // each allowed pixel.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxImagePixels * 4));
    const bool reading = mode[0] == 'r';
    tiff = TIFFClientOpenExt("memory", mode, &memory, tiffRead, reading ? tiffNoWrite : tiffWrite, tiffSeek,
                             tiffClose, tiffSize, tiffMap, tiffUnmap, options);
    // libtiff has copied the options by now.
    TIFFOpenOptionsFree(options);
  }
  ~TIFFHandle() {
    if (tiff) TIFFClose(tiff);
  }
  // A copy would close the same TIFF twice.
  TIFFHandle(const TIFFHandle&) = delete;
  TIFFHandle& operator=(const TIFFHandle&) = delete;
};

Result<Image> decodeTIFF(std::string_view data) {
  TIFFMemory memory{std::string(data), 0};
  // The m turns off memory mapping.
  TIFFHandle handle(memory, "rm");
  if (!handle.tiff) return invalid("TIFF", "no readable first page");
  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(handle.tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(handle.tiff, TIFFTAG_IMAGELENGTH, &height))
    return invalid("TIFF", "no image size");
  if (std::optional<Status> refused = sizeRefusal("TIFF", width, height)) return std::move(*refused);
  std::vector<std::uint32_t> raster(std::size_t{width} * height);
  // The orientation asks for the top row first, where libtiff's plain call starts at the bottom.
  // The final 1 stops at the first error, so a partly read page is refused.
  if (!TIFFReadRGBAImageOriented(handle.tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
    return invalid("TIFF", "pixels that cannot be read");
  // libtiff hands out premultiplied ABGR words; we keep straight alpha.
  std::vector<std::uint8_t> rgba(raster.size() * 4);
  for (std::size_t i = 0; i < raster.size(); ++i) {
    const std::uint32_t p = raster[i];
    const unsigned a = TIFFGetA(p);
    unsigned c[3] = {TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)};
    if (a != 255) {
      // Undoes the premultiplication, rounded to nearest: v = 64 with a = 128 gives (16320 + 64) /
      // 128 = 128. Alpha 0 would divide by zero and yields black; min caps a color greater than
      // its alpha.
      for (unsigned& v : c) v = a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a);
    }
    rgba[i * 4] = static_cast<std::uint8_t>(c[0]);
    rgba[i * 4 + 1] = static_cast<std::uint8_t>(c[1]);
    rgba[i * 4 + 2] = static_cast<std::uint8_t>(c[2]);
    rgba[i * 4 + 3] = static_cast<std::uint8_t>(a);
  }
  return fromPixels(width, height, std::move(rgba));
}

}  // namespace

std::optional<ImageFormat> imageFormatOfData(std::string_view data) {
  if (data.starts_with("\x89PNG\r\n\x1A\n")) return ImageFormat::PNG;
  if (data.starts_with("\xFF\xD8\xFF")) return ImageFormat::JPEG;
  // II is little-endian and MM big-endian; * (42) marks classic TIFF and + (43) BigTIFF. The
  // explicit length 4 is needed because the literals hold a NUL.
  if (data.starts_with(std::string_view("II*\0", 4)) || data.starts_with(std::string_view("MM\0*", 4)) ||
      data.starts_with(std::string_view("II+\0", 4)) || data.starts_with(std::string_view("MM\0+", 4)))
    return ImageFormat::TIFF;
  return std::nullopt;
}

std::optional<Image> Image::imageWithPixels(std::uint32_t width, std::uint32_t height,
                                            std::vector<std::uint8_t> rgba) {
  // The pixel bound is tested first, which limits the product that follows. The length must match
  // exactly: 2 x 3 takes 24 bytes, no more and no fewer.
  if (!pixelCountAllowed(width, height) || rgba.size() != std::size_t{width} * height * 4) return std::nullopt;
  return Image(width, height, std::move(rgba));
}

std::optional<Image> Image::imageWithData(std::string_view data) {
  // The reason for a failure is dropped here; decodeImage gives it.
  Result<Image> image = decodeImage(data);
  if (!image) return std::nullopt;
  return std::move(*image);
}

std::optional<Image> Image::imageWithContentsOfFile(const std::filesystem::path& path) {
  Result<Image> image = readImageFile(path);
  if (!image) return std::nullopt;
  return std::move(*image);
}

Result<Image> decodeImage(std::string_view data) {
  const std::optional<ImageFormat> format = imageFormatOfData(data);
  if (!format) return Status(StatusCode::unsupported, "not a PNG, JPEG or TIFF image");
  switch (*format) {
    case ImageFormat::PNG: return decodePNG(data);
    case ImageFormat::JPEG: return decodeJPEG(data);
    case ImageFormat::TIFF: break;
  }
  return decodeTIFF(data);
}

Result<Image> readImageFile(const std::filesystem::path& path) {
  // O_NONBLOCK: a FIFO would wait for a writer before it could be refused.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return Status::fromErrno(errno, path.string());
  struct stat st {};
  // Asks the open descriptor, not the path, so the type checked is that of the file read below
  // even if the path is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0) return Status::fromErrno(errno, path.string());
  if (!S_ISREG(st.st_mode)) {
    return Status(StatusCode::notAFile, path.string() + (S_ISDIR(st.st_mode) ? ": is a folder" : ": not a regular file"));
  }
  std::string bytes;
  // The size is only a hint: the loop reads until read returns 0, so a file that grows or shrinks
  // meanwhile is still read to its end.
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char piece[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), piece, sizeof piece);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data came; try again.
      if (errno == EINTR) continue;
      return Status::fromErrno(errno, path.string());
    }
    bytes.append(piece, static_cast<std::size_t>(n));
  }
  Result<Image> image = decodeImage(bytes);
  if (image) return image;
  // Keeps the decoder's code and puts the path before its message.
  return Status(image.status().code(), path.string() + ": " + image.status().message());
}

bool Image::hasAlpha() const {
  // Alpha is every fourth byte, from 3 on. An opaque image is scanned to its end; the encoders
  // then drop the channel.
  for (std::size_t i = 3; i < rgba_.size(); i += 4)
    if (rgba_[i] != 255) return true;
  return false;
}

std::optional<Data> Image::TIFFRepresentationUsingCompression(int compression, double) const {
  if (compression != NSTIFFCompressionNone && compression != NSTIFFCompressionLZW) return std::nullopt;
  const bool alpha = hasAlpha();
  const std::uint16_t samples = alpha ? 4 : 3;
  TIFFMemory memory;
  {
    // The handle closes at the end of this block, before bytes is moved out, so whatever libtiff
    // writes on closing is in the result.
    TIFFHandle handle(memory, "w");
    TIFF* t = handle.tiff;
    if (!t) return std::nullopt;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width_);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height_);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    if (alpha) {
      // Declares the fourth sample as straight alpha, which is how rgba_ holds it.
      const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // The value goes to libtiff unchanged, so the NSTIFFCompression constants must equal the tag's
    // codes. It comes before the predictor, a tag libtiff knows only once the codec is set.
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    // Horizontal differencing makes LZW on photographs about a third smaller.
    if (compression == NSTIFFCompressionLZW) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    const std::size_t rowBytes = std::size_t{width_} * samples;
    // Aims at strips of up to 64 KiB: rows of 3000 bytes give 21 per strip. A row longer than
    // 65536 bytes would give 0, so max makes it 1.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, static_cast<std::uint32_t>(
                                                                      std::max<std::size_t>(1, 65536 / rowBytes))));
    // The encoder changes the row it is given (the predictor works in place).
    std::vector<std::uint8_t> row(rowBytes);
    for (std::uint32_t y = 0; y < height_; ++y) {
      const std::uint8_t* source = rgba_.data() + std::size_t{y} * width_ * 4;
      if (alpha) {
        std::memcpy(row.data(), source, rowBytes);
      } else {
        // Drops the alpha byte: pixel 2 moves from byte 8 to byte 6.
        for (std::uint32_t x = 0; x < width_; ++x) std::memcpy(&row[x * 3], source + x * 4, 3);
      }
      // On failure the handle's destructor still closes the TIFF, and the partial bytes are
      // discarded.
      if (TIFFWriteScanline(t, row.data(), y, 0) < 0) return std::nullopt;
    }
    if (!TIFFWriteDirectory(t)) return std::nullopt;
  }
  return std::move(memory.bytes);
}

std::optional<Data> Image::PNGRepresentation() const {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = width_;
  png.height = height_;
  const bool alpha = hasAlpha();
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb;
  // Points into rgba_, or into rgb for an opaque image, so rgb must live until both writes are
  // done.
  const void* pixels = rgba_.data();
  if (!alpha) {
    rgb.resize(std::size_t{width_} * height_ * 3);
    for (std::size_t i = 0, n = std::size_t{width_} * height_; i < n; ++i) std::memcpy(&rgb[i * 3], &rgba_[i * 4], 3);
    pixels = rgb.data();
  }
  png_alloc_size_t size = 0;
  // With no buffer libpng only reports the size needed. The second call takes size as the capacity
  // and sets it to the bytes written, to which out is then cut.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr)) return std::nullopt;
  Data out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr)) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace quillora

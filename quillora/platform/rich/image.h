// SPDX-License-Identifier: Apache-2.0
// Bitmap images: PNG, JPEG and TIFF in, TIFF and PNG out.
//
//   if (auto image = Image::imageWithData(bytes)) {                 // none unless PNG, JPEG or TIFF
//     std::optional<Data> tiff = image->TIFFRepresentationUsingCompression(NSTIFFCompressionLZW, 1.0);
//     std::optional<Data> png = image->PNGRepresentation();
//   }
//
// The codecs are libpng, libjpeg-turbo and libtiff. Pixels are kept as 8-bit
// RGBA rows, top to bottom, alpha not premultiplied. Decoding never trusts
// the bytes: corrupt or truncated data gives none, and so does an image of
// more than kMaxImagePixels pixels, so that a small file cannot ask for
// gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/status.h"
#include "quillora/platform/text/pasteboard_types.h"

namespace quillora {

// TIFF compression schemes, by their TIFF tag values.
inline constexpr int NSTIFFCompressionNone = 1;
inline constexpr int NSTIFFCompressionLZW = 5;

// 64 megapixels: a 256 MB decoded bitmap.
inline constexpr std::size_t kMaxImagePixels = std::size_t{1} << 26;

// The encoded formats images are read from.
enum class ImageFormat { PNG, JPEG, TIFF };

// The format the bytes announce by their signature; none for anything else.
[[nodiscard]] QUILLORA_API std::optional<ImageFormat> imageFormatOfData(std::string_view data);

// A decoded image: its size and RGBA pixels, rows top to bottom.
class QUILLORA_API Image {
 public:
  // A width x height image of the given RGBA pixels (4 bytes each, rows top
  // to bottom); none when the sizes do not agree or either side is 0.
  [[nodiscard]] static std::optional<Image> imageWithPixels(std::uint32_t width, std::uint32_t height,
                                                            std::vector<std::uint8_t> rgba);
  // Decodes PNG, JPEG or TIFF (its first page); none for other or bad data.
  [[nodiscard]] static std::optional<Image> imageWithData(std::string_view data);
  // The same for a file's contents; none when it cannot be read.
  [[nodiscard]] static std::optional<Image> imageWithContentsOfFile(const std::filesystem::path& path);

  // The width and height in pixels, and the pixels, 4 bytes each (width x height x 4 bytes).
  [[nodiscard]] std::uint32_t width() const { return width_; }
  [[nodiscard]] std::uint32_t height() const { return height_; }
  [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return rgba_; }
  // Whether some pixel is not fully opaque.
  [[nodiscard]] bool hasAlpha() const;

  // TIFF bytes with the given compression, None or LZW (with horizontal
  // differencing); none for any other. An image with alpha keeps it as
  // unassociated alpha, an opaque one is written as RGB. `factor` is the
  // quality of lossy schemes, which neither of the two reads.
  [[nodiscard]] std::optional<Data> TIFFRepresentationUsingCompression(int compression, double factor) const;
  // TIFF with LZW.
  [[nodiscard]] std::optional<Data> TIFFRepresentation() const {
    return TIFFRepresentationUsingCompression(NSTIFFCompressionLZW, 1.0);
  }
  [[nodiscard]] std::optional<Data> PNGRepresentation() const;

  // Same size and same pixels.
  friend bool operator==(const Image&, const Image&) = default;

 private:
  Image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba)
      : width_(width), height_(height), rgba_(std::move(rgba)) {}

  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::vector<std::uint8_t> rgba_;
};

// Image::imageWithData with the reason (status.h): unsupported for bytes
// that are not PNG, JPEG or TIFF; tooLarge for more than kMaxImagePixels
// pixels, told by the header before any pixel is decoded; invalidData for
// data that is corrupt or cut off.
[[nodiscard]] QUILLORA_API Result<Image> decodeImage(std::string_view data);
// Image::imageWithContentsOfFile with the reason: the errno of the failed
// open or read (Status::fromErrno: notFound, permissionDenied, ...),
// notAFile for a folder, a device or a pipe, then decodeImage's reasons with
// the path in the message. The file is read whole.
[[nodiscard]] QUILLORA_API Result<Image> readImageFile(const std::filesystem::path& path);

}  // namespace quillora

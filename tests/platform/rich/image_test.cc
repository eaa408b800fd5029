// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/image.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "tests/support/real_readers.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Decodes TIFF, JPEG and PNG fixtures, writes images back out, and damages copies of the fixtures
// to check how decoding fails. The fixture bytes are read whole in binary mode into strings, so a
// test can cut or patch its copy before handing it to the decoder. The optional-returning calls
// are checked first for pixels and for plain failure. Later tests check that the Result forms
// succeed in the same cases and also carry the expected status code. A fixture that cannot be
// opened reads as an empty string.
std::string fixture(const char* name) {
  std::ifstream in(fs::path(QUILLORA_TEST_FIXTURES) / "images" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The eight colours of squares.ppm, from which the JPEG and the TIFF fixture
// were made by cjpeg and ppm2tiff.
const std::uint8_t kSquares[8][3] = {{255, 0, 0},   {0, 255, 0},     {0, 0, 255},   {255, 255, 255},
                                     {0, 0, 0},     {128, 128, 128}, {255, 255, 0}, {0, 255, 255}};

// The size checks are ASSERTs because the loop below indexes eight pixels; a smaller image would
// be read past its end.
void expectSquares(const Image& image, int tolerance) {
  ASSERT_EQ(image.width(), 4u);
  ASSERT_EQ(image.height(), 2u);
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(::testing::Message() << "pixel " << i << " channel " << c);
      // Pixels are four bytes each, row by row, while the table has three. Pixel 5, channel 2 is
      // therefore byte 22, expected near 128. The alpha byte is left to the hasAlpha check.
      EXPECT_NEAR(image.pixels()[i * 4 + c], kSquares[i][c], tolerance);
    }
  EXPECT_FALSE(image.hasAlpha());
}

TEST(Image, ReadsWhatOtherProgramsWrite) {
  auto tiff = Image::imageWithData(fixture("squares.tif"));
  ASSERT_TRUE(tiff);
  expectSquares(*tiff, 0);

  auto jpeg = Image::imageWithData(fixture("squares.jpg"));
  ASSERT_TRUE(jpeg);
  expectSquares(*jpeg, 12);  // lossy, even at quality 100

  auto png = Image::imageWithData(fixture("alpha.png"));
  ASSERT_TRUE(png);
  // Colours are expected unpremultiplied: the second pixel keeps green at 255 although its alpha
  // is 128.
  const std::vector<std::uint8_t> want = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0, 0, 255, 255, 255, 255};
  EXPECT_EQ(png->pixels(), want);
  EXPECT_TRUE(png->hasAlpha());
}

TEST(Image, WritesLZWTiffAndPNGThatReadBack) {
  auto opaque = Image::imageWithData(fixture("squares.tif"));
  auto alpha = Image::imageWithData(fixture("alpha.png"));
  ASSERT_TRUE(opaque && alpha);
  for (const Image* image : {&*opaque, &*alpha}) {
    SCOPED_TRACE(image->hasAlpha() ? "with alpha" : "opaque");
    auto tiff = image->TIFFRepresentationUsingCompression(NSTIFFCompressionLZW, 1.0);
    ASSERT_TRUE(tiff);
    auto back = Image::imageWithData(*tiff);
    ASSERT_TRUE(back);
    // Alpha of 0 and 255 survive exactly; libtiff premultiplies on reading,
    // so a half-transparent colour may move by one step.
    for (std::size_t i = 0; i < image->pixels().size(); ++i) EXPECT_NEAR(back->pixels()[i], image->pixels()[i], 1);

    auto png = image->PNGRepresentation();
    ASSERT_TRUE(png);
    auto fromPNG = Image::imageWithData(*png);
    ASSERT_TRUE(fromPNG);
    // PNG is lossless and stores colour unpremultiplied, so equality is exact here, without the
    // one-step tolerance the TIFF needs.
    EXPECT_EQ(*fromPNG, *image);
  }
  EXPECT_FALSE(opaque->TIFFRepresentationUsingCompression(7, 0.5));  // JPEG-in-TIFF is not offered
}

TEST(Image, TiffinfoSeesLZW) {
  if (!testing::installed("tiffinfo")) GTEST_SKIP() << "tiffinfo is not installed";
  auto image = Image::imageWithData(fixture("alpha.png"));
  ASSERT_TRUE(image);
  // No compression is passed, so the LZW that tiffinfo must report below is the default.
  auto tiff = image->TIFFRepresentation();
  ASSERT_TRUE(tiff);
  const testing::ScratchFolder scratch("quillora-image");
  const fs::path& dir = scratch.path();
  { std::ofstream(dir / "out.tif", std::ios::binary) << *tiff; }
  // The stream in the block above is closed by now, so its bytes are on disk before tiffinfo opens
  // the file. The last argument receives the program's output.
  ASSERT_EQ(testing::run({"tiffinfo", (dir / "out.tif").string()}, dir / "info.txt"), 0);
  std::ifstream in(dir / "info.txt");
  const std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
  // Unassociated alpha means the stored colours have not been multiplied by it.
  EXPECT_NE(info.find("Extra Samples: 1<unassoc-alpha>"), std::string::npos) << info;
  EXPECT_NE(info.find("Image Width: 2 Image Length: 2"), std::string::npos) << info;
}

TEST(Image, BadDataGivesNone) {
  const std::string png = fixture("alpha.png");
  const std::string jpeg = fixture("squares.jpg");
  const std::string tiff = fixture("squares.tif");
  // An IHDR that asks for 100000 x 100000 pixels; its CRC is right, so only
  // the size stops it.
  std::string giant = png;
  // Width and height start at byte 16, after the 8-byte signature and the chunk's 4-byte length
  // and 4-byte type. Both are big-endian, and 0x000186A0 is 100000. The explicit length 8 is
  // needed because the literal begins with a NUL.
  giant.replace(16, 8, std::string("\x00\x01\x86\xA0\x00\x01\x86\xA0", 8));
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"not an image", "GIF89a...."},
      {"PNG signature only", png.substr(0, 8)},
      {"PNG cut inside its data", png.substr(0, png.size() - 20)},
      {"PNG with a wrong checksum", std::string(png).replace(40, 1, "\x7F")},
      {"PNG of more pixels than allowed", giant},
      {"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2)},
      {"JPEG header only", jpeg.substr(0, 20)},
      {"TIFF cut in its strip", tiff.substr(0, 20)},
      {"TIFF header only", tiff.substr(0, 8)},
      {"TIFF pointing past its end", std::string("II*\0\xFF\xFF\xFF\x0F", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Image::imageWithData(c.data));
  }
  // A 2 x 2 image needs 2 * 2 * 4 = 16 bytes, so 15 is one short.
  EXPECT_FALSE(Image::imageWithPixels(2, 2, std::vector<std::uint8_t>(15)));
  EXPECT_FALSE(Image::imageWithPixels(0, 2, {}));
  EXPECT_FALSE(Image::imageWithContentsOfFile("/nonexistent/x.png"));
}

// A PNG whose IHDR asks for `side` x `side` pixels, with its checksum made
// right, so that only the size can stop it.
std::string pngOfSide(std::string png, std::uint32_t side) {
  // The first pass writes the width at bytes 16 to 19, the second the height at 20 to 23, highest
  // byte first. A side of 8193 is 0x2001 and becomes 00 00 20 01.
  for (int i = 0; i < 2; ++i)
    for (int b = 0; b < 4; ++b) png[16 + i * 4 + b] = static_cast<char>(side >> (24 - 8 * b) & 0xFF);
  // PNG's CRC-32 starts with all bits set and is complemented at the end; omitting either step
  // gives a checksum that readers reject.
  std::uint32_t crc = 0xFFFFFFFF;
  // Four type bytes and 13 data bytes make 17, at 12 to 28. The length field before them is not
  // part of the checksum, which itself follows at 29.
  for (std::size_t i = 12; i < 29; ++i) {  // the chunk's type and data
    crc ^= static_cast<unsigned char>(png[i]);
    // The lowest bit is handled first, hence the right shift and the bit-reversed polynomial.
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320u : 0);
  }
  crc = ~crc;
  for (int b = 0; b < 4; ++b) png[29 + b] = static_cast<char>(crc >> (24 - 8 * b) & 0xFF);
  return png;
}

// The JPEG with its frame header claiming `side` x `side` pixels.
std::string hugeJPEG(std::string jpeg, std::uint16_t side) {
  // FF C0 marks a baseline frame header. The marker, a 2-byte length and a 1-byte precision take
  // five bytes, so the height is at sof + 5 and the width at sof + 7.
  const std::size_t sof = jpeg.find("\xFF\xC0");
  const char bytes[] = {static_cast<char>(side >> 8), static_cast<char>(side & 0xFF)};
  // The count 2 is required because the array has no terminating NUL. A side of 20000 is written
  // as 4E 20.
  for (int i = 0; i < 2; ++i) jpeg.replace(sof + 5 + 2 * i, 2, bytes, 2);
  return jpeg;
}

// The little-endian TIFF with ImageWidth and ImageLength (SHORT values in
// the first directory) set to 65535.
std::string hugeTIFF(std::string tiff) {
  // Reads two bytes, low one first. The casts to unsigned char keep bytes of 0x80 and above from
  // being sign-extended into the upper bits.
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(tiff[at]) | static_cast<unsigned char>(tiff[at + 1]) << 8);
  };
  // Bytes 4 to 7 of the header hold the offset of the first directory.
  const std::size_t ifd = u16(4) | u16(6) << 16;
  for (std::size_t e = 0; e < u16(ifd); ++e) {
    // A 2-byte entry count precedes the 12-byte entries, so entry 1 starts at ifd + 14.
    const std::size_t entry = ifd + 2 + e * 12;
    // Tags 256 and 257 are ImageWidth and ImageLength. A single SHORT sits in the first two bytes
    // of the value field, 8 bytes into the entry.
    if (u16(entry) == 256 || u16(entry) == 257) tiff.replace(entry + 8, 2, "\xFF\xFF");
  }
  return tiff;
}

// The Result forms: imageWithData's image where it gives one, else the reason.
TEST(Image, DecodeImageSaysWhyThereIsNoImage) {
  const std::string png = fixture("alpha.png");
  const std::string jpeg = fixture("squares.jpg");
  const std::string tiff = fixture("squares.tif");
  struct Case {
    const char* name;
    std::string data;
    StatusCode code;
  } cases[] = {
      {"png", png, StatusCode::ok},
      {"jpeg", jpeg, StatusCode::ok},
      {"tiff", tiff, StatusCode::ok},
      {"empty", "", StatusCode::unsupported},
      {"gif", "GIF89a....", StatusCode::unsupported},
      {"png over the pixel bound", pngOfSide(png, 8193), StatusCode::tooLarge},
      {"jpeg over the pixel bound", hugeJPEG(jpeg, 20000), StatusCode::tooLarge},
      {"jpeg over what libjpeg reads", hugeJPEG(jpeg, 65535), StatusCode::tooLarge},
      {"tiff over the pixel bound", hugeTIFF(tiff), StatusCode::tooLarge},
      {"png of width 0", pngOfSide(png, 0), StatusCode::invalidData},
      {"png signature only", png.substr(0, 8), StatusCode::invalidData},
      {"png with a wrong checksum", std::string(png).replace(40, 1, "\x7F"), StatusCode::invalidData},
      {"jpeg cut in half", jpeg.substr(0, jpeg.size() / 2), StatusCode::invalidData},
      {"jpeg header only", jpeg.substr(0, 20), StatusCode::invalidData},
      {"tiff header only", tiff.substr(0, 8), StatusCode::invalidData},
      {"tiff pointing past its end", std::string("II*\0\xFF\xFF\xFF\x0F", 8), StatusCode::invalidData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<Image> r = decodeImage(c.data);
    EXPECT_EQ(r.status().code(), c.code) << r.status().message();
    // Ties the two forms together: one may not succeed where the other fails.
    EXPECT_EQ(r.ok(), Image::imageWithData(c.data).has_value());
    if (r.ok()) {
      EXPECT_EQ(*r, *Image::imageWithData(c.data));
    }
  }
}

TEST(Image, ReadImageFileGivesTheSystemsReason) {
  testing::ScratchFolder dir;
  dir.file("squares.tif", fixture("squares.tif"));
  dir.file("notes.png", "not an image");
  dir.folder("folder.png");
  // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
  // reader that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  struct Case {
    const char* name;
    StatusCode code;
  } cases[] = {
      {"squares.tif", StatusCode::ok},         {"missing.png", StatusCode::notFound},
      {"squares.tif/x", StatusCode::notFound}, {"folder.png", StatusCode::notAFile},
      {"pipe.png", StatusCode::notAFile},      {"notes.png", StatusCode::unsupported},
  };
  // A path that goes through a regular file, squares.tif/x, counts as notFound just like a missing
  // name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<Image> r = readImageFile(dir / c.name);
    EXPECT_EQ(r.status().code(), c.code) << r.status().message();
    EXPECT_EQ(r.ok(), Image::imageWithContentsOfFile(dir / c.name).has_value());
    if (!r.ok()) {
      // A failure's message must contain the file's name, so the user can tell which file it
      // concerns.
      EXPECT_NE(r.status().message().find(c.name), std::string::npos) << r.status().message();
    }
  }
  const Result<Image> missing = readImageFile(dir / "missing.png");
  // Error codes compare by category as well as number, so the system's ENOENT has to arrive
  // unchanged beside the notFound status.
  EXPECT_EQ(missing.status().errorCode(), std::error_code(ENOENT, std::system_category()));
}

}  // namespace
}  // namespace quillora

// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/real_readers.h"
#include "tests/support/scratch_folder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

std::string fixture(const char* name) {
  std::ifstream in(fs::path(QUILLORA_TEST_FIXTURES) / "images" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The eight colours of squares.ppm, from which the JPEG and the TIFF fixture
// were made by cjpeg and ppm2tiff.
const std::uint8_t kSquares[8][3] = {{255, 0, 0},   {0, 255, 0},     {0, 0, 255},   {255, 255, 255},
                                     {0, 0, 0},     {128, 128, 128}, {255, 255, 0}, {0, 255, 255}};

void expectSquares(const Image& image, int tolerance) {
  ASSERT_EQ(image.width(), 4u);
  ASSERT_EQ(image.height(), 2u);
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(::testing::Message() << "pixel " << i << " channel " << c);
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
    EXPECT_EQ(*fromPNG, *image);
  }
  EXPECT_FALSE(opaque->TIFFRepresentationUsingCompression(7, 0.5));  // JPEG-in-TIFF is not offered
}

TEST(Image, TiffinfoSeesLZW) {
  if (!testing::installed("tiffinfo")) GTEST_SKIP() << "tiffinfo is not installed";
  auto image = Image::imageWithData(fixture("alpha.png"));
  ASSERT_TRUE(image);
  auto tiff = image->TIFFRepresentation();
  ASSERT_TRUE(tiff);
  const testing::ScratchFolder scratch("quillora-image");
  const fs::path& dir = scratch.path();
  { std::ofstream(dir / "out.tif", std::ios::binary) << *tiff; }
  ASSERT_EQ(testing::run({"tiffinfo", (dir / "out.tif").string()}, dir / "info.txt"), 0);
  std::ifstream in(dir / "info.txt");
  const std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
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
  EXPECT_FALSE(Image::imageWithPixels(2, 2, std::vector<std::uint8_t>(15)));
  EXPECT_FALSE(Image::imageWithPixels(0, 2, {}));
  EXPECT_FALSE(Image::imageWithContentsOfFile("/nonexistent/x.png"));
}

}  // namespace
}  // namespace quillora

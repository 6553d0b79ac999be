// The one PNG writer, read back by the tool's reader: each kind of pixels, and a write that
// fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/shared/png.h"
#include "tool/png_file.h"
#include "tool_fixture.h"

namespace {

using tool_testing::fs::path;

// Adds nothing to ToolTest but a suite name of its own; each test still gets a fresh folder.
class PngTest : public tool_testing::ToolTest {};

TEST_F(PngTest, EachKindReadsBackAsWritten) {
  const path dir = Dir("png");
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const uint8_t rgba[] = {1, 2, 3, 0, 4, 5, 6, 64, 7, 8, 9, 128, 10, 11, 12, 255};
  const uint8_t indices[] = {0, 1, 254, 255};
  uint8_t palette[256][3] = {};
  // The greys run backwards, entry i holding 255 - i, so an index never equals its own colour and
  // a mix-up of the two would show.
  for (int i = 0; i < 256; ++i) palette[i][0] = palette[i][1] = palette[i][2] = uint8_t(255 - i);

  // No kind is given here, so this also covers the default, three bytes a pixel.
  ASSERT_TRUE(host::WritePngFile((dir / "rgb.png").string(),
                                 {.width = 2, .height = 2, .pixels = rgb, .srgb = true}));
  tool::PngPixels read = tool::ReadPng((dir / "rgb.png").string());
  EXPECT_EQ(read.width, 2);
  EXPECT_EQ(read.rgba,
            std::vector<uint8_t>({1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));

  ASSERT_TRUE(
      host::WritePngFile((dir / "rgba.png").string(),
                         {.width = 2, .height = 2, .kind = host::PngPixels::Rgba, .pixels = rgba}));
  read = tool::ReadPng((dir / "rgba.png").string());
  // The first pixel has alpha 0 and must still keep its colour 1, 2, 3.
  EXPECT_EQ(read.rgba, std::vector<uint8_t>(std::begin(rgba), std::end(rgba)));

  ASSERT_TRUE(host::WritePngFile((dir / "indexed.png").string(), {.width = 4,
                                                                  .height = 1,
                                                                  .kind = host::PngPixels::Indexed,
                                                                  .pixels = indices,
                                                                  .palette = palette,
                                                                  .zeroTransparent = true}));
  read = tool::ReadPng((dir / "indexed.png").string());
  ASSERT_TRUE(read.indexed);
  EXPECT_EQ(read.indices, std::vector<uint8_t>(std::begin(indices), std::end(indices)));
  // All 256 entries are kept although the picture uses four of them.
  EXPECT_EQ(read.rgb.size(), 256u * 3);
  EXPECT_EQ(read.rgb[3 * 254], 1);
  // PNG lets the transparency list be shorter than the palette and takes the remaining entries as
  // opaque, so one zero is enough to clear entry 0.
  EXPECT_EQ(read.alpha, std::vector<uint8_t>({0}));
}

TEST_F(PngTest, AFailedWriteLeavesNoPictureAndNoDeviceRemoved) {
  const uint8_t rgb[12] = {};
  const host::PngPicture picture{.width = 2, .height = 2, .pixels = rgb};
  // Dir makes png but not missing, so the file cannot be opened.
  EXPECT_FALSE(host::WritePngFile((Dir("png") / "missing" / "a.png").string(), picture));
  EXPECT_FALSE(host::WritePngFile((Dir("png") / "empty.png").string(),
                                  {.width = 0, .height = 2, .pixels = rgb}));
  EXPECT_FALSE(tool_testing::fs::exists(Dir("png") / "empty.png"));
  // On Linux this device opens normally and then fails each write for lack of space, which tests a
  // failure after opening. Clearing up after it must not delete the path, since here that is a
  // device and not a half-written picture.
  if (tool_testing::fs::exists("/dev/full")) {
    EXPECT_FALSE(host::WritePngFile("/dev/full", picture));
    EXPECT_TRUE(tool_testing::fs::exists("/dev/full"));
  }
}

}  // namespace

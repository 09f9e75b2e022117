// The box-filter rescale gives FreeImage's pixels: every byte of FreeImage_Rescale with
// FILTER_BOX, at the page and thumbnail sizes, odd ratios, enlargements, and at 8, 24 and 32 bits.

#include <gtest/gtest.h>

#include <QPainter>
#include <cstring>
#include <random>

#include "FreeImageQt.h"
#include "uBoxFilter.h"

namespace {

// A picture with sharp print and noise, so that many averages fall exactly on a half.
TFreeImageBitmap TestPicture(int w, int h, int bpp, unsigned seed) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(250, 248, 240));
  {
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setFont(QFont("DejaVu Sans", std::max(4, h / 40)));
    for (int y = h / 20; y < h; y += std::max(3, h / 25))
      p.drawText(w / 30, y, "The quick brown fox jumps over the lazy dog 0123456789");
    p.fillRect(w / 2, h / 2, w / 4, h / 5, QColor(30, 80, 160));
  }
  std::mt19937 random(seed);
  for (int y = 0; y < h; y += 2) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < w * 4; x += 3) row[x] = uchar(random());
  }
  TFreeImageBitmap rgb = QImageToFreeImage(image.convertToFormat(QImage::Format_BGR888));
  if (bpp == 24) return rgb;
  if (bpp == 8) return TFreeImageBitmap(FreeImage_ConvertToGreyscale(rgb.get()));
  TFreeImageBitmap argb(FreeImage_ConvertTo32Bits(rgb.get()));
  for (int y = 0; y < h; ++y) {  // an alpha channel of its own
    BYTE* row = FreeImage_GetScanLine(argb.get(), y);
    for (int x = 0; x < w; ++x) row[4 * x + 3] = BYTE((x * 7 + y * 3) & 0xFF);
  }
  return argb;
}

// Rows of the two bitmaps differ: the first differing row, -1 when all bytes are the same.
int FirstDifferentRow(FIBITMAP* a, FIBITMAP* b) {
  const unsigned bytes = FreeImage_GetLine(a);
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
    if (std::memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)), bytes))
      return int(y);
  return -1;
}

void ExpectSameAsFreeImage(FIBITMAP* src, int w, int h, const char* what) {
  const TFreeImageBitmap theirs(FreeImage_Rescale(src, w, h, FILTER_BOX));
  const TFreeImageBitmap ours = RescaleBox(src, w, h);
  ASSERT_TRUE(theirs && ours) << what;
  ASSERT_EQ(FreeImage_GetWidth(ours.get()), unsigned(w)) << what;
  ASSERT_EQ(FreeImage_GetHeight(ours.get()), unsigned(h)) << what;
  ASSERT_EQ(FreeImage_GetBPP(ours.get()), FreeImage_GetBPP(theirs.get())) << what;
  ASSERT_EQ(FreeImage_GetColorType(ours.get()), FreeImage_GetColorType(theirs.get())) << what;
  EXPECT_EQ(FirstDifferentRow(ours.get(), theirs.get()), -1) << what;
  EXPECT_EQ(FreeImage_GetDotsPerMeterX(ours.get()), FreeImage_GetDotsPerMeterX(src)) << what;
  EXPECT_EQ(FreeImage_GetDotsPerMeterY(ours.get()), FreeImage_GetDotsPerMeterY(src)) << what;
}

TEST(RescaleBox, SameBytesAsFreeImage) {
  struct {
    int sw, sh, dw, dh;
  } cases[] = {
      {2480, 3508, 794, 1123},  // an A4 page at 300 dpi to 96 dpi
      {2480, 3508, 700, 990},   // fitted to a narrower width
      {794, 1123, 120, 170},    // a result page's thumbnail
      {3508, 2480, 150, 106},   // a landscape page's thumbnail
      {1654, 2339, 529, 748},   // 200 dpi to 64
      {500, 400, 160, 128},     // a fifth less than a third
      {301, 203, 300, 202},     // a pixel less
      {97, 61, 250, 131},       // enlarged
      {400, 50, 120, 200},      // narrower and taller
      {64, 64, 64, 64},         // the same size
      {1000, 3, 1, 1},          // one pixel from a strip
  };
  for (const int bpp : {24, 8, 32}) {
    unsigned seed = 1;
    for (const auto& c : cases) {
      const TFreeImageBitmap src = TestPicture(c.sw, c.sh, bpp, seed++);
      ASSERT_TRUE(src);
      FreeImage_SetDotsPerMeterX(src.get(), 11811);
      FreeImage_SetDotsPerMeterY(src.get(), 7873);
      const std::string what = std::to_string(bpp) + " bits " + std::to_string(c.sw) + "x" +
                               std::to_string(c.sh) + " to " + std::to_string(c.dw) + "x" +
                               std::to_string(c.dh);
      ExpectSameAsFreeImage(src.get(), c.dw, c.dh, what.c_str());
    }
  }
}

TEST(RescaleBox, OtherBitmapsAndSizes) {
  // Depths scaled by FreeImage itself: 1 bit, 4 bits, a colour palette, a white-to-black palette.
  const TFreeImageBitmap rgb = TestPicture(300, 200, 24, 9);
  const TFreeImageBitmap mono(FreeImage_Threshold(rgb.get(), 128));
  const TFreeImageBitmap four(FreeImage_ConvertTo4Bits(rgb.get()));
  const TFreeImageBitmap palette(FreeImage_ColorQuantize(rgb.get(), FIQ_WUQUANT));
  TFreeImageBitmap whiteToBlack(FreeImage_ConvertToGreyscale(rgb.get()));
  RGBQUAD* pal = FreeImage_GetPalette(whiteToBlack.get());
  for (int i = 0; i < 256; ++i) pal[i].rgbRed = pal[i].rgbGreen = pal[i].rgbBlue = BYTE(255 - i);
  for (FIBITMAP* dib : {mono.get(), four.get(), palette.get(), whiteToBlack.get()})
    ExpectSameAsFreeImage(dib, 97, 61, "a depth FreeImage scales");

  // The metadata goes with the pixels.
  TFreeImageBitmap tagged = TestPicture(80, 60, 24, 3);
  FITAG* tag = FreeImage_CreateTag();
  FreeImage_SetTagKey(tag, "Comment");
  FreeImage_SetTagType(tag, FIDT_ASCII);
  FreeImage_SetTagLength(tag, 4);
  FreeImage_SetTagCount(tag, 4);
  FreeImage_SetTagValue(tag, "abc");
  FreeImage_SetMetadata(FIMD_COMMENTS, tagged.get(), "Comment", tag);
  FreeImage_DeleteTag(tag);
  const TFreeImageBitmap scaled = RescaleBox(tagged.get(), 30, 20);
  EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_COMMENTS, scaled.get()), 1u);

  EXPECT_FALSE(RescaleBox(nullptr, 10, 10));
  EXPECT_FALSE(RescaleBox(rgb.get(), 0, 10));
  EXPECT_FALSE(RescaleBox(rgb.get(), 10, -1));
}

}  // namespace

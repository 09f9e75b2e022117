// The FreeImage <-> QImage converter: row order, byte order, palettes, resolution; and that
// opening a TIFF leaves standard error quiet.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

#include "FreeImageQt.h"

namespace {

// A FreeImage bitmap whose pixel (x, y), y counted from the top, is distinct for every pixel.
TFreeImageBitmap PatternBitmap(int w, int h, int bpp, unsigned r = 0, unsigned g = 0,
                               unsigned b = 0) {
  // The three masks matter only in the 16-bit cases, where they choose 565 or 555; every other
  // case passes zeros.
  TFreeImageBitmap dib(FreeImage_Allocate(w, h, bpp, r, g, b));
  if (bpp <= 8) {
    RGBQUAD* pal = FreeImage_GetPalette(dib.get());
    // Entry i becomes (7i, 255 - i, 3i), so entry 1 is (7, 254, 3), the colour the conversion test
    // expects at index 1.
    for (unsigned i = 0; i < FreeImage_GetColorsUsed(dib.get()); ++i) {
      pal[i].rgbRed = BYTE(i * 7);
      pal[i].rgbGreen = BYTE(255 - i);
      pal[i].rgbBlue = BYTE(i * 3);
    }
  }
  // Only the bytes that hold pixels are counted, with bits rounded up: 13 pixels at 1 bit give (13
  // + 7) / 8 = 2 bytes. The padding at the end of each scan line is never written here and never
  // compared.
  const int rowBytes = (w * bpp + 7) / 8;
  for (int y = 0; y < h; ++y) {
    // FreeImage keeps rows bottom-up, so top row y is scan line h - 1 - y. The byte value wraps
    // modulo 256 and changes between neighbouring rows and bytes.
    BYTE* row = FreeImage_GetScanLine(dib.get(), h - 1 - y);
    for (int i = 0; i < rowBytes; ++i) row[i] = BYTE(y * 31 + i * 17 + 5);
  }
  // The two axes get different resolutions, so a converter that swapped them would fail the
  // checks.
  FreeImage_SetDotsPerMeterX(dib.get(), 11811);
  FreeImage_SetDotsPerMeterY(dib.get(), 2835);
  return dib;
}

// One parameter of the suite: a FreeImage depth with its colour masks and the QImage format it
// must become. The name is used as the test name's suffix.
struct TFormatCase {
  const char* name;
  int bpp;
  unsigned red, green, blue;
  QImage::Format format;
};

class FreeImageQtFormats : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(FreeImageQtFormats, ConvertsRowsTopDownAndBackUnchanged) {
  const TFormatCase& c = GetParam();
  const int w = 13, h = 5;
  const TFreeImageBitmap dib = PatternBitmap(w, h, c.bpp, c.red, c.green, c.blue);
  const QImage image = FreeImageToQImage(dib.get());
  ASSERT_EQ(image.format(), c.format);
  ASSERT_EQ(image.size(), QSize(w, h));
  EXPECT_EQ(image.dotsPerMeterX(), 11811);
  EXPECT_EQ(image.dotsPerMeterY(), 2835);
  // The first QImage row is FreeImage's last scan line (the top of the picture).
  const int rowBytes = (w * c.bpp + 7) / 8;
  // Rows are compared over rowBytes only, because the two libraries may pad their lines
  // differently.
  for (int y = 0; y < h; ++y)
    ASSERT_EQ(0, std::memcmp(image.constScanLine(y), FreeImage_GetScanLine(dib.get(), h - 1 - y),
                             size_t(rowBytes)))
        << "row " << y;
  if (c.bpp <= 8) {
    // A palette image must carry the full 2^bpp entries, not just the ones in use.
    ASSERT_EQ(image.colorCount(), 1 << c.bpp);
    EXPECT_EQ(image.color(1), qRgb(7, 254, 3));
  }
  const TFreeImageBitmap back = QImageToFreeImage(image);
  ASSERT_TRUE(back);
  EXPECT_EQ(FreeImage_GetBPP(back.get()), unsigned(c.bpp));
  // Both 16-bit cases have the same depth, so only the red mask tells 565 from 555 after the round
  // trip.
  EXPECT_EQ(FreeImage_GetRedMask(back.get()), FreeImage_GetRedMask(dib.get()));
  EXPECT_EQ(FreeImage_GetDotsPerMeterX(back.get()), 11811u);
  // Back and source are compared scan line for scan line, so the flip done on the way to QImage
  // has to be undone on the way back.
  for (int y = 0; y < h; ++y)
    ASSERT_EQ(0, std::memcmp(FreeImage_GetScanLine(back.get(), y),
                             FreeImage_GetScanLine(dib.get(), y), size_t(rowBytes)))
        << "row " << y;
  if (c.bpp <= 8) {
    // For 8 bits this compares 256 entries of 4 bytes, 1024 bytes in all.
    EXPECT_EQ(0, std::memcmp(FreeImage_GetPalette(back.get()), FreeImage_GetPalette(dib.get()),
                             sizeof(RGBQUAD) * (1u << c.bpp)));
  }
}

// A bitmap handed over gives the same image and keeps its pixels where they are (a page is not
// copied), its rows turned top-down in place, also about an odd middle row.
TEST_P(FreeImageQtFormats, HandedOverBitmapGivesTheSameImage) {
  const TFormatCase& c = GetParam();
  // Height 5 has a middle row that stays put when the rows are turned; height 4 has none.
  for (const int h : {5, 4}) {
    const TFreeImageBitmap original = PatternBitmap(13, h, c.bpp, c.red, c.green, c.blue);
    // Two identical bitmaps: dib is moved away, and original stays behind as the reference.
    TFreeImageBitmap dib = PatternBitmap(13, h, c.bpp, c.red, c.green, c.blue);
    // The pixel address is taken before the move, so the last check can show that the image still
    // uses this memory.
    const BYTE* bits = FreeImage_GetBits(dib.get());
    QImage image = FreeImageToQImage(std::move(dib));
    const QImage copy = image;
    // After this, copy is the only holder, and the checks below read pixels that must still be
    // alive.
    image = QImage();  // the pixels live as long as a copy of the image
    EXPECT_EQ(copy, FreeImageToQImage(original.get())) << "height " << h;
    EXPECT_EQ(copy.dotsPerMeterX(), 11811);
    EXPECT_EQ(copy.dotsPerMeterY(), 2835);
    EXPECT_EQ(copy.constBits(), bits) << "height " << h;
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllStandardDepths, FreeImageQtFormats,
    ::testing::Values(TFormatCase{"mono", 1, 0, 0, 0, QImage::Format_Mono},
                      TFormatCase{"indexed8", 8, 0, 0, 0, QImage::Format_Indexed8},
                      TFormatCase{"rgb565", 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK,
                                  FI16_565_BLUE_MASK, QImage::Format_RGB16},
                      TFormatCase{"rgb555", 16, FI16_555_RED_MASK, FI16_555_GREEN_MASK,
                                  FI16_555_BLUE_MASK, QImage::Format_RGB555},
                      TFormatCase{"bgr24", 24, 0, 0, 0, QImage::Format_BGR888},
                      TFormatCase{"bgra32", 32, 0, 0, 0, QImage::Format_ARGB32}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FreeImageQt, TwentyFourBitColoursKeepTheirChannels) {
  TFreeImageBitmap dib(FreeImage_Allocate(2, 2, 24));
  // RGBQUAD lists blue first in this byte order, so {0, 0, 255, 0} is red. FreeImage counts y from
  // the bottom, so y = 1 of two rows is the top.
  RGBQUAD red{0, 0, 255, 0}, blue{255, 0, 0, 0};
  FreeImage_SetPixelColor(dib.get(), 0, 1, &red);   // top-left
  FreeImage_SetPixelColor(dib.get(), 1, 0, &blue);  // bottom-right
  const QImage image = FreeImageToQImage(dib.get());
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));

  // Format_RGB888 stores red first, the reverse of FreeImage's 24-bit order, so the converter must
  // swap channels. The FreeImage pixel read back must still be (200, 100, 50).
  QImage rgb(2, 1, QImage::Format_RGB888);
  rgb.setPixel(0, 0, qRgb(10, 20, 30));
  rgb.setPixel(1, 0, qRgb(200, 100, 50));
  const TFreeImageBitmap fromRgb = QImageToFreeImage(rgb);
  RGBQUAD c{};
  FreeImage_GetPixelColor(fromRgb.get(), 1, 0, &c);
  EXPECT_EQ(c.rgbRed, 200);
  EXPECT_EQ(c.rgbGreen, 100);
  EXPECT_EQ(c.rgbBlue, 50);
}

TEST(FreeImageQt, FourBitBecomesIndexedEight) {
  const TFreeImageBitmap dib = PatternBitmap(5, 2, 4);
  const QImage image = FreeImageToQImage(dib.get());
  ASSERT_EQ(image.format(), QImage::Format_Indexed8);
  const BYTE* top = FreeImage_GetScanLine(dib.get(), 1);
  EXPECT_EQ(image.pixelIndex(0, 0), top[0] >> 4);
  EXPECT_EQ(image.pixelIndex(1, 0), top[0] & 0x0F);
  EXPECT_EQ(image.pixelIndex(4, 0), top[2] >> 4);
  // The temporary takes the handed-over path, which for 4 bits must still widen the pixels to
  // 8-bit indices.
  EXPECT_EQ(FreeImageToQImage(PatternBitmap(5, 2, 4)), image);  // handed over
}

TEST(FreeImageQt, OtherQImageFormatsGoAsTwentyFourOrThirtyTwoBits) {
  QImage opaque(3, 2, QImage::Format_RGB32);
  opaque.fill(qRgb(1, 2, 3));
  const TFreeImageBitmap a = QImageToFreeImage(opaque);
  EXPECT_EQ(FreeImage_GetBPP(a.get()), 24u);
  QImage alpha(3, 2, QImage::Format_ARGB32_Premultiplied);
  alpha.fill(qRgba(0, 0, 0, 0));
  EXPECT_EQ(FreeImage_GetBPP(QImageToFreeImage(alpha).get()), 32u);
  QImage grey(3, 2, QImage::Format_Grayscale8);
  grey.fill(77);
  const TFreeImageBitmap g = QImageToFreeImage(grey);
  ASSERT_EQ(FreeImage_GetBPP(g.get()), 8u);
  EXPECT_EQ(FreeImage_GetColorType(g.get()), FIC_MINISBLACK);
  EXPECT_EQ(FreeImage_GetScanLine(g.get(), 0)[2], 77);
}

TEST(FreeImageQt, NonStandardTypesAndNullGiveNothing) {
  // FIT_RGB16 has 16 bits per channel. Each form of input gives a null image: this type, a null
  // pointer, the moved holder and an empty holder.
  TFreeImageBitmap rgb16(FreeImage_AllocateT(FIT_RGB16, 4, 4));
  EXPECT_TRUE(FreeImageToQImage(rgb16.get()).isNull());
  EXPECT_TRUE(FreeImageToQImage(nullptr).isNull());
  EXPECT_TRUE(FreeImageToQImage(std::move(rgb16)).isNull());
  EXPECT_TRUE(FreeImageToQImage(TFreeImageBitmap()).isNull());
  EXPECT_FALSE(QImageToFreeImage(QImage()));
}

// Grey palettes, and the encoding in memory read back by the library.
TEST(FreeImageQt, GreyPalettesAndEncodingToBytes) {
  const TFreeImageBitmap grey(FreeImage_ConvertToGreyscale(PatternBitmap(6, 4, 24).get()));
  EXPECT_TRUE(HasGreyPalette(grey.get()));
  // The pattern's 8-bit palette runs (7i, 255 - i, 3i), which is not grey, and a 24-bit bitmap has
  // no palette at all.
  EXPECT_FALSE(HasGreyPalette(PatternBitmap(6, 4, 8).get()));  // a colour palette
  EXPECT_FALSE(HasGreyPalette(PatternBitmap(6, 4, 24).get()));
  EXPECT_FALSE(HasGreyPalette(nullptr));

  const TFreeImageBitmap page = PatternBitmap(6, 4, 24);
  for (const FREE_IMAGE_FORMAT fif : {FIF_PNG, FIF_TIFF}) {
    QByteArray bytes = SaveToBytes(fif, page.get(), 0);
    ASSERT_FALSE(bytes.isEmpty()) << fif;
    // The memory stream reads straight from the byte array's buffer, so it is closed while bytes
    // is still in scope.
    FIMEMORY* memory =
        FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
    const TFreeImageBitmap back(FreeImage_LoadFromMemory(fif, memory, 0));
    FreeImage_CloseMemory(memory);
    ASSERT_TRUE(back) << fif;
    EXPECT_EQ(FreeImageToQImage(back.get()), FreeImageToQImage(page.get())) << fif;
  }
  EXPECT_TRUE(SaveToBytes(FIF_PNG, nullptr, 0).isEmpty());
  const TFreeImageBitmap rgb16(FreeImage_AllocateT(FIT_RGB16, 4, 4));
  EXPECT_TRUE(SaveToBytes(FIF_JPEG, rgb16.get(), 0).isEmpty());  // JPEG takes no 16-bit channels
}

// Runs work() with standard error written to a file and returns what it printed.
template <typename F>
QByteArray StandardErrorOf(const QString& path, F&& work) {
  // Buffered output is flushed first, so earlier text does not end up in the capture file.
  std::fflush(stderr);
  FILE* capture = std::fopen(QFile::encodeName(path).constData(), "w");
  // The duplicate keeps the real standard error, so it can be put back after the work.
  const int saved = dup(fileno(stderr));
  dup2(fileno(capture), fileno(stderr));
  work();
  // Flushing again before the restore makes sure the work's own output reaches the file.
  std::fflush(stderr);
  dup2(saved, fileno(stderr));
  close(saved);
  std::fclose(capture);
  QFile err(path);
  // If the file cannot be read, the text "unreadable" makes any check for empty output fail.
  return err.open(QIODevice::ReadOnly) ? err.readAll() : QByteArray("unreadable");
}

TEST(FreeImageQt, TiffNoiseIsDroppedButErrorsStay) {
  QTemporaryDir dir;
  const QString path = dir.filePath("page.tif");
  const TFreeImageBitmap dib = PatternBitmap(64, 64, 24);
  ASSERT_TRUE(FreeImage_Save(FIF_TIFF, dib.get(), QFile::encodeName(path).constData(), TIFF_NONE));

  // A failed ASSERT inside the lambda returns only from the lambda, so standard error is still
  // restored.
  const QByteArray quiet = StandardErrorOf(dir.filePath("quiet.txt"), [&] {
    TFreeImageMultiPage tiff;
    ASSERT_TRUE(tiff.Open(path, FIF_TIFF, true, true));
    EXPECT_EQ(tiff.PageCount(), 1);
    const auto page = tiff.LockPage(0);
    EXPECT_TRUE(page);
    // The file has a single page, so page 1 must not lock.
    EXPECT_FALSE(tiff.LockPage(1));
    EXPECT_TRUE(LoadFreeImage(path, FIF_TIFF));
  });
  EXPECT_EQ(quiet, QByteArray());

  // A TIFF cut short in its pixel data: libtiff's read error is still reported.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // A 64 by 64 page at 24 bits holds 12288 bytes of uncompressed pixels, so 4000 bytes leaves most
  // of them out.
  file.resize(4000);
  file.close();
  const QByteArray errors =
      StandardErrorOf(dir.filePath("errors.txt"), [&] { LoadFreeImage(path, FIF_TIFF); });
  EXPECT_FALSE(errors.isEmpty());
  // The read error has to come through, while no "unknown tag" message appears.
  EXPECT_FALSE(errors.contains("unknown tag"));
}

}  // namespace

// Image files and page geometry: which files are pages, the resolution rule, TIFF pages, sizes
// and rectangles in millimetres, drawing a file into a bitmap.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "CustomTypes.h"
#include "FreeImageQt.h"
#include "HostilePages.h"
#include "uPageFile.h"
#include "uReadAhead.h"

namespace {

TFreeImageBitmap FilledBitmap(int w, int h, int bpp, QRgb colour, unsigned dpmX, unsigned dpmY) {
  TFreeImageBitmap dib(FreeImage_Allocate(w, h, bpp));
  if (bpp == 8) {
    RGBQUAD* pal = FreeImage_GetPalette(dib.get());
    for (int i = 0; i < 256; ++i) pal[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    for (int y = 0; y < h; ++y)
      std::memset(FreeImage_GetScanLine(dib.get(), y), qGreen(colour),
                  FreeImage_GetPitch(dib.get()));
  } else {
    RGBQUAD c{BYTE(qBlue(colour)), BYTE(qGreen(colour)), BYTE(qRed(colour)), 255};
    FreeImage_FillBackground(dib.get(), &c);
  }
  FreeImage_SetDotsPerMeterX(dib.get(), dpmX);
  FreeImage_SetDotsPerMeterY(dib.get(), dpmY);
  return dib;
}

class ImageFiles : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return Dir.filePath(name); }
  // Writes an image file of the given type, size, colour and resolution (dots per metre).
  QString Write(const QString& name, FREE_IMAGE_FORMAT fif, int w, int h, unsigned dpmX,
                unsigned dpmY, QRgb colour = qRgb(200, 40, 10), int bpp = 24) {
    const TFreeImageBitmap dib = FilledBitmap(w, h, bpp, colour, dpmX, dpmY);
    const QString path = Path(name);
    EXPECT_TRUE(FreeImage_Save(fif, dib.get(), QFile::encodeName(path).constData(), 0))
        << name.toStdString();
    return path;
  }
  QTemporaryDir Dir;
  TDrawCurrentImage Ops;
};

TEST_F(ImageFiles, ScreenResolutionIsTheOneRoundedValue) {
  EXPECT_EQ(ScreenPixelsPerInch(), 96);  // the offscreen platform
  EXPECT_EQ(UsableResolution(0), 96);
  EXPECT_EQ(UsableResolution(-3), 96);
  EXPECT_EQ(UsableResolution(150), 150);
}

TEST_F(ImageFiles, ResolutionRule) {
  struct {
    FREE_IMAGE_FORMAT fif;
    unsigned dpmX, dpmY;
    int dpi;
  } cases[] = {
      {FIF_JPEG, 2835, 2835, 72},    {FIF_JPEG, 3780, 3780, 96},   {FIF_JPEG, 11811, 11811, 300},
      {FIF_TIFF, 11811, 11811, 300}, {FIF_JPEG, 11811, 2835, 300},  // horizontal serves both axes
      {FIF_BMP, 11811, 11811, 96},   {FIF_PNG, 11811, 11811, 96},   // the screen's
      {FIF_JPEG, 0, 0, 96},          {FIF_TIFF, 0, 11811, 96},      // no resolution: the screen's
      {FIF_TIFF, 10, 10, 96},                                       // rounds to 0
      {FIF_JPEG, 5906, 5906, 150},   {FIF_TIFF, 7874, 7874, 200},
  };
  for (const auto& c : cases) {
    const TFreeImageBitmap dib = FilledBitmap(4, 4, 24, qRgb(0, 0, 0), c.dpmX, c.dpmY);
    EXPECT_EQ(ImageResolution(c.fif, dib.get()), c.dpi) << c.fif << " " << c.dpmX;
  }
}

TEST_F(ImageFiles, ResolutionAndSizeFromFiles) {
  struct {
    const char* name;
    FREE_IMAGE_FORMAT fif;
    int w, h;
    unsigned dpm;
    int dpi;
    double widthMM, heightMM;
  } cases[] = {
      {"scan.jpg", FIF_JPEG, 2480, 3508, 11811, 300, 209.97, 297.01},
      {"scan.bmp", FIF_BMP, 2480, 8, 11811, 96, 656.17, 2.12},  // the stored 300 dpi is ignored
      {"scan.png", FIF_PNG, 2480, 8, 11811, 96, 656.17, 2.12},
      {"fax.tif", FIF_TIFF, 1700, 8, 7874, 200, 215.90, 1.02},
      {"old.jpg", FIF_JPEG, 720, 8, 2835, 72, 254.0, 2.82},
  };
  for (const auto& c : cases) {
    const QString path = Write(c.name, c.fif, c.w, c.h, c.dpm, c.dpm);
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Ops.IsSupportedImage(path));
    EXPECT_TRUE(Ops.CanLoad(path));
    TImageFileInfo info;
    Ops.GetFileInfo(info, path);
    EXPECT_TRUE(info.Loaded);
    EXPECT_EQ(info.Width, c.w);
    EXPECT_EQ(info.Height, c.h);
    EXPECT_EQ(info.Dpi, c.dpi);
    TMMPoint size;
    Ops.GetImageSizeMM(size, path);
    EXPECT_NEAR(double(size.X), c.widthMM, 0.005);
    EXPECT_NEAR(double(size.Y), c.heightMM, 0.005);
  }
}

TEST_F(ImageFiles, TypeByContentNotByName) {
  const QString png = Write("photo.jpg", FIF_PNG, 30, 20, 11811, 11811);
  EXPECT_TRUE(Ops.IsSupportedImage(png));
  EXPECT_EQ(FileTypeByContent(png), FIF_PNG);
  TImageFileInfo info;
  Ops.GetFileInfo(info, png);
  EXPECT_TRUE(info.Loaded);
  EXPECT_EQ(info.Dpi, 96);  // a PNG, so the screen's resolution

  const QString gif = Write("anim.gif", FIF_GIF, 10, 10, 3780, 3780, qRgb(9, 9, 9), 8);
  const QString pnm = Write("scan.pnm", FIF_PPM, 10, 10, 3780, 3780);
  const QString bmpNamedGif = Write("really-a-bmp.gif", FIF_BMP, 10, 10, 3780, 3780);
  EXPECT_TRUE(Ops.IsSupportedImage(bmpNamedGif));
  for (const QString& path : {gif, pnm, Path("missing.png")}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_FALSE(Ops.IsSupportedImage(path));
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(qRgb(1, 2, 3));
    TImageFileInfo refused{7, 7, 7, true};
    Ops.RenderFileToBitmap(refused, 4, 4, target, path, 0);
    EXPECT_FALSE(refused.Loaded);
    EXPECT_EQ(refused.Width, 7);  // only Loaded is written
    EXPECT_EQ(target.pixel(0, 0), qRgb(1, 2, 3));
    Ops.GetFileInfo(refused, path);
    EXPECT_FALSE(refused.Loaded);
  }
  EXPECT_TRUE(Ops.CanLoad(gif));  // FreeImage decodes it, but it is no page image
  EXPECT_FALSE(Ops.CanLoad(Path("missing.png")));
}

TEST_F(ImageFiles, DamagedFileIsRecognisedButNotDecoded) {
  const QString path = Write("broken.png", FIF_PNG, 40, 40, 3780, 3780);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.resize(60);  // the signature and part of the header stay
  file.close();
  EXPECT_TRUE(Ops.IsSupportedImage(path));
  EXPECT_FALSE(Ops.CanLoad(path));
  TImageFileInfo info;
  QImage target(4, 4, QImage::Format_RGB32);
  target.fill(qRgb(1, 2, 3));
  Ops.RenderFileToBitmap(info, 4, 4, target, path, 0);
  EXPECT_FALSE(info.Loaded);
  EXPECT_EQ(target.pixel(0, 0), qRgb(1, 2, 3));
  TRectMM rect{1, 2, 3, 4};
  Ops.GetImageRectMM(rect, path, 0);
  EXPECT_EQ(double(rect.X1), 3.0);
  TMMPoint size{5, 6};
  Ops.GetImageSizeMM(size, path);
  EXPECT_EQ(double(size.X), 5.0);
}

// The questions about a file's page (can it be opened, its size, its rectangle, its facts) are
// answered by decoding it: a file cut inside its pixels, whose header is whole, cannot be
// loaded and gives no size, as drawing it finds.
TEST_F(ImageFiles, SizeQuestionsDecodeThePage) {
  QImage noise(300, 200, QImage::Format_RGB32);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
  // A BMP is cut by less than its last row: its decoder would give it without a word.
  const struct {
    const char* Name;
    double Kept;  // the part of the file left
  } cases[] = {{"cut.png", 0.5}, {"cut.bmp", 0.999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = Path(c.Name);
    ASSERT_TRUE(noise.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 20000);
    file.resize(qint64(double(file.size()) * c.Kept));
    file.close();
    TPageFile header(path);
    EXPECT_TRUE(header.Decode(0, true).Decoded());  // the header alone is whole
    EXPECT_FALSE(Ops.CanLoad(path));
    TImageFileInfo info;
    Ops.GetFileInfo(info, path);
    EXPECT_FALSE(info.Loaded);
    TMMPoint size{5, 6};
    Ops.GetImageSizeMM(size, path);
    EXPECT_EQ(double(size.X), 5.0);
    TRectMM rect{1, 2, 3, 4};
    Ops.GetImageRectMM(rect, path, 0);
    EXPECT_EQ(double(rect.Y1), 4.0);
    QImage target(4, 4, QImage::Format_RGB32);
    TImageFileInfo drawn;
    Ops.RenderFileToBitmap(drawn, 4, 4, target, path, 0);
    EXPECT_FALSE(drawn.Loaded);
  }
}

TEST_F(ImageFiles, PageOfAThreePageTiff) {
  const QString path = Path("three.tif");
  {
    const TFreeImageBitmap p0 = FilledBitmap(30, 20, 24, qRgb(255, 0, 0), 2835, 2835);
    const TFreeImageBitmap p1 = FilledBitmap(1700, 2200, 8, qRgb(90, 90, 90), 11811, 11811);
    const TFreeImageBitmap p2 = FilledBitmap(40, 50, 24, qRgb(0, 0, 255), 3780, 3780);
    ASSERT_TRUE(WriteMultipageTiffBitmaps(path, {p0.get(), p1.get(), p2.get()}));
  }
  QImage target(34, 44, QImage::Format_RGB32);
  target.fill(Qt::white);
  TImageFileInfo info;
  Ops.RenderFileToBitmap(info, 17, 22, target, path, 1);
  EXPECT_TRUE(info.Loaded);
  EXPECT_EQ(info.Width, 1700);
  EXPECT_EQ(info.Height, 2200);
  EXPECT_EQ(info.Dpi, 300);
  EXPECT_EQ(target.size(), QSize(34, 44));  // the target keeps its size
  EXPECT_EQ(target.pixel(16, 21), qRgb(90, 90, 90));
  EXPECT_EQ(target.pixel(17, 22), qRgb(255, 255, 255));

  Ops.RenderFileToBitmap(info, 17, 22, target, path, 2);
  EXPECT_EQ(info.Width, 40);
  EXPECT_EQ(info.Dpi, 96);
  EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 255));

  TImageFileInfo first;
  Ops.GetFileInfo(first, path);
  EXPECT_EQ(first.Width, 30);
  EXPECT_EQ(first.Dpi, 72);

  info.Loaded = true;
  Ops.RenderFileToBitmap(info, 17, 22, target, path, 3);  // no such page
  EXPECT_FALSE(info.Loaded);
}

TEST_F(ImageFiles, PageDrawnSmallerIsAreaAveraged) {
  // One-pixel black and white columns, as the strokes of small print are.
  const QString path = Path("stripes.png");
  {
    TFreeImageBitmap dib = FilledBitmap(40, 40, 24, qRgb(255, 255, 255), 3780, 3780);
    RGBQUAD black{0, 0, 0, 255};
    for (unsigned y = 0; y < 40; ++y)
      for (unsigned x = 0; x < 40; x += 2) FreeImage_SetPixelColor(dib.get(), x, y, &black);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, dib.get(), QFile::encodeName(path).constData(), 0));
  }
  struct {
    int Size;  // drawn edge for the 40-pixel image
    bool Grey;
  } cases[] = {{20, true}, {10, true}, {80, false}, {40, false}};
  for (const auto& c : cases) {
    QImage target(c.Size, c.Size, QImage::Format_RGB32);
    target.fill(qRgb(1, 2, 3));
    TImageFileInfo info;
    Ops.RenderFileToBitmap(info, c.Size, c.Size, target, path, 0);
    ASSERT_TRUE(info.Loaded);
    for (int x = 0; x < c.Size; ++x) {
      const int v = qRed(target.pixel(x, c.Size / 2));
      if (c.Grey)
        EXPECT_NEAR(v, 128, 2) << "size " << c.Size << " x " << x;  // every stroke counts
      else
        EXPECT_TRUE(v == 0 || v == 255) << "size " << c.Size << " x " << x;  // pixels stay sharp
    }
  }
}

TEST_F(ImageFiles, ImageRectangleInMillimetres) {
  const QString path = Write("page.png", FIF_PNG, 600, 800, 11811, 11811);
  TRectMM rect;
  Ops.GetImageRectMM(rect, path, 0);
  EXPECT_NEAR(double(rect.X0), 0.0, 1e-12);
  EXPECT_NEAR(double(rect.Y0), 0.0, 1e-12);
  EXPECT_NEAR(double(rect.X1), 158.75, 1e-12);
  EXPECT_NEAR(double(rect.Y1), 211.6666666666667, 1e-9);
  Ops.GetImageRectMM(rect, path, 10);
  EXPECT_NEAR(double(rect.X0), 2.6458333333, 1e-9);
  EXPECT_NEAR(double(rect.Y0), 2.6458333333, 1e-9);
  EXPECT_NEAR(double(rect.X1), 158.75 - 2.6458333333, 1e-9);
  EXPECT_NEAR(double(rect.Y1), 211.6666666667 - 2.6458333333, 1e-9);

  struct {
    int w, h, dpiX, dpiY, margin;
    double x0, x1, y1;
  } cases[] = {
      {1700, 2200, 200, 200, 0, 0.0, 215.9, 279.4},
      {2480, 3508, 300, 150, 30, 2.54, 209.9733333 - 2.54, 594.0213333 - 2.54},  // margin by DpiX
      {600, 800, 0, 0, 0, 0.0, 158.75, 211.66667},  // unknown: screen's
      {600, 800, 96, 96, -10, -2.6458333, 161.3958333, 214.3125},
  };
  for (const auto& c : cases) {
    Ops.GetImageRectMMFromSize(rect, c.w, c.h, c.dpiX, c.dpiY, c.margin);
    EXPECT_NEAR(double(rect.X0), c.x0, 1e-5);
    EXPECT_NEAR(double(rect.Y0), c.x0, 1e-5);
    EXPECT_NEAR(double(rect.X1), c.x1, 1e-5);
    EXPECT_NEAR(double(rect.Y1), c.y1, 1e-5);
  }
  EXPECT_EQ(PixelsToMillimetres(96, 96), 25.4L);
}

TEST_F(ImageFiles, RenderStretchesIntoTheGivenRectangle) {
  // A 2 x 2 checker: drawn at twice its size every source pixel covers 2 x 2 target pixels.
  TFreeImageBitmap dib(FreeImage_Allocate(2, 2, 32));
  const RGBQUAD colours[4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {9, 9, 9, 255}};
  for (int i = 0; i < 4; ++i) {
    RGBQUAD c = colours[i];
    FreeImage_SetPixelColor(dib.get(), unsigned(i % 2), unsigned(1 - i / 2), &c);  // top row first
  }
  const QString path = Path("checker.png");
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, dib.get(), QFile::encodeName(path).constData(), 0));
  QImage target(6, 6, QImage::Format_RGB32);
  target.fill(Qt::white);
  TImageFileInfo info;
  Ops.RenderFileToBitmap(info, 4, 4, target, path, 0);
  ASSERT_TRUE(info.Loaded);
  EXPECT_EQ(info.Width, 2);
  const QRgb expected[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(target.pixel(x, y), expected[(y / 2) * 2 + x / 2]) << x << "," << y;
  EXPECT_EQ(target.pixel(4, 4), qRgb(255, 255, 255));

  // A picture of 16 bits per channel is drawn like any other, at 8 bits per channel.
  TFreeImageBitmap deep(FreeImage_AllocateT(FIT_RGB16, 3, 3));
  FIRGB16* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(deep.get(), 2));
  row[0] = {0x8000, 0x4000, 0xFFFF};  // the top left pixel
  const QString deepPath = Path("deep.png");
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, deep.get(), QFile::encodeName(deepPath).constData(), 0));
  Ops.RenderFileToBitmap(info, 3, 3, target, deepPath, 0);
  EXPECT_TRUE(info.Loaded);
  EXPECT_EQ(info.Width, 3);
  EXPECT_EQ(target.pixel(0, 0), qRgb(0x80, 0x40, 0xFF));
  EXPECT_EQ(target.pixel(1, 1), qRgb(0, 0, 0));
}

// Pages with transparency are decoded as they look on white paper, for the views and for the
// page renderer alike: three pixels, black under full transparency, black at half coverage and
// opaque red, in every kind of file that has transparency.
TEST_F(ImageFiles, TransparentPagesAreFlattenedOntoWhite) {
  auto rgba = [](FREE_IMAGE_FORMAT fif) {
    TFreeImageBitmap dib(FreeImage_Allocate(3, 1, 32));
    RGBQUAD pixels[3] = {{0, 0, 0, 0}, {0, 0, 0, 128}, {0, 0, 255, 255}};
    for (unsigned x = 0; x < 3; ++x) FreeImage_SetPixelColor(dib.get(), x, 0, &pixels[x]);
    return std::make_pair(std::move(dib), fif);
  };
  auto palette = [] {
    TFreeImageBitmap dib(FreeImage_Allocate(3, 1, 8));
    RGBQUAD* colours = FreeImage_GetPalette(dib.get());
    colours[0] = colours[2] = {0, 0, 0, 0};  // black
    colours[1] = {0, 0, 255, 0};             // red
    BYTE alpha[3] = {0, 255, 128};
    FreeImage_SetTransparencyTable(dib.get(), alpha, 3);
    BYTE* row = FreeImage_GetScanLine(dib.get(), 0);
    row[0] = 0;
    row[1] = 2;
    row[2] = 1;
    return std::make_pair(std::move(dib), FIF_PNG);
  };
  auto deep = [] {
    TFreeImageBitmap dib(FreeImage_AllocateT(FIT_RGBA16, 3, 1));
    auto* row = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(dib.get(), 0));
    row[0] = {0, 0, 0, 0};
    row[1] = {0, 0, 0, 0x8080};
    row[2] = {0xFFFF, 0, 0, 0xFFFF};
    return std::make_pair(std::move(dib), FIF_PNG);
  };
  const struct {
    const char* Name;
    std::pair<TFreeImageBitmap, FREE_IMAGE_FORMAT> File;
  } cases[] = {
      {"rgba.png", rgba(FIF_PNG)},
      {"rgba.tif", rgba(FIF_TIFF)},
      {"palette.png", palette()},
      {"deep.png", deep()},
  };
  const QRgb onWhite[3] = {qRgb(255, 255, 255), qRgb(127, 127, 127), qRgb(255, 0, 0)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = Path(c.Name);
    ASSERT_TRUE(
        FreeImage_Save(c.File.second, c.File.first.get(), QFile::encodeName(path).constData(), 0));
    const TDecodedPage page = DecodePageFile(path);
    ASSERT_TRUE(page.Decoded());
    const QImage decoded = FreeImageToQImage(page.Bitmap());
    QImage shown(3, 1, QImage::Format_RGB32);
    shown.fill(Qt::blue);
    TImageFileInfo info;
    Ops.RenderFileToBitmap(info, 3, 1, shown, path, 0);
    ASSERT_TRUE(info.Loaded);
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(QColor(decoded.pixel(x, 0)), QColor(onWhite[x])) << x;
      EXPECT_EQ(QColor(shown.pixel(x, 0)), QColor(onWhite[x])) << x;
    }
  }
  // The fourth byte of a 32-bit BMP is no alpha channel: its colours are shown as they are.
  TFreeImageBitmap bmp(FreeImage_Allocate(2, 1, 32));
  RGBQUAD colour{90, 200, 10, 0};
  for (unsigned x = 0; x < 2; ++x) FreeImage_SetPixelColor(bmp.get(), x, 0, &colour);
  const QString path = Path("thirtytwo.bmp");
  ASSERT_TRUE(FreeImage_Save(FIF_BMP, bmp.get(), QFile::encodeName(path).constData(), 0));
  QImage shown(2, 1, QImage::Format_RGB32);
  TImageFileInfo info;
  Ops.RenderFileToBitmap(info, 2, 1, shown, path, 0);
  EXPECT_EQ(QColor(shown.pixel(1, 0)), QColor(10, 200, 90));
}

TEST(PageSizeLimit, PixelsAndSides) {
  EXPECT_TRUE(PageSizeAllowed(9921, 14031));    // A4 at 1200 dpi
  EXPECT_TRUE(PageSizeAllowed(12247, 12247));   // 149,989,009 pixels
  EXPECT_FALSE(PageSizeAllowed(12248, 12248));  // 150,013,504
  EXPECT_TRUE(PageSizeAllowed(65000, 2000));
  EXPECT_FALSE(PageSizeAllowed(65001, 1));
  EXPECT_FALSE(PageSizeAllowed(1, 65001));
  EXPECT_FALSE(PageSizeAllowed(0, 10));
  EXPECT_FALSE(PageSizeAllowed(30000, 30000));
}

// What the one page decoder makes of each kind of file, and what the image operations built on
// it do with them: claimed-huge files are refused from their header at no cost.
TEST_F(ImageFiles, EveryDecodeChecksTheHeaderFirst) {
  WriteClaimedPng(Path("huge.png"), 60000, 60000);
  WriteClaimedJpeg(Path("huge.jpg"), 30000, 30000);
  WriteClaimedPng(Path("wide.png"), 65001, 10);
  WriteClaimedTiff(Path("huge.tif"), 40000, 40000);
  WriteDeepPng(Path("deep.png"), 30, 20, 0xC000, 0x4000, 0x2000);
  WriteDeepGreyPng(Path("grey16.png"), 20, 30, 0x6000);
  WriteV5Bmp(Path("v5.bmp"), 33, 17, QColor(10, 200, 90));
  const struct {
    const char* Name;
    TPageStatus Status;
    int Width, Height;
    QRgb Colour;  // of the decoded page, for pages decoded
  } cases[] = {
      {"huge.png", TPageStatus::TooLarge, 60000, 60000, 0},
      {"huge.jpg", TPageStatus::TooLarge, 30000, 30000, 0},
      {"wide.png", TPageStatus::TooLarge, 65001, 10, 0},
      {"huge.tif", TPageStatus::TooLarge, 40000, 40000, 0},
      {"deep.png", TPageStatus::Decoded, 30, 20, qRgb(0xC0, 0x40, 0x20)},
      {"grey16.png", TPageStatus::Decoded, 20, 30, qRgb(0x60, 0x60, 0x60)},
      {"v5.bmp", TPageStatus::Decoded, 33, 17, qRgb(10, 200, 90)},
  };
  ResetPeakMemory();
  const long before = ResidentMemoryKilobytes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = Path(c.Name);
    const TDecodedPage page = DecodePageFile(path);
    EXPECT_EQ(page.Status, c.Status);
    EXPECT_EQ(page.Width, c.Width);
    EXPECT_EQ(page.Height, c.Height);
    EXPECT_TRUE(Ops.IsSupportedImage(path));
    EXPECT_EQ(Ops.CanLoad(path), page.Decoded());

    QImage target(8, 8, QImage::Format_RGB32);
    target.fill(Qt::white);
    TImageFileInfo info;
    Ops.RenderFileToBitmap(info, 8, 8, target, path, 0);
    EXPECT_EQ(info.Loaded, page.Decoded());
    TMMPoint size{-1, -1};
    Ops.GetImageSizeMM(size, path);
    if (!page.Decoded()) {
      EXPECT_EQ(page.Bitmap(), nullptr);
      EXPECT_EQ(target.pixel(4, 4), qRgb(255, 255, 255));  // untouched
      EXPECT_EQ(size.X, -1);                               // unchanged
      continue;
    }
    // 8 bits per channel, drawn like any page; a BMP takes the screen's resolution.
    ASSERT_NE(page.Bitmap(), nullptr);
    EXPECT_EQ(FreeImage_GetImageType(page.Bitmap()), FIT_BITMAP);
    EXPECT_EQ(FreeImageToQImage(page.Bitmap()).pixel(1, 1), c.Colour);
    EXPECT_EQ(info.Width, c.Width);
    EXPECT_EQ(target.pixel(4, 4), c.Colour);
    EXPECT_NEAR(double(size.X), c.Width / 96.0 * 25.4, 1e-9);
  }
  // Nothing of the claimed sizes was ever allocated.
  EXPECT_LT(PeakMemoryKilobytes() - before, 20 * 1024);
}

TEST_F(ImageFiles, HeaderOnlyAndReducedJpegKeepThePageSize) {
  const QString jpeg = Write("page.jpg", FIF_JPEG, 2480, 3508, 11811, 11811);
  TPageFile file(jpeg);
  const TDecodedPage header = file.Decode(0, true);
  ASSERT_TRUE(header.Decoded());
  EXPECT_EQ(header.Bitmap(), nullptr);
  EXPECT_EQ(QSize(header.Width, header.Height), QSize(2480, 3508));
  EXPECT_EQ(header.Dpi, 300);
  // Decoded for a 170-pixel thumbnail: an eighth of each side, the page's own size and resolution.
  const TDecodedPage reduced = file.Decode(0, false, 170);
  ASSERT_TRUE(reduced.Decoded());
  EXPECT_EQ(FreeImage_GetWidth(reduced.Bitmap()), 310u);
  EXPECT_EQ(FreeImage_GetHeight(reduced.Bitmap()), 439u);
  EXPECT_EQ(QSize(reduced.Width, reduced.Height), QSize(2480, 3508));
  EXPECT_EQ(reduced.Dpi, 300);
  // Other types ignore the reduction.
  const QString png = Write("page.png", FIF_PNG, 400, 300, 3780, 3780);
  EXPECT_EQ(FreeImage_GetWidth(TPageFile(png).Decode(0, false, 170).Bitmap()), 400u);
}

// The first items are read as soon as the read-ahead is made, before anything is taken; every
// item comes back in list order, one not read ahead is read when it is taken.
TEST(ReadAhead, StartsWhenMadeAndGivesTheItemsInOrder) {
  std::mutex m;
  std::condition_variable changed;
  std::set<int> started;
  TReadAhead<int> ahead(
      {0, 2, 3},
      [&](int i) {
        {
          const std::lock_guard lock(m);
          started.insert(i);
        }
        changed.notify_all();
        return i * 10;
      },
      2);
  {
    std::unique_lock lock(m);
    EXPECT_TRUE(
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return started.size() == 2; }));
    EXPECT_EQ(started, std::set<int>({0, 2}));
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ahead.Take(i), i * 10);
}

}  // namespace

// The page renderer on real page files: result page names and kinds, rotation before the crop,
// the crop frame kept inside the image, colour depths, compression and stored resolution of the
// written files (read back with FreeImage and libtiff's tiffinfo), the grey page for the
// recognition, the TIFF header patch and the clean-up of the work folders.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTransform>
#include <future>
#include <optional>

#include "CustomTypes.h"
#include "FreeImageQt.h"
#include "HostilePages.h"
#include "ProjectWorkValue.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "uDictionary.h"
#include "uPageRenderer.h"

namespace {

struct TReadBack {
  FREE_IMAGE_FORMAT Format = FIF_UNKNOWN;
  TFreeImageBitmap Bitmap;
  int Bpp() const { return int(FreeImage_GetBPP(Bitmap.get())); }
  int Width() const { return int(FreeImage_GetWidth(Bitmap.get())); }
  int Height() const { return int(FreeImage_GetHeight(Bitmap.get())); }
  unsigned DotsPerMetre() const { return FreeImage_GetDotsPerMeterX(Bitmap.get()); }
  // The colour of a pixel, top-down coordinates, through the palette where there is one.
  QColor Pixel(int x, int y) const {
    RGBQUAD c{};
    const unsigned fy = unsigned(Height() - 1 - y);
    if (FreeImage_GetPalette(Bitmap.get())) {
      BYTE index = 0;
      FreeImage_GetPixelIndex(Bitmap.get(), unsigned(x), fy, &index);
      c = FreeImage_GetPalette(Bitmap.get())[index];
    } else {
      FreeImage_GetPixelColor(Bitmap.get(), unsigned(x), fy, &c);
    }
    return QColor(c.rgbRed, c.rgbGreen, c.rgbBlue);
  }
};

TReadBack ReadBack(const QString& path) {
  TReadBack r;
  r.Format = FileTypeByContent(path);
  r.Bitmap = LoadFreeImage(path, r.Format);
  return r;
}

QString TiffInfo(const QString& path) {
  QProcess p;
  p.start("tiffinfo", {path});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

class Renderer : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDictionaries();
    WV.AssemblyDir = Home.Temp() + QString::fromUtf8("сборка assembly/");  // names go as UTF-8
    ASSERT_TRUE(QDir().mkpath(WV.AssemblyDir));
    WV.OutputDpi = 96;
    WV.OutputPageWidth = 20000;
    WV.DpiMode = 2;
  }
  void TearDown() override { FreeDictionaries(); }

  // A page file in the test's folder.
  QString Page(const QString& name, const QImage& image, FREE_IMAGE_FORMAT fif, int dpi) {
    const QString path = Home.Root() + name;
    EXPECT_TRUE(WritePageFile(path, fif, image, dpi)) << name.toStdString();
    return path;
  }
  // The page PageIndex of a page file as the renderer reads it.
  static QImage SourceImage(const QString& path, int PageIndex) {
    return FreeImageToQImage(ReadSourcePage(path, PageIndex).Page.Bitmap());
  }
  // Renders a 10 x 10 mm piece of the page PageIndex of a page file as page 1.
  void RenderPiece(const QString& path, int PageIndex) {
    TResizeResult result;
    RenderAssemblyPage(&WV, result, path, PageIndex, 0, 0, 0, 0, 10, 10, 96, 1);
  }
  // Renders the whole of a page file of w x h pixels at dpi as page n.
  TResizeResult RenderWhole(const QString& path, int w, int h, int dpi, int n,
                            bool* written = nullptr) {
    TResizeResult result;
    const bool ok =
        RenderAssemblyPage(&WV, result, path, 0, h, w, 0, 0, PixelsToMillimetres(w, dpi),
                           PixelsToMillimetres(h, dpi), dpi, n);
    if (written) *written = ok;
    return result;
  }

  TTestHome Home;
  TRecordingDialogs Dialogs;
  TSkaloWorkValue WV;
};

TEST_F(Renderer, ResultPageNamesKindsAndStoredResolution) {
  const QString src = Page(QString::fromUtf8("исходник.png"),
                           OneColourPicture(120, 90, QColor(90, 140, 200)), FIF_PNG, 150);
  struct TCase {
    uint8_t Format;
    int JpegExt;
    QString OutputExt;
    QString Name;
    QString FileExt;
    FREE_IMAGE_FORMAT Type;
  };
  const TCase cases[] = {
      {0, 0, "", "Assembly_3.png", "png", FIF_PNG},
      {1, 0, "", "Assembly_3.jpeg", "jpeg", FIF_JPEG},
      {1, 1, "", "Assembly_3.jpg", "jpg", FIF_JPEG},
      {2, 0, "", "Assembly_3.tiff", "tiff", FIF_TIFF},
      {3, 0, "", "Assembly__3.bmp", "bmp", FIF_BMP},
      {3, 0, "pdf", "Assembly_pdf_3.bmp", "bmp", FIF_BMP},
  };
  for (const int dpi : {96, 150, 300}) {
    WV.OutputDpi = dpi;
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name.toStdString() + " at " + std::to_string(dpi));
      WV.AssemblyParams->format_out = c.Format;
      WV.AssemblyParams->jpeg_Ext = c.JpegExt;
      WV.AssemblyParams->tiff_pix = 3;
      WV.AssemblyParams->tiff_press = 3;
      WV.OutputExt = c.OutputExt;
      bool written = false;
      const TResizeResult r = RenderWhole(src, 120, 90, 150, 3, &written);
      EXPECT_TRUE(written);
      EXPECT_EQ(r.FileName, c.Name);
      EXPECT_EQ(WV.AssemblyParams->PageFileName, c.Name);
      EXPECT_EQ(WV.AssemblyParams->FileExt, c.FileExt);
      const TReadBack back = ReadBack(WV.AssemblyDir + c.Name);
      ASSERT_TRUE(back.Bitmap);
      EXPECT_EQ(back.Format, c.Type);
      // 120 x 90 pixels at 150 dpi scaled to the output resolution.
      EXPECT_EQ(r.Width, int(std::nearbyint(120.0 * dpi / 150)));
      EXPECT_EQ(r.Height, int(std::nearbyint(90.0 * dpi / 150)));
      EXPECT_EQ(back.Width(), r.Width);
      EXPECT_EQ(back.Height(), r.Height);
      // Every kind stores the resolution; JPEG and TIFF read back as the same dpi.
      EXPECT_EQ(ImageResolution(back.Format, back.Bitmap.get()),
                c.Type == FIF_JPEG || c.Type == FIF_TIFF ? dpi : ScreenPixelsPerInch());
      if (c.Type == FIF_PNG || c.Type == FIF_BMP) {
        EXPECT_EQ(back.DotsPerMetre(), DotsPerMetreForDpi(dpi));
      }
    }
  }
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(Renderer, DotsPerMetreOfAResolution) {
  EXPECT_EQ(DotsPerMetreForDpi(96), 3779u);
  EXPECT_EQ(DotsPerMetreForDpi(200), 7873u);
  EXPECT_EQ(DotsPerMetreForDpi(300), 11809u);
  const TFreeImageBitmap dib(FreeImage_Allocate(4, 4, 24));
  SetBitmapDpi(dib.get(), 200);
  EXPECT_EQ(FreeImage_GetDotsPerMeterX(dib.get()), 7873u);
  EXPECT_EQ(FreeImage_GetDotsPerMeterY(dib.get()), 7873u);
}

TEST_F(Renderer, TurnsFirstAndThenCutsInTheTurnedPage) {
  // The page as it looks after a quarter turn counter-clockwise: 1300 x 2000 pixels, white, with
  // a red mark at the frame's top-left pixel (118, 236) and a blue one at its last pixel
  // (1180, 1771); the page file holds it turned back.
  QImage turned = OneColourPicture(1300, 2000, Qt::white);
  {
    QPainter p(&turned);
    p.fillRect(QRect(118, 236, 4, 4), Qt::red);
    p.fillRect(QRect(1177, 1768, 4, 4), Qt::blue);
    p.fillRect(QRect(110, 228, 8, 8), Qt::green);  // just outside the frame
  }
  const QImage file = turned.transformed(QTransform().rotate(90));
  ASSERT_EQ(file.width(), 2000);
  const QString src = Page("turned.tiff", file, FIF_TIFF, 300);

  WV.OutputDpi = 300;  // no scaling
  WV.AssemblyParams->format_out = 0;
  WV.CurRotate = 90;
  WV.FieldCrop = 7;
  TResizeResult r;
  ASSERT_TRUE(RenderAssemblyPage(&WV, r, src, 0, 1300, 2000, 10, 20, 100, 150, 300, 1));
  EXPECT_EQ(WV.FieldCrop, 0);
  EXPECT_EQ(r.Width, 1181 - 118);
  EXPECT_EQ(r.Height, 1772 - 236);
  const TReadBack back = ReadBack(WV.AssemblyDir + r.FileName);
  ASSERT_TRUE(back.Bitmap);
  EXPECT_EQ(back.Pixel(0, 0), QColor(Qt::red));
  EXPECT_EQ(back.Pixel(3, 3), QColor(Qt::red));
  EXPECT_EQ(back.Pixel(r.Width - 1, r.Height - 1), QColor(Qt::blue));
  EXPECT_EQ(back.Pixel(r.Width - 4, r.Height - 4), QColor(Qt::blue));
  EXPECT_EQ(back.Pixel(5, 5), QColor(Qt::white));
}

TEST_F(Renderer, CropFrameIsKeptInsideTheImage) {
  const QString src =
      Page("small.png", OneColourPicture(600, 400, QColor(30, 60, 90)), FIF_PNG, 96);
  WV.AssemblyParams->format_out = 0;
  TResizeResult r;
  // A frame reaching beyond the right and bottom edges is cut at the edges.
  ASSERT_TRUE(RenderAssemblyPage(&WV, r, src, 0, 400, 600, 0, 0, 300, 300, 96, 1));
  EXPECT_EQ(r.Width, 600);
  EXPECT_EQ(r.Height, 400);
  ASSERT_TRUE(RenderAssemblyPage(&WV, r, src, 0, 400, 600, 50, 25, 300, 300, 96, 1));
  EXPECT_EQ(r.Width, 600 - 189);  // 50 mm at 96 dpi is 189 pixels
  EXPECT_EQ(r.Height, 400 - int(std::nearbyint(25 / 25.4 * 96)));
  // One that starts left of and above the image is cut at the left and top edges.
  ASSERT_TRUE(RenderAssemblyPage(&WV, r, src, 0, 400, 600, -20, -10, 100, 50, 96, 2));
  EXPECT_EQ(r.Width, int(std::nearbyint(100 / 25.4 * 96)));
  EXPECT_EQ(r.Height, int(std::nearbyint(50 / 25.4 * 96)));
  EXPECT_EQ(ReadBack(WV.AssemblyDir + r.FileName).Pixel(0, 0), QColor(30, 60, 90));
  // A frame wholly outside the image is an error, and no page file is made.
  EXPECT_THROW(RenderAssemblyPage(&WV, r, src, 0, 400, 600, 400, 400, 500, 500, 96, 3),
               EPageRenderError);
  EXPECT_FALSE(QFile::exists(WV.AssemblyDir + "Assembly_3.png"));
}

TEST_F(Renderer, OutputWidthLimitCaptionAndUnknownResolution) {
  const QString src = Page("wide.png", OneColourPicture(600, 400, Qt::white), FIF_PNG, 96);
  WV.AssemblyParams->format_out = 0;
  WV.OutputPageWidth = 300;
  TResizeResult r = RenderWhole(src, 600, 400, 96, 1);
  EXPECT_EQ(r.Width, 300);
  EXPECT_EQ(r.Height, 200);

  WV.OutputPageWidth = 20000;
  WV.AddPageNumber = true;
  WV.PageNumberName = "Page";
  r = RenderWhole(src, 600, 400, 96, 2);
  EXPECT_EQ(r.Width, 600);
  EXPECT_EQ(r.Height, 400 + 2 * OutputSizeFor(600, 400, 96, 96, 20000).CaptionLine);
  const TReadBack back = ReadBack(WV.AssemblyDir + r.FileName);
  int dark = 0;
  for (int y = 400; y < back.Height(); ++y)
    for (int x = 0; x < back.Width(); ++x) dark += back.Pixel(x, y).lightness() < 128;
  EXPECT_GT(dark, 10);  // the caption text

  // A page without a resolution is measured at the screen's.
  WV.AddPageNumber = false;
  const int screen = ScreenPixelsPerInch();
  TResizeResult z;
  ASSERT_TRUE(RenderAssemblyPage(&WV, z, src, 0, 400, 600, 0, 0, PixelsToMillimetres(600, screen),
                                 PixelsToMillimetres(400, screen), 0, 3));
  EXPECT_EQ(z.Width, int(std::nearbyint(600.0 * 96 / screen)));
}

TEST_F(Renderer, EveryKindOfSourcePageGoesToEveryFormat) {
  QImage colour = OneColourPicture(90, 60, QColor(40, 160, 90));
  QPainter(&colour).fillRect(0, 0, 45, 60, QColor(230, 230, 230));
  QImage alpha = colour.convertToFormat(QImage::Format_ARGB32);
  alpha.setPixelColor(1, 1, QColor(10, 20, 30, 100));
  const QString sources[] = {
      Page("mono.bmp", colour.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither), FIF_BMP,
           96),
      Page("grey.png", colour.convertToFormat(QImage::Format_Grayscale8), FIF_PNG, 96),
      Page("indexed.bmp", colour.convertToFormat(QImage::Format_Indexed8), FIF_BMP, 96),
      Page("colour.jpg", colour, FIF_JPEG, 96),
      Page("alpha.png", alpha, FIF_PNG, 96),
  };
  WV.AssemblyParams->tiff_press = 2;
  int n = 0;
  for (const QString& src : sources) {
    for (const int brightness : {0, 20}) {
      WV.SetBrightness(brightness);
      for (const uint8_t format : {0, 1, 2, 3}) {
        SCOPED_TRACE(QString("%1 format %2 brightness %3")
                         .arg(src)
                         .arg(format)
                         .arg(brightness)
                         .toStdString());
        WV.AssemblyParams->format_out = format;
        TResizeResult r = RenderWhole(src, 90, 60, 96, ++n);
        const TReadBack back = ReadBack(WV.AssemblyDir + r.FileName);
        ASSERT_TRUE(back.Bitmap);
        EXPECT_EQ(back.Width(), 90);
        EXPECT_EQ(back.Height(), 60);
        RenderOcrPage(&WV, r, src, 0, 60, 90, 0, 0, PixelsToMillimetres(90, 96),
                      PixelsToMillimetres(60, 96), 96, 900 + n);
        EXPECT_EQ(ReadBack(WV.AssemblyDir + r.FileName).Bpp(), 8);
      }
    }
  }
}

// A page that is neither turned nor adjusted is scaled straight from its decoded file; the same
// page from a TIFF file takes the way through a QImage. Both give the same result page.
TEST_F(Renderer, UnadjustedPagesGiveTheSameResultEitherWay) {
  QImage picture(301, 203, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256));
  struct TCase {
    const char* What;
    QImage Image;
  } cases[] = {
      {"24 bits", picture.convertToFormat(QImage::Format_BGR888)},
      {"32 bits", picture.convertToFormat(QImage::Format_ARGB32)},
      {"8-bit grey", picture.convertToFormat(QImage::Format_Grayscale8)},
  };
  WV.AssemblyParams->format_out = 0;
  WV.OutputDpi = 61;
  for (const bool caption : {false, true}) {
    WV.AddPageNumber = caption;
    for (const TCase& c : cases) {
      for (const double x0 : {0.0, 7.3}) {
        SCOPED_TRACE(std::string(c.What) + (caption ? " with caption" : "") +
                     (x0 > 0 ? " cut" : " whole"));
        const QString png = Page("page.png", c.Image, FIF_PNG, 150);
        const QString tiff = Page("page.tiff", c.Image, FIF_TIFF, 150);
        QImage results[2];
        for (int i = 0; i < 2; ++i) {
          TResizeResult r;
          ASSERT_TRUE(RenderAssemblyPage(&WV, r, i == 0 ? png : tiff, 0, 203, 301, x0, x0 / 2, 40.0,
                                         30.0, 150, 1));
          results[i] = QImage(WV.AssemblyDir + r.FileName).convertToFormat(QImage::Format_RGB32);
        }
        ASSERT_FALSE(results[0].isNull());
        EXPECT_EQ(results[0], results[1]);
      }
    }
  }
}

// A page with a transparent background holding black under it is rendered on white paper: its
// black text stays readable.
TEST_F(Renderer, TransparentPageIsRenderedOnWhite) {
  QImage image(40, 30, QImage::Format_ARGB32);
  image.fill(qRgba(0, 0, 0, 0));
  for (int x = 5; x < 15; ++x) image.setPixel(x, 10, qRgba(0, 0, 0, 255));
  const QString src = Page("clear.png", image, FIF_PNG, 96);
  WV.AssemblyParams->format_out = 0;
  const TResizeResult r = RenderWhole(src, 40, 30, 96, 1);
  const TReadBack page = ReadBack(WV.AssemblyDir + r.FileName);
  ASSERT_EQ(page.Width(), 40);
  EXPECT_EQ(page.Pixel(30, 20), QColor(Qt::white));
  EXPECT_EQ(page.Pixel(8, 10), QColor(Qt::black));
}

TEST_F(Renderer, BrightnessAndWatermarkReachTheResultPage) {
  const QString src =
      Page("grey.bmp", OneColourPicture(200, 200, QColor(100, 100, 100)), FIF_BMP, 96);
  WV.AssemblyParams->format_out = 0;
  WV.SetBrightness(50);
  TResizeResult r;
  ASSERT_TRUE(RenderAssemblyPage(&WV, r, src, 0, 200, 200, 0, 0, 200 / 96.0 * 25.4,
                                 200 / 96.0 * 25.4, 96, 1));
  const TReadBack plain = ReadBack(WV.AssemblyDir + r.FileName);
  for (int y = 0; y < plain.Height(); y += 7)
    for (int x = 0; x < plain.Width(); x += 7) ASSERT_EQ(plain.Pixel(x, y), QColor(150, 150, 150));

  WV.WmUse = true;
  WV.WmSize = 3;
  WV.WmColor = 0x0000FF;  // red
  WV.WmKind = 3;
  WV.WmTransparent = 0;
  ASSERT_TRUE(RenderAssemblyPage(&WV, r, src, 0, 200, 200, 0, 0, 200 / 96.0 * 25.4,
                                 200 / 96.0 * 25.4, 96, 2));
  const TReadBack marked = ReadBack(WV.AssemblyDir + r.FileName);
  int changed = 0;
  for (int y = 0; y < marked.Height(); ++y)
    for (int x = 0; x < marked.Width(); ++x) changed += marked.Pixel(x, y) != QColor(150, 150, 150);
  EXPECT_GT(changed, 100);
  EXPECT_EQ(marked.Pixel(0, 0), QColor(150, 150, 150));  // the 3-pixel border stays clear
}

TEST_F(Renderer, OneBitTiffIsWhiteIsZeroAndBlackBelowTheThreshold) {
  // Four bands of grey 100, 169, 170 and 220.
  QImage image = OneColourPicture(80, 20, Qt::white);
  const int greys[] = {100, 169, 170, 220};
  for (int band = 0; band < 4; ++band)
    QPainter(&image).fillRect(band * 20, 0, 20, 20, QColor(greys[band], greys[band], greys[band]));
  const QString src = Page("bands.png", image, FIF_PNG, 96);
  WV.AssemblyParams->format_out = 2;
  WV.AssemblyParams->tiff_pix = 0;
  WV.AssemblyParams->tiff_treshold = 170;
  for (const int press : {0, 2, 3}) {
    SCOPED_TRACE(press);
    WV.AssemblyParams->tiff_press = press;
    const TResizeResult r = RenderWhole(src, 80, 20, 96, 1);
    const QString path = WV.AssemblyDir + r.FileName;
    const QString info = TiffInfo(path);
    EXPECT_TRUE(info.contains("Bits/Sample: 1")) << info.toStdString();
    EXPECT_TRUE(info.contains("min-is-white")) << info.toStdString();
    const TReadBack back = ReadBack(path);
    ASSERT_TRUE(back.Bitmap);
    EXPECT_EQ(back.Bpp(), 1);
    const QColor expected[] = {Qt::black, Qt::black, Qt::white, Qt::white};
    for (int band = 0; band < 4; ++band) EXPECT_EQ(back.Pixel(band * 20 + 10, 10), expected[band]);
  }
  // The 1-bit page keeps the chosen fax compression.
  WV.AssemblyParams->tiff_press = 2;
  const TResizeResult r = RenderWhole(src, 80, 20, 96, 2);
  EXPECT_TRUE(TiffInfo(WV.AssemblyDir + r.FileName).contains("CCITT Group 4"));
}

// A 1-bit page is made to read WhiteIsZero before it is written: a page file that its writer may
// not open again afterwards (written read-only) still reads black on white.
TEST_F(Renderer, OneBitTiffIsPatchedBeforeItIsWritten) {
  const QString src = Page("page.png", OneColourPicture(40, 30, Qt::gray), FIF_PNG, 96);
  WV.AssemblyParams->format_out = 2;
  WV.AssemblyParams->tiff_pix = 0;
  WV.AssemblyParams->tiff_press = 2;
  const TBoundByFileModes asUser;
  if (!asUser.Bound()) GTEST_SKIP() << TBoundByFileModes::NotBound;
  const mode_t mask = umask(0277);  // the page file is written read-only
  const TResizeResult r = RenderWhole(src, 40, 30, 96, 1);
  umask(mask);
  EXPECT_TRUE(TiffInfo(WV.AssemblyDir + r.FileName).contains("min-is-white"));
}

TEST_F(Renderer, TiffColourDepthsAndTheUnsupportedJpegCombination) {
  const QString src =
      Page("colour.png", OneColourPicture(64, 48, QColor(200, 120, 40)), FIF_PNG, 96);
  WV.AssemblyParams->format_out = 2;
  struct TCase {
    uint8_t Pix;
    int Press;
    bool Written;
    int Bpp;
    const char* Compression;
  };
  const TCase cases[] = {
      {3, 3, true, 24, "LZW"},
      {1, 0, true, 4, "None"},
      {2, 3, true, 8, "LZW"},
      {4, 0, true, 32, "None"},
      // JPEG inside TIFF: written at 8 and 24 bits, refused at 1, 4 and 32 bits, where the
      // library would write another compression instead.
      {3, 4, true, 24, "JPEG"},
      {2, 4, true, 8, "JPEG"},
      {0, 4, false, 0, nullptr},
      {1, 4, false, 0, nullptr},
      {4, 4, false, 0, nullptr},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(QString("pix %1 press %2").arg(c.Pix).arg(c.Press).toStdString());
    ++n;
    WV.AssemblyParams->tiff_pix = c.Pix;
    WV.AssemblyParams->tiff_press = c.Press;
    WV.AssemblyParams->PageFileName = "before";
    WV.AssemblyParams->FileExt = "png";
    Dialogs.Messages.clear();
    bool written = true;
    const TResizeResult r = RenderWhole(src, 64, 48, 96, n, &written);
    const QString path = WV.AssemblyDir + QString("Assembly_%1.tiff").arg(n);
    EXPECT_EQ(written, c.Written);
    if (!c.Written) {
      EXPECT_EQ(Dialogs.Messages,
                QStringList{"The format is not supported. Change compression settings."});
      EXPECT_FALSE(QFile::exists(path));
      EXPECT_TRUE(r.FileName.isEmpty());
      EXPECT_EQ(WV.AssemblyParams->PageFileName, "before");
      EXPECT_EQ(WV.AssemblyParams->FileExt, "png");
      EXPECT_EQ(r.Width, 64);  // the page still comes back with its size
      continue;
    }
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
    EXPECT_EQ(r.FileName, QString("Assembly_%1.tiff").arg(n));
    const TReadBack back = ReadBack(path);
    ASSERT_TRUE(back.Bitmap);
    EXPECT_EQ(back.Bpp(), c.Bpp);
    if (c.Compression) {
      const QString info = TiffInfo(path);
      EXPECT_TRUE(info.contains(QString("Compression Scheme: ") + c.Compression))
          << info.toStdString();
    }
  }
}

TEST_F(Renderer, JpegAndBmpColourDepths) {
  const QString src =
      Page("colour.bmp", OneColourPicture(64, 48, QColor(200, 120, 40)), FIF_BMP, 96);
  WV.AssemblyParams->format_out = 1;
  for (const int pix : {0, 1}) {
    WV.AssemblyParams->jpeg_pix = uint8_t(pix);
    const TResizeResult r = RenderWhole(src, 64, 48, 96, 1 + pix);
    const TReadBack back = ReadBack(WV.AssemblyDir + r.FileName);
    ASSERT_TRUE(back.Bitmap);
    EXPECT_EQ(back.Bpp(), pix == 0 ? 8 : 24);
  }
  WV.AssemblyParams->format_out = 3;
  const int bpp[] = {1, 4, 8, 24, 32};
  for (int pix = 0; pix < 5; ++pix) {
    WV.AssemblyParams->bmp_pix = uint8_t(pix);
    WV.AssemblyParams->bmp_treshold = 128;
    const TResizeResult r = RenderWhole(src, 64, 48, 96, 10 + pix);
    const TReadBack back = ReadBack(WV.AssemblyDir + r.FileName);
    ASSERT_TRUE(back.Bitmap);
    EXPECT_EQ(back.Bpp(), bpp[pix]);
    // The 1-bit BMP is not inverted: this colour (luminance about 134) is white.
    if (pix == 0) {
      EXPECT_EQ(back.Pixel(5, 5), QColor(Qt::white));
    }
  }
}

TEST_F(Renderer, JpegQualityListGivesSmallerFilesDownTheList) {
  QImage noise(200, 200, QImage::Format_BGR888);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      noise.setPixelColor(x, y, QColor((x * 37 + y * 11) % 256, (x * y) % 256, (x + 3 * y) % 256));
  const QString src = Page("noise.png", noise, FIF_PNG, 96);
  WV.AssemblyParams->format_out = 1;
  // best (100), good (75), normal (50), medium (25), low (10): index 2 is 25, index 3 is 50.
  const int order[] = {0, 1, 3, 2, 4};
  qint64 last = std::numeric_limits<qint64>::max();
  for (const int quality : order) {
    WV.AssemblyParams->jpeg_quality = quality;
    const TResizeResult r = RenderWhole(src, 200, 200, 96, quality + 1);
    const qint64 size = QFileInfo(WV.AssemblyDir + r.FileName).size();
    EXPECT_LT(size, last) << quality;
    last = size;
  }
}

TEST_F(Renderer, GreyPageForRecognitionKeepsOutputPixelsButStores200Dpi) {
  const QString src =
      Page("page.tiff", OneColourPicture(600, 300, QColor(20, 120, 220)), FIF_TIFF, 300);
  WV.OutputDpi = 96;
  WV.AssemblyParams->format_out = 1;
  WV.WmUse = true;  // not drawn on the grey page
  WV.WmSize = 2;
  TResizeResult r;
  RenderOcrPage(&WV, r, src, 0, 300, 600, 0, 0, PixelsToMillimetres(600, 300),
                PixelsToMillimetres(300, 300), 300, 4);
  EXPECT_EQ(r.FileName, "Assembly_4.png");
  EXPECT_EQ(WV.AssemblyParams->PageFileName, "Assembly_4.png");
  EXPECT_EQ(WV.AssemblyParams->FileExt, "txt");
  EXPECT_EQ(r.Width, 192);
  EXPECT_EQ(r.Height, 96);
  const TReadBack back = ReadBack(WV.AssemblyDir + "Assembly_4.png");
  ASSERT_TRUE(back.Bitmap);
  EXPECT_EQ(back.Format, FIF_PNG);
  EXPECT_EQ(back.Bpp(), 8);
  EXPECT_EQ(FreeImage_GetColorType(back.Bitmap.get()), FIC_MINISBLACK);
  EXPECT_EQ(back.Width(), 192);
  EXPECT_EQ(back.DotsPerMetre(), 7873u);
  const QColor c = back.Pixel(96, 48);
  EXPECT_EQ(c.red(), c.blue());
  for (int y = 0; y < back.Height(); ++y)
    for (int x = 0; x < back.Width(); ++x) ASSERT_EQ(back.Pixel(x, y), c);
}

TEST_F(Renderer, PageOfAMultipageTiff) {
  const QString path = Home.Root() + "three.tiff";
  ASSERT_TRUE(WriteMultipageTiff(
      path, {OneColourPicture(40, 30, Qt::red), OneColourPicture(40, 40, Qt::green),
             OneColourPicture(40, 50, Qt::blue)}));
  const QImage page = SourceImage(path, 1);
  EXPECT_EQ(page.size(), QSize(40, 40));
  EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::green));
  EXPECT_THROW(RenderPiece(path, 3), EPageRenderError);
}

TEST_F(Renderer, FilesThatCannotBeReadOrWrittenAreErrors) {
  WriteFile(Home.Root() + "broken.png", QByteArray("\x89PNG\r\n\x1a\n-not-a-png", 18));
  EXPECT_THROW(RenderPiece(Home.Root() + "broken.png", 0), EPageRenderError);
  EXPECT_THROW(RenderPiece(Home.Root() + "missing.png", 0), EPageRenderError);

  const QString src = Page("ok.png", OneColourPicture(50, 50, Qt::gray), FIF_PNG, 96);
  WV.AssemblyDir = Home.Root() + "no-such-folder/";
  for (const uint8_t format : {0, 1, 2, 3}) {
    WV.AssemblyParams->format_out = format;
    WV.AssemblyParams->PageFileName = "before";
    try {
      RenderWhole(src, 50, 50, 96, 1);
      ADD_FAILURE() << "no error for format " << int(format);
    } catch (const EPageRenderError& e) {
      EXPECT_TRUE(e.Message().contains("no-such-folder")) << e.Message().toStdString();
    }
    EXPECT_EQ(WV.AssemblyParams->PageFileName, "before");
  }
}

// The renderer decodes through the page decoder: a stored record can point at a file whose
// header claims a huge page (refused before any pixel, with its size named), and pages of 16
// bits per channel and version-5 BMPs load like any other.
TEST_F(Renderer, SourcePagesPassThePageDecoder) {
  WriteClaimedJpeg(Home.Root() + "huge.jpg", 30000, 30000);
  ResetPeakMemory();
  const long before = ResidentMemoryKilobytes();
  try {
    RenderPiece(Home.Root() + "huge.jpg", 0);
    ADD_FAILURE() << "a claimed-huge page was decoded";
  } catch (const EPageRenderError& e) {
    EXPECT_EQ(e.Message(),
              "The page file \"" + Home.Root() +
                  "huge.jpg\" cannot be opened: at 30000 x 30000 pixels it is too large");
  }
  EXPECT_LT(PeakMemoryKilobytes() - before, 20 * 1024);

  WriteDeepPng(Home.Root() + "deep.png", 30, 20, 0xFFFF, 0x8000, 0);
  QImage page = SourceImage(Home.Root() + "deep.png", 0);
  EXPECT_EQ(page.size(), QSize(30, 20));
  EXPECT_EQ(page.pixel(3, 3), qRgb(0xFF, 0x80, 0));
  WriteV5Bmp(Home.Root() + "v5.bmp", 12, 8, QColor(1, 2, 3));
  page = SourceImage(Home.Root() + "v5.bmp", 0);
  EXPECT_EQ(page.size(), QSize(12, 8));
  EXPECT_EQ(page.pixel(3, 3), qRgb(1, 2, 3));
}

// A page read ahead (on a worker thread, as the assembly does) renders as the page read by the
// renderer itself; one read of another file or page is not used; what was wrong with it is
// reported when it is rendered, with the renderer's own messages.
TEST_F(Renderer, PagesReadAheadOnAnotherThread) {
  const QString path = Home.Root() + "two.tiff";
  ASSERT_TRUE(WriteMultipageTiff(
      path, {OneColourPicture(60, 40, Qt::red), OneColourPicture(60, 40, Qt::blue)}));
  const QString png = Page("other.png", OneColourPicture(30, 20, Qt::green), FIF_PNG, 96);
  auto readOnAThread = [](const QString& file, int32_t index) {
    return std::async(std::launch::async, ReadSourcePage, file, index).get();
  };
  auto render = [&](int32_t index, std::optional<TSourcePage> ahead) {
    TResizeResult result;
    EXPECT_TRUE(RenderAssemblyPage(&WV, result, path, index, 40, 60, 0, 0,
                                   PixelsToMillimetres(60, 96), PixelsToMillimetres(40, 96), 96, 1,
                                   std::move(ahead)));
    return ReadBack(WV.AssemblyDir + result.FileName).Pixel(5, 5);
  };
  EXPECT_EQ(render(1, readOnAThread(path, 1)), QColor(Qt::blue));
  EXPECT_EQ(render(1, readOnAThread(path, 0)), QColor(Qt::blue));  // another page: read again
  EXPECT_EQ(render(0, readOnAThread(png, 0)), QColor(Qt::red));    // another file: read again

  struct {
    QString File;
    int32_t Index;
    QString Message;
  } failures[] = {
      {path, 2, "The file \"" + path + "\" has no page 3"},
      {Home.Root() + "missing.png", 0,
       "Cannot read the page file \"" + Home.Root() + "missing.png\""},
  };
  for (const auto& f : failures) {
    TSourcePage ahead = readOnAThread(f.File, f.Index);
    TResizeResult result;
    try {
      RenderAssemblyPage(&WV, result, f.File, f.Index, 40, 60, 0, 0, 10, 10, 96, 1,
                         std::move(ahead));
      ADD_FAILURE() << "no error for " << f.File.toStdString();
    } catch (const EPageRenderError& e) {
      EXPECT_EQ(e.Message(), f.Message);
    }
  }
  WriteClaimedJpeg(Home.Root() + "huge.jpg", 30000, 30000);
  TSourcePage huge = readOnAThread(Home.Root() + "huge.jpg", 0);
  EXPECT_EQ(huge.Page.Status, TPageStatus::TooLarge);
  TResizeResult result;
  EXPECT_THROW(RenderOcrPage(&WV, result, Home.Root() + "huge.jpg", 0, 1, 1, 0, 0, 10, 10, 96, 1,
                             std::move(huge)),
               EPageRenderError);
}

// ---- the TIFF header patch ---------------------------------------------------------------------

// A TIFF header with one IFD at offset 8 holding the given (tag, value) SHORT entries.
QByteArray TiffHeader(bool little, const QList<QPair<uint16_t, uint16_t>>& entries) {
  QByteArray b;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = 8 * (little ? i : bytes - 1 - i);
      b.append(char((v >> shift) & 0xFF));
    }
  };
  b.append(little ? "II" : "MM");
  put(42, 2);
  put(8, 4);
  put(uint32_t(entries.size()), 2);
  for (const auto& [tag, value] : entries) {
    put(tag, 2);
    put(3, 2);  // SHORT
    put(1, 4);
    put(value, 2);  // left-justified in the 4-byte field
    put(0, 2);
  }
  put(0, 4);
  return b;
}

TEST_F(Renderer, TiffPatchRewritesOnlyThePhotometricValue) {
  struct TCase {
    bool Little;
    QList<QPair<uint16_t, uint16_t>> Entries;
    bool Found;
    int ValueOffset;  // of the rewritten field
  };
  const TCase cases[] = {
      {true, {{256, 10}, {262, 1}, {277, 1}}, true, 8 + 2 + 12 + 8},
      {false, {{256, 10}, {257, 20}, {262, 1}}, true, 8 + 2 + 24 + 8},
      {true, {{256, 10}, {257, 20}}, false, 0},
      {false, {}, false, 0},
  };
  for (const TCase& c : cases) {
    const QString path = Home.Root() + "header.tif";
    const QByteArray before = TiffHeader(c.Little, c.Entries);
    WriteFile(path, before);
    EXPECT_EQ(PatchTiffWhiteIsZero(path), c.Found);
    QByteArray expected = before;
    if (c.Found) expected.replace(c.ValueOffset, 4, QByteArray(4, '\0'));
    EXPECT_EQ(ReadFile(path), expected);
  }
  EXPECT_TRUE(Dialogs.Messages.isEmpty());

  WriteFile(Home.Root() + "text.tif", "just some text");
  EXPECT_FALSE(PatchTiffWhiteIsZero(Home.Root() + "text.tif"));
  EXPECT_EQ(Dialogs.Messages, QStringList{"File is not a TIFF"});
  EXPECT_EQ(ReadFile(Home.Root() + "text.tif"), QByteArray("just some text"));

  // A directory offset beyond the end of the file changes nothing.
  QByteArray cut = TiffHeader(true, {{262, 1}}).left(8);
  WriteFile(Home.Root() + "cut.tif", cut);
  EXPECT_FALSE(PatchTiffWhiteIsZero(Home.Root() + "cut.tif"));
  EXPECT_EQ(ReadFile(Home.Root() + "cut.tif"), cut);

  EXPECT_THROW(PatchTiffWhiteIsZero(Home.Root() + "absent.tif"), ETiffPatchError);
  EXPECT_FALSE(QFile::exists(Home.Root() + "absent.tif"));
}

TEST_F(Renderer, DeleteImageFilesKeepsOtherFilesAndUpperCaseExtensions) {
  const QString dir = Home.Root() + "work/";
  const QStringList gone = {"a.png", "b.bmp", "c.jpeg", "d.jpg", "e.tif", "f.tiff", ".hidden.png"};
  const QStringList kept = {"b.PNG", "notes.txt", "g.TIFF", "png"};
  for (const QString& name : gone + kept) WriteFile(dir + name, "x");
  WriteFile(dir + "sub.png/inner.png", "x");
  DeleteImageFiles(dir);
  QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
  left.sort();
  QStringList expected = kept;
  expected.sort();
  EXPECT_EQ(left, expected);
  EXPECT_TRUE(QFile::exists(dir + "sub.png/inner.png"));

  // A blank folder name touches nothing, not even the current folder.
  const QString cwd = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir));
  DeleteImageFiles("   ");
  DeleteImageFiles("");
  EXPECT_TRUE(QFile::exists(dir + "b.PNG"));
  WriteFile(dir + "here.png", "x");
  DeleteImageFiles(" ");
  EXPECT_TRUE(QFile::exists(dir + "here.png"));
  QDir::setCurrent(cwd);
}

}  // namespace

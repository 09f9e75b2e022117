// The pixel operations: brightness and contrast with the split modes, shading, watermark tiles
// and blending, rotation, and the output size with its caption line.

#include <gtest/gtest.h>

#include <QPainter>

#include "CustomTypes.h"
#include "uErrors.h"

namespace {

QImage Solid(int w, int h, QRgb colour, QImage::Format format = QImage::Format_BGR888) {
  QImage image(w, h, format);
  image.fill(QColor::fromRgba(colour));
  return image;
}

const TDrawCurrentImage Ops;

// ---- brightness and contrast ---------------------------------------------------------------

TEST(BrightnessContrast, ValuesOfOnePixelFrame) {
  struct {
    QRgb pixel;
    int contrast, brightness, mode;
    QRgb expected;
  } cases[] = {
      {qRgb(100, 150, 250), 0, 10, 4, qRgb(110, 160, 255)},
      {qRgb(100, 150, 250), 0, 10, 1, qRgb(100, 150, 250)},  // mode 1 shows the page unchanged
      {qRgb(100, 150, 250), 0, -120, 4, qRgb(0, 30, 130)},
      {qRgb(100, 150, 250), 80, 0, 4, qRgb(100, 150, 250)},  // the pixel is its own mean
      {qRgb(100, 150, 250), 0, 0, 4, qRgb(100, 150, 250)},
  };
  for (const auto& c : cases) {
    QImage image = Solid(1, 1, c.pixel);
    Ops.BrightnessContrast(image, 0, 1, 0, 1, c.contrast, c.brightness, uint8_t(c.mode));
    EXPECT_EQ(image.pixel(0, 0), c.expected) << c.contrast << " " << c.brightness << " " << c.mode;
  }
}

TEST(BrightnessContrast, ContrastAroundTheTruncatedMean) {
  // Values v of one channel in a row; the mean of each row's frame is the pivot.
  struct {
    std::vector<int> values;
    int contrast;
    std::vector<int> expected;
  } cases[] = {
      {{140, 120, 124}, 100, {255, 40, 84}},    // mean 128, f = 11
      {{127, 129, 128}, -25, {128, 128, 128}},  // f = 0.5: -0.5 and 0.5 are cut toward zero
      {{125, 131, 128}, 5, {124, 132, 128}},    // f = 1.5: -4.5 becomes -4, not -5
      {{0, 1}, 100, {0, 11}},                   // mean 0.5 is truncated to 0
      {{10, 200, 90}, -100, {100, 100, 100}},   // f = 0: everything takes the mean
      {{143, 113, 128}, 72, {251, 5, 128}},     // f = 8.2: 15 x 8.2 is exactly 123
      {{138, 118, 128}, -2, {136, 120, 128}},   // f = 1 - sqrt(2) / 10
  };
  for (const auto& c : cases) {
    const int n = int(c.values.size());
    QImage image(n, 1, QImage::Format_BGR888);
    for (int x = 0; x < n; ++x) image.setPixel(x, 0, qRgb(c.values[size_t(x)], 0, 255));
    Ops.BrightnessContrast(image, 0, n, 0, 1, c.contrast, 0, 4);
    for (int x = 0; x < n; ++x) {
      EXPECT_EQ(qRed(image.pixel(x, 0)), c.expected[size_t(x)])
          << "contrast " << c.contrast << " x " << x;
      EXPECT_EQ(qBlue(image.pixel(x, 0)), 255);
    }
  }
  // Brightness applies after the contrast.
  QImage image = Solid(2, 1, qRgb(0, 0, 0));
  image.setPixel(1, 0, qRgb(200, 200, 200));
  Ops.BrightnessContrast(image, 0, 2, 0, 1, -100, 7, 4);
  EXPECT_EQ(image.pixel(0, 0), qRgb(107, 107, 107));
  EXPECT_EQ(image.pixel(1, 0), qRgb(107, 107, 107));
}

TEST(BrightnessContrast, SplitModesColumnRanges) {
  struct {
    int x0, x1, mode, first, last;
  } cases[] = {
      {0, 101, 2, 50, 100}, {0, 101, 3, 0, 50},
      {0, 101, 4, 0, 100},  {0, 6, 2, 2, 5},  // W = 5: h = round(2.5) = 2, ties to even
      {0, 8, 3, 0, 4},                        // W = 7: h = round(3.5) = 4
      {10, 17, 3, 10, 13},  {10, 17, 2, 13, 16},
      {5, 200, 4, 5, 119},  // the frame is limited to the bitmap's width
  };
  for (const auto& c : cases) {
    QImage image = Solid(120, 3, qRgb(0, 0, 0));
    Ops.BrightnessContrast(image, c.x0, c.x1, 1, 2, 0, 50, uint8_t(c.mode));
    for (int x = 0; x < 120; ++x) {
      const bool processed = x >= c.first && x <= c.last;
      EXPECT_EQ(qRed(image.pixel(x, 1)), processed ? 50 : 0)
          << c.x0 << ".." << c.x1 << " mode " << c.mode << " x " << x;
      EXPECT_EQ(qRed(image.pixel(x, 0)), 0);
    }
  }
}

TEST(BrightnessContrast, FramesOutsideTheBitmap) {
  // A frame partly off the page is cut to the page; the mean is taken over the page part.
  QImage image = Solid(4, 4, qRgb(100, 100, 100));
  image.setPixel(0, 0, qRgb(140, 140, 140));
  Ops.BrightnessContrast(image, -10, 2, -5, 1, 100, 0, 4);  // frame: columns 0..1 of row 0
  EXPECT_EQ(qRed(image.pixel(0, 0)), 255);                  // mean 120: 120 + 20 x 11
  EXPECT_EQ(qRed(image.pixel(1, 0)), 0);                    // 120 - 20 x 11
  EXPECT_EQ(qRed(image.pixel(2, 0)), 100);
  EXPECT_EQ(qRed(image.pixel(0, 1)), 100);
  // Frames with nothing of the page in them, or empty: nothing to do.
  const QImage before = image;
  for (const QRect& f :
       {QRect(QPoint(10, 10), QPoint(20, 20)), QRect(QPoint(-8, -8), QPoint(-2, -2)),
        QRect(QPoint(2, 2), QPoint(1, 3))}) {
    Ops.BrightnessContrast(image, f.left(), f.right(), f.top(), f.bottom(), 50, 50, 4);
    EXPECT_EQ(image, before);
  }
}

TEST(BrightnessContrast, ThirtyTwoBitPixelsBecomeOpaque) {
  QImage image = Solid(2, 1, qRgba(100, 100, 100, 40), QImage::Format_ARGB32);
  Ops.BrightnessContrast(image, 0, 1, 0, 1, 0, 10, 4);
  EXPECT_EQ(image.format(), QImage::Format_ARGB32);
  EXPECT_EQ(image.pixel(0, 0), qRgba(110, 110, 110, 255));
  EXPECT_EQ(image.pixel(1, 0), qRgba(100, 100, 100, 40));
  QImage grey = Solid(2, 2, qRgb(50, 50, 50), QImage::Format_Grayscale8);
  Ops.BrightnessContrast(grey, 0, 2, 0, 2, 0, 10, 4);
  EXPECT_EQ(grey.pixel(1, 1), qRgb(60, 60, 60));
}

// ---- shading ---------------------------------------------------------------------------------

TEST(ShadeOutside, GreyValuesDarkened) {
  struct {
    QRgb pixel;
    int expected;
  } cases[] = {
      {qRgb(255, 0, 0), 8},    // round(0.11 x 255) = 28, less 20
      {qRgb(0, 0, 200), 40},   // blue takes 0.3: 60 - 20
      {qRgb(0, 255, 0), 130},  // round(150.45) - 20
      {qRgb(0, 0, 85), 6},     // 25.5 rounds to 26 (even)
      {qRgb(0, 0, 95), 8},     // 28.5 rounds to 28 (even)
      {qRgb(10, 10, 10), 0},   // never below 0
      {qRgb(255, 255, 255), 235},
  };
  for (const auto& c : cases) {
    QImage image = Solid(3, 3, c.pixel);
    Ops.ShadeOutside(image, 1, 3, 1, 3, false);  // keeps nothing: X1, Y1 become 2
    EXPECT_EQ(image.pixel(0, 0), qRgb(c.expected, c.expected, c.expected)) << std::hex << c.pixel;
  }
  QImage white = Solid(3, 3, qRgb(1, 2, 3), QImage::Format_RGB32);
  Ops.ShadeOutside(white, 1, 3, 1, 3, true);
  EXPECT_EQ(white.format(), QImage::Format_BGR888);
  EXPECT_EQ(white.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(ShadeOutside, KeptAreaOfTheFrame) {
  // Kept: columns X0 + 1 .. X1 - 1 of rows Y0 .. Y1 - 2, after X1 and Y1 are limited to the last
  // column and row (9 on a 10 x 10 page); X0 and Y0 are taken as they are.
  struct {
    int x0, x1, y0, y1;
    QRect kept;  // null: every pixel is shaded
  } cases[] = {
      {2, 8, 2, 8, QRect(QPoint(3, 2), QPoint(7, 6))},
      {0, 10, 0, 10, QRect(QPoint(1, 0), QPoint(8, 7))},   // the whole page loses its edges
      {-1, 10, 0, 10, QRect(QPoint(0, 0), QPoint(8, 7))},  // a frame from -1 keeps column 0
      {-5, 30, -5, 30, QRect(QPoint(0, 0), QPoint(8, 7))},
      {3, 6, -4, 1, QRect()},     // rows 0 .. -1: none kept, and row 0 is at or below Y1 - 1
      {12, 20, 2, 8, QRect()},    // off the page to the right: columns up to X0 are all of a row
      {-20, -12, 2, 8, QRect()},  // off to the left: columns from X1 on are all of a row
      {2, 8, 12, 20, QRect()},    // below the page
      {4, 4, 2, 8, QRect()},      // empty: no column between X0 and X1
      {6, 3, 2, 8, QRect()},      // turned round
      {2, 8, 5, 5, QRect()},      // no row between Y0 and Y1 - 2
  };
  for (const auto& c : cases) {
    QImage image = Solid(10, 10, qRgb(200, 200, 200));
    Ops.ShadeOutside(image, c.x0, c.x1, c.y0, c.y1, false);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool kept = c.kept.contains(x, y);
        EXPECT_EQ(qRed(image.pixel(x, y)), kept ? 200 : 180)
            << c.x0 << "," << c.x1 << "," << c.y0 << "," << c.y1 << " at " << x << "," << y;
      }
  }
  // White turns the same pixels white.
  QImage white = Solid(10, 10, qRgb(200, 200, 200));
  Ops.ShadeOutside(white, 12, 20, 2, 8, true);
  EXPECT_EQ(white, Solid(10, 10, qRgb(255, 255, 255)));
}

// ---- watermark -------------------------------------------------------------------------------

TEST(Watermark, TileSizes) {
  struct {
    int size;
    long double zoom;
    int edge;
  } cases[] = {{4, 50, 20}, {4, 100, 40}, {2, 100, 20}, {1, 25, 2},
               {3, 75, 22}, {1, 35, 4},   {1, 1, 0}};
  for (const auto& c : cases) {
    QImage tile;
    Ops.DrawMarkTile(tile, c.size, 0x0000FF, 0, c.zoom);
    EXPECT_EQ(tile.width(), c.edge) << c.size << " at " << double(c.zoom);
    EXPECT_EQ(tile.height(), c.edge);
    if (c.edge) {
      EXPECT_EQ(tile.format(), QImage::Format_BGR888);
    }
  }
}

TEST(Watermark, TileKinds) {
  const TColor red = 0x0000FF;  // $00BBGGRR
  struct {
    int kind;
    std::vector<QPoint> on, off;
  } cases[] = {
      {0, {{1, 2}, {10, 18}, {14, 9}}, {{0, 0}, {19, 19}, {10, 10}}},  // tick (1,2)-(10,18)-(18,1)
      {1, {{1, 1}, {10, 10}, {19, 19}}, {{0, 0}, {19, 0}}},            // diagonal to the corner
      {2, {{1, 10}, {17, 10}, {10, 1}, {10, 17}}, {{0, 0}, {19, 10}, {10, 19}}},  // plus
      {3, {{0, 0}, {19, 19}, {10, 10}, {19, 1}, {1, 19}}, {{10, 0}, {0, 10}}},    // cross
      {4, {}, {{0, 0}, {10, 10}, {1, 2}}},  // other kinds stay white
  };
  for (const auto& c : cases) {
    QImage tile;
    Ops.DrawMarkTile(tile, 2, red, uint8_t(c.kind), 100);
    ASSERT_EQ(tile.size(), QSize(20, 20));
    for (const QPoint& p : c.on)
      EXPECT_EQ(tile.pixel(p), qRgb(255, 0, 0)) << c.kind << " " << p.x() << "," << p.y();
    for (const QPoint& p : c.off)
      EXPECT_EQ(tile.pixel(p), qRgb(255, 255, 255)) << c.kind << " " << p.x() << "," << p.y();
  }
}

TEST(Watermark, BlendValues) {
  struct {
    int page, line, weight, expected;
  } cases[] = {
      {200, 0, 100, 78}, {0, 200, 100, 121},  // floor(100 x -200 / 256) = -79
      {90, 30, 0, 30},   {200, 0, 255, 199}, {17, 17, 128, 17},
  };
  for (const auto& c : cases) {
    QImage dst = Solid(4, 4, qRgb(c.page, c.page, c.page));
    QImage src = Solid(3, 3, qRgb(c.line, c.line, c.line));
    EXPECT_TRUE(Ops.BlendBitmaps(dst, src, 0, 0, uint8_t(c.weight), false));
    EXPECT_EQ(qGreen(dst.pixel(1, 1)), c.expected) << c.page << " " << c.line << " " << c.weight;
    EXPECT_EQ(qGreen(dst.pixel(3, 3)), c.page);
  }
}

TEST(Watermark, BlendAreaTransparencyAndDepth) {
  QImage src = Solid(4, 4, qRgb(0, 0, 0));
  src.setPixel(0, 3, qRgb(9, 8, 7));  // bottom-left: the transparent colour
  src.setPixel(2, 1, qRgb(9, 8, 7));
  QImage dst = Solid(10, 10, qRgb(200, 200, 200));
  EXPECT_TRUE(Ops.BlendBitmaps(dst, src, 5, 5, 0, true));
  EXPECT_EQ(dst.pixel(5, 5), qRgb(0, 0, 0));
  EXPECT_EQ(dst.pixel(7, 6), qRgb(200, 200, 200));  // skipped
  EXPECT_EQ(dst.pixel(5, 8), qRgb(200, 200, 200));  // skipped
  EXPECT_EQ(dst.pixel(4, 5), qRgb(200, 200, 200));
  EXPECT_EQ(dst.pixel(9, 9), qRgb(200, 200, 200));

  QImage other = Solid(10, 10, qRgb(200, 200, 200));
  EXPECT_FALSE(Ops.BlendBitmaps(other, src, 9, 0, 0, false));   // one column: empty
  EXPECT_FALSE(Ops.BlendBitmaps(other, src, -3, 0, 0, false));  // one column: empty
  EXPECT_FALSE(Ops.BlendBitmaps(other, src, 20, 20, 0, false));
  EXPECT_EQ(other, Solid(10, 10, qRgb(200, 200, 200)));
  EXPECT_TRUE(Ops.BlendBitmaps(other, src, 8, 8, 0, false));  // two columns and rows
  EXPECT_EQ(other.pixel(9, 9), qRgb(0, 0, 0));

  QImage wrong = Solid(10, 10, qRgb(1, 1, 1), QImage::Format_RGB32);
  try {
    Ops.BlendBitmaps(wrong, src, 0, 0, 0, false);
    ADD_FAILURE() << "no exception";
  } catch (const ESkaloError& e) {
    EXPECT_EQ(e.Message(), QString("Bitmaps must be 24 bit"));
  }
  EXPECT_THROW(Ops.BlendBitmaps(dst, wrong, 0, 0, 0, false), ESkaloError);
}

// The watermark composed step by step from its parts: the tile as the pattern of a white,
// transparent bitmap of the frame's size with a 3-pixel border, blended onto the page.
QImage ComposedWatermark(QImage page, QRect frame, long double zoom, int size, TColor colour,
                         int kind, int transparency) {
  QImage tile;
  Ops.DrawMarkTile(tile, size, colour, uint8_t(kind), zoom);
  QImage b = Solid(frame.width(), frame.height(), qRgb(255, 255, 255));
  {
    QPainter p(&b);
    p.fillRect(QRect(QPoint(3, 3), QPoint(b.width() - 4, b.height() - 4)), QBrush(tile));
  }
  page = page.convertToFormat(QImage::Format_BGR888);
  Ops.BlendBitmaps(page, b, frame.left(), frame.top(), uint8_t(transparency), true);
  return page;
}

TEST(Watermark, DrawWatermarkIsTheTiledBlend) {
  QImage page(100, 80, QImage::Format_RGB32);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) page.setPixel(x, y, qRgb(x * 2, y * 3, 100));
  struct {
    QRect frame;
    long double zoom;
    int size, kind, transparency;
  } cases[] = {
      {QRect(QPoint(10, 5), QPoint(89, 74)), 100, 2, 0, 100},
      {QRect(QPoint(0, 0), QPoint(99, 79)), 50, 4, 1, 1},
      {QRect(QPoint(7, 3), QPoint(60, 77)), 75, 3, 2, 200},
      {QRect(QPoint(1, 1), QPoint(98, 78)), 100, 1, 3, 255},
  };
  for (const auto& c : cases) {
    QImage ours = page, work;
    const QRect& f = c.frame;
    Ops.DrawWatermark(ours, work, f.left(), f.right() + 1, f.top(), f.bottom() + 1, c.zoom, c.size,
                      0x204080, uint8_t(c.kind), true, uint8_t(c.transparency));
    EXPECT_EQ(ours, ComposedWatermark(page, f, c.zoom, c.size, 0x204080, c.kind, c.transparency))
        << "kind " << c.kind;
    QImage tile;
    Ops.DrawMarkTile(tile, c.size, 0x204080, uint8_t(c.kind), c.zoom);
    EXPECT_EQ(work, tile);
  }
  // The renderer's call at zoom 100: lines of colour 0 at transparency 100 over white give 99.
  QImage white = Solid(60, 60, qRgb(255, 255, 255));
  QImage work;
  Ops.DrawWatermark(white, work, 0, 60, 0, 60, 100, 2, 0, 0, true, 100);
  EXPECT_EQ(white.pixel(21, 22), qRgb(99, 99, 99));   // the tile's (1, 2) in the second tile
  EXPECT_EQ(white.pixel(1, 2), qRgb(255, 255, 255));  // inside the white border
}

TEST(Watermark, DisabledOrEmptyOrOffThePage) {
  const QImage page = Solid(50, 40, qRgb(255, 255, 255), QImage::Format_RGB32);
  QImage work = Solid(1, 1, qRgb(1, 1, 1));
  QImage copy = page;
  Ops.DrawWatermark(copy, work, 0, 50, 0, 40, 100, 2, 0, 3, false, 100);
  EXPECT_EQ(copy, page);
  Ops.DrawWatermark(copy, work, 60, 90, 0, 40, 100, 2, 0, 3, true, 100);  // beyond the right edge
  EXPECT_EQ(copy, page);
  Ops.DrawWatermark(copy, work, 10, 10, 0, 40, 100, 2, 0, 3, true, 100);
  EXPECT_EQ(copy, page);
  EXPECT_EQ(work.size(), QSize(1, 1));

  // A frame reaching past every edge is the frame of the whole page.
  QImage past = page, whole = page;
  Ops.DrawWatermark(past, work, -20, 70, -9, 55, 100, 2, 0, 3, true, 100);
  Ops.DrawWatermark(whole, work, 0, 50, 0, 40, 100, 2, 0, 3, true, 100);
  EXPECT_EQ(past, whole);
  EXPECT_NE(whole, page.convertToFormat(QImage::Format_BGR888));
}

// ---- rotation --------------------------------------------------------------------------------

TEST(RotateBitmap, QuarterTurnsCounterClockwise) {
  // 200 x 100 with a red right edge and a green top edge.
  QImage image = Solid(200, 100, qRgb(255, 255, 255));
  for (int y = 0; y < 100; ++y) image.setPixel(199, y, qRgb(255, 0, 0));
  for (int x = 0; x < 199; ++x) image.setPixel(x, 0, qRgb(0, 255, 0));
  struct {
    int angle;
    QSize size;
    QPoint red, green;  // a pixel of the former right edge and one of the former top edge
  } cases[] = {
      {0, {200, 100}, {199, 50}, {100, 0}},
      {90, {100, 200}, {50, 0}, {0, 100}},  // the right edge goes to the top
      {180, {200, 100}, {0, 50}, {100, 99}},
      {270, {100, 200}, {50, 199}, {99, 100}},
  };
  for (const auto& c : cases) {
    for (QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32,
                                  QImage::Format_Indexed8, QImage::Format_RGB16}) {
      QImage turned = image.convertToFormat(format);
      Ops.RotateBitmap(turned, c.angle);
      ASSERT_EQ(turned.size(), c.size) << c.angle << " format " << format;
      EXPECT_EQ(turned.pixel(c.red), qRgb(255, 0, 0)) << c.angle << " format " << format;
      EXPECT_EQ(turned.pixel(c.green), qRgb(0, 255, 0)) << c.angle << " format " << format;
    }
  }
  // Exact: a quarter turn four times gives the image back.
  QImage round = image;
  for (int i = 0; i < 4; ++i) Ops.RotateBitmap(round, 90);
  EXPECT_EQ(round, image);
}

TEST(CropBitmap, KeepsTheRectangleAndThePixelFormat) {
  QImage image(10, 10, QImage::Format_RGB16);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) image.setPixel(x, y, qRgb(x * 20, y * 20, 0));
  Ops.CropBitmap(image, 2, 5, 3, 7);
  EXPECT_EQ(image.format(), QImage::Format_RGB16);
  ASSERT_EQ(image.size(), QSize(3, 4));
  // (0, 0) was (2, 3) and (2, 3) was (4, 6).
  EXPECT_EQ(qRed(image.pixel(0, 0)) >> 3, 40 >> 3);
  EXPECT_EQ(qGreen(image.pixel(0, 0)) >> 2, 60 >> 2);
  EXPECT_EQ(qRed(image.pixel(2, 3)) >> 3, 80 >> 3);
  EXPECT_EQ(qGreen(image.pixel(2, 3)) >> 2, 120 >> 2);
}

// ---- output size and caption -------------------------------------------------------------

TEST(ResizeForOutput, CaptionGeometryAtUsualResolutions) {
  struct {
    int dpi, font, k, top;
  } cases[] = {{72, 10, 13, 2},  {96, 14, 18, 3},  {150, 21, 27, 5},
               {200, 29, 37, 6}, {300, 43, 56, 9}, {600, 87, 113, 17}};
  for (const auto& c : cases) {
    const TOutputSize s = OutputSizeFor(c.dpi, c.dpi, c.dpi, c.dpi, 100000);
    EXPECT_EQ(s.FontSize, c.font) << c.dpi;
    EXPECT_EQ(s.CaptionLine, c.k) << c.dpi;
    EXPECT_EQ(s.CaptionTop - s.Height, c.top) << c.dpi;
  }
}

TEST(ResizeForOutput, Sizes) {
  struct {
    int w, h, out, src, max;
    bool org, number;
    QSize expected;
  } cases[] = {
      {2480, 3508, 96, 300, 794, false, false, {794, 1123}},
      {2480, 3508, 96, 300, 700, false, false, {700, 990}},
      {500, 400, 96, 300, 794, false, false, {160, 128}},  // never enlarged to the width
      {2480, 3508, 96, 300, 794, false, true, {794, 1159}},
      {2480, 3508, 96, 300, 794, true, false, {794, 1159}},
      {2480, 3508, 300, 300, 2480, true, true, {2480, 3620}},
      {192, 96, 96, 0, 794, false, false, {192, 96}},  // no resolution: the screen's
      {5, 5, 96, 300, 794, false, false, {2, 2}},      // round(1.6)
  };
  for (const auto& c : cases) {
    QImage src = Solid(c.w, c.h, qRgb(255, 255, 255));
    QImage dst = Solid(3, 3, qRgb(0, 0, 0));
    Ops.ResizeForOutput(std::move(src), dst, c.out, c.src, c.max, c.org, "Org", c.number, "page",
                        3);
    EXPECT_TRUE(src.isNull());
    EXPECT_EQ(dst.size(), c.expected) << c.w << "x" << c.h << " " << c.out << "/" << c.src;
  }
  QImage tiny = Solid(1, 1, qRgb(255, 255, 255));
  QImage dst = Solid(3, 3, qRgb(0, 0, 0));
  Ops.ResizeForOutput(std::move(tiny), dst, 96, 300, 794, false, "", false, "", 1);
  EXPECT_TRUE(dst.isNull());  // round(0.32) = 0: no image
}

// The first row and column with a dark pixel, (-1, -1) when there is none.
QPoint FirstDark(const QImage& image) {
  int top = -1, left = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        if (top < 0) top = y;
        if (left < 0 || x < left) left = x;
      }
  return {left, top};
}

TEST(ResizeForOutput, CaptionLine) {
  auto render = [](bool org, bool number, const QString& name, QImage::Format format) {
    QImage src = Solid(2480, 3508, qRgb(255, 255, 255), format);
    QImage dst;
    Ops.ResizeForOutput(std::move(src), dst, 96, 300, 794, org, "W", number, name, 3);
    return dst;
  };
  const QImage numbered = render(false, true, "page", QImage::Format_BGR888);
  ASSERT_EQ(numbered.size(), QSize(794, 1159));
  const QPoint dark = FirstDark(numbered);
  EXPECT_GE(dark.y(), 1126);  // the caption's top
  EXPECT_LT(dark.y(), 1126 + 18);
  EXPECT_LT(dark.x(), 4);
  EXPECT_EQ(FirstDark(numbered.copy(0, 0, 794, 1126)), QPoint(-1, -1));

  // The organisation line alone begins with a blank.
  const QPoint orgOnly = FirstDark(render(true, false, "", QImage::Format_BGR888));
  const QPoint nameFirst = FirstDark(render(false, true, "W", QImage::Format_BGR888));
  EXPECT_GT(orgOnly.x(), nameFirst.x() + 2);
  // Both: the number, a blank and the organisation text make a longer line.
  const QImage both = render(true, true, "page", QImage::Format_BGR888);
  int right = 0;
  for (int y = 1126; y < both.height(); ++y)
    for (int x = 0; x < both.width(); ++x)
      if (qGray(both.pixel(x, y)) < 128) right = std::max(right, x);
  int rightNumbered = 0;
  for (int y = 1126; y < numbered.height(); ++y)
    for (int x = 0; x < numbered.width(); ++x)
      if (qGray(numbered.pixel(x, y)) < 128) rightNumbered = std::max(rightNumbered, x);
  EXPECT_GT(right, rightNumbered + 8);

  // A grey page gets its caption too.
  const QImage grey = render(false, true, "page", QImage::Format_Grayscale8);
  EXPECT_EQ(grey.size(), QSize(794, 1159));
  EXPECT_GE(FirstDark(grey).y(), 1126);
}

}  // namespace

// The page view paints only the part of the page in view; what it paints is what the view
// showed when it held the whole page at the zoom as one bitmap.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "CustomTypes.h"
#include "FullBitmapView.h"
#include "HostilePages.h"
#include "ImageContaner.h"

namespace {

// Every pixel differs from its neighbours, so that a pixel drawn from the wrong image pixel
// shows.
QImage NoisePicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  uint32_t seed = 7;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      image.setPixel(x, y, qRgb(int(seed >> 24), int((seed >> 16) & 0xFF), (x + 2 * y) & 0xFF));
    }
  return image;
}

struct TPageKind {
  const char* Name;
  QImage::Format Format;  // of the PNG at the screen's 96 dpi; Invalid: a 24-bit TIFF at Dpi
  int Dpi;
};

// The largest difference of one channel between two images of one size.
int LargestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  return largest;
}

class ViewDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ScreenPixelsPerInch(), 96);
    ASSERT_TRUE(Dir.isValid());
    View.SetBorderStyle(TBorderStyle::bsNone);
    View.resize(230, 170);
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
  }
  QString MakePage(const TPageKind& kind) {
    const QString path = Dir.filePath(QString(kind.Name) + (kind.Format ? ".png" : ".tif"));
    const QImage noise = NoisePicture(kWidth, kHeight);
    if (kind.Format == QImage::Format_Invalid)
      EXPECT_TRUE(
          WritePageFile(path, FIF_TIFF, noise.convertToFormat(QImage::Format_BGR888), kind.Dpi));
    else
      EXPECT_TRUE(noise.convertToFormat(kind.Format, Qt::ThresholdDither).save(path, "PNG"));
    return path;
  }
  static constexpr int kWidth = 150, kHeight = 210;
  QTemporaryDir Dir;
  TViewImageContaner View;
};

}  // namespace

TEST_F(ViewDrawingTest, ThePaintedPartIsThatOfTheWholeDisplay) {
  const TPageKind kinds[] = {{"mono", QImage::Format_Mono, 96},
                             {"grey", QImage::Format_Grayscale8, 96},
                             {"colour", QImage::Format_RGB32, 96},
                             {"tiff150", QImage::Format_Invalid, 150}};
  struct TFrame {
    const char* Name;
    TRectMM Rect;  // (0, 0, 0, 0): the whole image, its edges on the page's
  };
  const TFrame frames[] = {{"inside", {6, 9, 31, 47}}, {"border", {0, 0, 0, 0}}};
  struct TScroll {
    const char* Name;
    int32_t Across, Down;  // scroll positions in millimetres; clamped to the range
  };
  const TScroll scrolls[] = {{"corner", 100000, 100000}, {"middle", 15, 20}};
  int cases = 0;
  for (const TPageKind& kind : kinds) {
    View.FileName = MakePage(kind);
    for (const long double zoom : {25.0L, 100.0L, 200.0L, 400.0L})
      for (const int32_t rotation : {0, 90})
        for (const TFrame& frame : frames)
          for (const uint8_t mode : {1, 2, 3, 4})
            for (const bool watermark : {false, true}) {
              View.SetCropMode(true);
              View.SetZoom(zoom);
              View.CropRect = frame.Rect;
              View.Rotation = rotation;
              View.SplitMode = mode;
              View.Brightness = 25;
              View.Contrast = 40;
              View.WatermarkOn = watermark;
              View.MarkKind = 3;
              View.MarkSize = 1;
              View.Transparency = 120;
              View.ShowOnlyImage = mode == 3 && watermark;
              View.SetImage(kWidth, kHeight, kind.Dpi);
              const QImage display = FullBitmapDisplay(View, kWidth, kHeight, kind.Dpi);
              ASSERT_EQ(View.DisplaySize(), display.size());
              for (const TScroll& scroll : scrolls) {
                View.SetHScrollPos(scroll.Across);
                View.SetVScrollPos(scroll.Down);
                QApplication::processEvents();
                const QImage shot = View.viewport()->grab().toImage();
                const QImage expected = FullBitmapClient(View, display, shot.format());
                EXPECT_EQ(LargestDifference(shot, expected), 0)
                    << kind.Name << " zoom " << double(zoom) << " turned " << rotation << " "
                    << frame.Name << " mode " << int(mode) << " watermark " << watermark << " "
                    << scroll.Name;
                ++cases;
              }
            }
  }
  EXPECT_EQ(cases, 4 * 4 * 2 * 2 * 4 * 2 * 2);
}

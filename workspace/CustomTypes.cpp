#include "CustomTypes.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QScreen>
#include <QThread>
#include <QTransform>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include "FreeImageQt.h"
#include "VisualContainer.h"
#include "uBoxFilter.h"
#include "uPageFile.h"
#include "uErrors.h"

namespace {

constexpr long double kDotsPerMetrePerInch = 39.370078740157L;
constexpr long double kMillimetresPerInch = 25.4L;
constexpr uchar kWhite = 255;

TRectMM RectFromSize(int32_t width, int32_t height, int32_t dpiX, int32_t dpiY, int32_t margin) {
  dpiX = UsableResolution(dpiX);
  dpiY = UsableResolution(dpiY);
  const long double m = PixelsToMillimetres(margin, dpiX);
  return {m, m, PixelsToMillimetres(width, dpiX) - m, PixelsToMillimetres(height, dpiY) - m};
}

// The frame limited to 0..limit on both ends.
void ClampSpan(int32_t& a, int32_t& b, int32_t limit) {
  a = std::clamp(a, 0, limit);
  b = std::clamp(b, 0, limit);
}

int BytesPerPixel(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_BGR888:
    case QImage::Format_RGB888:
      return 3;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
      return 4;
    default:
      return 0;
  }
}

void MakeBgr888(QImage& image) {
  if (image.format() != QImage::Format_BGR888) image = image.convertToFormat(QImage::Format_BGR888);
}

// Bitmaps that are neither 24 nor 32 bits become 24-bit (premultiplied ones 32-bit).
void MakeAdjustable(QImage& image) {
  if (BytesPerPixel(image) != 0) return;
  if (image.format() == QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32);
  else
    MakeBgr888(image);
}

TPagePart WholePage(const QImage& image) {
  return {0, 0, image.width(), image.height()};
}

// trunc(d x f) with f = Contrast / 10 + 1 (Contrast > 0) or 1 - sqrt(-Contrast) / 10: exact
// wherever f is rational, so that products that land on a whole number are not cut one short.
int Contrasted(int d, int contrast) {
  if (contrast > 0) return d * (contrast + 10) / 10;
  const int k = int(std::lround(std::sqrt(double(-contrast))));
  if (k * k == -contrast) return d * (10 - k) / 10;
  const double f = 1.0 - std::sqrt(double(-contrast)) / 10.0;
  return int(std::trunc(double(d) * f));
}

// Grey values g = round(0.3 blue + 0.59 green + 0.11 red), ties to even, darkened by 20 and
// looked up by s = 30 blue + 59 green + 11 red (exact in integers).
const std::vector<uchar>& ShadeTable() {
  static const std::vector<uchar> table = [] {
    std::vector<uchar> t(100 * 255 + 1);
    for (int s = 0; s < int(t.size()); ++s) {
      int g = s / 100;
      const int rest = s % 100;
      if (rest > 50 || (rest == 50 && (g & 1))) ++g;
      t[size_t(s)] = uchar(std::max(0, g - 20));
    }
    return t;
  }();
  return table;
}

bool IsTwentyFourBit(const QImage& image) {
  return image.format() == QImage::Format_BGR888 || image.format() == QImage::Format_RGB888;
}

// Dst := Src + floor(Weight x (Dst - Src) / 256) for one 3-byte pixel; table is indexed by the
// difference + 255.
inline void BlendPixel(uchar* dst, const uchar* src, const int* table) {
  for (int c = 0; c < 3; ++c) dst[c] = uchar(src[c] + table[dst[c] - src[c] + 255]);
}

std::array<int, 511> WeightTable(uint8_t weight) {
  std::array<int, 511> table{};
  for (int d = -255; d <= 255; ++d) table[size_t(d + 255)] = (int(weight) * d) >> 8;
  return table;
}

}  // namespace

QColor ColorFromTColor(TColor colour) {
  const auto c = uint32_t(colour);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int32_t ScreenPixelsPerInch() {
  // The screen may be asked only on the GUI thread; page decoders on worker threads get the
  // value the GUI thread saw last.
  static std::atomic<int32_t> last{96};
  const QCoreApplication* app = QCoreApplication::instance();
  if (!qobject_cast<const QGuiApplication*>(app)) return 96;
  if (QThread::currentThread() == app->thread())
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      last = int32_t(std::nearbyint(screen->logicalDotsPerInch()));
  return last;
}

int32_t UsableResolution(int32_t dpi) {
  return dpi > 0 ? dpi : ScreenPixelsPerInch();
}

int32_t ImageResolution(FREE_IMAGE_FORMAT fif, FIBITMAP* dib) {
  if (!dib) return ScreenPixelsPerInch();
  return ResolutionFromDotsPerMetre(fif, FreeImage_GetDotsPerMeterX(dib));
}

int32_t ResolutionFromDotsPerMetre(FREE_IMAGE_FORMAT fif, unsigned dotsPerMetreX) {
  if (fif == FIF_BMP || fif == FIF_PNG) return ScreenPixelsPerInch();
  const long double dpi = (long double)dotsPerMetreX / kDotsPerMetrePerInch;
  return UsableResolution(int32_t(std::nearbyintl(dpi)));
}

long double PixelsToMillimetres(int32_t pixels, int32_t dpi) {
  return (long double)(double(pixels) / double(dpi)) * kMillimetresPerInch;
}

// ---- image files -------------------------------------------------------------------------------

bool IsPageImageType(FREE_IMAGE_FORMAT fif) {
  switch (fif) {
    case FIF_BMP:
    case FIF_JPEG:
    case FIF_PNG:
    case FIF_TIFF:
      return true;
    default:
      return false;
  }
}

bool TDrawCurrentImage::IsSupportedImage(const QString& FileName) const {
  return IsPageImageType(FileTypeByContent(FileName));
}

bool TDrawCurrentImage::CanLoad(const QString& FileName) const {
  return DecodePageFile(FileName, 0, true).Decoded();
}

QImage PageImage(TImageFileInfo& Info, TDecodedPage&& Page) {
  Info.Loaded = false;
  if (!Page.Decoded() || !IsPageImageType(Page.Format)) return QImage();
  Info.Width = Page.Width;
  Info.Height = Page.Height;
  Info.Dpi = Page.Dpi;
  Info.Loaded = true;
  // The decoder's own bitmap becomes the image's pixels; a page locked in its TIFF is copied.
  TFreeImageBitmap own = Page.TakeOwnBitmap();
  QImage image = own ? FreeImageToQImage(std::move(own)) : FreeImageToQImage(Page.Bitmap());
  // An opaque draw: a page with transparency comes from the decoder flattened onto white, and
  // the fourth byte of a 32-bit BMP is no alpha channel.
  if (image.format() == QImage::Format_ARGB32) image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

QImage DecodePageImage(TImageFileInfo& Info, const QString& FileName, int32_t PageIndex) {
  Info.Loaded = false;
  const FREE_IMAGE_FORMAT type = FileTypeByContent(FileName);
  if (!IsPageImageType(type)) return QImage();
  return PageImage(Info, TPageFile(FileName, type).Decode(PageIndex));
}

void TDrawCurrentImage::RenderFileToBitmap(TImageFileInfo& Info, int32_t Width, int32_t Height,
                                           QImage& Target, const QString& FileName,
                                           int32_t PageIndex) const {
  const QImage image = DecodePageImage(Info, FileName, PageIndex);
  if (image.isNull() || Target.isNull() || Width <= 0 || Height <= 0) return;
  if (Target.format() == QImage::Format_Indexed8 || Target.format() == QImage::Format_Mono ||
      Target.format() == QImage::Format_MonoLSB)
    Target = Target.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&Target);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (Width < image.width() || Height < image.height()) {
    // A page drawn smaller than its image is area-averaged, so that thin strokes of printed
    // text are not dropped between the sampled pixels.
    // Qt scales 32-bit pixels fastest: converting 24-bit pixels first halves the time.
    painter.drawImage(0, 0,
                      image.convertToFormat(QImage::Format_RGB32)
                          .scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  } else {
    painter.drawImage(QRect(0, 0, Width, Height), image);
  }
}

void TDrawCurrentImage::GetFileInfo(TImageFileInfo& Info, const QString& FileName) const {
  const TDecodedPage page =
      IsSupportedImage(FileName) ? DecodePageFile(FileName, 0) : TDecodedPage();
  Info.Loaded = page.Decoded();
  if (!Info.Loaded) return;
  Info.Width = page.Width;
  Info.Height = page.Height;
  Info.Dpi = page.Dpi;
}

void TDrawCurrentImage::GetImageSizeMM(TMMPoint& Size, const QString& FileName) const {
  PageSizeMM(Size, DecodePageFile(FileName, 0, true));
}

void TDrawCurrentImage::PageSizeMM(TMMPoint& Size, const TDecodedPage& Page) {
  if (!Page.Decoded()) return;
  Size.X = PixelsToMillimetres(Page.Width, Page.Dpi);
  Size.Y = PixelsToMillimetres(Page.Height, Page.Dpi);
}

void TDrawCurrentImage::GetImageRectMM(TRectMM& Rect, const QString& FileName,
                                       int32_t MarginPx) const {
  const TDecodedPage page = DecodePageFile(FileName, 0, true);
  if (!page.Decoded()) return;
  Rect = RectFromSize(page.Width, page.Height, page.Dpi, page.Dpi, MarginPx);
}

void TDrawCurrentImage::GetImageRectMMFromSize(TRectMM& Rect, int32_t Width, int32_t Height,
                                               int32_t DpiX, int32_t DpiY, int32_t MarginPx) const {
  Rect = RectFromSize(Width, Height, DpiX, DpiY, MarginPx);
}

// ---- pixel operations --------------------------------------------------------------------------

void TDrawCurrentImage::CropBitmap(QImage& Bitmap, int32_t X0, int32_t X1, int32_t Y0,
                                   int32_t Y1) const {
  Bitmap = Bitmap.copy(X0, Y0, X1 - X0, Y1 - Y0);
}

void TDrawCurrentImage::ShadeOutside(QImage& Bitmap, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1,
                                     bool White) const {
  ShadeOutsidePart(Bitmap, WholePage(Bitmap), X0, X1, Y0, Y1, White);
}

void ShadeOutsidePart(QImage& Bitmap, const TPagePart& Part, int32_t X0, int32_t X1, int32_t Y0,
                      int32_t Y1, bool White) {
  const int w = Part.Width, h = Part.Height;
  if (w == 0 || h == 0 || Bitmap.isNull()) return;
  // Only X1 and Y1 are limited; the frame's right and bottom edges are inclusive here: the last
  // column and row kept are X1 - 1 and Y1 - 2. An empty frame, or one off the page, keeps
  // nothing; a frame reaching past the left or top edge keeps column 0 or row 0.
  X1 = std::min(X1, w - 1);
  Y1 = std::min(Y1, h - 1);
  MakeBgr888(Bitmap);
  const std::vector<uchar>& grey = ShadeTable();
  const int partRight = Part.Left + Bitmap.width();
  auto shade = [&](uchar* p, int from, int to) {  // page columns from..to - 1 of one row
    from = std::max(std::clamp(from, 0, w), Part.Left);
    to = std::min(std::clamp(to, 0, w), partRight);
    if (from >= to) return;
    uchar* const first = p + 3 * (from - Part.Left);
    uchar* const end = p + 3 * (to - Part.Left);
    if (White) {
      std::fill(first, end, kWhite);
      return;
    }
    for (uchar* q = first; q < end; q += 3)
      q[0] = q[1] = q[2] = grey[size_t(30 * q[0] + 59 * q[1] + 11 * q[2])];
  };
  // Computed in 64 bits: X0 + 1 and Y1 - 1 of extreme frames stay exact.
  const int64_t left = int64_t(X0) + 1, bottom = int64_t(Y1) - 1;
  for (int row = 0; row < Bitmap.height(); ++row) {
    const int y = Part.Top + row;
    uchar* line = Bitmap.scanLine(row);
    if (y < Y0 || y >= bottom) {
      shade(line, 0, w);
    } else {
      // Where the two parts meet (X1 <= X0 + 1) each pixel is shaded once.
      const int end = int(std::clamp<int64_t>(left, 0, w));
      shade(line, 0, end);
      shade(line, std::max(X1, end), w);
    }
  }
}

void TDrawCurrentImage::DrawMarkTile(QImage& Tile, int32_t Size, TColor Colour, uint8_t Kind,
                                     long double Zoom) const {
  const int e = int(std::nearbyintl(Zoom / 100 * Size * 10));
  if (e <= 0) {
    Tile = QImage(0, 0, QImage::Format_BGR888);
    return;
  }
  Tile = QImage(e, e, QImage::Format_BGR888);
  Tile.fill(Qt::white);
  auto r = [e](int k) { return int(std::nearbyint(double(k * e) / 10.0)); };
  QPainter painter(&Tile);
  painter.setPen(QPen(ColorFromTColor(Colour)));
  switch (Kind) {
    case 0: {
      const QPoint tick[] = {{1, 2}, {r(5), r(9)}, {r(9), 1}};
      painter.drawPolyline(tick, 3);
      break;
    }
    case 1:
      painter.drawLine(1, 1, r(45), r(45));
      break;
    case 2:
      painter.drawLine(1, r(5), r(9), r(5));
      painter.drawLine(r(5), 1, r(5), r(9));
      break;
    case 3:
      painter.drawLine(0, 0, e, e);
      painter.drawLine(e, 0, 0, e);
      break;
    default:
      break;
  }
}

bool TDrawCurrentImage::BlendBitmaps(QImage& Dst, const QImage& Src, int32_t X, int32_t Y,
                                     uint8_t Weight, bool Transparent) const {
  if (!IsTwentyFourBit(Dst) || !IsTwentyFourBit(Src))
    throw ESkaloError("Exception", "Bitmaps must be 24 bit");
  const QImage src = Src.format() == Dst.format() ? Src : Src.convertToFormat(Dst.format());
  const int64_t left = std::max<int64_t>(0, X), top = std::max<int64_t>(0, Y);
  const int64_t right = std::min<int64_t>(Dst.width() - 1, int64_t(X) + src.width() - 1);
  const int64_t bottom = std::min<int64_t>(Dst.height() - 1, int64_t(Y) + src.height() - 1);
  if (right <= left || bottom <= top) return false;
  const std::array<int, 511> table = WeightTable(Weight);
  const uchar* corner = src.constScanLine(src.height() - 1);
  const uchar key[3] = {corner[0], corner[1], corner[2]};
  // Src's first row and column go to the area's top row and left column.
  for (int64_t y = top; y <= bottom; ++y) {
    const uchar* s = src.constScanLine(int(y - top));
    uchar* d = Dst.scanLine(int(y)) + 3 * left;
    for (int64_t x = left; x <= right; ++x, s += 3, d += 3) {
      if (Transparent && s[0] == key[0] && s[1] == key[1] && s[2] == key[2]) continue;
      BlendPixel(d, s, table.data());
    }
  }
  return true;
}

void TDrawCurrentImage::DrawWatermark(QImage& Page, QImage& Work, int32_t X0, int32_t X1,
                                      int32_t Y0, int32_t Y1, long double Zoom, int32_t Size,
                                      TColor Colour, uint8_t Kind, bool Enabled,
                                      uint8_t Transparency) const {
  if (!Enabled) return;
  ClampSpan(X0, X1, Page.width());
  ClampSpan(Y0, Y1, Page.height());
  if (X1 <= X0 || Y1 <= Y0) return;
  DrawMarkTile(Work, Size, Colour, Kind, Zoom);
  DrawWatermarkPart(Page, WholePage(Page), Work, X0, X1, Y0, Y1, Transparency);
}

std::array<int, 3> WatermarkBlend(const uchar* Pixel, const uchar* Mark, uint8_t Transparency) {
  std::array<int, 3> c{};
  for (int k = 0; k < 3; ++k)
    c[size_t(k)] = Mark[k] + ((int(Transparency) * (Pixel[k] - Mark[k])) >> 8);
  return c;
}

void DrawWatermarkPart(QImage& Bitmap, const TPagePart& Part, const QImage& Tile, int32_t X0,
                       int32_t X1, int32_t Y0, int32_t Y1, uint8_t Transparency) {
  ClampSpan(X0, X1, Part.Width);
  ClampSpan(Y0, Y1, Part.Height);
  if (X1 <= X0 || Y1 <= Y0 || Bitmap.isNull()) return;
  MakeBgr888(Bitmap);
  // The pattern fills the frame but for a white border of 3 pixels and repeats the tile from the
  // frame's top-left corner; white pattern pixels are left out of the blend, so only the lines
  // reach the page. The frame's last column and row take part only when it is wider and higher
  // than one pixel.
  const int bw = X1 - X0, bh = Y1 - Y0, e = Tile.width();
  if (e == 0 || bw <= 1 || bh <= 1) return;
  const QImage& tile = Tile;  // 24-bit, as the bitmap now is
  // The frame columns and rows (from the frame's corner) that lie in the part.
  const int bx0 = std::max(3, Part.Left - X0),
            bx1 = std::min(bw - 3, Part.Left + Bitmap.width() - X0);
  const int by0 = std::max(3, Part.Top - Y0),
            by1 = std::min(bh - 3, Part.Top + Bitmap.height() - Y0);
  const std::array<int, 511> table = WeightTable(Transparency);
  for (int by = by0; by < by1; ++by) {
    const uchar* t = tile.constScanLine(by % e);
    uchar* d = Bitmap.scanLine(Y0 + by - Part.Top) + 3 * (X0 + bx0 - Part.Left);
    for (int bx = bx0, column = bx0 % e; bx < bx1; ++bx, d += 3) {
      const uchar* s = t + 3 * column;
      if (!(s[0] == kWhite && s[1] == kWhite && s[2] == kWhite)) BlendPixel(d, s, table.data());
      if (++column == e) column = 0;
    }
  }
}

void TDrawCurrentImage::BrightnessContrast(QImage& Bitmap, int32_t X0, int32_t X1, int32_t Y0,
                                           int32_t Y1, int32_t Contrast, int32_t Brightness,
                                           uint8_t Mode) const {
  if ((Contrast == 0 && Brightness == 0) || Mode < 2 || Mode > 4) return;
  ClampSpan(X0, X1, Bitmap.width());
  ClampSpan(Y0, Y1, Bitmap.height());
  if (X1 <= X0 || Y1 <= Y0) return;
  MakeAdjustable(Bitmap);
  const int bpp = BytesPerPixel(Bitmap);
  // The pivot: each channel's mean over the whole frame.
  TChannelSums sum{0, 0, 0};
  for (int y = Y0; y < Y1; ++y) {
    const uchar* p = Bitmap.constScanLine(y) + bpp * X0;
    uint32_t rowSum[3] = {0, 0, 0};
    for (int x = X0; x < X1; ++x, p += bpp) {
      rowSum[0] += p[0];
      rowSum[1] += p[1];
      rowSum[2] += p[2];
    }
    for (int c = 0; c < 3; ++c) sum[size_t(c)] += rowSum[c];
  }
  BrightnessContrastPart(Bitmap, WholePage(Bitmap), X0, X1, Y0, Y1, Contrast, Brightness, Mode,
                         sum);
}

void BrightnessContrastPart(QImage& Bitmap, const TPagePart& Part, int32_t X0, int32_t X1,
                            int32_t Y0, int32_t Y1, int32_t Contrast, int32_t Brightness,
                            uint8_t Mode, const TChannelSums& Sums) {
  if ((Contrast == 0 && Brightness == 0) || Mode < 2 || Mode > 4) return;
  ClampSpan(X0, X1, Part.Width);
  ClampSpan(Y0, Y1, Part.Height);
  if (X1 <= X0 || Y1 <= Y0 || Bitmap.isNull()) return;
  MakeAdjustable(Bitmap);
  const int bpp = BytesPerPixel(Bitmap);
  const uint64_t count = uint64_t(X1 - X0) * uint64_t(Y1 - Y0);

  // One table per channel: contrast around the mean (truncated), limited, then brightness.
  uchar table[3][256];
  for (int c = 0; c < 3; ++c) {
    const int mean = int(Sums[size_t(c)] / count);
    for (int v = 0; v < 256; ++v) {
      const int contrasted = std::clamp(Contrasted(v - mean, Contrast) + mean, 0, 255);
      table[c][v] = uchar(std::clamp(contrasted + Brightness, 0, 255));
    }
  }

  const int half = int(std::nearbyint((X1 - X0 - 1) * 0.5));
  int from = X0, to = X1;  // columns processed, to exclusive
  if (Mode == 2) from = X0 + half;
  if (Mode == 3) to = X0 + half + 1;
  // ... of those, the ones in the part, counted from the part's corner.
  from = std::max(from, Part.Left) - Part.Left;
  to = std::min(to, Part.Left + Bitmap.width()) - Part.Left;
  const int rowFrom = std::max(Y0, Part.Top) - Part.Top;
  const int rowTo = std::min(Y1, Part.Top + Bitmap.height()) - Part.Top;
  if (from >= to) return;
  for (int y = rowFrom; y < rowTo; ++y) {
    uchar* p = Bitmap.scanLine(y) + bpp * from;
    if (bpp == 3) {
      for (uchar* end = p + 3 * (to - from); p < end; p += 3) {
        p[0] = table[0][p[0]];
        p[1] = table[1][p[1]];
        p[2] = table[2][p[2]];
      }
    } else {
      for (uchar* end = p + 4 * (to - from); p < end; p += 4) {
        p[0] = table[0][p[0]];
        p[1] = table[1][p[1]];
        p[2] = table[2][p[2]];
        p[3] = 255;
      }
    }
  }
}

void TDrawCurrentImage::RotateBitmap(QImage& Bitmap, int32_t Angle) const {
  // Quarter turns are exact permutations of the pixels, the same as FreeImage_Rotate gives; Qt
  // turns the top-down image in one pass without going through FreeImage's bottom-up copy.
  // Positive angles turn counter-clockwise, so Qt (clockwise on a y-down image) is given -Angle.
  if (Angle % 360 == 0 || Bitmap.isNull()) return;
  Bitmap = Bitmap.transformed(QTransform().rotate(-Angle));
}

// ---- output size and caption --------------------------------------------------------------------

TOutputSize OutputSizeFor(int32_t SrcWidth, int32_t SrcHeight, int32_t OutputDpi, int32_t SourceDpi,
                          int32_t MaxWidth) {
  SourceDpi = UsableResolution(SourceDpi);
  auto scaled = [](int64_t product, double divisor) {
    return int32_t(std::nearbyint(double(product) / divisor));
  };
  const int32_t w = scaled(int64_t(SrcWidth) * OutputDpi, SourceDpi);
  const int32_t h = scaled(int64_t(SrcHeight) * OutputDpi, SourceDpi);
  TOutputSize size;
  if (w > MaxWidth) {
    size.Width = MaxWidth;
    size.Height = scaled(int64_t(h) * MaxWidth, w);
  } else {
    size.Width = std::max(w, 0);
    size.Height = h;
  }
  const double f = double(OutputDpi) * 14 / 96;
  size.FontSize = int32_t(std::trunc(f));
  size.CaptionLine = size.FontSize + int32_t(std::trunc((long double)f * 0.3L));
  const long double k = size.CaptionLine;
  size.CaptionTop = size.Height + size.CaptionLine - int32_t(std::trunc(k - k * 0.15L));
  return size;
}

void TDrawCurrentImage::ResizeForOutput(QImage&& Src, QImage& Dst, int32_t OutputDpi,
                                        int32_t SourceDpi, int32_t MaxWidth, bool AddOrg,
                                        const QString& OrgText, bool AddPageNumber,
                                        const QString& PageNumberName, int32_t PageNumber) const {
  const TFreeImageBitmap page = QImageToFreeImage(Src);
  Src = QImage();
  if (!page) {
    Dst = QImage();
    return;
  }
  ResizeFreeImageForOutput(page.get(), Dst, OutputDpi, SourceDpi, MaxWidth, AddOrg, OrgText,
                           AddPageNumber, PageNumberName, PageNumber);
}

void ResizeFreeImageForOutput(FIBITMAP* Src, QImage& Dst, int32_t OutputDpi, int32_t SourceDpi,
                              int32_t MaxWidth, bool AddOrg, const QString& OrgText,
                              bool AddPageNumber, const QString& PageNumberName,
                              int32_t PageNumber) {
  const TOutputSize size =
      OutputSizeFor(int32_t(FreeImage_GetWidth(Src)), int32_t(FreeImage_GetHeight(Src)), OutputDpi,
                    SourceDpi, MaxWidth);
  const bool caption = AddOrg || AddPageNumber;
  const int height = caption ? size.Height + 2 * size.CaptionLine : size.Height;
  const TFreeImageBitmap scaled =
      Src && size.Width > 0 && height > 0 ? RescaleBox(Src, size.Width, height) : nullptr;
  Dst = FreeImageToQImage(scaled.get());
  if (!caption || Dst.isNull() || size.FontSize <= 0) return;

  QString text;
  if (AddPageNumber) text = PageNumberName + " " + QString::number(PageNumber);
  if (AddOrg) text += " " + OrgText;
  if (Dst.format() == QImage::Format_Indexed8 || Dst.format() == QImage::Format_Mono)
    MakeBgr888(Dst);
  // Points are measured at the screen's resolution, as on every canvas of the program.
  const int dpmX = Dst.dotsPerMeterX(), dpmY = Dst.dotsPerMeterY();
  const int screenDpm = int(std::nearbyint(ScreenPixelsPerInch() / 0.0254));
  Dst.setDotsPerMeterX(screenDpm);
  Dst.setDotsPerMeterY(screenDpm);
  {
    QPainter painter(&Dst);
    QFont font = painter.font();
    font.setPointSize(size.FontSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(QRect(0, size.CaptionTop, std::max(Dst.width(), 1), 4 * size.CaptionLine + 1),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
  }
  Dst.setDotsPerMeterX(dpmX);
  Dst.setDotsPerMeterY(dpmY);
}

// ---- logical canvas -----------------------------------------------------------------------------

void TLogicalCanvas::Outline(const QPoint& a, const QPoint& b) {
  // Each side leaves out its last pixel, the next side's first, so that every pixel of the
  // outline is drawn once (what matters in XOR mode).
  const QPoint corners[] = {a, {b.x(), a.y()}, b, {a.x(), b.y()}, a};
  for (int i = 0; i < 4; ++i) {
    const QPoint from = corners[i], to = corners[i + 1];
    if (from == to) continue;
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()),
                      (to.y() > from.y()) - (to.y() < from.y()));
    Canvas->drawLine(from, to - step);
  }
}

void TLogicalCanvas::Rectangle(const QPoint& a, const QPoint& b) {
  // The outline of the pixels a to b - (1, 1), filled with the brush.
  Canvas->drawRect(QRect(a, b - QPoint(1, 1)).normalized());
}

void TLogicalCanvas::DrawPage(long double X1, long double Y1, long double X2, long double Y2,
                              long double PenWidth) {
  const QPoint a = Converter->LogicalToDevice(X1, Y1);
  const QPoint b = Converter->LogicalToDevice(X2, Y2);
  QPen pen = Canvas->pen();
  pen.setWidth(Converter->LengthToDevice(PenWidth));
  Canvas->setPen(pen);
  Rectangle(a - QPoint(1, 1), b + QPoint(1, 1));
  pen.setWidth(2);
  Canvas->setPen(pen);
  Canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
  Rectangle(a, b);
}

void TLogicalCanvas::FrameRect(long double X1, long double Y1, long double X2, long double Y2,
                               long double) {
  Outline(Converter->LogicalToDevice(X1, Y1), Converter->LogicalToDevice(X2, Y2));
}

void TLogicalCanvas::PageBorder(long double X1, long double Y1, long double X2, long double Y2,
                                long double) {
  QPen pen = Canvas->pen();
  pen.setColor(ColorFromTColor(0x808080));
  Canvas->setPen(pen);
  FrameRect(X1, Y1, X2, Y2);
}

void TLogicalCanvas::VertexHandle(long double X, long double Y) {
  const QPoint c = Converter->LogicalToDevice(X, Y);
  Outline(c - QPoint(3, 3), c + QPoint(3, 3));
}

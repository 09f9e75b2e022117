#include "ImageContaner.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <utility>

#include "uApplication.h"
#include "uPageFile.h"

namespace {

// The pen and brush both page views paint with.
void SetViewPen(QPainter& painter) {
  painter.setFont(QFont("Arial"));
  painter.setPen(ColorFromTColor(0x954F00));
  painter.setBrush(Qt::NoBrush);  // brush $F8EDE2, style clear
}

QImage WhitePart(const QSize& size) {
  QImage image(size, QImage::Format_BGR888);
  image.fill(Qt::white);
  return image;
}

// The part of a display placed at Origin that lies in the client, in display pixels.
QRect ShownPart(const QPoint& Origin, const QSize& Size, const QRect& Client) {
  return (QRect(Origin, Size) & Client).translated(-Origin);
}

void AddSums(TChannelSums& sums, const QImage& part) {  // part: 24-bit
  for (int y = 0; y < part.height(); ++y) {
    const uchar* p = part.constScanLine(y);
    uint32_t row[3] = {0, 0, 0};
    for (int x = 0; x < part.width(); ++x, p += 3)
      for (int c = 0; c < 3; ++c) row[c] += p[c];
    for (int c = 0; c < 3; ++c) sums[size_t(c)] += row[c];
  }
}

// Display pixels of the rows (or columns) of a part taken from the picture's.
template <int Bpp>
void SampleRows(QImage& tile, const QImage& picture, const QRect& u,
                const std::vector<int32_t>& columns, const std::vector<int32_t>& rows) {
  const int32_t* column = columns.data() + u.left();
  for (int y = 0; y < u.height(); ++y) {
    uchar* d = tile.scanLine(y);
    const int32_t row = rows[size_t(u.top() + y)];
    if (y > 0 && row == rows[size_t(u.top() + y - 1)]) {  // an enlarged row repeats
      std::copy_n(tile.constScanLine(y - 1), 3 * u.width(), d);
      continue;
    }
    const uchar* src = picture.constScanLine(row);
    for (int x = 0; x < u.width(); ++x, d += 3) {
      const uchar* s = src + Bpp * column[x];
      if constexpr (Bpp == 1) {
        d[0] = d[1] = d[2] = s[0];
      } else {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
  }
}

// An image of one bit or eight bits per pixel with a grey palette as 8-bit grey (Qt converts
// them through 32 bits).
QImage GreyOfIndexed(const QImage& image) {
  QImage grey(image.size(), QImage::Format_Grayscale8);
  const QList<QRgb> palette = image.colorTable();
  uchar level[256];
  for (int i = 0; i < 256; ++i) level[i] = uchar(i < palette.size() ? qRed(palette[i]) : 0);
  const bool msbFirst = image.format() == QImage::Format_Mono;
  std::array<std::array<uchar, 8>, 256> byteLevels{};
  for (int v = 0; v < 256; ++v)
    for (int k = 0; k < 8; ++k)
      byteLevels[size_t(v)][size_t(k)] = level[(v >> (msbFirst ? 7 - k : k)) & 1];
  for (int y = 0; y < image.height(); ++y) {
    const uchar* s = image.constScanLine(y);
    uchar* d = grey.scanLine(y);
    if (image.depth() == 8) {
      for (int x = 0; x < image.width(); ++x) d[x] = level[s[x]];
      continue;
    }
    // Eight pixels a byte, looked up whole.
    const int whole = image.width() / 8;
    for (int b = 0; b < whole; ++b, d += 8) std::copy_n(byteLevels[s[b]].data(), 8, d);
    for (int x = 8 * whole; x < image.width(); ++x) *d++ = byteLevels[s[x >> 3]][size_t(x & 7)];
  }
  return grey;
}

// Each target index's source index when source pixels are shown on target pixels (at least as
// many): the source pixel under the target pixel's centre, a centre on the border between two
// taking the first (as Qt's scaled drawing does).
std::vector<int32_t> SourceIndexes(int32_t target, int32_t source) {
  std::vector<int32_t> index(size_t(std::max(target, 0)));
  for (int32_t i = 0; i < target; ++i)
    index[size_t(i)] = int32_t(((2 * int64_t(i) + 1) * source - 1) / (2 * int64_t(target)));
  return index;
}

}  // namespace

// ---- TPagePicture -----------------------------------------------------------------------------

void TPagePicture::SetWhite(int32_t AWidth, int32_t AHeight) {
  Picture = QImage();
  Columns.clear();
  Rows.clear();
  Width = std::max(AWidth, 0);
  Height = std::max(AHeight, 0);
  Turns = 0;
  ++FGeneration;
}

void TPagePicture::Load(const QString& FileName, int32_t PageIndex, int32_t AWidth, int32_t AHeight,
                        TDecodedPage* Decoded) {
  SetWhite(AWidth, AHeight);
  if (Width == 0 || Height == 0 || !LoadSource(FileName, PageIndex, Decoded)) return;
  if (Width < Source.width() || Height < Source.height()) {
    // A page shown smaller than its image is area-averaged, so that thin strokes of printed
    // text are not dropped between sampled pixels; Qt scales 32-bit pixels fastest.
    Picture = Source.convertToFormat(QImage::Format_RGB32)
                  .scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  } else {
    Picture = Source;
  }
  Columns = SourceIndexes(Width, Picture.width());
  Rows = SourceIndexes(Height, Picture.height());
}

bool TPagePicture::LoadSource(const QString& FileName, int32_t PageIndex, TDecodedPage* Decoded) {
  const QFileInfo file(FileName);
  const QDateTime modified = file.lastModified();
  const qint64 bytes = file.size();
  if (!Source.isNull() && FileName == SourceFile && PageIndex == SourcePage &&
      modified == SourceModified && bytes == SourceBytes)
    return true;
  Source = QImage();  // one page at a time
  SourceFile.clear();
  TImageFileInfo info;
  QImage image =
      Decoded ? PageImage(info, std::move(*Decoded)) : DecodePageImage(info, FileName, PageIndex);
  if (image.isNull()) return false;
  // Drawn from 8-bit grey, 24-bit or 32-bit pixels.
  switch (image.format()) {
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
      break;
    case QImage::Format_Grayscale8:
      break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
      image = image.allGray() ? GreyOfIndexed(image) : image.convertToFormat(QImage::Format_BGR888);
      break;
    default:
      image = image.convertToFormat(QImage::Format_RGB32);
  }
  Source = std::move(image);
  SourceFile = FileName;
  SourcePage = PageIndex;
  SourceModified = modified;
  SourceBytes = bytes;
  return true;
}

void TPagePicture::Turn(int32_t Angle) {
  const int32_t quarter = (Angle / 90) % 4;
  if (quarter == 0) return;
  Turns = (Turns + quarter + 4) % 4;
  ++FGeneration;
}

QSize TPagePicture::Size() const {
  return Turns % 2 == 0 ? QSize(Width, Height) : QSize(Height, Width);
}

QRect TPagePicture::Unturned(const QRect& Rect) const {
  QRect r = Rect;
  QSize size = Size();  // of the display that r lies in
  for (int32_t k = 0; k < Turns; ++k) {
    // A counter-clockwise turn took pixel (x, y) of a display w pixels wide to (y, w - 1 - x);
    // the turned display is w pixels high.
    const int32_t w = size.height();
    r = QRect(QPoint(w - 1 - r.bottom(), r.left()), QPoint(w - 1 - r.top(), r.right()));
    size.transpose();
  }
  return r;
}

QImage TPagePicture::Part(const QRect& Rect) const {
  if (Rect.isEmpty()) return QImage();
  const QRect u = Unturned(Rect);
  QImage tile(u.size(), QImage::Format_BGR888);
  switch (Picture.isNull() ? 0 : Picture.depth()) {
    case 8:
      SampleRows<1>(tile, Picture, u, Columns, Rows);
      break;
    case 24:
      SampleRows<3>(tile, Picture, u, Columns, Rows);
      break;
    case 32:
      SampleRows<4>(tile, Picture, u, Columns, Rows);
      break;
    default:
      tile.fill(Qt::white);
  }
  TDrawCurrentImage().RotateBitmap(tile, 90 * Turns);
  return tile;
}

std::array<uchar, 3> TPagePicture::Pixel(int32_t X, int32_t Y) const {
  const QPoint u = Unturned(QRect(X, Y, 1, 1)).topLeft();
  if (Picture.isNull()) return {255, 255, 255};
  const int bpp = Picture.depth() / 8;
  const uchar* s = Picture.constScanLine(Rows[size_t(u.y())]) + bpp * Columns[size_t(u.x())];
  return bpp == 1 ? std::array<uchar, 3>{s[0], s[0], s[0]} : std::array<uchar, 3>{s[0], s[1], s[2]};
}

TChannelSums TPagePicture::Sums(const QRect& Rect) const {
  TChannelSums sums{0, 0, 0};
  if (Rect.isEmpty()) return sums;
  const QRect u = Unturned(Rect);
  if (Picture.isNull()) {
    sums.fill(uint64_t(255) * uint64_t(u.width()) * uint64_t(u.height()));
    return sums;
  }
  // Each picture pixel counts as often as the display shows it.
  std::vector<uint32_t> across(size_t(Picture.width())), down(size_t(Picture.height()));
  for (int x = u.left(); x <= u.right(); ++x) ++across[size_t(Columns[size_t(x)])];
  for (int y = u.top(); y <= u.bottom(); ++y) ++down[size_t(Rows[size_t(y)])];
  const int bpp = Picture.depth() / 8;
  const int32_t first = Columns[size_t(u.left())], last = Columns[size_t(u.right())];
  for (int32_t y = Rows[size_t(u.top())]; y <= Rows[size_t(u.bottom())]; ++y) {
    if (down[size_t(y)] == 0) continue;
    const uchar* p = Picture.constScanLine(y) + bpp * first;
    uint64_t row[3] = {0, 0, 0};
    if (bpp == 1) {  // grey: one sum for the three channels
      for (int32_t x = first; x <= last; ++x) row[0] += uint64_t(across[size_t(x)]) * *p++;
      row[1] = row[2] = row[0];
    } else {
      for (int32_t x = first; x <= last; ++x, p += bpp)
        for (int c = 0; c < 3; ++c) row[c] += uint64_t(across[size_t(x)]) * p[c];
    }
    for (int c = 0; c < 3; ++c) sums[size_t(c)] += row[c] * down[size_t(y)];
  }
  return sums;
}

// ---- TImageCell -------------------------------------------------------------------------------

void TImageCell::Draw(TLogicalCanvas& Canvas, bool ShowHandles) {
  Canvas.FrameRect(Vertices[0].X, Vertices[0].Y, Vertices[1].X, Vertices[1].Y);
  TRectVisualObject::Draw(Canvas, ShowHandles);
}

// ---- TViewImageContaner -----------------------------------------------------------------------

TViewImageContaner::TViewImageContaner(QWidget* owner) : TVisualContainer(owner) {
  SetBorderStyle(TBorderStyle::bsSingle);
  resize(200, 200);
  PageWidth = 210;
  PageHeight = 297;
  Margin = 0;
  CellWidthMM = PageWidth - Margin;
  CellHeightMM = PageHeight - Margin;
  ShowHandles = true;
  Page.SetWhite(MMToPixels(210), MMToPixels(297));
  UpdateScrollBars();
  AddObject(VisualObjectClass<TImageCell>());
}

TViewImageContaner::~TViewImageContaner() {
  ClearObjects();
}

void TViewImageContaner::SetImage(int32_t Width, int32_t Height, int32_t Dpi) {
  if (Dpi <= 0) return;  // no resolution: the view keeps what it shows
  const long double w = PixelsToMillimetres(Width, Dpi);
  const long double h = PixelsToMillimetres(Height, Dpi);
  SetPageWidth(w);
  SetPageHeight(h);
  ImageWidthMM = w;
  ImageHeightMM = h;
  Page.Load(FileName, PageIndex, MMToPixels(PageWidth), MMToPixels(PageHeight));
  Look = TLook();
  CellWidthMM = PageWidth - Margin;
  CellHeightMM = PageHeight - Margin;
  if (CropRect.X1 == 0 && CropRect.Y1 == 0)
    CropRect = {0, 0, PixelsToMM(DisplaySize().width()), PixelsToMM(DisplaySize().height())};
  PlaceCropCell();
  RotateView(Rotation);
  SetCropMode(true);
}

void TViewImageContaner::PlaceCropCell() {
  auto* cell = qobject_cast<TRectVisualObject*>(CurrentObject);
  if (!cell) return;
  const long double m = PixelsToMM(Margin);
  const TMMPoint v0{CropRect.X0 + m, CropRect.Y0 + m};
  const long double minX = v0.X + cell->MinSize, minY = v0.Y + cell->MinSize;
  const long double x1 = CropRect.X1 - m, y1 = CropRect.Y1 - m;
  // Set wholly, so that the result does not depend on where the cell was.
  cell->BeginUpdate();
  cell->SetVertex(0, v0);
  cell->SetVertex(1, {x1 > minX ? x1 : minX, y1 > minY ? y1 : minY});
  cell->EndUpdate();
}

void TViewImageContaner::RotateView(int32_t Angle) {
  Page.Turn(Angle);
  if (Angle == 90 || Angle == 270) std::swap(ImageWidthMM, ImageHeightMM);
  SetPageWidth(ImageWidthMM);
  SetPageHeight(ImageHeightMM);
  RefreshView();
}

void TViewImageContaner::RotateCropFrame(int32_t Angle) {
  if (!CurrentObject) return;
  const int turns = ((int(std::nearbyint(double(Angle) / 90.0)) % 4) + 4) % 4;
  TMMPoint a = CurrentObject->GetVertex(0), b = CurrentObject->GetVertex(1);
  for (int k = 1; k <= turns; ++k) {
    // S is the width of the image as it stood before this turn.
    const long double s = (k % 2 == 1) ? PageWidth : PageHeight;
    const TRectMM r{a.Y, s - b.X, b.Y, s - a.X};
    a = {r.X0, r.Y0};
    b = {r.X1, r.Y1};
  }
  // The frame keeps its size; setting both vertices at once keeps a frame that moves past its
  // old opposite corner from being held back by the minimum size.
  CurrentObject->BeginUpdate();
  CurrentObject->SetVertex(0, a);
  CurrentObject->SetVertex(1, b);
  CurrentObject->EndUpdate();
}

void TViewImageContaner::RotateLeft() {
  Page.Turn(90);
  RotateCropFrame(90);
  std::swap(ImageWidthMM, ImageHeightMM);
  SetPageWidth(ImageWidthMM);
  SetPageHeight(ImageHeightMM);
  RefreshView();
}

void TViewImageContaner::RotateRight() {
  Page.Turn(270);
  RotateCropFrame(270);
  std::swap(ImageWidthMM, ImageHeightMM);
  SetPageWidth(ImageWidthMM);
  SetPageHeight(ImageHeightMM);
  RefreshView();
}

void TViewImageContaner::RefreshView() {
  int32_t x0, x1, y0, y1;
  if (CurrentObject) {
    TMMPoint c0, c1, c2;
    CurrentObject->GetCorner(0, c0);
    CurrentObject->GetCorner(1, c1);
    CurrentObject->GetCorner(2, c2);
    x0 = MMToPixels(c0.X);
    x1 = MMToPixels(c1.X);
    y0 = MMToPixels(c0.Y);
    y1 = MMToPixels(c2.Y);
  } else {
    x0 = y0 = MMToPixels(0);
    x1 = MMToPixels(PageWidth);
    y1 = MMToPixels(PageHeight);
  }
  // Shading, then the watermark, then brightness and contrast on the watermarked frame: the
  // paint applies them in this order to the part it shows.
  Look = {.Adjusted = true,
          .Blank = false,
          .X0 = x0,
          .X1 = x1,
          .Y0 = y0,
          .Y1 = y1,
          .White = ShowOnlyImage,
          .Watermark = WatermarkOn,
          .Transparency = Transparency,
          .Contrast = Contrast,
          .Brightness = Brightness,
          .Mode = SplitMode,
          .Tile = Look.Tile,
          .Sums = Look.Sums};
  if (WatermarkOn) {
    TDrawCurrentImage().DrawMarkTile(WatermarkWork, MarkSize, MarkColor, MarkKind, Zoom);
    Look.Tile = WatermarkWork;
  }
  // The pivot of the contrast is the mean over the whole frame; it does not change with the
  // brightness or the contrast.
  if ((Contrast != 0 || Brightness != 0) && SplitMode >= 2 && SplitMode <= 4) {
    TSumsKey key{Page.Generation(), x0, x1, y0, y1, ShowOnlyImage, WatermarkOn, 0, 0, 0, 0, 0};
    if (WatermarkOn) {
      key.MarkSize = MarkSize;
      key.MarkColor = MarkColor;
      key.MarkKind = MarkKind;
      key.Transparency = Transparency;
      key.Zoom = Zoom;
    }
    if (!SumsKnown || !(key == SumsKey)) {
      Look.Sums = FrameSums();
      SumsKey = key;
      SumsKnown = true;
    }
  }
  viewport()->update();
}

QImage TViewImageContaner::MarkedPart(const QRect& Rect) const {
  if (Look.Blank) return WhitePart(Rect.size());
  QImage part = Page.Part(Rect);
  if (!Look.Adjusted) return part;
  const TPagePart where{Rect.x(), Rect.y(), DisplaySize().width(), DisplaySize().height()};
  ShadeOutsidePart(part, where, Look.X0, Look.X1, Look.Y0, Look.Y1, Look.White);
  if (Look.Watermark)
    DrawWatermarkPart(part, where, Look.Tile, Look.X0, Look.X1, Look.Y0, Look.Y1,
                      Look.Transparency);
  return part;
}

QImage TViewImageContaner::DisplayPart(const QRect& Rect) const {
  QImage part = MarkedPart(Rect);
  if (Look.Adjusted && !Look.Blank) {
    const TPagePart where{Rect.x(), Rect.y(), DisplaySize().width(), DisplaySize().height()};
    BrightnessContrastPart(part, where, Look.X0, Look.X1, Look.Y0, Look.Y1, Look.Contrast,
                           Look.Brightness, Look.Mode, Look.Sums);
  }
  return part;
}

TChannelSums TViewImageContaner::FrameSums() const {
  TChannelSums sums{0, 0, 0};
  const int32_t w = DisplaySize().width(), h = DisplaySize().height();
  const int32_t x0 = std::clamp(Look.X0, 0, w), x1 = std::clamp(Look.X1, 0, w);
  const int32_t y0 = std::clamp(Look.Y0, 0, h), y1 = std::clamp(Look.Y1, 0, h);
  if (x1 <= x0 || y1 <= y0) return sums;
  const QRect frame(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
  // What the shading keeps (columns X0 + 1 .. X1 - 1 and rows Y0 .. Y1 - 2, X1 and Y1 limited
  // to the last column and row) shows the page with the watermark's lines; the thin rest of
  // the frame is made as it is painted.
  const QRect kept = QRect(QPoint(Look.X0 + 1, Look.Y0),
                           QPoint(std::min(Look.X1, w - 1) - 1, std::min(Look.Y1, h - 1) - 2)) &
                     frame;
  for (const QRect& strip : QRegion(frame).subtracted(QRegion(kept)))
    AddSums(sums, MarkedPart(strip));
  if (kept.isEmpty()) return sums;
  const TChannelSums page = Page.Sums(kept);
  for (int c = 0; c < 3; ++c) sums[size_t(c)] += page[size_t(c)];
  const QImage& tile = Look.Tile;
  const int32_t e = tile.width(), bw = x1 - x0, bh = y1 - y0;
  if (!Look.Watermark || e == 0 || bw <= 1 || bh <= 1) return sums;
  // The lines change the pixels they cover (as DrawWatermarkPart places them).
  std::vector<std::vector<int32_t>> lines(static_cast<size_t>(e));
  for (int32_t ty = 0; ty < e; ++ty) {
    const uchar* t = tile.constScanLine(ty);
    for (int32_t tx = 0; tx < e; ++tx, t += 3)
      if (!(t[0] == 255 && t[1] == 255 && t[2] == 255)) lines[size_t(ty)].push_back(tx);
  }
  const int32_t bx0 = std::max(3, kept.left() - x0), bx1 = std::min(bw - 3, kept.right() + 1 - x0);
  const int32_t by0 = std::max(3, kept.top() - y0), by1 = std::min(bh - 3, kept.bottom() + 1 - y0);
  int64_t change[3] = {0, 0, 0};
  for (int32_t by = by0; by < by1; ++by) {
    const std::vector<int32_t>& columns = lines[size_t(by % e)];
    const uchar* t = tile.constScanLine(by % e);
    for (int32_t start = bx0 - bx0 % e; start < bx1; start += e)
      for (const int32_t tx : columns) {
        const int32_t bx = start + tx;
        if (bx < bx0 || bx >= bx1) continue;
        const std::array<uchar, 3> p = Page.Pixel(x0 + bx, y0 + by);
        const std::array<int, 3> b = WatermarkBlend(p.data(), t + 3 * tx, Look.Transparency);
        for (int c = 0; c < 3; ++c) change[c] += b[size_t(c)] - p[size_t(c)];
      }
  }
  for (int c = 0; c < 3; ++c) sums[size_t(c)] += uint64_t(change[c]);
  return sums;
}

void TViewImageContaner::SetCropMode(bool On) {
  if (!On) {
    ClearObjects();
    CurrentObject = nullptr;
    return;
  }
  if (!Objects.empty()) return;
  Look = TLook();  // the page as it is
  AddObject(VisualObjectClass<TImageCell>());
  CurrentObject = Objects.back();
}

void TViewImageContaner::ClearView() {
  Look.Blank = true;
  viewport()->update();
}

void TViewImageContaner::mouseReleaseEvent(QMouseEvent* event) {
  TVisualContainer::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  RunGuarded([this] {
    RefreshView();
    if (OnChangePosVertex) OnChangePosVertex(this, SelectedIndex);
  });
}

void TViewImageContaner::keyPressEvent(QKeyEvent* event) {
  // Neither Delete nor the navigation keys act on the page view.
  event->accept();
}

void TViewImageContaner::Paint(QPainter& Painter) {
  Painter.fillRect(viewport()->rect(), Qt::white);
  TLogicalCanvas canvas(&Painter, this);
  SetViewPen(Painter);
  if (!Objects.empty()) {
    const QPoint origin = LogicalToDevice(0, 0);
    const QRect part = ShownPart(origin, DisplaySize(), viewport()->rect());
    if (!part.isEmpty()) Painter.drawImage(origin + part.topLeft(), DisplayPart(part));
  }
  Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  if (ShowBorder) canvas.PageBorder(0, 0, PageWidth, PageHeight);
  for (int32_t i = 0; i < ObjectCount(); ++i) {
    Painter.setPen(palette().color(QPalette::Highlight));
    Objects[size_t(i)]->Draw(canvas, true);
  }
}

// ---- TViewAssemblyImageContaner ---------------------------------------------------------------

TViewAssemblyImageContaner::TViewAssemblyImageContaner(QWidget* owner) : TVisualContainer(owner) {
  SetBorderStyle(TBorderStyle::bsSingle);
  resize(200, 200);
  ShowBorder = true;
  PageWidth = 210;
  PageHeight = 297;
  Margin = 2;
  CellWidthMM = 208;
  CellHeightMM = 295;
  ShowHandles = false;
  Page.Load(FileName, 0, MMToPixels(PageWidth), MMToPixels(PageHeight));
  UpdateScrollBars();
}

void TViewAssemblyImageContaner::SetZoom(long double Percent) {
  TVisualContainer::SetZoom(Percent);
  Page.Load(FileName, 0, MMToPixels(PageWidth), MMToPixels(PageHeight));
}

void TViewAssemblyImageContaner::LoadAssembledFile() {
  // One decode tells whether the file can be loaded, gives its size and is drawn.
  TDecodedPage page = DecodePageFile(FileName, 0, true);
  if (!page.Decoded()) return;
  TMMPoint size{PageWidth, PageHeight};
  TDrawCurrentImage::PageSizeMM(size, page);
  SetPageWidth(size.X);
  SetPageHeight(size.Y);
  CellWidthMM = size.X;
  CellHeightMM = size.Y;
  const bool decodedPage = PageIndex == 0 || page.Format != FIF_TIFF;
  Page.Load(FileName, PageIndex, MMToPixels(PageWidth), MMToPixels(PageHeight),
            decodedPage ? &page : nullptr);
}

void TViewAssemblyImageContaner::ClearAssemblyView() {
  Page.SetWhite(Page.Size().width(), Page.Size().height());
  viewport()->update();
}

void TViewAssemblyImageContaner::Paint(QPainter& Painter) {
  Painter.fillRect(viewport()->rect(), Qt::white);
  TLogicalCanvas canvas(&Painter, this);
  SetViewPen(Painter);
  const QPoint origin = LogicalToDevice(0, 0);
  const QRect part = ShownPart(origin, Page.Size(), viewport()->rect());
  if (!part.isEmpty()) Painter.drawImage(origin + part.topLeft(), Page.Part(part));
  Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  if (ShowBorder) canvas.PageBorder(0, 0, PageWidth, PageHeight);
}

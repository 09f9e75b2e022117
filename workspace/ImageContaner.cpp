#include "ImageContaner.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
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

QImage WhiteBitmap(int32_t width, int32_t height) {
  QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

}  // namespace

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
  DisplayBitmap = WhiteBitmap(MMToPixels(210), MMToPixels(297));
  SourceBitmap = DisplayBitmap;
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
  DisplayBitmap = WhiteBitmap(MMToPixels(PageWidth), MMToPixels(PageHeight));
  TImageFileInfo info;
  TDrawCurrentImage().RenderFileToBitmap(info, DisplayBitmap.width(), DisplayBitmap.height(),
                                         DisplayBitmap, FileName, PageIndex);
  SourceBitmap = DisplayBitmap;
  CellWidthMM = PageWidth - Margin;
  CellHeightMM = PageHeight - Margin;
  if (CropRect.X1 == 0 && CropRect.Y1 == 0)
    CropRect = {0, 0, PixelsToMM(DisplayBitmap.width()), PixelsToMM(DisplayBitmap.height())};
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
  TDrawCurrentImage().RotateBitmap(SourceBitmap, Angle);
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
  TDrawCurrentImage().RotateBitmap(SourceBitmap, 90);
  RotateCropFrame(90);
  std::swap(ImageWidthMM, ImageHeightMM);
  SetPageWidth(ImageWidthMM);
  SetPageHeight(ImageHeightMM);
  RefreshView();
}

void TViewImageContaner::RotateRight() {
  TDrawCurrentImage().RotateBitmap(SourceBitmap, 270);
  RotateCropFrame(270);
  std::swap(ImageWidthMM, ImageHeightMM);
  SetPageWidth(ImageWidthMM);
  SetPageHeight(ImageHeightMM);
  RefreshView();
}

void TViewImageContaner::RefreshView() {
  DisplayBitmap = SourceBitmap;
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
  const TDrawCurrentImage draw;
  draw.ShadeOutside(DisplayBitmap, x0, x1, y0, y1, ShowOnlyImage);
  draw.DrawWatermark(DisplayBitmap, WatermarkWork, x0, x1, y0, y1, Zoom, MarkSize, MarkColor,
                     MarkKind, WatermarkOn, Transparency);
  draw.BrightnessContrast(DisplayBitmap, x0, x1, y0, y1, Contrast, Brightness, SplitMode);
  viewport()->update();
}

void TViewImageContaner::SetCropMode(bool On) {
  if (!On) {
    ClearObjects();
    CurrentObject = nullptr;
    return;
  }
  if (!Objects.empty()) return;
  DisplayBitmap = SourceBitmap;
  AddObject(VisualObjectClass<TImageCell>());
  CurrentObject = Objects.back();
}

void TViewImageContaner::ClearView() {
  DisplayBitmap.fill(Qt::white);
  viewport()->update();
}

void TViewImageContaner::mouseReleaseEvent(QMouseEvent* event) {
  TVisualContainer::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  RunGuarded([this] {
    DisplayBitmap = SourceBitmap;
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
  if (!Objects.empty()) Painter.drawImage(LogicalToDevice(0, 0), DisplayBitmap);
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
  DisplayBitmap = WhiteBitmap(MMToPixels(PageWidth), MMToPixels(PageHeight));
  TImageFileInfo info;
  TDrawCurrentImage().RenderFileToBitmap(info, DisplayBitmap.width(), DisplayBitmap.height(),
                                         DisplayBitmap, FileName, 0);
  SourceBitmap = DisplayBitmap;
  UpdateScrollBars();
}

void TViewAssemblyImageContaner::SetZoom(long double Percent) {
  TVisualContainer::SetZoom(Percent);
  DisplayBitmap = WhiteBitmap(MMToPixels(PageWidth), MMToPixels(PageHeight));
  TImageFileInfo info;
  TDrawCurrentImage().RenderFileToBitmap(info, DisplayBitmap.width(), DisplayBitmap.height(),
                                         DisplayBitmap, FileName, 0);
  SourceBitmap = DisplayBitmap;
}

void TViewAssemblyImageContaner::LoadAssembledFile() {
  // One decode tells whether the file can be loaded, gives its size and is drawn.
  const TDecodedPage page = DecodePageFile(FileName, 0, true);
  if (page.Decoded()) {
    TMMPoint size{PageWidth, PageHeight};
    TDrawCurrentImage::PageSizeMM(size, page);
    SetPageWidth(size.X);
    SetPageHeight(size.Y);
    CellWidthMM = size.X;
    CellHeightMM = size.Y;
    DisplayBitmap = WhiteBitmap(MMToPixels(PageWidth), MMToPixels(PageHeight));
    TImageFileInfo info;
    if (PageIndex == 0 || page.Format != FIF_TIFF)
      TDrawCurrentImage::RenderPageToBitmap(info, DisplayBitmap.width(), DisplayBitmap.height(),
                                            DisplayBitmap, page);
    else
      TDrawCurrentImage().RenderFileToBitmap(info, DisplayBitmap.width(), DisplayBitmap.height(),
                                             DisplayBitmap, FileName, PageIndex);
  }
  SourceBitmap = DisplayBitmap;
}

void TViewAssemblyImageContaner::ClearAssemblyView() {
  DisplayBitmap.fill(Qt::white);
  viewport()->update();
}

void TViewAssemblyImageContaner::Paint(QPainter& Painter) {
  Painter.fillRect(viewport()->rect(), Qt::white);
  TLogicalCanvas canvas(&Painter, this);
  SetViewPen(Painter);
  Painter.drawImage(LogicalToDevice(0, 0), DisplayBitmap);
  Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  if (ShowBorder) canvas.PageBorder(0, 0, PageWidth, PageHeight);
}

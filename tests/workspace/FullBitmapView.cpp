/*
 * Builds the page view's picture in one pass. FullBitmapDisplay renders the file's page at the
 * view's scale onto white and rotates it, then hands it to FullBitmapRefresh. FullBitmapRefresh
 * copies that page and shades, watermarks and adjusts it within the box of the current object's
 * corners. FullBitmapClient then paints the finished display into a viewport-sized image, drawing
 * the border and objects over it in XOR. Display must therefore be built before Client uses it.
 */
#include "FullBitmapView.h"

#include <QPainter>

#include "CustomTypes.h"

QImage FullBitmapDisplay(const TViewImageContaner& View, int32_t Width, int32_t Height,
                         int32_t Dpi) {
  const TDrawCurrentImage ops;
  // The page size goes from pixels to millimetres at Dpi, then to pixels at the view's scale.
  // Negative results are clamped to zero.
  QImage page(std::max(View.MMToPixels(PixelsToMillimetres(Width, Dpi)), 0),
              std::max(View.MMToPixels(PixelsToMillimetres(Height, Dpi)), 0), QImage::Format_RGB32);
  page.fill(Qt::white);
  TImageFileInfo info;
  ops.RenderFileToBitmap(info, page.width(), page.height(), page, View.FileName, View.PageIndex);
  ops.RotateBitmap(page, View.Rotation);
  QImage display;
  FullBitmapRefresh(View, page, display);
  return display;
}

void FullBitmapRefresh(const TViewImageContaner& View, const QImage& Unadjusted, QImage& Display) {
  const TDrawCurrentImage ops;
  // Each refresh starts again from the unadjusted page, so the adjustments never pile up on one
  // another.
  Display = Unadjusted;
  TMMPoint c0, c1, c2;
  View.CurrentObject->GetCorner(0, c0);
  View.CurrentObject->GetCorner(1, c1);
  View.CurrentObject->GetCorner(2, c2);
  // The x bounds come from corners 0 and 1 and the y bounds from corners 0 and 2. Shading,
  // watermark and brightness/contrast all use this box.
  const int32_t x0 = View.MMToPixels(c0.X), x1 = View.MMToPixels(c1.X);
  const int32_t y0 = View.MMToPixels(c0.Y), y1 = View.MMToPixels(c2.Y);
  ops.ShadeOutside(Display, x0, x1, y0, y1, View.ShowOnlyImage);
  QImage work;
  ops.DrawWatermark(Display, work, x0, x1, y0, y1, View.Zoom, View.MarkSize, View.MarkColor,
                    View.MarkKind, View.WatermarkOn, View.Transparency);
  ops.BrightnessContrast(Display, x0, x1, y0, y1, View.Contrast, View.Brightness, View.SplitMode);
}

QImage FullBitmapClient(TViewImageContaner& View, const QImage& Display, QImage::Format Format) {
  QImage client(View.viewport()->size(), Format);
  QPainter painter(&client);
  painter.fillRect(client.rect(), Qt::white);
  TLogicalCanvas canvas(&painter, &View);
  painter.setFont(QFont("Arial"));
  painter.setPen(ColorFromTColor(0x954F00));
  painter.setBrush(Qt::NoBrush);
  painter.drawImage(View.LogicalToDevice(0, 0), Display);
  // From here on, every stroke XORs with the pixels beneath it, so the border and object frames
  // stay visible on both light and dark parts of the page.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  if (View.ShowBorder) canvas.PageBorder(0, 0, View.PageWidth, View.PageHeight);
  for (int32_t i = 0; i < View.ObjectCount(); ++i) {
    painter.setPen(View.palette().color(QPalette::Highlight));
    View.GetObject(i)->Draw(canvas, true);
  }
  return client;
}

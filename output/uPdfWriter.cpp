#include "uPdfWriter.h"

#include <QFile>
#include <cstring>

#include "FreeImageQt.h"

namespace {

int Luminance(const RGBQUAD& c) {
  return c.rgbRed * 299 + c.rgbGreen * 587 + c.rgbBlue * 114;
}

bool IsGrey(const RGBQUAD& c) {
  return c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue;
}

// A two-colour palette of pure black and pure white, in either order.
bool IsBlackAndWhite(const RGBQUAD* palette) {
  const RGBQUAD& a = palette[0];
  const RGBQUAD& b = palette[1];
  auto black = [](const RGBQUAD& c) { return IsGrey(c) && c.rgbRed == 0; };
  auto white = [](const RGBQUAD& c) { return IsGrey(c) && c.rgbRed == 255; };
  return (black(a) && white(b)) || (white(a) && black(b));
}

// The bitmap's rows from the top, each made into rowBytes bytes by convert(row, out).
template <class F>
QByteArray TopDownRows(FIBITMAP* dib, qsizetype rowBytes, F convert) {
  const unsigned h = FreeImage_GetHeight(dib);
  QByteArray bytes(rowBytes * h, Qt::Uninitialized);
  for (unsigned y = 0; y < h; ++y)
    convert(FreeImage_GetScanLine(dib, int(h - 1 - y)), bytes.data() + qsizetype(y) * rowBytes);
  return bytes;
}

// The page itself when it has bpp bits a pixel, else its conversion (kept in holder; null when
// the conversion failed).
FIBITMAP* AtDepth(FIBITMAP* page, unsigned bpp, FIBITMAP* (*convert)(FIBITMAP*),
                  TFreeImageBitmap& holder) {
  if (FreeImage_GetBPP(page) == bpp) return page;
  holder.reset(convert(page));
  return holder.get();
}

const HPDF_BYTE* Bytes(const QByteArray& data) {
  return reinterpret_cast<const HPDF_BYTE*>(data.constData());
}

}  // namespace

TPdfWriter::TPdfWriter() {
  FDoc = HPDF_New(&TPdfWriter::OnError, this);
  if (!FDoc) throw EPdfWriterError("The PDF writer could not create a document");
  Check(HPDF_SetCompressionMode(FDoc, HPDF_COMP_ALL) == HPDF_OK, "set the compression");
}

TPdfWriter::~TPdfWriter() {
  if (FDoc) HPDF_Free(FDoc);
}

void HPDF_STDCALL TPdfWriter::OnError(HPDF_STATUS error, HPDF_STATUS detail, void* self) {
  auto* doc = static_cast<TPdfWriter*>(self);
  if (doc->FError == 0) {
    doc->FError = error;
    doc->FDetail = detail;
  }
}

void TPdfWriter::Check(bool ok, const char* what) {
  if (ok && FError == 0) return;
  throw EPdfWriterError(QString("The PDF writer could not %1 (error 0x%2, detail %3)")
                            .arg(what)
                            .arg(qulonglong(FError), 4, 16, QLatin1Char('0'))
                            .arg(qulonglong(FDetail)));
}

void TPdfWriter::AddPage(HPDF_Image image, int width, int height) {
  Check(image != nullptr, "take the picture");
  HPDF_Page page = HPDF_AddPage(FDoc);
  Check(page != nullptr, "add a page");
  Check(HPDF_Page_SetWidth(page, HPDF_REAL(width)) == HPDF_OK, "set the page width");
  Check(HPDF_Page_SetHeight(page, HPDF_REAL(height)) == HPDF_OK, "set the page height");
  Check(HPDF_Page_DrawImage(page, image, 0, 0, HPDF_REAL(width), HPDF_REAL(height)) == HPDF_OK,
        "draw the picture");
}

void TPdfWriter::AddJpegPage(const TJpegPicture& picture) {
  HPDF_Image image =
      HPDF_LoadJpegImageFromMem(FDoc, reinterpret_cast<const HPDF_BYTE*>(picture.Bytes.constData()),
                                HPDF_UINT(picture.Bytes.size()));
  AddPage(image, picture.Width, picture.Height);
}

void TPdfWriter::AddLosslessPage(FIBITMAP* page) {
  Check(page != nullptr, "read the page");
  const unsigned w = FreeImage_GetWidth(page);
  const unsigned h = FreeImage_GetHeight(page);
  const unsigned bpp = FreeImage_GetBPP(page);
  const RGBQUAD* palette = FreeImage_GetPalette(page);
  HPDF_Image image = nullptr;

  if (bpp == 1 && palette && IsBlackAndWhite(palette)) {
    // 1 for black, the fax convention the G4 encoder expects.
    const unsigned lineBytes = (w + 7) / 8;
    const bool zeroIsBlack = Luminance(palette[0]) < Luminance(palette[1]);
    const QByteArray bits = TopDownRows(page, lineBytes, [&](const BYTE* row, char* out) {
      for (unsigned x = 0; x < lineBytes; ++x) out[x] = char(zeroIsBlack ? ~row[x] : row[x]);
    });
    image = HPDF_Image_LoadRaw1BitImageFromMem(FDoc, Bytes(bits), w, h, lineBytes, HPDF_FALSE,
                                               HPDF_TRUE);
  } else if (bpp <= 8 && HasGreyPalette(page)) {
    TFreeImageBitmap expanded;
    FIBITMAP* indexed = AtDepth(page, 8, FreeImage_ConvertTo8Bits, expanded);
    Check(indexed != nullptr, "expand the page to 8 bits");
    const RGBQUAD* greys = FreeImage_GetPalette(indexed);
    const QByteArray grey = TopDownRows(indexed, w, [&](const BYTE* row, char* out) {
      for (unsigned x = 0; x < w; ++x) out[x] = char(greys[row[x]].rgbRed);
    });
    image = HPDF_LoadRawImageFromMem(FDoc, Bytes(grey), w, h, HPDF_CS_DEVICE_GRAY, 8);
  } else {
    TFreeImageBitmap converted;
    FIBITMAP* bgr = AtDepth(page, 24, FreeImage_ConvertTo24Bits, converted);
    Check(bgr != nullptr, "convert the page to 24 bits");
    const QByteArray rgb = TopDownRows(bgr, qsizetype(w) * 3, [&](const BYTE* row, char* out) {
      for (unsigned x = 0; x < w; ++x) {
        out[3 * x] = char(row[3 * x + FI_RGBA_RED]);
        out[3 * x + 1] = char(row[3 * x + FI_RGBA_GREEN]);
        out[3 * x + 2] = char(row[3 * x + FI_RGBA_BLUE]);
      }
    });
    image = HPDF_LoadRawImageFromMem(FDoc, Bytes(rgb), w, h, HPDF_CS_DEVICE_RGB, 8);
  }
  AddPage(image, int(w), int(h));
}

void TPdfWriter::SaveToFile(const QString& path) {
  Check(HPDF_SaveToFile(FDoc, QFile::encodeName(path).constData()) == HPDF_OK, "write the file");
}

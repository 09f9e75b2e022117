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

bool IsGreyPalette(const RGBQUAD* palette, unsigned colours) {
  for (unsigned i = 0; i < colours; ++i)
    if (!IsGrey(palette[i])) return false;
  return true;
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
  ++FPages;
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
    // Rows top-down with 1 for black, the fax convention the G4 encoder expects.
    const unsigned lineBytes = (w + 7) / 8;
    const bool zeroIsBlack = Luminance(palette[0]) < Luminance(palette[1]);
    QByteArray bits(qsizetype(lineBytes) * h, Qt::Uninitialized);
    for (unsigned y = 0; y < h; ++y) {
      const BYTE* row = FreeImage_GetScanLine(page, int(h - 1 - y));
      char* out = bits.data() + qsizetype(y) * lineBytes;
      for (unsigned x = 0; x < lineBytes; ++x) out[x] = char(zeroIsBlack ? ~row[x] : row[x]);
    }
    image = HPDF_Image_LoadRaw1BitImageFromMem(FDoc,
                                               reinterpret_cast<const HPDF_BYTE*>(bits.constData()),
                                               w, h, lineBytes, HPDF_FALSE, HPDF_TRUE);
  } else if (palette && bpp <= 8 && IsGreyPalette(palette, FreeImage_GetColorsUsed(page))) {
    TFreeImageBitmap expanded;
    FIBITMAP* indexed = page;
    if (bpp != 8) {
      expanded.reset(FreeImage_ConvertTo8Bits(page));
      Check(expanded != nullptr, "expand the page to 8 bits");
      indexed = expanded.get();
    }
    const RGBQUAD* greys = FreeImage_GetPalette(indexed);
    QByteArray grey(qsizetype(w) * h, Qt::Uninitialized);
    for (unsigned y = 0; y < h; ++y) {
      const BYTE* row = FreeImage_GetScanLine(indexed, int(h - 1 - y));
      char* out = grey.data() + qsizetype(y) * w;
      for (unsigned x = 0; x < w; ++x) out[x] = char(greys[row[x]].rgbRed);
    }
    image = HPDF_LoadRawImageFromMem(FDoc, reinterpret_cast<const HPDF_BYTE*>(grey.constData()), w,
                                     h, HPDF_CS_DEVICE_GRAY, 8);
  } else {
    TFreeImageBitmap converted;
    FIBITMAP* rgb = page;
    if (bpp != 24) {
      converted.reset(FreeImage_ConvertTo24Bits(page));
      Check(converted != nullptr, "convert the page to 24 bits");
      rgb = converted.get();
    }
    QByteArray bytes(qsizetype(w) * 3 * h, Qt::Uninitialized);
    for (unsigned y = 0; y < h; ++y) {
      const BYTE* row = FreeImage_GetScanLine(rgb, int(h - 1 - y));
      char* out = bytes.data() + qsizetype(y) * w * 3;
      for (unsigned x = 0; x < w; ++x) {
        out[3 * x] = char(row[3 * x + FI_RGBA_RED]);
        out[3 * x + 1] = char(row[3 * x + FI_RGBA_GREEN]);
        out[3 * x + 2] = char(row[3 * x + FI_RGBA_BLUE]);
      }
    }
    image = HPDF_LoadRawImageFromMem(FDoc, reinterpret_cast<const HPDF_BYTE*>(bytes.constData()), w,
                                     h, HPDF_CS_DEVICE_RGB, 8);
  }
  AddPage(image, int(w), int(h));
}

void TPdfWriter::SaveToFile(const QString& path) {
  Check(HPDF_SaveToFile(FDoc, QFile::encodeName(path).constData()) == HPDF_OK, "write the file");
}

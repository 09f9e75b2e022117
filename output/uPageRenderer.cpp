#include "uPageRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>

#include "CustomTypes.h"
#include "FreeImageQt.h"
#include "ProjectWorkValue.h"
#include "uDialogs.h"
#include "uDictionary.h"
#include "uPageFile.h"
#include "uSaveTarget.h"
#include "uTiffPages.h"

namespace {

constexpr long double kMillimetresPerInch = 25.4L;
constexpr uint16_t kTagPhotometric = 262;

constexpr int32_t kTiffJpegCompression = 4;

QString ResultPageName(int32_t pageNumber, const QString& ext) {
  return QString("Assembly_%1.%2").arg(pageNumber).arg(ext);
}

QString InFolder(const QString& folder, const QString& name) {
  return QDir(folder).filePath(name);
}

// A millimetre length on a page of dpi as whole pixels, rounded to nearest with ties to even.
int32_t MillimetresToPixels(long double mm, int32_t dpi) {
  return int32_t(std::nearbyint(mm / kMillimetresPerInch * dpi));
}

// Rewrites the PhotometricInterpretation entry of the TIFF in file to WhiteIsZero (see
// PatchTiffWhiteIsZero); path names the file in messages.
bool PatchWhiteIsZero(QIODevice& file, const QString& path);

// Encodes dib in the format fif (a 1-bit TIFF page made to read its 1-bits as black, so that it
// reads black on white) and writes it as the file path, every write and the closing checked. A
// page that is not whole on disk leaves no file behind and throws with the system's reason.
void WriteImage(FREE_IMAGE_FORMAT fif, FIBITMAP* dib, const QString& path, int flags,
                bool whiteIsZero = false) {
  QByteArray bytes = SaveToBytes(fif, dib, flags);
  QString reason = bytes.isEmpty() ? UiText("msgResultPageNotEncoded") : QString();
  if (reason.isEmpty() && whiteIsZero) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    try {
      if (!PatchWhiteIsZero(buffer, path)) reason = UiText("msgResultPageNoPhotometric");
    } catch (const ETiffPatchError& e) {
      reason = e.Message();
    }
  }
  if (reason.isEmpty()) reason = WriteWholeFile(path, bytes);
  if (reason.isEmpty()) return;
  QFile::remove(path);
  throw EPageRenderError(UiText("msgResultPageNotWritten").arg(path, reason));
}

// The colour depth of a TIFF or BMP page by the colour index of the options panel: 0 one bit by
// the threshold, 1 four, 2 eight, 3 twenty-four, 4 thirty-two bits. An index outside the list
// gives an empty holder: the page is written as it is.
TFreeImageBitmap ConvertByColourIndex(FIBITMAP* page, uint8_t index, int32_t threshold) {
  switch (index) {
    case 0:
      return TFreeImageBitmap(FreeImage_Threshold(page, BYTE(std::clamp(threshold, 0, 255))));
    case 1:
      return TFreeImageBitmap(FreeImage_ConvertTo4Bits(page));
    case 2:
      return TFreeImageBitmap(FreeImage_ConvertTo8Bits(page));
    case 3:
      return TFreeImageBitmap(FreeImage_ConvertTo24Bits(page));
    case 4:
      return TFreeImageBitmap(FreeImage_ConvertTo32Bits(page));
    default:
      return TFreeImageBitmap();
  }
}

// The bits a pixel of a colour index of the options panel; 0 for an index outside the list.
unsigned ColourIndexBpp(uint8_t index) {
  static constexpr std::array<unsigned, 5> bpp = {1, 4, 8, 24, 32};
  return index < bpp.size() ? bpp[index] : 0;
}

// The converted bitmap, or the page itself when there was no conversion; throws when a
// conversion was asked for and failed.
FIBITMAP* Converted(const TFreeImageBitmap& converted, FIBITMAP* page, bool asked) {
  if (converted) return converted.get();
  if (asked) throw EPageRenderError(UiText("msgResultPageNotConverted"));
  return page;
}

// The page read for a render, or why it cannot be rendered: too large, no such page, unreadable.
const TDecodedPage& CheckedSourcePage(const TSourcePage& source) {
  if (source.NoSuchPage)
    throw EPageRenderError(
        UiText("msgPageNotInFile").arg(source.FileName).arg(source.PageIndex + 1));
  const TDecodedPage& page = source.Page;
  if (page.Status == TPageStatus::TooLarge)
    throw EPageRenderError(
        UiText("msgPageFileTooLarge").arg(source.FileName).arg(page.Width).arg(page.Height));
  if (!page.Decoded()) throw EPageRenderError(UiText("msgPageFileUnreadable").arg(source.FileName));
  return page;
}

// The decoded page file as a QImage; throws when there is none.
QImage DecodedPage(const QString& FileName, FIBITMAP* dib) {
  QImage page = dib ? FreeImageToQImage(dib) : QImage();
  if (page.isNull() || page.width() == 0 || page.height() == 0)
    throw EPageRenderError(UiText("msgPageFileUnreadable").arg(FileName));
  return page;
}

// The part of a w x h page inside the frame (x0, y0)-(x1, y1) in pixels, right and bottom
// exclusive; empty when none of it is.
QRect FrameOnPage(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w, int32_t h) {
  const int32_t left = std::clamp(x0, 0, w);
  const int32_t top = std::clamp(y0, 0, h);
  return QRect(left, top, std::clamp(x1, left, w) - left, std::clamp(y1, top, h) - top);
}

// A page that is neither turned nor adjusted goes from its file to the scaling as a FreeImage
// bitmap (cut with FreeImage_Copy), without the copies into a QImage and back: the result is the
// same. Only for the depths whose copies are exact both ways; false (render untouched) otherwise.
bool ScaledWithoutCopies(TSkaloWorkValue* wv, FIBITMAP* page, const std::array<int32_t, 4>& frame,
                         int32_t SourceDpi, int32_t PageNumber, QImage& render) {
  if (wv->CurRotate != 0 || wv->GetBrightness() != 0 || wv->GetContrast() != 0) return false;
  if (!page || FreeImage_GetImageType(page) != FIT_BITMAP) return false;
  const unsigned bpp = FreeImage_GetBPP(page);
  if (bpp != 8 && bpp != 24 && bpp != 32) return false;
  const int32_t w = int32_t(FreeImage_GetWidth(page));
  const int32_t h = int32_t(FreeImage_GetHeight(page));
  const QRect cut = FrameOnPage(frame[0], frame[1], frame[2], frame[3], w, h);
  if (cut.isEmpty()) return false;  // the other path reports it
  TFreeImageBitmap cropped;
  if (cut != QRect(0, 0, w, h)) {
    cropped.reset(FreeImage_Copy(page, cut.left(), cut.top(), cut.left() + cut.width(),
                                 cut.top() + cut.height()));
    if (!cropped) return false;
  }
  ResizeFreeImageForOutput(cropped ? cropped.get() : page, render, wv->OutputDpi, SourceDpi,
                           wv->OutputPageWidth, wv->AddOrg, wv->OrgText, wv->AddPageNumber,
                           wv->PageNumberName, PageNumber);
  return true;
}

// Steps 1 to 6 of a render: the page loaded (or taken from Source when it was read ahead),
// turned, cut, adjusted and scaled for output.
QImage PreparePage(TSkaloWorkValue* wv, const QString& FileName, int32_t PageIndex, long double X0,
                   long double Y0, long double X1, long double Y1, int32_t SourceDpi,
                   int32_t PageNumber, std::optional<TSourcePage>& Source) {
  wv->FieldCrop = 0;
  const int32_t dpi = UsableResolution(SourceDpi);
  const std::array<int32_t, 4> frame = {MillimetresToPixels(X0, dpi), MillimetresToPixels(Y0, dpi),
                                        MillimetresToPixels(X1, dpi), MillimetresToPixels(Y1, dpi)};

  QImage render, page;
  {
    // The page is decoded once; its bitmap goes before the page is worked on as a QImage.
    const bool readAhead = Source && Source->FileName == FileName && Source->PageIndex == PageIndex;
    const TSourcePage source = readAhead ? std::move(*Source) : ReadSourcePage(FileName, PageIndex);
    Source.reset();
    const TDecodedPage& decoded = CheckedSourcePage(source);
    if (!ScaledWithoutCopies(wv, decoded.Bitmap(), frame, SourceDpi, PageNumber, render))
      page = DecodedPage(FileName, decoded.Bitmap());
  }
  if (!page.isNull()) {
    if (wv->CurRotate != 0) TDrawCurrentImage().RotateBitmap(page, wv->CurRotate);

    // The frame is in the coordinates of the turned page; only its part inside the image is cut.
    const QRect cut =
        FrameOnPage(frame[0], frame[1], frame[2], frame[3], page.width(), page.height());
    if (cut.isEmpty())
      throw EPageRenderError(UiText("msgCropFrameOutside").arg(PageNumber).arg(FileName));
    if (cut != page.rect())
      TDrawCurrentImage().CropBitmap(page, cut.left(), cut.left() + cut.width(), cut.top(),
                                     cut.top() + cut.height());

    TDrawCurrentImage().BrightnessContrast(page, 0, page.width(), 0, page.height(),
                                           wv->GetContrast(), wv->GetBrightness(), 4);
    TDrawCurrentImage().ResizeForOutput(std::move(page), render, wv->OutputDpi, SourceDpi,
                                        wv->OutputPageWidth, wv->AddOrg, wv->OrgText,
                                        wv->AddPageNumber, wv->PageNumberName, PageNumber);
  }
  if (render.isNull())
    throw EPageRenderError(UiText("msgPageNoSize").arg(PageNumber).arg(wv->OutputDpi));
  return render;
}

TFreeImageBitmap ToFreeImage(const QImage& render) {
  TFreeImageBitmap dib = QImageToFreeImage(render);
  if (!dib) throw EPageRenderError(UiText("msgResultPageNotHanded"));
  return dib;
}

}  // namespace

int JpegQualityFlag(int32_t jpegQuality) {
  static constexpr std::array<int, 5> flags = {JPEG_QUALITYSUPERB, JPEG_QUALITYGOOD,
                                               JPEG_QUALITYAVERAGE, JPEG_QUALITYNORMAL,
                                               JPEG_QUALITYBAD};
  return jpegQuality >= 0 && jpegQuality < int32_t(flags.size()) ? flags[size_t(jpegQuality)] : 0;
}

int TiffCompressionFlag(int32_t tiffPress) {
  static constexpr std::array<int, 5> flags = {TIFF_NONE, TIFF_CCITTFAX3, TIFF_CCITTFAX4, TIFF_LZW,
                                               TIFF_JPEG};
  return tiffPress >= 0 && tiffPress < int32_t(flags.size()) ? flags[size_t(tiffPress)] : 0;
}

uint32_t DotsPerMetreForDpi(int32_t Dpi) {
  const double dpm = std::trunc(double(Dpi) / 2.540365 * 100 + 0.5);
  return dpm > 0 ? uint32_t(dpm) : 0;
}

void SetBitmapDpi(FIBITMAP* Page, int32_t Dpi) {
  if (!Page) return;
  const uint32_t dpm = DotsPerMetreForDpi(Dpi);
  FreeImage_SetDotsPerMeterX(Page, dpm);
  FreeImage_SetDotsPerMeterY(Page, dpm);
}

TSourcePage ReadSourcePage(const QString& FileName, int32_t PageIndex) {
  TPageFile file(FileName);
  const bool tiff = file.Format() == FIF_TIFF;
  const bool noSuchPage = tiff && PageIndex >= file.PageCount() && file.PageCount() > 0;
  return TSourcePage{FileName, PageIndex,
                     noSuchPage ? TDecodedPage() : file.Decode(tiff ? PageIndex : 0), noSuchPage};
}

bool SavePageFile(TSkaloWorkValue* wv, FIBITMAP* Page, int32_t PageNumber) {
  TAssemblyParams& ap = *wv->AssemblyParams;
  QString name, ext;
  switch (ap.format_out) {
    case ofPng: {
      SetBitmapDpi(Page, wv->OutputDpi);
      ext = "png";
      name = ResultPageName(PageNumber, ext);
      WriteImage(FIF_PNG, Page, InFolder(wv->AssemblyDir, name), PNG_DEFAULT);
      break;
    }
    case ofJpeg: {
      TFreeImageBitmap converted;
      if (ap.jpeg_pix == 0) converted.reset(FreeImage_ConvertToGreyscale(Page));
      if (ap.jpeg_pix == 1) converted.reset(FreeImage_ConvertTo24Bits(Page));
      FIBITMAP* out = Converted(converted, Page, ap.jpeg_pix <= 1);
      SetBitmapDpi(out, wv->OutputDpi);
      ext = ap.jpeg_Ext == 1 ? "jpg" : "jpeg";
      name = ResultPageName(PageNumber, ext);
      WriteImage(FIF_JPEG, out, InFolder(wv->AssemblyDir, name), JpegQualityFlag(ap.jpeg_quality));
      break;
    }
    case ofTiff: {
      if (ap.tiff_press == kTiffJpegCompression && !TiffJpegAllowed(ColourIndexBpp(ap.tiff_pix))) {
        ShowMessage(UiText("msgFormatNotSupported"));
        return false;
      }
      TFreeImageBitmap converted = ConvertByColourIndex(Page, ap.tiff_pix, ap.tiff_treshold);
      FIBITMAP* out = Converted(converted, Page, ap.tiff_pix <= 4);
      // Black pixels become 1-bits; the header patch below makes the file read them as black.
      if (ap.tiff_pix == 0) FreeImage_Invert(out);
      SetBitmapDpi(out, wv->OutputDpi);
      ext = "tiff";
      name = ResultPageName(PageNumber, ext);
      const QString path = InFolder(wv->AssemblyDir, name);
      WriteImage(FIF_TIFF, out, path, TiffCompressionFlag(ap.tiff_press), ap.tiff_pix == 0);
      break;
    }
    case ofBmp: {
      TFreeImageBitmap converted = ConvertByColourIndex(Page, ap.bmp_pix, ap.bmp_treshold);
      FIBITMAP* out = Converted(converted, Page, ap.bmp_pix <= 4);
      SetBitmapDpi(out, wv->OutputDpi);
      ext = "bmp";
      name = QString("Assembly_%1_%2.bmp").arg(wv->OutputExt).arg(PageNumber);
      WriteImage(FIF_BMP, out, InFolder(wv->AssemblyDir, name), BMP_DEFAULT);
      break;
    }
    default:
      throw EPageRenderError(UiText("msgUnknownOutputFormat").arg(ap.format_out));
  }
  ap.PageFileName = name;
  ap.FileExt = ext;
  return true;
}

bool RenderAssemblyPage(TSkaloWorkValue* wv, TResizeResult& Result, const QString& FileName,
                        int32_t PageIndex, int32_t /*Height*/, int32_t /*Width*/, long double X0,
                        long double Y0, long double X1, long double Y1, int32_t SourceDpi,
                        int32_t PageNumber, std::optional<TSourcePage> Source) {
  QImage render =
      PreparePage(wv, FileName, PageIndex, X0, Y0, X1, Y1, SourceDpi, PageNumber, Source);
  QImage tile;
  TDrawCurrentImage().DrawWatermark(render, tile, 0, render.width(), 0, render.height(), 100,
                                    wv->WmSize, wv->WmColor, wv->WmKind, wv->WmUse,
                                    wv->WmTransparent);
  const TFreeImageBitmap page = ToFreeImage(render);
  render = QImage();
  Result.Width = int32_t(FreeImage_GetWidth(page.get()));
  Result.Height = int32_t(FreeImage_GetHeight(page.get()));
  const bool written = SavePageFile(wv, page.get(), PageNumber);
  Result.FileName = written ? wv->AssemblyParams->PageFileName : QString();
  return written;
}

void RenderOcrPage(TSkaloWorkValue* wv, TResizeResult& Result, const QString& FileName,
                   int32_t PageIndex, int32_t /*Height*/, int32_t /*Width*/, long double X0,
                   long double Y0, long double X1, long double Y1, int32_t SourceDpi,
                   int32_t PageNumber, std::optional<TSourcePage> Source) {
  TFreeImageBitmap page = ToFreeImage(
      PreparePage(wv, FileName, PageIndex, X0, Y0, X1, Y1, SourceDpi, PageNumber, Source));
  Result.Width = int32_t(FreeImage_GetWidth(page.get()));
  Result.Height = int32_t(FreeImage_GetHeight(page.get()));
  const TFreeImageBitmap grey(FreeImage_ConvertTo8Bits(page.get()));
  page.reset();
  if (!grey) throw EPageRenderError(UiText("msgOcrPageNotGrey"));
  SetBitmapDpi(grey.get(), kOcrPageDpi);
  const QString name = ResultPageName(PageNumber, "png");
  WriteImage(FIF_PNG, grey.get(), InFolder(wv->AssemblyDir, name), PNG_DEFAULT);
  wv->AssemblyParams->PageFileName = name;
  wv->AssemblyParams->FileExt = "txt";
  Result.FileName = name;
}

bool PatchTiffWhiteIsZero(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
    throw ETiffPatchError(UiText("msgTiffPatchNotOpened").arg(path, file.errorString()));
  return PatchWhiteIsZero(file, path);
}

namespace {

bool PatchWhiteIsZero(QIODevice& file, const QString& path) {
  char mark[2];
  if (file.read(mark, 2) != 2 || mark[0] != mark[1] || (mark[0] != 'I' && mark[0] != 'M')) {
    file.close();
    ShowMessage("File is not a TIFF");
    return false;
  }
  const bool little = mark[0] == 'I';
  // Reads an unsigned field of `bytes` bytes in the file's byte order; false at the file's end.
  auto read = [&](int bytes, uint32_t& value) {
    unsigned char b[4];
    if (file.read(reinterpret_cast<char*>(b), bytes) != bytes) return false;
    value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint32_t(b[little ? i : bytes - 1 - i]) << (8 * i);
    return true;
  };
  uint32_t version = 0, offset = 0, count = 0;
  if (!read(2, version) || !read(4, offset) || !file.seek(offset) || !read(2, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t tag = 0, type = 0, values = 0, skipped = 0;
    if (!read(2, tag) || !read(2, type) || !read(4, values)) return false;
    if (tag == kTagPhotometric) {
      static const char zeros[4] = {0, 0, 0, 0};
      auto* onDisk = qobject_cast<QFileDevice*>(&file);
      if (file.write(zeros, 4) != 4 || (onDisk && !onDisk->flush()))
        throw ETiffPatchError(UiText("msgTiffPatchNotWritten").arg(path, file.errorString()));
      return true;
    }
    if (!read(4, skipped)) return false;
  }
  return false;
}

}  // namespace

void DeleteImageFiles(const QString& Folder) {
  DeleteFilesIn(Folder, {".bmp", ".png", ".jpeg", ".jpg", ".tif", ".tiff"});
}

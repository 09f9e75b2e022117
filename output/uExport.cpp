/*
 * Exports the ticked gallery pages as PDF or RTF documents. ExportDocument asks for a target, then
 * switches the output settings to BMP page files with the pixel mode from MapExportPixelMode. It
 * renders each page with RenderAssemblyPage, decodes that file again and adds the page to a
 * TDocumentFile, lossless (PDF only) or as a JPEG from EncodeJpeg. With OneFile set, all pages go
 * into one document that is committed after the loop; otherwise each page becomes its own
 * document, and the base name steps after each one. TKeepOutputSettings and TKeepCurrentRecord put
 * back the settings and the page on show on every return and exception.
 */
#include "uExport.h"

#include <QUrl>
#include <array>
#include <memory>

#include "FreeImageQt.h"
#include "dmHead.h"
#include "frmMain.h"
#include "saveasfrm.h"
#include "uDialogs.h"
#include "uDictionary.h"
#include "uFooterProgress.h"
#include "uOutputNames.h"
#include "uPageFile.h"
#include "uPageRenderer.h"
#include "uRtfWriter.h"
#include "uSaveTarget.h"

namespace {

// Puts back the output settings that the export's own rendering changes.
class TKeepOutputSettings {
 public:
  explicit TKeepOutputSettings(TAssemblyParams& ap) : FAp(ap), FSaved(ap) {}
  // Only these five fields are copied back from the copy taken at construction; any other field of
  // ap keeps what the export left there.
  ~TKeepOutputSettings() {
    FAp.format_out = FSaved.format_out;
    FAp.bmp_pix = FSaved.bmp_pix;
    FAp.bmp_treshold = FSaved.bmp_treshold;
    FAp.FileExt = FSaved.FileExt;
    FAp.PageFileName = FSaved.PageFileName;
  }
  TKeepOutputSettings(const TKeepOutputSettings&) = delete;
  TKeepOutputSettings& operator=(const TKeepOutputSettings&) = delete;

 private:
  TAssemblyParams& FAp;
  const TAssemblyParams FSaved;
};

// One document being written: a PDF of one picture a page, or an RTF text of one JPEG picture a
// page, going to a temporary file beside its target until Commit.
class TDocumentFile {
 public:
  // A PDF gathers its pages in a TPdfWriter and is saved to the temporary path only at Commit; an
  // RTF is written to the temporary file as it goes, header first.
  TDocumentFile(bool pdf, const QString& target) : FPdf(pdf), FFile(target) {
    if (pdf)
      FPdfDoc = std::make_unique<TPdfWriter>();
    else
      FFile.Write(RtfHeader());
  }
  const QString& Target() const { return FFile.Target(); }

  // The page's pixels are read again from pageFile when the document is written.
  void AddLossless(FIBITMAP* page, const QString& pageFile) {
    FPdfDoc->AddLosslessPage(page, pageFile);
  }
  void AddJpeg(const TJpegPicture& jpeg, int32_t dpi) {
    if (FPdf) {
      FPdfDoc->AddJpegPage(jpeg);
    } else {
      // The post-increment gives the first RTF page no break and puts a page break before each
      // later one.
      if (FRtfPages++ > 0) FFile.Write(RtfPageBreak());
      FFile.Write(RtfPageLine(jpeg, dpi));
    }
  }
  void Commit() {
    if (FPdf)
      FPdfDoc->SaveToFile(FFile.TempPath());
    else
      FFile.Write(RtfTrailer());
    // The document is completed first (PDF saved, RTF trailer written), and only then does the
    // temporary file go to the target.
    FFile.Commit();
  }

 private:
  bool FPdf;
  TSaveTarget FFile;
  std::unique_ptr<TPdfWriter> FPdfDoc;
  int FRtfPages = 0;
};

}  // namespace

// Starts from the BMP settings and overrides them per format: PNG gives Pix 3; JPEG with jpeg_pix
// 0 or 1 gives Pix 2 or 3; TIFF with tiff_pix 0 gives Pix 0, tiff_treshold and Lossless 1. A TIFF
// tiff_pix of 5 or more keeps bmp_pix.
TExportPixelMode MapExportPixelMode(const TSkaloWorkValue& wv) {
  const TAssemblyParams& ap = *wv.AssemblyParams;
  TExportPixelMode mode{ap.bmp_pix, ap.bmp_treshold, 0};
  switch (ap.format_out) {
    case ofPng:
      mode.Pix = 3;
      break;
    case ofJpeg:
      if (ap.jpeg_pix == 0) mode.Pix = 2;
      if (ap.jpeg_pix == 1) mode.Pix = 3;
      break;
    case ofTiff:
      if (ap.tiff_pix == 0) {
        mode.Pix = 0;
        mode.Threshold = ap.tiff_treshold;
        mode.Lossless = 1;
      } else if (ap.tiff_pix <= 4) {
        mode.Pix = ap.tiff_pix;
      }
      break;
    case ofBmp:
      if (ap.bmp_pix == 0) mode.Lossless = 1;
      break;
    default:
      break;
  }
  return mode;
}

int ExportJpegQuality(int32_t pdfJpegQuality) {
  // Index to quality, e.g. 3 gives 50; out of range gives 75. Index 0 only matters for RTF, as a
  // PDF with quality 0 is written lossless.
  static constexpr std::array<int, 6> qualities = {75, 100, 75, 50, 25, 1};
  return pdfJpegQuality >= 0 && pdfJpegQuality < int32_t(qualities.size())
             ? qualities[size_t(pdfJpegQuality)]
             : 75;
}

TJpegPicture EncodeJpeg(FIBITMAP* page, int quality) {
  if (!page) throw EExportError(UiText("msgExportNoJpegPage"));
  const unsigned bpp = FreeImage_GetBPP(page);
  TFreeImageBitmap converted;
  FIBITMAP* source = page;
  // JPEG holds 8-bit grey (a linear grey palette) or 24-bit colour.
  if (bpp <= 8 && HasGreyPalette(page)) {
    if (bpp != 8 || FreeImage_GetColorType(page) != FIC_MINISBLACK)
      converted.reset(FreeImage_ConvertToGreyscale(page));
  } else if (bpp != 24) {
    converted.reset(FreeImage_ConvertTo24Bits(page));
  }
  if (converted) source = converted.get();
  const QByteArray bytes = SaveToBytes(FIF_JPEG, source, quality);
  if (bytes.isEmpty()) throw EExportError(UiText("msgExportJpegFailed"));
  TJpegPicture jpeg;
  jpeg.Bytes = bytes;
  jpeg.Width = int(FreeImage_GetWidth(source));
  jpeg.Height = int(FreeImage_GetHeight(source));
  return jpeg;
}

void ExportDocument(TmdSkaloWorkValue* wv) {
  if (!wv->ExportPdf && !wv->ExportRtf) return;
  // With both flags set, the PDF assignment comes last and wins, matching pdf below.
  if (wv->ExportRtf) wv->OutputExt = "rtf";
  if (wv->ExportPdf) wv->OutputExt = "pdf";
  const bool pdf = wv->ExportPdf != 0;

  const QStringList ids = wv->SelectedIds;
  if (ids.isEmpty()) {
    ShowMessage(UiText("msgNoChoiceObject"));
    return;
  }
  TFooterProgress progress(wv);
  progress.Start(int(ids.size()));
  if (ExecuteSaveAs(wv, wv->MainForm) == mrCancel) return;

  TAssemblyParams& ap = *wv->AssemblyParams;
  TImagesTable* images = DataModHead->mdImages;
  const TKeepOutputSettings keepSettings(ap);
  const TKeepCurrentRecord<TImagesTable> keepPage(images);
  const TExportPixelMode mode = MapExportPixelMode(*wv);
  // Pages are rendered as BMP files with the chosen pixel mode; keepSettings restores the format
  // afterwards.
  ap.bmp_pix = mode.Pix;
  ap.bmp_treshold = mode.Threshold;
  wv->ExportLossless = mode.Lossless;
  ap.format_out = ofBmp;

  const bool oneFile = wv->OneFile != 0;
  const QString ext = pdf ? ".pdf" : ".rtf";
  const bool lossless = pdf && (wv->ExportLossless || ap.PdfJpegQuality == 0);
  const int quality = ExportJpegQuality(ap.PdfJpegQuality);

  // The document is made before the first page is rendered, so that a folder that takes no file
  // stops the export at once.
  auto newDocument = [&] {
    return std::make_unique<TDocumentFile>(pdf, OutputFilePath(*wv, wv->SaveFileName));
  };
  std::unique_ptr<TDocumentFile> document = newDocument();
  QStringList skipped;
  int pages = 0;
  for (qsizetype i = 0; i < ids.size(); ++i) {
    progress.SetPosition(int(i + 1));
    bool isNumber = false;
    const int32_t id = ids[i].toInt(&isNumber);
    // Entries that are not numbers or name no page are skipped and reported together at the end.
    if (!isNumber || !images->LocateId(id)) {
      skipped << ids[i];
      continue;
    }
    const TImageRecord r = images->Cur();
    wv->SetBrightness(r.brightness);
    wv->SetContrast(r.contrast);
    wv->SetRotate(r.Rotate);

    TResizeResult result;
    // The page number passed counts only rendered pages, so skipped entries leave no gap.
    if (!RenderAssemblyPage(wv, result, r.image_path, r.MultiIndex, r.img_height, r.img_width,
                            r.pos_x, r.pos_y, r.pos1_x, r.pos1_y, r.img_dpi, pages + 1))
      throw EExportError(UiText("msgExportPageNotRendered").arg(id));
    const QString pageFile = wv->AssemblyDir + result.FileName;
    const TDecodedPage decoded = DecodePageFile(pageFile);
    FIBITMAP* const page = decoded.Bitmap();
    if (!page) throw EExportError(UiText("msgPageFileUnreadable").arg(pageFile));
    const int width = int(FreeImage_GetWidth(page));
    const int height = int(FreeImage_GetHeight(page));
    // A PDF page too large stops the whole export; documents committed earlier stay, and the open
    // one is not committed.
    if (pdf && !(PdfPageSideFits(width) && PdfPageSideFits(height))) {
      ShowMessage(UiText("msgPdfPageSize").arg(id).arg(width).arg(height));
      return;
    }

    // In one-document-per-page mode the next document is created only once its page has rendered,
    // so none is begun after the last page.
    if (!document) document = newDocument();
    if (lossless)
      document->AddLossless(page, pageFile);
    else
      document->AddJpeg(EncodeJpeg(page, quality), wv->OutputDpi);
    ++pages;

    if (!oneFile) {
      document->Commit();
      document.reset();
      AdvanceBaseName(*wv->Params);
      wv->SaveFileName = NextFileName(*wv) + ext;
    }
  }

  // With no page added, the one document is never committed or opened.
  if (oneFile && pages > 0) {
    document->Commit();
    Dialogs()->OpenUrl(QUrl::fromLocalFile(document->Target()));
    // The base name steps once for a PDF; an RTF document counts its opening as a step too.
    AdvanceBaseName(*wv->Params);
    if (!pdf) AdvanceBaseName(*wv->Params);
  }
  if (pages == 0)
    ShowMessage(UiText("msgExportNoPagesLeft"));
  else if (!skipped.isEmpty())
    ShowMessage(UiText("msgExportPagesSkipped").arg(skipped.join(", ")));
}

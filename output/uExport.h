#pragma once
// The PDF and RTF export. It writes the pages that the last assembly used (the ids of
// WorkValue->SelectedIds) as a PDF document with one picture a page or an RTF document with one
// JPEG picture a page. Every page is rendered again from its page record as a BMP page file
// ("Assembly_pdf_<n>.bmp" / "Assembly_rtf_<n>.bmp") in the colour depth that matches the output
// settings, and that file is what goes into the document.
//
// Picture quality (TAssemblyParams::PdfJpegQuality, chosen in the save-as dialog):
//   index        0                 1    2   3   4   5
//   PDF picture  the page, lossless 100  75  50  25  1   (JPEG quality)
//   RTF picture  75                100  75  50  25  1
// While WorkValue->ExportLossless is set (black-and-white pages) PDF pages are always lossless.
//
// The export keeps the user's output settings: format_out, bmp_pix, bmp_treshold, FileExt and
// PageFileName are put back when it ends, also after an error or Cancel, and so is the current
// record of mdImages.

#include <FreeImage.h>

#include <QString>
#include <cstdint>

#include "uErrors.h"
#include "uPdfWriter.h"

class TSkaloWorkValue;
class TmdSkaloWorkValue;

// A page of the export that cannot be read back or encoded.
class EExportError : public ESkaloError {
 public:
  explicit EExportError(const QString& message) : ESkaloError("EExportError", message) {}
};

// How the export renders its pages: the BMP colour index (bmp_pix) and threshold (bmp_treshold)
// of the pages and whether they are lossless (WorkValue->ExportLossless).
struct TExportPixelMode {
  uint8_t Pix = 0;
  int32_t Threshold = 0;
  uint8_t Lossless = 0;
};
// The export's pixel mode by the output format, changing nothing: PNG 24 bits; JPEG 8 bits
// (grey) or 24 bits; TIFF the TIFF colour index, at 1 bit with the TIFF threshold and lossless;
// BMP its own index, lossless at 1 bit. What the format does not set stays as bmp_pix and
// bmp_treshold are. The export applies all of it; the save-as dialog learns only Lossless.
TExportPixelMode MapExportPixelMode(const TSkaloWorkValue& wv);

// The JPEG quality of a picture-quality index (75 for index 0 and for an index outside 0..5).
int ExportJpegQuality(int32_t pdfJpegQuality);
// The page encoded as JPEG at quality 1..100: grey pages as 8-bit grey, others as 24-bit colour.
// Throws EExportError.
TJpegPicture EncodeJpeg(FIBITMAP* page, int quality);

// The whole export, run by the PDF and RTF actions after they set ExportPdf or ExportRtf.
void ExportDocument(TmdSkaloWorkValue* wv);

#pragma once
// The PDF pass of the import: every page of a PDF file is rendered at the rasterising resolution
// onto white and written as a 24-bit BMP page file into the given folder (the scandocs work
// folder), whose file names then take the PDF's place in the import's working list.

#include <FreeImage.h>

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

// The page image size for a page of the given size in points: trunc(dpi / 72 × round(points)),
// the inner rounding to nearest with ties to even.
QSize PdfPagePixelSize(float widthPt, float heightPt, int dpi);
// The value stored in the BMP's pixels-per-metre fields for dpi, as FreeImage stores a resolution
// given in dots per centimetre: round half up(dpi / 2.540365 × 100); 5905 for 150 dpi.
unsigned PdfPageDotsPerMetre(int dpi);
// True when the file's extension, upper-cased, is ".PDF".
bool IsPdfFile(const QString& path);
// The page file of page index of the PDF: outputDir + the PDF's name without folder and last
// extension + "_PDF[" + index + "].bmp"; for variant n > 0, "_n" is put before ".bmp".
QString PdfPageFileName(const QString& outputDir, const QString& pdfPath, int index,
                        int variant = 0);

// What the caller of the PDF pass may learn of each page, as it goes.
struct TPdfPageHooks {
  // A page file was written: the page image, 24-bit, still in memory. Called on a worker thread
  // (on the calling thread when no thread can be had), for one page at a time in page order,
  // before RasterisePdf returns.
  std::function<void(const QString& pageFile, FIBITMAP* page)> PageWritten;
  // Page index (from 0) of the PDF could not be written to its page file (a full disk): what was
  // written of it has been removed. Called on the calling thread.
  std::function<void(const QString& pdfPath, int index, const QString& pageFile)> PageNotWritten;
  // Page index (from 0) of the PDF was not rasterised: at w x h pixels it is outside the page
  // size limit (PageSizeAllowed): too large, or without a pixel on one side. No bitmap was made
  // for it and it has no page file.
  std::function<void(const QString& pdfPath, int index, int w, int h)> PageTooLarge;
};

// Rasterises every page of the PDF into page files in outputDir and answers their paths in page
// order. Page files already present are never overwritten: the document's pages take the first
// variant number for which none of its page file names is taken. PDFium is loaded on first use
// from the folder x64 of programDir (the running program's folder when empty). A page above the
// page size limit is left out and told to hooks.PageTooLarge.
// Throws (EOSError, EPdfException) with the binding's texts when the library or the document
// cannot be loaded, a page cannot be loaded, or a page's bitmap cannot be made; the page files
// written before stay. A page file that cannot be written is still listed (and told to
// hooks.PageNotWritten).
QStringList RasterisePdf(const QString& pdfPath, const QString& outputDir, int dpi,
                         const QString& programDir = QString(), const TPdfPageHooks& hooks = {});

// The PDF pass over the import's working list: each PDF file is replaced by its page files, every
// other file is kept, the order is kept. Throws as RasterisePdf; nothing is returned then.
QStringList ExpandPdfFiles(const QStringList& files, const QString& outputDir, int dpi,
                           const QString& programDir = QString(), const TPdfPageHooks& hooks = {});

#pragma once
// The PDF document writer over libharu: one picture a page, each page exactly as many points
// wide and high as its picture has pixels, the picture covering it from the bottom-left corner.
// A JPEG picture goes in as its own bytes (DCT); a lossless picture is stored as CCITT G4 when it
// is black and white (1 bit) and Flate-compressed otherwise.

#include <FreeImage.h>
#include <hpdf.h>

#include <QByteArray>
#include <QString>

#include "uErrors.h"

// An error of the PDF writer (libharu's error and detail numbers in the text).
class EPdfWriterError : public ESkaloError {
 public:
  explicit EPdfWriterError(const QString& message) : ESkaloError("EPdfWriterError", message) {}
};

// A JPEG encoding of a page and its size in pixels.
struct TJpegPicture {
  QByteArray Bytes;
  int Width = 0;
  int Height = 0;
};

// The page sides, in points, that a PDF page may have.
constexpr int kMinPdfPageSide = 3;
constexpr int kMaxPdfPageSide = 14400;
inline bool PdfPageSideFits(int side) {
  return side >= kMinPdfPageSide && side <= kMaxPdfPageSide;
}

class TPdfWriter {
 public:
  TPdfWriter();
  ~TPdfWriter();
  TPdfWriter(const TPdfWriter&) = delete;
  TPdfWriter& operator=(const TPdfWriter&) = delete;

  // Adds a page of the picture's size showing the JPEG bytes as they are.
  void AddJpegPage(const TJpegPicture& picture);
  // Adds a page of the bitmap's size showing its pixels without loss: 1-bit black and white as
  // CCITT G4, grey palettes as 8-bit grey, everything else as 8-bit RGB (alpha dropped).
  void AddLosslessPage(FIBITMAP* page);
  // Writes the document to path (native file name). Throws EPdfWriterError.
  void SaveToFile(const QString& path);

 private:
  void AddPage(HPDF_Image image, int width, int height);
  // Throws EPdfWriterError naming the step when ok is false or libharu reported an error.
  void Check(bool ok, const char* what);
  static void HPDF_STDCALL OnError(HPDF_STATUS error, HPDF_STATUS detail, void* self);
  HPDF_Doc FDoc = nullptr;
  HPDF_STATUS FError = 0;
  HPDF_STATUS FDetail = 0;
};

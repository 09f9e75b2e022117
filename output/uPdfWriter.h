#pragma once
// The PDF document writer over libharu: one picture a page, each page exactly as many points
// wide and high as its picture has pixels, the picture covering it from the bottom-left corner.
// A JPEG picture goes in as its own bytes (DCT); a lossless picture is stored as CCITT G4 when it
// is black and white (1 bit) and Flate-compressed otherwise. A lossless grey or colour picture
// whose page file is named is read again from that file while the document is written, and its
// pixels are let go as soon as its picture is out: the writer then holds one page at a time.

#include <FreeImage.h>
#include <hpdf.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "uErrors.h"

// An error of the PDF writer: the step, libharu's error in words and, for a file, the system's
// reason.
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
  // CCITT G4, grey palettes as 8-bit grey, everything else as 8-bit RGB (alpha dropped). With
  // pageFile, the file that page was decoded from, the pixels of a grey or colour page are read
  // from it again when the document is written (it must stay until then); without one they are
  // kept in memory until then.
  void AddLosslessPage(FIBITMAP* page, const QString& pageFile = QString());
  // Writes the document to path (native file name). Throws EPdfWriterError.
  void SaveToFile(const QString& path);

 private:
  struct TDelayedPicture;
  void AddPage(HPDF_Image image, int width, int height);
  HPDF_Image NewPicture(unsigned width, unsigned height, bool grey);
  // Throws EPdfWriterError naming the step when ok is false or libharu reported an error.
  void Check(bool ok, const char* what);
  static void HPDF_STDCALL OnError(HPDF_STATUS error, HPDF_STATUS detail, void* self);
  // libharu's hooks around the writing of a delayed picture: its pixels read in, and let go.
  static HPDF_STATUS ReadDelayedPicture(HPDF_Dict picture);
  static HPDF_STATUS DropDelayedPicture(HPDF_Dict picture);
  static void ForgetDelayedPicture(HPDF_Dict picture);
  HPDF_Doc FDoc = nullptr;
  HPDF_STATUS FError = 0;
  int FErrno = 0;         // the system's error when libharu's was met
  bool FSaving = false;   // within HPDF_SaveToFile
  QString FPictureError;  // why a delayed picture could not be written
  std::vector<std::unique_ptr<TDelayedPicture>> FDelayed;
};

// libharu's error code in words ("error 0x...." for one without its own words).
QString PdfWriterErrorText(HPDF_STATUS error);

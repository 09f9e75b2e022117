#pragma once
// One multipage TIFF file built from single-page TIFF encodings, page after page, with one page
// in memory at a time: each page's image file directory, its values and its strip or tile data
// are copied behind the pages before and the directories are chained. The pixels are encoded by
// the image library (EncodeTiffPage); this only lays the pages into one file, byte for byte.

#include <FreeImage.h>

#include <QByteArray>
#include <QFile>

#include "uErrors.h"

// A page encoding that is no classic TIFF this writer can lay out, or a file beyond 4 GiB.
class ETiffLayoutError : public ESkaloError {
 public:
  explicit ETiffLayoutError(const QString& message) : ESkaloError("ETiffLayoutError", message) {}
};

// FreeImage (3.18) writes JPEG inside TIFF only for pages of 8 and 24 bits; at 1, 4 and 32 bits
// it silently writes LZW instead. Every TIFF writer with JPEG compression asks this first.
inline bool TiffJpegAllowed(unsigned bpp) {
  return bpp == 8 || bpp == 24;
}

// The page as a single-page TIFF with the FreeImage save flags (the compression); empty when the
// library cannot encode it so, also for JPEG compression of a page that TiffJpegAllowed refuses.
QByteArray EncodeTiffPage(FIBITMAP* page, int flags);

class TMultipageTiffWriter {
 public:
  // Writes into file, which is open for writing and empty.
  explicit TMultipageTiffWriter(QFile& file) : FFile(file) {}
  int Pages() const { return FPages; }
  // Appends the first directory of a single-page TIFF as the next page. False (nothing written)
  // for an encoding it cannot read; throws ETiffLayoutError when the file cannot be written or
  // would exceed the 4 GiB of a classic TIFF.
  bool Append(const QByteArray& tiff);

 private:
  void AppendPage(const QByteArray& tiff);
  void WriteAt(qint64 position, const QByteArray& bytes);
  void AppendBytes(const QByteArray& bytes);
  QFile& FFile;
  int FPages = 0;
  bool FLittle = true;
  qint64 FNextLink = 4;  // where the offset of the next directory goes
};

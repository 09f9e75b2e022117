/*
 * TPdfWriter builds a libharu document one page at a time and writes it to a file. AddJpegPage and
 * AddLosslessPage each make an image object and pass it to AddPage, which sizes a page to the
 * picture and draws the picture across it. Errors that libharu reports arrive through OnError into
 * FError and FErrno, and every step goes through Check, which throws with the first reason
 * recorded. A grey or colour page that has a page file becomes a TDelayedPicture: libharu's write
 * hooks decode that file again during SaveToFile and free the pixels once they are written.
 * SaveToFile then reads the file back to make sure it ends with the end-of-file mark.
 */
#include "uPdfWriter.h"

#include <hpdf_doc.h>
#include <hpdf_objects.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "FreeImageQt.h"
#include "uDictionary.h"
#include "uPageFile.h"
#include "uSaveTarget.h"

namespace {

int Luminance(const RGBQUAD& c) {
  // The usual luma weights scaled by 1000, so results run from 0 for black to 255000 for white.
  // They are only compared with each other, never scaled back.
  return c.rgbRed * 299 + c.rgbGreen * 587 + c.rgbBlue * 114;
}

bool IsGrey(const RGBQUAD& c) {
  return c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue;
}

// A two-colour palette of pure black and pure white, in either order.
bool IsBlackAndWhite(const RGBQUAD* palette) {
  const RGBQUAD& a = palette[0];
  const RGBQUAD& b = palette[1];
  // Black needs all three channels at 0 and white needs all three at 255, so a palette holding two
  // greys is not black and white.
  auto black = [](const RGBQUAD& c) { return IsGrey(c) && c.rgbRed == 0; };
  auto white = [](const RGBQUAD& c) { return IsGrey(c) && c.rgbRed == 255; };
  return (black(a) && white(b)) || (white(a) && black(b));
}

// The bitmap's rows from the top, each made into rowBytes bytes by convert(row, out).
template <class F>
QByteArray TopDownRows(FIBITMAP* dib, qsizetype rowBytes, F convert) {
  const unsigned h = FreeImage_GetHeight(dib);
  // Left uninitialised because convert fills each row's rowBytes bytes.
  QByteArray bytes(rowBytes * h, Qt::Uninitialized);
  for (unsigned y = 0; y < h; ++y)
    convert(FreeImage_GetScanLine(dib, int(h - 1 - y)), bytes.data() + qsizetype(y) * rowBytes);
  return bytes;
}

// The page itself when it has bpp bits a pixel, else its conversion (kept in holder; null when
// the conversion failed).
FIBITMAP* AtDepth(FIBITMAP* page, unsigned bpp, FIBITMAP* (*convert)(FIBITMAP*),
                  TFreeImageBitmap& holder) {
  // The page is returned unowned and holder stays empty. Only a conversion is owned by holder, so
  // the returned pointer is valid only while holder lives.
  if (FreeImage_GetBPP(page) == bpp) return page;
  holder.reset(convert(page));
  return holder.get();
}

const HPDF_BYTE* Bytes(const QByteArray& data) {
  return reinterpret_cast<const HPDF_BYTE*>(data.constData());
}

// How a lossless page is stored.
enum class TPictureKind { BlackAndWhite, Grey, Colour };

// The order of the checks matters. A 1-bit page that is not pure black and white can still be Grey
// if HasGreyPalette accepts it, and anything else becomes Colour.
TPictureKind PictureKindOf(FIBITMAP* page) {
  const unsigned bpp = FreeImage_GetBPP(page);
  const RGBQUAD* palette = FreeImage_GetPalette(page);
  if (bpp == 1 && palette && IsBlackAndWhite(palette)) return TPictureKind::BlackAndWhite;
  if (bpp <= 8 && HasGreyPalette(page)) return TPictureKind::Grey;
  return TPictureKind::Colour;
}

// Appends the pixels of a grey or colour page to stream, row by row from the top: 8-bit grey or
// 8-bit RGB. HPDF_OK, or why not.
HPDF_STATUS WritePictureRows(HPDF_Stream stream, FIBITMAP* page, TPictureKind kind) {
  const unsigned w = FreeImage_GetWidth(page);
  const unsigned h = FreeImage_GetHeight(page);
  const bool grey = kind == TPictureKind::Grey;
  TFreeImageBitmap converted;
  // Grey pages become 8-bit palette indices and colour pages become 24-bit pixels, so any alpha
  // channel is dropped.
  FIBITMAP* source = grey ? AtDepth(page, 8, FreeImage_ConvertTo8Bits, converted)
                          : AtDepth(page, 24, FreeImage_ConvertTo24Bits, converted);
  // A failed conversion is reported as lack of memory.
  if (!source) return HPDF_FAILD_TO_ALLOC_MEM;
  const RGBQUAD* greys = FreeImage_GetPalette(source);
  // Grey values are read through the palette, so an 8-bit source without a palette is rejected.
  if (grey && !greys) return HPDF_INVALID_IMAGE;
  // One row buffer, reused for every row: w bytes for grey or 3w bytes for RGB.
  std::vector<HPDF_BYTE> line(size_t(w) * (grey ? 1 : 3));
  for (unsigned y = 0; y < h; ++y) {
    const BYTE* row = FreeImage_GetScanLine(source, int(h - 1 - y));
    if (grey) {
      for (unsigned x = 0; x < w; ++x) line[x] = greys[row[x]].rgbRed;
    } else {
      for (unsigned x = 0; x < w; ++x) {
        // FreeImage's byte order within a pixel depends on the platform, so the FI_RGBA offsets
        // are used to reorder each pixel into the R, G, B order the PDF expects.
        line[3 * x] = row[3 * x + FI_RGBA_RED];
        line[3 * x + 1] = row[3 * x + FI_RGBA_GREEN];
        line[3 * x + 2] = row[3 * x + FI_RGBA_BLUE];
      }
    }
    // Rows are appended from the top, the order the PDF image expects.
    const HPDF_STATUS status = HPDF_Stream_Write(stream, line.data(), HPDF_UINT(line.size()));
    if (status != HPDF_OK) return status;
  }
  return HPDF_OK;
}

bool IsFileError(HPDF_STATUS error) {
  return error == HPDF_FILE_IO_ERROR || error == HPDF_FILE_OPEN_ERROR;
}

}  // namespace

// A lossless grey or colour picture whose pixels are read from its page file when it is written.
struct TPdfWriter::TDelayedPicture {
  // Lets the static hooks reach FPictureError.
  TPdfWriter* Writer;
  QString PageFile;
  // Width, Height and Kind are recorded when the page is added and checked against the file when
  // it is decoded again.
  unsigned Width;
  unsigned Height;
  TPictureKind Kind;
};

// A linear search of the table. An unknown code gives four zero-padded hex digits: error 5 becomes
// "error 0x0005".
QString PdfWriterErrorText(HPDF_STATUS error) {
  struct TWords {
    HPDF_STATUS Error;
    const char* Words;
  };
  static constexpr TWords words[] = {
      {HPDF_FAILD_TO_ALLOC_MEM, "out of memory"},
      {HPDF_FILE_IO_ERROR, "the file could not be written"},
      {HPDF_FILE_OPEN_ERROR, "the file could not be opened"},
      {HPDF_INVALID_DOCUMENT, "the document is not valid"},
      {HPDF_INVALID_DOCUMENT_STATE, "the document is in the wrong state"},
      {HPDF_INVALID_IMAGE, "the picture is not valid"},
      {HPDF_INVALID_JPEG_DATA, "the JPEG data is not valid"},
      {HPDF_UNSUPPORTED_JPEG_FORMAT, "the JPEG format is not supported"},
      {HPDF_INVALID_COLOR_SPACE, "the colour space is not valid"},
      {HPDF_INVALID_BIT_PER_COMPONENT, "the number of bits a colour is not valid"},
      {HPDF_INVALID_COMPRESSION_MODE, "the compression mode is not valid"},
      {HPDF_INVALID_PAGE, "the page is not valid"},
      {HPDF_PAGE_INVALID_SIZE, "the page size is not allowed"},
      {HPDF_PAGE_INVALID_XOBJECT, "the picture cannot be drawn on the page"},
      {HPDF_INVALID_PARAMETER, "a value is out of range"},
      {HPDF_INVALID_OBJECT, "an object of the document is not valid"},
      {HPDF_INVALID_STREAM, "a data stream is not valid"},
      {HPDF_STREAM_EOF, "a data stream ended early"},
      {HPDF_ZLIB_ERROR, "the compression failed"},
  };
  for (const TWords& w : words)
    if (w.Error == error) return w.Words;
  return QString("error 0x%1").arg(qulonglong(error), 4, 16, QLatin1Char('0'));
}

TPdfWriter::TPdfWriter() {
  // this is passed as user data so that OnError can reach the writer.
  FDoc = HPDF_New(&TPdfWriter::OnError, this);
  if (!FDoc) throw EPdfWriterError("The PDF writer could not create a document");
  Check(HPDF_SetCompressionMode(FDoc, HPDF_COMP_ALL) == HPDF_OK, "set the compression");
}

TPdfWriter::~TPdfWriter() {
  if (FDoc) HPDF_Free(FDoc);
}

void HPDF_STDCALL TPdfWriter::OnError(HPDF_STATUS error, HPDF_STATUS /*detail*/, void* self) {
  // errno is read first, before anything else can change it.
  const int systemError = errno;
  auto* doc = static_cast<TPdfWriter*>(self);
  // Only the first error is kept, because later ones usually follow from it.
  if (doc->FError == 0) {
    doc->FError = error;
    // While the file is written, a failed write may reach libharu as another error (its
    // compression's); the system's reason is kept then too.
    doc->FErrno = IsFileError(error) || doc->FSaving ? systemError : 0;
  }
}

void TPdfWriter::Check(bool ok, const char* what) {
  // Check also throws when ok is true but an error was recorded earlier. The reason comes from the
  // picture error first, then the system text, then libharu's words. For example, a full disk
  // during saving gives "The PDF writer could not write the file: No space left on device".
  if (ok && FError == 0 && FPictureError.isEmpty()) return;
  QString reason = FPictureError;
  if (reason.isEmpty() && FErrno != 0) reason = SystemErrorText(FErrno);
  if (reason.isEmpty())
    reason = FError != 0 ? PdfWriterErrorText(FError) : QString("it gave no reason");
  throw EPdfWriterError(QString("The PDF writer could not %1: %2").arg(what, reason));
}

HPDF_STATUS TPdfWriter::ReadDelayedPicture(HPDF_Dict picture) {
  // AddLosslessPage sets attr and ForgetDelayedPicture clears it, so a null attr means the record
  // is gone.
  const auto* delayed = static_cast<const TDelayedPicture*>(picture->attr);
  if (!delayed) return HPDF_RaiseError(picture->error, HPDF_INVALID_OBJECT, 0);
  HPDF_STATUS status = HPDF_INVALID_IMAGE;
  try {  // nothing may be thrown through libharu
    const TDecodedPage decoded = DecodePageFile(delayed->PageFile);
    FIBITMAP* page = decoded.Bitmap();
    // If the file no longer matches the recorded size and kind, status stays HPDF_INVALID_IMAGE.
    if (page && FreeImage_GetWidth(page) == delayed->Width &&
        FreeImage_GetHeight(page) == delayed->Height && PictureKindOf(page) == delayed->Kind)
      status = WritePictureRows(picture->stream, page, delayed->Kind);
  } catch (...) {
    // Any exception counts as lack of memory.
    status = HPDF_FAILD_TO_ALLOC_MEM;
  }
  if (status == HPDF_OK) return HPDF_OK;
  // Only the first picture's reason is kept, and Check prefers it to libharu's.
  if (delayed->Writer->FPictureError.isEmpty())
    delayed->Writer->FPictureError = UiText("msgPageFileUnreadable").arg(delayed->PageFile);
  // Raising the error passes it through OnError, so FError is set and the save fails.
  return HPDF_RaiseError(picture->error, status, 0);
}

HPDF_STATUS TPdfWriter::DropDelayedPicture(HPDF_Dict picture) {
  // Runs once the stream is written: its pixels are freed, so at most one delayed page is in
  // memory.
  HPDF_MemStream_FreeData(picture->stream);
  return HPDF_OK;
}

void TPdfWriter::ForgetDelayedPicture(HPDF_Dict picture) {
  // libharu's free hook detaches the record from the object.
  picture->attr = nullptr;
}

HPDF_Image TPdfWriter::NewPicture(unsigned width, unsigned height, bool grey) {
  // The stream is created in the document's memory manager and cross-reference table, so libharu
  // owns it and writes it out.
  HPDF_Dict picture = HPDF_DictStream_New(FDoc->mmgr, FDoc->xref);
  Check(picture != nullptr, "make a picture");
  // The XObject subclass lets page drawing accept this dictionary as an image.
  picture->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
  // The stream is Flate-compressed when it is written.
  picture->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
  // The && chain stops at the first entry that fails.
  const bool made =
      HPDF_Dict_AddName(picture, "Type", "XObject") == HPDF_OK &&
      HPDF_Dict_AddName(picture, "Subtype", "Image") == HPDF_OK &&
      HPDF_Dict_AddName(picture, "ColorSpace", grey ? "DeviceGray" : "DeviceRGB") == HPDF_OK &&
      HPDF_Dict_AddNumber(picture, "Width", HPDF_INT32(width)) == HPDF_OK &&
      HPDF_Dict_AddNumber(picture, "Height", HPDF_INT32(height)) == HPDF_OK &&
      HPDF_Dict_AddNumber(picture, "BitsPerComponent", 8) == HPDF_OK;
  Check(made, "make a picture");
  return picture;
}

void TPdfWriter::AddPage(HPDF_Image image, int width, int height) {
  // A loader that failed hands over null, and Check reports libharu's recorded reason.
  Check(image != nullptr, "take the picture");
  HPDF_Page page = HPDF_AddPage(FDoc);
  Check(page != nullptr, "add a page");
  // One point per pixel; libharu rejects a side outside 3 to 14400 points.
  Check(HPDF_Page_SetWidth(page, HPDF_REAL(width)) == HPDF_OK, "set the page width");
  Check(HPDF_Page_SetHeight(page, HPDF_REAL(height)) == HPDF_OK, "set the page height");
  // Drawn from the origin at the page's own size, so the picture covers the whole page.
  Check(HPDF_Page_DrawImage(page, image, 0, 0, HPDF_REAL(width), HPDF_REAL(height)) == HPDF_OK,
        "draw the picture");
}

void TPdfWriter::AddJpegPage(const TJpegPicture& picture) {
  // A failed JPEG load gives a null image, which AddPage's first Check reports.
  HPDF_Image image =
      HPDF_LoadJpegImageFromMem(FDoc, reinterpret_cast<const HPDF_BYTE*>(picture.Bytes.constData()),
                                HPDF_UINT(picture.Bytes.size()));
  AddPage(image, picture.Width, picture.Height);
}

void TPdfWriter::AddLosslessPage(FIBITMAP* page, const QString& pageFile) {
  Check(page != nullptr, "read the page");
  const unsigned w = FreeImage_GetWidth(page);
  const unsigned h = FreeImage_GetHeight(page);
  const TPictureKind kind = PictureKindOf(page);
  HPDF_Image image = nullptr;

  if (kind == TPictureKind::BlackAndWhite) {
    // 1 for black, the fax convention the G4 encoder expects; the picture is encoded here.
    const RGBQUAD* palette = FreeImage_GetPalette(page);
    // Rows are padded to whole bytes: a width of 10 gives 2 bytes a row.
    const unsigned lineBytes = (w + 7) / 8;
    // When palette index 0 is the darker colour, the bits are inverted so that 1 means black. With
    // the palette {black, white}, byte 0x0F (four black pixels, then four white) becomes 0xF0.
    const bool zeroIsBlack = Luminance(palette[0]) < Luminance(palette[1]);
    const QByteArray bits = TopDownRows(page, lineBytes, [&](const BYTE* row, char* out) {
      // Only lineBytes bytes are taken from each scan line, which FreeImage may pad beyond that.
      for (unsigned x = 0; x < lineBytes; ++x) out[x] = char(zeroIsBlack ? ~row[x] : row[x]);
    });
    image = HPDF_Image_LoadRaw1BitImageFromMem(FDoc, Bytes(bits), w, h, lineBytes, HPDF_FALSE,
                                               HPDF_TRUE);
  } else {
    image = NewPicture(w, h, kind == TPictureKind::Grey);
    // Without a page file, the pixels are written now and stay in memory until the save.
    if (pageFile.isEmpty()) {
      const HPDF_STATUS status = WritePictureRows(image->stream, page, kind);
      // HPDF_Stream_Write's status is recorded here so that Check reports it.
      if (status != HPDF_OK && FError == 0) FError = status;
      Check(status == HPDF_OK, "take the picture");
    } else {
      // FDelayed owns the record for the writer's lifetime, so the attr pointer stays valid while
      // libharu holds the image.
      FDelayed.push_back(
          std::make_unique<TDelayedPicture>(TDelayedPicture{this, pageFile, w, h, kind}));
      image->attr = FDelayed.back().get();
      image->before_write_fn = &TPdfWriter::ReadDelayedPicture;
      image->after_write_fn = &TPdfWriter::DropDelayedPicture;
      image->free_fn = &TPdfWriter::ForgetDelayedPicture;
    }
  }
  AddPage(image, int(w), int(h));
}

void TPdfWriter::SaveToFile(const QString& path) {
  // errno is cleared so that its value afterwards belongs to this save alone.
  errno = 0;
  // While FSaving is set, OnError keeps errno for any error, not just file errors.
  FSaving = true;
  const bool saved = HPDF_SaveToFile(FDoc, QFile::encodeName(path).constData()) == HPDF_OK;
  FSaving = false;
  Check(saved, "write the file");
  // libharu does not check the closing of its file, where the last of it is written: a document
  // is whole only when it ends with its end-of-file mark.
  const int closing = errno;
  QFile written(path);
  // Reads the last 8 bytes. For a file shorter than 8 bytes the seek fails, end stays empty and
  // the save throws.
  const QByteArray end = written.open(QIODevice::ReadOnly) && written.seek(written.size() - 8)
                             ? written.read(8)
                             : QByteArray();
  // contains rather than equals, because a line end may follow the mark within those 8 bytes.
  if (end.contains("%%EOF")) return;
  throw EPdfWriterError(
      QString("The PDF writer could not write the file: %1")
          .arg(closing != 0 ? SystemErrorText(closing) : QString("it ended early")));
}

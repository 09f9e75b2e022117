#pragma once
// The page renderer: one page record becomes one result page file in the assembly work folder.
// The page is loaded (one page of a multipage TIFF where the record says so), turned by the
// current rotation, cut to its crop frame, given its brightness and contrast, scaled to the
// output resolution with the optional caption line, watermarked, and written in the output
// format, colour depth, compression and resolution of the work value's output parameters.
// A second variant writes the 8-bit grey page image that the text recognition reads.
//
// Result page files, in WorkValue->AssemblyDir, n the page number of the run:
//   PNG  "Assembly_<n>.png"            FileExt "png"
//   JPEG "Assembly_<n>.jpeg" / ".jpg"  FileExt "jpeg" (jpeg_Ext 0) / "jpg" (jpeg_Ext 1)
//   TIFF "Assembly_<n>.tiff"           FileExt "tiff"
//   BMP  "Assembly_<OutputExt>_<n>.bmp" FileExt "bmp"  (OutputExt empty during an assembly)
//   grey page for recognition "Assembly_<n>.png", FileExt "txt"
//
// Everything runs on the GUI thread but the reading of a source page (ReadSourcePage), which the
// assembly does ahead on a worker thread; bitmaps live only inside one call.

#include <FreeImage.h>

#include <QString>
#include <cstdint>
#include <optional>

#include "uErrors.h"
#include "uPageFile.h"

class TSkaloWorkValue;

// The output formats of TAssemblyParams::format_out.
enum TOutputFormat : uint8_t { ofPng = 0, ofJpeg = 1, ofTiff = 2, ofBmp = 3 };

// The resolution stored in the grey page for the text recognition (RenderOcrPage).
constexpr int32_t kOcrPageDpi = 200;

// A page that cannot be rendered or written: a page file that cannot be decoded, a page index
// beyond the file's last page, a crop frame outside the image, a result file that cannot be
// written. Reaches the caller (the assembly and the exports end and the standard error dialog
// shows it).
class EPageRenderError : public ESkaloError {
 public:
  explicit EPageRenderError(const QString& message) : ESkaloError("EPageRenderError", message) {}
};

// An input/output failure of the TIFF header patch (the file cannot be opened or written).
class ETiffPatchError : public ESkaloError {
 public:
  explicit ETiffPatchError(const QString& message) : ESkaloError("EInOutError", message) {}
};

// What a render gives back: the result page's size in pixels and its file name without folder
// (TAssemblyParams::PageFileName after the write). FileName is empty when no page file was
// written (TIFF with JPEG compression at a depth other than 8 or 24 bits: the user was told).
struct TResizeResult {
  int32_t Width = 0;
  int32_t Height = 0;
  QString FileName;
};

// A source page read from its file for a render, before anything else is done with it.
struct TSourcePage {
  QString FileName;
  int32_t PageIndex = 0;
  TDecodedPage Page;
  bool NoSuchPage = false;  // a TIFF without the page PageIndex
};
// Reads the page PageIndex of the page file FileName (a TIFF's page; any other file whole)
// through the page decoder, which checks it against the page size limit. Touches nothing but
// the file, so it may run on a worker thread while another page is rendered; what went wrong
// is reported (thrown) only when the page is rendered.
TSourcePage ReadSourcePage(const QString& FileName, int32_t PageIndex);

// Renders the page file FileName (page PageIndex of a multipage TIFF; ignored for other files)
// with the crop corners (X0, Y0)-(X1, Y1) in millimetres at SourceDpi into the result page file
// of page PageNumber. Reads the rotation from wv->CurRotate and brightness and contrast from
// wv->GetBrightness() / GetContrast(); sets wv->FieldCrop to 0. Height and Width (the record's
// pixel size) are not used. Source: the page read ahead with ReadSourcePage (used when it is of
// the same file and page index, and taken over); none to read it here. True when the page file
// was written; throws EPageRenderError.
bool RenderAssemblyPage(TSkaloWorkValue* wv, TResizeResult& Result, const QString& FileName,
                        int32_t PageIndex, int32_t Height, int32_t Width, long double X0,
                        long double Y0, long double X1, long double Y1, int32_t SourceDpi,
                        int32_t PageNumber, std::optional<TSourcePage> Source = std::nullopt);
// The same steps without the watermark, then the page as an 8-bit grey PNG that stores kOcrPageDpi
// (its pixel size stays that of the output resolution): "Assembly_<n>.png", FileExt "txt".
void RenderOcrPage(TSkaloWorkValue* wv, TResizeResult& Result, const QString& FileName,
                   int32_t PageIndex, int32_t Height, int32_t Width, long double X0, long double Y0,
                   long double X1, long double Y1, int32_t SourceDpi, int32_t PageNumber,
                   std::optional<TSourcePage> Source = std::nullopt);

// Writes Page (not taken over) in the output format of wv->AssemblyParams as page PageNumber
// and sets PageFileName and FileExt. False, with the message "msgFormatNotSupported" shown and
// nothing changed, for TIFF with JPEG compression at 1, 4 or 32 bits (TiffJpegAllowed) or a
// colour index outside the list. Throws EPageRenderError when the file cannot be written or a
// 1-bit TIFF's header cannot be patched to WhiteIsZero (no file is left behind then).
bool SavePageFile(TSkaloWorkValue* wv, FIBITMAP* Page, int32_t PageNumber);

// Stores Dpi on the image: trunc(Dpi / 2.540365 x 100 + 0.5) dots per metre on both axes.
void SetBitmapDpi(FIBITMAP* Page, int32_t Dpi);
// The dots per metre that SetBitmapDpi stores for Dpi.
uint32_t DotsPerMetreForDpi(int32_t Dpi);

// Rewrites the PhotometricInterpretation entry (tag 262) of the first image file directory of
// the TIFF file at path to 0 (WhiteIsZero). True when the entry was found and rewritten; False
// (file unchanged) when the directory has no such entry or the file ends early; "File is not a
// TIFF" is shown and False given for a file without the "II"/"MM" mark. Throws ETiffPatchError
// (kind "EInOutError") when the file cannot be opened for reading and writing or the new value
// cannot be written.
bool PatchTiffWhiteIsZero(const QString& path);

// Deletes the regular files of Folder (not recursive, no link followed) whose names match
// "*.bmp", "*.png", "*.jpeg", "*.jpg", "*.tif" or "*.tiff", letter case counting; nothing for a
// blank folder name. Files that cannot be deleted are skipped silently.
void DeleteImageFiles(const QString& Folder);

// FreeImage save flags of the option lists: JPEG quality (jpeg_quality 0..4) and TIFF
// compression (tiff_press 0..4); 0 (the library's default) for an index outside the lists.
int JpegQualityFlag(int32_t jpegQuality);
int TiffCompressionFlag(int32_t tiffPress);

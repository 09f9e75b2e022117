#pragma once
// The image operations shared by the page views, the import and the page renderer
// (IDrawCurrentImage and its implementation TDrawCurrentImage), the records they fill, and the
// page geometry rules they rest on: the resolution of a page and its size in millimetres.
//
// Bitmaps are QImages. "24-bit" bitmaps are QImage::Format_BGR888, the format FreeImage's 24-bit
// bitmaps convert to (FreeImageQt.h). Pixel rectangles are given as X0, X1, Y0, Y1 in this
// order, X1 and Y1 exclusive unless an operation says otherwise. Colours are 32-bit values
// $00BBGGRR (TColor).

#include <FreeImage.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <array>
#include <cstdint>

#include "uMMPoint.h"

class TDecodedPage;

// A colour as $00BBGGRR: red in the low byte.
using TColor = int32_t;
QColor ColorFromTColor(TColor colour);

// The information a decoded image file gives: size in pixels, resolution, success.
struct TImageFileInfo {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Dpi = 0;
  bool Loaded = false;
};

// A rectangle on the page in millimetres: left, top, right, bottom.
struct TRectMM {
  long double X0 = 0;
  long double Y0 = 0;
  long double X1 = 0;
  long double Y1 = 0;
};

// The screen's pixels per inch (96 on a usual desktop and offscreen), rounded to a whole number.
// Every page geometry of the program uses this one value. On another thread than the GUI thread:
// the value last seen on the GUI thread, which reads it at program start (InitPageDecoding).
int32_t ScreenPixelsPerInch();

// The resolution of a decoded image in dots per inch, for both axes: BMP and PNG take the
// screen's; JPEG, TIFF and other types the image's horizontal dots per metre / 39.370078740157,
// rounded to nearest with ties to even. An image that stores no resolution (or one that rounds
// to 0) takes the screen's as well. For a TIFF page, pass the locked page.
int32_t ImageResolution(FREE_IMAGE_FORMAT fif, FIBITMAP* dib);
// The same rule on the horizontal dots per metre of an image's header.
int32_t ResolutionFromDotsPerMetre(FREE_IMAGE_FORMAT fif, unsigned dotsPerMetreX);
// A positive resolution as it is; 0 or less (no resolution known) the screen's.
int32_t UsableResolution(int32_t dpi);
// The length of pixels at dpi in millimetres: (pixels / dpi in double precision) x 25.4.
long double PixelsToMillimetres(int32_t pixels, int32_t dpi);

// True for the types of page files: BMP, JPEG, PNG and TIFF.
bool IsPageImageType(FREE_IMAGE_FORMAT fif);

// The image operations, in their fixed order. Every operation is stateless.
class IDrawCurrentImage {
 public:
  virtual ~IDrawCurrentImage() = default;

  // Decodes a BMP, JPEG, PNG or TIFF file (PageIndex chooses the TIFF page, from 0) and draws it
  // into Target stretched to (0, 0, Width, Height); Target keeps its size. Info gets the image's
  // size and resolution and Loaded = True; for a file that is not supported, cannot be decoded
  // or is above the page size limit only Loaded = False is written and Target is untouched.
  // Every file is decoded through TPageFile (uPageFile.h): 16 bits per channel become 8.
  virtual void RenderFileToBitmap(TImageFileInfo& Info, int32_t Width, int32_t Height,
                                  QImage& Target, const QString& FileName,
                                  int32_t PageIndex) const = 0;
  // The file's page decodes whole (type by content, else by the file name's extension): a file
  // cut short or damaged, or a page above the size limit, cannot be loaded. Like the three
  // below, it decodes the page (callers that need several answers decode once, DecodePageFile,
  // and use the operations on a decoded page of TDrawCurrentImage).
  virtual bool CanLoad(const QString& FileName) const = 0;
  // Fills Info like RenderFileToBitmap does for page 0, without drawing.
  virtual void GetFileInfo(TImageFileInfo& Info, const QString& FileName) const = 0;
  // Width (X) and height (Y) of the image in millimetres; unchanged when the page cannot be
  // decoded or is above the size limit.
  virtual void GetImageSizeMM(TMMPoint& Size, const QString& FileName) const = 0;
  // The image rectangle in millimetres inset on every side by MarginPx image pixels; unchanged
  // as GetImageSizeMM.
  virtual void GetImageRectMM(TRectMM& Rect, const QString& FileName, int32_t MarginPx) const = 0;
  // The same from a size and resolution already known (a resolution of 0 takes the screen's).
  virtual void GetImageRectMMFromSize(TRectMM& Rect, int32_t Width, int32_t Height, int32_t DpiX,
                                      int32_t DpiY, int32_t MarginPx) const = 0;
  // Cuts the bitmap down to the rectangle (X0, Y0)-(X1, Y1), right and bottom exclusive.
  virtual void CropBitmap(QImage& Bitmap, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1) const = 0;
  // Greys and darkens (or, with White, whitens) everything outside the frame; the bitmap becomes
  // 24-bit. Kept are columns X0 + 1 .. X1 - 1 of rows Y0 .. Y1 - 2, with X1 and Y1 first limited
  // to the last column and row; an empty frame, or one off the bitmap, keeps nothing.
  virtual void ShadeOutside(QImage& Bitmap, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1,
                            bool White) const = 0;
  // Redraws Tile as one square watermark tile of Kind (0 tick, 1 diagonal, 2 plus, 3 cross):
  // 24-bit, round(Zoom / 100 x Size x 10) pixels square.
  virtual void DrawMarkTile(QImage& Tile, int32_t Size, TColor Colour, uint8_t Kind,
                            long double Zoom) const = 0;
  // Blends Src (24-bit) onto Dst (24-bit) with its top-left pixel at (X, Y); each channel
  // becomes Src + floor(Weight x (Dst - Src) / 256). A Transparent Src has the colour of its
  // bottom-left pixel as its transparent colour, and pixels of that colour are skipped. False
  // when nothing was blended. Throws ESkaloError "Bitmaps must be 24 bit" for other bitmaps.
  virtual bool BlendBitmaps(QImage& Dst, const QImage& Src, int32_t X, int32_t Y, uint8_t Weight,
                            bool Transparent) const = 0;
  // Tiles the watermark over the frame of Page (3 pixels in from its edges) and blends it in
  // with Transparency; Page becomes 24-bit and Work receives the tile. Nothing when not
  // Enabled; the frame is clamped to the page and an empty frame changes nothing.
  virtual void DrawWatermark(QImage& Page, QImage& Work, int32_t X0, int32_t X1, int32_t Y0,
                             int32_t Y1, long double Zoom, int32_t Size, TColor Colour,
                             uint8_t Kind, bool Enabled, uint8_t Transparency) const = 0;
  // Contrast around the frame's mean colour, then brightness (both -100 to 100), on the frame
  // (Mode 4), its right half (2) or its left half (3); Mode 1 changes nothing. The frame is
  // clamped to the bitmap; an empty frame changes nothing. Bitmaps that are neither 24 nor
  // 32 bits become 24-bit when they are changed.
  virtual void BrightnessContrast(QImage& Bitmap, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1,
                                  int32_t Contrast, int32_t Brightness, uint8_t Mode) const = 0;
  // Turns the bitmap counter-clockwise by Angle (0, 90, 180 or 270 degrees).
  virtual void RotateBitmap(QImage& Bitmap, int32_t Angle) const = 0;
  // Scales Src from SourceDpi to OutputDpi, fits it to MaxWidth and, with a page number or the
  // organisation line asked for, makes it taller and writes the caption line across its foot.
  // Src is consumed (left null); Dst receives the result (null when the size is not positive).
  // A SourceDpi of 0 or less takes the screen's resolution.
  virtual void ResizeForOutput(QImage&& Src, QImage& Dst, int32_t OutputDpi, int32_t SourceDpi,
                               int32_t MaxWidth, bool AddOrg, const QString& OrgText,
                               bool AddPageNumber, const QString& PageNumberName,
                               int32_t PageNumber) const = 0;
  // The file is a BMP, JPEG, PNG or TIFF image by its content.
  virtual bool IsSupportedImage(const QString& FileName) const = 0;
};

// The implementation: no state. Callers create one for a step (or a temporary) and drop it.
class TDrawCurrentImage final : public IDrawCurrentImage {
 public:
  TDrawCurrentImage() = default;

  void RenderFileToBitmap(TImageFileInfo& Info, int32_t Width, int32_t Height, QImage& Target,
                          const QString& FileName, int32_t PageIndex) const override;
  bool CanLoad(const QString& FileName) const override;
  void GetFileInfo(TImageFileInfo& Info, const QString& FileName) const override;
  void GetImageSizeMM(TMMPoint& Size, const QString& FileName) const override;
  void GetImageRectMM(TRectMM& Rect, const QString& FileName, int32_t MarginPx) const override;
  void GetImageRectMMFromSize(TRectMM& Rect, int32_t Width, int32_t Height, int32_t DpiX,
                              int32_t DpiY, int32_t MarginPx) const override;
  void CropBitmap(QImage& Bitmap, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1) const override;
  void ShadeOutside(QImage& Bitmap, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1,
                    bool White) const override;
  void DrawMarkTile(QImage& Tile, int32_t Size, TColor Colour, uint8_t Kind,
                    long double Zoom) const override;
  bool BlendBitmaps(QImage& Dst, const QImage& Src, int32_t X, int32_t Y, uint8_t Weight,
                    bool Transparent) const override;
  void DrawWatermark(QImage& Page, QImage& Work, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1,
                     long double Zoom, int32_t Size, TColor Colour, uint8_t Kind, bool Enabled,
                     uint8_t Transparency) const override;
  void BrightnessContrast(QImage& Bitmap, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1,
                          int32_t Contrast, int32_t Brightness, uint8_t Mode) const override;
  void RotateBitmap(QImage& Bitmap, int32_t Angle) const override;
  void ResizeForOutput(QImage&& Src, QImage& Dst, int32_t OutputDpi, int32_t SourceDpi,
                       int32_t MaxWidth, bool AddOrg, const QString& OrgText, bool AddPageNumber,
                       const QString& PageNumberName, int32_t PageNumber) const override;
  bool IsSupportedImage(const QString& FileName) const override;

  // GetImageSizeMM on a page decoded already, for callers that ask more than one thing of a
  // file and decode it once. A page not decoded leaves Size untouched.
  static void PageSizeMM(TMMPoint& Size, const TDecodedPage& Page);
};

// A part of a page bitmap: the bitmap's pixel (0, 0) is the page's pixel (Left, Top), and the
// page is Width x Height pixels. The page views make and adjust only the part they show; each
// operation below gives the part exactly the pixels that the operation of the same name gives
// the whole page (frames clamped to the page, not to the part).
struct TPagePart {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};
// The sums of the three colour channels (blue, green, red) over a rectangle.
using TChannelSums = std::array<uint64_t, 3>;

void ShadeOutsidePart(QImage& Bitmap, const TPagePart& Part, int32_t X0, int32_t X1, int32_t Y0,
                      int32_t Y1, bool White);
// Tile is the watermark tile of DrawMarkTile.
void DrawWatermarkPart(QImage& Bitmap, const TPagePart& Part, const QImage& Tile, int32_t X0,
                       int32_t X1, int32_t Y0, int32_t Y1, uint8_t Transparency);
// Sums are the channel sums of the whole page's frame (clamped to the page), whose truncated
// means are the pivot of the contrast.
void BrightnessContrastPart(QImage& Bitmap, const TPagePart& Part, int32_t X0, int32_t X1,
                            int32_t Y0, int32_t Y1, int32_t Contrast, int32_t Brightness,
                            uint8_t Mode, const TChannelSums& Sums);
// The colour channels of a 24-bit pixel (blue, green, red) after the watermark's blend with the
// tile pixel Mark (24-bit) at Transparency, as DrawWatermark blends them.
std::array<int, 3> WatermarkBlend(const uchar* Pixel, const uchar* Mark, uint8_t Transparency);
// Decodes page PageIndex of a page file as RenderFileToBitmap does (Info likewise) into an
// opaque image of the decoded format (an alpha channel does not count); null when not loaded.
QImage DecodePageImage(TImageFileInfo& Info, const QString& FileName, int32_t PageIndex);
// The same for a page decoded already, whose pixels become the image's (it keeps no bitmap
// of its own afterwards).
QImage PageImage(TImageFileInfo& Info, TDecodedPage&& Page);

// The numbers of ResizeForOutput, for callers that lay out result pages.
struct TOutputSize {
  int32_t Width = 0;        // the fitted page width in pixels
  int32_t Height = 0;       // the fitted page height in pixels, without the caption band
  int32_t CaptionLine = 0;  // K: half the height a caption adds
  int32_t FontSize = 0;     // the caption's font size in points
  int32_t CaptionTop = 0;   // the caption text's top, from the page's top
};
TOutputSize OutputSizeFor(int32_t SrcWidth, int32_t SrcHeight, int32_t OutputDpi, int32_t SourceDpi,
                          int32_t MaxWidth);
// ResizeForOutput from a FreeImage bitmap (not taken over), which the scaling works on anyway:
// the same result as from the bitmap's QImage, without the copy into one and back.
void ResizeFreeImageForOutput(FIBITMAP* Src, QImage& Dst, int32_t OutputDpi, int32_t SourceDpi,
                              int32_t MaxWidth, bool AddOrg, const QString& OrgText,
                              bool AddPageNumber, const QString& PageNumberName,
                              int32_t PageNumber);

class ICoordConvert;

// Draws millimetre geometry of the page on a painter through a coordinate converter (the page
// container). Points and lengths are in millimetres; each is converted to client pixels first.
// The painter's pen, brush and composition mode are the caller's. Made for one paint.
class TLogicalCanvas {
 public:
  TLogicalCanvas(QPainter* ACanvas, const ICoordConvert* AConverter)
      : Canvas(ACanvas), Converter(AConverter) {}

  // The page rectangle: one pen PenWidth millimetres wide one pixel outside it, then one of two
  // pixels in copy mode on it; both filled with the current brush.
  void DrawPage(long double X1, long double Y1, long double X2, long double Y2,
                long double PenWidth);
  // The closed outline (X1, Y1) - (X2, Y1) - (X2, Y2) - (X1, Y2) in the current pen; Width is
  // not used.
  void FrameRect(long double X1, long double Y1, long double X2, long double Y2,
                 long double Width = 0);
  // The same outline in grey ($808080); Width is not used.
  void PageBorder(long double X1, long double Y1, long double X2, long double Y2,
                  long double Width = 0);
  // The outline of a 7-pixel square around the point, in the current pen.
  void VertexHandle(long double X, long double Y);

  QPainter* Canvas;                // not owned
  const ICoordConvert* Converter;  // not owned

 private:
  void Outline(const QPoint& a, const QPoint& b);
  void Rectangle(const QPoint& a, const QPoint& b);
};

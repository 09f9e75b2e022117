#pragma once
// Page files made for the tests: plain page files and multipage TIFFs written by FreeImage, and
// for the tests of the page decoder small files that claim huge pictures, pictures of 16 bits
// per channel and BMPs with a version-5 header.

#include <FreeImage.h>

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

// A picture of one colour, width x height pixels of 24 bits.
QImage OneColourPicture(int width, int height, QColor colour);
// Writes the picture as a page file of type fif that stores dpi (a GIF with its colours reduced
// to a palette); false when FreeImage cannot write it.
bool WritePageFile(const QString& path, FREE_IMAGE_FORMAT fif, const QImage& picture, int dpi);
// A TIFF of these pages in this order, each as it is (bits, palette, resolution), saved with
// these TIFF flags (TIFF_CCITTFAX4 for the pages of one bit, say); false when it cannot be made.
bool WriteMultipageTiffBitmaps(const QString& path, const QList<FIBITMAP*>& pages, int flags = 0);
// The same of pictures, each with the resolution it stores.
bool WriteMultipageTiff(const QString& path, const QList<QImage>& pages, int flags = 0);

// A PNG of a few hundred bytes whose header claims width x height pixels (its picture data is
// that of a 4 x 4 image).
void WriteClaimedPng(const QString& path, int width, int height);
// A JPEG of a few hundred bytes whose frame header claims width x height pixels.
void WriteClaimedJpeg(const QString& path, int width, int height);
// A one-page TIFF whose directory claims width x height pixels (at most 65535 each).
void WriteClaimedTiff(const QString& path, int width, int height);
// A PNG of 16 bits per channel: RGB in one colour (channels 0..65535), or grey.
void WriteDeepPng(const QString& path, int width, int height, int red, int green, int blue);
void WriteDeepGreyPng(const QString& path, int width, int height, int grey);
// A 24-bit BMP with a BITMAPV5HEADER (what many tools write), in one colour.
void WriteV5Bmp(const QString& path, int width, int height, QColor colour);

// The process's peak resident memory in kilobytes (VmHWM of /proc/self/status); ResetPeakMemory
// sets the peak back to what is resident now.
long PeakMemoryKilobytes();
long ResidentMemoryKilobytes();
void ResetPeakMemory();

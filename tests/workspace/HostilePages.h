#pragma once
// Page files made for the tests of the page decoder: small files that claim huge pictures,
// pictures of 16 bits per channel and BMPs with a version-5 header.

#include <QColor>
#include <QString>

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

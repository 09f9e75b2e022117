/*
 * Writes page files for the tests with FreeImage, and rewrites the headers of tiny saved files so
 * that they claim other sizes. The Claimed writers all follow one path: SaveSmall writes a 4 x 4
 * file, Read loads it whole, the width and height fields are patched in memory, and Write
 * truncates the file and writes the bytes back. The 16-bit PNGs are filled pixel by pixel in
 * FreeImage bitmaps, and the V5 BMP is assembled byte by byte. Memory figures come from /proc:
 * ResetPeakMemory is called first and PeakMemoryKilobytes read afterwards.
 */
#include "HostilePages.h"

#include <FreeImage.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FreeImageQt.h"

namespace {

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& data) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
}

// Bitwise reflected CRC-32 with polynomial 0xEDB88320, the checksum PNG chunks carry. 0u - (crc &
// 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is XORed in
// without a branch.
uint32_t Crc32(const char* data, qsizetype size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (qsizetype i = 0; i < size; ++i) {
    crc ^= uint8_t(data[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void SaveSmall(const QString& path, FREE_IMAGE_FORMAT fif) {
  QImage image(4, 4, QImage::Format_RGB888);
  image.fill(QColor(90, 120, 200));
  const TFreeImageBitmap dib = QImageToFreeImage(image);
  FreeImage_Save(fif, dib.get(), QFile::encodeName(path).constData(), 0);
}

// Takes the first line that starts with key and answers the first token after it: "VmHWM:   12345
// kB" gives 12345. Answers 0 when the file cannot be opened or no line matches.
long StatusValue(const char* key) {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ')[0].toLong();
  return 0;
}

}  // namespace

QImage OneColourPicture(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_BGR888);
  image.fill(colour);
  return image;
}

bool WritePageFile(const QString& path, FREE_IMAGE_FORMAT fif, const QImage& picture, int dpi) {
  TFreeImageBitmap dib = QImageToFreeImage(picture);
  if (!dib) return false;
  if (fif == FIF_GIF) dib.reset(FreeImage_ColorQuantize(dib.get(), FIQ_WUQUANT));
  if (!dib) return false;
  // Dots per metre from dots per inch: 300 / 0.0254 = 11811.02, rounded to 11811.
  const unsigned dotsPerMetre = unsigned(std::nearbyint(dpi / 0.0254));
  FreeImage_SetDotsPerMeterX(dib.get(), dotsPerMetre);
  FreeImage_SetDotsPerMeterY(dib.get(), dotsPerMetre);
  if (fif == FIF_TIFF) SilenceTiffWarnings();
  return FreeImage_Save(fif, dib.get(), QFile::encodeName(path).constData(), 0);
}

bool WriteMultipageTiffBitmaps(const QString& path, const QList<FIBITMAP*>& pages, int flags) {
  SilenceTiffWarnings();
  // Creates a new file that is neither read-only nor cached in memory; the file is written when
  // the bitmap is closed with the given flags.
  FIMULTIBITMAP* multi = FreeImage_OpenMultiBitmap(FIF_TIFF, QFile::encodeName(path).constData(),
                                                   TRUE, FALSE, FALSE, 0);
  if (!multi) return false;
  // Nothing here frees the pages, so they remain the caller's.
  for (FIBITMAP* page : pages) FreeImage_AppendPage(multi, page);
  return FreeImage_CloseMultiBitmap(multi, flags) == TRUE;
}

bool WriteMultipageTiff(const QString& path, const QList<QImage>& pages, int flags) {
  // held keeps every converted bitmap alive until the TIFF has been written. A failed conversion
  // returns false before any file is opened.
  std::vector<TFreeImageBitmap> held;
  QList<FIBITMAP*> bitmaps;
  for (const QImage& page : pages) {
    held.push_back(QImageToFreeImage(page));
    if (!held.back()) return false;
    bitmaps << held.back().get();
  }
  return WriteMultipageTiffBitmaps(path, bitmaps, flags);
}

void WriteClaimedPng(const QString& path, int width, int height) {
  SaveSmall(path, FIF_PNG);
  QByteArray png = Read(path);
  // IHDR: length at 8, type at 12, width and height at 16 and 20, its CRC over type and data at 29.
  qToBigEndian<quint32>(quint32(width), png.data() + 16);
  qToBigEndian<quint32>(quint32(height), png.data() + 20);
  // The CRC runs over the 4 type bytes and 13 data bytes, 17 bytes from offset 12, and is stored
  // right after them at 12 + 17 = 29.
  qToBigEndian<quint32>(Crc32(png.constData() + 12, 17), png.data() + 29);
  Write(path, png);
}

void WriteClaimedJpeg(const QString& path, int width, int height) {
  SaveSmall(path, FIF_JPEG);
  QByteArray jpeg = Read(path);
  // The frame header (SOF0): marker, length, precision, then height and width.
  const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
  if (sof < 0) return;
  qToBigEndian<quint16>(quint16(height), jpeg.data() + sof + 5);
  qToBigEndian<quint16>(quint16(width), jpeg.data() + sof + 7);
  Write(path, jpeg);
}

void WriteClaimedTiff(const QString& path, int width, int height) {
  SaveSmall(path, FIF_TIFF);
  QByteArray tiff = Read(path);
  if (!tiff.startsWith("II")) return;  // FreeImage writes little-endian TIFFs here
  char* p = tiff.data();
  // Bytes 4 to 7 hold the offset of the first directory, which begins with a 2-byte entry count
  // followed by 12-byte entries.
  const quint32 ifd = qFromLittleEndian<quint32>(p + 4);
  const quint16 entries = qFromLittleEndian<quint16>(p + ifd);
  for (quint16 i = 0; i < entries; ++i) {
    char* e = p + ifd + 2 + 12 * i;
    const quint16 tag = qFromLittleEndian<quint16>(e), type = qFromLittleEndian<quint16>(e + 2);
    if (tag != 256 && tag != 257) continue;  // ImageWidth, ImageLength
    const quint32 value = quint32(tag == 256 ? width : height);
    // Type 3 is SHORT, a 16-bit value in the first two bytes of the value field; any other type
    // gets the full 32 bits, so a SHORT field keeps only the low 16 bits of the size.
    if (type == 3)
      qToLittleEndian<quint16>(quint16(value), e + 8);
    else
      qToLittleEndian<quint32>(value, e + 8);
  }
  Write(path, tiff);
}

void WriteDeepPng(const QString& path, int width, int height, int red, int green, int blue) {
  const TFreeImageBitmap dib(FreeImage_AllocateT(FIT_RGB16, width, height));
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(dib.get(), y));
    for (int x = 0; x < width; ++x) row[x] = {WORD(red), WORD(green), WORD(blue)};
  }
  FreeImage_Save(FIF_PNG, dib.get(), QFile::encodeName(path).constData(), 0);
}

void WriteDeepGreyPng(const QString& path, int width, int height, int grey) {
  const TFreeImageBitmap dib(FreeImage_AllocateT(FIT_UINT16, width, height));
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<WORD*>(FreeImage_GetScanLine(dib.get(), y));
    for (int x = 0; x < width; ++x) row[x] = WORD(grey);
  }
  FreeImage_Save(FIF_PNG, dib.get(), QFile::encodeName(path).constData(), 0);
}

void WriteV5Bmp(const QString& path, int width, int height, QColor colour) {
  // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, padded to 16.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  // A 14-byte file header plus the 124-byte V5 header puts the pixels at offset 138.
  const int headerSize = 124, offset = 14 + headerSize;
  QByteArray bmp(offset + rowBytes * height, '\0');
  char* p = bmp.data();
  auto u16 = [&](int at, int v) { qToLittleEndian<quint16>(quint16(v), p + at); };
  auto u32 = [&](int at, int64_t v) { qToLittleEndian<quint32>(quint32(v), p + at); };
  p[0] = 'B';
  p[1] = 'M';
  u32(2, bmp.size());
  u32(10, offset);
  u32(14, headerSize);
  u32(18, width);
  u32(22, height);
  u16(26, 1);   // planes
  u16(28, 24);  // bits per pixel
  u32(30, 0);   // BI_RGB
  u32(34, rowBytes * height);
  // 3780 pixels per metre is 3780 × 0.0254 = 96.01 dots per inch.
  u32(38, 3780);
  u32(42, 3780);
  // The four bytes, read as a little-endian value, form the sRGB colour-space code.
  std::memcpy(p + 14 + 56, "BGRs", 4);  // colour space: sRGB
  u32(14 + 108, 4);                     // rendering intent: perceptual
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The bytes are stored in blue, green, red order. A positive height makes the rows
      // bottom-up, which does not matter for a single colour.
      char* px = p + offset + y * rowBytes + 3 * x;
      px[0] = char(colour.blue());
      px[1] = char(colour.green());
      px[2] = char(colour.red());
    }
  Write(path, bmp);
}

long PeakMemoryKilobytes() {
  return StatusValue("VmHWM:");
}

long ResidentMemoryKilobytes() {
  return StatusValue("VmRSS:");
}

// Writing 5 to clear_refs sets VmHWM back to the current resident size; nothing happens when the
// file cannot be opened.
void ResetPeakMemory() {
  QFile f("/proc/self/clear_refs");
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

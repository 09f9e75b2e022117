/*
 * Builds the PNM header that starts the scan work file and estimates a sheet's line count from the
 * bytes it delivered. The header is assembled from a magic number, a padded comment, the size line
 * and, except for 1-bit data, a maximum sample value.
 */
#include "uPnmHeader.h"

#include <algorithm>
#include <cmath>

// Each extra digit of the count takes one space from the padding. For 300 lines (3 digits) the
// comment is 22 characters, and 22 + 3 = 25. For 7 digits or more the comment is dropped.
QByteArray TPnmHeader::Comment(int32_t lines) {
  switch (QByteArray::number(lines).size()) {
    case 1:
      return "# SANE    data   follows";
    case 2:
      return "# SANE    data  follows";
    case 3:
      return "# SANE    data follows";
    case 4:
      return "# SANE   data follows";
    case 5:
      return "# SANE  data follows";
    case 6:
      return "# SANE data follows";
    default:
      return QByteArray();
  }
}

QByteArray TPnmHeader::MakePnmHeader(int32_t depth, int32_t pixelsPerLine, int32_t lines,
                                     int32_t format) {
  QByteArray magic;
  switch (format) {
    case Gray:
      magic = depth == 1 ? "P4" : "P5";
      break;
    case Rgb:
    case Red:
    case Green:
    case Blue:
      magic = "P6";
      break;
    default:
      return QByteArray();
  }
  QByteArray header = magic + '\n' + Comment(lines) + '\n' + QByteArray::number(pixelsPerLine) +
                      ' ' + QByteArray::number(lines) + '\n';
  // A 1-bit P4 bitmap has no maximum-value line. Every other header ends with 255 or 65535.
  if (magic != "P4") header += depth == 16 ? "65535\n" : "255\n";
  return header;
}

int32_t TPnmHeader::CountLines(int64_t bytes, int32_t format, int32_t depth, int32_t pixelsPerLine,
                               int32_t bytesPerLine) {
  if (bytes <= 0) return 0;
  // Example: 1000 bytes at 300 bytes per line gives 3 lines. The 100 bytes of a partial line are
  // dropped.
  if (bytesPerLine > 0) return static_cast<int32_t>(bytes / bytesPerLine);
  if (pixelsPerLine <= 0) return 0;
  // Bits of one pixel: one sample per pixel, three for an interleaved colour frame.
  const double bits = static_cast<double>(std::max(depth, 1)) * (format == Rgb ? 3 : 1);
  // Example: 2550 bytes of 1-bit grey at 200 pixels per line gives 2550 × 8 / 1 / 200 = 102 lines.
  // Red, Green and Blue frames count one sample per pixel; only Rgb is tripled.
  const double lines = static_cast<double>(bytes) * 8 / bits / pixelsPerLine;
  return static_cast<int32_t>(std::nearbyint(lines));
}

#pragma once
// The PNM header that starts the scan work file, and the line count of a sheet from the bytes
// it delivered. The comment line is padded so that, for line counts of one to six characters,
// the header's length depends only on the pixels per line: a sheet whose length was not known
// in advance gets its true line count written over the first header in place.

#include <QByteArray>
#include <cstdint>

class TPnmHeader {
 public:
  // Frame formats as SANE numbers them.
  enum TFrame : int32_t { Gray = 0, Rgb = 1, Red = 2, Green = 3, Blue = 4 };

  // "P4" for a grey 1-bit frame, "P5" for other grey frames, "P6" for colour frames, each with
  // the comment line, "pixels lines" and (not for "P4") the maximum sample value: 65535 for
  // 16-bit samples, else 255. Empty for any other format.
  static QByteArray MakePnmHeader(int32_t depth, int32_t pixelsPerLine, int32_t lines,
                                  int32_t format);
  // The comment line (without its line feed) for a line count: comment and line count together
  // are 25 characters for counts of 1 to 6 characters; empty for longer counts.
  static QByteArray Comment(int32_t lines);
  // The lines a sheet of `bytes` bytes holds: whole lines of bytesPerLine when that is known,
  // else from the pixels per line and the bits of a pixel (rounded to nearest, ties to even).
  static int32_t CountLines(int64_t bytes, int32_t format, int32_t depth, int32_t pixelsPerLine,
                            int32_t bytesPerLine);
};

/*
 * Builds the RTF export from Latin-1 pieces: a header, one page line for each JPEG with page
 * breaks between them, and a trailer. Picture sizes are given in twips through TwipsFromPixels.
 */
#include "uRtfWriter.h"

#include <cmath>

namespace {
constexpr int32_t kDefaultDpi = 96;
}

QByteArray RtfHeader() {
  return QByteArray(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204{\\*\\fname Times New "
      "Roman;}Times New Roman CYR;}}\n"
      "\\pard\\plain\\margl0\\margr0\\margb0\\margt0\n");
}

QByteArray RtfPageBreak() {
  return QByteArray("\\page\n");
}

QByteArray RtfTrailer() {
  return QByteArray("}\n");
}

int32_t TwipsFromPixels(int32_t pixels, int32_t dpi) {
  const double perInch = dpi > 0 ? double(dpi) : double(kDefaultDpi);
  // 1440 twips make an inch, so 800 pixels at 96 dpi give 12000 twips.
  return int32_t(std::nearbyint(double(pixels) / perInch * 1440.0));
}

QByteArray RtfPicture(const TJpegPicture& jpeg, int32_t dpi) {
  QByteArray group = QString(
                         "{\\pict\\jpegblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4"
                         "\\picscalex100\\picscaley100")
                         .arg(jpeg.Width)
                         .arg(jpeg.Height)
                         .arg(TwipsFromPixels(jpeg.Width, dpi))
                         .arg(TwipsFromPixels(jpeg.Height, dpi))
                         .toLatin1();
  // Reserved for the hex text, which takes two characters per byte, plus the closing brace.
  group.reserve(group.size() + 2 * jpeg.Bytes.size() + 1);
  group += jpeg.Bytes.toHex().toUpper();
  group += '}';
  return group;
}

QByteArray RtfPageLine(const TJpegPicture& jpeg, int32_t dpi) {
  return "\\pard " + RtfPicture(jpeg, dpi) + "\n";
}

/*
 * Draws OCR test pages: DenseTextLines builds the numbered lines of a full page, and
 * RenderTextPage paints any list of lines as black text on a white RGB image and saves it. The two
 * share no state, so the result of DenseTextLines can go straight into RenderTextPage.
 */
#include "OcrTestPages.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cmath>

bool RenderTextPage(const QString& fileName, const QStringList& lines, int pixelSize, QSize size,
                    int dpi) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  // QImage stores resolution in dots per metre, so 300 dpi becomes 300 / 0.0254, which rounds to
  // 11811.
  const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  {
    // The painter lives in its own scope so that it has finished with the image before save is
    // called.
    QPainter painter(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int margin = pixelSize;
    // Baselines are 1.5 font heights apart. With pixelSize 42 the first baseline is at 42 + 42 =
    // 84 and each later line sits 63 pixels lower.
    const int lineHeight = pixelSize * 3 / 2;
    for (int i = 0; i < lines.size(); ++i)
      painter.drawText(margin, margin + pixelSize + i * lineHeight, lines[i]);
  }
  return image.save(fileName);
}

QStringList DenseTextLines() {
  const QStringList words = {"the",     "scanner", "returns", "a",      "page",    "of",
                             "printed", "text",    "which",   "engine", "reads",   "line",
                             "by",      "line",    "into",    "plain",  "letters", "and",
                             "numbers", "for",     "every",   "sheet",  "in",      "order"};
  QStringList lines;
  int w = 0;
  // The word index w carries on from one line to the next. Each line takes words until it holds at
  // least 70 characters, then loses its trailing space and gets its line number in front.
  for (int line = 0; line < 52; ++line) {
    QString text;
    while (text.size() < 70) text += words[w++ % words.size()] + ' ';
    lines << QString("%1. %2").arg(line + 1).arg(text.trimmed());
  }
  return lines;
}

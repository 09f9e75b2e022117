#pragma once
// Page images with printed text, drawn with QPainter, for the OCR tests and the benchmark.

#include <QSize>
#include <QString>
#include <QStringList>

// Black text lines on white, one per line of lines, in a sans-serif font of the given pixel
// height, left-aligned with a margin. The format follows the file's extension (PNG, BMP, ...);
// the image records the resolution. Answers false when the file could not be written.
bool RenderTextPage(const QString& fileName, const QStringList& lines, int pixelSize,
                    QSize size = QSize(1200, 400), int dpi = 300);
// The 52 lines of about 70 characters of a dense A4 page, numbered.
QStringList DenseTextLines();

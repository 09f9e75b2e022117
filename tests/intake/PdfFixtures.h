#pragma once
// PDF files made for the tests with libharu.

#include <QString>
#include <QVector>
#include <utility>

// One page of the given size in points: a black square from (72, 72) to (144, 144) points above
// the bottom left corner, and with text a few lines of text.
struct TFixturePage {
  float Width = 595.276f;
  float Height = 841.89f;
  bool Text = false;
  int Rotate = 0;  // the page's turn for display, in degrees
};

// Writes a PDF with these pages; answers false when libharu failed.
// A user password makes the file need it to be opened.
bool WritePdf(const QString& path, const QVector<TFixturePage>& pages,
              const char* userPassword = nullptr);
// n A4 pages.
bool WriteA4Pdf(const QString& path, int pages, bool text = false);
// One empty page of any size in points, written out by hand: libharu makes no page smaller
// than 3 points.
bool WriteEmptyPagePdf(const QString& path, double widthPt, double heightPt);

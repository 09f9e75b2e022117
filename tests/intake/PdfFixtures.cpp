/*
 * Writes the PDF files the tests read. WritePdf drives libharu through one document handle, which
 * is freed on every return path. Each page gets its size, rotation and black square, and
 * optionally sixty lines of text and a blue circle. The result is true only when the save
 * succeeds. WriteA4Pdf repeats one default page, and WriteEmptyPagePdf builds a three-object PDF
 * as bytes with its own cross-reference table.
 */
#include "PdfFixtures.h"

#include <hpdf.h>

#include <QFile>
#include <memory>

namespace {
// Errors are ignored here, so failure shows only in the returned statuses: a null document or a
// save that is not HPDF_OK.
void IgnoreHpdfError(HPDF_STATUS, HPDF_STATUS, void*) {}
}  // namespace

bool WritePdf(const QString& path, const QVector<TFixturePage>& pages, const char* userPassword) {
  std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, void (*)(HPDF_Doc)> doc(
      HPDF_New(IgnoreHpdfError, nullptr), [](HPDF_Doc d) { HPDF_Free(d); });
  if (!doc) return false;
  HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
  if (userPassword) {
    HPDF_SetPassword(doc.get(), "owner-secret", userPassword);
    // The key length is given in bytes, so 16 asks for a 128-bit key.
    HPDF_SetEncryptionMode(doc.get(), HPDF_ENCRYPT_R3, 16);
  }
  HPDF_Font font = HPDF_GetFont(doc.get(), "Helvetica", nullptr);
  for (const TFixturePage& p : pages) {
    HPDF_Page page = HPDF_AddPage(doc.get());
    HPDF_Page_SetWidth(page, p.Width);
    HPDF_Page_SetHeight(page, p.Height);
    if (p.Rotate) HPDF_Page_SetRotate(page, static_cast<HPDF_UINT16>(p.Rotate));
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    // Rectangle takes x, y, width and height, so 72, 72, 72, 72 covers 72 to 144 points on both
    // axes.
    HPDF_Page_Rectangle(page, 72, 72, 72, 72);
    HPDF_Page_Fill(page);
    if (p.Text) {
      HPDF_Page_BeginText(page);
      HPDF_Page_SetFontAndSize(page, font, 11);
      for (int line = 0; line < 60; ++line) {
        // Baselines are 12 points apart, starting 60 below the top: on an A4 page of 841.89 points
        // the sixtieth line sits at 841.89 - 60 - 708 = 73.89.
        HPDF_Page_TextOut(
            page, 60, p.Height - 60 - line * 12,
            "The quick brown fox jumps over the lazy dog, again and again, 0123456789.");
      }
      HPDF_Page_EndText(page);
      HPDF_Page_SetRGBFill(page, 0.2f, 0.4f, 0.8f);
      HPDF_Page_Circle(page, p.Width / 2, p.Height / 3, 100);
      HPDF_Page_Fill(page);
    }
  }
  // encodeName gives the local 8-bit form of the path for libharu's char pointer.
  return HPDF_SaveToFile(doc.get(), QFile::encodeName(path).constData()) == HPDF_OK;
}

bool WriteA4Pdf(const QString& path, int pages, bool text) {
  TFixturePage page;
  page.Text = text;
  // Makes n copies of a default page, which is A4 at 595.276 x 841.89 points with no text unless
  // asked.
  return WritePdf(path, QVector<TFixturePage>(pages, page));
}

bool WriteEmptyPagePdf(const QString& path, double widthPt, double heightPt) {
  // Object 1 is the catalogue, object 2 the page tree, and object 3 the single page, whose
  // MediaBox carries the size.
  const QByteArray objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(widthPt) + " " +
          QByteArray::number(heightPt) + "] >>",
  };
  QByteArray pdf = "%PDF-1.4\n";
  // Each cross-reference entry is exactly 20 bytes including its trailing space and newline;
  // object 0 is the free head of the list.
  QByteArray xref = "xref\n0 4\n0000000000 65535 f \n";
  int number = 0;
  for (const QByteArray& object : objects) {
    // The offset is taken before the object is appended, so it points at "N 0 obj". The first one
    // is 9, the length of the header line.
    xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
    pdf += QByteArray::number(++number) + " 0 obj\n" + object + "\nendobj\n";
  }
  // startxref must give the offset of the xref keyword, so it is read before the table is
  // appended.
  const qsizetype start = pdf.size();
  pdf += xref + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(start) +
         "\n%%EOF\n";
  QFile file(path);
  // True only if the file opens, the whole buffer is written and the flush succeeds.
  return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size() && file.flush();
}

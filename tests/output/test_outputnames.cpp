// Output file names: the number counter, the first and the following names, the shortened
// preview, and target paths that stay inside the chosen folder.

#include <gtest/gtest.h>

#include "ProjectWorkValue.h"
#include "TestEnv.h"
#include "uOutputNames.h"

namespace {

TEST(OutputNames, NameCounter) {
  struct TCase {
    const char* Name;
    const char* Direction;
    const char* Expected;
  };
  // Traced from the rows: a name with no digits gets " [1]" on "inc" and " [0]" on "dec";
  // otherwise only the last run of digits is stepped, leading zeros are dropped ("scan007" becomes
  // "scan8"), and "dec" stops at zero.
  const TCase cases[] = {
      {"scan", "inc", "scan [1]"},
      {"scan", "dec", "scan [0]"},
      {"scan [1]", "inc", "scan [2]"},
      {"scan9", "inc", "scan10"},
      {"scan10", "dec", "scan9"},
      {"scan0", "dec", "scan0"},
      {"scan007", "inc", "scan8"},
      {"a1b22", "inc", "a1b23"},
      {"a1b22c", "inc", "a1b23c"},
      {"", "inc", " [1]"},
      {"doc2147483647", "inc", "doc2147483647"},
      {"doc2147483646", "inc", "doc2147483647"},
      {"x99999999999", "inc", "x99999999999"},
      {"x99999999999", "dec", "x99999999999"},
      {"x00000000000000000005", "inc", "x6"},
      {"отчёт 5 лист", "inc", "отчёт 6 лист"},
      {"7", "dec", "6"},
  };
  // In the rows with 2147483647 or eleven nines the name stays the same, so a run too large to
  // step is left as it is. The name and direction are streamed to label a failing row.
  for (const TCase& c : cases)
    EXPECT_EQ(NameCounter(QString::fromUtf8(c.Name), c.Direction), QString::fromUtf8(c.Expected))
        << c.Name << " " << c.Direction;
  // More than a hundred digits: still the last run is stepped.
  const QString many = QString(120, '1') + "-41";
  EXPECT_EQ(NameCounter(many, "inc"), QString(120, '1') + "-42");
}

TEST(OutputNames, FirstAndFollowingNames) {
  TmdSkaloWorkValue wv;
  wv.AssemblyCounter = 12;
  wv.ExportPdf = 1;
  const QDateTime when(QDate(2027, 3, 3), QTime(9, 5));
  // DateTimePart gives day, month and two-digit year, an underscore, then hours and minutes, all
  // as two digits.
  EXPECT_EQ(DateTimePart(QDateTime(QDate(2026, 12, 14), QTime(15, 7))), "141226_1507");

  // Going by the outputs, the fields are the base name, the date-time flag, the number flag, the
  // caption and OneFile. With OneFile set the number is AssemblyCounter (12), and without it the
  // number is 1; ExportPdf gives ".pdf".
  TFileNameChoice choice{"report", true, true, "pages", true};
  EXPECT_EQ(FirstFileName(wv, choice, when), "report_030327_0905_12_pages.pdf");
  choice.OneFile = false;
  EXPECT_EQ(FirstFileName(wv, choice, when), "report_030327_0905_1_pages.pdf");

  // The writer advances the base name after the first file and names the next one.
  wv.Params->SetValue("SaveCurNameFile", "report");
  wv.Params->SetValue("SaveUseDateTime", "1");
  wv.Params->SetValue("SaveUseNumberPages", "1");
  wv.Params->SetValue("SavePagesCaption", "pages");
  // AdvanceBaseName steps SaveCurNameFile as NameCounter does with "inc". NextFileName then builds
  // the same parts from Params, numbered 1 and with no extension.
  AdvanceBaseName(*wv.Params);
  EXPECT_EQ(wv.Params->Value("SaveCurNameFile"), "report [1]");
  EXPECT_EQ(NextFileName(wv, when) + ".pdf", "report [1]_030327_0905_1_pages.pdf");
  wv.Params->SetValue("SaveUseDateTime", "true");  // only "1" counts
  wv.Params->SetValue("SaveUseNumberPages", "0");
  EXPECT_EQ(NextFileName(wv, when), "report [1]");

  choice = TFileNameChoice{"scan1", false, false, "", true};
  wv.ExportPdf = 0;
  EXPECT_EQ(FirstFileName(wv, choice, when), "scan1.");  // no page kind yet
}

TEST(OutputNames, ExtensionRule) {
  TmdSkaloWorkValue wv;
  struct TCase {
    const char* FileExt;
    int JpegExt;
    uint8_t Pdf, Rtf, Ocr;
    const char* Expected;
  };
  // Traced from the rows: JpegExt alone picks "jpg" (0) or "jpeg" (1) for any case of a JPEG
  // extension and is ignored for other kinds. ExportRtf wins over ExportPdf, and OcrMode gives
  // "txt" over both.
  const TCase cases[] = {
      {"png", 0, 0, 0, 0, "png"},  {"tiff", 0, 0, 0, 0, "tiff"}, {"bmp", 1, 0, 0, 0, "bmp"},
      {"jpeg", 0, 0, 0, 0, "jpg"}, {"jpg", 1, 0, 0, 0, "jpeg"},  {"JPG", 0, 0, 0, 0, "jpg"},
      {"png", 0, 1, 0, 0, "pdf"},  {"png", 0, 0, 1, 0, "rtf"},   {"bmp", 0, 1, 1, 0, "rtf"},
      {"txt", 0, 0, 0, 1, "txt"},  {"png", 0, 1, 0, 1, "txt"},
  };
  for (const TCase& c : cases) {
    wv.AssemblyParams->FileExt = c.FileExt;
    wv.AssemblyParams->jpeg_Ext = c.JpegExt;
    wv.ExportPdf = c.Pdf;
    wv.ExportRtf = c.Rtf;
    wv.OcrMode = c.Ocr;
    EXPECT_EQ(OutputExtension(wv), c.Expected) << c.FileExt << " " << c.JpegExt;
  }
}

TEST(OutputNames, ShortenedPreview) {
  const QString sixty = QString(10, 'a') + QString(50, 'b');
  EXPECT_EQ(ShortenedPreview(sixty), "..." + QString(50, 'b'));
  EXPECT_EQ(ShortenedPreview(QString(50, 'c')), QString(50, 'c'));
  // Two-byte letters: the cut never splits one.
  const QString cyrillic = QString::fromUtf8("я").repeated(30);  // 60 bytes
  // Cutting 60 bytes down to 50 starts at byte 10, a letter boundary, so 25 whole letters remain.
  EXPECT_EQ(ShortenedPreview(cyrillic), "..." + QString::fromUtf8("я").repeated(25));
  const QString odd = "x" + cyrillic;  // 61 bytes: the last 50 start inside a letter
  EXPECT_EQ(ShortenedPreview(odd), "..." + QString::fromUtf8("я").repeated(25));
}

TEST(OutputNames, NamesStayInsideTheChosenFolder) {
  TmdSkaloWorkValue wv;
  wv.AssemblyParams->FileExt = "png";
  const TFileNameChoice escape{"../../etc/passwd", false, true, "/x", true};
  const QString first = FirstFileName(wv, escape);
  EXPECT_FALSE(first.contains('/'));
  // Each '/' becomes '_': the name adds ".._.._etc_passwd", the unset counter adds "_0", the
  // caption "/x" adds "__x", and FileExt adds ".png".
  EXPECT_EQ(first, ".._.._etc_passwd_0__x.png");

  wv.Params->SetValue("SaveCurNameFile", "../up");
  wv.Params->SetValue("SaveUseNumberPages", "1");
  wv.Params->SetValue("SavePagesCaption", "a/b");
  // Slashes are replaced in both the base name and the caption.
  EXPECT_EQ(NextFileName(wv), ".._up_1_a_b");

  EXPECT_EQ(OutputFilePath("/home/u/out/", "scan1.png"), "/home/u/out/scan1.png");
  // A separator is added only when the folder lacks one.
  EXPECT_EQ(OutputFilePath("/home/u/out", "scan1.png"), "/home/u/out/scan1.png");
  EXPECT_EQ(OutputFilePath("", "scan1.png"), "scan1.png");
  wv.Params->SetValue("SaveCurFolder", "/data/docs/");
  // This overload reads the folder from SaveCurFolder.
  EXPECT_EQ(OutputFilePath(wv, "a.pdf"), "/data/docs/a.pdf");
  // These names are refused with an error instead of being rewritten.
  for (const char* bad : {"", ".", "..", "../a.pdf", "sub/a.pdf"})
    EXPECT_THROW(OutputFilePath("/data/", bad), EOutputNameError) << bad;
}

}  // namespace

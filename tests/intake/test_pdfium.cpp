/*
 * Tests the PDFium binding and its document, page and bitmap wrappers, using libraries placed in
 * chosen program folders. The fixture clears the binding before and after each test. Its Error
 * helper points the binding at a folder's x64 subfolder, loads, and returns "Kind: Message", or
 * empty text on success. Failed loads are checked to leave nothing bound, so a later load from
 * another folder still succeeds.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "PdfFixtures.h"
#include "PdfiumCore.h"
#include "TestEnv.h"

namespace {

// Every test starts from a binding as the program start leaves it: nothing loaded.
class PdfiumBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    // DonePdfium comes first, so a library bound by an earlier test cannot make a load succeed
    // without looking in the folder under test.
    DonePdfium();
    InitPdfium();
  }
  void TearDown() override { DonePdfium(); }

  QString Error(const QString& programDir) {
    // The folder is set before each load, so every call looks in the folder it is given.
    SetPdfiumLibraryFolder(PdfiumFolderOf(programDir));
    try {
      LoadPdfium();
    } catch (const ESkaloError& e) {
      // The kind is kept so a test can tell an EOSError, where the file could not be loaded, from
      // an EPdfException, where it loaded but lacked a symbol.
      return e.Kind() + ": " + e.Message();
    }
    return QString();
  }
  TTestHome Home;
};

}  // namespace

TEST_F(PdfiumBinding, LibraryFolderIsX64InTheProgramFolder) {
  EXPECT_EQ(PdfiumFolderOf("/opt/skalo"), "/opt/skalo/x64");
  EXPECT_EQ(PdfiumFolderOf("/opt/skalo/"), "/opt/skalo/x64");
  // With no argument, the folder comes from the running program's own directory.
  EXPECT_EQ(PdfiumFolderOf(), QCoreApplication::applicationDirPath() + "/x64");
}

TEST_F(PdfiumBinding, MissingLibraryIsASystemErrorAndIsTriedAgainNextTime) {
  EXPECT_EQ(Error(Home.Root()), "EOSError: System error, (OS Code 2):\nNo such file or directory");
  EXPECT_FALSE(PdfiumLoaded());
  // The next attempt looks again and finds the library now in place.
  EXPECT_EQ(Error(QCoreApplication::applicationDirPath()), "");
  EXPECT_TRUE(PdfiumLoaded());
}

TEST_F(PdfiumBinding, LibraryLackingAnEntryPointIsNamedAndUnloaded) {
  const QString incomplete = QCoreApplication::applicationDirPath() + "/testlibs/incomplete";
  EXPECT_EQ(Error(incomplete),
            "EPdfException: Symbol \"FSDK_SetUnSpObjProcessHandler\" was not found in pdfium.dll");
  EXPECT_FALSE(PdfiumLoaded());
  // After a required symbol is missing, FPDF_InitLibrary reads null again even though it was not
  // the missing symbol.
  EXPECT_EQ(Pdfium().FPDF_InitLibrary, nullptr);  // nothing stays bound
  EXPECT_EQ(Error(QCoreApplication::applicationDirPath()), "");
  EXPECT_TRUE(PdfiumLoaded());
  EXPECT_NE(Pdfium().FPDF_RenderPageBitmap, nullptr);
}

TEST_F(PdfiumBinding, FileThatIsNoLibraryIsASystemError) {
  // A file the loader rejects is also a system error, with whatever OS code the loader gives.
  WriteFile(Home.Root() + "x64/libpdfium.so", "not a shared object");
  EXPECT_TRUE(Error(Home.Root()).startsWith("EOSError: System error, (OS Code "));
  EXPECT_FALSE(PdfiumLoaded());
}

TEST_F(PdfiumBinding, MissingOptionalEntryPointIsReportedWhenCalled) {
  ASSERT_EQ(Error(QCoreApplication::applicationDirPath()), "");
  try {
    // The load succeeded, so an optional entry point only throws when PdfiumOptional is asked for
    // it.
    PdfiumOptional(Pdfium().FPDF_BStr_Init);
    FAIL() << "no exception";
  } catch (const EPdfException& e) {
    EXPECT_EQ(e.Message(), "PDFium function is not supported");
  }
}

TEST_F(PdfiumBinding, DocumentLoadErrorsCarryPdfiumTexts) {
  EXPECT_EQ(PdfiumErrorText(0), "No error");
  EXPECT_EQ(PdfiumErrorText(1), "Unknown error");
  EXPECT_EQ(PdfiumErrorText(2), "File not found or can't be opened");
  EXPECT_EQ(PdfiumErrorText(3), "File is not a PDF document or is corrupted");
  EXPECT_EQ(PdfiumErrorText(4), "Password required oder invalid password");
  EXPECT_EQ(PdfiumErrorText(5), "Security schema is not support");
  EXPECT_EQ(PdfiumErrorText(6), "Page does not exist or data error");
  // Any code outside 0 to 6 gets the same text as code 1.
  EXPECT_EQ(PdfiumErrorText(99), "Unknown error");

  const QString text = Home.Root() + "notes.pdf";
  WriteFile(text, "This is plain text, not a PDF.\n");
  TPdfDocument doc;
  try {
    doc.LoadFromFile(text);
    FAIL() << "no exception";
  } catch (const EPdfException& e) {
    EXPECT_EQ(e.Message(), "File is not a PDF document or is corrupted");
  }
  // A document cut short in the middle.
  const QString pdf = Home.Root() + "whole.pdf";
  ASSERT_TRUE(WriteA4Pdf(pdf, 2, true));
  const QByteArray bytes = ReadFile(pdf);
  // Only the first third of the file is kept, and the test accepts any EPdfException text.
  WriteFile(Home.Root() + "cut.pdf", bytes.left(bytes.size() / 3));
  EXPECT_THROW(doc.LoadFromFile(Home.Root() + "cut.pdf"), EPdfException);

  const QString locked = Home.Root() + "locked.pdf";
  ASSERT_TRUE(WritePdf(locked, {{}}, "user-secret"));
  try {
    doc.LoadFromFile(locked);
    FAIL() << "no exception";
  } catch (const EPdfException& e) {
    EXPECT_EQ(e.Message(), "Password required oder invalid password");
  }
  doc.LoadFromFile(locked, "user-secret");
  EXPECT_EQ(doc.PageCount(), 1);

  // A file that is not there.
  try {
    // The same doc object is reused after the failed loads. A missing file comes back as a system
    // error, not as PDFium's code 2 text.
    doc.LoadFromFile(Home.Root() + "gone.pdf");
    FAIL() << "no exception";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.Message(), "System error, (OS Code 2):\nNo such file or directory");
  }
}

TEST_F(PdfiumBinding, DocumentPagesAndBitmaps) {
  const QString pdf = Home.Root() + "two.pdf";
  ASSERT_TRUE(WritePdf(pdf, {{595.276f, 841.89f, false}, {300.0f, 200.0f, false}}));
  TPdfDocument doc;
  doc.LoadFromFile(pdf);
  ASSERT_EQ(doc.PageCount(), 2);
  {
    TPdfPage page(doc, 1);
    EXPECT_FLOAT_EQ(page.Width(), 300.0f);
    EXPECT_FLOAT_EQ(page.Height(), 200.0f);
    // The bitmap has one pixel per point, so the square's point coordinates are also its pixel
    // coordinates.
    TPdfBitmap bitmap(300, 200);
    ASSERT_TRUE(bitmap.Valid());
    EXPECT_EQ(bitmap.Stride(), 300 * 4);
    bitmap.FillRect(0, 0, 300, 200, 0xFFFFFFFF);
    page.Draw(bitmap, 0, 0, 300, 200);
    auto pixel = [&](int x, int y) {
      // Rows are Stride bytes apart and pixels are B, G, R, A bytes, reassembled here as
      // 0xAARRGGBB.
      const unsigned char* p = bitmap.Buffer() + y * bitmap.Stride() + x * 4;
      return (unsigned(p[3]) << 24) | (unsigned(p[2]) << 16) | (unsigned(p[1]) << 8) | p[0];
    };
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFFFu);            // white where the page is empty
    // Bitmap rows run top down, so 100 points up from the bottom is row 200 - 100.
    EXPECT_EQ(pixel(100, 200 - 100), 0xFF000000u);  // inside the black square
  }
  // Page indexes start at zero, so index 2 of two pages throws.
  EXPECT_THROW(TPdfPage(doc, 2), EPdfException);
  EXPECT_FALSE(TPdfBitmap(100000, 100000).Valid());  // too large for PDFium
  EXPECT_EQ(PdfiumFormTimerCount(), 0);

  // An empty file is no document and has no pages; PDFium is not asked.
  WriteFile(Home.Root() + "empty.pdf", "");
  doc.LoadFromFile(Home.Root() + "empty.pdf");
  EXPECT_EQ(doc.PageCount(), 0);
}

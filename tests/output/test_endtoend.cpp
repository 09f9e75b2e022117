// The whole chain in the real main window with the real gallery, viewer, footer and options
// panel, renderer, writers and OCR engine: a PNG page, a three-page PDF and a G4 TIFF are
// imported, Edit assembles them as 1-bit TIFF pages, Save writes one multipage TIFF, PDF and RTF
// export them, Recognize reads them and Save writes the text. Each step's file is checked for
// its pages; the writers' own tests check the files in detail.

#include <FreeImage.h>

#include <QDir>
#include <QFile>

#include "FreeImageQt.h"
#include "OcrTestPages.h"
#include "OutputTestSteps.h"
#include "PdfFixtures.h"
#include "WriterTesting.h"
#include "assemblyOptionF.h"
#include "dmHead.h"
#include "footer.h"
#include "imagegalleryf.h"
#include "imageviewerf.h"

namespace {

class EndToEnd : public WriterTest {
 protected:
  TCodeModuleSteps Steps() const override {
    return OutputTestSteps({ModuleClass<TImageGalleryAppModule>(),
                            ModuleClass<TImageViewerAppModule>(), ModuleClass<Tfooterappmodule>(),
                            ModuleClass<TAssemblyOptionAppModule>()});
  }
  // Presses the action with the next save-as dialog answered by OK.
  void Press(QAction* action) {
    AnswerSaveAs();
    action->trigger();
  }
};

// A page of black words on white as a 1-bit TIFF with CCITT G4 compression.
void WriteG4Tiff(const QString& path, const QString& words) {
  const QString png = path + ".png";
  ASSERT_TRUE(RenderTextPage(png, {words}, 60, QSize(900, 300), 200));
  const TFreeImageBitmap grey = LoadFreeImage(png, FIF_PNG);
  const TFreeImageBitmap bits(FreeImage_Threshold(grey.get(), 128));
  SilenceTiffWarnings();
  ASSERT_TRUE(
      FreeImage_Save(FIF_TIFF, bits.get(), QFile::encodeName(path).constData(), TIFF_CCITTFAX4));
  QFile::remove(png);
}

TEST_F(EndToEnd, ImportEditSaveExportRecognizeAndSaveTheText) {
  ASSERT_TRUE(RenderTextPage(In + "words.png", {"Skalodesk exports"}, 72, QSize(1000, 300)));
  ASSERT_TRUE(WriteA4Pdf(In + "three.pdf", 3, true));
  WriteG4Tiff(In + "fax.tiff", "Facsimile");
  Dialogs.FilesToOpen = {In + "words.png", In + "three.pdf", In + "fax.tiff"};
  DataModHead->acnOpen->trigger();
  ASSERT_EQ(DataModHead->mdImages->RecordCount(), 5);

  // Edit: 1-bit TIFF result pages.
  TAssemblyParams& ap = *WV->AssemblyParams;
  ap.format_out = 2;
  ap.tiff_pix = 0;
  ap.tiff_press = 2;
  DataModHead->acnToFasten->trigger();
  ASSERT_EQ(DataModHead->mdAssembly->RecordCount(), 5);
  ASSERT_EQ(ap.FileExt, "tiff");

  // Save: one multipage TIFF of the five pages.
  Press(DataModHead->acnSave);
  const QString info = QString::fromUtf8(RunTool("tiffinfo", {Out + "scan1.tiff"}));
  EXPECT_EQ(info.count("Compression Scheme: CCITT Group 4"), 5);

  // PDF and RTF, each one file opened with the desktop's application.
  Press(DataModHead->acnPDF);
  EXPECT_EQ(PdfPageCount(Out + "scan2.pdf"), 5);
  EXPECT_EQ(PdfImages(Out + "scan2.pdf").size(), 5);
  Press(DataModHead->acnMSWord);
  EXPECT_EQ(ReadFile(Out + "scan3.rtf").count("{\\pict\\jpegblip"), 5);
  EXPECT_EQ(Dialogs.Opened, (QList<QUrl>{QUrl::fromLocalFile(Out + "scan2.pdf"),
                                         QUrl::fromLocalFile(Out + "scan3.rtf")}));
  EXPECT_EQ(ap.FileExt, "tiff");  // the exports left the result pages' kind alone

  // Recognize with the engine the options panel found, then Save writes the text only.
  ASSERT_FALSE(WV->TesseractVersion.isEmpty());
  WV->OcrLanguage = "eng";
  DataModHead->acnRecog->trigger();
  ASSERT_EQ(WV->OcrMode, 1);
  Press(DataModHead->acnSave);
  const QString text = QString::fromUtf8(ReadFile(Out + "scan5.txt"));
  EXPECT_TRUE(text.contains("Skalodesk")) << text.toStdString();
  EXPECT_TRUE(text.contains("Facsimile")) << text.toStdString();
  EXPECT_EQ(Dialogs.Opened.value(2), QUrl::fromLocalFile(Out + "scan5.txt"));

  EXPECT_EQ(SaveAsShown, 4);
  EXPECT_EQ(FilesIn(Out), (QStringList{"scan1.tiff", "scan2.pdf", "scan3.rtf", "scan5.txt"}));
  EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join("; ").toStdString();
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("; ").toStdString();
  ExpectFooterIdle();
}

}  // namespace

// The whole chain in the real main window with the real gallery, viewer, footer and options
// panel, renderer, writers and OCR engine: a PNG page, a three-page PDF and a G4 TIFF are
// imported, Edit assembles them as 1-bit TIFF pages, Save writes one multipage TIFF, PDF and RTF
// export them, Recognize reads them and Save writes the text. Each step's file is checked for
// its pages; the writers' own tests check the files in detail.

#include <FreeImage.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
#include "saveasfrm.h"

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

// Edit or Recognize with no page ticked is declined and changes nothing: Save, PDF and RTF go
// on doing what they did with the result on hand, Edit's pages or Recognize's text.
TEST_F(EndToEnd, ADeclinedRunKeepsTheResultOnHandUsable) {
  ASSERT_TRUE(RenderTextPage(In + "hello.png", {"Hello"}, 72, QSize(900, 300)));
  ASSERT_TRUE(RenderTextPage(In + "world.png", {"World"}, 72, QSize(900, 300)));
  Dialogs.FilesToOpen = {In + "hello.png", In + "world.png"};
  DataModHead->acnOpen->trigger();
  ASSERT_EQ(DataModHead->mdImages->RecordCount(), 2);
  ASSERT_FALSE(WV->TesseractVersion.isEmpty());
  WV->OcrLanguage = "eng";
  TfrmImageGallery* gallery = ImageGalleryAppModule->Form();

  // What an action leaves in the user's folder and says: each new file by its kind and content.
  auto outcome = [&](QAction* action) {
    const QStringList before = FilesIn(Out);
    Dialogs.Messages.clear();
    {
      const QObject answers;  // an answer that no dialog took goes with it
      WhenModal<TfrmSaveAs>([](TfrmSaveAs* d) { d->btnSaveOk->click(); }, &answers,
                            TIfNoDialog::Ignore);
      action->trigger();
    }
    QStringList made;
    for (const QString& name : FilesIn(Out)) {
      if (before.contains(name)) continue;
      const QString kind = QFileInfo(name).suffix();
      const QString path = Out + name;
      if (kind == "pdf")
        made << QString("pdf of %1 pages").arg(PdfPageCount(path));
      else if (kind == "rtf")
        made << QString("rtf of %1 pictures").arg(ReadFile(path).count("{\\pict"));
      else if (kind == "txt")
        made << "txt: " + QString::fromUtf8(ReadFile(path)).simplified();
      else
        made << kind;
    }
    return made + Dialogs.Messages;
  };

  const struct {
    const char* What;
    QAction* First;
    QAction* Declined;
    QStringList Save, Pdf, Rtf;  // what each does with the first run's result
  } cases[] = {
      {"Edit, then Recognize",
       DataModHead->acnToFasten,
       DataModHead->acnRecog,
       {"png", "png"},
       {"pdf of 2 pages"},
       {"rtf of 2 pictures"}},
      {"Recognize, then Edit",
       DataModHead->acnRecog,
       DataModHead->acnToFasten,
       {"txt: Hello World"},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    for (int i = 0; i < 2; ++i) gallery->ListView1->SetChecked(i, true);
    c.First->trigger();
    ASSERT_EQ(DataModHead->mdAssembly->RecordCount(), 2);
    const uint8_t mode = WV->OcrMode;
    const QStringList ids = WV->SelectedIds;
    EXPECT_EQ(outcome(DataModHead->acnSave), c.Save);
    EXPECT_EQ(outcome(DataModHead->acnPDF), c.Pdf);
    EXPECT_EQ(outcome(DataModHead->acnMSWord), c.Rtf);

    for (int i = 0; i < 2; ++i) gallery->ListView1->SetChecked(i, false);
    EXPECT_EQ(outcome(c.Declined),
              QStringList{"No object from the image gallery has been selected!"});
    EXPECT_EQ(WV->OcrMode, mode);
    EXPECT_EQ(WV->SelectedIds, ids);
    EXPECT_EQ(DataModHead->mdAssembly->RecordCount(), 2);
    EXPECT_EQ(outcome(DataModHead->acnSave), c.Save);
    EXPECT_EQ(outcome(DataModHead->acnPDF), c.Pdf);
    EXPECT_EQ(outcome(DataModHead->acnMSWord), c.Rtf);
  }
  EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join("; ").toStdString();
  ExpectFooterIdle();
}

}  // namespace

#pragma once
// What the tests of the writers share: the program started with the footer and the output's
// operations, page records made from real image files the way the import makes them, result
// pages rendered by the real renderer the way the assembly records them, answers to the save-as
// dialog, and the real readers (poppler, qpdf, libtiff tools, unrtf) run on what was written.

#include <gtest/gtest.h>

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "ProgramTest.h"
#include "TestDialogs.h"
#include "TestEnv.h"

class TfrmSaveAs;
class TmdSkaloWorkValue;

// A page picture with structure: a colour gradient, a dark frame and a few solid blocks.
QImage PatternPage(int width, int height, int seed = 0);

// Runs a program with arguments (no shell); its standard output, and exit code in *code.
QByteArray RunTool(const QString& program, const QStringList& args, int* code = nullptr,
                   const QString& workDir = QString());

// The rows of `pdfimages -list` after its two header lines, split at blanks.
QList<QStringList> PdfImages(const QString& pdf);
// pdfinfo's page count and the size in points of every page ("w x h").
int PdfPageCount(const QString& pdf);
QStringList PdfPageSizes(const QString& pdf);
// "qpdf --check" found nothing wrong.
bool QpdfClean(const QString& pdf);
// Page n (from 1) rendered one point a pixel. Poppler scales a picture whose edges fall on
// whole pixels to one pixel more at 72 dpi, so the page is rendered at 71.999 dpi: the same
// size in pixels without that resampling.
QImage RenderPdfPage(const QString& pdf, int page, bool grey);

// Files of a folder by name (no hidden ones), and the hidden ones left behind by a writer.
QStringList FilesIn(const QString& folder);
QStringList HiddenFilesIn(const QString& folder);

class WriterTest : public ProgramTest {
 protected:
  // The program's start-up steps: the footer and the operations of the intake and the output.
  virtual TCodeModuleSteps Steps() const;
  void SetUp() override;
  void TearDown() override;

  // A page record for an image file written here (PNG unless the name says otherwise) of the
  // picture at dpi, its crop frame the whole page; its id joins SelectedIds. Answers the id.
  int AddPage(const QString& name, const QImage& picture, int dpi);
  // Renders the selected pages as the assembly does in Edit mode and records them in
  // mdAssembly (AssembleSelectedPages). Answers the result page files.
  QStringList Assemble();
  // Answers the next save-as dialog: `choose` sets its controls, then OK (or Cancel) is pressed.
  // No dialog comes for an action that ends before it (no pages): the answer is then dropped.
  void AnswerSaveAs(std::function<void(TfrmSaveAs&)> choose = nullptr, bool ok = true);
  // The footer is idle: bar hidden at 0, panel 4 showing text.
  void ExpectFooterIdle();

  TTestHome Home;
  TRecordingDialogs Dialogs;
  QString In;   // the page files
  QString Out;  // the user's folder
  int SaveAsShown = 0;

 private:
  std::unique_ptr<QObject> FAnswers;
};

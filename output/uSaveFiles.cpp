#include "uSaveFiles.h"

#include <QUrl>

#include "FreeImageQt.h"
#include "dmHead.h"
#include "frmMain.h"
#include "saveasfrm.h"
#include "uDialogs.h"
#include "uDictionary.h"
#include "uFooterProgress.h"
#include "uOutputNames.h"
#include "uPageFile.h"
#include "uPageRenderer.h"
#include "uSaveTarget.h"
#include "uTiffPages.h"

namespace {

bool HasResultPages() {
  const TAssemblyTable* results = DataModHead->mdAssembly;
  return results->Active() && results->RecordCount() > 0;
}

// True when some line holds more than white space.
bool HasText(const QStringList& lines) {
  for (const QString& line : lines)
    if (!line.trimmed().isEmpty()) return true;
  return false;
}

// The common start of the image and TIFF saving: false when it stops (no page, no result page,
// Cancel).
bool StartSaving(TmdSkaloWorkValue* wv, TFooterProgress& progress) {
  const qsizetype pages = wv->SelectedIds.size();
  if (pages == 0) {
    ShowMessage(UiText("msgNoChoiceObject"));
    return false;
  }
  if (!HasResultPages()) {
    ShowMessage(UiText("msgSaveNoResultPages"));
    return false;
  }
  progress.Start(int(pages));
  // The dialog names the copies by the result pages' own extension.
  wv->ExportPdf = 0;
  wv->ExportRtf = 0;
  return ExecuteSaveAs(wv, wv->MainForm) != mrCancel;
}

// The extension of a file name with its dot; empty when the name has none.
QString ExtensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

// Tells the user which result pages were not saved; nothing when every page was.
void ReportUnsaved(const QStringList& failed, int written) {
  if (failed.isEmpty()) return;
  ShowMessage(written == 0 ? UiText("msgSaveNothingWritten")
                           : UiText("msgSavePagesFailed").arg(failed.join(", ")));
}

// The records of mdAssembly from the first on; the cursor ends past the last.
template <class F>
void ForEachResultPage(F each) {
  TAssemblyTable* results = DataModHead->mdAssembly;
  if (!results->Active()) return;
  int k = 0;
  for (results->First(); !results->Eof(); results->Next()) each(results->Cur(), k++);
}

void SaveOneFilePerPage(TmdSkaloWorkValue* wv, TFooterProgress& progress) {
  QStringList failed;
  int written = 0;
  ForEachResultPage([&](const TAssemblyRecord& r, int k) {
    progress.SetPosition(k);
    const QString target = OutputFilePath(*wv, wv->SaveFileName);
    const QString ext = ExtensionOf(wv->SaveFileName);
    TSaveTarget file(target);  // the write test: a folder that takes no file stops the saving
    if (!CopyToTarget(wv->AssemblyDir + r.name_img, file)) {
      failed << r.name_img;
      return;
    }
    ++written;
    AdvanceBaseName(*wv->Params);
    wv->SaveFileName = NextFileName(*wv) + ext;
  });
  ReportUnsaved(failed, written);
}

// One multipage TIFF of the result pages: each page encoded by the image library with the
// compression of tiff_press and laid into the file after the pages before it. A page that cannot
// take the compression (JPEG at 1, 4 or 32 bits) is a failed page, not one of another
// compression.
void SaveMultipageTiff(TmdSkaloWorkValue* wv, TFooterProgress& progress) {
  const QString target = OutputFilePath(*wv, wv->SaveFileName);
  TSaveTarget file(target);  // the write test; an older file of the name stays until the end
  TMultipageTiffWriter multi(file.File());
  const int flags = TiffCompressionFlag(wv->AssemblyParams->tiff_press);
  QStringList failed;
  ForEachResultPage([&](const TAssemblyRecord& r, int k) {
    progress.SetPosition(k);
    const QString page = wv->AssemblyDir + r.name_img;
    const TDecodedPage dib = DecodePageFile(page);
    const QByteArray encoded = dib.Decoded() ? EncodeTiffPage(dib.Bitmap(), flags) : QByteArray();
    if (encoded.isEmpty() || !multi.Append(encoded)) failed << r.name_img;
  });
  if (multi.Pages() > 0) {
    file.Commit();
    AdvanceBaseName(*wv->Params);
    wv->SaveFileName = NextFileName(*wv);
  }
  ReportUnsaved(failed, multi.Pages());
}

}  // namespace

void SaveImageFiles(TmdSkaloWorkValue* wv) {
  TFooterProgress progress(wv);
  if (!StartSaving(wv, progress)) return;
  SaveOneFilePerPage(wv, progress);
}

void SaveTiffFiles(TmdSkaloWorkValue* wv) {
  TFooterProgress progress(wv);
  if (!StartSaving(wv, progress)) return;
  if (wv->OneFile)
    SaveMultipageTiff(wv, progress);
  else
    SaveOneFilePerPage(wv, progress);
}

void SaveOcrText(TmdSkaloWorkValue* wv) {
  if (!HasText(wv->OcrText)) {
    ShowMessage(UiText("msgSaveNoOcrText"));
    return;
  }
  // A flag left from an earlier export would offer the one-file choice for the text.
  wv->ExportPdf = 0;
  wv->ExportRtf = 0;
  if (ExecuteSaveAs(wv, wv->MainForm) == mrCancel) return;
  const QString target = OutputFilePath(*wv, wv->SaveFileName);
  TSaveTarget file(target);
  QByteArray text;
  for (const QString& line : wv->OcrText) text += line.toUtf8() + '\n';
  file.Write(text);
  file.Commit();
  Dialogs()->OpenUrl(QUrl::fromLocalFile(target));
  AdvanceBaseName(*wv->Params);
}

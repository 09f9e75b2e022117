#include "uAssembly.h"

#include <optional>
#include <utility>
#include <vector>

#include "CustomTypes.h"
#include "FreeImageQt.h"
#include "dmHead.h"
#include "frmMain.h"
#include "ocrpage.h"
#include "tesseractocr.h"
#include "uCommands.h"
#include "uDialogs.h"
#include "uDictionary.h"
#include "uErrors.h"
#include "uFooterProgress.h"
#include "uImport.h"
#include "uPageFile.h"
#include "uPageRenderer.h"
#include "uReadAhead.h"

namespace {

constexpr int kOcrProgressRange = 100;
// Source pages read ahead of the one being rendered: decoding a page takes less time than
// scaling, writing and listing one, so one page ahead keeps the renderer busy, and holds only
// one page more in memory.
constexpr int kPagesReadAhead = 1;

// Ends the run early; the message (none when the user has been told already) is shown once the
// run is tidied up.
struct TAssemblyStop {
  QString Message;
};

int32_t CodePointCount(const QString& text) {
  int32_t count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    ++count;
  }
  return count;
}

// The code points of the text form: every line followed by one LF.
int32_t TextFormLength(const QStringList& lines) {
  int32_t length = 0;
  for (const QString& line : lines) length += CodePointCount(line) + 1;
  return length;
}

// The lines of a text broken at CR LF, LF or a lone CR; a break at the end opens no line.
QStringList SplitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
    lines << text.mid(start, i - start);
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < text.size()) lines << text.mid(start);
  return lines;
}

class TAssemblyRun {
 public:
  TAssemblyRun(TmdSkaloWorkValue* wv, const TAssemblyOptions& options)
      : FWv(wv),
        FOptions(options),
        FPages(DataModHead->mdImages),
        FResults(DataModHead->mdAssembly),
        FProgress(wv) {}

  bool Execute() {
    const QStringList lastRun = FWv->SelectedIds;
    Broadcast<TImageGalleryCountSelectImage>();
    const QStringList ids = FWv->SelectedIds;
    if (ids.isEmpty()) {
      // Declined: the result on hand stays usable, with the page list the exports render.
      FWv->SelectedIds = lastRun;
      ShowMessage(UiText("msgNoChoiceObject"));
      return false;
    }
    // The run locates every ticked page; the page on show is current again when it ends.
    const TKeepCurrentRecord<TImagesTable> keepPage(FPages);
    FWv->OcrTextOffset = 0;
    FWv->OutputExt.clear();
    EmptyResult();
    FProgress.Start(int(ids.size()));
    FWv->OcrText.clear();
    try {
      ReadAhead(ids);
      for (int i = 0; i < ids.size(); ++i) BuildPage(ids[i], i + 1);
    } catch (const TAssemblyStop& stop) {
      EndEarly();
      if (!stop.Message.isEmpty()) ShowMessage(stop.Message);
      return true;
    } catch (...) {
      EndEarly();
      throw;
    }
    FReadAhead.reset();
    ShowResult();
    return true;
  }

 private:
  // The source pages of the ticked pages are read on a worker thread, a page ahead of the page
  // being rendered. The worker gets the file names and page indexes as copies; an
  // entry that names no page is not read ahead (the run ends there as before).
  void ReadAhead(const QStringList& ids) {
    std::vector<std::pair<QString, int32_t>> sources(size_t(ids.size()));
    std::vector<int> wanted;
    if (FPages->Active()) {
      for (int i = 0; i < ids.size(); ++i) {
        bool ok = false;
        const int id = ids[i].toInt(&ok);
        if (!ok) continue;
        for (const TImageRecord& r : FPages->Records())
          if (r.id == id) {
            sources[size_t(i)] = {r.image_path, r.MultiIndex};
            wanted.push_back(i);
            break;
          }
      }
    }
    FReadAhead.emplace(
        std::move(wanted),
        [sources](int i) {
          return ReadSourcePage(sources[size_t(i)].first, sources[size_t(i)].second);
        },
        kPagesReadAhead);
  }

  // Run step 3: both work folders and the result table and list emptied.
  void EmptyResult() {
    DeleteImageFiles(FWv->TmpDir);
    Broadcast<TImageen_ClearImageAssembly>();
    FWv->AssemblyCounter = 0;
    DeleteImageFiles(FWv->AssemblyDir);
    if (FResults->Active()) {
      FResults->First();
      while (FResults->RecordCount() > 0) FResults->Delete();
    }
    Broadcast<TImageen_ClearImageAssembly>();
  }

  // Run step 6, also after an early end that left result pages. The bar goes also when the
  // broadcast or the message throws (FProgress resets it as the run ends).
  void ShowResult() {
    Broadcast<TSelectItemGlobalCounterAssembly>();
    SendMainMessage(UM_SHOW_GALLERY_PAGE, 1);
    FProgress.Reset();
  }

  void EndEarly() {
    FReadAhead.reset();
    if (FResults->State() == TDataSet::dsInsert) {
      // A page already in the result list keeps its record (it is complete by then, and counted);
      // any other record begun is dropped, and it was not counted yet.
      if (FListed) {
        FResults->Post();
      } else {
        FResults->Cancel();
      }
    }
    FListed = false;
    FGuard.reset();
    if (FWv->AssemblyCounter > 0) {
      ShowResult();
      return;
    }
    FProgress.Reset();
    // The result is empty now: a result tab on show drops the earlier result's page or text,
    // and the footer the name of its page file, which the run has deleted.
    if (DataModHead->dsImages->DataSet == FResults) Broadcast<TImageViewer_ShowCurImage>();
  }

  // Run step 5 for page n, the ticked page with the id text entry.
  void BuildPage(const QString& entry, int32_t n) {
    FProgress.SetPosition(FWv->AssemblyCounter - 1);
    bool ok = false;
    const int id = entry.toInt(&ok);
    if (!ok) throw EConvertError("\"" + entry + "\" is not a valid integer value");
    if (!FPages->LocateId(id)) throw EDatabaseError(UiText("msgAssemblyPageMissing").arg(entry));
    const TImageRecord source = FPages->Cur();
    FWv->SetBrightness(source.brightness);
    FWv->SetContrast(source.contrast);
    FWv->SetRotate(source.Rotate);

    const bool ocr = FWv->OcrMode == 1;
    TResizeResult rendered;
    std::optional<TSourcePage> ahead;
    if (FReadAhead) ahead.emplace(FReadAhead->Take(n - 1));
    if (ocr) {
      RenderOcrPage(FWv, rendered, source.image_path, source.MultiIndex, source.img_height,
                    source.img_width, source.pos_x, source.pos_y, source.pos1_x, source.pos1_y,
                    source.img_dpi, n, std::move(ahead));
    } else if (!RenderAssemblyPage(FWv, rendered, source.image_path, source.MultiIndex,
                                   source.img_height, source.img_width, source.pos_x, source.pos_y,
                                   source.pos1_x, source.pos1_y, source.img_dpi, n,
                                   std::move(ahead))) {
      throw TAssemblyStop{};  // the renderer refused the page and has told the user
    }
    const QString name = FWv->AssemblyParams->PageFileName;

    FGuard.emplace(FWv);
    FResults->Append();  // opens the table when it is closed
    std::optional<TOcrTextRange> range;
    if (ocr) range = RecognizePage(source, n, FWv->AssemblyDir + name);

    TAssemblyRecord& r = FResults->Buf();
    r.num = n;
    r.check_img = false;
    r.name_img = name;
    r.image_path = FWv->AssemblyDir + name;
    r.MultiFile = 0;
    r.MultiIndex = 0;
    r.kod_img = source.id;
    r.Rotate = source.Rotate;
    r.brightness = source.brightness;
    r.contrast = source.contrast;
    r.imgOption = source.imgOption;
    r.img_width = rendered.Width;
    r.img_height = rendered.Height;
    r.img_dpi = ocr ? kOcrPageDpi : FWv->OutputDpi;
    if (range) {
      r.ocr_start = range->Start;
      r.ocr_end = range->Length;
    }
    const QImage thumbnail = Thumbnail(r.image_path);
    r.id = FWv->AssemblyCounter + 1;

    // The thumbnail of the result page with id k is image k - 1; the page counts once it is listed.
    DataModHead->imgAssembly->Add(thumbnail);
    FWv->AssemblyCounter = r.id;
    FListed = true;
    Broadcast<TImageen_AppendImageAssembly>();

    FResults->Post();
    FListed = false;
    FGuard.reset();
    FPages->Next();
  }

  static QImage Thumbnail(const QString& path) {
    const TDecodedPage page = DecodePageFile(path);
    return MakeThumbnail(page.Bitmap());
  }

  // Recognition of one page: its text appended, or nothing when the page gets no text.
  std::optional<TOcrTextRange> RecognizePage(const TImageRecord& source, int32_t n,
                                             const QString& imagePath) {
    FProgress.Start(kOcrProgressRange);
    const QChar engine = FWv->TesseractVersion.isEmpty() ? QChar() : FWv->TesseractVersion[0];
    std::optional<QString> text;
    if (engine == QLatin1Char('4')) {
      text = RecognizeByWorker(source, n, imagePath);
    } else if (engine == QLatin1Char('5') && !FWv->OcrLanguage.isEmpty()) {
      TTesseractInstanceScope tesseract;  // freed in every case
      text = RecognizePageFile(*tesseract, imagePath, FWv->OcrLanguage);
    }
    if (!text) return std::nullopt;
    return AppendOcrText(FWv->OcrText, FOcrTextLength, FWv->OcrTextOffset, *text);
  }

  // Engine version 4: the text from pagereader. It is missing when its file is not there; one
  // that cannot be started, or gives no answer, ends the run as well.
  QString RecognizeByWorker(const TImageRecord& source, int32_t n, const QString& imagePath) {
    const TOcrWorkerRun run =
        CallOcrWorker("getOCR4text", imagePath, FWv->OcrLanguage, FOptions.Worker);
    switch (run.Outcome) {
      case TOcrWorkerOutcome::Answered:
        return run.Text;
      case TOcrWorkerOutcome::NotStarted:
        throw ESkaloError("EOSError",
                          UiText("msgOcrWorkerNotStarted")
                              .arg(OcrWorkerFolder(FOptions.Worker) + "pagereader", run.Error));
      case TOcrWorkerOutcome::Missing:
        throw TAssemblyStop{OcrWorkerMissingText(FOptions.Worker)};
      case TOcrWorkerOutcome::NoAnswer:
        break;
    }
    throw TAssemblyStop{UiText("msgOcrNoAnswer").arg(QString::number(n), source.name_img)};
  }

  TmdSkaloWorkValue* FWv;
  TAssemblyOptions FOptions;
  std::optional<TReadAhead<TSourcePage>> FReadAhead;
  TImagesTable* FPages;
  TAssemblyTable* FResults;
  TFooterProgress FProgress;           // hidden when the run ends, on every path
  std::optional<TGuardRaised> FGuard;  // raised while a result record is appended
  bool FListed = false;        // the record being appended has its page in the result list already
  int32_t FOcrTextLength = 0;  // of the text form of WorkValue->OcrText, emptied as the run starts
};

}  // namespace

TOcrTextRange AppendOcrText(QStringList& lines, int32_t& length, int32_t& offset,
                            const QString& text) {
  // The text form ends with a break (or is empty), so the new text's lines follow the old ones.
  const QStringList added = SplitLines(text + QLatin1Char('\n'));
  lines << added;
  length += TextFormLength(added);
  TOcrTextRange range;
  range.Start = offset;
  range.Length = length - 1 - offset;
  offset += range.Length;
  return range;
}

bool BuildAssembly(TmdSkaloWorkValue* wv, const TAssemblyOptions& options) {
  return TAssemblyRun(wv, options).Execute();
}

void InstallAssemblyOperations() {
  if (!DataModHead || !DataModHead->WorkValue) return;
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  wv->Operations.BuildAssembly = [wv] { return BuildAssembly(wv); };
}

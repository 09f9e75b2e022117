#include "uImport.h"

#include <QFileInfo>
#include <QPainter>
#include <QProgressBar>
#include <cmath>

#include "CustomTypes.h"
#include "FreeImageQt.h"
#include "dmHead.h"
#include "footer.h"
#include "frmMain.h"
#include "uCommands.h"
#include "uDialogs.h"
#include "uPdfImport.h"

namespace {

constexpr int ThumbSide = 170;
constexpr int ThumbBand = 150;

// What one page of a file gives the record besides its place in the file.
struct TPageFacts {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Dpi = 0;
};

// The footer's progress bar and status panel during an import from the dialog.
class TImportProgress {
 public:
  TImportProgress(TmdSkaloWorkValue* wv, bool shown) : FWv(wv), FShown(shown) {}

  void Start(int files) {
    if (FShown) ShowFooterProgress(FWv, files);
  }
  void SetPosition(int position) {
    if (!FShown) return;
    if (QProgressBar* bar = FWv->ProgressBar) bar->setValue(std::min(position, bar->maximum()));
    Broadcast<TFooterWindow_Refresh>();
  }
  void Advance() {
    if (FShown && FWv->ProgressBar) SetPosition(FWv->ProgressBar->value() + 1);
  }
  void AddToMaximum(int n) {
    if (!FShown) return;
    if (QProgressBar* bar = FWv->ProgressBar) bar->setMaximum(bar->maximum() + n);
    Broadcast<TFooterWindow_Refresh>();
  }
  // Hides the bar and gives the panel its text back; in both modes, also after an error.
  void Finish() { HideFooterProgress(FWv); }

 private:
  TmdSkaloWorkValue* FWv;
  bool FShown;
};

// Raises the guard for its lifetime.
class TGuard {
 public:
  explicit TGuard(TmdSkaloWorkValue* wv) : FWv(wv) { FWv->Guard = 1; }
  ~TGuard() { FWv->Guard = 0; }
  TGuard(const TGuard&) = delete;
  TGuard& operator=(const TGuard&) = delete;

 private:
  TmdSkaloWorkValue* FWv;
};

class TPageImporter {
 public:
  explicit TPageImporter(TmdSkaloWorkValue* wv) : FWv(wv) {}

  // Adds the record of one page and its thumbnail, and tells the gallery.
  void AddPage(const QString& path, int multiIndex, const TPageFacts& facts,
               const QImage& thumbnail) {
    TImagesTable* table = DataModHead->mdImages;
    TRectMM frame;
    TDrawCurrentImage().GetImageRectMMFromSize(frame, facts.Width, facts.Height, facts.Dpi,
                                               facts.Dpi, FWv->FieldCrop);
    {
      TGuard guard(FWv);
      table->DisableControls();
      const int count = table->RecordCount();
      table->Append();
      TImageRecord& r = table->Buf();
      r.pos_x = double(frame.X0);
      r.pos_y = double(frame.Y0);
      r.pos1_x = double(frame.X1);
      r.pos1_y = double(frame.Y1);
      r.BorderChange = false;
      r.check_img = true;
      r.sort_id = count;
      r.image_path = path;
      r.MultiIndex = multiIndex;
      r.name_img = QFileInfo(path).fileName();
      r.pdf = r.name_img.contains("_PDF[");
      r.MultiFile = multiIndex >= 0 ? 1 : 0;
      if (multiIndex >= 0) r.num = 0;
      r.Rotate = 0;
      r.img_width = facts.Width;
      r.img_height = facts.Height;
      r.img_dpi = facts.Dpi;
      r.brightness = FWv->DefaultBrightness;
      r.contrast = FWv->DefaultContrast;
      r.id = FWv->ImageCounter + 1;
      table->Post();
      table->EnableControls();
      FWv->ImageCounter = r.id;
      // The thumbnail of the page with id n is image n - 1.
      while (DataModHead->imgLST->Count() < FWv->ImageCounter - 1)
        DataModHead->imgLST->Add(QImage());
      DataModHead->imgLST->Add(thumbnail);
      LastId = FWv->ImageCounter;
    }
    Broadcast<TImageen_AppendImage>();
  }

  int LastId = 0;

 private:
  TmdSkaloWorkValue* FWv;
};

QString FileList(const QStringList& files) {
  QStringList names;
  for (const QString& f : files) names << QFileInfo(f).fileName();
  return names.join("\n");
}

}  // namespace

QSize ThumbnailScaledSize(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  if (width > height) return {ThumbBand, int(std::nearbyint(double(ThumbBand) / width * height))};
  return {int(std::nearbyint(double(ThumbSide) / height * width)), ThumbSide};
}

int ThumbnailLeft(int scaledWidth) {
  if (scaledWidth >= ThumbBand) return 20;
  return int(std::nearbyint((ThumbBand - scaledWidth) * 0.5)) + 20;
}

QImage MakeThumbnail(FIBITMAP* page) {
  QImage thumb(ThumbSide, ThumbSide, QImage::Format_RGB32);
  thumb.fill(Qt::white);
  if (!page) return thumb;
  const QSize size =
      ThumbnailScaledSize(int(FreeImage_GetWidth(page)), int(FreeImage_GetHeight(page)));
  if (size.isEmpty()) return thumb;
  // Fewer than 8 bits per pixel are scaled as 8-bit grey; the page itself stays as it is.
  TFreeImageBitmap grey;
  FIBITMAP* source = page;
  if (FreeImage_GetBPP(page) < 8) {
    grey.reset(FreeImage_ConvertToGreyscale(page));
    if (grey) source = grey.get();
  }
  TFreeImageBitmap scaled(FreeImage_Rescale(source, size.width(), size.height(), FILTER_BOX));
  if (!scaled) return thumb;
  const QImage picture = FreeImageToQImage(scaled.get());
  QPainter painter(&thumb);
  painter.drawImage(ThumbnailLeft(picture.width()), 0, picture);
  return thumb;
}

void LoadImages(TmdSkaloWorkValue* wv, int mode, const QString& programDir) {
  TOpenDialog* od = DataModHead->od;
  od->Files.clear();
  if (mode == 1) {
    if (!od->Execute(wv->MainForm)) return;
  } else if (QFileInfo(wv->ScanFilePath).isFile()) {
    od->Files << wv->ScanFilePath;
  }

  TImportProgress progress(wv, mode == 1);
  TPageImporter importer(wv);
  QStringList unreadable;
  progress.Start(int(od->Files.size()));
  try {
    // Every PDF of the selection is rasterised before the first page record is made.
    od->Files = ExpandPdfFiles(od->Files, wv->ScanDocsDir, wv->PdfRasterDpi, programDir);

    {
      TGuard guard(wv);
      DataModHead->dsImages->DataSet = nullptr;
    }
    DataModHead->mdImages->Open();
    SilenceTiffWarnings();
    const TDrawCurrentImage images;
    int tiffPages = 0;
    for (int i = 0; i < od->Files.size(); ++i) {
      const QString path = od->Files[i];
      if (!images.IsSupportedImage(path)) continue;  // not an image: skipped without a word
      progress.SetPosition(i + 1 + tiffPages);
      const FREE_IMAGE_FORMAT fif = FileTypeByContent(path);
      if (fif == FIF_TIFF) {
        TFreeImageMultiPage tiff;
        const int pages = tiff.Open(path, FIF_TIFF, true, false) ? tiff.PageCount() : 0;
        if (pages <= 0) unreadable << path;
        progress.AddToMaximum(pages);
        for (int k = 0; k < pages; ++k) {
          progress.Advance();
          TPageFacts facts;
          QImage thumbnail;
          {
            const auto page = tiff.LockPage(k);
            if (!page) {
              unreadable << QString("%1 (page %2)").arg(path).arg(k + 1);
              continue;
            }
            facts = {int32_t(FreeImage_GetWidth(page.Get())),
                     int32_t(FreeImage_GetHeight(page.Get())),
                     ImageResolution(FIF_TIFF, page.Get())};
            thumbnail = MakeThumbnail(page.Get());
          }
          importer.AddPage(path, k, facts, thumbnail);
        }
        tiffPages += pages;
      } else {
        const TFreeImageBitmap bitmap = LoadFreeImage(path, FileTypeByContentOrName(path));
        if (!bitmap) {
          unreadable << path;
          continue;
        }
        const TPageFacts facts{int32_t(FreeImage_GetWidth(bitmap.get())),
                               int32_t(FreeImage_GetHeight(bitmap.get())),
                               ImageResolution(fif, bitmap.get())};
        importer.AddPage(path, -1, facts, MakeThumbnail(bitmap.get()));
      }
    }
  } catch (...) {
    progress.Finish();
    if (importer.LastId > 0 || DataModHead->mdImages->Active()) {
      TGuard guard(wv);
      if (importer.LastId > 0) DataModHead->mdImages->LocateId(importer.LastId);
      DataModHead->dsImages->DataSet = DataModHead->mdImages;
    }
    if (importer.LastId > 0) {
      Broadcast<TSelectItemGlobalCounter>();
      SendMainMessage(UM_SHOW_GALLERY_PAGE, 0);
    }
    throw;
  }

  progress.Finish();
  {
    TGuard guard(wv);
    DataModHead->mdImages->First();
    if (importer.LastId > 0) DataModHead->mdImages->LocateId(importer.LastId);
    DataModHead->dsImages->DataSet = DataModHead->mdImages;
  }
  Broadcast<TSelectItemGlobalCounter>();
  SendMainMessage(UM_SHOW_GALLERY_PAGE, 0);
  if (!unreadable.isEmpty())
    ShowMessage(QString("These files could not be read and were not imported:\n%1")
                    .arg(FileList(unreadable)));
}

#include "uImport.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "CustomTypes.h"
#include "FreeImageQt.h"
#include "dmHead.h"
#include "frmMain.h"
#include "uBoxFilter.h"
#include "uCommands.h"
#include "uDialogs.h"
#include "uDictionary.h"
#include "uFooterProgress.h"
#include "uPageFile.h"
#include "uPdfImport.h"
#include "uReadAhead.h"

namespace {

constexpr int ThumbSide = 170;
constexpr int ThumbBand = 150;
// A JPEG is decoded for its thumbnail at a reduced DCT scale (a half, a quarter or an eighth of
// each side) that keeps its longer side at least eight times the thumbnail's: the box filter then
// sees nearly the picture it would see at full size (at an eighth, thin print would differ by
// tens of grey levels), at a fraction of the cost.
constexpr int ReducedJpegSide = 8 * ThumbSide;

// What one page of a file gives the record besides its place in the file.
struct TPageFacts {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Dpi = 0;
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
      TGuardRaised guard(FWv);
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

// How a file (or one page of it, index from 0) is named in the lists of what could not be read
// or written. A page outside the page size limit is named with its size, or, without a pixel on
// one side (a PDF page smaller than half a point), as empty.
QString UnreadableName(const QString& path, int index = -1, bool outsideLimit = false, int w = 0,
                       int h = 0) {
  QString name = QFileInfo(path).fileName();
  if (index >= 0) name = UiText("msgImportPage").arg(name).arg(index + 1);
  if (outsideLimit)
    name = w > 0 && h > 0 ? UiText("msgImportTooLarge").arg(name).arg(w).arg(h)
                          : UiText("msgImportTooSmall").arg(name);
  return name;
}

QString UnreadableName(const QString& path, int index, const TDecodedPage& page) {
  return UnreadableName(path, index, page.Status == TPageStatus::TooLarge, page.Width, page.Height);
}

TPageFacts FactsOf(const TDecodedPage& page) {
  return {page.Width, page.Height, page.Dpi};
}

// What the import needs of a page: its record's facts and its thumbnail (made from the page image
// in memory), or why it could not be read.
struct TMadePage {
  TPageFacts Facts;
  QImage Thumbnail;
  TPageStatus Status = TPageStatus::Decoded;
};

// The page of a file of one page, of the type read before, decoded and made into a thumbnail;
// safe on any thread.
TMadePage ReadSinglePage(const QString& path, FREE_IMAGE_FORMAT type) {
  TPageFile file(path, type);
  const TDecodedPage page = file.Decode(0, false, ReducedJpegSide);
  TMadePage made{FactsOf(page), QImage(), page.Status};
  if (page.Decoded()) made.Thumbnail = MakeThumbnail(page.Bitmap(), QSize(page.Width, page.Height));
  return made;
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

QImage MakeThumbnail(FIBITMAP* page, QSize pageSize) {
  QImage thumb(ThumbSide, ThumbSide, QImage::Format_RGB32);
  thumb.fill(Qt::white);
  if (!page) return thumb;
  if (pageSize.isEmpty())
    pageSize = QSize(int(FreeImage_GetWidth(page)), int(FreeImage_GetHeight(page)));
  const QSize size = ThumbnailScaledSize(pageSize.width(), pageSize.height());
  if (size.isEmpty()) return thumb;
  // Fewer than 8 bits per pixel are scaled as 8-bit grey; the page itself stays as it is.
  TFreeImageBitmap grey;
  FIBITMAP* source = page;
  if (FreeImage_GetBPP(page) < 8) {
    grey.reset(FreeImage_ConvertToGreyscale(page));
    if (grey) source = grey.get();
  }
  const TFreeImageBitmap scaled = RescaleBox(source, size.width(), size.height());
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

  // The bar is shown for files chosen in the dialog only, and hidden at the end in every mode.
  TFooterProgress progress(wv);
  TPageImporter importer(wv);
  QStringList unreadable;
  QStringList unwritten;  // PDF pages whose page files could not be written
  // Only regular files are opened: opening a FIFO (or a device) typed into the dialog would hold
  // the program until something writes to it. A name that is not there is left to the passes.
  od->Files.removeIf([&unreadable](const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isFile()) return false;
    unreadable << UnreadableName(path);
    return true;
  });
  if (mode == 1) progress.Start(int(od->Files.size()));
  try {
    // Every PDF of the selection is rasterised before the first page record is made. Each page's
    // thumbnail is made while its image is still in memory, so its file is not read back.
    QHash<QString, TMadePage> madePages;
    QSet<QString> notWritten;  // page files of PDF pages that could not be written
    TPdfPageHooks hooks;
    hooks.PageWritten = [&](const QString& pageFile, FIBITMAP* page) {
      madePages[pageFile] = {{int32_t(FreeImage_GetWidth(page)), int32_t(FreeImage_GetHeight(page)),
                              ResolutionFromDotsPerMetre(FIF_BMP, 0)},
                             MakeThumbnail(page)};
    };
    hooks.PageNotWritten = [&](const QString& pdfPath, int index, const QString& pageFile) {
      notWritten << pageFile;
      unwritten << UnreadableName(pdfPath, index);
    };
    hooks.PageTooLarge = [&](const QString& pdfPath, int index, int w, int h) {
      unreadable << UnreadableName(pdfPath, index, true, w, h);
    };
    od->Files = ExpandPdfFiles(od->Files, wv->ScanDocsDir, wv->PdfRasterDpi, programDir, hooks);

    {
      TGuardRaised guard(wv);
      DataModHead->dsImages->DataSet = nullptr;
    }
    DataModHead->mdImages->Open();
    SilenceTiffWarnings();
    // The type of each file, read once from its content. A PDF page made here is a BMP file; one
    // whose file was not written has no type, and is named among the unwritten already.
    std::vector<FREE_IMAGE_FORMAT> types(size_t(od->Files.size()), FIF_UNKNOWN);
    // The files of one page (BMP, JPEG, PNG) are read ahead of the page pass, a few at a time;
    // the records are still made one after the other here. Each worker holds only the one page
    // it decodes and the thumbnail it made.
    std::vector<int> singlePages;
    for (int i = 0; i < od->Files.size(); ++i) {
      const QString& path = od->Files[i];
      if (notWritten.contains(path)) continue;
      if (madePages.contains(path)) {
        types[size_t(i)] = FIF_BMP;
        continue;
      }
      const FREE_IMAGE_FORMAT fif = types[size_t(i)] = FileTypeByContent(path);
      if (fif == FIF_BMP || fif == FIF_JPEG || fif == FIF_PNG) singlePages.push_back(i);
    }
    TReadAhead<TMadePage> readAhead(
        std::move(singlePages),
        [files = od->Files, types](int i) { return ReadSinglePage(files[i], types[size_t(i)]); },
        int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
    int tiffPages = 0;
    for (int i = 0; i < od->Files.size(); ++i) {
      const QString path = od->Files[i];
      if (!IsPageImageType(types[size_t(i)])) continue;  // not an image: skipped without a word
      progress.SetPosition(i + 1 + tiffPages);
      if (const auto made = madePages.constFind(path); made != madePages.constEnd()) {
        importer.AddPage(path, -1, made->Facts, made->Thumbnail);
        continue;
      }
      TPageFile file(path, types[size_t(i)]);
      if (file.Format() == FIF_TIFF) {
        const int pages = file.PageCount();
        if (pages <= 0) unreadable << UnreadableName(path);
        progress.AddToMaximum(pages);
        for (int k = 0; k < pages; ++k) {
          progress.Advance();
          TPageFacts facts;
          QImage thumbnail;
          {
            const TDecodedPage page = file.Decode(k);
            if (!page.Decoded()) {
              unreadable << UnreadableName(path, k, page);
              continue;
            }
            facts = FactsOf(page);
            thumbnail = MakeThumbnail(page.Bitmap());
          }
          importer.AddPage(path, k, facts, thumbnail);
        }
        tiffPages += pages;
      } else {
        const TMadePage page = readAhead.Take(i);
        if (page.Status != TPageStatus::Decoded) {
          unreadable << UnreadableName(path, -1, page.Status == TPageStatus::TooLarge,
                                       page.Facts.Width, page.Facts.Height);
          continue;
        }
        importer.AddPage(path, -1, page.Facts, page.Thumbnail);
      }
    }
  } catch (...) {
    progress.Hide();
    if (importer.LastId > 0 || DataModHead->mdImages->Active()) {
      TGuardRaised guard(wv);
      if (importer.LastId > 0) DataModHead->mdImages->LocateId(importer.LastId);
      DataModHead->dsImages->DataSet = DataModHead->mdImages;
    }
    if (importer.LastId > 0) {
      Broadcast<TSelectItemGlobalCounter>();
      SendMainMessage(UM_SHOW_GALLERY_PAGE, 0);
    }
    throw;
  }

  progress.Hide();
  {
    TGuardRaised guard(wv);
    DataModHead->mdImages->First();
    if (importer.LastId > 0) DataModHead->mdImages->LocateId(importer.LastId);
    DataModHead->dsImages->DataSet = DataModHead->mdImages;
  }
  Broadcast<TSelectItemGlobalCounter>();
  SendMainMessage(UM_SHOW_GALLERY_PAGE, 0);
  QStringList report;
  if (!unwritten.isEmpty()) report << UiText("msgImportNotWritten") + "\n" + unwritten.join("\n");
  if (!unreadable.isEmpty()) report << UiText("msgImportUnreadable") + "\n" + unreadable.join("\n");
  if (!report.isEmpty()) ShowMessage(report.join("\n\n"));
}

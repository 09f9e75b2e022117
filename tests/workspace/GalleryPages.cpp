/*
 * Builds workspace state for the tests through the data module: pages are appended as records of
 * the image or assembly table, each paired with a drawn thumbnail in the matching image list and
 * followed by a broadcast. ImportTestPages keeps the page data source detached while it appends,
 * then moves to the first record, locates the last page, attaches the source again, broadcasts the
 * counter and asks the main window to show the gallery page. The WorkValue counters supply the
 * ids, and its Guard flag is raised around each record's changes. AddA4Page appends one record
 * with a caller-chosen id and frame.
 */
#include "GalleryPages.h"

#include <QPainter>

#include "dmHead.h"
#include "frmMain.h"
#include "uCommands.h"

QImage MakeThumbnail(int number, const QColor& colour) {
  QImage thumb(170, 170, QImage::Format_ARGB32);
  thumb.fill(Qt::white);
  QPainter p(&thumb);
  // A portrait page: 113 x 170 drawn at x = round((150 - 113) / 2) + 20 = 38.
  const QRect page(38, 0, 113, 170);
  p.fillRect(page, colour.lighter(170));
  p.setPen(colour.darker(150));
  p.drawRect(page.adjusted(0, 0, -1, -1));
  // Ruled text lines every 12 pixels from y = 20 to y = 140 give eleven lines inside the page.
  for (int y = 20; y < 150; y += 12) p.drawLine(48, y, 140, y);
  QFont font = p.font();
  font.setPixelSize(40);
  font.setBold(true);
  p.setFont(font);
  p.drawText(page, Qt::AlignCenter, QString::number(number));
  return thumb;
}

int ImportTestPages(int count) {
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  TImagesTable* table = DataModHead->mdImages;
  // The data source stays detached for the whole loop and is attached again only after the last
  // page has been located.
  DataModHead->dsImages->DataSet = nullptr;
  table->Open();
  int lastId = 0;
  for (int i = 0; i < count; ++i) {
    // Guard is 1 from before the append until after the broadcast, and it is cleared at the end of
    // each page.
    wv->Guard = 1;
    table->DisableControls();
    table->Append();
    TImageRecord& r = table->Buf();
    r.pos_x = 0;
    r.pos_y = 0;
    r.pos1_x = 210;
    r.pos1_y = 297;
    r.check_img = true;
    r.sort_id = table->RecordCount();
    r.name_img = QString("page%1.png").arg(wv->ImageCounter + 1);
    r.image_path = "/tmp/" + r.name_img;
    r.MultiIndex = -1;
    r.img_width = 827;
    r.img_height = 1169;
    r.img_dpi = 100;
    r.brightness = wv->DefaultBrightness;
    r.contrast = wv->DefaultContrast;
    r.id = ++wv->ImageCounter;
    table->Post();
    table->EnableControls();
    const int id = wv->ImageCounter;
    // The hue advances 47 degrees per id, wrapping at 360: id 8 gives 376 mod 360 = 16.
    DataModHead->imgLST->Add(MakeThumbnail(id, QColor::fromHsv((id * 47) % 360, 160, 200)));
    Broadcast<TImageen_AppendImage>();
    lastId = id;
    wv->Guard = 0;
  }
  wv->Guard = 1;
  table->First();
  // lastId stays 0 only when count is zero or negative, and then only First runs.
  if (lastId) table->LocateId(lastId);
  DataModHead->dsImages->DataSet = table;
  wv->Guard = 0;
  Broadcast<TSelectItemGlobalCounter>();
  SendMainMessage(UM_SHOW_GALLERY_PAGE, 0);
  return lastId;
}

int AddTestResultPages(int count) {
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  TAssemblyTable* table = DataModHead->mdAssembly;
  table->Open();
  for (int i = 0; i < count; ++i) {
    wv->Guard = 1;
    table->Append();
    TAssemblyRecord& r = table->Buf();
    // The counter is incremented before use, so a counter of 0 gives the first result page id 1,
    // and num repeats the id.
    r.id = ++wv->AssemblyCounter;
    r.num = r.id;
    r.name_img = QString("Assembly_%1.png").arg(r.id);
    table->Post();
    DataModHead->imgAssembly->Add(MakeThumbnail(r.id, Qt::darkGray));
    Broadcast<TImageen_AppendImageAssembly>();
    wv->Guard = 0;
  }
  Broadcast<TSelectItemGlobalCounterAssembly>();
  // Answers the counter's new value, which equals the number added only when the counter started
  // at 0.
  return wv->AssemblyCounter;
}

void AddA4Page(const QString& path, int id, double x0, double y0, double x1, double y1,
               bool borderChange) {
  // Unlike ImportTestPages, this sets no Guard, adds no thumbnail and broadcasts nothing.
  TImagesTable* table = DataModHead->mdImages;
  table->Append();
  TImageRecord& r = table->Buf();
  r.id = id;
  r.image_path = path;
  r.img_width = 794;
  r.img_height = 1123;
  r.img_dpi = 96;
  r.pos_x = x0;
  r.pos_y = y0;
  r.pos1_x = x1;
  r.pos1_y = y1;
  r.BorderChange = borderChange;
  table->Post();
  DataModHead->dsImages->DataSet = table;
}

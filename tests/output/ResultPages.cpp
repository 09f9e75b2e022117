/*
 * Renders each selected page with the real page renderer into the assembly folder and appends one
 * mdAssembly record per page. Earlier output files and records are cleared first, and a failed
 * lookup or render is remembered while the loop goes on.
 */
#include "ResultPages.h"

#include "dmHead.h"
#include "uPageRenderer.h"
#include "uProgram.h"

bool AssembleSelectedPages(TmdSkaloWorkValue* wv, QStringList& files) {
  TImagesTable* images = DataModHead->mdImages;
  TAssemblyTable* results = DataModHead->mdAssembly;
  wv->OutputExt.clear();
  wv->AssemblyCounter = 0;
  DeleteImageFiles(wv->AssemblyDir);
  if (results->Active()) results->Close();
  files.clear();
  bool all = true;
  int n = 0;
  for (const QString& id : wv->SelectedIds) {
    // The call sits left of && so it still runs for every page after an earlier failure; the
    // render below is written the same way.
    all = images->LocateId(id.toInt()) && all;
    const TImageRecord page = images->Cur();
    wv->SetBrightness(page.brightness);
    wv->SetContrast(page.contrast);
    wv->SetRotate(page.Rotate);
    TResizeResult result;
    // ++n numbers the pages from 1, and the record below takes that same n.
    all = RenderAssemblyPage(wv, result, page.image_path, page.MultiIndex, page.img_height,
                             page.img_width, page.pos_x, page.pos_y, page.pos1_x, page.pos1_y,
                             page.img_dpi, ++n) &&
          all;
    results->Append();
    TAssemblyRecord& r = results->Buf();
    r.num = n;
    r.name_img = wv->AssemblyParams->PageFileName;
    r.image_path = wv->AssemblyDir + r.name_img;
    r.kod_img = page.id;
    r.img_width = result.Width;
    r.img_height = result.Height;
    r.img_dpi = wv->OutputDpi;
    r.id = ++wv->AssemblyCounter;
    results->Post();
    files << r.image_path;
  }
  return all;
}

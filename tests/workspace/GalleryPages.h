#pragma once
// Adds pages to the workspace the way the import does: one record of mdImages and one 170 x 170
// thumbnail of imgLST per page, TImageen_AppendImage after each record, and at the end the last
// page located, the page table shown and TSelectItemGlobalCounter broadcast. Result pages are
// added the same way to mdAssembly and imgAssembly.

#include <QColor>
#include <QImage>

// A white 170 x 170 thumbnail with a page of the given colour and its number drawn into it.
QImage MakeThumbnail(int number, const QColor& colour);

// Imports `count` pages; answers the id of the last one.
int ImportTestPages(int count);
// Adds `count` result pages.
int AddTestResultPages(int count);

class TAppModule;
class TDataModHead;
class TImageGalleryAppModule;
class TMainF;
class TmdSkaloWorkValue;

// The gallery docked in the left panel of a real main window, on a fresh bus with the built-in
// dictionary and a head data module whose work value saves nothing; `after` (not owned) is
// registered behind the gallery.
class TGalleryHarness {
 public:
  void Start(TAppModule* after);
  void Stop();
  TDataModHead* Head = nullptr;
  TmdSkaloWorkValue* WV = nullptr;
  TMainF* Main = nullptr;
  TImageGalleryAppModule* Module = nullptr;
};

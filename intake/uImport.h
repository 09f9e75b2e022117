#pragma once
// The import: the one way pages enter the workspace. Every page of the chosen files becomes one
// record of mdImages and one thumbnail of imgLST; the gallery is told of each new page and, at
// the end, the page list is shown with the last new page selected.

#include <QImage>
#include <QSize>
#include <QString>

#include <FreeImage.h>

class TmdSkaloWorkValue;

// Mode 1: the files the user chooses in the open dialog; mode 2: the scanned sheet named by
// WorkValue.ScanFilePath. PDF pages are rasterised first, from the PDF library in the x64 folder
// of programDir (the program's own folder when empty). An error ends the import with the pages
// read so far kept, the progress bar hidden, the page table shown and the guard low, and then
// reaches the caller.
void LoadImages(TmdSkaloWorkValue* wv, int mode, const QString& programDir = QString());

// The size a page of w x h pixels is scaled to for its thumbnail: 150 wide for a landscape page,
// 170 high otherwise (rounded to nearest, ties to even).
QSize ThumbnailScaledSize(int width, int height);
// Where the scaled page is drawn in the 170 x 170 thumbnail: x (y is always 0).
int ThumbnailLeft(int scaledWidth);
// The 170 x 170 thumbnail of a page: white, with the page scaled into it. pageSize is the
// page's own size when the bitmap was decoded at a reduced scale (the scaled size follows from
// it); empty for the bitmap's size.
QImage MakeThumbnail(FIBITMAP* page, QSize pageSize = QSize());

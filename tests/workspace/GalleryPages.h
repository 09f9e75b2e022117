#pragma once
// Adds pages to the workspace the way the import does: one record of mdImages and one 170 x 170
// thumbnail of imgLST per page, TImageen_AppendImage after each record, and at the end the last
// page located, the page table shown and TSelectItemGlobalCounter broadcast. Result pages are
// added the same way to mdAssembly and imgAssembly.

#include <QColor>
#include <QImage>
#include <QString>

// A white 170 x 170 thumbnail with a page of the given colour and its number drawn into it.
QImage MakeThumbnail(int number, const QColor& colour);

// Imports `count` pages; answers the id of the last one.
int ImportTestPages(int count);
// Adds `count` result pages.
int AddTestResultPages(int count);

// Appends the record of an A4 page at 96 dpi (794 x 1123 pixels) in this image file, with this
// crop frame in mm, and shows mdImages.
void AddA4Page(const QString& path, int id, double x0, double y0, double x1, double y1,
               bool borderChange);

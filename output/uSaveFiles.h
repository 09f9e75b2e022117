#pragma once
// Saving the result pages of the last assembly into the user's folder: byte copies of the result
// page files (PNG, JPEG, BMP, single TIFF files), one multipage TIFF built from them, or the
// recognised text as UTF-8. Each opens the save-as dialog first. A page whose file is gone or
// cannot be copied, loaded, encoded or appended (in a multipage TIFF with JPEG compression, a
// page of 1, 4 or 32 bits) is named in one message at the end and is not counted: the base name
// advances only for files that were written. With nothing to write (no result page, or a text
// of white space alone) a saver says so and writes no file.

class TmdSkaloWorkValue;

// PNG, JPEG and BMP result pages: one copy a page, named by the dialog's first name and then
// NextFileName() plus the first name's extension.
void SaveImageFiles(TmdSkaloWorkValue* wv);
// TIFF result pages: copies, one a page, or with the one-file choice one multipage TIFF
// compressed by tiff_press (none, CCITT G3, CCITT G4, LZW, JPEG).
void SaveTiffFiles(TmdSkaloWorkValue* wv);
// The recognised text (WorkValue->OcrText), every line followed by a line feed, then opened
// with the desktop's default application.
void SaveOcrText(TmdSkaloWorkValue* wv);

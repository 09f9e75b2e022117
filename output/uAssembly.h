#pragma once
// The assembly: the ticked gallery pages, in gallery order, become result pages. Each page is
// rendered into a result page file of the assembly work folder and gets a record of mdAssembly
// and a thumbnail of imgAssembly. In OCR mode each page is rendered as a grey page image and its
// text is recognised, through pagereader (engine version 4) or by the engine in process
// (version 5), and collected in WorkValue->OcrText; each result record tells where its page's
// text lies (ocr_start, and ocr_end as a length, in code points of the LF text form).
//
// The run rebuilds the result from scratch and blocks the GUI thread, showing the footer's
// progress bar. When it ends early (a renderer, table, engine or worker error, a page the
// renderer refused to write, pagereader missing, a recognition without answer) the pages
// finished so far stay, the record of the page in hand is dropped, the guard is lowered, the
// bar hidden and, with at least one result page, the result tab shown; with none, a result tab
// on show and the footer show the empty result. Then the message is shown or the error reaches
// the caller.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "ocrworker.h"

class TmdSkaloWorkValue;

struct TAssemblyOptions {
  TOcrWorkerOptions Worker;  // where pagereader is and how long a page may take
};

// False when no page is ticked: the message is shown and nothing changes, SelectedIds included
// (it keeps the list of the last run). True for a run, finished or ended early.
bool BuildAssembly(TmdSkaloWorkValue* wv, const TAssemblyOptions& options = {});

// Where one page's text lies in the text form of the OCR text.
struct TOcrTextRange {
  int32_t Start = 0;   // ocr_start
  int32_t Length = 0;  // ocr_end
};
// Appends the text of one page (CR LF, LF or lone CR line breaks) and one LF to the text form of
// lines (every line followed by one LF), splits it into lines again and moves offset on: the page
// covers Length code points from the old offset, and the offset becomes the new text form's
// length minus one. `length` is the text form's length in code points, kept by the caller beside
// lines (0 for none): only the new lines are counted into it.
TOcrTextRange AppendOcrText(QStringList& lines, int32_t& length, int32_t& offset,
                            const QString& text);

// Installs BuildAssembly as the work value's operation (the program block calls this).
void InstallAssemblyOperations();

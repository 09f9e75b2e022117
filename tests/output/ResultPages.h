#pragma once
// Result pages for the tests and benchmarks of the writers, made by the real renderer the way
// the assembly makes them in Edit mode.

#include <QStringList>

class TmdSkaloWorkValue;

// Renders the selected pages (SelectedIds), each with its own brightness, contrast and turn,
// into result page files recorded in mdAssembly; the result pages before them are gone. Puts the
// files into `files` and answers whether every page was found and rendered.
bool AssembleSelectedPages(TmdSkaloWorkValue* wv, QStringList& files);

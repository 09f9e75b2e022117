// pagereader's entry: the one-time initialisation (locale, OCR libraries), then WorkerMain.

#include <unistd.h>

#include <QStringList>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "pagereader.h"
#include "tesseractocr.h"

namespace {

// The engine's OpenMP runtime reads OMP_THREAD_LIMIT once, when it is loaded; with it unset a page
// runs on every core at a high price. A run that finds it unset starts itself again with it set.
void EnsureOmpThreadLimit(char** argv) {
  if (std::getenv("OMP_THREAD_LIMIT")) return;
  setenv("OMP_THREAD_LIMIT", "1", 1);
  execv("/proc/self/exe", argv);
  // If the program cannot be started again it goes on with the limit unset.
}

int ReportUnhandled(const char* what) {
  std::fprintf(stderr, "pagereader: %s\n", what);
  return kUnhandledErrorStatus;
}

}  // namespace

int main(int argc, char** argv) {
  EnsureOmpThreadLimit(argv);
  // The locale comes from the environment; Skalodesk passes LC_ALL=C, which the engine needs.
  std::setlocale(LC_ALL, "");
  // Text and file names are UTF-8: Qt reads arguments and writes paths as UTF-8.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
  try {
    LoadOcrLibraries();
    const int status = WorkerMain(arguments);
    UnloadOcrLibraries();
    return status;
  } catch (const std::exception& e) {
    return ReportUnhandled(e.what());
  }
}

#include "pagereader.h"

#include <cstdio>

#include "tessdatadir.h"
#include "tesseractocr.h"

namespace {

constexpr uint8_t kDefaultEngineMode = 3;

void WriteAnswerLine(const QString& text) {
  const QByteArray line = EncodeHexText(text) + '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fflush(stdout);
}

QString Argument(const QStringList& arguments, int index) {
  return index < arguments.size() ? arguments[index] : QString();
}

void AnswerPageText(const QString& imagePath, const QString& setting) {
  TTesseractInstanceScope engine;
  if (setting.isEmpty()) return;
  const QString dataDir = FindTessdataDir(engine->EngineVersion());
  // Only the name of an installed language data file reaches the engine.
  if (!IsInstalledOcrLanguage(dataDir, setting)) return;
  if (!engine->InitEngine(dataDir, OcrLanguageList(setting), kDefaultEngineMode)) return;
  engine->SetImageFile(imagePath);
  WriteAnswerLine(engine->RecognizeText());
}

}  // namespace

QByteArray EncodeHexText(const QString& text) {
  return text.toUtf8().toHex().toUpper();
}

int WorkerMain(const QStringList& arguments) {
  const QString command = Argument(arguments, 0);
  if (command == QLatin1String("getOCR4text"))
    AnswerPageText(Argument(arguments, 1), Argument(arguments, 2));
  if (command == QLatin1String("getOCR4version")) {
    TTesseractInstanceScope engine;
    WriteAnswerLine(engine->EngineVersion());
  }
  return 0;
}

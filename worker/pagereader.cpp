/*
 * Reads a command from the arguments and answers on standard output. getOCR4text recognises a page
 * image with the given setting; getOCR4version reports the engine's version. Either answer is
 * written as one flushed line of hex-encoded UTF-8; any other command writes nothing.
 */
#include "pagereader.h"

#include <cstdio>

#include "ocrpage.h"
#include "tesseractocr.h"

namespace {

void WriteAnswerLine(const QString& text) {
  const QByteArray line = EncodeHexText(text) + '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fflush(stdout);
}

QString Argument(const QStringList& arguments, int index) {
  // A missing argument becomes an empty string.
  return index < arguments.size() ? arguments[index] : QString();
}

void AnswerPageText(const QString& imagePath, const QString& setting) {
  TTesseractInstanceScope engine;  // created even for an empty setting: no library, status 217
  // When recognition gives no text, no line is written.
  if (const std::optional<QString> text = RecognizePageFile(*engine, imagePath, setting))
    WriteAnswerLine(*text);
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
  // Every command, known or not, ends with status 0.
  return 0;
}

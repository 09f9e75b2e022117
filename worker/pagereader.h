#pragma once
// pagereader: one run answers one question about the OCR engine on standard output, as one line
// of hexadecimal digits (two per UTF-8 byte), or nothing.
//   pagereader getOCR4version "" ""           the engine's version
//   pagereader getOCR4text <image> <language> the text of the page image

#include <QByteArray>
#include <QString>
#include <QStringList>

// Two upper-case hexadecimal digits per UTF-8 byte of the text, no separators, no line break.
QByteArray EncodeHexText(const QString& text);

// The program block. arguments are the command-line arguments after the program name; the
// answer line goes to standard output. Answers the exit status; errors of the engine binding are
// not caught here (the caller reports them and ends with status 217).
int WorkerMain(const QStringList& arguments);

// Exit status of a run ended by an error that nothing handled.
inline constexpr int kUnhandledErrorStatus = 217;

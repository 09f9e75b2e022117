#pragma once
// Language files on disk, as the language dialogs and the language editor see them: the entries
// "language.*" of a folder, the two-letter code that each name stands for, and reading and
// writing a file's lines.

#include <QString>
#include <QStringList>

// The code a file name stands for: the second and third characters of its extension (the text
// from its last "."); "language.de" gives "de", "language.english" gives "en".
QString LanguageCodeOfFileName(const QString& fileName);

// The names of the entries of a folder, files and folders alike, that match "language.*"
// (letter case counts), in the order of the directory scan.
QStringList LanguageFileEntries(const QString& folder);

// True for a code that can only name a file inside its folder: two ASCII letters.
bool IsSafeLanguageCode(const QString& code);

// The upper-cased names of the languages that have an entry in a folder (a name whose code
// LanguageCodes knows), sorted; a name found twice is listed twice.
QStringList LanguageNamesOfFolder(const QString& folder);
// The folder "lang" of the program's folder (with a trailing "/"), from which the program reads
// its language files. Tests point it at a folder of their own; an empty name gives the program's
// folder again.
QString ProgramLangFolder();
void SetProgramLangFolder(const QString& folder);
// LanguageNamesOfFolder of the program's language folder.
QStringList ProgramLanguageNames();

// The lines of a UTF-8 text file; a byte-order mark is skipped, lines end in LF, CR LF or CR.
// Throws EFOpenError when the file cannot be opened.
QStringList ReadTextFileLines(const QString& path);

// Writes the lines as UTF-8 without byte-order mark, each ended by a line feed, into a file
// beside the target that is then renamed over it: a failed write leaves the old file whole. In a
// folder where no file may be created, a target that may be written is written in place.
// A target that exists but may not be written is not replaced. Answers false with the reason.
bool WriteTextFileLines(const QString& path, const QStringList& lines, QString* error = nullptr);

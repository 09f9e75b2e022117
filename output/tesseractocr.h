#pragma once
// The OCR engine binding: Tesseract and its image library Leptonica, loaded by file name at run
// time, and TTesseractOCR4, the small engine class both programs use. The libraries are loaded
// once while the code modules are initialised (Leptonica first) and unloaded at the end (Tesseract
// first). Only Qt Core is needed here, so that pagereader links no widgets.

#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

// Errors of the binding: a missing entry point, an engine asked for while the library is not
// loaded. The kind shown to the user is the plain "Exception".
class EOcrError : public std::runtime_error {
 public:
  explicit EOcrError(const QString& message)
      : std::runtime_error(message.toStdString()), FMessage(message) {}
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};

// "liblept.so.5": loads the file if no library is loaded yet and binds its entry points. A file
// that cannot be loaded leaves the library not loaded; a missing entry point raises EOcrError
// "Error while loading Leptonica function: " followed by its name.
void LoadLeptonicaLibrary();
// "libtesseract.so.4" with its entry points, else "libtesseract.so.5" with its own (the same
// list without the two names that version 5 dropped). Neither file: not loaded, no error. A
// missing entry point raises "Error while loading Tesseract function: " followed by its name.
void LoadTesseractLibrary();
void UnloadTesseractLibrary();
void UnloadLeptonicaLibrary();
// Both libraries in their order: Leptonica, then Tesseract; unloaded the other way round.
void LoadOcrLibraries();
void UnloadOcrLibraries();

bool LeptonicaLibraryLoaded();
bool TesseractLibraryLoaded();
// The file name of the loaded Tesseract library, empty while none is loaded.
QString TesseractLibraryFileName();
// The entry points each library must have, in binding order (version 4 or 5 for Tesseract).
const std::vector<const char*>& LeptonicaFunctionNames();
const std::vector<const char*>& TesseractFunctionNames(int version);

// The text of a C string of the engine (UTF-8), empty for null; with release the string is then
// handed back to the engine.
QString Utf8CStrToString(const char* text, bool release);

// One engine. Create one at a time, keep it in TesseractInstance while it is in use, free it
// after use.
class TTesseractOCR4 {
 public:
  // Raises EOcrError "Tesseract library is not loaded" when it is not.
  TTesseractOCR4();
  ~TTesseractOCR4();
  TTesseractOCR4(const TTesseractOCR4&) = delete;
  TTesseractOCR4& operator=(const TTesseractOCR4&) = delete;

  // Initialises the engine with a data folder, a language list ("eng", "eng+deu") and an engine
  // mode (3 = the engine's default); true when the engine accepts them.
  bool InitEngine(const QString& dataPath, const QString& language, uint8_t engineMode);
  // Reads an image file and hands it to the engine; false when the file is no image (the engine
  // then has no image) or while a recognition runs.
  bool SetImageFile(const QString& fileName);
  // The text of the image, with CR LF line breaks; empty while a recognition runs.
  QString RecognizeText();
  // The engine's own version text, e.g. "5.3.0".
  QString EngineVersion() const;

  QString Utf8Text;

 private:
  void RunRecognition();

  void* FHandle = nullptr;  // the engine
  void* FImage = nullptr;   // the Leptonica image the engine reads from
  bool FBusy = false;
};

// The engine object in use, or null.
extern TTesseractOCR4* TesseractInstance;

// Creates a TTesseractOCR4, keeps it in TesseractInstance and frees it when the scope ends.
class TTesseractInstanceScope {
 public:
  TTesseractInstanceScope();
  ~TTesseractInstanceScope();
  TTesseractInstanceScope(const TTesseractInstanceScope&) = delete;
  TTesseractInstanceScope& operator=(const TTesseractInstanceScope&) = delete;
  TTesseractOCR4* operator->() const { return FEngine; }
  TTesseractOCR4& operator*() const { return *FEngine; }

 private:
  TTesseractOCR4* FEngine;
};

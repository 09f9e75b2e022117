/*
 * Loads the Leptonica and Tesseract shared libraries at run time through dlopen, checks that every
 * name of a fixed list exists in each, and copies the entry points this file calls into the tables
 * Lept and Tess. TTesseractOCR4 wraps one engine handle built on those tables: LoadOcrLibraries
 * must succeed before one is constructed, and SetImageFile must precede RecognizeText.
 * TTesseractInstanceScope publishes one engine in TesseractInstance for its lifetime. Unloading
 * resets the tables to null, in the reverse order of loading.
 */
#include "tesseractocr.h"

#include <dlfcn.h>

#include <cstring>
#include <utility>

namespace {

// One run-time library: its handle and the table of its bound entry points.
class TOcrLibrary {
 public:
  // FKind only names the library in binding errors; the pointer is kept, not copied.
  explicit TOcrLibrary(const char* kind) : FKind(kind) {}
  ~TOcrLibrary() { Unload(); }
  TOcrLibrary(const TOcrLibrary&) = delete;
  TOcrLibrary& operator=(const TOcrLibrary&) = delete;

  bool Loaded() const { return FHandle != nullptr; }
  const QString& FileName() const { return FFileName; }

  // Loads the file by name through the system's loader; false when it cannot be loaded.
  bool Open(const char* fileName) {
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved dependencies fails
    // here; RTLD_LOCAL keeps its symbols out of the global namespace. The file name is recorded
    // only on success.
    FHandle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (FHandle) FFileName = QString::fromUtf8(fileName);
    return Loaded();
  }

  // Binds every name in order. The first name that is not found unloads the library again and
  // raises the error naming it.
  void BindAll(const std::vector<const char*>& names) {
    // The previous table is cleared first, so binding again does not duplicate entries.
    FProcs.clear();
    FProcs.reserve(names.size());
    for (const char* name : names) BindFunction(name);
  }

  void BindFunction(const char* name) {
    void* proc = dlsym(FHandle, name);
    if (!proc) {
      // Unloading before the throw leaves Loaded() false, so a later load call tries again; Lept
      // and Tess keep their old values, since they are filled only after BindAll returns.
      Unload();
      throw EOcrError(QString("Error while loading %1 function: %2").arg(FKind, name));
    }
    // The name pointer is stored, not copied; the name lists come from static vectors of literals,
    // which outlive the table.
    FProcs.emplace_back(name, proc);
  }

  // The address of a bound entry point.
  template <class F>
  F Proc(const char* name) const {
    // A linear search by name; a name that was never bound, or any name after Unload, gives null.
    for (const auto& [n, p] : FProcs)
      if (std::strcmp(n, name) == 0) return reinterpret_cast<F>(p);
    return nullptr;
  }

  void Unload() {
    FProcs.clear();
    FFileName.clear();
    // The handle is nulled before dlclose, so Loaded() is false from this call on.
    if (FHandle) dlclose(std::exchange(FHandle, nullptr));
  }

 private:
  const char* FKind;
  void* FHandle = nullptr;
  QString FFileName;
  std::vector<std::pair<const char*, void*>> FProcs;
};

// File-scope objects: their destructors unload both libraries at program exit.
TOcrLibrary LeptonicaLibHandle("Leptonica");
TOcrLibrary TesseractLibHandle("Tesseract");

// The entry points the binding calls, taken from the tables once they are bound.
struct TLeptonicaCalls {
  // Null until bound; UnloadLeptonicaLibrary resets both to null.
  void* (*pixRead)(const char* fileName) = nullptr;
  void (*pixDestroy)(void** pix) = nullptr;
} Lept;

struct TTesseractCalls {
  const char* (*TessVersion)() = nullptr;
  void (*TessDeleteText)(const char* text) = nullptr;
  void* (*TessBaseAPICreate)() = nullptr;
  void (*TessBaseAPIDelete)(void* handle) = nullptr;
  int (*TessBaseAPIInit2)(void* handle, const char* dataPath, const char* language,
                          int engineMode) = nullptr;
  void (*TessBaseAPISetImage2)(void* handle, void* pix) = nullptr;
  char* (*TessBaseAPIGetUTF8Text)(void* handle) = nullptr;
  void (*TessBaseAPIEnd)(void* handle) = nullptr;
} Tess;

void BindLeptonicaFunctions() {
  LeptonicaLibHandle.BindAll(LeptonicaFunctionNames());
  Lept.pixRead = LeptonicaLibHandle.Proc<decltype(Lept.pixRead)>("pixRead");
  Lept.pixDestroy = LeptonicaLibHandle.Proc<decltype(Lept.pixDestroy)>("pixDestroy");
}

void BindTesseractFunctions(int version) {
  TOcrLibrary& lib = TesseractLibHandle;
  lib.BindAll(TesseractFunctionNames(version));
// Stringizing the field name makes the looked-up symbol equal the field's name, and decltype gives
// the function pointer type to cast to.
#define SKALO_TESS_CALL(name) Tess.name = lib.Proc<decltype(Tess.name)>(#name)
  SKALO_TESS_CALL(TessVersion);
  SKALO_TESS_CALL(TessDeleteText);
  SKALO_TESS_CALL(TessBaseAPICreate);
  SKALO_TESS_CALL(TessBaseAPIDelete);
  SKALO_TESS_CALL(TessBaseAPIInit2);
  SKALO_TESS_CALL(TessBaseAPISetImage2);
  SKALO_TESS_CALL(TessBaseAPIGetUTF8Text);
  SKALO_TESS_CALL(TessBaseAPIEnd);
#undef SKALO_TESS_CALL
}

// Names of version 4 that version 5 no longer has.
bool OnlyInVersion4(const char* name) {
  // Used only to derive the version 5 list from the version 4 list.
  return std::strcmp(name, "TessBaseAPIInitLangMod") == 0 ||
         std::strcmp(name, "TessBaseAPIRecognizeForChopTest") == 0;
}

}  // namespace

const std::vector<const char*>& LeptonicaFunctionNames() {
  static const std::vector<const char*> names = {
      "pixRead",    "pixDestroy",     "boxaGetBox",     "boxaGetCount", "boxDestroy", "boxaDestroy",
      "pixReadMem", "pixWriteMemPng", "pixWriteMemBmp", "pixDeskew",    "lept_free"};
  return names;
}

// Version 4 gets the full list; any other number gets the version 5 list.
const std::vector<const char*>& TesseractFunctionNames(int version) {
  static const std::vector<const char*> version4 = {
      "TessVersion",
      "TessDeleteText",
      "TessDeleteTextArray",
      "TessDeleteIntArray",
      "TessTextRendererCreate",
      "TessHOcrRendererCreate",
      "TessHOcrRendererCreate2",
      "TessPDFRendererCreate",
      "TessUnlvRendererCreate",
      "TessBoxTextRendererCreate",
      "TessDeleteResultRenderer",
      "TessResultRendererInsert",
      "TessResultRendererNext",
      "TessResultRendererBeginDocument",
      "TessResultRendererAddImage",
      "TessResultRendererEndDocument",
      "TessResultRendererExtention",
      "TessResultRendererTitle",
      "TessResultRendererImageNum",
      "TessBaseAPICreate",
      "TessBaseAPIDelete",
      "TessBaseAPIGetOpenCLDevice",
      "TessBaseAPISetInputName",
      "TessBaseAPIGetInputName",
      "TessBaseAPISetInputImage",
      "TessBaseAPIGetInputImage",
      "TessBaseAPIGetSourceYResolution",
      "TessBaseAPIGetDatapath",
      "TessBaseAPISetOutputName",
      "TessBaseAPISetVariable",
      "TessBaseAPISetDebugVariable",
      "TessBaseAPIGetIntVariable",
      "TessBaseAPIGetBoolVariable",
      "TessBaseAPIGetDoubleVariable",
      "TessBaseAPIGetStringVariable",
      "TessBaseAPIPrintVariables",
      "TessBaseAPIPrintVariablesToFile",
      "TessBaseAPIInit1",
      "TessBaseAPIInit2",
      "TessBaseAPIInit3",
      "TessBaseAPIInit4",
      "TessBaseAPIGetInitLanguagesAsString",
      "TessBaseAPIGetLoadedLanguagesAsVector",
      "TessBaseAPIGetAvailableLanguagesAsVector",
      "TessBaseAPIInitLangMod",
      "TessBaseAPIInitForAnalysePage",
      "TessBaseAPIReadConfigFile",
      "TessBaseAPIReadDebugConfigFile",
      "TessBaseAPISetPageSegMode",
      "TessBaseAPIGetPageSegMode",
      "TessBaseAPIRect",
      "TessBaseAPIClearAdaptiveClassifier",
      "TessBaseAPISetImage",
      "TessBaseAPISetImage2",
      "TessBaseAPISetSourceResolution",
      "TessBaseAPISetRectangle",
      "TessBaseAPIGetThresholdedImage",
      "TessBaseAPIGetRegions",
      "TessBaseAPIGetTextlines",
      "TessBaseAPIGetTextlines1",
      "TessBaseAPIGetStrips",
      "TessBaseAPIGetWords",
      "TessBaseAPIGetConnectedComponents",
      "TessBaseAPIGetComponentImages",
      "TessBaseAPIGetComponentImages1",
      "TessBaseAPIGetThresholdedImageScaleFactor",
      "TessBaseAPIAnalyseLayout",
      "TessBaseAPIRecognize",
      "TessBaseAPIRecognizeForChopTest",
      "TessBaseAPIProcessPages",
      "TessBaseAPIProcessPage",
      "TessBaseAPIGetIterator",
      "TessBaseAPIGetMutableIterator",
      "TessBaseAPIGetUTF8Text",
      "TessBaseAPIGetHOCRText",
      "TessBaseAPIGetBoxText",
      "TessBaseAPIGetUNLVText",
      "TessBaseAPIMeanTextConf",
      "TessBaseAPIAllWordConfidences",
      "TessBaseAPIAdaptToWordStr",
      "TessBaseAPIClear",
      "TessBaseAPIEnd",
      "TessBaseAPIIsValidWord",
      "TessBaseAPIGetTextDirection",
      "TessBaseAPIGetUnichar",
      "TessBaseAPISetMinOrientationMargin",
      "TessPageIteratorDelete",
      "TessPageIteratorCopy",
      "TessPageIteratorBegin",
      "TessPageIteratorNext",
      "TessPageIteratorIsAtBeginningOf",
      "TessPageIteratorIsAtFinalElement",
      "TessPageIteratorBoundingBox",
      "TessPageIteratorBlockType",
      "TessPageIteratorGetBinaryImage",
      "TessPageIteratorGetImage",
      "TessPageIteratorBaseline",
      "TessPageIteratorOrientation",
      "TessPageIteratorParagraphInfo",
      "TessResultIteratorDelete",
      "TessResultIteratorCopy",
      "TessResultIteratorGetPageIterator",
      "TessResultIteratorGetPageIteratorConst",
      "TessResultIteratorGetChoiceIterator",
      "TessResultIteratorNext",
      "TessResultIteratorGetUTF8Text",
      "TessResultIteratorConfidence",
      "TessResultIteratorWordRecognitionLanguage",
      "TessResultIteratorWordFontAttributes",
      "TessResultIteratorWordIsFromDictionary",
      "TessResultIteratorWordIsNumeric",
      "TessResultIteratorSymbolIsSuperscript",
      "TessResultIteratorSymbolIsSubscript",
      "TessResultIteratorSymbolIsDropcap",
      "TessChoiceIteratorDelete",
      "TessChoiceIteratorNext",
      "TessChoiceIteratorGetUTF8Text",
      "TessChoiceIteratorConfidence",
  };
  // Built once, on the first call, from the version 4 list minus the two names only that version
  // has.
  static const std::vector<const char*> version5 = [] {
    std::vector<const char*> names;
    for (const char* name : version4)
      if (!OnlyInVersion4(name)) names.push_back(name);
    return names;
  }();
  return version == 4 ? version4 : version5;
}

void LoadLeptonicaLibrary() {
  if (LeptonicaLibHandle.Loaded()) return;
  // A file that cannot be opened throws nothing and leaves Loaded() false; a missing entry point
  // throws EOcrError from the binding.
  if (LeptonicaLibHandle.Open("liblept.so.5")) BindLeptonicaFunctions();
}

void LoadTesseractLibrary() {
  if (TesseractLibHandle.Loaded()) return;
  // The version 4 file is tried first; the version 5 file only when that one cannot be opened, not
  // when its binding throws.
  if (TesseractLibHandle.Open("libtesseract.so.4"))
    BindTesseractFunctions(4);
  else if (TesseractLibHandle.Open("libtesseract.so.5"))
    BindTesseractFunctions(5);
}

void UnloadTesseractLibrary() {
  TesseractLibHandle.Unload();
  // Assigning an empty struct resets every pointer to null through the default member
  // initializers.
  Tess = {};
}

void UnloadLeptonicaLibrary() {
  LeptonicaLibHandle.Unload();
  Lept = {};
}

void LoadOcrLibraries() {
  LoadLeptonicaLibrary();
  LoadTesseractLibrary();
}

void UnloadOcrLibraries() {
  UnloadTesseractLibrary();
  UnloadLeptonicaLibrary();
}

bool LeptonicaLibraryLoaded() {
  return LeptonicaLibHandle.Loaded();
}
bool TesseractLibraryLoaded() {
  return TesseractLibHandle.Loaded();
}
QString TesseractLibraryFileName() {
  return TesseractLibHandle.FileName();
}

QString Utf8CStrToString(const char* text, bool release) {
  if (!text) return {};
  QString result = QString::fromUtf8(text);
  // The text is converted before it is released, and released only when TessDeleteText is bound.
  if (release && Tess.TessDeleteText) Tess.TessDeleteText(text);
  return result;
}

TTesseractOCR4* TesseractInstance = nullptr;

TTesseractOCR4::TTesseractOCR4() {
  // Only the Tesseract library is required here; Leptonica is checked later, in SetImageFile.
  if (!TesseractLibraryLoaded()) throw EOcrError("Tesseract library is not loaded");
  FHandle = Tess.TessBaseAPICreate();
}

TTesseractOCR4::~TTesseractOCR4() {
  if (FHandle) {
    Tess.TessBaseAPIEnd(FHandle);
    Tess.TessBaseAPIDelete(FHandle);
  }
  if (FImage && Lept.pixDestroy) Lept.pixDestroy(&FImage);
}

bool TTesseractOCR4::InitEngine(const QString& dataPath, const QString& language,
                                uint8_t engineMode) {
  if (!FHandle) return false;
  // constData() of an empty array is an empty C string, never null.
  const QByteArray path = dataPath.toUtf8();
  const QByteArray lang = language.toUtf8();
  // The engine mode goes through as an int; Init2 answers 0 on success.
  return Tess.TessBaseAPIInit2(FHandle, path.constData(), lang.constData(), engineMode) == 0;
}

bool TTesseractOCR4::SetImageFile(const QString& fileName) {
  // A request during a recognition run is refused.
  if (FBusy) return false;
  if (!LeptonicaLibraryLoaded()) return false;
  if (FImage) Lept.pixDestroy(&FImage);
  FImage = Lept.pixRead(fileName.toUtf8().constData());
  if (!FImage) return false;
  Tess.TessBaseAPISetImage2(FHandle, FImage);
  return true;
}

QString TTesseractOCR4::RecognizeText() {
  if (FBusy) return {};
  RunRecognition();
  return Utf8Text;
}

void TTesseractOCR4::RunRecognition() {
  // The guard clears FBusy when the scope ends, also when a call throws.
  struct TBusy {
    bool& Flag;
    explicit TBusy(bool& flag) : Flag(flag) { Flag = true; }
    ~TBusy() { Flag = false; }
  } busy(FBusy);
  Utf8Text.clear();
  // The engine recognises the image the first time its text is asked for.
  QString text = Utf8CStrToString(Tess.TessBaseAPIGetUTF8Text(FHandle), true);
  // Line feeds become CR LF: "a\nb" gives "a\r\nb".
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  Utf8Text = text;
}

QString TTesseractOCR4::EngineVersion() const {
  return QString::fromUtf8(Tess.TessVersion());
}

// The engine is created before the global is set, so a throwing constructor leaves
// TesseractInstance untouched.
TTesseractInstanceScope::TTesseractInstanceScope() : FEngine(new TTesseractOCR4) {
  TesseractInstance = FEngine;
}

TTesseractInstanceScope::~TTesseractInstanceScope() {
  // The global is cleared before the engine is deleted, so it never points to a freed engine.
  TesseractInstance = nullptr;
  delete FEngine;
}

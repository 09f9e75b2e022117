#pragma once
// The PDF rendering binding: PDFium ("libpdfium.so" in the folder x64 of the program's folder) is
// loaded at run time on first use, its entry points bound by name, and wrapped in small document,
// page and bitmap holders. One lock guards the library's one-time initialisation, one the table
// of form timers that PDFium asks for through its form-fill environment.
//
// Document JavaScript stays off: the form-fill environment is never given a JavaScript platform.

#include <QString>
#include <cstddef>

#include "uErrors.h"

// A PDF that PDFium cannot open or a page it cannot load; also a missing entry point.
class EPdfException : public ESkaloError {
 public:
  explicit EPdfException(const QString& message) : ESkaloError("EPdfException", message) {}
};

// An operating-system call that failed (the library file could not be opened).
class EOSError : public ESkaloError {
 public:
  EOSError(int code, const QString& message) : ESkaloError("EOSError", message), Code(code) {}
  // "System error, (OS Code n):" + line break + the system's text for n.
  static EOSError FromCode(int code);
  int Code;
};

// PDFium's opaque handles and the few structures that the binding hands to it.
using FPDF_DOCUMENT = struct TFpdfDocument*;
using FPDF_PAGE = struct TFpdfPage*;
using FPDF_BITMAP = struct TFpdfBitmap*;
using FPDF_FORMHANDLE = struct TFpdfForm*;
using FPDF_BOOL = int;
using FPDF_DWORD = unsigned long;
using FPDF_BYTESTRING = const char*;

struct FPDF_FORMFILLINFO;
using TPdfTimerCallback = void (*)(int timerId);

// The form-fill callbacks (version 2 layout); every callback left null is one PDFium skips.
struct FPDF_FORMFILLINFO {
  int version = 2;
  void (*Release)(FPDF_FORMFILLINFO*) = nullptr;
  void (*FFI_Invalidate)(FPDF_FORMFILLINFO*, FPDF_PAGE, double, double, double, double) = nullptr;
  void (*FFI_OutputSelectedRect)(FPDF_FORMFILLINFO*, FPDF_PAGE, double, double, double,
                                 double) = nullptr;
  void (*FFI_SetCursor)(FPDF_FORMFILLINFO*, int) = nullptr;
  int (*FFI_SetTimer)(FPDF_FORMFILLINFO*, int elapse, TPdfTimerCallback) = nullptr;
  void (*FFI_KillTimer)(FPDF_FORMFILLINFO*, int timerId) = nullptr;
  void* FFI_GetLocalTime = nullptr;  // returns a structure by value: never set
  void (*FFI_OnChange)(FPDF_FORMFILLINFO*) = nullptr;
  FPDF_PAGE (*FFI_GetPage)(FPDF_FORMFILLINFO*, FPDF_DOCUMENT, int) = nullptr;
  FPDF_PAGE (*FFI_GetCurrentPage)(FPDF_FORMFILLINFO*, FPDF_DOCUMENT) = nullptr;
  int (*FFI_GetRotation)(FPDF_FORMFILLINFO*, FPDF_PAGE) = nullptr;
  void (*FFI_ExecuteNamedAction)(FPDF_FORMFILLINFO*, FPDF_BYTESTRING) = nullptr;
  void* FFI_SetTextFieldFocus = nullptr;
  void (*FFI_DoURIAction)(FPDF_FORMFILLINFO*, FPDF_BYTESTRING) = nullptr;
  void* FFI_DoGoToAction = nullptr;
  void* m_pJsPlatform = nullptr;  // no JavaScript platform: document scripts never run
  FPDF_BOOL xfa_disabled = 1;
  void* Version2Callbacks[17] = {};  // caret, page view, popup, files, mail, URLs, focus: none
};

struct UNSUPPORT_INFO {
  int version = 1;
  void (*FSDK_UnSupport_Handler)(UNSUPPORT_INFO*, int type) = nullptr;
};

// The entry points. Required ones are present once the library is loaded; the optional ones
// (embedded libraries, JavaScript engine, byte strings) may be null.
struct TPdfiumApi {
  // required
  void (*FPDF_InitLibrary)();
  void (*FPDF_DestroyLibrary)();
  FPDF_BOOL (*FSDK_SetUnSpObjProcessHandler)(UNSUPPORT_INFO*);
  unsigned long (*FPDF_GetLastError)();
  FPDF_DOCUMENT (*FPDF_LoadMemDocument64)(const void*, size_t, FPDF_BYTESTRING);
  FPDF_DOCUMENT (*FPDF_LoadDocument)(const char*, FPDF_BYTESTRING);
  void (*FPDF_CloseDocument)(FPDF_DOCUMENT);
  int (*FPDF_GetPageCount)(FPDF_DOCUMENT);
  FPDF_BOOL (*FPDF_GetPageSizeByIndex)(FPDF_DOCUMENT, int, double*, double*);
  FPDF_PAGE (*FPDF_LoadPage)(FPDF_DOCUMENT, int);
  void (*FPDF_ClosePage)(FPDF_PAGE);
  float (*FPDF_GetPageWidthF)(FPDF_PAGE);
  float (*FPDF_GetPageHeightF)(FPDF_PAGE);
  double (*FPDF_GetPageWidth)(FPDF_PAGE);
  double (*FPDF_GetPageHeight)(FPDF_PAGE);
  FPDF_BITMAP (*FPDFBitmap_Create)(int, int, int);
  FPDF_BITMAP (*FPDFBitmap_CreateEx)(int, int, int, void*, int);
  void (*FPDFBitmap_Destroy)(FPDF_BITMAP);
  FPDF_BOOL (*FPDFBitmap_FillRect)(FPDF_BITMAP, int, int, int, int, FPDF_DWORD);
  void* (*FPDFBitmap_GetBuffer)(FPDF_BITMAP);
  int (*FPDFBitmap_GetWidth)(FPDF_BITMAP);
  int (*FPDFBitmap_GetHeight)(FPDF_BITMAP);
  int (*FPDFBitmap_GetStride)(FPDF_BITMAP);
  void (*FPDF_RenderPageBitmap)(FPDF_BITMAP, FPDF_PAGE, int, int, int, int, int, int);
  FPDF_FORMHANDLE (*FPDFDOC_InitFormFillEnvironment)(FPDF_DOCUMENT, FPDF_FORMFILLINFO*);
  void (*FPDFDOC_ExitFormFillEnvironment)(FPDF_FORMHANDLE);
  void (*FORM_DoDocumentJSAction)(FPDF_FORMHANDLE);
  void (*FORM_DoDocumentOpenAction)(FPDF_FORMHANDLE);
  void (*FORM_DoDocumentAAction)(FPDF_FORMHANDLE, int);
  void (*FORM_DoPageAAction)(FPDF_PAGE, FPDF_FORMHANDLE, int);
  void (*FORM_OnAfterLoadPage)(FPDF_PAGE, FPDF_FORMHANDLE);
  void (*FORM_OnBeforeClosePage)(FPDF_PAGE, FPDF_FORMHANDLE);
  // optional
  void (*FPDF_InitEmbeddedLibraries)(const char*);
  const char* (*FPDF_GetRecommendedV8Flags)();
  void* (*FPDF_GetArrayBufferAllocatorSharedInstance)();
  int (*FPDF_BStr_Init)(void*);
  int (*FPDF_BStr_Set)(void*, const char*, int);
  int (*FPDF_BStr_Clear)(void*);
};

// The one-time initialisation of the binding at program start: every entry point not loaded,
// the two locks created. Nothing is loaded yet.
void InitPdfium();
// The end of the program: frees the locks and the library-folder setting, then shuts PDFium
// down and unloads it when it was loaded.
void DonePdfium();

// The folder that holds "libpdfium.so" (the program's folder followed by "x64").
void SetPdfiumLibraryFolder(const QString& folder);
QString PdfiumLibraryFolder();
// The folder "x64" of the given program folder (the running program's folder when empty).
QString PdfiumFolderOf(const QString& programDir = QString());

// Loads, binds and initialises PDFium once per run, under the initialisation lock. Throws
// EOSError when the file cannot be opened and EPdfException naming the first missing required
// entry point (the library is then unloaded again). A later call after a failure tries again.
void LoadPdfium();
bool PdfiumLoaded();
// The bound entry points; all null while the library is not loaded.
const TPdfiumApi& Pdfium();
// An optional entry point, or EPdfException("PDFium function is not supported") when missing.
template <class F>
F PdfiumOptional(F entry) {
  if (!entry) throw EPdfException("PDFium function is not supported");
  return entry;
}

// The text for a PDFium error code.
QString PdfiumErrorText(unsigned long code);
// The number of form timers running.
int PdfiumFormTimerCount();

class TPdfDocument {
 public:
  TPdfDocument() = default;
  ~TPdfDocument();
  TPdfDocument(const TPdfDocument&) = delete;
  TPdfDocument& operator=(const TPdfDocument&) = delete;

  // Maps the file into memory and loads it (loading PDFium on first use). An empty file gives a
  // document of no pages without asking PDFium.
  void LoadFromFile(const QString& path, const QString& password = QString());
  void Close();
  int PageCount() const { return FPageCount; }
  FPDF_DOCUMENT Handle() const { return FDocument; }
  FPDF_FORMHANDLE Form() const { return FForm; }

 private:
  int FFile = -1;
  void* FMap = nullptr;
  size_t FSize = 0;
  FPDF_DOCUMENT FDocument = nullptr;
  FPDF_FORMHANDLE FForm = nullptr;
  FPDF_FORMFILLINFO FFormInfo;
  int FPageCount = 0;
};

class TPdfPage {
 public:
  // Loads page index of the document and runs its open action; EPdfException when it fails.
  TPdfPage(const TPdfDocument& document, int index);
  ~TPdfPage();
  TPdfPage(const TPdfPage&) = delete;
  TPdfPage& operator=(const TPdfPage&) = delete;

  float Width() const;   // points
  float Height() const;  // points
  // Draws the page into the bitmap at (x, y) with size w × h, no rotation, no render flags.
  void Draw(class TPdfBitmap& bitmap, int x, int y, int w, int h) const;

 private:
  FPDF_PAGE FPage = nullptr;
  FPDF_FORMHANDLE FForm = nullptr;
};

// A bitmap made by PDFium; Valid() is false when PDFium could not create it (too large).
class TPdfBitmap {
 public:
  enum { bfGray = 1, bfBGR = 2, bfBGRx = 3, bfBGRA = 4 };
  TPdfBitmap(int width, int height, int format = bfBGRA);
  ~TPdfBitmap();
  TPdfBitmap(const TPdfBitmap&) = delete;
  TPdfBitmap& operator=(const TPdfBitmap&) = delete;

  bool Valid() const { return FBitmap != nullptr; }
  void FillRect(int x, int y, int w, int h, FPDF_DWORD argb);
  const unsigned char* Buffer() const;
  int Stride() const;
  FPDF_BITMAP Handle() const { return FBitmap; }

 private:
  FPDF_BITMAP FBitmap = nullptr;
};

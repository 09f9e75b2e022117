/*
 * Loads the PDFium shared library at run time and binds its entry points into one global
 * TPdfiumApi. It wraps documents, pages and bitmaps around that table. InitPdfium and DonePdfium
 * bracket its use, and LoadPdfium loads the library once under a lock. Pages and bitmaps call
 * straight through Pdfium(), so the library must be loaded before they are made. Form timers that
 * PDFium asks for are Qt timers kept in a shared, locked map. System failures become EOSError and
 * PDFium's own failures EPdfException.
 */
#include "PdfiumCore.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// PDFium's action codes.
constexpr int FPDFDOC_AACTION_WC = 0x10;  // the document will close
// Page action codes passed to FORM_DoPageAAction after a page is loaded and before it is closed.
constexpr int FPDFPAGE_AACTION_OPEN = 0;
constexpr int FPDFPAGE_AACTION_CLOSE = 1;
// The error reported for a page that cannot be loaded when PDFium gives no code of its own.
constexpr unsigned long FPDF_ERR_PAGE = 6;

// A dlopen handle, closed when the holder goes.
class TLibraryHandle {
 public:
  TLibraryHandle() = default;
  explicit TLibraryHandle(void* handle) : FHandle(handle) {}
  ~TLibraryHandle() { Reset(); }
  TLibraryHandle(const TLibraryHandle&) = delete;
  TLibraryHandle& operator=(const TLibraryHandle&) = delete;
  // Closes any handle held before taking the other's, and empties the other, so exactly one holder
  // closes the library.
  TLibraryHandle& operator=(TLibraryHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      FHandle = other.FHandle;
      other.FHandle = nullptr;
    }
    return *this;
  }
  void Reset() {
    if (FHandle) dlclose(FHandle);
    FHandle = nullptr;
  }
  void* Get() const { return FHandle; }
  explicit operator bool() const { return FHandle != nullptr; }

 private:
  void* FHandle = nullptr;
};

// Required entry points, in the order they are bound (the first missing one is named).
#define PDFIUM_REQUIRED(X)           \
  X(FPDF_InitLibrary)                \
  X(FPDF_DestroyLibrary)             \
  X(FSDK_SetUnSpObjProcessHandler)   \
  X(FPDF_GetLastError)               \
  X(FPDF_LoadMemDocument64)          \
  X(FPDF_LoadDocument)               \
  X(FPDF_CloseDocument)              \
  X(FPDF_GetPageCount)               \
  X(FPDF_GetPageSizeByIndex)         \
  X(FPDF_LoadPage)                   \
  X(FPDF_ClosePage)                  \
  X(FPDF_GetPageWidthF)              \
  X(FPDF_GetPageHeightF)             \
  X(FPDF_GetPageWidth)               \
  X(FPDF_GetPageHeight)              \
  X(FPDFBitmap_Create)               \
  X(FPDFBitmap_CreateEx)             \
  X(FPDFBitmap_Destroy)              \
  X(FPDFBitmap_FillRect)             \
  X(FPDFBitmap_GetBuffer)            \
  X(FPDFBitmap_GetWidth)             \
  X(FPDFBitmap_GetHeight)            \
  X(FPDFBitmap_GetStride)            \
  X(FPDF_RenderPageBitmap)           \
  X(FPDFDOC_InitFormFillEnvironment) \
  X(FPDFDOC_ExitFormFillEnvironment) \
  X(FORM_DoDocumentJSAction)         \
  X(FORM_DoDocumentOpenAction)       \
  X(FORM_DoDocumentAAction)          \
  X(FORM_DoPageAAction)              \
  X(FORM_OnAfterLoadPage)            \
  X(FORM_OnBeforeClosePage)

// Entry points that may be absent; a missing one leaves its slot null and does not fail the load.
#define PDFIUM_OPTIONAL(X)                      \
  X(FPDF_InitEmbeddedLibraries)                 \
  X(FPDF_GetRecommendedV8Flags)                 \
  X(FPDF_GetArrayBufferAllocatorSharedInstance) \
  X(FPDF_BStr_Init)                             \
  X(FPDF_BStr_Set)                              \
  X(FPDF_BStr_Clear)

// The running timers by id; ids count up from 1 and are not reused, so 0 is free to mean failure.
struct TFormTimers {
  std::mutex Lock;
  std::map<int, QTimer*> Timers;
  int LastId = 0;
};

// All state of the binding: the API table, library handle, load flag, chosen folder, and the lock
// and timers that InitPdfium creates and DonePdfium frees.
struct TBinding {
  TPdfiumApi Api{};
  TLibraryHandle Library;
  bool Loaded = false;
  QString Folder;
  std::unique_ptr<std::mutex> InitLock;
  std::unique_ptr<TFormTimers> FormTimers;
};

TBinding& Binding() {
  static TBinding binding;
  return binding;
}

template <class F>
void* BindOne(void* library, const char* name, F& slot) {
  void* symbol = dlsym(library, name);
  slot = reinterpret_cast<F>(symbol);
  return symbol;
}

// Fills api from the library; answers the name of the first required entry point missing, or
// an empty string.
QString BindEntryPoints(void* library, TPdfiumApi& api) {
  QString missing;
// Every required entry point is tried even after one is missing, but only the first missing name
// is kept.
#define PDFIUM_BIND_REQUIRED(name) \
  if (!BindOne(library, #name, api.name) && missing.isEmpty()) missing = #name;
#define PDFIUM_BIND_OPTIONAL(name) BindOne(library, #name, api.name);
  PDFIUM_REQUIRED(PDFIUM_BIND_REQUIRED)
  PDFIUM_OPTIONAL(PDFIUM_BIND_OPTIONAL)
#undef PDFIUM_BIND_REQUIRED
#undef PDFIUM_BIND_OPTIONAL
  return missing;
}

// Unsupported features that PDFium reports are ignored; LoadPdfium registers this handler.
void UnsupportedFeature(UNSUPPORT_INFO*, int) {}
UNSUPPORT_INFO UnsupportedHandler{1, &UnsupportedFeature};

// Form timers that PDFium asks for; each fires its callback until it is killed.
int SetFormTimer(FPDF_FORMFILLINFO*, int elapse, TPdfTimerCallback callback) {
  TFormTimers* t = Binding().FormTimers.get();
  // Before InitPdfium or after DonePdfium, or without a callback, no timer is made and 0 is
  // answered.
  if (!t || !callback) return 0;
  std::lock_guard<std::mutex> lock(t->Lock);
  const int id = ++t->LastId;
  auto* timer = new QTimer;
  timer->setInterval(elapse);
  // The lambda holds the callback and id, so the timer keeps calling PDFium with the same id until
  // KillFormTimer stops it.
  QObject::connect(timer, &QTimer::timeout, [callback, id] { callback(id); });
  t->Timers[id] = timer;
  timer->start();
  return id;
}

void KillFormTimer(FPDF_FORMFILLINFO*, int id) {
  TFormTimers* t = Binding().FormTimers.get();
  if (!t) return;
  std::lock_guard<std::mutex> lock(t->Lock);
  auto it = t->Timers.find(id);
  if (it == t->Timers.end()) return;
  it->second->stop();
  it->second->deleteLater();  // it may be the timer whose callback is running
  t->Timers.erase(it);
}

void FreeFormTimers(TFormTimers* t) {
  if (!t) return;
  std::lock_guard<std::mutex> lock(t->Lock);
  // Each timer still in the map is deleted, and the map is left empty.
  for (auto& [id, timer] : t->Timers) delete timer;
  t->Timers.clear();
}

}  // namespace

EOSError EOSError::FromCode(int code) {
  // Code 0 means errno was not set, so a generic text replaces strerror(0).
  const QString text = code == 0 ? QString("An operating system call failed.")
                                 : QString::fromLocal8Bit(strerror(code));
  return EOSError(code, QString("System error, (OS Code %1):\n%2").arg(code).arg(text));
}

void InitPdfium() {
  TBinding& b = Binding();
  b.Api = TPdfiumApi{};
  b.Loaded = false;
  b.InitLock = std::make_unique<std::mutex>();
  // Creates the lock and timer map that LoadPdfium and the form timers need; LoadPdfium calls this
  // itself when no lock exists.
  b.FormTimers = std::make_unique<TFormTimers>();
}

void DonePdfium() {
  TBinding& b = Binding();
  // With the lock gone, a later LoadPdfium starts over through InitPdfium.
  b.InitLock.reset();
  FreeFormTimers(b.FormTimers.get());
  b.FormTimers.reset();
  b.Folder.clear();
  // FPDF_DestroyLibrary runs only when FPDF_InitLibrary has run, and before the library is
  // unloaded.
  if (b.Loaded && b.Api.FPDF_DestroyLibrary) b.Api.FPDF_DestroyLibrary();
  b.Loaded = false;
  b.Api = TPdfiumApi{};
  b.Library.Reset();
}

void SetPdfiumLibraryFolder(const QString& folder) {
  Binding().Folder = folder;
}
QString PdfiumLibraryFolder() {
  return Binding().Folder;
}

QString PdfiumFolderOf(const QString& programDir) {
  // An empty folder means the running program's folder; "/opt/app" gives "/opt/app/x64", without a
  // trailing slash.
  QString dir = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
  if (!dir.endsWith('/')) dir += '/';
  return dir + "x64";
}

bool PdfiumLoaded() {
  return Binding().Loaded;
}
const TPdfiumApi& Pdfium() {
  return Binding().Api;
}

void LoadPdfium() {
  TBinding& b = Binding();
  if (!b.InitLock) InitPdfium();
  std::lock_guard<std::mutex> lock(*b.InitLock);
  // Checked under the lock, so concurrent callers load the library once.
  if (b.Loaded) return;

  // A folder set through SetPdfiumLibraryFolder takes precedence over the default x64 folder
  // beside the program.
  QString folder = b.Folder.isEmpty() ? PdfiumFolderOf() : b.Folder;
  if (!folder.endsWith('/')) folder += '/';
  const QByteArray path = QFile::encodeName(folder + "libpdfium.so");
  // The file is looked at first, so that the error number is the one of opening it.
  if (access(path.constData(), R_OK) != 0) throw EOSError::FromCode(errno);
  // Cleared so that a dlopen failure that sets no errno gives code 0 and the generic text.
  errno = 0;
  // RTLD_NOW resolves every symbol at load, so unresolved dependencies fail here rather than at a
  // first call.
  TLibraryHandle library(dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL));
  if (!library) throw EOSError::FromCode(errno);

  TPdfiumApi api{};
  const QString missing = BindEntryPoints(library.Get(), api);
  if (!missing.isEmpty())  // the holder unloads the library; nothing stays bound
    throw EPdfException(QString("Symbol \"%1\" was not found in pdfium.dll").arg(missing));

  // The optional embedded-library set-up receives the library's folder before FPDF_InitLibrary
  // runs.
  if (api.FPDF_InitEmbeddedLibraries)
    api.FPDF_InitEmbeddedLibraries(QFile::encodeName(folder).constData());
  api.FPDF_InitLibrary();
  api.FSDK_SetUnSpObjProcessHandler(&UnsupportedHandler);
  // Nothing is stored in the binding before this point, so every throw above leaves it unloaded.
  b.Api = api;
  b.Library = std::move(library);
  b.Loaded = true;
}

QString PdfiumErrorText(unsigned long code) {
  // Codes 0 and 2 to 6 have their own texts; 1 and every other code give "Unknown error".
  switch (code) {
    case 0:
      return "No error";
    case 2:
      return "File not found or can't be opened";
    case 3:
      return "File is not a PDF document or is corrupted";
    case 4:
      return "Password required oder invalid password";
    case 5:
      return "Security schema is not support";
    case 6:
      return "Page does not exist or data error";
    default:
      return "Unknown error";
  }
}

int PdfiumFormTimerCount() {
  TFormTimers* t = Binding().FormTimers.get();
  if (!t) return 0;
  std::lock_guard<std::mutex> lock(t->Lock);
  return static_cast<int>(t->Timers.size());
}

// --- Documents ----------------------------------------------------------------------------------

TPdfDocument::~TPdfDocument() {
  Close();
}

void TPdfDocument::LoadFromFile(const QString& path, const QString& password) {
  // Any document already open is closed first, so one object holds at most one document.
  Close();
  LoadPdfium();
  const TPdfiumApi& api = Pdfium();

  // The program opens and maps the file itself and hands PDFium memory, so descriptor and mapping
  // must stay open for as long as the document is.
  FFile = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (FFile < 0) throw EOSError::FromCode(errno);
  struct stat st {};
  if (fstat(FFile, &st) != 0) {
    // errno is saved before Close, whose own system calls could change it.
    const int code = errno;
    Close();
    throw EOSError::FromCode(code);
  }
  FSize = static_cast<size_t>(st.st_size);
  // An empty file leaves no document handle and a page count of 0; the descriptor stays open until
  // Close.
  if (FSize == 0) return;  // nothing to hand to PDFium: a document without pages
  // The mapping is private, so any write to its pages stays in memory and never reaches the file.
  void* map = mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_PRIVATE, FFile, 0);
  if (map == MAP_FAILED) {
    const int code = errno;
    Close();
    throw EOSError::FromCode(code);
  }
  FMap = map;

  const QByteArray pw = password.toUtf8();
  FDocument = api.FPDF_LoadMemDocument64(FMap, FSize, pw.constData());
  if (!FDocument) {
    // The error code is taken right after the failing call, before Close releases the mapping and
    // descriptor.
    const unsigned long code = api.FPDF_GetLastError();
    Close();
    throw EPdfException(PdfiumErrorText(code));
  }
  FFormInfo = FPDF_FORMFILLINFO{};
  // Only the timer callbacks are filled in; the other form callbacks stay null in the
  // value-initialised struct.
  FFormInfo.FFI_SetTimer = &SetFormTimer;
  FFormInfo.FFI_KillTimer = &KillFormTimer;
  FForm = api.FPDFDOC_InitFormFillEnvironment(FDocument, &FFormInfo);
  // Without a form environment the document still opens, but its scripts and open action do not
  // run and pages skip their form calls.
  if (FForm) {
    api.FORM_DoDocumentJSAction(FForm);
    api.FORM_DoDocumentOpenAction(FForm);
  }
  FPageCount = api.FPDF_GetPageCount(FDocument);
}

void TPdfDocument::Close() {
  const TPdfiumApi& api = Pdfium();
  if (FForm) {
    // Tear-down runs in the order form, document, mapping, descriptor, because PDFium reads the
    // mapped bytes until the document is closed. The will-close action runs while both form and
    // document still exist.
    api.FORM_DoDocumentAAction(FForm, FPDFDOC_AACTION_WC);
    api.FPDFDOC_ExitFormFillEnvironment(FForm);
    FForm = nullptr;
  }
  if (FDocument) {
    api.FPDF_CloseDocument(FDocument);
    FDocument = nullptr;
  }
  if (FMap) {
    munmap(FMap, FSize);
    FMap = nullptr;
  }
  if (FFile >= 0) {
    close(FFile);
    FFile = -1;
  }
  FSize = 0;
  FPageCount = 0;
}

// --- Pages --------------------------------------------------------------------------------------

TPdfPage::TPdfPage(const TPdfDocument& document, int index) : FForm(document.Form()) {
  const TPdfiumApi& api = Pdfium();
  // A document without a handle, such as one from an empty file, gives the page error.
  if (document.Handle()) FPage = api.FPDF_LoadPage(document.Handle(), index);
  if (!FPage) {
    unsigned long code = document.Handle() ? api.FPDF_GetLastError() : FPDF_ERR_PAGE;
    if (code == 0) code = FPDF_ERR_PAGE;  // PDFium does not always say why a page failed
    throw EPdfException(PdfiumErrorText(code));
  }
  // Pages of a document with a form get the form's load and open-action calls, which the
  // destructor undoes in reverse.
  if (FForm) {
    api.FORM_OnAfterLoadPage(FPage, FForm);
    api.FORM_DoPageAAction(FPage, FForm, FPDFPAGE_AACTION_OPEN);
  }
}

TPdfPage::~TPdfPage() {
  const TPdfiumApi& api = Pdfium();
  if (FForm) {
    // Close action first, then the form's before-close call, then the page itself: the reverse of
    // the constructor.
    api.FORM_DoPageAAction(FPage, FForm, FPDFPAGE_AACTION_CLOSE);
    api.FORM_OnBeforeClosePage(FPage, FForm);
  }
  api.FPDF_ClosePage(FPage);
}

float TPdfPage::Width() const {
  return Pdfium().FPDF_GetPageWidthF(FPage);
}
float TPdfPage::Height() const {
  return Pdfium().FPDF_GetPageHeightF(FPage);
}

void TPdfPage::Draw(TPdfBitmap& bitmap, int x, int y, int w, int h) const {
  // Renders into the given rectangle of the bitmap with no rotation and no render flags.
  Pdfium().FPDF_RenderPageBitmap(bitmap.Handle(), FPage, x, y, w, h, 0, 0);
}

// --- Bitmaps ------------------------------------------------------------------------------------

TPdfBitmap::TPdfBitmap(int width, int height, int format) {
  // A zero or negative size leaves no bitmap. With a null buffer and stride 0, PDFium allocates
  // the pixels and picks the stride itself.
  if (width > 0 && height > 0)
    FBitmap = Pdfium().FPDFBitmap_CreateEx(width, height, format, nullptr, 0);
}

TPdfBitmap::~TPdfBitmap() {
  if (FBitmap) Pdfium().FPDFBitmap_Destroy(FBitmap);
}

void TPdfBitmap::FillRect(int x, int y, int w, int h, FPDF_DWORD argb) {
  Pdfium().FPDFBitmap_FillRect(FBitmap, x, y, w, h, argb);
}

const unsigned char* TPdfBitmap::Buffer() const {
  // The pixels belong to the bitmap and are valid only while it lives.
  return static_cast<const unsigned char*>(Pdfium().FPDFBitmap_GetBuffer(FBitmap));
}

int TPdfBitmap::Stride() const {
  return Pdfium().FPDFBitmap_GetStride(FBitmap);
}

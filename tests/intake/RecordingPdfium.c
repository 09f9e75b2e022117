/* A PDF library that has every entry point the binding requires and records the calls made to
   it, for checking the order of calls and what the binding hands to the form-fill environment.
   Its one document has one page of 72 x 36 points. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Holds the names of the calls, each followed by a space. FPDF_InitLibrary empties it and
   RecordedCalls hands it out. */
static char Calls[4096];
/* Its address is the non-null handle returned for the document, the page and the form environment. */
static int Dummy;

static void Note(const char* text) {
  /* The extra 2 leaves room for the space and the terminating zero. A note that does not fit is
     dropped, so the record stops growing instead of overrunning. */
  if (strlen(Calls) + strlen(text) + 2 < sizeof Calls) {
    strcat(Calls, text);
    strcat(Calls, " ");
  }
}

const char* RecordedCalls(void) {
  return Calls;
}

struct Bitmap {
  int w, h, stride;
  unsigned char* data;
};

void FPDF_InitLibrary(void) {
  /* Emptying the record here makes each library start begin a fresh sequence. */
  Calls[0] = 0;
  Note("InitLibrary");
}
void FPDF_DestroyLibrary(void) {
  Note("DestroyLibrary");
}
int FSDK_SetUnSpObjProcessHandler(int* info) {
  /* Logs v1 only when a non-null pointer points at the value 1. */
  Note(info && *info == 1 ? "SetUnSpObj(v1)" : "SetUnSpObj(?)");
  return 1;
}
unsigned long FPDF_GetLastError(void) {
  return 0;
}
void* FPDF_LoadMemDocument64(const void* data, size_t size, const char* password) {
  /* Logs a plain LoadMem only for non-null, non-empty data and a password of zero length; any
     other arguments give LoadMem(?). */
  Note(data && size > 0 && password && !*password ? "LoadMem" : "LoadMem(?)");
  return &Dummy;
}
void* FPDF_LoadDocument(const char* path, const char* password) {
  (void)path;
  (void)password;
  /* Loading from a path always fails, so a document can come only from memory. */
  return 0;
}
void FPDF_CloseDocument(void* doc) {
  (void)doc;
  Note("CloseDocument");
}
int FPDF_GetPageCount(void* doc) {
  (void)doc;
  Note("PageCount");
  return 1;
}
int FPDF_GetPageSizeByIndex(void* d, int i, double* w, double* h) {
  (void)d;
  (void)i;
  *w = 72;
  *h = 36;
  return 1;
}
void* FPDF_LoadPage(void* doc, int index) {
  (void)doc;
  Note(index == 0 ? "LoadPage(0)" : "LoadPage(?)");
  return &Dummy;
}
void FPDF_ClosePage(void* page) {
  (void)page;
  Note("ClosePage");
}
float FPDF_GetPageWidthF(void* page) {
  (void)page;
  Note("WidthF");
  return 72.0f;
}
float FPDF_GetPageHeightF(void* page) {
  (void)page;
  Note("HeightF");
  return 36.0f;
}
double FPDF_GetPageWidth(void* page) {
  (void)page;
  return 72.0;
}
double FPDF_GetPageHeight(void* page) {
  (void)page;
  return 36.0;
}
void* FPDFBitmap_CreateEx(int w, int h, int format, void* first, int stride) {
  char text[64];
  struct Bitmap* b = malloc(sizeof *b);
  snprintf(text, sizeof text, "CreateEx(%d,%d,%d,%s,%d)", w, h, format, first ? "buf" : "null",
           stride);
  Note(text);
  b->w = w;
  b->h = h;
  /* The stride kept is always w * 4 whatever was passed, and the pixels live in a zeroed buffer
     allocated here. For a 72-wide bitmap that is 288 bytes a row. */
  b->stride = w * 4;
  b->data = calloc((size_t)b->stride * h, 1);
  return b;
}
void* FPDFBitmap_Create(int w, int h, int alpha) {
  /* Format 4 with alpha and 3 without, no buffer and stride 0, so it is logged as
     CreateEx(w,h,4,null,0) or CreateEx(w,h,3,null,0). */
  return FPDFBitmap_CreateEx(w, h, alpha ? 4 : 3, 0, 0);
}
void FPDFBitmap_Destroy(void* bitmap) {
  struct Bitmap* b = bitmap;
  Note("DestroyBitmap");
  free(b->data);
  free(b);
}
int FPDFBitmap_FillRect(void* bitmap, int l, int t, int w, int h, unsigned long color) {
  struct Bitmap* b = bitmap;
  char text[64];
  snprintf(text, sizeof text, "FillRect(%d,%d,%d,%d,%08lX)", l, t, w, h, color);
  Note(text);
  /* Whatever the rectangle and colour, the whole buffer becomes 0xFF; only the log keeps the
     arguments, with the colour as eight hex digits. */
  memset(b->data, 0xFF, (size_t)b->stride * b->h);
  return 1;
}
void* FPDFBitmap_GetBuffer(void* bitmap) {
  Note("GetBuffer");
  return ((struct Bitmap*)bitmap)->data;
}
int FPDFBitmap_GetWidth(void* bitmap) {
  return ((struct Bitmap*)bitmap)->w;
}
int FPDFBitmap_GetHeight(void* bitmap) {
  return ((struct Bitmap*)bitmap)->h;
}
int FPDFBitmap_GetStride(void* bitmap) {
  return ((struct Bitmap*)bitmap)->stride;
}
void FPDF_RenderPageBitmap(void* bitmap, void* page, int x, int y, int w, int h, int rotate,
                           int flags) {
  char text[64];
  (void)bitmap;
  (void)page;
  /* Nothing is drawn; the bitmap stays as FillRect left it and only the position, size, rotation
     and flags are logged. */
  snprintf(text, sizeof text, "Render(%d,%d,%d,%d,%d,%d)", x, y, w, h, rotate, flags);
  Note(text);
}
/* The first members of the form-fill information: its version and, after fifteen callbacks, the
   JavaScript platform. */
struct FormInfo {
  /* The layout must match the start of the structure the binding passes, so jsPlatform is read
     just after the fifteen callback pointers. */
  int version;
  void* callbacks[15];
  void* jsPlatform;
};
void* FPDFDOC_InitFormFillEnvironment(void* doc, struct FormInfo* info) {
  char text[64];
  (void)doc;
  snprintf(text, sizeof text, "InitForm(v%d,js=%s)", info->version,
           info->jsPlatform ? "yes" : "none");
  Note(text);
  return &Dummy;
}
void FPDFDOC_ExitFormFillEnvironment(void* form) {
  (void)form;
  Note("ExitForm");
}
void FORM_DoDocumentJSAction(void* form) {
  (void)form;
  Note("DocJS");
}
void FORM_DoDocumentOpenAction(void* form) {
  (void)form;
  Note("DocOpen");
}
void FORM_DoDocumentAAction(void* form, int type) {
  (void)form;
  /* Type 0x10 is logged as WC, any other type as a question mark. */
  Note(type == 0x10 ? "DocAAction(WC)" : "DocAAction(?)");
}
void FORM_DoPageAAction(void* page, void* form, int type) {
  (void)page;
  (void)form;
  /* Type 0 is logged as open and every other type as close. */
  Note(type == 0 ? "PageAAction(open)" : "PageAAction(close)");
}
void FORM_OnAfterLoadPage(void* page, void* form) {
  (void)page;
  (void)form;
  Note("AfterLoadPage");
}
void FORM_OnBeforeClosePage(void* page, void* form) {
  (void)page;
  (void)form;
  Note("BeforeClosePage");
}

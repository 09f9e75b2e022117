/* A SANE back end for the scan tests, loaded by SANE's dll back end as "fakescan" (dll.conf)
 * from a folder on LD_LIBRARY_PATH. It offers what the test back end cannot:
 *   "fakescan:wordlist"     resolution as an integer word list 75, 150, 300, 600 (300 set);
 *   "fakescan:unreadable"   the same list, but reading the resolution fails;
 *   "fakescan:noresolution" no resolution option at all;
 *   "fakescan:jammed"       the word list, but the sheet jams before its first byte.
 * Each has "mode" (Lineart, Gray; Gray set) and "source" (Flatbed, ADF). A scan delivers one
 * grey 8-bit sheet of resolution / 10 pixels square, the resolution 300 when it cannot be set.
 * With FAKESCAN_SHEET="width told delivered" set, every sheet is a white 1-bit one of width
 * pixels and `delivered` lines, whose parameters tell `told` lines (-1: not known).
 * With FAKESCAN_FRAMES="width lines told" set, every sheet comes as a three-pass scanner's red,
 * green and blue frames of 8 bits, `lines` lines of `width` bytes each, whose parameters tell
 * `told` bytes a line; the samples of line y of frame c (0 red) are 3 y + c + 1. */

#include <sane/sane.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { OptCount, OptMode, OptSource, OptResolution, OptTotal };

typedef struct {
  int Kind; /* 0 wordlist, 1 unreadable, 2 noresolution, 3 jammed */
  char Mode[16];
  char Source[16];
  SANE_Int Resolution;
  long Delivered; /* bytes of the current sheet (or frame) delivered */
  SANE_Bool Scanning;
  int Frame; /* with FAKESCAN_FRAMES: the frame being delivered, 0 red to 2 blue */
} TFakeDevice;

static SANE_String_Const ModeList[] = {"Lineart", "Gray", NULL};
static SANE_String_Const SourceList[] = {"Flatbed", "ADF", NULL};
static const SANE_Word ResolutionList[] = {4, 75, 150, 300, 600};
static const char* const Names[] = {"wordlist", "unreadable", "noresolution", "jammed"};
enum { DeviceCount = sizeof Names / sizeof Names[0] };

static SANE_Device Devices[DeviceCount];
static const SANE_Device* DeviceList[DeviceCount + 1];

static SANE_Option_Descriptor Descriptors[OptTotal];

static void FillDescriptors(void) {
  SANE_Option_Descriptor* d = &Descriptors[OptCount];
  memset(Descriptors, 0, sizeof Descriptors);
  d->name = "";
  d->title = "Number of options";
  d->desc = "Read-only option that specifies how many options a specific device supports.";
  d->type = SANE_TYPE_INT;
  d->size = sizeof(SANE_Word);
  d->cap = SANE_CAP_SOFT_DETECT;

  d = &Descriptors[OptMode];
  d->name = "mode";
  d->title = "Scan mode";
  d->desc = "Selects the scan mode.";
  d->type = SANE_TYPE_STRING;
  d->size = 16;
  d->cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
  d->constraint_type = SANE_CONSTRAINT_STRING_LIST;
  d->constraint.string_list = ModeList;

  d = &Descriptors[OptSource];
  *d = Descriptors[OptMode];
  d->name = "source";
  d->title = "Scan source";
  d->desc = "Selects the scan source.";
  d->constraint.string_list = SourceList;

  d = &Descriptors[OptResolution];
  d->name = "resolution";
  d->title = "Scan resolution";
  d->desc = "Sets the resolution of the scanned image.";
  d->type = SANE_TYPE_INT;
  d->unit = SANE_UNIT_DPI;
  d->size = sizeof(SANE_Word);
  d->cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
  d->constraint_type = SANE_CONSTRAINT_WORD_LIST;
  d->constraint.word_list = ResolutionList;
}

SANE_Status sane_fakescan_init(SANE_Int* version, SANE_Auth_Callback authorize) {
  (void)authorize;
  if (version) *version = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, 0, 0);
  for (int i = 0; i < DeviceCount; ++i) {
    Devices[i].name = Names[i];
    Devices[i].vendor = "Skalodesk tests";
    Devices[i].model = "stand-in";
    Devices[i].type = "flatbed scanner";
    DeviceList[i] = &Devices[i];
  }
  DeviceList[DeviceCount] = NULL;
  FillDescriptors();
  return SANE_STATUS_GOOD;
}

void sane_fakescan_exit(void) {}

SANE_Status sane_fakescan_get_devices(const SANE_Device*** list, SANE_Bool localOnly) {
  (void)localOnly;
  *list = DeviceList;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_fakescan_open(SANE_String_Const name, SANE_Handle* handle) {
  for (int i = 0; i < DeviceCount; ++i) {
    if (strcmp(name, Names[i]) != 0) continue;
    TFakeDevice* device = calloc(1, sizeof *device);
    if (!device) return SANE_STATUS_NO_MEM;
    device->Kind = i;
    strcpy(device->Mode, "Gray");
    strcpy(device->Source, "Flatbed");
    device->Resolution = 300;
    *handle = device;
    return SANE_STATUS_GOOD;
  }
  return SANE_STATUS_INVAL;
}

void sane_fakescan_close(SANE_Handle handle) {
  free(handle);
}

/* The option numbers of a device: the one without resolution has three options. */
static int OptionCount(const TFakeDevice* device) {
  return device->Kind == 2 ? OptResolution : OptTotal;
}

const SANE_Option_Descriptor* sane_fakescan_get_option_descriptor(SANE_Handle handle,
                                                                  SANE_Int option) {
  const TFakeDevice* device = handle;
  if (option < 0 || option >= OptionCount(device)) return NULL;
  return &Descriptors[option];
}

static SANE_Status SetText(char* target, const SANE_String_Const* list, const char* value) {
  for (; *list; ++list)
    if (strcmp(*list, value) == 0) {
      strcpy(target, value);
      return SANE_STATUS_GOOD;
    }
  return SANE_STATUS_INVAL;
}

SANE_Status sane_fakescan_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action,
                                         void* value, SANE_Int* info) {
  TFakeDevice* device = handle;
  if (info) *info = 0;
  if (option < 0 || option >= OptionCount(device) || !value) return SANE_STATUS_INVAL;
  if (action == SANE_ACTION_GET_VALUE) {
    switch (option) {
      case OptCount:
        *(SANE_Word*)value = OptionCount(device);
        return SANE_STATUS_GOOD;
      case OptMode:
        strcpy(value, device->Mode);
        return SANE_STATUS_GOOD;
      case OptSource:
        strcpy(value, device->Source);
        return SANE_STATUS_GOOD;
      default:
        if (device->Kind == 1) return SANE_STATUS_IO_ERROR;
        *(SANE_Word*)value = device->Resolution;
        return SANE_STATUS_GOOD;
    }
  }
  if (action != SANE_ACTION_SET_VALUE) return SANE_STATUS_UNSUPPORTED;
  switch (option) {
    case OptMode:
      return SetText(device->Mode, ModeList, value);
    case OptSource:
      return SetText(device->Source, SourceList, value);
    case OptResolution:
      for (int i = 1; i <= ResolutionList[0]; ++i)
        if (ResolutionList[i] == *(SANE_Word*)value) {
          device->Resolution = ResolutionList[i];
          return SANE_STATUS_GOOD;
        }
      return SANE_STATUS_INVAL;
    default:
      return SANE_STATUS_INVAL;
  }
}

/* The sheet of FAKESCAN_SHEET; false when it is not set. */
static int LargeSheet(int* width, int* told, int* delivered) {
  const char* sheet = getenv("FAKESCAN_SHEET");
  return sheet && sscanf(sheet, "%d %d %d", width, told, delivered) == 3;
}

/* The frames of FAKESCAN_FRAMES; false when it is not set. */
static int ColourFrames(int* width, int* lines, int* told) {
  const char* frames = getenv("FAKESCAN_FRAMES");
  return frames && sscanf(frames, "%d %d %d", width, lines, told) == 3;
}

/* The bytes of the sheet (or of one frame) on the glass. */
static long SheetBytes(const TFakeDevice* device) {
  int width, told, delivered, lines;
  if (ColourFrames(&width, &lines, &told)) return (long)width * lines;
  if (LargeSheet(&width, &told, &delivered)) return (long)((width + 7) / 8) * delivered;
  const long edge = device->Resolution / 10;
  return edge * edge;
}

SANE_Status sane_fakescan_get_parameters(SANE_Handle handle, SANE_Parameters* p) {
  const TFakeDevice* device = handle;
  const SANE_Int edge = device->Resolution / 10;
  int width, told, delivered, lines;
  p->format = SANE_FRAME_GRAY;
  p->last_frame = SANE_TRUE;
  if (ColourFrames(&width, &lines, &told)) {
    p->format = (SANE_Frame)(SANE_FRAME_RED + device->Frame);
    p->last_frame = device->Frame == 2;
    p->depth = 8;
    p->pixels_per_line = width;
    p->bytes_per_line = told;
    p->lines = lines;
    return SANE_STATUS_GOOD;
  }
  if (LargeSheet(&width, &told, &delivered)) {
    p->depth = 1;
    p->pixels_per_line = width;
    p->bytes_per_line = (width + 7) / 8;
    p->lines = told;
    return SANE_STATUS_GOOD;
  }
  p->depth = 8;
  p->pixels_per_line = edge;
  p->bytes_per_line = edge;
  p->lines = edge;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_fakescan_start(SANE_Handle handle) {
  TFakeDevice* device = handle;
  int width, lines, told;
  if (device->Scanning) {
    /* The next frame of a three-pass sheet, once the one before has been read. */
    if (!ColourFrames(&width, &lines, &told) || device->Frame >= 2 ||
        device->Delivered < SheetBytes(device))
      return SANE_STATUS_NO_DOCS;
    ++device->Frame;
    device->Delivered = 0;
    return SANE_STATUS_GOOD;
  }
  device->Scanning = SANE_TRUE;
  device->Delivered = 0;
  device->Frame = 0;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_fakescan_read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength,
                               SANE_Int* length) {
  TFakeDevice* device = handle;
  const long left = SheetBytes(device) - device->Delivered;
  *length = 0;
  if (!device->Scanning) return SANE_STATUS_CANCELLED;
  if (left <= 0) return SANE_STATUS_EOF;
  if (device->Kind == 3) return SANE_STATUS_JAMMED;
  *length = left < maxLength ? (SANE_Int)left : maxLength;
  int width, lines, told;
  if (ColourFrames(&width, &lines, &told)) {
    for (SANE_Int i = 0; i < *length; ++i)
      data[i] = (SANE_Byte)(3 * ((device->Delivered + i) / width) + device->Frame + 1);
    device->Delivered += *length;
    return SANE_STATUS_GOOD;
  }
  memset(data, getenv("FAKESCAN_SHEET") ? 0 : 128, (size_t)*length);
  device->Delivered += *length;
  return SANE_STATUS_GOOD;
}

void sane_fakescan_cancel(SANE_Handle handle) {
  TFakeDevice* device = handle;
  device->Scanning = SANE_FALSE;
}

SANE_Status sane_fakescan_set_io_mode(SANE_Handle handle, SANE_Bool nonBlocking) {
  (void)handle;
  return nonBlocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

SANE_Status sane_fakescan_get_select_fd(SANE_Handle handle, SANE_Int* fd) {
  (void)handle;
  (void)fd;
  return SANE_STATUS_UNSUPPORTED;
}

/*
 * Keeps the state of one run: the private work folders under the temporary root, the settings read
 * from and written to params.ini, and the current-page values. TSkaloWorkValue stores page values
 * in its own fields. TmdSkaloWorkValue first calls the base setter, then writes the value into the
 * current mdImages record under the guard, and reads values back from that record (0 or empty when
 * there are no pages). CreateWorkFolders tries the shared folder name, then a per-user name, then
 * a fresh mkdtemp folder, and keeps an flock on the chosen folder's lock file until
 * ReleaseWorkFolder. LoadParams turns Params into fields, using a default for each value that is
 * not a strict integer, and SaveParams writes them back.
 */
#include "ProjectWorkValue.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dmHead.h"
#include "uCommands.h"
#include "uDictionary.h"

namespace {

// The result of checking one folder. Private means it can be used and Held means another run has
// its lock. CannotBeCreated and NotPrivate choose the message in CreateWorkFolders.
enum class TFolderState { Private, CannotBeCreated, NotPrivate, Held };

// CreateWorkFolders sets InDocsDir, TmpDir, ScanDocsDir and AssemblyDir from indexes 0 to 3, so
// the order counts. Each entry ends in "/", so root + entry is again a folder path.
const char* const kSubFolders[] = {"indocs/", "tmp/", "scandocs/", "assembly/"};
// This file lives inside the work root, and HoldFolder locks it.
const char* const kLockFileName = "skalodesk.lock";

// The path without its trailing "/" (with it, "link/" would follow the link), for the system.
QByteArray BarePath(const QString& path) {
  QString bare = path;
  while (bare.size() > 1 && bare.endsWith('/')) bare.chop(1);
  return QFile::encodeName(bare);
}

// Makes sure that path (ending in "/") is a private folder of this user: created with mode 0700
// when missing; an existing one must be a real folder (not a symbolic link) owned by the user,
// and is narrowed to mode 0700.
TFolderState EnsurePrivateDir(const QString& path) {
  const QByteArray p = BarePath(path);
  struct stat st {};
  // lstat does not follow links, so a link standing where the folder should be is seen as a link
  // and not as its target.
  if (lstat(p.constData(), &st) != 0) {
    // Only a missing folder is made. Any other lstat error refuses the folder, and so does an
    // mkdir failure other than EEXIST, which means the folder appeared after the first lstat.
    if (errno != ENOENT || (mkdir(p.constData(), 0700) != 0 && errno != EEXIST))
      return TFolderState::CannotBeCreated;
    // Reads the status again, so the checks below apply to whatever now exists, whether it was
    // made here or by someone else.
    if (lstat(p.constData(), &st) != 0) return TFolderState::CannotBeCreated;
  }
  // A link, a file, or a folder whose owner is not the effective user is refused.
  if (!S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode) || st.st_uid != geteuid())
    return TFolderState::NotPrivate;
  // 077 selects the group and other bits; mode 0755 gives 055, which is nonzero, so the folder is
  // narrowed to 0700. If chmod fails, the folder is refused.
  if ((st.st_mode & 077) != 0 && chmod(p.constData(), 0700) != 0) return TFolderState::NotPrivate;
  return TFolderState::Private;
}

// A sub-folder of a private work folder, checked like the work folder; a link or a file in its
// place is removed and the folder made anew.
TFolderState EnsurePrivateSubDir(const QString& path) {
  // Only NotPrivate gets the repair below. Private and CannotBeCreated are returned as they are.
  const TFolderState state = EnsurePrivateDir(path);
  if (state != TFolderState::NotPrivate) return state;
  const QByteArray p = BarePath(path);
  struct stat st {};
  // A real folder that fails the check (for example one owned by another user) is left in place
  // and still reported, and so is an entry whose lstat or unlink fails. Any other entry, such as a
  // link or a file, is removed.
  if (lstat(p.constData(), &st) != 0 || S_ISDIR(st.st_mode) || unlink(p.constData()) != 0)
    return state;
  // This second try is final: a second NotPrivate is returned.
  return EnsurePrivateDir(path);
}

// Holds the private folder root for this run: an advisory lock on its lock file, which lasts as
// long as the file stays open and which the system drops when the process ends, however it ends.
// Answers the open file, or -1 when another run holds the folder (or the file cannot be opened).
int HoldFolder(const QString& root) {
  const QByteArray p = QFile::encodeName(root + kLockFileName);
  // O_NOFOLLOW makes the open fail when the lock file is a link. O_CLOEXEC keeps the descriptor,
  // and with it the lock, out of programs this one runs. The mode 0600 applies only when the file
  // is created.
  const int fd = open(p.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // LOCK_NB makes flock fail at once instead of waiting for another run. The file is closed so a
  // failed attempt keeps no descriptor.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

QString WithSlash(QString path) {
  // "/var/tmp" becomes "/var/tmp/", and "/var/tmp/" stays as it is.
  if (!path.endsWith('/')) path += '/';
  return path;
}

// A value read strictly as a decimal integer; nullopt when it is empty or anything else.
std::optional<int32_t> StrictInt(const QString& text) {
  // The pattern rejects "", " 12", "1.5" and "0x1F". A string that matches can still overflow:
  // "99999999999" matches, but toInt sets ok to false, so the answer is nullopt.
  static const QRegularExpression digits("^[+-]?[0-9]+$");
  if (!digits.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const int v = text.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace

// The work value owns both objects and deletes them in the destructor.
TSkaloWorkValue::TSkaloWorkValue()
    : AssemblyParams(new TAssemblyParams), Params(new TSettingsList) {}

TSkaloWorkValue::~TSkaloWorkValue() {
  // Closing the lock file drops the lock, so a later run can take this folder.
  ReleaseWorkFolder();
  delete AssemblyParams;
  delete Params;
}

int32_t TSkaloWorkValue::GetRotate() {
  return CurRotate;
}
int32_t TSkaloWorkValue::GetBrightness() {
  return CurBrightness;
}
int32_t TSkaloWorkValue::GetContrast() {
  return CurContrast;
}
void TSkaloWorkValue::SetRotate(int32_t value) {
  CurRotate = value;
}
void TSkaloWorkValue::SetBrightness(int32_t value) {
  CurBrightness = value;
}
void TSkaloWorkValue::SetContrast(int32_t value) {
  CurContrast = value;
}
TMMPoint TSkaloWorkValue::GetPos() {
  return Pos;
}
TMMPoint TSkaloWorkValue::GetPos1() {
  return Pos1;
}
void TSkaloWorkValue::SetPos(const TMMPoint& value) {
  Pos = value;
}
void TSkaloWorkValue::SetPos1(const TMMPoint& value) {
  Pos1 = value;
}
bool TSkaloWorkValue::GetNoOtstup() {
  return NoOtstup;
}
void TSkaloWorkValue::SetNoOtstup(bool value) {
  NoOtstup = value;
}

void TSkaloWorkValue::SetScale(int32_t percent) {
  Zoom = percent;
  if (!Guard) Broadcast<TImageViewer_ShowCurImage>();
}

QString TSkaloWorkValue::TempRoot() {
  for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
    const QString value = qEnvironmentVariable(name);
    // An empty variable counts as unset: with TEMP="" and TMP="/var/tmp" the answer is
    // "/var/tmp/".
    if (!value.isEmpty()) return WithSlash(value);
  }
  return "/tmp/";
}

void TSkaloWorkValue::ReleaseWorkFolder() {
  // Closing the descriptor ends the flock. Setting -1 makes a second call do nothing.
  if (FWorkFolderLock >= 0) close(FWorkFolderLock);
  FWorkFolderLock = -1;
}

bool TSkaloWorkValue::CreateWorkFolders() {
  // The folder held so far is let go first, so a repeated call can take that same folder again.
  ReleaseWorkFolder();
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + "/.config";
  ConfigDir = WithSlash(config) + "skalodesk/";
  QDir().mkpath(ConfigDir);

  // A folder is taken when it is private, not held by another run, and has private sub-folders.
  const auto take = [this](const QString& root) {
    // Each refusal after HoldFolder closes the lock, so a folder that is given up is never left
    // held. FWorkFolderLock is set only when every sub-folder passes.
    TFolderState state = EnsurePrivateDir(root);
    if (state != TFolderState::Private) return state;
    const int lock = HoldFolder(root);
    if (lock < 0) return TFolderState::Held;
    for (const char* sub : kSubFolders) {
      state = EnsurePrivateSubDir(root + sub);
      if (state != TFolderState::Private) {
        close(lock);
        return state;
      }
    }
    FWorkFolderLock = lock;
    return TFolderState::Private;
  };

  const QString t = TempRoot();
  // With euid 1000 and T "/tmp/", the candidates are "/tmp/skalodesk/" and then
  // "/tmp/skalodesk-1000/".
  const QStringList candidates = {t + "skalodesk/", t + QString("skalodesk-%1/").arg(geteuid())};
  QString root;
  QString refused;  // the first folder refused for a reason of its own, with the reason
  TFolderState reason = TFolderState::CannotBeCreated;
  for (const QString& candidate : candidates) {
    const TFolderState state = take(candidate);
    if (state == TFolderState::Private) {
      root = candidate;
      break;
    }
    // A folder held by another run says nothing about the folder itself, so it never becomes the
    // reported reason. For example, if the first candidate is NotPrivate and the second is Held,
    // the message names the first candidate with NotPrivate.
    if (state != TFolderState::Held && refused.isEmpty()) {
      refused = candidate;
      reason = state;
    }
  }
  WorkFolderError.clear();
  if (root.isEmpty()) {
    // The names are taken by someone else or by other runs: a fresh folder of this run.
    QByteArray templ = QFile::encodeName(t + QString("skalodesk-%1-XXXXXX").arg(geteuid()));
    // The name is taken before mkdtemp runs, so it still ends in the XXXXXX template.
    const QString name = WithSlash(QFile::decodeName(templ));
    // mkdtemp rewrites templ in place. On success it holds the name of the new folder, which is
    // made with mode 0700.
    if (mkdtemp(templ.data())) {
      const QString fresh = WithSlash(QFile::decodeName(templ));
      // The fresh folder still goes through take, which locks it and makes the sub-folders.
      if (take(fresh) == TFolderState::Private) root = fresh;
    }
    if (root.isEmpty()) {
      // Nothing is written anywhere then: the fields name a folder that was not made.
      root = name;
      // When every candidate was Held and mkdtemp also failed, refused is empty and reason keeps
      // its default of CannotBeCreated, so the message names the template path.
      WorkFolderError =
          UiTextOrBuiltIn(reason == TFolderState::NotPrivate ? "msgWorkFolderNotPrivate"
                                                             : "msgWorkFolderCannotBeCreated")
              .arg(refused.isEmpty() ? name : refused);
    }
  }
  InDocsDir = root + kSubFolders[0];
  TmpDir = root + kSubFolders[1];
  ScanDocsDir = root + kSubFolders[2];
  AssemblyDir = root + kSubFolders[3];
  // The answer is true only when some folder was taken.
  return WorkFolderError.isEmpty();
}

bool TSkaloWorkValue::ParamToBool(const QString& text) {
  // The check ignores case: "true" and "True" give true, while "1", "yes" and "" give false.
  return text.toUpper() == "TRUE";
}

void TSkaloWorkValue::SetDefaultLang() {
  const QString name = LanguageName.trimmed();
  Params->SetValue("lang", name.isEmpty() ? QString("english") : name);
}

void TSkaloWorkValue::LoadParams() {
  const QString path = ParamsPath();
  // A missing params.ini leaves ParamsReadable true, so the first exit may create the file. It
  // becomes false only when an existing file fails to load.
  ParamsReadable = true;
  if (QFile::exists(path)) ParamsReadable = Params->LoadFromFile(path);
  // An empty list, whether from a missing file or a failed load, is seeded only with "lang".
  if (Params->IsEmpty()) SetDefaultLang();
  const QString lang = Params->Value("lang").trimmed();
  // The test uses the trimmed text, but a non-blank value is stored as read, spaces included.
  LanguageName = lang.isEmpty() ? QString("english") : Params->Value("lang");

  // A value that is not a whole number counts as missing: its default applies.
  auto intKey = [this](const char* key, int32_t def) {
    // With "3x" or a missing key, intKey("tiff_press", 3) gives 3.
    return StrictInt(Params->Value(key)).value_or(def);
  };
  auto boolKey = [this](const char* key) { return ParamToBool(Params->Value(key)); };

  TAssemblyParams& a = *AssemblyParams;
  a.tiff_press = intKey("tiff_press", 3);
  // The cast to uint8_t wraps: 300 becomes 44 and -1 becomes 255.
  a.tiff_pix = static_cast<uint8_t>(intKey("tiff_pix", 2));
  a.tiff_treshold = intKey("tiff_treshold", 170);
  a.tiff_multi = boolKey("tiff_multi");
  a.jpeg_pix = static_cast<uint8_t>(intKey("jpeg_pix", 1));
  a.jpeg_quality = intKey("jpeg_quality", 2);
  a.jpeg_Ext = intKey("jpeg_Ext", 0);
  a.bmp_pix = static_cast<uint8_t>(intKey("bmp_pix", 2));
  a.bmp_treshold = intKey("bmp_treshold", 170);
  a.format_out = static_cast<uint8_t>(intKey("format_out", 2));
  FieldCrop = intKey("FieldCrop", 0);
  AddOrg = boolKey("addorg");
  OrgText = Params->Value("org");
  AddPageNumber = boolKey("cbAddPageNumber");
  PageNumberName = Params->Value("PageNumberName");
  if (PageNumberName.isEmpty()) PageNumberName = "page";
  // pathdir and proporc_dpi are read by name only; nothing uses them.
  const auto dpiDef = StrictInt(Params->Value("dpi_def"));
  const auto dpiHeight = StrictInt(Params->Value("dpi_height"));
  const auto dpiWidth = StrictInt(Params->Value("dpi_width"));
  CheckNewVersion = boolKey("check_newversion");
  DeleteTempFilesAtEndWork = boolKey("DeleteTempFilesAtEndWork");
  // SetAsDefault is set to 1 on every load and is not read from Params.
  SetAsDefault = 1;
  DefaultBrightness = intKey("As_Default_Bright", 0);
  DefaultContrast = intKey("As_Default_Contrast", 0);

  // All three keys must be whole numbers; if any one is missing, all four defaults below apply.
  if (dpiDef && dpiWidth && dpiHeight) {
    OutputPageWidth = *dpiWidth;
    OutputPageHeight = *dpiHeight;
    OutputDpi = *dpiDef;
    // 72 gives 1, 96 gives 2, and any other value, such as 300, gives 4.
    DpiMode = OutputDpi == 72 ? 1 : OutputDpi == 96 ? 2 : 4;
  } else {
    OutputPageWidth = 794;
    OutputPageHeight = 1123;
    OutputDpi = 96;
    DpiMode = 2;
  }

  const auto wmUse = StrictInt(Params->Value("wm_use"));
  // Only a value equal to 1 ("1", "+1" or "01") turns the watermark on.
  WmUse = wmUse && *wmUse == 1;
  WmSize = intKey("wm_size", 2);
  // A stored 0 is replaced: a size of 0 becomes 1, and a transparency of 0 becomes 100, including
  // 256, which wraps to 0 in the cast.
  if (WmSize == 0) WmSize = 1;
  WmTransparent = static_cast<uint8_t>(intKey("wm_transparent", 100));
  if (WmTransparent == 0) WmTransparent = 100;
  WmColor = intKey("wm_color", 0);
}

bool TSkaloWorkValue::SaveParams() {
  const TAssemblyParams& a = *AssemblyParams;
  auto num = [](int v) { return QString::number(v); };
  // The keys are set in Params even when the file is not written, so Params in memory matches the
  // fields.
  Params->SetValue("wm_use", WmUse ? "1" : "0");
  Params->SetValue("wm_color", num(WmColor));
  Params->SetValue("wm_transparent", num(WmTransparent));
  Params->SetValue("wm_size", num(WmSize));
  Params->SetValue("tiff_press", num(a.tiff_press));
  Params->SetValue("tiff_pix", num(a.tiff_pix));
  Params->SetValue("tiff_treshold", num(a.tiff_treshold));
  Params->SetValue("tiff_multi", a.tiff_multi ? "true" : "false");
  Params->SetValue("jpeg_pix", num(a.jpeg_pix));
  Params->SetValue("jpeg_quality", num(a.jpeg_quality));
  Params->SetValue("jpeg_Ext", num(a.jpeg_Ext));
  Params->SetValue("bmp_pix", num(a.bmp_pix));
  Params->SetValue("bmp_treshold", num(a.bmp_treshold));
  Params->SetValue("format_out", num(a.format_out));
  Params->SetValue("As_Default_Bright", num(DefaultBrightness));
  Params->SetValue("As_Default_Contrast", num(DefaultContrast));
  // DataModuleDestroy tests the same condition, so this false answer is not reported as a failed
  // save.
  if (ConfigDir.isEmpty() || !ParamsReadable) return false;
  return Params->SaveToFile(ParamsPath());
}

void DeleteFilesIn(const QString& folder, const QStringList& endings) {
  if (folder.trimmed().isEmpty()) return;
  // O_NOFOLLOW and O_DIRECTORY make the open fail when the folder is a link or not a folder, and
  // then nothing is deleted.
  const int dirFd =
      open(BarePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return;
  // On success fdopendir takes over dirFd. On failure the descriptor is still ours to close.
  DIR* dir = fdopendir(dirFd);
  if (!dir) {
    close(dirFd);
    return;
  }
  QList<QByteArray> files;
  // The names are collected first and deleted after the loop, because readdir may or may not
  // return entries removed while it runs.
  while (const dirent* entry = readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    // An empty endings list lets every name through.
    if (!endings.isEmpty() && std::none_of(endings.begin(), endings.end(),
                                           [&](const QString& e) { return name.endsWith(e); }))
      continue;
    struct stat st {};
    // fstatat is relative to dirFd and does not follow links, so only regular files inside this
    // folder are chosen.
    if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      files.append(entry->d_name);
  }
  // Flag 0 removes only non-folder entries. A failed unlink is ignored.
  for (const QByteArray& name : files) unlinkat(dirFd, name.constData(), 0);
  closedir(dir);  // closes dirFd too
}

// ---------------------------------------------------------------------------------------------

TmdSkaloWorkValue::TmdSkaloWorkValue() = default;
TmdSkaloWorkValue::~TmdSkaloWorkValue() = default;

namespace {
TImagesTable* Pages() {
  // The answer is null before the data module exists and after it is gone.
  return DataModHead ? DataModHead->mdImages : nullptr;
}
bool HasPages() {
  // Both checks are needed so the accessors give their defaults without a table and with an empty
  // one.
  return Pages() && Pages()->RecordCount() > 0;
}
}  // namespace

template <class F>
void TmdSkaloWorkValue::WriteCurrentPage(F write) {
  if (!HasPages()) return;
  TImagesTable* t = Pages();
  // This uses the default Lower end, so Guard ends at 0 even if a caller had raised it.
  const TGuardRaised guard(this);
  t->DisableControls();
  try {
    t->Edit();
    // write fills the edit buffer of the current record, and Post stores it.
    write(t->Buf());
    t->Post();
  } catch (...) {
    t->Cancel();
    t->EnableControls();
    throw;
  }
  t->EnableControls();
}

int32_t TmdSkaloWorkValue::GetRotate() {
  return HasPages() ? Pages()->Cur().Rotate : 0;
}
int32_t TmdSkaloWorkValue::GetBrightness() {
  return HasPages() ? Pages()->Cur().brightness : 0;
}
int32_t TmdSkaloWorkValue::GetContrast() {
  return HasPages() ? Pages()->Cur().contrast : 0;
}
bool TmdSkaloWorkValue::GetNoOtstup() {
  return HasPages() && Pages()->Cur().no_otstup;
}

TMMPoint TmdSkaloWorkValue::GetPos() {
  if (!HasPages()) return {};
  return {Pages()->Cur().pos_x, Pages()->Cur().pos_y};
}

TMMPoint TmdSkaloWorkValue::GetPos1() {
  if (!HasPages()) return {};
  return {Pages()->Cur().pos1_x, Pages()->Cur().pos1_y};
}

void TmdSkaloWorkValue::SetRotate(int32_t value) {
  // The base field is set first, so it follows the value even when no page exists and
  // WriteCurrentPage does nothing.
  TSkaloWorkValue::SetRotate(value);
  // The record field is 16 bits, so a value of 40000 would be stored as -25536.
  WriteCurrentPage([value](TImageRecord& r) { r.Rotate = static_cast<int16_t>(value); });
}

void TmdSkaloWorkValue::SetBrightness(int32_t value) {
  TSkaloWorkValue::SetBrightness(value);
  WriteCurrentPage([value](TImageRecord& r) { r.brightness = value; });
}

void TmdSkaloWorkValue::SetContrast(int32_t value) {
  TSkaloWorkValue::SetContrast(value);
  WriteCurrentPage([value](TImageRecord& r) { r.contrast = value; });
}

void TmdSkaloWorkValue::SetPos(const TMMPoint& value) {
  TSkaloWorkValue::SetPos(value);
  WriteCurrentPage([value](TImageRecord& r) {
    r.pos_x = static_cast<double>(value.X);
    r.pos_y = static_cast<double>(value.Y);
  });
}

void TmdSkaloWorkValue::SetPos1(const TMMPoint& value) {
  TSkaloWorkValue::SetPos1(value);
  WriteCurrentPage([value](TImageRecord& r) {
    r.pos1_x = static_cast<double>(value.X);
    r.pos1_y = static_cast<double>(value.Y);
  });
}

void TmdSkaloWorkValue::SetNoOtstup(bool value) {
  TSkaloWorkValue::SetNoOtstup(value);
  WriteCurrentPage([value](TImageRecord& r) { r.no_otstup = value; });
}

int32_t TmdSkaloWorkValue::GetImgDpi() {
  return HasPages() ? Pages()->Cur().img_dpi : 0;
}
int32_t TmdSkaloWorkValue::GetImgHeight() {
  return HasPages() ? Pages()->Cur().img_height : 0;
}
int32_t TmdSkaloWorkValue::GetImgWidth() {
  return HasPages() ? Pages()->Cur().img_width : 0;
}
int32_t TmdSkaloWorkValue::GetMultiIndex() {
  return HasPages() ? Pages()->Cur().MultiIndex : 0;
}
QString TmdSkaloWorkValue::GetImagePath() {
  return HasPages() ? Pages()->Cur().image_path : QString();
}

void TmdSkaloWorkValue::DeleteWorkFiles() {
  // No endings are passed, so every regular file in each folder goes.
  for (const QString* dir : {&AssemblyDir, &ScanDocsDir, &InDocsDir, &TmpDir}) DeleteFilesIn(*dir);
}

#pragma once
// The work value: the state of a run. TSkaloWorkValue holds the settings and plain values;
// TmdSkaloWorkValue, the class of the one instance, binds the current-page accessors to the
// current record of mdImages and adds the state of the page workspace.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "uMMPoint.h"
#include "uSettingsList.h"

class QProgressBar;
struct TNetSettings;
class TMainF;
class TStatusBar;

// The output parameters.
class TAssemblyParams {
 public:
  uint8_t format_out = 0;  // 0 PNG, 1 JPEG, 2 TIFF, 3 BMP
  QString FileExt;         // extension of the last produced page kind
  uint8_t jpeg_pix = 1;
  int32_t jpeg_quality = 2;
  uint8_t tiff_pix = 2;
  int32_t tiff_press = 2;
  int32_t tiff_treshold = 175;
  bool tiff_multi = false;
  uint8_t bmp_pix = 3;
  int32_t bmp_treshold = 175;
  QString PageFileName;  // file name of the last produced result page
  int32_t jpeg_Ext = 0;  // 0 "JPG", 1 "JPEG" in the options panel's list
  int32_t PdfJpegQuality = 2;
};

class TSkaloWorkValue {
 public:
  TSkaloWorkValue();
  virtual ~TSkaloWorkValue();
  TSkaloWorkValue(const TSkaloWorkValue&) = delete;
  TSkaloWorkValue& operator=(const TSkaloWorkValue&) = delete;

  // Current-page accessors; the base stores them in its own fields.
  virtual int32_t GetRotate();
  virtual int32_t GetBrightness();
  virtual int32_t GetContrast();
  virtual void SetRotate(int32_t value);
  virtual void SetBrightness(int32_t value);
  virtual void SetContrast(int32_t value);
  virtual TMMPoint GetPos();
  virtual TMMPoint GetPos1();
  virtual void SetPos(const TMMPoint& value);
  virtual void SetPos1(const TMMPoint& value);
  // Stores the zoom and, unless Guard is raised, has the page on show redrawn.
  void SetScale(int32_t percent);
  virtual bool GetNoOtstup();
  virtual void SetNoOtstup(bool value);

  // Settings file and work folders.
  // Sets ConfigDir and the work-folder fields and creates the folders. Answers false (with the
  // reason in WorkFolderError) when no private work folder could be had. The work folder is held
  // until the work value goes (or the next call): another copy of the program that runs then
  // takes a folder of its own.
  bool CreateWorkFolders();
  void LoadParams();
  void SetDefaultLang();
  static bool ParamToBool(const QString& text);
  // Writes the exit keys into Params and Params to params.ini. Answers false on failure.
  bool SaveParams();
  QString ParamsPath() const { return ConfigDir + "params.ini"; }
  // The temporary folder T with a trailing "/": TEMP, else TMP, else TMPDIR, else "/tmp/".
  static QString TempRoot();

  // The first-run report (uFirstRun.cpp): posts the version once per installation, until a
  // report is answered; the start waits for it, a few seconds at most.
  void FirstRunReport();
  // Sends the report; the answer's text, or "no_connect" when no answer came.
  QString PostFirstRun();

  TAssemblyParams* AssemblyParams;
  bool DeleteTempFilesAtEndWork = false;
  int32_t DpiMode = 0;
  QString TesseractVersion;
  int32_t OcrTextOffset = 0;
  bool AddOrg = false;
  QString OrgText;
  QString PageNumberName;
  QString OutputExt;
  int32_t PdfRasterDpi = 0;
  uint8_t ExportPdf = 0;
  uint8_t ExportLossless = 0;
  int32_t CurRotate = 0;
  uint8_t ExportRtf = 0;
  bool AddPageNumber = false;
  int32_t OutputDpi = 0;
  int32_t OutputPageHeight = 0;
  int32_t OutputPageWidth = 0;
  int32_t CurBrightness = 0;
  int32_t CurContrast = 0;
  int32_t Zoom = 0;
  int32_t FieldCrop = 0;
  TMainF* MainForm = nullptr;  // not owned
  QString TessdataDir;
  QString OcrLanguage;
  int32_t DefaultBrightness = 0;
  int32_t DefaultContrast = 0;
  QString AssemblyDir;
  int32_t SetAsDefault = 0;
  QString InDocsDir;
  QString TmpDir;
  QString ScanDocsDir;
  QString ConfigDir;
  QString ProductName;
  TSettingsList* Params;
  QString LanguageName;
  bool CheckNewVersion = false;
  QString NewVersionText;
  uint8_t NewVersionAvailable = 0;
  TStatusBar* StatusBar = nullptr;      // the footer's, not owned
  QProgressBar* ProgressBar = nullptr;  // the footer's, not owned
  TMMPoint Pos;
  TMMPoint Pos1;
  bool NoOtstup = false;
  int32_t WmColor = 0;
  bool WmUse = false;
  int32_t WmSize = 0;
  uint8_t WmKind = 0;
  uint8_t WmTransparent = 0;

  // Raised while code edits page records or switches the shown table; a plain flag.
  uint8_t Guard = 0;

  // Why CreateWorkFolders failed; empty when it did not.
  QString WorkFolderError;
  // False when params.ini exists but could not be read: then it is not written over at exit.
  bool ParamsReadable = true;

 private:
  void ReleaseWorkFolder();
  // The open lock file of the work folder in use, whose lock holds the folder; -1 when none.
  int FWorkFolderLock = -1;
};

// Raises the work value's Guard for the life of the object. When it ends, also when an exception
// passes, the plain flag is lowered to 0 (Lower), or given back what it was before (Restore: for
// code that may run while a caller holds the guard). Does nothing without a work value.
class TGuardRaised {
 public:
  enum TEnd { Lower, Restore };
  explicit TGuardRaised(TSkaloWorkValue* wv, TEnd end = Lower)
      : FWv(wv), FAtEnd(wv && end == Restore ? wv->Guard : 0) {
    if (FWv) FWv->Guard = 1;
  }
  ~TGuardRaised() {
    if (FWv) FWv->Guard = FAtEnd;
  }
  TGuardRaised(const TGuardRaised&) = delete;
  TGuardRaised& operator=(const TGuardRaised&) = delete;

 private:
  TSkaloWorkValue* FWv;
  uint8_t FAtEnd;
};

// The operations of the later subsystems that the work value offers. The program block installs
// them at start; one that is not installed does nothing.
struct TWorkValueOperations {
  std::function<void(int mode)> LoadImages;
  std::function<bool()> ClearWorkspace;  // true when the workspace was cleared
  std::function<bool()> BuildAssembly;   // false when it declined (no page ticked)
  std::function<void()> ExportDocument;
  std::function<void()> SaveImageFiles;
  std::function<void()> SaveTiffFiles;
  std::function<void()> SaveOcrText;
};

class TmdSkaloWorkValue : public TSkaloWorkValue {
 public:
  TmdSkaloWorkValue();
  ~TmdSkaloWorkValue() override;

  int32_t GetRotate() override;
  int32_t GetBrightness() override;
  int32_t GetContrast() override;
  void SetRotate(int32_t value) override;
  void SetBrightness(int32_t value) override;
  void SetContrast(int32_t value) override;
  TMMPoint GetPos() override;
  TMMPoint GetPos1() override;
  void SetPos(const TMMPoint& value) override;
  void SetPos1(const TMMPoint& value) override;
  bool GetNoOtstup() override;
  void SetNoOtstup(bool value) override;

  // Fields of the current mdImages record (0 or empty with an empty table).
  int32_t GetImgDpi();
  int32_t GetImgHeight();
  int32_t GetImgWidth();
  int32_t GetMultiIndex();
  QString GetImagePath();

  // Empties the four work folders (files only; sub-folders are not entered).
  void DeleteWorkFiles();

  // The news feed (uNewThread.cpp). Both run on the news thread and read no member: the
  // thread is handed the tmp work folder and the network settings when it is created.
  // The headline text of the feed at net.NewsUrl; throws on any failure.
  static QString FetchHeadline(const QString& tmpDir, const TNetSettings& net);
  // Fetches net.NewsUrl and writes the answer into the file, replacing it; throws on failure.
  static bool DownloadHeadlines(const TNetSettings& net, const QString& fileName);

  // Operations of the later subsystems, reached through Operations.
  void LoadImages(int mode) {
    if (Operations.LoadImages) Operations.LoadImages(mode);
  }
  bool ClearWorkspace() { return Operations.ClearWorkspace && Operations.ClearWorkspace(); }
  bool BuildAssembly() { return Operations.BuildAssembly && Operations.BuildAssembly(); }
  void ExportDocument() {
    if (Operations.ExportDocument) Operations.ExportDocument();
  }
  void SaveImageFiles() {
    if (Operations.SaveImageFiles) Operations.SaveImageFiles();
  }
  void SaveTiffFiles() {
    if (Operations.SaveTiffFiles) Operations.SaveTiffFiles();
  }
  void SaveOcrText() {
    if (Operations.SaveOcrText) Operations.SaveOcrText();
  }
  TWorkValueOperations Operations;

  uint8_t OcrMode = 0;
  QString SaveFileName;
  int32_t ImageCounter = 0;
  int32_t AssemblyCounter = 0;
  QStringList SelectedIds;
  uint8_t CropForAllMode = 0;
  uint8_t OneFile = 0;
  QStringList OcrText;
  QString ScanFilePath;
  int32_t ScannerIndex = 0;
  QStringList ScannerDescriptions;
  QStringList ScannerNames;

 private:
  // Writes into the current mdImages record under the guard; nothing with an empty table.
  template <class F>
  void WriteCurrentPage(F write);
};

// Deletes the regular files of one folder, or only those whose names end in one of the endings
// (letter case counts). Sub-folders, links and other entries stay, a folder that is itself a link
// is not entered, and files that cannot go are skipped.
void DeleteFilesIn(const QString& folder, const QStringList& endings = {});

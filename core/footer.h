#pragma once
// The status footer: six status panels (name, pixel size, file size and resolution of the page
// on show, the progress bar's place, the new-version link) and the progress bar that the import,
// the assembly and the exports drive through the work value.

#include <QProgressBar>
#include <QRect>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "uAppModule.h"
#include "uLinkLabel.h"

class QLabel;

// The footer's status bar: a row of panels of fixed widths. A panel shows its text, or, when
// switched to owner drawing, nothing of its own: OnDrawPanel is then called as it is painted.
class TStatusBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int PanelCount = 6;
  explicit TStatusBar(QWidget* parent = nullptr);
  void SetPanelText(int index, const QString& text);
  QString PanelText(int index) const;
  void SetPanelOwnerDraw(int index, bool ownerDraw);
  bool PanelOwnerDraw(int index) const;
  // The panel's rectangle in the status bar.
  QRect PanelRect(int index) const;

  std::function<void(int panel, const QRect& rect)> OnDrawPanel;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct TPanel {
    QLabel* Label;
    QString Text;
    bool OwnerDraw;
  };
  QVector<TPanel> FPanels;
};

class TfrmFooter : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmFooter(QWidget* parent = nullptr);
  ~TfrmFooter() override;

  void FormCreate();
  // The panel timer's tick: the link phase when ShowLinkNext is set, else the plain phase.
  void tmrPanel5Timer();
  void StBarDrawPanel(int panel, const QRect& rect);
  void lbCheckNewVersionClick();
  void lbCheckNewVersionMouseEnter();
  void lbCheckNewVersionMouseLeave();

  QWidget* Panel1;
  TStatusBar* StBar;
  QProgressBar* pbKontra;
  TLinkLabel* lbCheckNewVersion;
  QTimer* tmrPanel5;
  bool ShowLinkNext = false;
};

class Tfooterappmodule : public TAppModule {
  Q_OBJECT
 public:
  using TAppModule::TAppModule;
  QString ModuleName() const override { return "Footer"; }
  void DataModuleCreate() override;
  void HandleCommand(TCustomCommand* cmd) override;
  TfrmFooter* Form() const { return FForm; }

  // Places the progress bar over its panel and repaints the footer.
  void PlaceProgressBar();
  // Shows the page or result page on show in the panels and runs one timer tick.
  void RefreshPanels();
  // A file size in kilobytes or, from 999 KB on, in megabytes, with at most three digits.
  static QString FileSizeText(int64_t bytes);

 private:
  TfrmFooter* FForm = nullptr;
};

class TSkaloWorkValue;

// The progress bar of long operations, through the work value: shown at 0 with panel 4 owner-drawn
// and the footer refreshed, then given the range 0..maximum.
void ShowFooterProgress(TSkaloWorkValue* wv, int maximum);
// Hidden and set to 0, panel 4 back to text, the footer refreshed.
void HideFooterProgress(TSkaloWorkValue* wv);

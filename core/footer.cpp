/*
 * Builds the footer strip and keeps its status panels, progress bar and new-version link in step
 * with the program. TStatusBar lays six framed labels side by side at fixed widths. Each panel
 * keeps its text apart from its label, so it can switch to owner drawing and back without losing
 * that text; while owner-drawn, paintEvent hands the panel's inner rectangle to OnDrawPanel.
 * TfrmFooter stacks the bar and the hidden progress bar in a 21-pixel strip and registers both
 * with the work value; its draw handler moves the progress bar whenever panel 4 is painted, and a
 * timer alternates panel 5 between a blank phase and a link phase. The app module docks the form
 * and answers the refresh, show-image and language commands. ShowFooterProgress and
 * HideFooterProgress switch panel 4 and broadcast the refresh that places the bar.
 */
#include "footer.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "SkaloConfig.h"
#include "dmHead.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uDialogs.h"
#include "uDictionary.h"

namespace {

struct TPanelDesign {
  int Width;
  Qt::Alignment Alignment;
};
// Indexed by panel number. The running sum of the widths gives each panel's left edge, 0, 200,
// 500, 650, 700 and 800, for 1000 pixels in all.
const TPanelDesign PanelDesign[TStatusBar::PanelCount] = {
    {200, Qt::AlignCenter},
    {300, Qt::AlignLeft | Qt::AlignVCenter},
    {150, Qt::AlignLeft | Qt::AlignVCenter},
    {50, Qt::AlignCenter},
    {100, Qt::AlignLeft | Qt::AlignVCenter},
    {200, Qt::AlignLeft | Qt::AlignVCenter},
};

const QColor LinkHoverColor(21, 67, 210);

}  // namespace

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
  setObjectName("StBar");
  int left = 0;
  for (int i = 0; i < PanelCount; ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QString("Panel%1").arg(i));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(PanelDesign[i].Alignment);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(2, 0, 2, 0);
    // The height of 21 matches the fixed height of Panel1, the strip that holds the bar.
    label->setGeometry(left, 0, PanelDesign[i].Width, 21);
    left += PanelDesign[i].Width;
    FPanels.append({label, QString(), false});
  }
  // With the table above this is 1000, so a narrower footer never cuts off the last panels.
  setMinimumWidth(left);
}

void TStatusBar::SetPanelText(int index, const QString& text) {
  // An index outside the six panels is ignored. The text is stored even for an owner-drawn panel,
  // so that switching back to text shows it again.
  if (index < 0 || index >= FPanels.size()) return;
  FPanels[index].Text = text;
  FPanels[index].Label->setText(FPanels[index].OwnerDraw ? QString() : text);
}

QString TStatusBar::PanelText(int index) const {
  return index >= 0 && index < FPanels.size() ? FPanels[index].Text : QString();
}

void TStatusBar::SetPanelOwnerDraw(int index, bool ownerDraw) {
  // A call that changes nothing returns early and causes no repaint.
  if (index < 0 || index >= FPanels.size() || FPanels[index].OwnerDraw == ownerDraw) return;
  FPanels[index].OwnerDraw = ownerDraw;
  // An owner-drawn panel shows none of its text; the frame stays.
  FPanels[index].Label->setText(ownerDraw ? QString() : FPanels[index].Text);
  // The repaint runs paintEvent, which calls OnDrawPanel for a panel that has just become
  // owner-drawn.
  update();
}

bool TStatusBar::PanelOwnerDraw(int index) const {
  return index >= 0 && index < FPanels.size() && FPanels[index].OwnerDraw;
}

QRect TStatusBar::PanelRect(int index) const {
  return index >= 0 && index < FPanels.size() ? FPanels[index].Label->geometry() : QRect();
}

void TStatusBar::paintEvent(QPaintEvent* event) {
  // The base paint runs first so that the owner-drawn content lands over it. Each rectangle is
  // shrunk by one pixel on every side to stay inside the frame: panel 4 at (700, 0, 100, 21) is
  // handed over as (701, 1, 98, 19).
  QWidget::paintEvent(event);
  RunGuarded([&] {
    for (int i = 0; i < FPanels.size(); ++i) {
      if (!FPanels[i].OwnerDraw || !OnDrawPanel) continue;
      const QRect r = PanelRect(i);
      OnDrawPanel(i, QRect(r.left() + 1, r.top() + 1, r.width() - 2, r.height() - 2));
    }
  });
}

TfrmFooter::TfrmFooter(QWidget* parent) : QWidget(parent) {
  setObjectName("frmFooter");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(21);
  // The stretch above Panel1 keeps the strip at the bottom of the footer whatever its height.
  layout->addStretch(1);
  layout->addWidget(Panel1);

  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  StBar = new TStatusBar(Panel1);
  panelLayout->addWidget(StBar);
  // Every owner-drawn panel is routed to StBarDrawPanel, which acts on panel 4 only.
  StBar->OnDrawPanel = [this](int panel, const QRect& rect) { StBarDrawPanel(panel, rect); };

  pbKontra = new QProgressBar(Panel1);
  pbKontra->setObjectName("pbKontra");
  pbKontra->setTextVisible(false);
  // The bar stays hidden until ShowFooterProgress shows it.
  pbKontra->setVisible(false);

  lbCheckNewVersion = new TLinkLabel(Panel1);
  lbCheckNewVersion->setObjectName("lbCheckNewVersion");
  lbCheckNewVersion->setTextFormat(Qt::PlainText);
  lbCheckNewVersion->setCursor(Qt::PointingHandCursor);
  // The link sits at a fixed position in Panel1's coordinates, over the status bar, and stays
  // hidden until a link phase of the timer shows it.
  lbCheckNewVersion->move(720, 3);
  lbCheckNewVersion->setVisible(false);
  // One call to the leave handler gives the link its plain black, non-underlined look before any
  // hover.
  lbCheckNewVersionMouseLeave();
  connect(lbCheckNewVersion, &TLinkLabel::Clicked, this,
          Guarded(this, &TfrmFooter::lbCheckNewVersionClick));
  connect(lbCheckNewVersion, &TLinkLabel::MouseEnter, this,
          Guarded(this, &TfrmFooter::lbCheckNewVersionMouseEnter));
  connect(lbCheckNewVersion, &TLinkLabel::MouseLeave, this,
          Guarded(this, &TfrmFooter::lbCheckNewVersionMouseLeave));

  tmrPanel5 = new QTimer(this);
  tmrPanel5->setObjectName("tmrPanel5");
  // Only the first tick waits 30 seconds; after that each tick sets its own interval.
  tmrPanel5->setInterval(30000);
  connect(tmrPanel5, &QTimer::timeout, this, Guarded(this, &TfrmFooter::tmrPanel5Timer));
  tmrPanel5->start();

  // The bars must exist before FormCreate hands them to the work value.
  FormCreate();
}

TfrmFooter::~TfrmFooter() {
  // The work value outlives the footer: it must not keep the bars.
  if (!DataModHead || !DataModHead->WorkValue) return;
  // A pointer is cleared only while it still points at this footer's own bar, so a registration
  // made by another footer is kept.
  if (DataModHead->WorkValue->StatusBar == StBar) DataModHead->WorkValue->StatusBar = nullptr;
  if (DataModHead->WorkValue->ProgressBar == pbKontra)
    DataModHead->WorkValue->ProgressBar = nullptr;
}

void TfrmFooter::FormCreate() {
  // Without the data module or its work value nothing is registered, and the progress functions
  // then see no bars.
  if (!DataModHead || !DataModHead->WorkValue) return;
  DataModHead->WorkValue->StatusBar = StBar;
  DataModHead->WorkValue->ProgressBar = pbKontra;
}

void TfrmFooter::StBarDrawPanel(int panel, const QRect& rect) {
  if (panel != 4) return;
  // The bar's left edge is fixed at 600 in Panel1's coordinates; only the top, width and height
  // come from the panel. For example (701, 1, 98, 19) places the bar at (600, 1, 98, 19). The
  // comparison skips the move, and the layout work it would start, when the bar is already there.
  // raise keeps the bar above the status bar's labels.
  const QRect bar(600, rect.top(), rect.width(), rect.height());
  if (pbKontra->geometry() != bar) pbKontra->setGeometry(bar);
  pbKontra->raise();
}

// Two phases take turns. The link phase owner-draws panel 5 and shows the link only when the work
// value reports a new version, then waits 120 seconds. The plain phase hides the link, blanks
// panel 5 and waits 20 seconds.
void TfrmFooter::tmrPanel5Timer() {
  TmdSkaloWorkValue* wv = DataModHead ? DataModHead->WorkValue : nullptr;
  if (ShowLinkNext) {
    lbCheckNewVersion->setToolTip(PlainToolTip(UiText("msgNewVersionSkaloMore")));
    if (wv && wv->NewVersionAvailable) {
      StBar->SetPanelOwnerDraw(5, true);
      lbCheckNewVersion->setText(wv->NewVersionText);
      lbCheckNewVersion->adjustSize();
      lbCheckNewVersion->setVisible(true);
      lbCheckNewVersion->raise();
    } else {
      lbCheckNewVersion->setVisible(false);
      StBar->SetPanelOwnerDraw(5, false);
    }
    // start with an interval restarts the timer with that interval, so each phase decides how long
    // until the next tick.
    tmrPanel5->start(120000);
    ShowLinkNext = false;
  } else {
    StBar->SetPanelOwnerDraw(5, false);
    lbCheckNewVersion->setVisible(false);
    StBar->SetPanelText(5, QString());
    tmrPanel5->start(20000);
    ShowLinkNext = true;
  }
}

void TfrmFooter::lbCheckNewVersionClick() {
  // Opens the configured site address through the dialogs helper.
  Dialogs()->OpenUrl(QUrl(SKALO_SITE_URL));
}

void TfrmFooter::lbCheckNewVersionMouseEnter() {
  QPalette p = lbCheckNewVersion->palette();
  // On hover the link turns blue and underlined; the leave handler below restores black.
  p.setColor(QPalette::WindowText, LinkHoverColor);
  lbCheckNewVersion->setPalette(p);
  QFont f = lbCheckNewVersion->font();
  f.setUnderline(true);
  lbCheckNewVersion->setFont(f);
}

void TfrmFooter::lbCheckNewVersionMouseLeave() {
  QPalette p = lbCheckNewVersion->palette();
  p.setColor(QPalette::WindowText, Qt::black);
  lbCheckNewVersion->setPalette(p);
  QFont f = lbCheckNewVersion->font();
  f.setUnderline(false);
  // Bold, italic and strike-out are also cleared, so the link always returns to a plain font,
  // whatever font it started with.
  f.setBold(false);
  f.setItalic(false);
  f.setStrikeOut(false);
  lbCheckNewVersion->setFont(f);
}

void Tfooterappmodule::DataModuleCreate() {
  // The form is created without a parent and then docked into the footer panel that the data
  // module holds.
  FForm = new TfrmFooter;
  DockForm(FForm, DataModHead->PanelFooter);
  FForm->StBar->SetPanelText(5, QString());
  FForm->show();
}

void Tfooterappmodule::HandleCommand(TCustomCommand* cmd) {
  // The refresh command only places the progress bar. A new page on show or a language change
  // refills the panels, and the latter also translates the labels again through UiText.
  if (IsCommand<TFooterWindow_Refresh>(cmd))
    PlaceProgressBar();
  else if (IsCommand<TImageViewer_ShowCurImage>(cmd) || IsCommand<TChangeLanguage>(cmd))
    RefreshPanels();
}

void Tfooterappmodule::PlaceProgressBar() {
  // Passes panel 4's inner size (98 x 19) so the bar is placed at once, without waiting for a
  // paint. repaint paints right away instead of scheduling a paint as update would.
  FForm->StBarDrawPanel(4, QRect(1, 1, 98, 19));
  FForm->StBar->repaint();
  FForm->pbKontra->repaint();
  FForm->repaint();
}

void Tfooterappmodule::RefreshPanels() {
  QString name;
  QString path;
  int32_t width = 0;
  int32_t height = 0;
  int32_t dpi = 0;
  bool found = false;
  auto read = [&](const auto& table) {
    // Reads only from the table that dsImages currently shows. If it shows neither table, or an
    // empty one, found stays false and every value keeps its empty default.
    if (DataModHead->dsImages->DataSet != table || table->RecordCount() == 0) return;
    found = true;
    const auto& r = table->Cur();
    width = r.img_width;
    height = r.img_height;
    dpi = r.img_dpi;
    name = r.name_img;
    path = r.image_path;
  };
  read(DataModHead->mdImages);
  read(DataModHead->mdAssembly);

  TStatusBar* bar = FForm->StBar;
  // Panel 0 is always set, so it is emptied when no record was found.
  bar->SetPanelText(0, name);
  // Without a record (every page deleted or cleared) no panel may tell of a page that is gone.
  if (!found)
    for (int panel = 1; panel <= 3; ++panel) bar->SetPanelText(panel, QString());
  // Pixel size is shown only when both sides are positive; otherwise panel 1 keeps the text it
  // had.
  if (width > 0 && height > 0)
    bar->SetPanelText(1, QString("%1: %2x%3").arg(UiText("pnlSizeImage")).arg(width).arg(height));
  const QFileInfo file(path);
  // File size and resolution appear only for a path that names an existing regular file.
  if (!path.isEmpty() && file.exists() && file.isFile()) {
    bar->SetPanelText(2, UiText("pnlSizeFile") + ": " + FileSizeText(file.size()));
    bar->SetPanelText(3, QString("%1 dpi").arg(dpi));
  }
  // The tick runs at once and restarts the timer. Forcing ShowLinkNext false afterwards makes the
  // timer's next tick the plain phase, whichever phase ran here.
  FForm->tmrPanel5Timer();
  FForm->ShowLinkNext = false;
}

QString Tfooterappmodule::FileSizeText(int64_t bytes) {
  // Three examples. 500000 bytes gives k 488.28 and "488 KB". 2000000 bytes gives k 1953.1, which
  // is at least 999, so it becomes 1.907 and shows as "1.91 MB". 1048000 bytes gives k 1023.4,
  // which becomes "0.999 MB".
  const double k = static_cast<double>(bytes) / 1024.0;
  double value = k;
  QString unit = QString::fromUtf8(" КБ");
  if (k >= 999) {
    value = k / 1024.0;
    unit = QString::fromUtf8(" МБ");
  }
  // Three significant digits; sizes that round to a thousand megabytes and more as whole
  // megabytes rather than in exponent form (999.5 has three digits only as 1e+03).
  if (value >= 999.5) return QString::number(static_cast<qint64>(std::nearbyint(value))) + unit;
  QLocale locale;
  // Formatting follows the default locale, so the decimal separator may be a comma.
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'g', 3) + unit;
}

namespace {
// The panel whose place the progress bar takes, matching the panel StBarDrawPanel acts on.
constexpr int kProgressPanel = 4;
}

void ShowFooterProgress(TSkaloWorkValue* wv, int maximum) {
  // wv must not be null; either bar may be absent, and each step that needs a missing bar is
  // skipped.
  QProgressBar* bar = wv->ProgressBar;
  if (bar) {
    bar->setValue(0);
    bar->show();
  }
  if (wv->StatusBar) wv->StatusBar->SetPanelOwnerDraw(kProgressPanel, true);
  // The broadcast reaches the footer module, which places the bar over panel 4. The range is set
  // only after that.
  Broadcast<TFooterWindow_Refresh>();
  if (bar) bar->setRange(0, maximum);
}

void HideFooterProgress(TSkaloWorkValue* wv) {
  // The bar is hidden before it is reset to 0, so the reset is never seen.
  if (QProgressBar* bar = wv->ProgressBar) {
    bar->hide();
    bar->setValue(0);
  }
  if (wv->StatusBar) wv->StatusBar->SetPanelOwnerDraw(kProgressPanel, false);
  Broadcast<TFooterWindow_Refresh>();
}

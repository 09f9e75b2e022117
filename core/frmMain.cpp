/*
 * Builds the main window in code and runs the program's start-up. The window is centred on the
 * primary screen and holds menus and a toolbar filled from DataModHead's actions, a strip of three
 * step labels, a two-tab bar over a left and a centre panel, a right panel and a footer;
 * FormCreate hands the four panels to DataModHead for other modules to fill. FormCreate must run
 * after construction: it records the window as WorkValue->MainForm, prepares folders and
 * parameters, loads the language and sets the captions. A tab click and ShowPageImageGallery both
 * go through ApplyTab, with WorkValue->Guard at 1 until the switch ends. Other code reaches the
 * window through SendMainMessage and Perform, and key presses reach it through
 * Application->OnUserInput.
 */
#include "frmMain.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "dmHead.h"
#include "frmAbout.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uDialogs.h"
#include "uDictionary.h"
#include "uErrors.h"
#include "uStartHooks.h"

namespace {

// Adds a 16x16 standard icon, a plain-text label at 85% of the default font size and 24 pixels of
// space to the layout. The icon's object name is the label's name plus "Icon". The label is
// returned so that GoLocalize can set its caption later.
QLabel* StepLabel(QWidget* parent, QHBoxLayout* layout, const char* name, const QString& text,
                  QStyle::StandardPixmap icon) {
  auto* image = new QLabel(parent);
  image->setObjectName(QString(name) + "Icon");
  image->setPixmap(QApplication::style()->standardIcon(icon).pixmap(16, 16));
  image->setFixedSize(16, 16);
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  QFont small = label->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  label->setFont(small);
  layout->addWidget(image);
  layout->addWidget(label);
  layout->addSpacing(24);
  return label;
}

}  // namespace

TMainF::TMainF(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainF");
  setWindowTitle("Skalodesk");
  resize(1105, 802);
  // Centres the 1105x802 size inside the available area of the screen. For a 1920x1040 area the
  // centre is (960,520), so the top-left corner is (960-552, 520-401) = (408,119). Without a
  // primary screen the window stays where Qt places it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(1105 / 2, 802 / 2));
  }

  // Menus and toolbar take their actions from DataModHead. When it is null, only the fixed entries
  // appear.
  CreateMenus();
  CreateToolBar();

  auto* central = new QWidget(this);
  central->setObjectName("pnlMain");
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  pnAboutWork = new QWidget(central);
  pnAboutWork->setObjectName("pnAboutWork");
  pnAboutWork->setFixedHeight(26);
  auto* steps = new QHBoxLayout(pnAboutWork);
  steps->setContentsMargins(8, 0, 8, 0);
  steps->setSpacing(4);
  lbStep1 = StepLabel(pnAboutWork, steps, "lbStep1", "Step 1: scan or open the pages",
                      QStyle::SP_ArrowRight);
  lbStep2 = StepLabel(pnAboutWork, steps, "lbStep2", "Step 2: edit them or recognize the text",
                      QStyle::SP_ArrowRight);
  lbStep3 =
      StepLabel(pnAboutWork, steps, "lbStep3", "Step 3: save the result", QStyle::SP_ArrowRight);
  steps->addStretch(1);
  outer->addWidget(pnAboutWork);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  pnlSborka = new QWidget(central);
  pnlSborka->setObjectName("pnlSborka");
  auto* sborkaLayout = new QVBoxLayout(pnlSborka);
  sborkaLayout->setContentsMargins(0, 0, 0, 0);
  sborkaLayout->setSpacing(0);
  tcPanel = new QTabBar(pnlSborka);
  tcPanel->setObjectName("tcPanel");
  tcPanel->setExpanding(false);
  tcPanel->setDrawBase(true);
  // ApplyTab binds tab 0 to mdImages and tab 1 to mdAssembly, and GoLocalize sets the tab texts by
  // these indexes, so the order of the tabs matters.
  tcPanel->addTab("    Image gallery    ");
  tcPanel->addTab("    Preview result    ");
  sborkaLayout->addWidget(tcPanel);
  auto* pages = new QHBoxLayout;
  pages->setSpacing(0);
  pnlLeft = new QWidget(pnlSborka);
  pnlLeft->setObjectName("pnlLeft");
  pnlLeft->setFixedWidth(250);
  pnlCentr = new QWidget(pnlSborka);
  pnlCentr->setObjectName("pnlCentr");
  pages->addWidget(pnlLeft);
  pages->addWidget(pnlCentr, 1);
  sborkaLayout->addLayout(pages, 1);
  middle->addWidget(pnlSborka, 1);

  pnlRight = new QWidget(central);
  pnlRight->setObjectName("pnlRight");
  pnlRight->setFixedWidth(196);
  middle->addWidget(pnlRight);
  outer->addLayout(middle, 1);

  pnlFooter = new QWidget(central);
  pnlFooter->setObjectName("pnlFooter");
  pnlFooter->setFixedHeight(20);
  outer->addWidget(pnlFooter);
  setCentralWidget(central);

  // Only a tab picked by the user reaches tcPanelChange; GoLocalize and ShowPageImageGallery block
  // the bar's signals.
  connect(tcPanel, &QTabBar::currentChanged, this, Guarded(this, &TMainF::tcPanelChange));

  // Every key-down message of the application passes by the main window first.
  if (Application) {
    // The QPointer turns a call that comes after the window is gone into nothing; the destructor
    // also clears the callback.
    QPointer<TMainF> self(this);
    Application->OnUserInput = [self](int message, int key) {
      if (self) RunGuarded([&] { self->ApplicationProperties1UserInput(message, key); });
    };
  }
}

TMainF::~TMainF() {
  // FormDestroy returns at once on a second call, so calling it again here does no harm.
  FormDestroy();
  if (Application) Application->OnUserInput = nullptr;
}

void TMainF::CreateMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  menuOperation = MainMenu1->addMenu("Operations");
  menuOperation->setObjectName("menuOperation");
  menuOptions = MainMenu1->addMenu("Option");
  menuOptions->setObjectName("menuOptions");
  menuAbout = MainMenu1->addMenu("About");
  menuAbout->setObjectName("menuAbout");
  miAbout = menuAbout->addAction("About");
  miAbout->setObjectName("miAbout");
  connect(miAbout, &QAction::triggered, this, Guarded(this, &TMainF::miAboutClick));
  // Without DataModHead, the Operations and Option menus stay empty and only About works.
  if (!DataModHead) return;
  TDataModHead* h = DataModHead;
  // acnRecog is left out of this menu; it is shown only on the toolbar.
  for (QAction* a :
       {h->acnClear, h->acnOpen, h->acnScaner, h->acnToFasten, h->acnSave, h->acnPDF, h->acnMSWord})
    menuOperation->addAction(a);
  menuOptions->addAction(h->actionOption);
}

void TMainF::CreateToolBar() {
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setFixedHeight(65);
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  ToolBar1->setIconSize(QSize(32, 32));
  // With its toggle action disabled, the toolbar cannot be hidden from the window's context menu.
  ToolBar1->toggleViewAction()->setEnabled(false);
  addToolBar(Qt::TopToolBarArea, ToolBar1);

  // Each action's button is named "tb" plus the action's object name, so an action named "acnOpen"
  // gives "tbacnOpen".
  auto button = [this](QAction* action) {
    ToolBar1->addAction(action);
    QWidget* w = ToolBar1->widgetForAction(action);
    w->setObjectName("tb" + action->objectName());
    w->setFixedSize(77, 60);
  };
  if (DataModHead) {
    TDataModHead* h = DataModHead;
    button(h->acnClear);
    button(h->acnOpen);
    button(h->acnScaner);
    ToolBar1->addSeparator();
    button(h->acnToFasten);
    button(h->acnRecog);
    ToolBar1->addSeparator();
    button(h->acnSave);
    button(h->acnPDF);
    button(h->acnMSWord);
  }
  // tbSize is added even without DataModHead; it then has no menu. InstantPopup opens popSize on
  // any click.
  tbSize = new QToolButton(ToolBar1);
  tbSize->setObjectName("tbSize");
  tbSize->setText("Size");
  tbSize->setToolTip("Size");
  tbSize->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogListView));
  tbSize->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  tbSize->setFixedSize(77, 60);
  tbSize->setPopupMode(QToolButton::InstantPopup);
  if (DataModHead) tbSize->setMenu(DataModHead->popSize);
  ToolBar1->addWidget(tbSize);
}

void TMainF::FormCreate() {
  // Needs DataModHead and its WorkValue, which are used without a null check.
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  wv->MainForm = this;
  DataModHead->PanelLeft = pnlLeft;
  DataModHead->PanelRight = pnlRight;
  DataModHead->PanelCentre = pnlCentr;
  DataModHead->PanelFooter = pnlFooter;
  // A failure to create the folders or to read the settings only shows a message; start-up goes
  // on.
  const bool foldersOk = wv->CreateWorkFolders();
  wv->LoadParams();
  if (!foldersOk) ShowMessage(wv->WorkFolderError);
  if (!wv->ParamsReadable) ShowMessage(UiText("msgSettingsNotRead").arg(wv->ParamsPath()));

  StartHooks().RunFirstRunReport();

  // The setting is stored before the dialog opens, so the first-language dialog is shown at most
  // once, however it is closed.
  if (wv->Params->Value("lang_first") != "1") {
    wv->Params->SetValue("lang_first", "1");
    DataModHead->RunModalDialog(StartHooks().CreateFirstLanguageDialog, "frmSetLangFirst");
  }

  // An exception while building the dictionaries, loading the language or setting the captions is
  // shown. The title, the TChangeLanguage broadcast and the version check still run.
  try {
    CreateDictionaries();
    LoadLanguage();
    GoLocalize();
  } catch (const std::exception& e) {
    ShowMessage("Error: " + ExceptionKind(e) + "\r\n" + ExceptionText(e));
  }

  setWindowTitle(wv->ProductName);
  Broadcast<TChangeLanguage>();
  if (wv->CheckNewVersion) StartHooks().RunStartNewVersionThread();
}

void TMainF::FormDestroy() {
  if (FDestroyed) return;
  FDestroyed = true;
  if (DataModHead && DataModHead->WorkValue) {
    TmdSkaloWorkValue* wv = DataModHead->WorkValue;
    if (wv->DeleteTempFilesAtEndWork) wv->DeleteWorkFiles();
    // MainForm is cleared only while it points here, so SendMainMessage stops reaching this window
    // and leaves any other one alone.
    if (wv->MainForm == this) wv->MainForm = nullptr;
  }
}

void TMainF::Perform(int message, int param) {
  // Message numbers other than these two are ignored.
  if (message == UM_SHOW_GALLERY_PAGE)
    ShowPageImageGallery(param);
  else if (message == UM_RELOCALIZE)
    RefreshGoLocalize();
}

void TMainF::GoLocalize() {
  lbStep1->setText(UiText("lbStep1"));
  lbStep2->setText(UiText("lbStep2"));
  lbStep3->setText(UiText("lbStep3"));
  menuOperation->setTitle(UiText("actionOperations"));
  menuOptions->setTitle(UiText("actionOption"));
  menuAbout->setTitle(UiText("actionAbout"));
  miAbout->setText(UiText("actionAbout"));
  // The tab texts change in place: emptying and refilling the tab list would select tab 0
  // while the data source still shows the table of the other tab.
  const QSignalBlocker block(tcPanel);
  while (tcPanel->count() < 2) tcPanel->addTab(QString());
  tcPanel->setTabText(0, UiText("tcPanel"));
  tcPanel->setTabText(1, UiText("tcPanel1"));
}

void TMainF::RefreshGoLocalize() {
  CreateDictionaries();
  ReloadLanguage();
  GoLocalize();
}

void TMainF::miAboutClick() {
  DataModHead->RunModalDialog([]() -> QDialog* { return new TfrmAbout; }, "frmAbout");
}

void TMainF::ApplicationProperties1UserInput(int message, int key) {
  // Only WM_KEYDOWN (256) is handled. Of the keys, only up (38) and down (40) broadcast anything.
  if (message != WM_KEYDOWN) return;
  // Keys typed in a dialog belong to that dialog: while a modal dialog or any other window is
  // active, the gallery behind it must not move to another page.
  QWidget* active = QApplication::activeModalWidget();
  if (!active) active = QApplication::activeWindow();
  if (active && active != this) return;
  if (key == VK_UP) Broadcast<TImageen_VK_UP>();
  if (key == VK_DOWN) Broadcast<TImageen_VK_DOWN>();
}

void TMainF::ApplyTab(int index) {
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  // Guard stays at 1 when ApplyTab returns; each caller sets it back to 0 after its own work. An
  // index other than 0 or 1 changes no binding but still sets Guard.
  wv->Guard = 1;
  if (index == 1) {
    DataModHead->dsImages->DataSet = DataModHead->mdAssembly;
    Broadcast<THideImageTools>();
  } else if (index == 0) {
    DataModHead->dsImages->DataSet = DataModHead->mdImages;
    Broadcast<TShowImageTools>();
  }
}

void TMainF::tcPanelChange(int index) {
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  ApplyTab(index);
  // The gallery is refreshed for the new table while Guard is still 1.
  Broadcast<TImageGallery_RefreImage>();
  wv->Guard = 0;
}

void TMainF::ShowPageImageGallery(int page) {
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  wv->Guard = 1;
  {
    // Selecting the tab in code must not count as the user's choice.
    const QSignalBlocker block(tcPanel);
    // A page other than 0 or 1 leaves the tab and the binding as they were. Unlike a tab click, no
    // refresh is broadcast here.
    if (page == 0 || page == 1) tcPanel->setCurrentIndex(page);
  }
  ApplyTab(page);
  wv->Guard = 0;
}

void TMainF::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  RunGuarded([] {
    // Resize events can come during construction, before DataModHead and its WorkValue exist;
    // until then nothing is broadcast.
    if (DataModHead && DataModHead->WorkValue) Broadcast<TImageViewer_ShowCurImage>();
  });
}

void SendMainMessage(int message, int param) {
  // Does nothing before FormCreate records the window or after FormDestroy clears it.
  if (DataModHead && DataModHead->WorkValue && DataModHead->WorkValue->MainForm)
    DataModHead->WorkValue->MainForm->Perform(message, param);
}

#include "frmMain.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dmHead.h"
#include "uCommands.h"
#include "uDialogs.h"

TMainF::TMainF(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainF");
  resize(1105, 802);

  auto* central = new QWidget(this);
  central->setObjectName("pnlMain");
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  auto* sborka = new QWidget(central);
  sborka->setObjectName("pnlSborka");
  auto* sborkaLayout = new QVBoxLayout(sborka);
  sborkaLayout->setContentsMargins(0, 0, 0, 0);
  sborkaLayout->setSpacing(0);
  tcPanel = new QTabBar(sborka);
  tcPanel->setObjectName("tcPanel");
  tcPanel->addTab("Image gallery");
  tcPanel->addTab("Preview result");
  sborkaLayout->addWidget(tcPanel);
  auto* pages = new QHBoxLayout;
  pages->setSpacing(0);
  pnlLeft = new QWidget(sborka);
  pnlLeft->setObjectName("pnlLeft");
  pnlLeft->setFixedWidth(250);
  pnlCentr = new QWidget(sborka);
  pnlCentr->setObjectName("pnlCentr");
  pages->addWidget(pnlLeft);
  pages->addWidget(pnlCentr, 1);
  sborkaLayout->addLayout(pages, 1);
  middle->addWidget(sborka, 1);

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

  connect(tcPanel, &QTabBar::currentChanged, this, &TMainF::tcPanelChange);
}

TMainF::~TMainF() { FormDestroy(); }

void TMainF::FormCreate() {
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  wv->MainForm = this;
  DataModHead->PanelLeft = pnlLeft;
  DataModHead->PanelRight = pnlRight;
  DataModHead->PanelCentre = pnlCentr;
  DataModHead->PanelFooter = pnlFooter;
  const bool foldersOk = wv->CreateWorkFolders();
  wv->LoadParams();
  if (!foldersOk) ShowMessage(wv->WorkFolderError);
  setWindowTitle(wv->ProductName);
  Broadcast<TChangeLanguage>();
}

void TMainF::FormDestroy() {
  if (FDestroyed) return;
  FDestroyed = true;
  if (DataModHead && DataModHead->WorkValue) {
    TmdSkaloWorkValue* wv = DataModHead->WorkValue;
    if (wv->DeleteTempFilesAtEndWork) wv->DeleteWorkFiles();
    if (wv->MainForm == this) wv->MainForm = nullptr;
  }
}

void TMainF::Perform(int message, int param) {
  if (message == UM_SHOW_GALLERY_PAGE)
    ShowPageImageGallery(param);
  else if (message == UM_RELOCALIZE)
    RefreshGoLocalize();
}

void TMainF::GoLocalize() {}

void TMainF::RefreshGoLocalize() { GoLocalize(); }

void TMainF::ApplyTab(int index) {
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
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
  Broadcast<TImageGallery_RefreImage>();
  wv->Guard = 0;
}

void TMainF::ShowPageImageGallery(int page) {
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  wv->Guard = 1;
  {
    // Selecting the tab in code must not count as the user's choice.
    const QSignalBlocker block(tcPanel);
    if (page == 0 || page == 1) tcPanel->setCurrentIndex(page);
  }
  ApplyTab(page);
  wv->Guard = 0;
}

void TMainF::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (DataModHead && DataModHead->WorkValue) Broadcast<TImageViewer_ShowCurImage>();
}

void SendMainMessage(int message, int param) {
  if (DataModHead && DataModHead->WorkValue && DataModHead->WorkValue->MainForm)
    DataModHead->WorkValue->MainForm->Perform(message, param);
}

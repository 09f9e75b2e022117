#pragma once
// The main window: the toolbar and menus of the main actions, the strip of the three working
// steps, the tab control that switches between the imported pages and the result pages, the four
// panels that the app modules fill, and the start-up of the program.

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

// User messages, answered synchronously by the main window.
constexpr int UM_USER = 1024;
constexpr int UM_SHOW_GALLERY_PAGE = UM_USER + 100;
constexpr int UM_RELOCALIZE = UM_USER + 103;

// The platform's numbers of the input messages and keys the main window looks at.
constexpr int WM_KEYDOWN = 256;
constexpr int VK_UP = 38;
constexpr int VK_DOWN = 40;

class TMainF : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainF(QWidget* parent = nullptr);
  ~TMainF() override;

  void FormCreate();
  void FormDestroy();

  // Delivers a user message; the sender continues only after the handler has finished.
  void Perform(int message, int param = 0);
  // UM_SHOW_GALLERY_PAGE: 0 shows the imported pages, 1 the result pages.
  void ShowPageImageGallery(int page);
  // UM_RELOCALIZE.
  void RefreshGoLocalize();
  void GoLocalize();

  // The user picked a tab.
  void tcPanelChange(int index);
  void miAboutClick();
  // Every key-down message of the application, whichever widget of the main window has the
  // focus; none while another window (a modal dialog) is active.
  void ApplicationProperties1UserInput(int message, int key);

  QMenuBar* MainMenu1;
  QMenu* menuOperation;
  QMenu* menuOptions;
  QMenu* menuAbout;
  QAction* miAbout;
  QToolBar* ToolBar1;
  QToolButton* tbSize;
  QWidget* pnAboutWork;
  QLabel* lbStep1;
  QLabel* lbStep2;
  QLabel* lbStep3;
  QWidget* pnlSborka;
  QTabBar* tcPanel;
  QWidget* pnlLeft;
  QWidget* pnlCentr;
  QWidget* pnlRight;
  QWidget* pnlFooter;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateToolBar();
  void CreateMenus();
  // Binds the shown table and the gallery's tools to the tab.
  void ApplyTab(int index);
  bool FDestroyed = false;
};

// Sends a user message to the main window recorded in the work value; nothing without one.
void SendMainMessage(int message, int param = 0);

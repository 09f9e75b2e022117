#pragma once
// The main window: the frame of four panels that the app modules fill, the tab control that
// switches between the imported pages and the result pages, and the start-up of the program.

#include <QMainWindow>
#include <QTabBar>
#include <QWidget>

// User messages, answered synchronously by the main window.
constexpr int UM_USER = 1024;
constexpr int UM_SHOW_GALLERY_PAGE = UM_USER + 100;
constexpr int UM_RELOCALIZE = UM_USER + 103;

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

  QTabBar* tcPanel;
  QWidget* pnlLeft;
  QWidget* pnlCentr;
  QWidget* pnlRight;
  QWidget* pnlFooter;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Binds the shown table and the gallery's tools to the tab.
  void ApplyTab(int index);
  bool FDestroyed = false;
};

// Sends a user message to the main window recorded in the work value; nothing without one.
void SendMainMessage(int message, int param = 0);

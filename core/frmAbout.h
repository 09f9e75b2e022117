#pragma once
// The about box: the program's picture, its version and the maker's addresses.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "uLinkLabel.h"

// Half of the program's four-part version: 0 gives major.minor, 1 release.build, any other
// argument the empty text.
QString VersionPart(int part);

class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAbout(QWidget* parent = nullptr);

  void FormCreate();
  void GoLocalize();
  void Label22Click();
  void Label22MouseEnter();
  void Label22MouseLeave();
  void btnCloseClick();

  QLabel* Image1;
  QLabel* Label6;
  QLabel* Label2;
  QLabel* Label1;
  TLinkLabel* Label22;
  QLabel* Label3;
  QPushButton* btnClose;
};

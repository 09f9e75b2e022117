#pragma once
// A plain-text label that reports clicks and the pointer entering and leaving it.

#include <QLabel>

class TLinkLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  void Clicked();
  void MouseEnter();
  void MouseLeave();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

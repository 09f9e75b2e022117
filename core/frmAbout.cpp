/*
 * Shows a fixed-size white about dialog in which every control sits at fixed coordinates. The
 * picture is drawn in code, the version appears in large blue digits over the picture's lower left
 * corner, and below it come a description, the site link and the support address. FormCreate fills
 * in the version from VersionPart and then puts localized texts on the button and the window
 * title.
 */
#include "frmAbout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

#include "SkaloConfig.h"
#include "uApplication.h"
#include "uDialogs.h"
#include "uDictionary.h"

QString VersionPart(int part) {
  // The build's four numbers: major.minor.release.build.
  const QStringList numbers = QString(SKALO_VERSION).split('.');
  auto number = [&numbers](int i) {
    return i < numbers.size() ? QString::number(numbers[i].toUShort()) : QString("0");
  };
  if (part == 0) return number(0) + "." + number(1);
  if (part == 1) return number(2) + "." + number(3);
  return QString();
}

namespace {

const QColor VersionColor(0, 124, 195);

// The program's artwork: a sheet of paper turning into a document.
QPixmap Artwork() {
  // The size is the same as the Image1 label that shows the picture.
  QPixmap pixmap(312, 292);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 292);
  sky.setColorAt(0, QColor(225, 240, 250));
  sky.setColorAt(1, Qt::white);
  p.fillRect(pixmap.rect(), sky);
  p.setPen(QPen(VersionColor, 2));
  // Three sheets of 110 x 130, each shifted 30 pixels right and 18 down, so they start at (70,
  // 30), (100, 48) and (130, 66). The white brush lets each sheet hide the one behind it. Their
  // ruled lines run every 14 pixels, from 24 below the top to 16 above the bottom.
  for (int i = 0; i < 3; ++i) {
    const QRect sheet(70 + i * 30, 30 + i * 18, 110, 130);
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    for (int y = sheet.top() + 24; y < sheet.bottom() - 16; y += 14)
      p.drawLine(sheet.left() + 14, y, sheet.right() - 14, y);
  }
  QFont title = p.font();
  title.setPixelSize(30);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(0, 206, 312, 40), Qt::AlignCenter, "Skalodesk");
  return pixmap;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setFixedSize(357, 567);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setWindowTitle("About");

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(22, 12, 312, 292);
  Image1->setPixmap(Artwork());

  // The version labels share the blue of the artwork's lines. They lie inside the picture's area,
  // which spans y 12 to 304.
  QPalette versionPal = pal;
  versionPal.setColor(QPalette::WindowText, VersionColor);
  Label6 = new QLabel("ver.", this);
  Label6->setObjectName("Label6");
  Label6->setTextFormat(Qt::PlainText);
  QFont small = Label6->font();
  small.setPixelSize(12);
  Label6->setFont(small);
  Label6->setPalette(versionPal);
  Label6->setGeometry(32, 276, 30, 24);

  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  Label2->setTextFormat(Qt::PlainText);
  QFont big = Label2->font();
  big.setPixelSize(19);
  big.setBold(true);
  Label2->setFont(big);
  Label2->setPalette(versionPal);
  Label2->setGeometry(62, 270, 200, 30);

  Label1 = new QLabel("Skalodesk turns paper and image files into documents.", this);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(true);
  Label1->setGeometry(16, 320, 325, 60);

  Label22 = new TLinkLabel(QString(SKALO_SITE_URL), this);
  Label22->setObjectName("Label22");
  Label22->setTextFormat(Qt::PlainText);
  Label22->setCursor(Qt::PointingHandCursor);
  Label22->setGeometry(16, 400, 170, 24);
  connect(Label22, &TLinkLabel::Clicked, this, Guarded(this, &TfrmAbout::Label22Click));
  connect(Label22, &TLinkLabel::MouseEnter, this, Guarded(this, &TfrmAbout::Label22MouseEnter));
  connect(Label22, &TLinkLabel::MouseLeave, this, Guarded(this, &TfrmAbout::Label22MouseLeave));

  Label3 = new QLabel(QString(SKALO_SUPPORT_ADDRESS), this);
  Label3->setObjectName("Label3");
  Label3->setTextFormat(Qt::PlainText);
  Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label3->setGeometry(186, 400, 155, 24);

  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  // Places the button 16 pixels from the right and bottom edges of the 357 x 567 dialog, at (251,
  // 521).
  btnClose->setGeometry(357 - 16 - 90, 567 - 16 - 30, 90, 30);
  connect(btnClose, &QPushButton::clicked, this, Guarded(this, &TfrmAbout::btnCloseClick));

  CentreOnDesktop(this);
  FormCreate();
}

void TfrmAbout::FormCreate() {
  // Joins both halves into the full four-part version.
  Label2->setText(VersionPart(0) + "." + VersionPart(1));
  // Replaces the English defaults of the button and the title set during construction.
  GoLocalize();
}

void TfrmAbout::GoLocalize() {
  btnClose->setText(UiText("btnAboutClose"));
  setWindowTitle(UiText("frmAboutCaption"));
}

void TfrmAbout::Label22Click() {
  Dialogs()->OpenUrl(QUrl(SKALO_SITE_URL));
}

void TfrmAbout::Label22MouseEnter() {
  // The underline marks the link only while the mouse is over it.
  QFont f = Label22->font();
  f.setUnderline(true);
  Label22->setFont(f);
}

void TfrmAbout::Label22MouseLeave() {
  QFont f = Label22->font();
  f.setUnderline(false);
  Label22->setFont(f);
}

void TfrmAbout::btnCloseClick() {
  close();
}

#include "uNewThread.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <sys/stat.h>
#include <unistd.h>

#include "ProjectWorkValue.h"
#include "dmHead.h"
#include "frmAbout.h"
#include "uApplication.h"
#include "uDictionary.h"
#include "uErrors.h"
#include "uStartHooks.h"

namespace {

class ENewsError : public ESkaloError {
 public:
  explicit ENewsError(const QString& message) : ESkaloError("ENewsError", message) {}
};

// The text of a node: all text below an element, the data of a text node.
QString TextContent(const QDomNode& node) {
  if (node.isElement()) return node.toElement().text();
  if (node.isCharacterData()) return node.toCharacterData().data();
  return node.nodeValue();
}

// A version with its dots removed, read strictly as a decimal 32-bit integer.
bool DottedNumber(QString text, int* number) {
  text.remove('.');
  static const QRegularExpression decimal("^[+-]?[0-9]+$");
  if (!decimal.match(text).hasMatch()) return false;
  bool ok = false;
  *number = text.toInt(&ok, 10);
  return ok;
}

// The feed is written only into a real folder (no symbolic link) of this user that no one else
// may enter.
bool IsPrivateFolder(QString path) {
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  struct stat st {};
  return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

QString OwnVersion() {
  return VersionPart(0) + "." + VersionPart(1);
}

}  // namespace

bool TmdSkaloWorkValue::DownloadHeadlines(const TNetSettings& net, const QString& fileName) {
  const THttpAnswer answer =
      HttpExchange(QNetworkRequest(net.NewsUrl), nullptr, net.NewsTimeoutMs, net.MaxNewsBytes);
  if (!answer.Success()) throw ENewsError(answer.Error);
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(answer.Body) != answer.Body.size() ||
      !file.commit())
    throw ENewsError(file.errorString());
  return true;
}

QString TmdSkaloWorkValue::FetchHeadline(const QString& tmpDir, const TNetSettings& net) {
  // Without a work folder the name would be relative to the current folder.
  if (tmpDir.isEmpty() || !IsPrivateFolder(tmpDir))
    throw ENewsError("No private work folder for the headlines file");
  const QString fileName = tmpDir + HeadlinesFileName;
  DownloadHeadlines(net, fileName);

  QFile file(fileName);
  if (!file.exists()) throw ENewsError("Can't locate the *headlines* file?!");
  if (!file.open(QIODevice::ReadOnly)) throw ENewsError(file.errorString());
  const QByteArray data = file.read(net.MaxNewsBytes + 1);
  if (data.size() > net.MaxNewsBytes) throw ENewsError("The headlines file is too large");

  // Qt's reader never loads external entities and limits the expansion of internal ones;
  // text nodes of whitespace only are dropped.
  QDomDocument document;
  QString error;
  if (!document.setContent(data, &error)) throw ENewsError(error);
  QDomNode node = document.documentElement().firstChild().childNodes().at(6).firstChild();
  for (int i = 0; i < 4 && !node.isNull(); ++i) node = node.nextSibling();
  if (node.isNull()) throw ENewsError("The headlines file has no version");
  return TextContent(node);
}

TNewThread::TNewThread(const QString& tmpDir, const TNetSettings& net)
    : FTmpDir(tmpDir), FNet(net) {}

void TNewThread::Execute() {
  try {
    HeadlineText = TmdSkaloWorkValue::FetchHeadline(FTmpDir, FNet);
  } catch (...) {
    HeadlineText.clear();
  }
  if (FCancelled) return;
  // The thread object lives on the GUI thread, so the call runs there; the thread waits.
  QMetaObject::invokeMethod(this, Guarded([this] { ShowVersionCheckResult(); }),
                            Qt::BlockingQueuedConnection);
}

void TNewThread::ShowVersionCheckResult() {
  if (FCancelled || !DataModHead || !DataModHead->WorkValue) return;
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  QString text;
  if (HeadlineText.isEmpty() || !VersionCheckText(HeadlineText, &text)) {
    wv->NewVersionText.clear();
    wv->NewVersionAvailable = 0;
    return;
  }
  wv->NewVersionAvailable = 1;
  wv->NewVersionText = text;
}

void TNewThread::Cancel() {
  FCancelled = true;
  quit();  // ends the request's event loop on the thread
}

bool VersionCheckText(const QString& fetched, QString* text) {
  int fetchedNumber = 0;
  int ownNumber = 0;
  if (!DottedNumber(fetched, &fetchedNumber) || !DottedNumber(OwnVersion(), &ownNumber))
    return false;
  if (ownNumber < fetchedNumber)
    *text = UiText("msgNewVersionSkalo") + " " + fetched + " (" + UiText("msgCurVersionSkalo") +
            " " + OwnVersion() + ")";
  else
    *text = UiText("msgUseNewVersionSkalo");
  return true;
}

TNewThread* StartNewVersionThread() {
  TmdSkaloWorkValue* wv = DataModHead ? DataModHead->WorkValue : nullptr;
  // A work folder that could not be made private is not used.
  const bool folderOk = wv && wv->WorkFolderError.isEmpty();
  auto* thread = new TNewThread(folderOk ? wv->TmpDir : QString(), NetSettings());
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, thread,
                   &TNewThread::Cancel);
  thread->start(QThread::IdlePriority);
  return thread;
}

void InstallNetworkChecks() {
  StartHooks().FirstRunReport = [] {
    if (DataModHead && DataModHead->WorkValue) DataModHead->WorkValue->FirstRunReport();
  };
  StartHooks().StartNewVersionThread = [] { StartNewVersionThread(); };
}

// The first-run report and the new-version check against loopback HTTP servers that the tests
// run themselves: one that answers, one that never answers, and a port that refuses.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

#include "TestEnv.h"
#include "dmHead.h"
#include "uCommands.h"
#include "uDictionary.h"
#include "uFirstRun.h"
#include "uHttpClient.h"
#include "uNewThread.h"
#include "uStartHooks.h"

namespace {

// One request as Read parsed it from the raw bytes. Body holds exactly the Content-Length bytes
// that follow the blank line.
struct TRequest {
  QByteArray Method;
  QByteArray Path;
  QMap<QByteArray, QByteArray> Headers;  // names in lower case
  QByteArray Body;
};

// An HTTP server on 127.0.0.1 with a thread of its own, since the first-run report blocks the
// test's thread while it waits. It records every request and answers with one fixed reply, or
// (silent) never answers.
class TLoopbackServer {
 public:
  // The thread starts first. A bare QObject moved onto it serves as the context, so lambdas
  // invoked on it run in FThread's event loop. The blocking call returns only after Listen has
  // run, so FServer and FPort are set before the constructor returns.
  explicit TLoopbackServer(bool silent = false) : FSilent(silent) {
    FThread.start();
    FContext = new QObject;
    FContext->moveToThread(&FThread);
    QMetaObject::invokeMethod(
        FContext, [this] { Listen(); }, Qt::BlockingQueuedConnection);
  }
  // The server is deleted on its own thread, and the sockets Qt made as its children go with it.
  // Only then is the loop quit and joined, and FContext is deleted after the thread has stopped.
  ~TLoopbackServer() {
    QMetaObject::invokeMethod(
        FContext, [this] { delete FServer; }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
    delete FContext;
  }
  // Builds the whole raw reply. For example, status 404 with body "ok" gives "HTTP/1.1 404
  // Status\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok". Extra headers go just before the
  // blank line, so each one must end in \r\n. The lock is needed because Read copies FReply on the
  // server thread.
  void SetAnswer(int status, const QByteArray& body, const QByteArray& headers = {}) {
    QMutexLocker lock(&FLock);
    FReply = "HTTP/1.1 " + QByteArray::number(status) +
             " Status\r\nContent-Length: " + QByteArray::number(body.size()) +
             "\r\nConnection: close\r\n" + headers + "\r\n" + body;
  }
  // FPort is written in Listen before the constructor's blocking call returns, so it can be read
  // here without the lock.
  QUrl Url(const QString& path) const {
    return QUrl(QString("http://127.0.0.1:%1%2").arg(FPort).arg(path));
  }
  // Returns a copy under the lock, so the test thread can poll while the server thread appends.
  QList<TRequest> Requests() const {
    QMutexLocker lock(&FLock);
    return FRequests;
  }

 private:
  // Port 0 lets the system pick a free port. Each socket is the context of its own readyRead
  // connection, so Read runs on FThread.
  void Listen() {
    FServer = new QTcpServer;
    FServer->listen(QHostAddress::LocalHost, 0);
    FPort = FServer->serverPort();
    QObject::connect(FServer, &QTcpServer::newConnection, FServer, [this] {
      while (QTcpSocket* socket = FServer->nextPendingConnection())
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
    });
  }
  // Bytes pile up per socket in FPending because a request may arrive in pieces. Read returns
  // early until the header end is seen, and again until the whole body has come. For example,
  // headers ending at index 100 with Content-Length 22 need at least 126 bytes. Only then is the
  // request recorded.
  void Read(QTcpSocket* socket) {
    QByteArray& data = FPending[socket];
    data += socket->readAll();
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) return;
    TRequest request;
    // Splitting on '\n' leaves a '\r' at the end of each line, and trimmed() removes it.
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.Method = first.value(0);
    request.Path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      // Lines without a colon, or that start with one, are skipped.
      if (colon > 0)
        request.Headers[lines[i].left(colon).trimmed().toLower()] =
            lines[i].mid(colon + 1).trimmed();
    }
    // Without a Content-Length header the length counts as 0, so a GET is complete at the blank
    // line.
    const qsizetype length = request.Headers.value("content-length", "0").toLongLong();
    if (data.size() < end + 4 + length) return;
    request.Body = data.mid(end + 4, length);
    FPending.remove(socket);
    QByteArray reply;
    {
      QMutexLocker lock(&FLock);
      FRequests << request;
      reply = FReply;
    }
    // A silent server records the request but leaves the socket open without a reply, so the
    // client can only end by its own time bound.
    if (FSilent) return;
    socket->write(reply);
    socket->disconnectFromHost();
  }

  const bool FSilent;
  QThread FThread;
  QObject* FContext = nullptr;
  QTcpServer* FServer = nullptr;  // used on FThread only
  // Touched only inside Read, and so only on FThread.
  QMap<QTcpSocket*, QByteArray> FPending;
  quint16 FPort = 0;
  // Guards FReply and FRequests, the two fields that both threads use.
  mutable QMutex FLock;
  QByteArray FReply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  QList<TRequest> FRequests;
};

// The server records a request on its own thread: on a busy machine it may come a moment after
// the client has given up.
bool WaitForRequests(const TLoopbackServer& server, int count) {
  // Polls every 10 ms for up to 5 s. The result is true only for the exact count, so a request too
  // many also fails.
  QElapsedTimer clock;
  clock.start();
  while (server.Requests().size() < count && clock.elapsed() < 5000) QThread::msleep(10);
  return server.Requests().size() == count;
}

// An address on which nothing listens: the connection is refused.
QUrl RefusingUrl(const QString& path) {
  // Binds a port the system chose as free, then closes it, so a connection to it is refused.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return QUrl(QString("http://127.0.0.1:%1%2").arg(port).arg(path));
}

// A news feed whose version sits where the check looks: the fifth child of the first child of
// the seventh child of the document element's first child.
QByteArray Feed(const QByteArray& version, const QByteArray& doctype = {},
                const QByteArray& description = "Scanning made simple") {
  // The doctype goes between the XML declaration and the root element. The channel's children
  // before item are title, link, description, language, pubDate and generator. That makes item the
  // seventh child and version its fifth. Dropping generator therefore moves the version away from
  // where the check looks.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + doctype +
         "<rss version=\"2.0\">\n"
         "  <channel>\n"
         "    <title>Skalodesk news</title>\n"
         "    <link>http://127.0.0.1/</link>\n"
         "    <description>" +
         description +
         "</description>\n"
         "    <language>en</language>\n"
         "    <pubDate>Mon, 14 Dec 2026 10:00:00 GMT</pubDate>\n"
         "    <generator>hand</generator>\n"
         "    <item>\n"
         "      <title>Release</title>\n"
         "      <link>http://127.0.0.1/release</link>\n"
         "      <description>What is new</description>\n"
         "      <pubDate>Mon, 14 Dec 2026 10:00:00 GMT</pubDate>\n"
         "      <version>" +
         version +
         "</version>\n"
         "    </item>\n"
         "  </channel>\n"
         "</rss>\n";
}

const char* const FirstRunPath = "/skalodesk/skalofirstrun.php";
const char* const NewsPath = "/skalodesk/news.xml";

class NetCheck : public ::testing::Test {
 protected:
  // Proxy variables are unset so the client connects to the loopback servers directly. The network
  // checks are installed last, after the work folders exist.
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
      FHome.Env.Unset(name);
    CreateMediator();
    CreateDictionaries();
    Head = new TDataModHead;
    Head->DataModuleCreate();
    WV = Head->WorkValue;
    WV->CreateWorkFolders();
    WV->ConfigDir.clear();  // nothing to save at the end
    InstallNetworkChecks();
  }
  // Runs in reverse order of SetUp. Resetting the hooks and NetSettings keeps the URLs, timeouts
  // and limits set by one test from reaching the next.
  void TearDown() override {
    StartHooks() = TStartHooks();
    ResetNetSettings();
    delete Head;
    FreeDictionaries();
    FreeMediator();
  }
  // One check; answers once the thread has handed its result back and freed itself.
  static bool RunCheck(const QUrl& url) {
    // The QPointer turns null once the thread object deletes itself. qWaitFor runs events while it
    // waits, so a result handed back by a queued event is delivered. It gives false after 60 s.
    NetSettings().NewsUrl = url;
    QPointer<TNewThread> thread = StartNewVersionThread();
    return QTest::qWaitFor([&] { return thread.isNull(); }, 60000);
  }
  QString FeedFile() const { return WV->TmpDir + HeadlinesFileName; }
  TTestHome FHome;
  TDataModHead* Head = nullptr;
  TmdSkaloWorkValue* WV = nullptr;
};

}  // namespace

TEST_F(NetCheck, FirstRunReportPostsTheVersionWithItsHeadersOnce) {
  TLoopbackServer server;
  // The answer is padded with blanks and CRLF, and PostFirstRun returns it trimmed.
  server.SetAnswer(200, "  thanks \r\n");
  NetSettings().FirstRunUrl = server.Url(FirstRunPath);

  EXPECT_EQ(WV->PostFirstRun(), "thanks");
  ASSERT_EQ(server.Requests().size(), 1);
  const TRequest r = server.Requests()[0];
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Path, FirstRunPath);
  EXPECT_EQ(r.Body, "ver_skalo=SKDV-1.0.7.8");
  EXPECT_EQ(r.Headers.value("user-agent"),
            "Mozilla/5.0 (Windows; U; Windows NT 5.1; ru; rv:1.9.0.10) Gecko/2009042316 "
            "Firefox/3.0.10");
  EXPECT_EQ(r.Headers.value("accept"),
            "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  EXPECT_EQ(r.Headers.value("accept-language"), "ru,en-us;q=0.7,en;q=0.3");
  EXPECT_EQ(r.Headers.value("accept-charset"), "windows-1251,utf-8;q=0.7,*;q=0.7");
  EXPECT_EQ(r.Headers.value("content-type"), "application/x-www-form-urlencoded; charset=utf8");

  // Through the main window's call point: answered, so never again.
  StartHooks().RunFirstRunReport();
  // The call point sends the report again, which is the second request, and stores "1" under
  // imgdef_first. A stored "1" makes the next call send nothing.
  EXPECT_EQ(WV->Params->Value("imgdef_first"), "1");
  EXPECT_EQ(server.Requests().size(), 2);
  StartHooks().RunFirstRunReport();
  EXPECT_EQ(server.Requests().size(), 2);
}

TEST_F(NetCheck, FirstRunAnswerDecidesWhetherTheNextStartTriesAgain) {
  const struct {
    int Status;
    const char* Answer;
    const char* Key;
  } cases[] = {
      {200, "ok", "1"},        {204, "", "1"},
      {302, "", "1"},  // a redirect is an answer, and it is not followed
      {404, "no_connect", ""}, {500, "no_connect", ""},
  };
  // Each case sends two requests, one from PostFirstRun and one from FirstRunReport. Params are
  // cleared so the key from the case before cannot hold back the report.
  for (const auto& c : cases) {
    TLoopbackServer server;
    // The 204 reply carries no body, and the 302 reply carries a Location header.
    server.SetAnswer(c.Status, c.Status == 204 ? "" : "ok",
                     c.Status == 302 ? "Location: /elsewhere\r\n" : "");
    NetSettings().FirstRunUrl = server.Url(FirstRunPath);
    EXPECT_EQ(WV->PostFirstRun(), c.Answer) << c.Status;
    WV->Params->Clear();
    WV->FirstRunReport();
    EXPECT_TRUE(WV->Params->HasName("imgdef_first")) << c.Status;
    EXPECT_EQ(WV->Params->Value("imgdef_first"), c.Key) << c.Status;
    EXPECT_EQ(server.Requests().size(), 2) << c.Status;
  }
}

TEST_F(NetCheck, FirstRunWithoutAnAnswerEndsWithinItsTimeAndIsSentAgainNextStart) {
  NetSettings().FirstRunUrl = RefusingUrl(FirstRunPath);
  // A refused connection still writes the key, but empty, which sends the report again at the next
  // start.
  WV->FirstRunReport();
  EXPECT_TRUE(WV->Params->HasName("imgdef_first"));
  EXPECT_EQ(WV->Params->Value("imgdef_first"), "");

  // A server that takes the request and never answers holds the start only for the time bound.
  TLoopbackServer silent(true);
  NetSettings().FirstRunUrl = silent.Url(FirstRunPath);
  NetSettings().FirstRunTimeoutMs = 1500;
  QElapsedTimer clock;
  clock.start();
  WV->FirstRunReport();
  // The bound is far above the 1500 ms timeout so that a slow machine does not fail the test.
  EXPECT_LT(clock.elapsed(), 20000);
  EXPECT_EQ(WV->Params->Value("imgdef_first"), "");
  // The silent server records the request on its own thread, so it is awaited rather than read at
  // once.
  EXPECT_TRUE(WaitForRequests(silent, 1));

  TLoopbackServer server;
  NetSettings().FirstRunUrl = server.Url(FirstRunPath);
  // An empty key from the tries before does not stop this report, and one request gives "1".
  WV->FirstRunReport();
  EXPECT_EQ(WV->Params->Value("imgdef_first"), "1");
  EXPECT_EQ(server.Requests().size(), 1);
}

TEST_F(NetCheck, NewsVersionIsComparedWithTheProgramsOwn) {
  const QString newer = "A new version of Skalodesk is available %1 (current version  1.0.7.8)";
  const QString latest = "You are using the latest version of Skalodesk";
  const struct {
    const char* Version;
    QString Text;
  } cases[] = {
      {"1.0.8.0", newer.arg("1.0.8.0")},  // 1080 > 1078
      {"1.0.7.8", latest},
      {"2.0", latest},                      // 20 < 1078
      {"1.0.10.0", newer.arg("1.0.10.0")},  // 10100 > 1078
  };
  for (const auto& c : cases) {
    TLoopbackServer server;
    // NewVersionAvailable is 1 in every case, for a newer version and for the same or an older
    // one. The flag marks a finished check, and the text tells the two apart.
    server.SetAnswer(200, Feed(c.Version));
    WV->NewVersionText = "old";
    WV->NewVersionAvailable = 0;
    ASSERT_TRUE(RunCheck(server.Url(NewsPath))) << c.Version;
    EXPECT_EQ(WV->NewVersionAvailable, 1) << c.Version;
    EXPECT_EQ(WV->NewVersionText, c.Text) << c.Version;
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].Method, "GET");
    EXPECT_EQ(server.Requests()[0].Path, NewsPath);
    // The fetched feed is kept byte for byte in the work folder's tmp directory.
    EXPECT_EQ(ReadFile(FeedFile()), Feed(c.Version)) << c.Version;
  }
}

TEST_F(NetCheck, EveryFailureOfTheCheckLeavesNoText) {
  const QString secret = FHome.Root() + "secret.txt";
  // The file holds a well-formed version. If the entity were resolved, the check would produce a
  // text, so an empty text shows the file was not read.
  WriteFile(secret, "1.0.9.9");
  const QByteArray external =
      "<!DOCTYPE rss [<!ENTITY secret SYSTEM \"file://" + secret.toUtf8() + "\">]>\n";
  // Each level holds ten references to the level below it, so f would expand to 10^5 copies of a's
  // version.
  const QByteArray laughs =
      "<!DOCTYPE rss [<!ENTITY a \"1.0.9.9\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f "
      "\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>\n";
  QByteArray sixChildren = Feed("1.0.9.9");
  sixChildren.replace("    <generator>hand</generator>\n", "");
  const struct {
    const char* Name;
    int Status;
    QByteArray Body;
    QByteArray Headers;
  } cases[] = {
      {"six children", 200, sixChildren, {}},
      {"not XML", 200, "<rss><channel>", {}},
      {"no number", 200, Feed("1.0.x"), {}},
      {"error status", 404, Feed("1.0.9.9"), {}},
      {"redirect", 302, Feed("1.0.9.9"), "Location: /skalodesk/news.xml\r\n"},
      {"external entity", 200, Feed("&secret;", external), {}},
      {"entity expansion", 200, Feed("&f;", laughs), {}},
      {"too large", 200, Feed("1.0.9.9", {}, QByteArray(4096, 'x')), {}},
  };
  // Only the "too large" body, with its 4096-byte description, goes over the limit. The other
  // bodies are a few hundred bytes.
  NetSettings().MaxNewsBytes = 2048;
  for (const auto& c : cases) {
    TLoopbackServer server;
    server.SetAnswer(c.Status, c.Body, c.Headers);
    WV->NewVersionText = "old";
    WV->NewVersionAvailable = 1;
    ASSERT_TRUE(RunCheck(server.Url(NewsPath))) << c.Name;
    EXPECT_EQ(WV->NewVersionAvailable, 0) << c.Name;
    EXPECT_EQ(WV->NewVersionText, "") << c.Name;
    EXPECT_EQ(server.Requests().size(), 1) << c.Name;  // a redirect is not followed
  }
}

TEST_F(NetCheck, UnreachableOrSilentServerEndsTheCheckWithoutText) {
  WV->NewVersionAvailable = 1;
  // Nothing listens on this port, so the connection is refused.
  ASSERT_TRUE(RunCheck(RefusingUrl(NewsPath)));
  EXPECT_EQ(WV->NewVersionAvailable, 0);

  TLoopbackServer silent(true);
  // The silent server takes the request but never answers, so only this timeout ends the check.
  NetSettings().NewsTimeoutMs = 1500;
  WV->NewVersionAvailable = 1;
  ASSERT_TRUE(RunCheck(silent.Url(NewsPath)));
  EXPECT_EQ(WV->NewVersionAvailable, 0);
  EXPECT_TRUE(WaitForRequests(silent, 1));
}

TEST_F(NetCheck, WithoutAPrivateWorkFolderNothingIsFetchedOrWritten) {
  TLoopbackServer server;
  server.SetAnswer(200, Feed("1.0.9.9"));
  const QString open = FHome.Root() + "open/";
  QDir().mkpath(open);
  // The owner keeps full rights while others may read and enter, which makes the folder not
  // private.
  QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadOther | QFile::ExeOther);
  const QString link = FHome.Root() + "link";
  // The link points at the real, private tmp folder, so only the link itself can make the folder
  // fail.
  QFile::link(WV->TmpDir, link);
  const struct {
    const char* Name;
    QString TmpDir;
    QString Error;
  } cases[] = {
      {"none", "", ""},
      {"open to others", open, ""},
      {"symbolic link", link + "/", ""},
      {"not made private", WV->TmpDir, "The work folder cannot be used"},
  };
  // Each case must stop before any request is made. The last case uses the real folder, so the
  // error text on its own is enough to stop the check.
  for (const auto& c : cases) {
    WV->TmpDir = c.TmpDir;
    WV->WorkFolderError = c.Error;
    WV->NewVersionAvailable = 1;
    ASSERT_TRUE(RunCheck(server.Url(NewsPath))) << c.Name;
    EXPECT_EQ(WV->NewVersionAvailable, 0) << c.Name;
    EXPECT_TRUE(server.Requests().isEmpty()) << c.Name;
    EXPECT_FALSE(QFile::exists(c.TmpDir + HeadlinesFileName)) << c.Name;
  }
  // With an empty TmpDir the file name would be relative, so the current directory is checked as
  // well.
  EXPECT_FALSE(QFile::exists(HeadlinesFileName));
}

TEST_F(NetCheck, TheHookStartsTheCheckAndTheResultArrivesOnTheGuiThread) {
  TLoopbackServer server;
  server.SetAnswer(200, Feed("1.0.8.0"));
  NetSettings().NewsUrl = server.Url(NewsPath);
  StartHooks().RunStartNewVersionThread();
  // While the GUI thread runs no events, the fetched result stays with the thread: wait for
  // the feed file (written on the thread) without running events.
  for (int i = 0; i < 6000 && !QFile::exists(FeedFile()); ++i) QThread::msleep(10);
  ASSERT_TRUE(QFile::exists(FeedFile()));
  // The pause gives a result that did not need the event loop time to show up. The flag still at 0
  // shows the result waits for events.
  QThread::msleep(300);
  EXPECT_EQ(WV->NewVersionAvailable, 0);
  // qWaitFor runs events, and that lets the queued result reach the work value.
  ASSERT_TRUE(QTest::qWaitFor([&] { return WV->NewVersionAvailable == 1; }, 60000));
  EXPECT_TRUE(WV->NewVersionText.contains("1.0.8.0"));
}

TEST_F(NetCheck, ACancelledOrQuitCheckEndsAtOnceAndLeavesTheWorkValueAlone) {
  // Each stop is applied while the silent server holds the request unanswered.
  const std::function<void(TNewThread*)> stops[] = {
      [](TNewThread* thread) { thread->Cancel(); },
      // The event loop ends as when the main window closes; the check must not hold the exit.
      [](TNewThread*) {
        // The quit is queued with no delay, so exec starts the loop and leaves it at once, as a
        // closing main window would.
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        QCoreApplication::exec();
      },
  };
  for (const auto& stop : stops) {
    TLoopbackServer silent(true);
    NetSettings().NewsUrl = silent.Url(NewsPath);
    WV->NewVersionText = "old";
    QPointer<TNewThread> thread = StartNewVersionThread();
    // The stop waits until the request has arrived, so it hits a check that is waiting for an
    // answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.Requests().size() == 1; }, 60000));
    stop(thread);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 60000));
    // Neither the text nor the flag receives a result from a stopped check.
    EXPECT_EQ(WV->NewVersionText, "old");
    EXPECT_EQ(WV->NewVersionAvailable, 0);
  }
}

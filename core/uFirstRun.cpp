#include "uFirstRun.h"

#include <QThread>
#include <memory>

#include "ProjectWorkValue.h"
#include "frmAbout.h"
#include "uHttpClient.h"

QNetworkRequest FirstRunRequest(const QUrl& url) {
  QNetworkRequest request(url);
  request.setRawHeader("User-Agent",
                       "Mozilla/5.0 (Windows; U; Windows NT 5.1; ru; rv:1.9.0.10) "
                       "Gecko/2009042316 Firefox/3.0.10");
  request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  request.setRawHeader("Accept-Language", "ru,en-us;q=0.7,en;q=0.3");
  request.setRawHeader("Accept-Charset", "windows-1251,utf-8;q=0.7,*;q=0.7");
  request.setRawHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf8");
  return request;
}

QByteArray FirstRunBody() {
  return ("ver_skalo=SKDV-" + VersionPart(0) + "." + VersionPart(1)).toUtf8();
}

void TSkaloWorkValue::FirstRunReport() {
  if (Params->Value("imgdef_first") == "1") return;
  const QString answer = PostFirstRun();
  Params->SetValue("imgdef_first", answer == "no_connect" ? QString() : QString("1"));
}

QString TSkaloWorkValue::PostFirstRun() {
  const TNetSettings settings = NetSettings();
  const QNetworkRequest request = FirstRunRequest(settings.FirstRunUrl);
  const QByteArray body = FirstRunBody();
  // The start waits for the report. The request runs in a thread of its own, so that the GUI
  // thread blocks without running a nested event loop; the time bound ends it.
  THttpAnswer answer;
  const std::unique_ptr<QThread> worker(QThread::create([&] {
    answer = HttpExchange(request, &body, settings.FirstRunTimeoutMs, settings.MaxAnswerBytes);
  }));
  worker->start();
  worker->wait();

  // A redirect is an answer without text; a long answer is an answer too.
  if (answer.Status == 302) return QString();
  const bool answered =
      answer.Status >= 200 && answer.Status < 300 && (answer.Error.isEmpty() || answer.TooLarge);
  if (!answered) return "no_connect";
  return QString::fromUtf8(answer.Body).trimmed();
}

/*
 * Keeps the network settings as one static built from the build's addresses, and runs one bounded
 * exchange. The reply is read as it arrives up to a byte bound, a single-shot timer aborts it at
 * the time bound, and a local event loop waits for finished. The status, leftover bytes and the
 * reason for failure are settled after the loop.
 */
#include "uHttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

#include "SkaloConfig.h"

namespace {

TNetSettings BuildSettings() {
  TNetSettings s;
  s.FirstRunUrl = QUrl(SKALO_FIRSTRUN_URL);
  s.NewsUrl = QUrl(SKALO_NEWS_URL);
  return s;
}

}  // namespace

TNetSettings& NetSettings() {
  static TNetSettings settings = BuildSettings();
  return settings;
}

void ResetNetSettings() {
  NetSettings() = BuildSettings();
}

THttpAnswer HttpExchange(const QNetworkRequest& request, const QByteArray* body, int timeoutMs,
                         qint64 maxBytes) {
  THttpAnswer answer;
  QNetworkAccessManager manager;
  QNetworkRequest r(request);
  // With the manual policy a 3xx comes back as the answer itself, its status visible to the
  // caller.
  r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  const std::unique_ptr<QNetworkReply> reply(body ? manager.post(r, *body) : manager.get(r));

  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&] {
    answer.TimedOut = true;
    reply->abort();
  });
  // Takes what has arrived, never more than the bound.
  auto take = [&] {
    if (answer.TooLarge || !reply->isOpen()) return;
    // Asks for one byte past the bound so an overflow shows: with a bound of 100 and 60 held it
    // reads up to 41, and 101 bytes are cut back to 100.
    answer.Body += reply->read(maxBytes + 1 - answer.Body.size());
    if (answer.Body.size() > maxBytes) {
      answer.TooLarge = true;
      answer.Body.truncate(maxBytes);
      reply->abort();
    }
  };
  QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  deadline.start(timeoutMs);
  // exec() returns at once when the thread was asked to quit: the request then counts as
  // failed like any other.
  if (!reply->isFinished()) loop.exec();
  deadline.stop();

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid()) answer.Status = status.toInt();
  // Bytes still buffered when the reply finished are taken here, as no further readyRead may come.
  if (reply->isFinished()) take();

  // The first matching cause wins, so a timeout is reported even when a status came.
  if (answer.TimedOut)
    answer.Error = QString("No answer within %1 ms").arg(timeoutMs);
  else if (answer.TooLarge)
    answer.Error = QString("The answer is larger than %1 bytes").arg(maxBytes);
  else if (!reply->isFinished())
    answer.Error = "The request was cancelled";
  else if (answer.Status == 0)
    answer.Error = reply->errorString();
  else if (answer.Status < 200 || answer.Status >= 300)
    answer.Error = QString("HTTP status %1").arg(answer.Status);
  if (!reply->isFinished()) reply->abort();
  return answer;
}

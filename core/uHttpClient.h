#pragma once
// The program's HTTP client: the maker's addresses (build settings that tests can point
// elsewhere) and one bounded request that runs on the calling thread.

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

// The maker's addresses and the bounds of the network features. Each starts with the build's
// value; tests point them at a loopback server. Read and changed on the GUI thread only.
struct TNetSettings {
  QUrl FirstRunUrl;
  QUrl NewsUrl;
  int FirstRunTimeoutMs = 5000;  // the first-run report holds the start at most this long
  int NewsTimeoutMs = 60000;     // the news fetch gives up after this long
  qint64 MaxNewsBytes = 1 << 20;
  qint64 MaxAnswerBytes = 64 << 10;
};
TNetSettings& NetSettings();
// Puts every setting back to the build's value.
void ResetNetSettings();

struct THttpAnswer {
  int Status = 0;         // HTTP status; 0 when no answer's header came
  QByteArray Body;        // at most the byte bound given to the request
  bool TooLarge = false;  // the body went past the bound (the transfer was stopped there)
  bool TimedOut = false;  // the time bound ran out first
  QString Error;          // why the request failed; empty when it got a whole answer

  bool Success() const { return Error.isEmpty() && Status >= 200 && Status < 300; }
};

// Sends the request (a POST of body when body is given, else a GET) and waits for the answer
// in an event loop of the calling thread, which must not be the GUI thread: that one would
// run a nested loop. Redirects are not followed. The request ends after timeoutMs at the
// latest, and when the thread is asked to quit.
THttpAnswer HttpExchange(const QNetworkRequest& request, const QByteArray* body, int timeoutMs,
                         qint64 maxBytes);

#pragma once
// The first-run report's request: the headers and the body the maker's page expects.

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

// A POST request to the address with the report's headers.
QNetworkRequest FirstRunRequest(const QUrl& url);
// "ver_skalo=SKDV-" followed by the full version, as it is sent (not encoded further).
QByteArray FirstRunBody();

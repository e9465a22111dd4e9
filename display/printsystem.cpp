#include "display/printsystem.h"

#include <QFile>

#include <cups/cups.h>

#include "platform/qttext/qttext.h"

namespace display {

namespace {
// The text of libcups, in the encoding of the locale (UTF-8 here), as ANSI.
std::string ansiOf(const char* text) { return text ? korvanta::toAnsi(QString::fromUtf8(text)) : std::string(); }
}  // namespace

std::string printSystemRefusal(const QString& printer) {
  const ipp_status_t status = cupsLastError();
  // Every status below the redirections is a success of some kind.
  if (status < IPP_STATUS_REDIRECTION_OTHER_SITE) return {};
  const std::string answer = ansiOf(cupsLastErrorString());
  // libcups's own words: the job met no server's answer (the printer not
  // found, or no server). Asked once more, the server tells which.
  if (status != IPP_STATUS_ERROR_INTERNAL && status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
    return "The print system refused the job: " + answer;
  const char* server = cupsServer();
  http_t* http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000, nullptr);
  if (!http)
    return "The print system cannot be reached at " + korvanta::toAnsi(QFile::decodeName(server)) + ".";
  const QByteArray queue = printer.section(QLatin1Char('/'), 0, 0).toUtf8();
  const QByteArray instance = printer.section(QLatin1Char('/'), 1).toUtf8();
  cups_dest_t* dest = cupsGetNamedDest(http, queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
  const std::string found = dest ? answer : ansiOf(cupsLastErrorString());
  if (dest) cupsFreeDests(1, dest);
  httpClose(http);
  return "The print system refused the job: " + found;
}

}  // namespace display

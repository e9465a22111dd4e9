#include "display/printsystem.h"

#include <cups/cups.h>

#include <clocale>

#include "foundation/outsidetext.h"
#include "foundation/windows1252.h"

namespace display {

namespace {
// A text of libcups (UTF-8: its own catalogues' and the print server's
// answers, which it asks in UTF-8) as the program's Windows-1252.
std::string ansiOf(const char* text) {
  return text ? outsidetext::toWindows1252(text, {}, outsidetext::Encoding::utf8) : std::string();
}
}  // namespace

PrintSystemInEnglish::PrintSystemInEnglish() {
  if (outsidetext::userMessagesFit()) return;
  const char* current = std::setlocale(LC_MESSAGES, nullptr);
  if (current == nullptr) return;
  std::string saved = current;
  // A name other than "C": libcups would take the environment's language
  // for that one.
  if (std::setlocale(LC_MESSAGES, "C.UTF-8") != nullptr) saved_ = std::move(saved);
}

PrintSystemInEnglish::~PrintSystemInEnglish() {
  if (!saved_.empty()) std::setlocale(LC_MESSAGES, saved_.c_str());
}

std::string printSystemRefusal(const QString& printer) {
  const ipp_status_t status = cupsLastError();
  // Every status below the redirections is a success of some kind.
  if (status < IPP_STATUS_REDIRECTION_OTHER_SITE) return {};
  const std::string answer = ansiOf(cupsLastErrorString());
  // libcups's own words: the job met no server's answer (the printer not
  // found, or no server). Asked once more, the server tells which.
  if (status != IPP_STATUS_ERROR_INTERNAL && status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
    return "The print system refused the job: " + answer;
  const PrintSystemInEnglish english;
  const char* server = cupsServer();
  http_t* http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000, nullptr);
  if (!http)
    return "The print system cannot be reached at " + windows1252::fromPath(server ? server : "") + ".";
  const QByteArray queue = printer.section(QLatin1Char('/'), 0, 0).toUtf8();
  const QByteArray instance = printer.section(QLatin1Char('/'), 1).toUtf8();
  cups_dest_t* dest = cupsGetNamedDest(http, queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
  const std::string found = dest ? answer : ansiOf(cupsLastErrorString());
  if (dest) cupsFreeDests(1, dest);
  httpClose(http);
  return "The print system refused the job: " + found;
}

}  // namespace display

#include "documents/dbexportfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "documents/horoscopexml.h"
#include "engine/carteduciel.h"
#include "foundation/myfile.h"
#include "foundation/windows1252.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

bool exportHoroscopesToDatabase(const DbExportRequest& request) {
  QtSqlBackend backend;
  return exportHoroscopesToDatabase(request, backend, horoscopeFileLoader());
}

bool saveChartToDatabase(const CarteduCiel* chart, const DbExportRequest& request) {
  if (chart == nullptr) return false;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  if (pattern.back() != '/') pattern += '/';
  pattern += "k24XXXXXX";
  std::string path = pattern;
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    showLastError("Cannot get temporary filename");
    return false;
  }
  ::close(fd);
  const bool written = myfile(path.c_str()).writeAll(horoscopeToXml(*chart));
  bool ok = false;
  if (!written) {
    msgbox::show(request.owner, windows1252::fromPath(path), loadResourceStringRotating(3104), msgbox::exclamation);
  } else {
    DbExportRequest one = request;
    one.files = {path};
    one.unsavedCharts = true;
    DbExportCounts counts;
    one.counts = &counts;
    ok = exportHoroscopesToDatabase(one) && counts.refused == 0;
    if (request.counts != nullptr) *request.counts = counts;
  }
  ::unlink(path.c_str());
  return ok;
}

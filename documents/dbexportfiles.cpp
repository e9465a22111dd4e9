#include "documents/dbexportfiles.h"

#include <cerrno>
#include <cstdlib>

#include "documents/horoscopexml.h"
#include "engine/carteduciel.h"
#include "foundation/atomicfile.h"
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
  // A new empty file of the program's own in the temporary folder, made
  // from the folder the door's walk reached.
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  // A box of either failure names the folder or the file, and the system's reason.
  std::string path;
  if (!createNewFileIn(folder, "k24", nullptr, 0, path)) {
    showLoaderError("Cannot get temporary filename", windows1252::fromPath(folder) + ": " + fileErrorText(errno));
    return false;
  }
  errno = 0;
  const bool written = myfile(path.c_str()).writeAll(horoscopeToXml(*chart));
  bool ok = false;
  if (!written) {
    msgbox::show(request.owner, windows1252::fromPath(path) + "\n" + fileErrorText(errno ? errno : EIO),
                 loadResourceStringRotating(3104), msgbox::exclamation);
  } else {
    DbExportRequest one = request;
    one.files = {path};
    one.unsavedCharts = true;
    DbExportCounts counts;
    one.counts = &counts;
    ok = exportHoroscopesToDatabase(one) && counts.refused == 0;
    if (request.counts != nullptr) *request.counts = counts;
  }
  removeOwnFile(path);
  return ok;
}

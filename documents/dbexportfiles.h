// The database export as the dialogs and commands call it: horoscope files
// read from disk, the Qt SQL database named by the options.
#pragma once

#include "documents/dbexport.h"

class CarteduCiel;

// The run over the files of the request (dbexport.h).
bool exportHoroscopesToDatabase(const DbExportRequest& request);

// Exports one computed chart: it is written to a new temporary horoscope file
// (createNewFileIn, in $TMPDIR or /tmp), which is exported and then removed
// in every case. The request's files are ignored. False without a chart, when the
// temporary file cannot be made or written (after the box), or when the run
// fails.
bool saveChartToDatabase(const CarteduCiel* chart, const DbExportRequest& request);

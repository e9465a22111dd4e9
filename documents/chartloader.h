// How the exchanges (text export, database export) read a horoscope file into
// a chart, and how they say where a run over their list of files stopped.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/windowhandle.h"

class CarteduCiel;

// Reads the file at `path` into `chart`; false, with why the file was
// refused in `reason`, when it cannot. Shows nothing: the run that stops
// there says it in its one box (exportStoppedAtFile).
using ChartLoader = std::function<bool(const std::string& path, CarteduCiel& chart, std::string& reason)>;

// Reads horoscope files (readHoroscopeFile).
ChartLoader horoscopeFileLoader();

// What a run over `files`, in list order, did when it stopped at files[at]:
// "<written> of <count> chart(s) were written before the export stopped.",
// then on a line of its own which were not: that file and the ones after it
// in the list. A run rolled back says so and that none was written. `at`
// may be the list's size (a run that stopped after its last file).
std::string exportStoppedText(size_t written, const std::vector<std::string>& files, size_t at,
                              bool rolledBack = false);

// The one box of a run that stopped at a file it could not read: the file
// and why (as the horoscope file's own warning, caption "Cannot open file:"),
// then `outcome`, what became of the run.
void exportStoppedAtFile(WindowHandle owner, const std::string& path, const std::string& reason,
                         const std::string& outcome);

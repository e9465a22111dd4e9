// What the system's print queues (CUPS) answered to a job.
//
// Qt's print engine hands a job for a printer's queue to the print system
// when the job's painter ends, and keeps no word of the answer; libcups
// keeps the last answer for the thread that asked, and the jobs are run on
// the thread that asks here.
#pragma once

#include <QString>

#include <string>

namespace display {

// Why the print system did not take the job last handed to it on this
// thread for `printer` (a queue's name, perhaps with "/instance"), or empty
// when it took it (a paused queue holds it: taken too). The reason is the
// print server's own ("Destination "Office" is not accepting jobs."); when
// no answer came, the server is asked whether it has that printer (its
// answer given), or it is said that the print system cannot be reached and
// where it was looked for. Only right after such a job: another call of
// libcups on the thread replaces the answer.
std::string printSystemRefusal(const QString& printer);

}  // namespace display

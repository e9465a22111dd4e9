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

// For its lifetime, libcups speaks English where the user's language does
// not fit Windows-1252 (outsidetext::userMessagesFit), and the user's
// language otherwise (nothing changes then). libcups takes its language at
// each call from the process's locale for messages (LC_MESSAGES, not the
// thread's), both for its own words and for the language it asks the print
// server to answer in (attributes-natural-language): that category alone
// is C.UTF-8's (English) meanwhile, and is the user's again at its end.
// Made on the UI thread around the calls that hand a job to the print
// system and ask why it was refused, so that the refusal is English rather
// than '?' for each letter.
class PrintSystemInEnglish {
 public:
  PrintSystemInEnglish();
  ~PrintSystemInEnglish();
  PrintSystemInEnglish(const PrintSystemInEnglish&) = delete;
  PrintSystemInEnglish& operator=(const PrintSystemInEnglish&) = delete;

 private:
  std::string saved_;  // the process's LC_MESSAGES before; empty when unchanged
};

// Why the print system did not take the job last handed to it on this
// thread for `printer` (a queue's name, perhaps with "/instance"), or empty
// when it took it (a paused queue holds it: taken too). The reason is the
// print server's own ("Destination "Office" is not accepting jobs."); when
// no answer came, the server is asked whether it has that printer (its
// answer given), or it is said that the print system cannot be reached and
// where it was looked for. The print system's words come through the one
// conversion of outside texts (foundation/outsidetext.h): its letters where
// Windows-1252 holds them, '?' for each other; a job handed inside a
// PrintSystemInEnglish has them English where the user's language does not
// fit. Only right after such a job: another call of libcups on the thread
// replaces the answer.
std::string printSystemRefusal(const QString& printer);

}  // namespace display

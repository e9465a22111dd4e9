// The database tests need an application object: Qt loads its SQL drivers
// only when one exists. Their verdicts do not depend on the environment the
// run was started in: no variable of libpq's (PGHOSTADDR, PGPORT, PGOPTIONS
// ...: every one begins with "PG") takes a test's connection elsewhere than
// its address says, and no LANGUAGE makes libpq's words another language
// than the test's own locale says; a test sets what it tries itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  std::vector<std::string> names;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::strncmp(*variable, "PG", 2) == 0) names.emplace_back(*variable, std::strcspn(*variable, "="));
  for (const std::string& name : names) unsetenv(name.c_str());
  unsetenv("LANGUAGE");
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

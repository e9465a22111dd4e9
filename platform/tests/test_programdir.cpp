#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/programdir.h"

namespace {

TEST(ProgramDirectory, IsTheFolderOfTheTestProgramUnlessSet) {
  EXPECT_EQ(std::filesystem::canonical(programDirectory()),
            std::filesystem::canonical(KORVANTA_BIN_DIR));
  setProgramDirectory("/opt/elsewhere");
  EXPECT_EQ(programDirectory(), "/opt/elsewhere");
  setProgramDirectory("");
  EXPECT_EQ(std::filesystem::canonical(programDirectory()),
            std::filesystem::canonical(KORVANTA_BIN_DIR));
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserDataDirectory, FollowsTheXdgDataFolderElseTheHomeFolder) {
  const struct {
    const char* data;
    const char* home;
    std::string expected;
  } cases[] = {
      {"/srv/data", "/home/ann", "/srv/data/korvanta"},
      {"/srv/data/", "/home/ann", "/srv/data/korvanta"},
      {nullptr, "/home/ann", "/home/ann/.local/share/korvanta"},
      {"", "/home/ann/", "/home/ann/.local/share/korvanta"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/korvanta"},  // only absolute paths count
      {"/", "/home/ann", "/korvanta"},
      {nullptr, "relative", ""},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.data ? c.data : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    ScopedEnv data("XDG_DATA_HOME", c.data);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(userDataDirectory(), c.expected);
    EXPECT_EQ(userDataPath("private"), c.expected.empty() ? "" : c.expected + "/private");
  }
}

}  // namespace

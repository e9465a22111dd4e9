// A private world for each test: its own settings folder, user data folder
// (root/userdata, not made), program folder, message recorder and folder
// picker.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tests/tempfolder.h"
#include "platform/desktop.h"
#include "platform/folderpicker.h"
#include "platform/msgbox.h"
#include "platform/programdir.h"
#include "platform/registry.h"

class PrivateWorld : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    root = dir_;
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    if (const char* data = std::getenv("XDG_DATA_HOME")) oldDataHome_ = data, hadDataHome_ = true;
    setenv("XDG_DATA_HOME", (root / "userdata").c_str(), 1);
    std::filesystem::create_directory(root / "program");
    setProgramDirectory(root / "program");
    resetDesktopLook();
    presenter = std::make_unique<msgbox::ScopedPresenter>(messages);
    picking = std::make_unique<folderpicker::ScopedFolderPicker>(picker);
  }
  void TearDown() override {
    picking.reset();
    presenter.reset();
    setProgramDirectory("");
    unsetenv("XDG_CONFIG_HOME");
    if (hadDataHome_) setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    TempFolderTest::TearDown();
  }

  // Stores `dir` as the private directory.
  void usePrivateDirectory(const std::filesystem::path& dir) {
    ASSERT_TRUE(registry::writeValue("2.4.4", "PATH", dir.string()));
  }
  std::string storedPath() {
    std::string v;
    registry::readValue("2.4.4", "PATH", v);
    return v;
  }

  static std::vector<uint8_t> readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static void writeBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path root;
  msgbox::MessageRecorder messages;
  folderpicker::RecordingFolderPicker picker;
  std::unique_ptr<msgbox::ScopedPresenter> presenter;
  std::unique_ptr<folderpicker::ScopedFolderPicker> picking;

 private:
  std::string oldDataHome_;
  bool hadDataHome_ = false;
};

// The fixture of the tools' window tests: the test folder of ToolsTest under
// the offscreen Qt application, and the program folder a test may name
// forgotten afterwards.
#pragma once

#include "platform/programdir.h"
#include "platform/qt/tests/qtapp.h"
#include "tools/tests/toolsfixture.h"

class ToolsWindowTest : public ToolsTest {
 protected:
  void SetUp() override {
    testApplication();
    ToolsTest::SetUp();
  }
  void TearDown() override {
    setProgramDirectory("");
    ToolsTest::TearDown();
  }
};

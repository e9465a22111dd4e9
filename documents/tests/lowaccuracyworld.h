// The fixture of the tests that compute charts from documents (the text
// import): the private folder of PrivateWorld, the program folder of the
// build (the ephemeris libraries), and default options that take the
// low-accuracy library; the library is unloaded afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "data/options.h"
#include "data/tests/privatefixture.h"
#include "engine/ephemerisbinding.h"
#include "platform/programdir.h"

class LowAccuracyWorld : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    setProgramDirectory(KORVANTA_BIN_DIR);
    options = makeDefaultOptions();
    ASSERT_NE(options, nullptr);
    options->ephemerisAccuracy = EPHEMERIS_LOW;
    options->binaryEphemerisPath[0] = 0;
    holder = options.get();
  }
  void TearDown() override {
    unloadEphemerisLibrary();
    setProgramDirectory("");
    PrivateWorld::TearDown();
  }

  std::unique_ptr<Options> options;
  Options* holder = nullptr;
};

#include <gtest/gtest.h>

#include "platform/dynlib.h"

namespace {

TEST(DynamicLibrary, RefusesWhatCannotBeLoaded) {
  EXPECT_EQ(openDynamicLibrary(nullptr), nullptr);
  EXPECT_EQ(openDynamicLibrary("libm.so.6"), nullptr);  // by absolute path only
  EXPECT_EQ(dynamicLibraryError(), "not an absolute path");
  EXPECT_EQ(openDynamicLibrary("/nonexistent/libnothing.so"), nullptr);
  EXPECT_NE(dynamicLibraryError().find("libnothing.so"), std::string::npos);
  EXPECT_EQ(dynamicLibrarySymbol(nullptr, "cos"), nullptr);
  EXPECT_FALSE(closeDynamicLibrary(nullptr));
  DynamicLibrary none("/nonexistent/libnothing.so");
  EXPECT_FALSE(none.isOpen());
  EXPECT_EQ(none.function<void (*)()>("anything"), nullptr);
}

TEST(DynamicLibrary, NamedLibrariesComeFromTheLoadersSearch) {
  DynamicLibraryHandle libm = openNamedDynamicLibrary("libm.so.6");
  ASSERT_NE(libm, nullptr);
  EXPECT_NE(dynamicLibrarySymbol(libm, "cos"), nullptr);
  EXPECT_TRUE(closeDynamicLibrary(libm));

  EXPECT_EQ(openNamedDynamicLibrary("libnothing-at-all.so"), nullptr);
  EXPECT_NE(dynamicLibraryError().find("libnothing-at-all.so"), std::string::npos);
  EXPECT_EQ(openNamedDynamicLibrary("./libm.so.6"), nullptr);  // never the current folder
  EXPECT_EQ(openNamedDynamicLibrary(""), nullptr);
  EXPECT_EQ(openNamedDynamicLibrary(nullptr), nullptr);
}

}  // namespace

#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/outsidetext.h"
#include "foundation/tests/userlanguage.h"
#include "foundation/windows1252.h"

namespace {

using outsidetext::Encoding;
using outsidetext::systemReason;
using outsidetext::toWindows1252;

// The system's reasons in each language: the letters where Windows-1252 holds
// them, else the C locale's English; never the locale's UTF-8 bytes.
TEST(OutsideText, TheSystemsReasonIsItsLettersElseEnglish) {
  const struct {
    UserLocale user;
    const char* eacces;  // Windows-1252
    bool fits;
  } cases[] = {
      {kFrench, "Permission non accord\xE9" "e", true},
      {kGerman, "Keine Berechtigung", true},
      {kRussian, "Permission denied", false},
      {kCUtf8, "Permission denied", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user.locale);
    UserLanguage language(c.user.locale, c.user.language);
    if (!language.taken()) {
      ADD_FAILURE() << c.user.locale << " is not installed (scripts/install-deps makes it)";
      continue;
    }
    EXPECT_EQ(systemReason(EACCES), c.eacces);
    EXPECT_EQ(outsidetext::userMessagesFit(), c.fits);
    for (int code = 1; code < 134; ++code) {
      const std::string reason = systemReason(code);
      EXPECT_FALSE(holdsUtf8Bytes(reason)) << code << ": " << reason;
      EXPECT_EQ(reason.find('?'), std::string::npos) << code << ": " << reason;
    }
  }
}

// A text with no English beside it: its letters, '?' for those that do not fit.
TEST(OutsideText, ATextWithoutEnglishKeepsTheLettersThatFit) {
  KORVANTA_IN_LANGUAGE(language, kRussian);
  const struct {
    const char* text;
    const char* english;
    Encoding encoding;
    const char* shown;
  } cases[] = {
      {"plain", "", Encoding::locale, "plain"},
      {"\u00ABq1\u00BB \u2019a\u201E\u201C \u20AC", "", Encoding::locale, "\xABq1\xBB \x92" "a\x84\x93 \x80"},
      {"\u041E\u0448\u0438\u0431\u043A\u0430 \u00E9", "", Encoding::utf8, "?????? \xE9"},
      {"\u041E\u0448\u0438\u0431\u043A\u0430", "Error", Encoding::locale, "Error"},
      {"caf\u00E9", "coffee", Encoding::utf8, "caf\xE9"},
      // Bytes that are no UTF-8 text: no letter is made of them.
      {"a\xFF\xC3", "", Encoding::utf8, "a??"},
  };
  for (const auto& c : cases) EXPECT_EQ(toWindows1252(c.text, c.english, c.encoding), c.shown) << c.text;
}

// A text in a locale whose codeset is not UTF-8 is read in that codeset.
TEST(OutsideText, ALocalesOwnCodesetIsReadAsSuch) {
  UserLanguage language("C.UTF-8", nullptr);
  EXPECT_EQ(toWindows1252("\xC3\xA9t\xC3\xA9"), "\xE9t\xE9");
}

// Inside the scope, what the libraries translate with gettext (here the
// loader's own message) is English where the user's language does not fit,
// and the user's language where it does.
TEST(OutsideText, TheLibrariesSpeakEnglishOnlyWhereTheUsersLanguageDoesNotFit) {
  const auto loaderMessage = [] {
    outsidetext::OutsideMessagesScope scope;
    void* handle = dlopen("/nonexistent-folder/libnothing.so", RTLD_NOW);
    EXPECT_EQ(handle, nullptr);
    const char* e = dlerror();
    return toWindows1252(e ? e : "");
  };
  {
    KORVANTA_IN_LANGUAGE(russian, kRussian);
    const std::string message = loaderMessage();
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    EXPECT_EQ(systemReason(ENOENT), "No such file or directory");
  }
  {
    KORVANTA_IN_LANGUAGE(french, kFrench);
    const std::string message = loaderMessage();
    EXPECT_NE(message.find("Aucun fichier ou dossier de ce type"), std::string::npos) << message;
    // The scope ends with the thread's own messages again.
    EXPECT_EQ(systemReason(ENOENT), "Aucun fichier ou dossier de ce type");
  }
}

}  // namespace

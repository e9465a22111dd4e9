// Runs a test's body in a user's language: the whole locale (LC_ALL) and
// LANGUAGE, as a desktop in that language sets them, put back at the end.
// The locales the tests use are made by scripts/install-deps; a test in one
// the machine lacks is skipped with its name.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <optional>
#include <string>

class UserLanguage {
 public:
  // `locale` such as "fr_FR.UTF-8"; `language` the LANGUAGE list ("fr"),
  // none for an unset LANGUAGE.
  UserLanguage(const char* locale, const char* language) {
    saved_ = std::setlocale(LC_ALL, nullptr);
    if (const char* l = getenv("LANGUAGE")) savedLanguage_ = l;
    taken_ = std::setlocale(LC_ALL, locale) != nullptr;
    if (language)
      setenv("LANGUAGE", language, 1);
    else
      unsetenv("LANGUAGE");
  }
  ~UserLanguage() {
    std::setlocale(LC_ALL, saved_.c_str());
    if (savedLanguage_)
      setenv("LANGUAGE", savedLanguage_->c_str(), 1);
    else
      unsetenv("LANGUAGE");
  }
  UserLanguage(const UserLanguage&) = delete;
  UserLanguage& operator=(const UserLanguage&) = delete;
  // Whether the machine has the locale.
  bool taken() const { return taken_; }

 private:
  std::string saved_;
  std::optional<std::string> savedLanguage_;
  bool taken_ = false;
};

// The locales of the users the tests write for, with their LANGUAGE.
struct UserLocale {
  const char* locale;
  const char* language;
};
inline constexpr UserLocale kFrench{"fr_FR.UTF-8", "fr"};
inline constexpr UserLocale kGerman{"de_DE.UTF-8", "de"};
inline constexpr UserLocale kRussian{"ru_RU.UTF-8", "ru"};
inline constexpr UserLocale kCUtf8{"C.UTF-8", nullptr};

// Whether a Windows-1252 text holds the bytes of a UTF-8 sequence as letters
// of their own: "Ã©" is what UTF-8 "é" drawn as Windows-1252 looks like,
// which a text shown in the user's language never holds.
inline bool holdsUtf8Bytes(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(text[i + 1]);
    if (a >= 0xC2 && a <= 0xF4 && b >= 0x80 && b <= 0xBF) return true;
  }
  return false;
}

#define KORVANTA_IN_LANGUAGE(guard, user)                                        \
  UserLanguage guard((user).locale, (user).language);                           \
  if (!guard.taken()) GTEST_SKIP() << (user).locale << " is not installed"

// Runs a test's body in a user's language: the whole locale (LC_ALL) and
// LANGUAGE, as a desktop in that language sets them, put back at the end.
// The locales the tests use are made by scripts/install-deps; a test in one
// the machine lacks is skipped with its name. And the check that a text the
// user reads (a box, a log) holds no UTF-8 bytes drawn as Windows-1252.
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

// Whether a Windows-1252 text holds the UTF-8 bytes of a letter, which it
// shows as two ("\xC3\xA9" reads "Ã©"): a byte that leads a UTF-8
// sequence followed by one that continues it.
inline bool holdsUtf8Letter(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(text[i + 1]);
    if (a >= 0xC2 && a <= 0xF4 && b >= 0x80 && b <= 0xBF) return true;
  }
  return false;
}

// What the system says, as the user reads it (Windows-1252), in each
// language the texts from outside are tested in: the reference for the
// texts that carry the system's or the loader's reason. French keeps its
// letters; Russian, whose letters Windows-1252 lacks, reads in English, as
// C.UTF-8 does.
struct SystemSays {
  UserLocale user;
  const char* eacces;     // "Permission denied"
  const char* enoent;     // "No such file or directory"
  const char* enotdir;    // "Not a directory"
  const char* efbig;      // "File too large"
  const char* notElf;     // the loader, of a file that is no ELF file
  const char* noLibrary;  // the loader, of a library name it does not find
};
inline constexpr SystemSays kSystemSays[] = {
    {kFrench, "Permission non accord\xE9" "e", "Aucun fichier ou dossier de ce type", "N'est pas un dossier",
     "Fichier trop gros", "en-t\xEAte ELF invalide",
     "Ne peut ouvrir le fichier d'objet partag\xE9: Aucun fichier ou dossier de ce type"},
    {kRussian, "Permission denied", "No such file or directory", "Not a directory", "File too large",
     "invalid ELF header", "cannot open shared object file: No such file or directory"},
    {kCUtf8, "Permission denied", "No such file or directory", "Not a directory", "File too large",
     "invalid ELF header", "cannot open shared object file: No such file or directory"},
};

// Runs `body(says)` in each of those languages in turn (UserLanguage); a
// locale the machine lacks fails with its name.
template <typename Body>
void inEachLanguage(Body body) {
  for (const SystemSays& says : kSystemSays) {
    SCOPED_TRACE(says.user.locale);
    UserLanguage language(says.user.locale, says.user.language);
    if (!language.taken()) {
      ADD_FAILURE() << says.user.locale << " is not installed (scripts/install-deps makes it)";
      continue;
    }
    body(says);
  }
}

#define KORVANTA_IN_LANGUAGE(guard, user)                                        \
  UserLanguage guard((user).locale, (user).language);                           \
  if (!guard.taken()) GTEST_SKIP() << (user).locale << " is not installed"

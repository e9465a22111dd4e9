// Cutting blanks from both ends of a text, for the readers of the user's
// files (the access map, the horoscope files and their lunation, the script
// menu and the interpretation texts).
#pragma once

#include <string>
#include <string_view>

// The text without the characters of `blanks` at either end.
inline std::string trimmed(const std::string& text, const char* blanks = " \t\r\n") {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The same, as a view into `text`.
inline std::string_view trimmedView(std::string_view text, const char* blanks = " \t\r\n") {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

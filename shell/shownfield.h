// A stored value that a dialog shows in a text field and reads back at OK.
// A text holds fewer decimals than the stored number (a date-hour's seconds,
// a longitude's hundredths of seconds), so the text is read only once it is
// no longer the one shown: OK with a field left as shown keeps the stored
// value to its last bit, and an options file saved with nothing changed is
// the file it was. The settings forms take such fields back through
// takeShownField (the aspects form, which shows one aspect after another,
// compares the fields with those of the aspect shown in AspectsForm::read).
#pragma once

#include <string>

namespace shell {

// `stored` becomes `typed`, the value read from `text`, unless `text` is
// still `shown`, the text the field showed for `stored`.
template <class T>
void takeShownField(T& stored, const std::string& text, const std::string& shown, const T& typed) {
  if (text != shown) stored = typed;
}

}  // namespace shell

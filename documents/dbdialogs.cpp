/*
 * Holds the fields, checks and runs of the export, options and login dialogs. The export and
 * options forms start from the connection texts of the Options record reached through a holder
 * pointer, and report outcomes in message boxes. DbExportForm hands its files and fields to a
 * runner with a counts record, then shows a summary box unless the run already told its end.
 * DbOptionsForm refuses any connection text longer than the record's fixed fields before storing
 * and saving. DbLoginForm copies the caller's texts in and out, each cut to its buffer size less
 * one.
 */
#include "documents/dbdialogs.h"

#include <utility>

#include "documents/textexportform.h"
#include "data/options.h"
#include "foundation/mystring.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

namespace {

// The options keep each connection text in a field of 100 bytes: 99 and the final NUL.
constexpr size_t kStoredConnectionText = sizeof(Options::databaseName) - 1;
// The login and password fields must be as large as the name field, so that one bound serves all
// three checks in ok().
static_assert(sizeof(Options::databaseLogin) - 1 == kStoredConnectionText &&
              sizeof(Options::databasePassword) - 1 == kStoredConnectionText);

// Keeps at most size-1 bytes, as a C buffer of that size holds with its NUL; a size of 0 or less
// gives an empty text. Example: "abcdef" with size 4 gives "abc".
std::string bounded(const std::string& text, int size) {
  if (size <= 0) return {};
  return text.substr(0, static_cast<size_t>(size - 1));
}

}  // namespace

DbExportForm::DbExportForm(Options* const* holder, WindowHandle owner) : holder_(holder), owner_(owner) {
  // The holder may be null or point to a null record; either way the fields stay empty.
  const Options* o = holder_ ? *holder_ : nullptr;
  if (o != nullptr) {
    databaseName = o->databaseName;
    login = o->databaseLogin;
    password = o->databasePassword;
  }
}

void DbExportForm::addFiles() {
  const Options* o = holder_ ? *holder_ : nullptr;
  addChosenFiles(owner_, "Choose horoscopes to append to list", o ? o->horoscopeDirectory : "", files);
}

void DbExportForm::removeFiles(const std::vector<std::string>& selected) { removeListEntries(selected, files); }

bool DbExportForm::exportFiles(const DbExportRunner& run) {
  if (files.empty()) {
    msgbox::show(owner_, "No horoscope to export", "Error exporting horoscope:", msgbox::Icon::error);
    return false;
  }
  DbExportRequest r;
  r.files = files;
  const Options* o = holder_ ? *holder_ : nullptr;
  if (o != nullptr) r.accessFile = o->databaseIniFile;
  r.databaseName = databaseName;
  r.login = login;
  r.password = password;
  r.owner = owner_;
  r.askLogin = false;
  DbExportCounts counts;
  r.counts = &counts;
  // A missing runner counts as a failed run. The counts then stay zero and endTold stays false, so
  // the failure box is still shown.
  const bool ok = run && run(r);
  char caption[200];
  char text[300];
  loadResourceString(3426, caption, sizeof caption);
  loadResourceString(ok ? 3427 : 3428, text, sizeof text);
  // Success is said only when no chart was left out.
  if (ok && counts.refused > 0)
    formatBounded(text, sizeof text, "%d chart(s) exported, %d chart(s) refused.", counts.exported,
                  counts.refused);
  // When the run has already shown its own closing box (endTold), no second box is shown, but the
  // result is still returned.
  if (!counts.endTold)
    msgbox::show(owner_, text, caption,
                 ok && counts.refused == 0 ? msgbox::Icon::information : msgbox::exclamation);
  return ok;
}

DbOptionsForm::DbOptionsForm(Options* const* holder, WindowHandle owner) : holder_(holder), owner_(owner) {
  const Options* o = holder_ ? *holder_ : nullptr;
  if (o == nullptr) return;
  databaseName = o->databaseName;
  login = o->databaseLogin;
  password = o->databasePassword;
  saveToDatabase = o->saveToDatabase != 0;
  prefixIdWithIp = o->prefixIdWithIp != 0;
}

bool DbOptionsForm::ok() {
  // Cleared first, so that an OK that stores leaves 0 for focusControl().
  focus_ = 0;
  Options* o = holder_ ? *holder_ : nullptr;
  if (o != nullptr) {
    // A text cut short would name another database or fail the login: refused whole.
    const struct {
      const std::string* text;
      const char* what;
      int control;
    } texts[] = {{&databaseName, "The database name", 21001}, {&login, "The login", 21002},
                 {&password, "The password", 21003}};
    for (const auto& [text, what, control] : texts) {
      // Counted in bytes: 99 bytes fit and 100 are refused. The loop stops at the first field that
      // is too long, in the order name, login, password, and records that field's control.
      if (text->size() <= kStoredConnectionText) continue;
      focus_ = control;
      char reason[300];
      formatBounded(reason, sizeof reason,
                    "%s is %zu bytes long; the options keep at most %zu. Nothing was stored: shorten it, "
                    "or type it in the export dialog, which takes it whole.",
                    what, text->size(), kStoredConnectionText);
      char caption[200];
      loadResourceString(3294, caption, sizeof caption);
      msgbox::show(owner_, reason, caption, msgbox::exclamation);
      return false;
    }
    // Every text now fits whole, so each copy keeps all of it along with its NUL.
    copyBounded(o->databaseName, databaseName.c_str(), sizeof o->databaseName);
    copyBounded(o->databaseLogin, login.c_str(), sizeof o->databaseLogin);
    copyBounded(o->databasePassword, password.c_str(), sizeof o->databasePassword);
    o->saveToDatabase = saveToDatabase ? 1 : 0;
    o->prefixIdWithIp = prefixIdWithIp ? 1 : 0;
    saveOptions(o);
  }
  return true;
}

bool DbOptionsForm::test(const DbConnectionTester& tester) {
  // An empty database name fails without calling the tester, and so does a missing tester; both
  // lead to the failure box.
  const bool ok = !databaseName.empty() && tester && tester(databaseName, login, password, owner_);
  char text[300];
  if (ok) {
    loadResourceString(3502, text, sizeof text);
    // String 3502 serves as both the text and the caption of the success box.
    msgbox::show(owner_, text, text, msgbox::Icon::information);
  } else {
    char caption[200];
    loadResourceString(3294, caption, sizeof caption);
    loadResourceString(3503, text, sizeof text);
    msgbox::show(owner_, text, caption, msgbox::exclamation);
  }
  return ok;
}

// Each field starts as the caller's text cut to its buffer, and each Target keeps the caller's
// string and size for ok() to write back to.
DbLoginForm::DbLoginForm(std::string& name, int nameSize, std::string& login, int loginSize,
                         std::string& password, int passwordSize, std::string& message, int messageSize,
                         bool loginEditable)
    : databaseName(bounded(name, nameSize)),
      login(bounded(login, loginSize)),
      password(bounded(password, passwordSize)),
      message(bounded(message, messageSize)),
      name_{&name, nameSize},
      login_{&login, loginSize},
      password_{&password, passwordSize},
      message_{&message, messageSize},
      loginEditable_(loginEditable) {}

// All four texts are written back, the message included, and each is bounded again because the
// dialog may have lengthened it.
void DbLoginForm::ok() {
  *name_.text = bounded(databaseName, name_.size);
  *login_.text = bounded(login, login_.size);
  *password_.text = bounded(password, password_.size);
  *message_.text = bounded(message, message_.size);
}

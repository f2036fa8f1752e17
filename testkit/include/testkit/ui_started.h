// The toolkit started in a test program as a program starts it, once per
// process in the display mode of the running suite (no graphics, windows,
// or windowless views), on the virtual clock; and its messages and queued
// actions run by hand, as the event loop runs them; dialogs made from
// resource texts for a test case. It is the head of the toolkit's
// started-toolkit fixtures too: output capture, the kernel's calls a case
// makes on its components, and the started toolkit's mode, pump and clock
// under the names the fixtures use (zvt::fixture_head).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "testkit/capture.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/db.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"

namespace zvt {

// Display type 0 (no graphics), 2 with windows, 2 with views.
enum class UiMode { none, windows, views };

/// The mode the toolkit was started in (none before it starts).
UiMode started_ui_mode();

/// Starts the toolkit for application app in mode on the first call; a
/// failure of the running test when it does not start, or when a later
/// call asks for another mode.
void start_toolkit(UiMode mode, const char* app);

/// Processes the waiting messages as the event loop does, then the queued
/// actions.
void pump();

/// Moves the virtual clock on and runs what came due.
void wait_ms(int ms);

/// What the toolkit's fixtures read of a case's components, the same in
/// every fixture: a component by name, an attribute as an int, as ints, as
/// texts or wide texts, and the class's change of attributes from an
/// argument list. A fixture derives from it and hides a reader it reads
/// otherwise.
struct UiReaders {
  /// The component named name below root, depth first.
  static DBHandle find(DBHandle root, const char* name) {
    for (DBHandle k = db_first_subkey(root); k != DB_HANDLE_ERROR; k = db_next_subkey(root, k)) {
      if (std::string(db_key_name(k)) == name) return k;
      if (const DBHandle found = find(k, name); found != DB_HANDLE_ERROR) return found;
    }
    return DB_HANDLE_ERROR;
  }
  static int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
  static std::vector<int> ints(DBHandle c, int id) {
    void* p = nullptr;
    const int n = _ui_attr_retrieve(c, id, &p);
    const auto* v = static_cast<const int*>(p);
    return n > 0 && v != nullptr ? std::vector<int>(v, v + n) : std::vector<int>{};
  }
  static std::vector<std::string> strings(DBHandle c, int id) {
    void* p = nullptr;
    const int n = _ui_attr_retrieve(c, id, &p);
    std::vector<std::string> out;
    for (int i = 0; i < n && p != nullptr; ++i) out.emplace_back(static_cast<char* const*>(p)[i]);
    return out;
  }
  static std::vector<std::u16string> wide(DBHandle c, int id) {
    void* p = nullptr;
    const int n = _ui_attr_retrieve(c, id, &p);
    std::vector<std::u16string> out;
    for (int i = 0; i < n && p != nullptr; ++i) out.emplace_back(static_cast<char16_t* const*>(p)[i]);
    return out;
  }
  static std::string text(DBHandle c, int id) {
    const auto* t = static_cast<const char*>(_ui_attr_retrieve_ptr(c, id));
    return t != nullptr ? t : "";
  }
  /// A change of attributes through the class, as an argument list of
  /// words (ended by 0 here); the result, the messages into *messages.
  static int vmodify(DBHandle c, std::initializer_list<intptr_t> words, std::string* messages) {
    CaptureStd capture(2);
    std::vector<intptr_t> list(words);
    list.push_back(0);
    ui_arg_cursor args(list.data());
    const int result = _ui_krn_class_vmodify(c, &args);
    if (messages != nullptr) *messages = capture.text();
    return result;
  }
};

/// The dialogs a test case made, closed when the case ends.
class UiDialogs : public UiReaders {
 public:
  /// A managed dialog from a resource text whose Dialog is named name; the
  /// messages into *messages when given.
  DBHandle dialog(const std::string& name, const std::string& text, std::string* messages = nullptr);
  /// Every dialog made unmanaged (so that no blocking dialog stays listed
  /// for the next case) and destroyed.
  void close_dialogs();

  /// The application's change of one attribute through the class; the
  /// messages.
  static std::string modify(DBHandle c, int id, intptr_t value);

 private:
  std::vector<DBHandle> devices_;
};

}  // namespace zvt

namespace zvt::fixture_head {

using Mode = zvt::UiMode;
using zvt::pump;
using zvt::wait_ms;
inline Mode started_mode() { return zvt::started_ui_mode(); }

}  // namespace zvt::fixture_head

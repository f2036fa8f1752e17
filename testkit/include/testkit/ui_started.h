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
#include <string>
#include <vector>

#include "testkit/capture.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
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

/// The dialogs a test case made, closed when the case ends.
class UiDialogs {
 public:
  /// A managed dialog from a resource text whose Dialog is named name; the
  /// messages into *messages when given.
  DBHandle dialog(const std::string& name, const std::string& text, std::string* messages = nullptr);
  /// Every dialog made unmanaged (so that no blocking dialog stays listed
  /// for the next case) and destroyed.
  void close_dialogs();

  /// The component named name below root, depth first.
  static DBHandle find(DBHandle root, const char* name);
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

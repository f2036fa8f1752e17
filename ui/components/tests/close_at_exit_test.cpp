// The toolkit asked to close itself at exit, with a dialog still shown: the
// close runs from an exit handler, after the main thread's locals and the
// static destructors of what was made later. It still finds the dialog's
// window with what it holds, and revokes the window's drop target, so the
// process ends cleanly (under the sanitizers, a freed table touched or a
// record left behind ends it with their code instead).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/manage.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/instances.h"
#include "started_toolkit.h"

namespace close_at_exit {

const char* options(const char* name) { return std::string(name) == "UI_CLOSE_AT_EXIT" ? "yes" : nullptr; }

// Starts the toolkit, shows a dialog and leaves through exit().
[[noreturn]] void show_a_dialog_and_exit() {
  zvt::pin_plain_fonts();
  ui_platform_upcalls rows{};
  rows._ui_getenv_hidden = options;
  ui_platform_upcalls_install(rows);
  static std::string prog = "prog";
  static char* argv[] = {prog.data(), nullptr};
  int argc = 1;
  {
    zvt::CaptureStd capture(2);
    if (_ui_initialize(&argc, argv, "Test", "closetest") != 0 || _ui_open_application("Test", "closetest") != 0)
      std::_Exit(2);
    const DBHandle d = started_toolkit::add(_ui_krn_get_desktop(), "shown", "Dialog", {UI_dialog_style_Attr, 1});
    if (d == DB_HANDLE_ERROR || _ui_krn_create_instance(d) != 1 || _ui_krn_manage_sub_tree(d) != 0) std::_Exit(3);
    _ui_attr_modify_int(d, UI_managed_Attr, reinterpret_cast<const void*>(intptr_t{1}));
    started_toolkit::pump();
  }
  std::exit(0);
}

TEST(CloseAtExit, AShownDialogAndItsDropTargetGoWithTheClose) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(show_a_dialog_and_exit(), testing::ExitedWithCode(0), "");
}

}  // namespace close_at_exit

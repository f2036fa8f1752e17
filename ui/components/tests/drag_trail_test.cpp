// A two-line trail that drags a text from one button to another, played
// through the real event loop: the drop line's data reaches the drag
// layer, and the target's Drop callback reads the text from it.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "rtlcore/memmgr.h"
#include "uikernel/actions.h"
#include "uiplatform/dragdrop.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"

namespace comp_tests {
namespace {

constexpr int kDtDrag = 27, kDtDrop = 28, kDtValidDragSite = 423, kDtValidDropTypes = 404;

std::vector<std::string>& dt_played() {
  static std::vector<std::string> p;
  return p;
}
int* dt_loop_word = nullptr;

void dt_heard_drag(void*, void*) { dt_played().push_back("src:Drag"); }
// The target reads what was dropped, then ends the loop.
void dt_heard_drop(void*, void*) {
  WCHAR* text = nullptr;
  intptr_t words[] = {reinterpret_cast<intptr_t>(&text), 0};
  ui_arg_cursor args(words);
  std::string seen = "dst:Drop";
  if (_ui_dnd_get_data_type() == 1 && _ui_dnd_get_data(&args) == 0) {
    seen += " ";
    for (const WCHAR* t = text; *t != 0; ++t) seen += static_cast<char>(*t);
    freemem(text);
  }
  seen += " zone " + std::to_string(_ui_dnd_get_zone());
  dt_played().push_back(seen);
  if (dt_loop_word != nullptr) *dt_loop_word = -1;
}
// The end of the trail ends the loop too, had the drop not come.
void* dt_trail_ended(void*, void*) {
  dt_played().push_back("end");
  if (dt_loop_word != nullptr) *dt_loop_word = -1;
  return nullptr;
}

using DragTrail = CompTest;

TEST_P(DragTrail, ATwoLineTrailDragsATextFromOneButtonToAnother) {
  const DBHandle src = add(layout_, "src", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"From")});
  const DBHandle dst = add(layout_, "dst", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"To")});
  ASSERT_NE(src, DB_HANDLE_ERROR);
  ASSERT_NE(dst, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_grid_insert(src, nullptr, 0, 0, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_krn_grid_insert(dst, nullptr, 0, 1, 1, 1, 1, 1), 0);
  set(src, kDtValidDragSite, 1);
  set(dst, kDtValidDropTypes, 1);
  set(dlg_, 43, 1);
  set(dlg_, 313, 1);
  place(80, 20);
  ASSERT_EQ(_ui_krn_modify(src, kActionEntry, kDtDrag, dt_heard_drag, nullptr, nullptr, 0), 0);
  ASSERT_EQ(_ui_krn_modify(dst, kActionEntry, kDtDrop, dt_heard_drop, nullptr, nullptr, 0), 0);
  ASSERT_EQ(_ui_krn_global_add_action(56, dt_trail_ended, nullptr, nullptr), 0);
  const std::string file = ::testing::TempDir() + "drag_trail_" + std::to_string(GetParam().display) + ".txt";
  {
    std::ofstream out(file);
    out << "!UI trail file version 1\n!Application name  `app`\n"
        << "~ Drag `dlg` `src`\n"
        << "~ Drop `dlg` `dst` 5 750 250 9 0 1 \\\n `moved text`\n";
  }
  dt_played().clear();
  _ui_dnd_clear_data();
  zvt::CaptureStd echo(1);  // the lines played are echoed without graphics
  const std::string err = stderr_of([&] {
    ASSERT_EQ(_ui_trail_set_input_file(file.c_str()), 0);
    int word = 0;
    dt_loop_word = &word;
    _ui_krn_event_loop(0, &word);
    dt_loop_word = nullptr;
  });
  EXPECT_EQ(dt_played(), (std::vector<std::string>{"src:Drag", "dst:Drop moved text zone 9"})) << err;
  _ui_krn_global_remove_action(56, dt_trail_ended);
  _ui_trail_reset();
  tc_close_input();
  _ui_dnd_clear_data();
  std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Modes, DragTrail, ::testing::Values(Mode{0, false}, Mode{2, false}, Mode{2, true}, Mode{4, false}));

}  // namespace
}  // namespace comp_tests

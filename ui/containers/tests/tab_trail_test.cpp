// The Tab in trails: a selection a person made is recorded as a Select
// line naming the item, and a Select line played selects that item and
// fires Select; a line naming no item is refused with the class's message
// and leaves the selection.
#include <string>

#include "tab_fixture.h"
#include "testkit/capture.h"
#include "testkit/tempdir.h"
#include "uikernel/actions.h"
#include "uikernel/classes.h"
#include "uikernel/relations.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"

namespace tab_tests {
namespace {

TEST_P(TabTest, ASelectionIsRecorded) {
  // A windowed start begins its trail output with the first dialog, after
  // which no output file may be named.
  if (GetParam() != Mode::none) GTEST_SKIP() << "the trail output has begun";
  const DBHandle t = tab(kThree);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const std::string device = db_key_name(_ui_krn_get_device(t));
  zvt::TempDir dir;
  const std::string file = dir.path() + "/tab.trail";
  ASSERT_EQ(_ui_trail_set_output_file(file.c_str()), 0);
  _ui_trail_start_output(u"app");
  _ui_krn_get_methods(t)->mnemonic(t, u'h');
  pump();
  tc_close_output();
  ASSERT_EQ(selected(t), "p3");
  const std::string recorded = zvt::file_bytes(file);
  EXPECT_NE(recorded.find("~ Select `" + device + "` `t`"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("`p3`"), std::string::npos) << "the selected name" << recorded;
}

TEST_P(TabTest, ASelectionIsPlayedBack) {
  const DBHandle t = tab(kThree);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  bind_select(t);
  const std::string device = db_key_name(_ui_krn_get_device(t));
  struct Played {
    const char* names;
    const char* selected;
    const char* message;  // "" for nothing about the Tab
  } const lines[] = {
      {"1 `p2`", "p2", ""},
      {"1 `zz`", "p2", "Did not find page <zz> in Tab "},
      {"1 `p1`", "p1", ""},
  };
  selects().clear();
  for (const Played& p : lines) {
    SCOPED_TRACE(p.names);
    const std::string line = "~ Select `" + device + "` `t` " + p.names + "\n";
    const std::u16string wide(line.begin(), line.end());
    zvt::CaptureStd capture(2);
    _ui_trail_replay_line(wide.c_str());
    pump();
    const std::string said = capture.text();
    EXPECT_EQ(selected(t), p.selected);
    if (*p.message != 0)
      EXPECT_NE(said.find(p.message), std::string::npos) << said;
    else
      EXPECT_EQ(said.find("Tab"), std::string::npos) << said;
  }
  // The player delivers a line's action even when its data was refused,
  // as for every class: the refused line's Select sees p2 still.
  EXPECT_EQ(selects(), (Names{"p2", "p2", "p1"}));
}

}  // namespace
}  // namespace tab_tests

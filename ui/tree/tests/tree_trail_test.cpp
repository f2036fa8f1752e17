// The Tree in trails: an expansion, a click, a check box and a sash move
// recorded by the recorder into a trail file come back through the player
// and the event loop; lines that hold other values than the Tree's form, or
// name items and columns the Tree has not, are refused and change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/tempdir.h"
#include "tree_ops_test.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/relations.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"

namespace tree_trail_tests {
namespace {

using Mode = zvt::UiMode;
constexpr int kRow = 20;

int* g_loop_word = nullptr;
// The end of the trail ends the loop.
void* trail_ended(void*, void*) {
  if (g_loop_word != nullptr) *g_loop_word = -1;
  return nullptr;
}

class TreeTrail : public tree_ops_tests::TreeOps {
 public:
  void SetUp() override {
    // Lines other suites' actions left waiting for a trail file would
    // open this one.
    _ui_trail_reset();
    TreeOps::SetUp();
    ASSERT_EQ(_ui_krn_global_add_action(UI_TrailEnd_Action, trail_ended, nullptr, nullptr), 0);
  }
  void TearDown() override {
    _ui_krn_global_remove_action(UI_TrailEnd_Action, trail_ended);
    _ui_trail_reset();
    tc_close_input();
    TreeOps::TearDown();
  }
  /// A Tree of r with a, b and c (d under c, c closed), check boxes on,
  /// a column "k", rows of 20 pixels as a layout places them.
  void build() {
    t_ = tree("(t.ListType 2) (t.AutoOpen 1) (t.SelectionPolicy 1)");
    ASSERT_NE(t_, DB_HANDLE_ERROR);
    ASSERT_EQ(insert(nullptr, "r", nullptr), 0) << said_;
    ASSERT_EQ(op(UI_item_modify_Op, "r", UI_expanded_Attr, 1, 0), 0) << said_;
    for (const char* n : {"a", "b", "c"}) ASSERT_EQ(insert(nullptr, n, "r", 0), 0) << said_;
    ASSERT_EQ(insert(nullptr, "d", "c", 0), 0) << said_;
    ASSERT_EQ(op(UI_item_modify_Op, "b", UI_check_visible_Attr, 1, UI_check_sensitive_Attr, 1, 0), 0) << said_;
    const char* column[] = {"k"};
    ASSERT_EQ(op(UI_insert_columns_Op, nullptr, 1, column, 0), 0) << said_;
    g_ = data(t_)->graph;
    g_->check_mode = 1;
    g_->check_width = 16;
    device_ = db_key_name(_ui_krn_get_device(t_));
    place();
  }
  void place() {
    int y = 0;
    for (uiGraphNode* n = data(t_)->root; n != nullptr; n = _ui_graph_next_visible_node(n)) {
      n->x = n->new_x = 10;
      n->y = n->new_y = y;
      n->width = 100;
      n->height = kRow;
      y += kRow;
    }
    g_->window_height = 5 * kRow;
  }
  void press(int x, const char* name) {
    int out = 0;
    _ui_graph_process_select_action(g_, nullptr, nullptr, x, node(name)->y + kRow / 2, 0, 86, &out);
    zvt::pump();
  }
  bool expanded(const char* name) { return (node(name)->flags & UI_GNODE_EXPANDED) != 0; }
  bool checked(const char* name) { return (node(name)->flags & UI_GNODE_CHECKED) != 0; }
  int sash() {
    int percent = 0;
    EXPECT_EQ(_ui_krn_class_inquire(t_, UI_sash_position_Attr, &percent, 0), 0);
    return percent;
  }
  /// One line played outside the input trail; what was said.
  std::string replay(const std::string& line) {
    const std::string text = line + "\n";
    const std::u16string wide(text.begin(), text.end());
    zvt::CaptureStd capture(2);
    _ui_trail_replay_line(wide.c_str());
    zvt::pump();
    return capture.text();
  }
  std::string line(const char* action, const char* data) {
    return std::string("~ ") + action + " `" + device_ + "` `t` " + data;
  }

  uiGraphTop* g_ = nullptr;
  std::string device_;
};

TEST_P(TreeTrail, ARecordedSessionPlaysBackToTheSameTree) {
  build();
  zvt::TempDir dir;
  const std::string file = dir.path() + "/tree.trail";
  ASSERT_EQ(_ui_trail_set_output_file(file.c_str()), 0);
  _ui_trail_start_output(u"app");
  // Right on the closed c opens it; a click selects a; a click on b's box
  // checks it; the sash moves.
  _ui_graph_set_active_node(g_, node("c"), 0, 0);
  ASSERT_EQ(op(UI_insert_key_Op, 5 << 16), 0) << said_;
  zvt::pump();
  place();
  press(50, "a");
  press(node("b")->x + 2, "b");
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_sash_position_Attr, 70, 0), 0);
  ASSERT_EQ(_ui_krn_push_action(t_, UI_Move_Action, 1, 0), 0);
  zvt::pump();
  tc_close_output();
  ASSERT_TRUE(expanded("c"));
  ASSERT_EQ(selected(), std::vector<std::string>{"a"});
  ASSERT_TRUE(checked("b"));
  const std::string recorded = zvt::file_bytes(file);
  for (const char* action : {"Expand", "Select", "Update", "Move"})
    EXPECT_NE(recorded.find(std::string("~ ") + action + " `" + device_ + "` `t`"), std::string::npos)
        << action << "\n" << recorded;

  // Back to the start, then the file played through the event loop.
  ASSERT_EQ(op(UI_item_modify_Op, "c", UI_expanded_Attr, 0, 0), 0) << said_;
  ASSERT_EQ(op(UI_item_modify_Op, "b", UI_set_Attr, 0, 0), 0) << said_;
  const char* none[] = {"b"};
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_selected_names_Attr, 1, none, 0), 0);
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_sash_position_Attr, 30, 0), 0);
  ASSERT_EQ(sash(), 30);
  ASSERT_FALSE(expanded("c"));
  ASSERT_FALSE(checked("b"));
  std::string err;
  {
    zvt::CaptureStd echo(1);  // the lines played are echoed without graphics
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_trail_set_input_file(file.c_str()), 0);
    int word = 0;
    g_loop_word = &word;
    _ui_krn_event_loop(0, &word);
    g_loop_word = nullptr;
    err = capture.text();
  }
  EXPECT_TRUE(expanded("c")) << recorded << err;
  EXPECT_EQ(selected(), std::vector<std::string>{"a"}) << recorded << err;
  EXPECT_TRUE(checked("b")) << recorded << err;
  EXPECT_EQ(sash(), 70) << recorded << err;
}

TEST_P(TreeTrail, MalformedLinesAreRefusedAndChangeNothing) {
  build();
  const char* first[] = {"a"};
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_selected_names_Attr, 1, first, 0), 0);
  const int sash_before = sash();
  struct Case {
    const char* action;
    const char* data;
    const char* message;
  } const cases[] = {
      {"Select", "1 `zz`", "does not contain an item named zz"},
      {"Select", "3 `b` `c`", "Error reading value of type <259>"},
      {"Select", "`b`", "Error reading value of type <259>"},
      {"Select", "1 `b` `x`", "Error reading value of type <1>"},
      {"Expand", "`zz`", "does not contain an item named zz"},
      {"Update", "`b` `on`", "Error reading value of type <1>"},
      {"Expand", "", "Error reading value of type <3>"},
      {"Update", "`b`", "Error reading value of type <1>"},
      {"Update", "`zz` 1", "does not contain an item named zz"},
      {"Move", "`wide`", "Error reading value of type <1>"},
      {"Drag", "`zz`", "does not contain an item named zz"},
      {"DragOver", "2 500 500 `zz` 0", "does not contain an item named zz"},
      {"Drop", "1 5 `a` 0", "Error reading value of type <257>"},
      {"RButtonArm", "`a` 1 `nocolumn`", "does not contain a column named nocolumn"},
      {"RButtonArm", "`zz`", "does not contain an item named zz"},
      {"Trigger", "`zz`", "does not contain an item named zz"},
      {"Key", "`x`", "Error reading value of type <257>"},
      {"HTMLEnter", "`a` `` `id`", "Error reading value of type <3>"},
      {"HTMLActivate", "`a` `nocolumn` `id` `go`", "does not contain a column named nocolumn"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.action) + " " + k.data);
    const std::string said = replay(line(k.action, k.data));
    EXPECT_NE(said.find(k.message), std::string::npos) << said;
    EXPECT_EQ(selected(), std::vector<std::string>{"a"});
    EXPECT_FALSE(expanded("c"));
    EXPECT_FALSE(checked("b"));
    EXPECT_EQ(sash(), sash_before);
  }
  // Well-formed lines of the same actions are taken.
  EXPECT_EQ(replay(line("Expand", "`c`")).find("Error"), std::string::npos);
  EXPECT_TRUE(expanded("c"));
  place();
  replay(line("Select", "1 `b`"));
  EXPECT_EQ(selected(), std::vector<std::string>{"b"});
  replay(line("HTMLEnter", "`a` `k` `id7` `go`"));
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(t_, UI_htmlid_Attr)), "id7");
  char* item = nullptr;
  char* column = nullptr;
  ASSERT_EQ(_ui_krn_class_do_operation(t_, UI_get_last_entered_cell_Op, &item, &column), 0);
  EXPECT_STREQ(item, "a");
  EXPECT_STREQ(column, "k");
  freemem(item);
  freemem(column);
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeTrail, ::testing::Values(Mode::none));

}  // namespace
}  // namespace tree_trail_tests

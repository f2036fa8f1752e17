// The List as a file chooser uses it, in a dialog beside a button: file
// paths as names, descriptions as labels; a click selects, a double click
// activates, the button deselects all; judged from the selected rows'
// background in the window's pixels. Then pictures of four kinds of List
// kept as PNG files, read back by an outside decoder.
#include "list_fixture.h"
#include "plat/wm_input.h"
#include "png_probe.h"
#include "testkit/child.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"

namespace list_tests {
namespace {

// Drives a List with injected mouse and key events and checks it in two ways: by the lines its
// callbacks add to one shared log, and by the colour of pixels in its rows. The row helpers work
// in coordinates counted from the List's own corner, which chooser_point turns into screen
// positions for the clicks. The picture test gathers a file, a probe point and an expected colour
// per List while it loops, then hands the whole batch to one Python process and compares its
// answer.
constexpr int kChooserSelect = 3, kChooserActivate = 4, kSelectionColour = 26;

// One log for the whole process, so lines outlive a test; a test clears it before it registers
// note_action.
std::vector<std::string>& said_by_list() {
  static std::vector<std::string> s;
  return s;
}
// The names are read while the callback runs, so a line records the selection at that moment, such
// as "Select /srv/a/user.cfg". An action other than 3 is written as "Activate".
void note_action(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  std::string line = reinterpret_cast<intptr_t>(action) == kChooserSelect ? "Select" : "Activate";
  for (const std::string& name : ListTest::strings(c, UI_selected_names_Attr)) line += " " + name;
  said_by_list().push_back(line);
}
// The application's "Deselect all": the List's selection emptied.
void deselect_all(void* data, void* /*action*/) {
  // The handle is the List's, handed over when the callback was added to the button; the button
  // itself is not needed here.
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  _ui_krn_class_modify(c, UI_selected_names_Attr, 0, nullptr, 0);
}

// The queue is pumped after each step, so the move, the press and the release are each handled
// before the next one is injected.
void click_screen(POINT at) {
  zvt::CaptureStd quiet(2);
  plat::inject_mouse_move(at.x, at.y);
  pump();
  plat::inject_button(VK_LBUTTON, true);
  pump();
  plat::inject_button(VK_LBUTTON, false);
  pump();
}

int middle_of_row(DBHandle l, int i) {
  // With a top border of 1, a header of 20 and cells of 18, row 2 gives 1 + 20 + 36 + 9 = 66. No
  // scroll position enters the sum, so it holds only while the List shows its first row at the
  // top.
  return ListTest::get(l, UI_top_decor_dim_Attr) + ListTest::get(l, kHeaderHeight) +
         i * ListTest::get(l, kCellHeight) + ListTest::get(l, kCellHeight) / 2;
}
POINT chooser_point(DBHandle l, int x, int y) {
  POINT corner{};
  shown_in(l, &corner);
  return POINT{corner.x + x, corner.y + y};
}
// The right edge of the rows, left of a shown vertical bar.
int right_of_rows(DBHandle l) {
  // The bar's handle is tested before its visibility is asked. A List 200 wide with a right border
  // of 1 and a shown bar of 17 gives 182; with the bar hidden, 199.
  const DBHandle bar = _ui_krn_get_sub_component(l, 1);
  const bool bar_shown = bar != DB_HANDLE_ERROR && ListTest::get(bar, UI_visible_Attr) != 0;
  return ListTest::get(l, UI_width_Attr) - ListTest::get(l, UI_right_decor_dim_Attr) -
         (bar_shown ? ListTest::get(bar, UI_width_Attr) : 0);
}

// Which rows show the selection's background right of their labels.
std::vector<int> selected_rows(DBHandle l, int rows) {
  const Picture p = snap(l);
  // Three pixels in from the right edge, the probe meets background as long as the labels are
  // short; a label reaching that far could hide a selected row.
  const int x = right_of_rows(l) - 3;
  std::vector<int> out;
  for (int i = 0; i < rows; ++i)
    if (p.at(x, middle_of_row(l, i)) == rgb_of(kSelectionColour)) out.push_back(i);
  return out;
}

TEST_F(ListTest, AChooserSelectsActivatesAndDeselectsAll) {
  std::string messages;
  const DBHandle d = dialog(
      "(List l) (PushButton none)", "(Rows 1 1) (Cols 1) l none",
      "(l.Names \"/srv/a/site.cfg\" \"/srv/a/user.cfg\" \"/srv/b/test.cfg\" \"/srv/b/old.cfg\") "
      "(l.Labels \"Site settings\" \"User settings\" \"Test settings\" \"Old settings\") "
      "(l.SelectionPolicy 4) (l.SelectionVisible 1) (l.VisibleRows 5) "
      "(none.Label \"Deselect all\")",
      &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  const DBHandle l = find(d, "l"), none = find(d, "none");
  ASSERT_NE(none, DB_HANDLE_ERROR);
  said_by_list().clear();
  for (int action : {kChooserSelect, kChooserActivate})
    _ui_krn_add_action_callback(l, action, note_action,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(l)),
                                reinterpret_cast<void*>(static_cast<intptr_t>(action)));
  _ui_krn_add_action_callback(none, kChooserActivate, deselect_all,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(l)), nullptr);
  const int x = get(l, UI_width_Attr) / 2;
  click_screen(chooser_point(l, x, middle_of_row(l, 1)));
  EXPECT_EQ(selected_rows(l, 4), std::vector<int>{1});
  // Waiting just past the double-click time keeps the next click from being paired with this one.
  wait_ms(_ui_get_double_click_time() + 1);
  click_screen(chooser_point(l, x, middle_of_row(l, 2)));
  // A short gap on the same spot makes the two clicks a double click. The log then holds one
  // Select for this row, followed by Activate, and no second Select.
  wait_ms(40);
  click_screen(chooser_point(l, x, middle_of_row(l, 2)));
  EXPECT_EQ(said_by_list(),
            (std::vector<std::string>{"Select /srv/a/user.cfg", "Select /srv/b/test.cfg",
                                      "Activate /srv/b/test.cfg"}));
  EXPECT_EQ(selected_rows(l, 4), std::vector<int>{2});
  // Ctrl adds a row; the button empties the selection.
  wait_ms(_ui_get_double_click_time() + 1);
  {
    // The key goes down before the click and up after it, so the click arrives with Ctrl held. The
    // braces end this capture before click_screen starts its own.
    zvt::CaptureStd quiet(2);
    plat::inject_key(VK_CONTROL, true);
    pump();
  }
  click_screen(chooser_point(l, x, middle_of_row(l, 0)));
  {
    zvt::CaptureStd quiet(2);
    plat::inject_key(VK_CONTROL, false);
    pump();
  }
  EXPECT_EQ(selected_rows(l, 4), (std::vector<int>{0, 2}));
  // Subtracting the List's position turns the button's middle into List coordinates, since
  // chooser_point adds the List's corner again. With both at x 10 and a button 80 wide, x is 10 -
  // 10 + 40 = 40.
  click_screen(
      chooser_point(l, get(none, UI_x_Attr) - get(l, UI_x_Attr) + get(none, UI_width_Attr) / 2,
                    get(none, UI_y_Attr) - get(l, UI_y_Attr) + get(none, UI_height_Attr) / 2));
  // The attribute and the pixels are checked separately: the first shows that the selection is
  // empty, the second that the rows were painted again.
  EXPECT_EQ(strings(l, UI_selected_names_Attr), std::vector<std::string>{});
  EXPECT_EQ(selected_rows(l, 4), std::vector<int>{});
}

TEST_F(ListTest, PicturesOfFourKindsOfListReadBackAsPng) {
  struct Kind {
    const char* name;
    std::string resources;
  };
  const std::string names = "(l.Names " + texts({"a", "b", "c", "d"}) + ") ";
  const Kind kinds[] = {
      {"plain", names + "(l.Labels " + texts({"Alpha", "Beta", "Gamma", "Delta"}) + ")"},
      {"columns", names + "(l.Labels " + texts({"a\t1 KB", "b\t2 KB", "c\t3 KB", "d\t4 KB"}) +
                      ") (l.ListType 1) (l.ColumnLabel \"Name\tSize\") (l.TabStops 10)"},
      {"sorted_checks", names + "(l.Labels " + texts({"a\t1", "b\t2", "c\t3", "d\t4"}) +
                            ") (l.ListType 3) (l.ColumnLabel \"Name\tSize\") (l.TabStops 10)"},
      {"grouped", names + "(l.Labels " + texts({"Alpha", "Beta", "Gamma", "Delta"}) +
                      ") (l.GroupNames " + texts({"g", "h"}) + ") (l.GroupLabels " +
                      texts({"First", "Second"}) + ") (l.GroupItems " + texts({"a", "c"}) +
                      ") (l.GroupStates 1 0)"},
  };
  // The prefix keeps the pictures of the two drawing modes apart, so one run does not overwrite
  // the other's files.
  const std::string mode = _ui_sysdep_index() == 4 ? "views_" : "windows_";
  // The script is followed by one argument per picture; args and want grow together in the loop,
  // because the output is compared line by line in that order.
  std::vector<std::string> args = {"python3", "-c", textcomp_tests::kPngProbe};
  std::vector<std::string> want;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    const DBHandle l =
        list(k.resources + " (l.SelectionPolicy 1) (l.SelectionVisible 1) (l.VisibleRows 6)");
    ASSERT_NE(l, DB_HANDLE_ERROR);
    const std::string kind = k.name;
    std::string said;
    if (kind == "sorted_checks") {
      ASSERT_EQ(_ui_krn_do_operation(l, UI_column_index_modify_Op, 1, UI_sort_arrow_Attr, 1, 0), 0);
      // The array is passed as an address in a word; being static, it stays valid after the call.
      static const int kStates[] = {1, 0, 1, 0};
      ASSERT_EQ(modify(l, {UI_item_states_Attr, 4, word(kStates)}, &said), 0) << said;
    }
    static const char* const kPicked[] = {"b"};
    ASSERT_EQ(modify(l, {UI_selected_names_Attr, 1, word(kPicked)}, &said), 0) << said;
    // snap pumps the messages first, so the changes above are painted before the PNG is written
    // from the same window.
    const Picture p = snap(l);
    const std::string file = std::string(ZV_SNAP_DIR) + "/list_" + mode + k.name + ".png";
    POINT corner{};
    const HWND top = GetAncestor(shown_in(l, &corner), GA_ROOT);
    ASSERT_TRUE(plat::snapshot_png(top, false, file.c_str())) << file;
    // The probe: the selected row's background, right of its label.
    const int x = p.origin.x + right_of_rows(l) - 3;
    // Item b is the second row, below the first heading when grouped.
    constexpr int kGroupHeight = 585;
    // For "grouped", an origin of 30, a border of 1, no header, a heading of 20 and cells of 18
    // give 30 + 1 + 0 + 20 + 18 + 9 = 78, the middle of item b.
    const int y = p.origin.y + get(l, UI_top_decor_dim_Attr) + get(l, kHeaderHeight) +
                  (kind == "grouped" ? get(l, kGroupHeight) : 0) + get(l, kCellHeight) +
                  get(l, kCellHeight) / 2;
    args.push_back(file + "," + std::to_string(x) + "," + std::to_string(y));
    // The mask drops the top byte, so the text is six digits and its end mark, which fits in eight
    // bytes.
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06x",
                  p.px.argb[static_cast<size_t>(y * p.px.width + x)] & 0xFFFFFF);
    char selection[8];
    std::snprintf(selection, sizeof selection, "%06x", rgb_of(kSelectionColour));
    // Without this check, a probe that missed the selected row would still pass, as the decoder
    // would report the same wrong pixel.
    EXPECT_STREQ(colour, selection);
    want.push_back(std::to_string(p.px.width) + " " + std::to_string(p.px.height) + " " + colour);
  }
  const zvt::ChildResult decoded = zvt::run_child(args);
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  std::string expected;
  for (const std::string& line : want) expected += line + "\n";
  EXPECT_EQ(decoded.out, expected);
}

}  // namespace
}  // namespace list_tests

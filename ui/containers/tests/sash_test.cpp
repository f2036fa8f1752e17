// The Sash's geometry made from resource texts: its size from its two
// children, the bar kept as a percentage and in pixels, the children's
// cells as the window system holds them, a hidden child, the swapped
// children and the changes batched while drawing is off.
#include <iterator>
#include <vector>

#include "sash_fixture.h"
#include "uikernel/action_list.h"
#include "uikernel/action_ids.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace sash_tests {
namespace {

struct LayoutCase {
  const char* what;
  const char* resources;
  int width;                    // the sash placed at this width
  int first, bar_at, bar_width;  // the first child's width, the bar
  int second_x, second;         // the second child's place and width
  int percent;                  // SashPosition inquired afterwards
};

TEST_P(SashTest, TheBarSharesTheSpaceByGravity) {
  const LayoutCase cases[] = {
      // The bar's own width, 6, where the style gives it; at the preferred
      // width each child gets its own.
      {"preferred", "(.Decorated 1)", 156, 100, 100, 6, 106, 50, 67},
      {"centre", "(.Decorated 1)", 256, 167, 167, 6, 173, 83, 67},
      {"near side", "(.Decorated 1) (.Gravity 1)", 256, 100, 100, 6, 106, 150, 36},
      {"far side", "(.Decorated 1) (.Gravity 3)", 256, 200, 200, 6, 206, 50, 82},
  };
  // Shown, the plain bar takes the default style's width for it, 4.
  const LayoutCase plain = {"plain bar", "", 154, 100, 100, 4, 104, 50, 67};
  std::vector<LayoutCase> all(std::begin(cases), std::end(cases));
  if (windowed()) all.push_back(plain);
  for (const LayoutCase& t : all) {
    SCOPED_TRACE(t.what);
    const DBHandle s = sash(t.resources);
    ASSERT_NE(s, DB_HANDLE_ERROR);
    const int bar = t.bar_width;
    // Computed from the children: preferred 150 + bar, minimum 30 + bar;
    // the first child's 80 of 120 pixels of slack is 66 percent.
    EXPECT_EQ(get(s, UI_width_Attr), 150 + bar);
    EXPECT_EQ(get(s, UI_min_width_Attr), 30 + bar);
    EXPECT_EQ(get(s, UI_sash_width_Attr), bar);
    // Laid out by the dialog at its preferred width: the percentage is
    // computed (the mark set), the application sees it without the mark.
    EXPECT_EQ(get(s, UI_sash_position_Attr), 67 | 0x80);
    EXPECT_EQ(position(s), 67);
    EXPECT_EQ(get(s, UI_fine_sash_position_Attr), 80);
    EXPECT_EQ(get(s, UI_fine_sash_width_Attr), 120);
    place(s, 150 + bar, 40);
    if (t.width != 150 + bar) place(s, t.width, 40);
    EXPECT_EQ(rect_of(a_), (Rect{0, 0, t.first, 40}));
    EXPECT_EQ(rect_of(b_), (Rect{t.second_x, 0, t.second, 40}));
    EXPECT_EQ(get(s, UI_fine_sash_offset_Attr), t.bar_at);
    EXPECT_EQ(position(s), t.percent);
  }
}

// Sized before anything placed it: the percentage from the first child's
// slack, 80 of 120 pixels.
TEST_P(SashTest, TheFirstSizeComputesThePositionFromTheChildren) {
  const std::string text =
      "(Dialog sized (Components (SashLayout sized_s)) (Resources (.Layout (Grid (Rows 1) (Cols 1) "
      "sized_s))))\n(Sash sized_s (Components (NakedWindow a) "
      "(NakedWindow b)) (Resources (.Decorated 1) (a.NakedWidth 100) (a.NakedMinWidth 20) "
      "(a.NakedHeight 40) (b.NakedWidth 50) (b.NakedMinWidth 10) (b.NakedHeight 40)))\n";
  const DBHandle d = _ui_mgr_create_device_from_string("sized", "sized.res", text.c_str(), 0);
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle s = find(d, "sized_s");
  for (const char* name : {"a", "b"}) ASSERT_EQ(_ui_krn_manage(find(s, name)), 1) << name;
  int size[2] = {0, 0}, minimum[2] = {0, 0};
  ASSERT_EQ(_ui_krn_get_size(s, size, minimum), 0);
  EXPECT_EQ(size[0], 156);
  EXPECT_EQ(size[1], 40);
  EXPECT_EQ(minimum[0], 36);
  EXPECT_EQ(get(s, UI_sash_position_Attr), 66 | 0x80);
  EXPECT_EQ(position(s), 66);
  EXPECT_EQ(get(s, UI_fine_sash_position_Attr), 80);
  EXPECT_EQ(get(s, UI_fine_sash_width_Attr), 120);
  _ui_krn_destroy_tree(d);
}

TEST_P(SashTest, AHiddenChildLeavesTheWholeSashToTheOther) {
  struct Case {
    const char* hidden;
    int offset;  // the bar's place
  } const cases[] = {{"(b.Visible 0)", 200}, {"(a.Visible 0)", 0}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.hidden);
    const DBHandle s = sash("", t.hidden);
    ASSERT_NE(s, DB_HANDLE_ERROR);
    place(s, 200, 40);
    const DBHandle shown = get(a_, UI_visible_Attr) != 0 ? a_ : b_;
    EXPECT_EQ(rect_of(shown), (Rect{0, 0, 200, 40}));
    EXPECT_EQ(get(s, UI_fine_sash_offset_Attr), t.offset);
  }
}

TEST_P(SashTest, SwappingTheChildrenMirrorsThePositionAndGravity) {
  const DBHandle s = sash("(.SashPosition 30) (.Gravity 1)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  const int bar = get(s, UI_sash_width_Attr);
  place(s, 150 + bar, 40);
  EXPECT_EQ(position(s), 30);
  EXPECT_EQ(_ui_krn_do_operation(s, UI_swap_children_Op), 0);
  EXPECT_EQ(position(s), 70);
  EXPECT_EQ(get(s, UI_gravity_Attr), 3);
  EXPECT_EQ(db_first_subkey(s), b_) << "the second child comes first";
  // b now on the left: 10 + 70% of the 120 pixels of slack.
  EXPECT_EQ(rect_of(b_), (Rect{0, 0, 94, 40}));
  EXPECT_EQ(rect_of(a_), (Rect{94 + bar, 0, 56, 40}));
}

TEST_P(SashTest, APositionSetFromOutsidePlacesTheBarAtThatShareOfTheRange) {
  const DBHandle s = sash("(.Decorated 1)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  place(s, 156, 40);
  // A quarter of the 120 pixels of slack beyond the first child's 20.
  EXPECT_EQ(modify(s, UI_sash_position_Attr, 25), "");
  EXPECT_EQ(get(s, UI_fine_sash_position_Attr), 30);
  EXPECT_EQ(rect_of(a_), (Rect{0, 0, 50, 40}));
  EXPECT_EQ(rect_of(b_), (Rect{56, 0, 100, 40}));
  EXPECT_EQ(position(s), 25);
  // Each child asked back to its initial length: the first its 100, then
  // the second its 50.
  EXPECT_EQ(_ui_krn_do_operation(s, UI_move_sash_to_child_Op, 0), 0);
  EXPECT_EQ(rect_of(a_), (Rect{0, 0, 100, 40}));
  EXPECT_EQ(modify(s, UI_sash_position_Attr, 25), "");
  EXPECT_EQ(_ui_krn_do_operation(s, UI_move_sash_to_child_Op, 1), 0);
  EXPECT_EQ(rect_of(b_), (Rect{106, 0, 50, 40}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(_ui_krn_do_operation(s, UI_move_sash_to_child_Op, 2), -1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("MoveSashToChild: Invalid child"), std::string::npos) << said;
}

// Children at their minimums leave no slack: the bar stands where Gravity
// says, at the end of the range for the far side.
TEST_P(SashTest, WithoutSlackGravityPicksTheEnd) {
  struct Case {
    const char* gravity;
    int percent;
  } const cases[] = {{"(.Gravity 3)", 100}, {"(.Gravity 9)", 100}, {"(.Gravity 5)", 0}, {"(.Gravity 1)", 0}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.gravity);
    const DBHandle s = sash(t.gravity, "(a.NakedWidth 20) (b.NakedWidth 10)");
    ASSERT_NE(s, DB_HANDLE_ERROR);
    EXPECT_EQ(position(s), t.percent);
    EXPECT_EQ(get(s, UI_fine_sash_width_Attr), 0);
  }
}

TEST_P(SashTest, TurningTheSashStacksTheChildren) {
  const DBHandle s = sash("(.Decorated 1)", "(a.NakedMinHeight 20) (b.NakedMinHeight 10)");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  EXPECT_EQ(modify(s, UI_orientation_Attr, 1), "");
  pump();
  // One above the other across the whole width, the bar between them.
  const Rect whole = rect_of(s), first = rect_of(a_), second = rect_of(b_);
  const int bar = get(s, UI_sash_width_Attr);
  EXPECT_EQ(get(s, UI_fine_sash_offset_Attr), first.h);
  EXPECT_EQ(first, (Rect{0, 0, whole.w, first.h}));
  EXPECT_EQ(second, (Rect{0, first.h + bar, whole.w, whole.h - first.h - bar}));
  EXPECT_GE(first.h, 20);
  EXPECT_GE(second.h, 10);
  EXPECT_EQ(get(s, UI_min_height_Attr), 20 + bar + 10);
}

int g_resized = 0;
void count_resize(void*, void*) { ++g_resized; }

TEST_P(SashTest, ChangesWhileDrawingIsOffAreLaidOutOnceItIsOn) {
  const DBHandle s = sash("");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  place(s, 154, 40);
  for (DBHandle child : {a_, b_})
    ASSERT_EQ(_ui_krn_add_action_callback(child, UI_Resize_Action, count_resize, nullptr, nullptr), 0);
  g_resized = 0;
  EXPECT_EQ(modify(s, UI_redraw_Attr, 0), "");
  EXPECT_EQ(modify(a_, UI_naked_width_Attr, 120), "");
  EXPECT_EQ(modify(b_, UI_naked_width_Attr, 70), "");
  pump();
  EXPECT_EQ(g_resized, 0) << "nothing laid out while drawing is off";
  EXPECT_EQ(get(s, UI_width_Attr), 154);
  EXPECT_EQ(modify(s, UI_redraw_Attr, 1), "");
  pump();
  EXPECT_EQ(g_resized, 2) << "each child laid out once";
  EXPECT_EQ(get(a_, UI_x_Attr), 0);
  EXPECT_EQ(get(b_, UI_x_Attr) + get(b_, UI_width_Attr), get(s, UI_width_Attr));
}

TEST_P(SashTest, AThirdChildIsRefused) {
  const DBHandle s = sash("");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  std::string said;
  {
    testing::internal::CaptureStderr();
    EXPECT_EQ(_ui_krn_do_operation(s, UI_add_component_Op, "c", "NakedWindow", 0), -1);
    said = testing::internal::GetCapturedStderr();
  }
  EXPECT_NE(said.find("Sash AddComponent: Sash <"), std::string::npos) << said;
  EXPECT_NE(said.find("> can only have 2 children"), std::string::npos) << said;
  EXPECT_EQ(find(s, "c"), DB_HANDLE_ERROR);
}

// With RememberSize the size a sash had when its dialog went away is kept
// in the resource it came from: the next dialog made from that resource
// starts the sash at that size. Without it the resource stays as it was.
TEST_P(SashTest, RememberSizeStartsTheNextDialogsSashAtTheLastSize) {
  struct Case {
    const char* resources;
    bool remembers;
  } const cases[] = {{"(.RememberSize 1)", true}, {"", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.resources);
    const DBHandle s = sash(k.resources);
    ASSERT_NE(s, DB_HANDLE_ERROR);
    place(s, 181, 47);
    const std::string dialog_name = db_key_name(_ui_krn_get_device(s));
    const std::string sash_name = db_key_name(s);
    const int minimum[2] = {get(s, UI_min_width_Attr), get(s, UI_min_height_Attr)};
    const auto resource = static_cast<DBHandle>(get(s, UI_resource_id_Attr));
    ASSERT_EQ(db_key_is_valid(resource), 1);
    _ui_mgr_unmanage(dialog_name.c_str());
    EXPECT_EQ(get(resource, UI_init_width_Attr) == 181 && get(resource, UI_init_height_Attr) == 47, k.remembers);
    if (k.remembers) {
      EXPECT_EQ(get(resource, UI_min_width_Attr), minimum[0]);
      EXPECT_EQ(get(resource, UI_min_height_Attr), minimum[1]);
    }
    const std::string again = dialog_name + "again";
    const DBHandle d = _ui_mgr_create_device(again.c_str(), (dialog_name + ".res").c_str(), 0, nullptr);
    ASSERT_NE(d, DB_HANDLE_ERROR);
    const DBHandle next = find(d, sash_name.c_str());
    ASSERT_NE(next, DB_HANDLE_ERROR);
    int size[2] = {0, 0}, least[2] = {0, 0};
    ASSERT_EQ(_ui_krn_get_size(next, size, least), 0);
    EXPECT_EQ(size[0] == 181 && size[1] == 47, k.remembers) << size[0] << " x " << size[1];
    _ui_krn_destroy_tree(d);
  }
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, SashTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, SashTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, SashTest, ::testing::Values(Mode::views));

}  // namespace
}  // namespace sash_tests

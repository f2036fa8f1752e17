// The Label: its named entries and their selection, its size over all
// entries, its refit when its text changes, and what it asks the caption
// services to lay out and draw.
#include "comp_common.h"
#include "comp_fixture.h"
#include "uikernel/attr_ids.h"

namespace comp_tests {
namespace {

using LabelTest = CompTest;

// The text is copied into a string, so a comparison goes by content and keeps its value when the
// attribute changes later. The retrieved pointer must not be null, since the string constructor
// reads through it up to the terminating zero.
std::u16string label_of(DBHandle c) { return static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, kLabelText)); }
// The retrieve's return value is tested, not the pointer: unless it is exactly 1 the result is an
// empty string, which differs from the names the tests expect, so a missing or a multiple
// selection fails the comparison.
std::string selected_of(DBHandle c) {
  void* names = nullptr;
  return _ui_attr_retrieve(c, kSelectedNames, &names) == 1 ? static_cast<char**>(names)[0] : "";
}

TEST_P(LabelTest, EntriesSelectOneNameAndShowItsText) {
  const DBHandle l = add(layout_, "l", "Label");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const char* names[] = {"one", "two", "three"};
  const char16_t* texts[] = {u"One", u"Second", u"Third"};
  // Names goes in before Labels because the length of Labels is checked against it; three names
  // allow the three texts set below.
  ASSERT_EQ(_ui_krn_modify(l, kNames, 3, names, 0), 0);
  EXPECT_EQ(selected_of(l), "one") << "the first name is selected";
  ASSERT_EQ(_ui_krn_modify(l, kLabels, 3, texts, 0), 0);
  EXPECT_EQ(label_of(l), u"One");
  const char* second[] = {"two"};
  // The selection is given by name and the text follows by position: "two" is entry 1 of Names, so
  // entry 1 of Labels, "Second", becomes the Label's text.
  ASSERT_EQ(_ui_krn_modify(l, kSelectedNames, 1, second, 0), 0);
  EXPECT_EQ(label_of(l), u"Second");

  struct Row {
    int id;
    int count;
    const void* value;
    const char* message;
  } const refused[] = {
      {kSelectedNames, 2, names, "Attempt to select 2 labels(s) in Label: l@dlg (single select only)"},
      {kSelectedNames, 1, std::array<const char*, 1>{"four"}.data(),
       "Attempt to select non-existent entry: four, in Label: l@dlg"},
      // The kernel checks the dependent count before the class does.
      {kLabels, 2, texts, "Array count mismatch for attribute: Labels, against attribute: Names, for component: l@dlg"},
  };
  // The loop starts with "two" selected and three Labels in place, so a refused change that had
  // been applied in part would show in the two checks after the message.
  for (const Row& row : refused) {
    const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_modify(l, row.id, row.count, row.value, 0), -1); });
    EXPECT_NE(err.find(row.message), std::string::npos) << err;
    EXPECT_EQ(selected_of(l), "two") << "the selection stays";
    EXPECT_EQ(_ui_attr_count(l, kLabels), 3) << "Labels stays";
  }
}

// The size comes from the widest of the entries and not from the selected one, so a change of
// selection does not move the components around the Label. With "short" selected its own text "ab"
// would need 2 * 7 = 14 pixels, yet the Label still asks for 6 * 7 = 42, the width of "abcdef".
TEST_P(LabelTest, TheWidestEntryFixesTheSize) {
  const DBHandle l = add(layout_, "l", "Label");
  const char* names[] = {"short", "long"};
  const char16_t* texts[] = {u"ab", u"abcdef"};
  ASSERT_EQ(_ui_krn_modify(l, kNames, 2, names, kLabels, 2, texts, 0), 0);
  for (const char* pick : {"short", "long"}) {
    const char* one[] = {pick};
    ASSERT_EQ(_ui_krn_modify(l, kSelectedNames, 1, one, 0), 0);
    int size[2] = {}, minimum[2] = {};
    ASSERT_EQ(_ui_krn_get_size(l, size, minimum), 0);
    EXPECT_EQ(size[0], 42) << pick << ": six characters of 7 pixels";
    EXPECT_EQ(size[1], 10);
    // The minimum is as wide as the preferred size, so a Layout short of space gets no leave from
    // the Label to cut its text.
    EXPECT_EQ(minimum[0], 42);
  }
}

// Two Labels that differ in nothing but Resizeable share a row. A longer text on the first must
// change neither its own width nor the Layout's; the same text on the second must change both.
TEST_P(LabelTest, OnlyAResizeableLabelGrowsWithItsText) {
  for (int resizeable : {0, 1}) {
    const std::string name = "l" + std::to_string(resizeable);
    const DBHandle l = add(layout_, name.c_str(), "Label", {kLabelText, reinterpret_cast<intptr_t>(u"abc")});
    ASSERT_NE(l, DB_HANDLE_ERROR);
    set(l, kResizeable, resizeable);
    // The flag serves as the column number too: l0 goes into column 0 and l1 into column 1.
    ASSERT_EQ(_ui_krn_grid_insert(l, nullptr, 0, resizeable, 1, 1, 1, 1), 0);
  }
  // Placed with 0 by 0 the Layout ends up at the size its children need: each "abc" takes 3 * 7 =
  // 21 pixels, 42 together.
  place(0, 0);
  const DBHandle fixed = _ui_krn_find_in_device(dlg_, "l0"), grows = _ui_krn_find_in_device(dlg_, "l1");
  EXPECT_EQ(get(fixed, kWidth), 21);
  EXPECT_EQ(get(layout_, kWidth), 42);
  ASSERT_EQ(_ui_krn_modify(fixed, kLabelText, u"abcdef", 0), 0);
  EXPECT_EQ(get(fixed, kWidth), 21) << "a Label that is not Resizeable keeps its size";
  EXPECT_EQ(get(layout_, kWidth), 42);
  // Here the change goes up: the Label grows from 21 to 42 and the Layout to 21 + 42 = 63, with no
  // call on the Layout itself.
  ASSERT_EQ(_ui_krn_modify(grows, kLabelText, u"abcdef", 0), 0);
  EXPECT_EQ(get(grows, kWidth), 42);
  EXPECT_EQ(get(layout_, kWidth), 63) << "the parent heard of it";
}

// A size request is enough to see what the Label asks for, as measuring goes through the same
// recorded services as drawing. The test therefore needs no window and runs in display mode 0 as
// well.
TEST_P(LabelTest, TheCaptionAsksForItsPartAndFlags) {
  const DBHandle l = add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"Name")});
  int size[2] = {};
  // Emptied first, so that the record read with back() below can only come from this size request.
  drawing().clear();
  ASSERT_EQ(_ui_krn_get_size(l, size, nullptr), 0);
  ASSERT_FALSE(drawing().empty());
  const drawn& d = drawing().back();
  EXPECT_EQ(d.part, part_id("ToolButton"));
  EXPECT_EQ(d.state, 0);
  EXPECT_EQ(d.flags, 4097 | 256) << "always, and no mnemonic underline while the device hides cues";
  EXPECT_EQ(size[0], 28) << "ToolButton takes no margins";
  set(l, 34, 1);  // Decorated: the Status part with its margins
  // The same four characters are measured again, now with margins: the width goes from 28 to 38
  // and the height from 10 to 15.
  ASSERT_EQ(_ui_krn_get_size(l, size, nullptr), 0);
  EXPECT_EQ(drawing().back().part, part_id("Status"));
  EXPECT_EQ(size[0], 28 + 4 + 6);
  EXPECT_EQ(size[1], 10 + 2 + 3);
}

// Behind its caption a Label shows its own BackgroundColor; only without
// one (255) does its parent draw what lies behind it.
TEST_P(LabelTest, ItsWindowDrawsItsOwnColourOrTheParentsBackgroundBehindTheCaption) {
  if (GetParam().display == 0) GTEST_SKIP() << "painting needs windows";
  struct Case {
    int background;
    bool parent_asked;
  };
  // The cases below share this one Label and change just its BackgroundColor, so a difference in
  // the recorded drawing comes from the colour.
  const DBHandle l = add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"Name")});
  ASSERT_EQ(_ui_krn_grid_insert(l, nullptr, 0, 0, 1, 1, 1, 1), 0);
  place(40, 20);
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(l, 747));
  ASSERT_NE(parts, nullptr);
  g_defined = 1;  // the Layout's body is a style part, drawn as its background
  // The Layout's part (no opaque ToolButton in this style) goes first.
  g_part_covers = 0;
  for (const Case& c : {Case{255, true}, Case{13, false}}) {
    SCOPED_TRACE(c.background);
    ASSERT_EQ(_ui_krn_modify(l, UI_background_color_Attr, c.background, 0), 0);
    drawing().clear();
    // The window paints into a device context the test supplies, which has to be released again in
    // every round of the loop.
    HDC dc = _uint_vwin_get_dc(parts[0]);
    // WM_PRINTCLIENT makes the window procedure draw its client area during the call itself, so
    // the records are complete when it returns and no message has to be pumped.
    _uint_vwin_call_proc(parts[0], WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    _uint_vwin_release_dc(parts[0], dc);
    std::vector<std::string> kinds;
    // Records of kind "layout" are skipped; the rest keep their order, because the comparison
    // below is also about what is drawn first.
    for (const drawn& d : drawing()) {
      if (d.kind != "layout") kinds.push_back(d.kind + ":" + std::to_string(d.part));
    }
    // The parent's part has to come before the caption, or it would cover the text. With 255 the
    // list is the LayoutBody part and then the ToolButton caption; with 13 it is the caption
    // alone.
    std::vector<std::string> expected;
    if (c.parent_asked) expected.push_back("part:" + std::to_string(part_id("LayoutBody")));
    expected.push_back("draw:" + std::to_string(part_id("ToolButton")));
    EXPECT_EQ(kinds, expected);
  }
}

// The shared platform fillers of components with one window: a Label
// change repaints it, the focus op gives its active window the focus, and
// the destroy op of an always real window destroys it and frees the parts.
TEST_P(LabelTest, TheSharedWindowFillersRepaintFocusAndDestroy) {
  if (GetParam().display == 0) GTEST_SKIP() << "no windows";
  const DBHandle l = add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"Name")});
  ASSERT_EQ(_ui_krn_grid_insert(l, nullptr, 0, 0, 1, 1, 1, 1), 0);
  place(40, 20);
  // Windows sends paint messages to visible windows only, so without this the repaint checks below
  // would find no drawing at all.
  ShowWindow(_uint_get_app_window(), SW_SHOW);
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(l, 747));
  ASSERT_NE(parts, nullptr);
  // Paint messages are made up by the system when the queue is otherwise empty, so the loop has to
  // run until PeekMessageW finds nothing more; an invalidated window has been painted by then.
  const auto pump = [] {
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  };
  // Showing the window causes paints of its own. They are run off here so that they do not count
  // as the repaint of the first attribute below.
  pump();
  // The op returns 0 for both attributes, so the return value does not tell whether a repaint was
  // asked for; the drawing recorded after the pump does.
  for (const auto& [attribute, repaints] : {std::pair{3, false}, {2, true}}) {
    drawing().clear();
    EXPECT_EQ(_uint_redraw_on_label(l, attribute), 0);
    pump();
    // From here on the variable hides the type of the same name, which is why the lambda's
    // parameter is written with its namespace.
    const bool drawn = std::any_of(drawing().begin(), drawing().end(), [](const comp_tests::drawn& d) {
      return d.kind == "draw";
    });
    EXPECT_EQ(drawn, repaints) << "attribute " << attribute;
  }
  EXPECT_EQ(_uint_focus_active_window(l), 0);
  // The focus goes to the second entry of the parts, not to the first, which is the window that is
  // painted and destroyed in these tests.
  EXPECT_EQ(_uint_vwin_get_focus(), parts[1]);
  if (GetParam().virtual_windows) return;  // a virtual window is no real one
  // The handle is copied out because the destroy op frees the array that parts points to; parts
  // must not be read after the call.
  const HWND window = parts[0];
  EXPECT_EQ(_uint_destroy_main_window(l), 0);
  EXPECT_EQ(IsWindow(window), FALSE);
  // The attribute has to be cleared along with the memory, or a later reader would follow a
  // pointer to freed parts.
  EXPECT_EQ(_ui_attr_retrieve_ptr(l, 747), nullptr);
}

// The tests that need windows skip themselves in display mode 0; the others run in all three modes
// and expect the same numbers in each.
INSTANTIATE_TEST_SUITE_P(Modes, LabelTest, ::testing::Values(Mode{0, true}, Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           // The names have to differ between the modes and may hold only letters,
                           // digits and underscores: Display0Virtual, Display2Virtual and
                           // Display2Real.
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace
}  // namespace comp_tests

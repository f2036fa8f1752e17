// The RadioGroup: how its items are laid out (rows, grids, hidden items,
// none at all), how a click, an arrow or a mnemonic chooses among them,
// and the rules of its item operations and attributes.
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "plat/wm_input.h"
#include "radiogroup_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/radiogroup.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/op_ids.h"
#include "testkit/tempdir.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_upcalls.h"

namespace comp_tests {
namespace radio {

std::vector<int>& delivered() {
  static std::vector<int> d;
  return d;
}
void record(void* data, void*) { delivered().push_back(static_cast<int>(reinterpret_cast<intptr_t>(data))); }

void pump() {
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  while (_ui_process_queued_action() != 0) {
  }
}

void post(HWND w, UINT message, WPARAM wparam, int x = 3, int y = 3) {
  if (_uint_vwin_record(w) == nullptr) {
    PostMessageW(w, message, wparam, MAKELPARAM(x, y));
  } else {
    PostMessageW(_uint_get_app_window(), WM_NULL, 0, 0);
    pump();
    _uint_vwin_call_proc(w, message, wparam, MAKELPARAM(x, y));
  }
  pump();
}

std::string text_of(DBHandle c, int id, int i) {
  void* p = nullptr;
  const int n = _ui_attr_retrieve(c, id, &p);
  return i < n ? static_cast<const char* const*>(p)[i] : "(none)";
}

class RadioGroupTest : public CompTest {
 protected:
  void SetUp() override {
    // Another suite may have taken the provider out.
    _ui_krn_set_class_provider(UI_RadioGroup_Class, _ui_radio_get_methods);
    CompTest::SetUp();
    if (HasFatalFailure()) return;
    delivered().clear();
    set(dlg_, 43, 1);
    set(dlg_, 313, 1);  // a managed dialog takes input
  }
  // A group of the names with labels, created as a resource would make it.
  DBHandle group(const char* name, std::vector<const char*> names, std::vector<const char16_t*> labels,
                 std::vector<intptr_t> more = {}, DBHandle parent = DB_HANDLE_ERROR) {
    std::vector<intptr_t> words = {kNames, static_cast<intptr_t>(names.size()), reinterpret_cast<intptr_t>(names.data())};
    if (!labels.empty()) {
      for (intptr_t w : {intptr_t{kLabels}, static_cast<intptr_t>(labels.size()), reinterpret_cast<intptr_t>(labels.data())})
        words.push_back(w);
    }
    words.insert(words.end(), more.begin(), more.end());
    return add(parent == DB_HANDLE_ERROR ? layout_ : parent, name, "RadioGroup", words);
  }
  static std::vector<radio_rect> rects(DBHandle c) {
    std::vector<radio_rect> out;
    const int area[4] = {0, 0, get(c, kWidth), get(c, kHeight)};
    EXPECT_EQ(radio_layout(c, area, &out), 0);
    return out;
  }
  static std::string selected(DBHandle c) { return text_of(c, UI_selected_names_Attr, 0); }
  static int item_modify(DBHandle c, const char* item, int id, intptr_t v) {
    return _ui_krn_class_do_operation(c, UI_item_modify_Op, item, id, v, 0);
  }
  // The item's window: the child of the group's window with its index.
  static HWND item_window(DBHandle c, int index) {
    for (HWND w = _uint_vwin_get_window(comp::window_of(c), GW_CHILD); w != nullptr;
         w = _uint_vwin_get_window(w, GW_HWNDNEXT)) {
      if (_uint_vwin_get_window_long(w, GWLP_ID) == index) return w;
    }
    return nullptr;
  }
};

// Items 33, 40, 47 and 54 wide (an indicator of 16, labels of 7 a
// character, margins 4 and 6) and 21 high.
TEST_P(RadioGroupTest, ItemsLieInRowsGridsAndSkipHiddenOnes) {
  const std::vector<const char*> names = {"a", "b", "c", "d"};
  const std::vector<const char16_t*> labels = {u"a", u"bb", u"ccc", u"dddd"};
  const char* three[] = {"a", "b", "d"};
  struct Row {
    const char* what;
    std::vector<intptr_t> more;
    int width, height;
    std::vector<radio_rect> items;
  } const rows[] = {
      {"two columns make a grid of the widest",
       {kColumns, 2},
       108,
       42,
       {{0, 0, 54, 21}, {54, 0, 54, 21}, {0, 21, 54, 21}, {54, 21, 54, 21}}},
      {"the third visible item starts row two",
       {kColumns, 2, UI_visible_names_Attr, 3, reinterpret_cast<intptr_t>(three)},
       108,
       42,
       {{0, 0, 54, 21}, {54, 0, 54, 21}, {0, 0, 0, 0}, {0, 21, 54, 21}}},
      {"one row keeps each width", {}, 174, 21, {{0, 0, 33, 21}, {33, 0, 40, 21}, {73, 0, 47, 21}, {120, 0, 54, 21}}},
      {"one column", {kOrientation, 1}, 54, 84, {{0, 0, 54, 21}, {0, 21, 54, 21}, {0, 42, 54, 21}, {0, 63, 54, 21}}},
      {"the offsets make gaps in a row",
       {UI_left_offset_Attr, 2, UI_right_offset_Attr, 3},
       189,
       21,
       {{0, 0, 33, 21}, {38, 0, 40, 21}, {83, 0, 47, 21}, {135, 0, 54, 21}}},
  };
  int k = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const DBHandle g = group(("g" + std::to_string(k)).c_str(), names, labels, row.more);
    ASSERT_NE(g, DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_krn_grid_insert(g, nullptr, k, 0, 1, 1, 1, 1), 0);
    ++k;
    int size[2] = {};
    ASSERT_EQ(_ui_krn_get_size(g, size, nullptr), 0);
    EXPECT_EQ(size[0], row.width);
    EXPECT_EQ(size[1], row.height);
    set(g, kWidth, size[0]);
    set(g, kHeight, size[1]);
    EXPECT_EQ(rects(g), row.items);
  }
  // Placed in its window: each visible item's window lies on its rectangle.
  place(200, 200);
  if (GetParam().display != 2) return;
  const DBHandle g = db_subkey_by_name(layout_, "g1");
  ASSERT_NE(comp::window_of(g), nullptr);
  const std::vector<radio_rect> placed = rects(g);
  for (int i : {0, 1, 3}) {
    const radio_rect& r = placed[static_cast<size_t>(i)];
    HWND w = item_window(g, i);
    ASSERT_NE(w, nullptr) << i;
    RECT at{}, host{};
    ASSERT_NE(_uint_vwin_get_window_rect(w, &at), FALSE);
    ASSERT_NE(GetWindowRect(comp::window_of(g), &host), FALSE);
    EXPECT_EQ((radio_rect{at.left - host.left, at.top - host.top, at.right - at.left, at.bottom - at.top}), r) << i;
  }
}

// Without a visible item there is no line to divide the items among: no
// area, and nothing to place.
TEST_P(RadioGroupTest, AGroupWithoutVisibleItemsTakesNoRoom) {
  const DBHandle empty = add(layout_, "empty", "RadioGroup", {kColumns, 2});
  ASSERT_NE(empty, DB_HANDLE_ERROR);
  int size[2] = {-1, -1};
  ASSERT_EQ(_ui_krn_get_size(empty, size, nullptr), 0);
  EXPECT_EQ(size[0], 0);
  EXPECT_EQ(size[1], 0);
  EXPECT_TRUE(rects(empty).empty());
  ASSERT_EQ(_ui_krn_grid_insert(empty, nullptr, 0, 0, 1, 1, 1, 1), 0);
  place(0, 0);
  EXPECT_EQ(radio_item_at(empty, 0, 0, true), 0);
  EXPECT_EQ(selected(empty), "(none)");
}

// A count of Labels that differs from Names makes no group.
TEST_P(RadioGroupTest, AResourceWhoseLabelsDoNotMatchMakesNoGroup) {
  DBHandle g = DB_HANDLE_ERROR;
  const std::string err = stderr_of([&] { g = group("bad", {"a", "b", "c"}, {u"A", u"B"}); });
  EXPECT_EQ(g, DB_HANDLE_ERROR);
  EXPECT_NE(err.find("Number of: Labels does not match number of Names for radio resource"), std::string::npos)
      << err;
}

TEST_P(RadioGroupTest, TheModifyRulesKeepOneSelectedVisibleItem) {
  const DBHandle g = group("g", {"a", "b", "c"}, {u"A", u"B", u"C"});
  ASSERT_NE(g, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_grid_insert(g, nullptr, 0, 0, 1, 1, 1, 1), 0);
  set(g, UI_resizeable_Attr, 1);
  place(200, 40);
  EXPECT_EQ(selected(g), "a") << "the first item at the start";
  const char* two[] = {"a", "b"};
  const char16_t* short_labels[] = {u"A", u"B"};
  struct Refusal {
    const char* what;
    int id;
    int count;
    const void* value;
    const char* message;
  } const refusals[] = {
      {"two selected", UI_selected_names_Attr, 2, two, "Attempt to select 2 button(s) in RadioGroup: g@dlg (single select only)"},
      {"a label short", UI_labels_Attr, 2, short_labels, "Labels"},
  };
  for (const Refusal& r : refusals) {
    const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_modify(g, r.id, r.count, r.value, 0), -1) << r.what; });
    EXPECT_NE(err.find(r.message), std::string::npos) << r.what << ": " << err;
  }
  EXPECT_EQ(_ui_krn_modify(g, UI_item_help_text_Attr, 0, nullptr, 0), 0) << "no help texts at all";
  // Renaming: not to another item's name; the selected item stays selected.
  std::string err = stderr_of([&] { EXPECT_EQ(item_modify(g, "a", UI_name_Attr, reinterpret_cast<intptr_t>("b")), -1); });
  EXPECT_NE(err.find("RadioGroup: g@dlg already contains an item named b"), std::string::npos) << err;
  ASSERT_EQ(item_modify(g, "a", UI_name_Attr, reinterpret_cast<intptr_t>("z")), 0);
  EXPECT_EQ(text_of(g, UI_names_Attr, 0), "z");
  EXPECT_EQ(selected(g), "z");
  // _Selected 0 on the selected item is refused; on another it is ignored.
  EXPECT_EQ(item_modify(g, "z", UI_selected_Attr, 0), -1);
  EXPECT_EQ(item_modify(g, "b", UI_selected_Attr, 0), 0);
  EXPECT_EQ(selected(g), "z");
  // Hiding the selected item moves the selection to the first visible
  // selectable item.
  const char* only_c[] = {"c"};
  ASSERT_EQ(_ui_krn_modify(g, UI_selectable_names_Attr, 1, only_c, 0), 0);
  EXPECT_EQ(selected(g), "c") << "b is not selectable";
  ASSERT_EQ(_ui_krn_modify(g, UI_selectable_names_Attr, 0, nullptr, 0), 0);
  ASSERT_EQ(item_modify(g, "b", UI_selected_Attr, 1), 0);
  ASSERT_EQ(item_modify(g, "b", UI_visible_Attr, 0), 0);
  EXPECT_EQ(selected(g), "z");
  EXPECT_EQ(text_of(g, UI_visible_names_Attr, 1), "c");
  int visible = -1;
  ASSERT_EQ(_ui_krn_class_do_operation(g, UI_item_inquire_Op, "b", UI_visible_Attr, &visible, 0), 0);
  EXPECT_EQ(visible, 0);
  // Hover help asks for the item at a point: its place, label and help.
  int place_of[4] = {-1, -1, -1, -1};
  char16_t* label = nullptr;
  char16_t* help = nullptr;
  const ui_arg_point corner{1, 1};
  ASSERT_EQ(_ui_krn_class_do_operation(g, UI_get_display_text_Op, &corner, place_of, &label, &help, 0), 0);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::u16string(label), u"A") << "the item at (1, 1)";
  EXPECT_EQ(place_of[0], 0);
  EXPECT_GT(place_of[2], 0);
  freemem(label);
  freemem(help);
  err = stderr_of([&] {
    const char* b[] = {"b"};
    EXPECT_EQ(_ui_krn_modify(g, UI_selected_names_Attr, 1, b, 0), -1);
  });
  EXPECT_NE(err.find("Attempt to select invisible entry: b, in RadioGroup: g@dlg"), std::string::npos) << err;
  // New names: the first is selected, the item windows are made anew.
  const char* fresh[] = {"x", "y"};
  ASSERT_EQ(_ui_krn_modify(g, UI_names_Attr, 2, fresh, 0), 0);
  EXPECT_EQ(selected(g), "x");
  EXPECT_EQ(get(g, UI_focus_item_Attr), 0);
  EXPECT_EQ(_ui_attr_count(g, UI_visible_names_Attr), 0) << "every new item shows";
  if (GetParam().display != 2) return;
  EXPECT_NE(item_window(g, 0), nullptr);
  EXPECT_NE(item_window(g, 1), nullptr);
  EXPECT_EQ(item_window(g, 2), nullptr);
}

// Each item attribute a modify sets reads back through an inquiry by name
// and by index; the other items keep theirs.
TEST_P(RadioGroupTest, ItemAttributesReadBackWhatWasSet) {
  const DBHandle g = group("g", {"a", "b", "c"}, {u"A", u"B", u"C"}, {UI_help_text_Attr, reinterpret_cast<intptr_t>(u"group")});
  ASSERT_NE(g, DB_HANDLE_ERROR);
  ASSERT_EQ(item_modify(g, "b", UI_label_Attr, reinterpret_cast<intptr_t>(u"Bee")), 0);
  ASSERT_EQ(item_modify(g, "b", UI_help_text_Attr, reinterpret_cast<intptr_t>(u"second")), 0);
  ASSERT_EQ(item_modify(g, "b", UI_foreground_color_Attr, 42), 0);
  ASSERT_EQ(item_modify(g, "b", UI_bold_shadow_Attr, 1), 0);
  ASSERT_EQ(item_modify(g, "b", UI_user_data_Attr, 77), 0);
  ASSERT_EQ(item_modify(g, "b", UI_sensitive_Attr, 0), 0);
  const auto wide = [&](int index, int id) {
    char16_t* t = nullptr;
    EXPECT_EQ(_ui_krn_class_do_operation(g, UI_item_index_inquire_Op, index, id, &t, 0), 0);
    const std::u16string out = t != nullptr ? t : u"(none)";
    freemem(t);
    return out;
  };
  const auto number = [&](const char* item, int id) {
    intptr_t v = -7;
    EXPECT_EQ(_ui_krn_class_do_operation(g, UI_item_inquire_Op, item, id, &v, 0), 0);
    return static_cast<int>(v);
  };
  EXPECT_EQ(wide(1, UI_label_Attr), u"Bee");
  EXPECT_EQ(wide(0, UI_label_Attr), u"A");
  EXPECT_EQ(wide(1, UI_help_text_Attr), u"second");
  EXPECT_EQ(wide(0, UI_help_text_Attr), u"group") << "the others take the group's help";
  EXPECT_EQ(number("b", UI_foreground_color_Attr), 42);
  EXPECT_EQ(number("a", UI_foreground_color_Attr), -1);
  EXPECT_EQ(number("b", UI_bold_shadow_Attr), 1);
  EXPECT_EQ(number("c", UI_bold_shadow_Attr), 0);
  EXPECT_EQ(number("b", UI_user_data_Attr), 77);
  EXPECT_EQ(number("b", UI_sensitive_Attr), 0);
  EXPECT_EQ(number("a", UI_sensitive_Attr), 1);
  EXPECT_EQ(number("c", UI_index_Attr), 2);
  EXPECT_EQ(number("a", UI_selected_Attr), 1);
  EXPECT_EQ(text_of(g, UI_selectable_names_Attr, 1), "c") << "SelectableNames follows";
  // A name that is no item is reported and answers 0; an index outside -1.
  const std::string err = stderr_of([&] { EXPECT_EQ(item_modify(g, "zz", UI_label_Attr, 0), 0); });
  EXPECT_NE(err.find("RadioGroup: g@dlg does not contain an item named zz"), std::string::npos) << err;
  EXPECT_EQ(_ui_krn_class_do_operation(g, UI_item_index_modify_Op, 3, UI_label_Attr, u"x", 0), -1);
}

// An item's Style names a style of its own, which its caption is drawn in;
// the others keep the group's. An unknown name changes nothing, an empty
// one gives the group's style back, and new styles find it again by name.
TEST_P(RadioGroupTest, AnItemsStyleIsTheStyleItIsDrawnIn) {
  zvt::TempDir dir("radiostyle");
  dir.write("item.sdf", "[ToggleButton]\nBGColor = Red\n");
  const std::string file = dir.file("item.sdf"), missing = dir.file("none.sdf");
  const DBHandle g = group("g", {"a", "b", "c"}, {u"A", u"B", u"C"});
  ASSERT_NE(g, DB_HANDLE_ERROR);
  const int own = uigc_comp_load_named_style(g, file.c_str());  // the styles' own row
  ASSERT_GE(own, 2);
  const int group_style = get(g, UI_style_id_Attr);
  ASSERT_NE(group_style, own);
  const auto drawn_in = [&] {
    std::vector<int> out;
    for (int i = 0; i < 3; ++i) {
      ui_caption_t cap{};
      radio_describe_item(g, i, radio_look{}, &cap);
      out.push_back(cap.style);
    }
    return out;
  };
  const auto style_name = [&](const char* item) {
    char* t = nullptr;
    EXPECT_EQ(_ui_krn_class_do_operation(g, UI_item_inquire_Op, item, UI_comp_style_Attr, &t, 0), 0);
    const std::string out = t != nullptr ? t : "(none)";
    freemem(t);
    return out;
  };
  struct Step {
    const char* item;
    const char* style;
    int result;
    std::vector<int> styles;  // of a, b, c
  } const steps[] = {
      {"b", file.c_str(), 0, {group_style, own, group_style}},
      {"c", missing.c_str(), -1, {group_style, own, group_style}},
      {"a", file.c_str(), 0, {own, own, group_style}},
      {"b", "", 0, {own, group_style, group_style}},
  };
  for (const Step& s : steps) {
    int result = 0;
    stderr_of([&] { result = item_modify(g, s.item, UI_comp_style_Attr, reinterpret_cast<intptr_t>(s.style)); });
    EXPECT_EQ(result, s.result) << s.item << " " << s.style;
    EXPECT_EQ(drawn_in(), s.styles) << s.item << " " << s.style;
  }
  EXPECT_EQ(style_name("a"), file);
  EXPECT_EQ(style_name("b"), "");
  // After new styles the item's index is looked up again by its name.
  std::vector<int> stale = {0, -1, -1};
  ASSERT_EQ(_ui_attr_modify(g, rg::kItemStyleIDs, stale.data(), 3), 0);
  auto refresh = reinterpret_cast<int (*)(DBHandle, int)>(
      reinterpret_cast<void (*)()>(_ui_krn_get_methods(g)->refresh_colors));
  EXPECT_EQ(refresh(g, 2), 0);
  EXPECT_EQ(drawn_in(), (std::vector<int>{own, group_style, group_style}));
}

// An item outside SelectableNames is chosen by nothing: not by a click,
// an arrow or its mnemonic. Arrows wrap round; two labels with one
// mnemonic are chosen in turn.
TEST_P(RadioGroupTest, ClicksArrowsAndMnemonicsChooseOnlySelectableItems) {
  const char* selectable[] = {"a", "c", "d"};
  const DBHandle g = group("g", {"a", "b", "c", "d"}, {u"&Apple", u"&Banana", u"&Avocado", u"&Cherry"},
                           {UI_selectable_names_Attr, 3, reinterpret_cast<intptr_t>(selectable)});
  ASSERT_NE(g, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_grid_insert(g, nullptr, 0, 0, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_krn_modify(g, kActionEntry, UI_Select_Action, record,
                           reinterpret_cast<void*>(intptr_t{UI_Select_Action}), nullptr, 0),
            0);
  place(200, 40);
  const ui_instance_methods* m = _ui_krn_get_methods(g);
  struct Step {
    const char* what;
    int mnemonic;  // or 0: an arrow
    bool next;
    const char* selected;
  } const steps[] = {
      {"A goes on to the other A", 'a', true, "c"},
      {"and back", 'A', true, "a"},
      {"B is not selectable", 'b', true, "a"},
      {"right arrow skips b", 0, true, "c"},
      {"right arrow", 0, true, "d"},
      {"right arrow wraps", 0, true, "a"},
      {"left arrow wraps", 0, false, "d"},
  };
  HWND main = GetParam().display == 2 ? comp::window_of(g) : nullptr;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.mnemonic != 0) {
      m->mnemonic(g, s.mnemonic);
    } else if (main != nullptr) {
      post(main, WM_KEYDOWN, s.next ? VK_RIGHT : VK_LEFT);
    } else {
      radio_action(g, s.next ? rg::kNext : rg::kPrevious, get(g, UI_focus_item_Attr));
      radio_action(g, rg::kSelect, get(g, UI_focus_item_Attr));
    }
    pump();
    EXPECT_EQ(selected(g), s.selected);
  }
  EXPECT_EQ(delivered().size(), 6u) << "a Select for each change";
  if (main == nullptr) return;
  // A click on b chooses nothing; on c it chooses c.
  for (auto [index, want] : {std::pair{1, "d"}, {2, "c"}}) {
    HWND item = item_window(g, index);
    ASSERT_NE(item, nullptr);
    post(item, WM_LBUTTONDOWN, MK_LBUTTON);
    post(item, WM_LBUTTONUP, 0);
    EXPECT_EQ(selected(g), want) << index;
  }
}

// The pointer entering an item names it for Trigger; leaving clears it.
TEST_P(RadioGroupTest, EnteringAnItemNamesItForTrigger) {
  if (GetParam().display != 2) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle g = group("g", {"a", "b"}, {u"A", u"B"});
  ASSERT_NE(g, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_grid_insert(g, nullptr, 0, 0, 1, 1, 1, 1), 0);
  int entered = -2;
  static int* s_entered = nullptr;
  s_entered = &entered;
  static DBHandle s_group = DB_HANDLE_ERROR;
  s_group = g;
  ASSERT_EQ(_ui_krn_modify(g, kActionEntry, UI_Trigger_Action,
                           static_cast<void (*)(void*, void*)>([](void*, void*) {
                             *s_entered = _ui_attr_retrieve_int(s_group, UI_last_entered_item_id_Attr);
                           }),
                           nullptr, nullptr, 0),
            0);
  place(200, 40);
  HWND b = item_window(g, 1);
  ASSERT_NE(b, nullptr);
  post(b, UINT_POINTER_ENTER, 0);
  EXPECT_EQ(entered, 1);
  post(b, UINT_POINTER_LEAVE, 0);
  EXPECT_EQ(entered, -1);
}

// In a menu the arrows stop at the ends.
TEST_P(RadioGroupTest, InAMenuTheArrowsStopAtTheEnds) {
  const DBHandle menu = add(dlg_, "menu", "MenuPane");
  ASSERT_NE(menu, DB_HANDLE_ERROR);
  const DBHandle g = group("g", {"a", "b"}, {u"A", u"B"}, {}, menu);
  ASSERT_NE(g, DB_HANDLE_ERROR);
  ASSERT_TRUE(radio_in_menu(g));
  EXPECT_EQ(radio_action(g, rg::kNext, 1), 1) << "past the last";
  EXPECT_EQ(radio_action(g, rg::kPrevious, 0), 0) << "before the first";
  EXPECT_EQ(radio_action(g, rg::kNext, 0), 1);
  // Down from no highlighted item goes to the first; past the last it
  // leaves no item highlighted.
  const int kDown = 7 << 16;
  const struct {
    int selection, highlight, out;
  } downs[] = {{0, 1, 1}, {1, 1, 1}, {-1, 0, 0}};
  for (const auto& d : downs) {
    int out = -1;
    ASSERT_EQ(_ui_krn_class_do_operation(g, UI_key_press_Op, kDown, &out), 0);
    EXPECT_EQ(get(g, UI_menu_selection_Attr), d.selection);
    EXPECT_EQ(get(g, UI_highlight_Attr), d.highlight);
    EXPECT_EQ(out, d.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RadioGroupTest, ::testing::Values(Mode{0, true}, Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace radio
}  // namespace comp_tests

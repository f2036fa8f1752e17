// The TextArea's editing menu: opened by the right button, the Menu key and
// the popup operation; its items' states for the field's state; added to a
// dialog's popup menu only while that menu is open.
#include "textarea_screen_fixture.h"
#include "uikernel/class_ids.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiplatform/active_menus.h"

namespace ta_screen {
namespace {

constexpr int kActivate = 4, kOwnMenu = 2;

std::string item_label(DBHandle item) {
  const int id = _ui_krn_get_class_id(item);
  if (id != UI_PushButton_Class && id != UI_CheckButton_Class) return "";
  const auto* text = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(item, UI_label_Attr));
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}
std::vector<std::string> menu_items(DBHandle menu) {
  DBHandle* list = nullptr;
  const int n = _ui_krn_build_child_list(menu, &list);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(db_key_name(list[i]));
  _ui_krn_free_list(&list);
  return out;
}
DBHandle item(DBHandle menu, const char* name) {
  for (DBHandle k = db_first_subkey(menu); k != DB_HANDLE_ERROR; k = db_next_subkey(menu, k))
    if (std::string(db_key_name(k)) == name) return k;
  return DB_HANDLE_ERROR;
}
// A click away from the menu dismisses it as a person does.
void close_menus() {
  zvt::CaptureStd quiet(2);
  plat::inject_mouse_move(1900, 1000);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  pump();
  pump();
}
// Which items are shown (V) and enabled (E), in the menu's order.
std::string states(DBHandle menu) {
  std::string out;
  for (const char* name : {".TextAreaUndo", ".TextAreaRedo", ".TextAreaSep1", ".TextAreaCut",
                           ".TextAreaCopy", ".TextAreaPaste", ".TextAreaDelete",
                           ".TextAreaSelectAll"}) {
    const DBHandle k = item(menu, name);
    if (k == DB_HANDLE_ERROR) {
      out += "-";
    } else if (TextAreaScreenTest::get(k, UI_visible_Attr) == 0) {
      out += "h";
    } else if (_ui_krn_get_class_id(k) == UI_Separator_Class) {
      out += "|";
    } else {
      out += TextAreaScreenTest::get(k, UI_sensitive_Attr) != 0 ? "E" : "d";
    }
  }
  return out;
}

void right_click(DBHandle t) {
  const POINT p = row_point(t, 0, 1);
  move_to(on_screen(t, p.x, p.y));
  button(VK_RBUTTON, true);
  button(VK_RBUTTON, false);
}

TEST_F(TextAreaScreenTest, TheRightButtonShowsTheEditingMenuWithToggleUndo) {
  const DBHandle t = area("(t.Value \"abc\")");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  right_click(t);
  const DBHandle menu = _ui_krn_get_sub_component(t, kOwnMenu);
  ASSERT_NE(menu, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_top_active_menu(), menu);
  EXPECT_EQ(menu_items(menu),
            (std::vector<std::string>{".TextAreaUndo", ".TextAreaRedo", ".TextAreaSep1",
                                      ".TextAreaCut", ".TextAreaCopy", ".TextAreaPaste",
                                      ".TextAreaDelete", ".TextAreaSep2", ".TextAreaSelectAll",
                                      ".TextAreaSep3", ".TextAreaRightToLeft"}));
  EXPECT_EQ(item_label(item(menu, ".TextAreaSelectAll")), "Select &All");
  // Nothing to undo yet; Redo hidden in toggle mode.
  EXPECT_EQ(states(menu).substr(0, 2), "dh");
  close_menus();
  click_at(t, row_point(t, 0, 1));
  type("x");
  right_click(t);
  EXPECT_EQ(states(menu).substr(0, 2), "Eh") << "after an edit";
  // Undo from the menu takes the edit back; Undo is enabled again (it
  // toggles to redo).
  _ui_krn_call_action(item(menu, ".TextAreaUndo"), kActivate);
  close_menus();
  EXPECT_EQ(value(t), u"abc");
  right_click(t);
  EXPECT_EQ(states(menu).substr(0, 2), "Eh") << "after undoing";
  close_menus();
}

TEST_F(TextAreaScreenTest, TheMenuKeyShowsTheEditingMenu) {
  const DBHandle t = area("(t.Value \"abc\")");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  click_at(t, row_point(t, 0, 1));
  key(0x5D);  // the Menu key (VK_APPS)
  const DBHandle menu = _ui_krn_get_sub_component(t, kOwnMenu);
  ASSERT_NE(menu, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_top_active_menu(), menu);
  EXPECT_EQ(value(t), u"abc");
  close_menus();
}

TEST_F(TextAreaScreenTest, AReadOnlyFieldEnablesOnlyCopyAndSelectAll) {
  const DBHandle t = area("(t.Value \"abc\") (t.Editable 0)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  right_click(t);
  const DBHandle menu = _ui_krn_get_sub_component(t, kOwnMenu);
  ASSERT_NE(menu, DB_HANDLE_ERROR);
  // No selection: Copy off too.
  EXPECT_EQ(states(menu), "dh|ddddE");
  _ui_krn_call_action(item(menu, ".TextAreaSelectAll"), kActivate);
  close_menus();
  right_click(t);
  EXPECT_EQ(states(menu), "dh|dEddd") << "everything selected";
  close_menus();
}

TEST_F(TextAreaScreenTest, RichTextHidesUndoRedoAndTheFirstSeparator) {
  const DBHandle t = area("(t.Value \"abc\") (t.RichText 2)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  right_click(t);
  const DBHandle menu = _ui_krn_get_sub_component(t, kOwnMenu);
  ASSERT_NE(menu, DB_HANDLE_ERROR);
  EXPECT_EQ(states(menu).substr(0, 3), "hhh");
  close_menus();
}

TEST_F(TextAreaScreenTest, TheSelectionShowsWhileTheMenuIsOpen) {
  const DBHandle t = area("(t.Value \"abc\")");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(get(t, UI_selection_visible_Attr), 0);
  ASSERT_EQ(_ui_krn_class_do_operation(t, 2198), 0);
  pump();
  EXPECT_NE(_ui_top_active_menu(), DB_HANDLE_ERROR) << "the popup operation";
  EXPECT_EQ(get(t, UI_selection_visible_Attr), 1);
  close_menus();
  EXPECT_EQ(get(t, UI_selection_visible_Attr), 0);
}

TEST_F(TextAreaScreenTest, ADialogsPopupMenuHoldsTheItemsOnlyWhileOpen) {
  std::string said;
  // The menu pane follows the dialog in the resource text.
  const DBHandle d = dialog("(TextArea t)", "(Rows 1) (Cols 1) t",
                            "(t.Value \"abc\") (t.PopupMenu \"pm\"))) (MenuPane pm (Components "
                            "(PushButton mine)) (Resources",
                            &said);
  ASSERT_NE(d, DB_HANDLE_ERROR) << said;
  const DBHandle t = find(d, "t");
  const DBHandle pm = _ui_krn_get_popup_menu(t);
  ASSERT_NE(pm, DB_HANDLE_ERROR);
  const std::vector<std::string> all = {
      "mine", ".TextAreaSep0", ".TextAreaUndo", ".TextAreaRedo", ".TextAreaSep1",
      ".TextAreaCut", ".TextAreaCopy", ".TextAreaPaste", ".TextAreaDelete", ".TextAreaSep2",
      ".TextAreaSelectAll", ".TextAreaSep3", ".TextAreaRightToLeft"};
  right_click(t);
  ASSERT_EQ(_ui_top_active_menu(), pm);
  EXPECT_EQ(menu_items(pm), all);
  EXPECT_EQ(_ui_krn_get_sub_component(t, kOwnMenu), DB_HANDLE_ERROR) << "no menu of its own";
  close_menus();
  EXPECT_EQ(menu_items(pm), std::vector<std::string>{"mine"});
  // Chosen from: the item's action runs, then the items go.
  right_click(t);
  ASSERT_EQ(menu_items(pm).size(), all.size());
  _ui_krn_call_action(item(pm, ".TextAreaSelectAll"), kActivate);
  close_menus();
  EXPECT_EQ(menu_items(pm), std::vector<std::string>{"mine"});
  EXPECT_EQ(std::minmax(get(t, kCaretPos), get(t, UI_sel_anchor_pos_Attr)), std::minmax(0, 3));
}

}  // namespace
}  // namespace ta_screen

namespace ta_screen {
namespace {

TEST_F(TextAreaScreenTest, AnInsensitiveFieldShowsTheMenuOnlyWhenAskedTo) {
  for (const int when_insensitive : {0, 1}) {
    SCOPED_TRACE(when_insensitive);
    const DBHandle t = area("(t.Value \"abc\") (t.Sensitive 0) (t.PopupWhenInsen " +
                            std::to_string(when_insensitive) + ")");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    const DBHandle menu = textarea_popup_menu(t);
    if (when_insensitive == 0) {
      EXPECT_EQ(menu, DB_HANDLE_ERROR);
      continue;
    }
    ASSERT_NE(menu, DB_HANDLE_ERROR);
    // Nothing that edits; Select All stays.
    EXPECT_EQ(states(menu), "dh|ddddE");
    _ui_krn_call_action(menu, 5);
    pump();
  }
}

}  // namespace
}  // namespace ta_screen

namespace ta_screen {
namespace {

// How the reading-order item shows: "-" missing, "h" hidden, else its check
// state and, after a slash, the last separator's ("h" or "|").
std::string reading_order_item(DBHandle menu) {
  const DBHandle k = item(menu, ".TextAreaRightToLeft");
  const DBHandle separator = item(menu, ".TextAreaSep3");
  if (k == DB_HANDLE_ERROR || separator == DB_HANDLE_ERROR) return "-";
  const std::string sep = TextAreaScreenTest::get(separator, UI_visible_Attr) != 0 ? "|" : "h";
  if (TextAreaScreenTest::get(k, UI_visible_Attr) == 0) return "h/" + sep;
  return (TextAreaScreenTest::get(k, UI_set_Attr) != 0 ? "set/" : "clear/") + sep;
}

// The pixels drawn left of the labels in the reading-order item: where a
// check mark shows. The labels start where Select All's ink starts.
int check_mark_pixels(DBHandle menu) {
  const auto box = [](DBHandle k) {
    return std::pair{TextAreaScreenTest::get(k, UI_width_Attr), TextAreaScreenTest::get(k, UI_height_Attr)};
  };
  const DBHandle plain = item(menu, ".TextAreaSelectAll");
  const DBHandle check = item(menu, ".TextAreaRightToLeft");
  const auto [w, h] = box(plain);
  const Picture p = list_tests::snap(plain);
  const uint32_t paper = p.at(w - 4, 1);
  int label = w;
  for (int x = 0; x < w && label == w; ++x)
    for (int y = 0; y < h; ++y)
      if (p.at(x, y) != paper) label = x;
  EXPECT_GT(label, 2) << "the labels leave room for a mark";
  const Picture q = list_tests::snap(check);
  int n = 0;
  for (int x = 0; x < label - 1; ++x)
    for (int y = 0; y < box(check).second; ++y) n += q.at(x, y) != paper ? 1 : 0;
  return n;
}

// Which half of the text rectangle holds more of the text's ink: "left"
// or "right" (a caret's line weighs less than three letters).
std::string inked_side(DBHandle t) {
  const Picture p = snap(t);
  int r[4] = {};
  text_rect(t, r);
  const uint32_t paper = rgb_of(TextAreaScreenTest::get(t, UI_background_color_Attr));
  int halves[2] = {};
  for (int y = r[1]; y < r[1] + r[3]; ++y)
    for (int x = r[0]; x < r[0] + r[2]; ++x)
      if (p.at(x, y) != paper) ++halves[x - r[0] < r[2] / 2 ? 0 : 1];
  return halves[0] > halves[1] ? "left" : "right";
}

// The item is a check button, shown only in Hebrew; its check follows
// ReadingOrder and choosing it switches ReadingOrder.
TEST_F(TextAreaScreenTest, TheReadingOrderItemShowsInHebrewAndSwitchesTheOrder) {
  const DBHandle t = area("(t.Value \"abc\")");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  right_click(t);
  const DBHandle menu = _ui_krn_get_sub_component(t, kOwnMenu);
  ASSERT_NE(menu, DB_HANDLE_ERROR);
  const DBHandle check = item(menu, ".TextAreaRightToLeft");
  ASSERT_NE(check, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_get_class_id(check), UI_CheckButton_Class);
  EXPECT_EQ(item_label(check), "&Right to left Reading order");
  EXPECT_EQ(reading_order_item(menu), "h/h") << "not in English";
  close_menus();
  ASSERT_EQ(inked_side(t), "left");
  const Language hebrew(12);
  ASSERT_EQ(_ui_lang_is_hebrew(), 1);
  struct Step {
    int order_before;
    const char* shown;
    int order_after;
    const char* side_after;
  } const steps[] = {{0, "clear/|", 1, "right"}, {1, "set/|", 0, "left"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.order_before);
    ASSERT_EQ(get(t, UI_reading_order_Attr), s.order_before);
    right_click(t);
    ASSERT_EQ(_ui_top_active_menu(), menu);
    EXPECT_EQ(reading_order_item(menu), s.shown);
    EXPECT_EQ(check_mark_pixels(menu) > 0, s.order_before == 1) << "the check mark";
    // Chosen with the pointer, as a person does.
    POINT corner{};
    ASSERT_NE(list_tests::shown_in(check, &corner), nullptr);
    move_to(POINT{corner.x + get(check, UI_width_Attr) / 2, corner.y + get(check, UI_height_Attr) / 2});
    button(VK_LBUTTON, true);
    button(VK_LBUTTON, false);
    pump();
    EXPECT_EQ(_ui_top_active_menu(), DB_HANDLE_ERROR) << "closed by the choice";
    EXPECT_EQ(get(t, UI_reading_order_Attr), s.order_after);
    EXPECT_EQ(inked_side(t), s.side_after) << "the text follows the order";
  }
}

}  // namespace
}  // namespace ta_screen

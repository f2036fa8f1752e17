// One resource text with every basic class (a Dialog with StdButtons, a
// Layout, a ScrolledLayout with templates, a Label, a Separator,
// PushButtons, CheckButtons, a RadioGroup, a DrawingArea and a
// NakedWindow): the build's tool compiles it into a resource library with
// the components' values, byte for byte as the writer does here, and the
// image reads back with each class and every value, item arrays included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/ui_compiled.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uiresources/grid.h"

#ifdef ZV_UIC_BASIC_RESOURCES
namespace compiled_basic {

std::vector<std::string> names_of(DBHandle k, int id) {
  void* p = nullptr;
  const int n = _ui_attr_retrieve(k, id, &p);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(static_cast<const char* const*>(p)[i]);
  return out;
}

std::vector<std::u16string> texts_of(DBHandle k, int id) {
  void* p = nullptr;
  const int n = _ui_attr_retrieve(k, id, &p);
  std::vector<std::u16string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(static_cast<const char16_t* const*>(p)[i]);
  return out;
}

std::u16string text_of(DBHandle k, int id) {
  const auto* t = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(k, id));
  return t != nullptr ? std::u16string(t) : u"(none)";
}

TEST(CompiledBasic, TheToolKeepsEveryBasicClassAndItsValues) {
  // The toolkit as the tool starts it, which carries every basic class.
  ASSERT_TRUE(zvt::start_as_resource_tool());
  const DBHandle dialog =
      zvt::read_back_compiled(ZV_UIC_BASIC_SOURCE, ZV_UIC_BASIC_RESOURCES, "basic.res", "basic");
  ASSERT_NE(dialog, DB_HANDLE_ERROR);
  const DBHandle body = db_subkey_by_name(dialog, "body");
  const DBHandle list = db_subkey_by_name(dialog, "list");
  ASSERT_NE(body, DB_HANDLE_ERROR);
  ASSERT_NE(list, DB_HANDLE_ERROR);
  const auto key = [&](const char* name) {
    const DBHandle k = db_subkey_by_name(body, name);
    return k != DB_HANDLE_ERROR ? k : db_subkey_by_name(dialog, name);
  };

  // Each component is read back as its class.
  struct ClassCase {
    const char* name;
    int class_id;
  } const classes[] = {
      {"body", UI_Layout_Class},          {"list", UI_ScrolledLayout_Class}, {"canvas", UI_NakedWindow_Class},
      {"close", UI_StdButton_Class},      {"caption", UI_Label_Class},       {"rule", UI_Separator_Class},
      {"ok", UI_PushButton_Class},        {"wrap", UI_CheckButton_Class},    {"units", UI_RadioGroup_Class},
      {"pad", UI_DrawingArea_Class},
  };
  EXPECT_EQ(_ui_krn_get_class_id(dialog), UI_Dialog_Class);
  for (const ClassCase& c : classes) {
    ASSERT_NE(key(c.name), DB_HANDLE_ERROR) << c.name;
    EXPECT_EQ(_ui_krn_get_class_id(key(c.name)), c.class_id) << c.name;
  }

  struct NumberCase {
    const char* name;
    int id;
    int value;
  } const numbers[] = {
      {"help", UI_button_style_Attr, 1},        {"rule", UI_length_Attr, 12},
      {"ok", UI_button_style_Attr, 2},          {"cancel", UI_columns_Attr, 8},
      {"wrap", UI_set_Attr, 1},                 {"wrap", UI_button_style_Attr, 1},
      {"tri", UI_three_state_Attr, 1},          {"tri", UI_set_Attr, 2},
      {"units", UI_columns_Attr, 2},            {"pad", UI_drawing_width_Attr, 120},
      {"pad", UI_drawing_height_Attr, 90},      {"pad", UI_tracking_Attr, 1},
      {"pad", UI_line_width_Attr, 3},           {"pad", UI_decorated_Attr, 0},
      {"canvas", UI_naked_width_Attr, 320},     {"canvas", UI_naked_height_Attr, 200},
      {"canvas", UI_clip_children_Attr, 0},     {"canvas", UI_use_attachments_Attr, 1},
      {"canvas", UI_keyboard_input_Attr, 1},    {"canvas", UI_valid_drag_site_Attr, 1},
      {"list", UI_visible_rows_Attr, 4},        {"list", UI_scroll_bar_position_Attr, 7},
      {"list", UI_scroll_bars_when_needed_Attr, 0},
  };
  for (const NumberCase& c : numbers) {
    const DBHandle k = key(c.name);
    ASSERT_NE(k, DB_HANDLE_ERROR) << c.name;
    EXPECT_NE(db_value_by_name(k, c.id), DB_HANDLE_ERROR) << c.name << " " << c.id << " is in the key";
    EXPECT_EQ(_ui_attr_retrieve_int(k, c.id), c.value) << c.name << " " << c.id;
  }

  struct TextCase {
    const char* name;
    std::u16string label;
  } const labels[] = {
      {"caption", u"Name"}, {"ok", u"OK"},          {"cancel", u"Cancel"}, {"close", u"Close"},
      {"help", u"Help"},    {"wrap", u"Wrap lines"}, {"tri", u"Mixed"},
  };
  for (const TextCase& c : labels) EXPECT_EQ(text_of(key(c.name), UI_label_Attr), c.label) << c.name;

  const DBHandle units = key("units");
  EXPECT_EQ(names_of(units, UI_names_Attr), (std::vector<std::string>{"mm", "in", "pt"}));
  EXPECT_EQ(texts_of(units, UI_labels_Attr), (std::vector<std::u16string>{u"&Millimetres", u"&Inches", u"&Points"}));
  EXPECT_EQ(names_of(units, UI_selectable_names_Attr), (std::vector<std::string>{"mm", "pt"}));
  EXPECT_EQ(texts_of(units, UI_item_help_text_Attr), (std::vector<std::u16string>{u"metric", u"imperial", u"print"}));

  // The ScrolledLayout's instance names and its templates, in order.
  EXPECT_EQ(names_of(list, UI_names_Attr), (std::vector<std::string>{"first", "second"}));
  const char* sizing = static_cast<const char*>(_ui_attr_retrieve_ptr(list, UI_sizing_template_Attr));
  EXPECT_STREQ(sizing != nullptr ? sizing : "", "other");
  ASSERT_EQ(db_num_subkeys(list), 2);
  EXPECT_STREQ(db_key_name(db_subkey_by_index(list, 0)), "row");
  EXPECT_EQ(text_of(db_subkey_by_index(list, 0), UI_label_Attr), u"Row");
  EXPECT_STREQ(db_key_name(db_subkey_by_index(list, 1)), "other");
  EXPECT_EQ(text_of(db_subkey_by_index(list, 1), UI_label_Attr), u"Other");

  // The grids of the Dialog and the Layout.
  for (DBHandle k : {dialog, body}) EXPECT_NE(_ui_attr_retrieve_ptr(k, UI_layout_Attr), nullptr);
  // Grids belong to whoever reads the keys.
  for (DBHandle k : {dialog, body, list}) {
    auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(k, UI_layout_Attr));
    _ui_grid_free(&grid);
  }
  zvt::end_resource_tool();
}

}  // namespace compiled_basic
#endif

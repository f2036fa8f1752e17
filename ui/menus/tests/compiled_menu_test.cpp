// A resource text with a MenuPane of two PushButtons and a Separator and a
// MenuBar over it and a second menu: the build's tool compiles it into a
// resource library with the menus' and the bar's values,
// byte for byte as the writer does here, and the image reads back with
// those values.
#include <gtest/gtest.h>

#include <string>

#include "testkit/ui_compiled.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uimenus/menubar.h"
#include "uimenus/menupane.h"
#include "uiresources/grid.h"

#ifdef ZV_MENU_RESOURCES
namespace {

TEST(CompiledMenu, TheToolKeepsTheMenusValues) {
  // The toolkit as the tool starts it: the classes of the linked layers.
  ASSERT_TRUE(zvt::start_as_resource_tool(
      {{UI_MenuPane_Class, _ui_menu_get_methods}, {UI_MenuBar_Class, _ui_menubar_get_methods}}));
  const DBHandle menus =
      zvt::read_back_compiled(ZV_MENU_TEXT_SOURCE, ZV_MENU_RESOURCES, "menus.res", "menus");
  ASSERT_NE(menus, DB_HANDLE_ERROR);
  const DBHandle popup = db_subkey_by_name(menus, "popup");
  ASSERT_NE(popup, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_attr_retrieve_int(popup, UI_visible_rows_Attr), 12);
  EXPECT_EQ(_ui_attr_retrieve_int(popup, UI_ideal_width_Attr), 240);
  EXPECT_EQ(_ui_attr_retrieve_int(popup, UI_scroll_bars_when_needed_Attr), 1);
  const auto* open = static_cast<const char16_t*>(
      _ui_attr_retrieve_ptr(db_subkey_by_name(popup, "open"), UI_label_Attr));
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(std::u16string(open), u"Open");
  EXPECT_NE(db_subkey_by_name(popup, "rule"), DB_HANDLE_ERROR);
  // The bar keeps its titles, the labels of their menus and its own values.
  const DBHandle bar = db_subkey_by_name(menus, "bar");
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  const char* const* names = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(bar, UI_names_Attr, static_cast<void*>(&names)), 2);
  EXPECT_STREQ(names[0], "popup");
  EXPECT_STREQ(names[1], "edit");
  const char16_t* const* labels = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(bar, UI_labels_Attr, static_cast<void*>(&labels)), 2);
  EXPECT_EQ(std::u16string(labels[1]), u"&Edit");
  EXPECT_EQ(_ui_attr_retrieve_int(bar, UI_replay_dismiss_event_Attr), 1);
  EXPECT_NE(db_subkey_by_name(menus, "edit"), DB_HANDLE_ERROR) << "the bar's menu goes under the dialog";

  if (auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(menus, UI_layout_Attr));
      grid != nullptr) {
    _ui_grid_free(&grid);
  }
  zvt::end_resource_tool();
}

}  // namespace
#endif

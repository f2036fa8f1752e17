// A resource text with two ToolBars and a FlyOutButton holding a third:
// the build's tool compiles it into a resource library, byte for byte as
// the writer does here, and the image reads back with the toolbars' and
// the button's values.
#include <gtest/gtest.h>

#include <string>

#include "testkit/ui_compiled.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uimenus/cascade.h"
#include "uimenus/menupane.h"
#include "uimenus/toolbar.h"
#include "uiresources/grid.h"

#ifdef ZV_TOOLBAR_RESOURCES
namespace compiled_toolbar {

std::string text_of(DBHandle key, int attribute) {
  const auto* s = static_cast<const char*>(_ui_attr_retrieve_ptr(key, attribute));
  return s != nullptr ? s : "";
}

TEST(CompiledToolBar, TheToolKeepsTheToolBarsValues) {
  // The toolkit as the tool starts it: the classes of the linked layers.
  ASSERT_TRUE(zvt::start_as_resource_tool({{UI_MenuPane_Class, _ui_menu_get_methods},
                                           {UI_CascadeButton_Class, _ui_cascadebtn_get_methods},
                                           {UI_ToolBar_Class, _ui_toolbar_get_methods},
                                           {UI_FlyOutButton_Class, _ui_flyout_get_methods}}));
  const DBHandle tools = zvt::read_back_compiled(ZV_TOOLBAR_TEXT_SOURCE, ZV_TOOLBAR_RESOURCES,
                                                 "toolbars.res", "toolbars");
  ASSERT_NE(tools, DB_HANDLE_ERROR);
  const DBHandle bar = db_subkey_by_name(tools, "bar");
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_attr_retrieve_int(bar, UI_rows_Attr), 2);
  EXPECT_EQ(_ui_attr_retrieve_int(bar, UI_wrap_Attr), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(bar, UI_valid_drag_site_Attr), 1);
  EXPECT_EQ(_ui_attr_retrieve_int(db_subkey_by_name(bar, "gap"), UI_length_Attr), 2);
  const DBHandle strip = db_subkey_by_name(tools, "strip");
  ASSERT_NE(strip, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_attr_retrieve_int(strip, UI_collapsable_Attr), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(strip, UI_min_visible_items_Attr), 1);
  EXPECT_EQ(_ui_attr_retrieve_int(strip, UI_popup_type_Attr), 1);
  const DBHandle fly = db_subkey_by_name(tools, "fly");
  ASSERT_NE(fly, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_attr_retrieve_int(fly, UI_auto_copy_Attr), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(fly, UI_alignment_Attr), 0);
  const DBHandle shapes = db_subkey_by_name(fly, "shapes");
  ASSERT_NE(shapes, DB_HANDLE_ERROR);
  EXPECT_EQ(text_of(shapes, UI_item_visible_Attr), "square");
  const auto* circle = static_cast<const char16_t*>(
      _ui_attr_retrieve_ptr(db_subkey_by_name(shapes, "circle"), UI_label_Attr));
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(std::u16string(circle), u"Circle");

  if (auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(tools, UI_layout_Attr)); grid != nullptr) {
    _ui_grid_free(&grid);
  }
  zvt::end_resource_tool();
}

}  // namespace compiled_toolbar
#endif

// A resource text with a Layout holding a Label, a Separator, two
// PushButtons and a DrawingArea: the build's tool compiles it into a
// resource library with the components' values, byte for byte as the
// writer does here, and the image reads back with those values.
#include <gtest/gtest.h>

#include <string>

#include "testkit/ui_compiled.h"
#include "uicomponents/drawingarea.h"
#include "uicomponents/pushbutton.h"
#include "uikernel/attr.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uiresources/grid.h"

#ifdef ZV_UIC_RESOURCES
namespace {

TEST(CompiledPanel, TheToolKeepsTheComponentsValues) {
  // The toolkit as the tool starts it: the classes of the linked layers.
  ASSERT_TRUE(zvt::start_as_resource_tool(
      {{UI_StdButton_Class, _ui_pushbtn_get_methods}, {UI_DrawingArea_Class, _ui_drawarea_get_methods}}));
  const DBHandle panel =
      zvt::read_back_compiled(ZV_UIC_TEXT_SOURCE, ZV_UIC_RESOURCES, "panel.res", "panel");
  ASSERT_NE(panel, DB_HANDLE_ERROR);
  const DBHandle body = db_subkey_by_name(panel, "body");
  ASSERT_NE(body, DB_HANDLE_ERROR);
  const auto key = [&](const char* name) { return db_subkey_by_name(body, name); };
  const auto text = [](DBHandle k, int id) {
    const auto* t = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(k, id));
    return t != nullptr ? std::u16string(t) : u"(none)";
  };
  const auto number = [](DBHandle k, int id) { return _ui_attr_retrieve_int(k, id); };
  EXPECT_EQ(text(key("caption"), 2), u"Name");
  EXPECT_EQ(number(key("rule"), 125), 12) << "Length";
  EXPECT_EQ(text(key("ok"), 2), u"OK");
  EXPECT_EQ(number(key("ok"), 36), 2) << "ButtonStyle";
  EXPECT_EQ(number(key("cancel"), 12), 8) << "Columns";
  EXPECT_NE(db_value_by_name(body, 752), DB_HANDLE_ERROR) << "the grid";
  const DBHandle pad = key("pad");
  ASSERT_NE(pad, DB_HANDLE_ERROR);
  EXPECT_EQ(number(pad, 131), 120) << "DrawingWidth";
  EXPECT_EQ(number(pad, 132), 90) << "DrawingHeight";
  EXPECT_EQ(number(pad, 128), 1) << "Tracking";
  EXPECT_EQ(number(pad, 511), 3) << "LineWidth";

  // Grids belong to whoever reads the keys.
  for (DBHandle k : {panel, body}) {
    auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(k, 752));
    _ui_grid_free(&grid);
  }
  zvt::end_resource_tool();
}

}  // namespace
#endif

// A resource text with a Layout holding a Label, a Separator, two
// PushButtons and a DrawingArea: the build's tool compiles it into a
// resource library with the components' values, byte for byte as the
// writer does here, and the image reads back with those values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/module.h"
#include "plat/resource.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uicomponents/dialog.h"
#include "uicomponents/drawingarea.h"
#include "uicomponents/label.h"
#include "uicomponents/layout.h"
#include "uicomponents/pushbutton.h"
#include "uicomponents/separator.h"
#include "uicomponents/superclass.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uiresources/compiled.h"
#include "uiresources/grid.h"
#include "uiresources/mgr_db.h"

#ifdef ZV_UIC_RESOURCES
namespace {

std::vector<uint8_t> library_image(const char* name) {
  HMODULE module = LoadLibraryA(ZV_UIC_RESOURCES);
  if (module == nullptr) return {};
  HRSRC found = FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_RCDATA));
  std::vector<uint8_t> bytes;
  if (found != nullptr) {
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    bytes.assign(data, data + SizeofResource(module, found));
  }
  FreeLibrary(module);
  return bytes;
}

TEST(CompiledPanel, TheToolKeepsTheComponentsValues) {
  // The toolkit as the tool starts it: the classes of the linked layers.
  _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
  for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, nullptr);
  _ui_krn_set_class_provider(10, _ui_label_get_methods);
  _ui_krn_set_class_provider(11, _ui_layout_get_methods);
  _ui_krn_set_class_provider(20, _ui_pushbtn_get_methods);
  _ui_krn_set_class_provider(25, _ui_separator_get_methods);
  _ui_krn_set_class_provider(29, _ui_pushbtn_get_methods);
  _ui_krn_set_class_provider(4, _ui_dialog_get_methods);
  _ui_krn_set_class_provider(5, _ui_drawarea_get_methods);
  const DBHandle ui = _ui_db_start();
  ASSERT_NE(ui, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_init(ui), 0);
  void* image = nullptr;
  int size = 0;
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(WriteCompiledResourceFile(ZV_UIC_TEXT_SOURCE, &image, &size), 0) << capture.text();
  }
  const std::vector<uint8_t> written(static_cast<uint8_t*>(image), static_cast<uint8_t*>(image) + size);
  freemem(image);
  EXPECT_EQ(library_image("panel.res"), written);

  ASSERT_EQ(_ui_add_resource_library(3, ZV_UIC_RESOURCES), 0);
  DBHandle panel = DB_HANDLE_ERROR;
  {
    zvt::CaptureStd capture(2);
    panel = _ui_read_compiled_resource_file(3, _ui_mgr_get_resource_db(), "panel", 0);
    ASSERT_NE(panel, DB_HANDLE_ERROR) << capture.text();
  }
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
  _ui_krn_reset_classes();
  _ui_krn_set_class_parent(DB_HANDLE_ERROR);
  _ui_mgr_reset();
  db_terminate();
}

}  // namespace
#endif

// A resource text with a MenuPane of two PushButtons and a Separator and a
// MenuBar over it and a second menu: the build's tool compiles it into a
// resource library with the menus' and the bar's values,
// byte for byte as the writer does here, and the image reads back with
// those values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/module.h"
#include "plat/resource.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uicomponents/dialog.h"
#include "uicomponents/label.h"
#include "uicomponents/layout.h"
#include "uicomponents/pushbutton.h"
#include "uicomponents/separator.h"
#include "uicomponents/superclass.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uimenus/menubar.h"
#include "uimenus/menupane.h"
#include "uiresources/compiled.h"
#include "uiresources/grid.h"
#include "uiresources/mgr_db.h"

#ifdef ZV_MENU_RESOURCES
namespace {

std::vector<uint8_t> library_image(const char* name) {
  HMODULE module = LoadLibraryA(ZV_MENU_RESOURCES);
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

TEST(CompiledMenu, TheToolKeepsTheMenusValues) {
  // The toolkit as the tool starts it: the classes of the linked layers.
  _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
  for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, nullptr);
  _ui_krn_set_class_provider(UI_Label_Class, _ui_label_get_methods);
  _ui_krn_set_class_provider(UI_Layout_Class, _ui_layout_get_methods);
  _ui_krn_set_class_provider(UI_PushButton_Class, _ui_pushbtn_get_methods);
  _ui_krn_set_class_provider(UI_Separator_Class, _ui_separator_get_methods);
  _ui_krn_set_class_provider(UI_Dialog_Class, _ui_dialog_get_methods);
  _ui_krn_set_class_provider(UI_MenuPane_Class, _ui_menu_get_methods);
  _ui_krn_set_class_provider(UI_MenuBar_Class, _ui_menubar_get_methods);
  const DBHandle ui = _ui_db_start();
  ASSERT_NE(ui, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_init(ui), 0);
  void* image = nullptr;
  int size = 0;
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(WriteCompiledResourceFile(ZV_MENU_TEXT_SOURCE, &image, &size), 0) << capture.text();
  }
  const std::vector<uint8_t> written(static_cast<uint8_t*>(image),
                                     static_cast<uint8_t*>(image) + size);
  freemem(image);
  EXPECT_EQ(library_image("menus.res"), written);

  ASSERT_EQ(_ui_add_resource_library(3, ZV_MENU_RESOURCES), 0);
  DBHandle menus = DB_HANDLE_ERROR;
  {
    zvt::CaptureStd capture(2);
    menus = _ui_read_compiled_resource_file(3, _ui_mgr_get_resource_db(), "menus", 0);
    ASSERT_NE(menus, DB_HANDLE_ERROR) << capture.text();
  }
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
  _ui_krn_reset_classes();
  _ui_krn_set_class_parent(DB_HANDLE_ERROR);
  _ui_mgr_reset();
  db_terminate();
}

}  // namespace
#endif

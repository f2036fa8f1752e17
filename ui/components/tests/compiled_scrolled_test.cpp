// A resource text with a ScrolledLayout (two templates, instance names)
// and a NakedWindow: the build's tool compiles it into a resource library
// with their values, byte for byte as the writer does here, and the image
// reads back with those values.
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
#include "uicomponents/nakedwindow.h"
#include "uicomponents/scrolledlayout.h"
#include "uicomponents/superclass.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uiresources/compiled.h"
#include "uiresources/grid.h"
#include "uiresources/mgr_db.h"

#ifdef ZV_UIC_SCROLLED_RESOURCES
namespace compiled_scrolled {

// Compiles a text with a scrolled list and a naked window in this process, compares the bytes with
// the resource in the built library, then loads that library and checks classes, attributes and
// template order on the resulting keys. The helper supplies the library's bytes, while the test
// body drives the toolkit from provider setup to shutdown. The providers must be in place before
// the kernel starts, and the library must be registered before it is read by number. A missing
// library or resource yields an empty vector, which shows up as a mismatch.
std::vector<uint8_t> scrolled_image(const char* name) {
  HMODULE module = LoadLibraryA(ZV_UIC_SCROLLED_RESOURCES);
  if (module == nullptr) return {};
  HRSRC found = FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_RCDATA));
  std::vector<uint8_t> bytes;
  if (found != nullptr) {
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    // Copies the data out while the module is still loaded, as the pointer from LockResource is
    // not valid after the module is freed.
    bytes.assign(data, data + SizeofResource(module, found));
  }
  FreeLibrary(module);
  return bytes;
}

TEST(CompiledScrolled, TheToolKeepsTheirValues) {
  // The toolkit as the tool starts it: the classes of the linked layers.
  _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
  // Sets null providers first, so that among the ids covered here only the five classes registered
  // below end up with one.
  for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, nullptr);
  _ui_krn_set_class_provider(UI_Label_Class, _ui_label_get_methods);
  _ui_krn_set_class_provider(UI_Layout_Class, _ui_layout_get_methods);
  _ui_krn_set_class_provider(UI_Dialog_Class, _ui_dialog_get_methods);
  _ui_krn_set_class_provider(UI_ScrolledLayout_Class, _ui_scrlayout_get_methods);
  _ui_krn_set_class_provider(UI_NakedWindow_Class, _ui_nakedwin_get_methods);
  const DBHandle ui = _ui_db_start();
  ASSERT_NE(ui, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_init(ui), 0);
  void* image = nullptr;
  int size = 0;
  {
    // The capture lasts for this block only, and its text is added to the failure message if
    // compiling fails.
    zvt::CaptureStd capture(2);
    ASSERT_EQ(WriteCompiledResourceFile(ZV_UIC_SCROLLED_SOURCE, &image, &size), 0) << capture.text();
  }
  const std::vector<uint8_t> written(static_cast<uint8_t*>(image), static_cast<uint8_t*>(image) + size);
  freemem(image);
  // A mismatch is recorded without ending the test, so the values read from the library are still
  // checked.
  EXPECT_EQ(scrolled_image("scrolled.res"), written);

  ASSERT_EQ(_ui_add_resource_library(3, ZV_UIC_SCROLLED_RESOURCES), 0);
  DBHandle holder = DB_HANDLE_ERROR;
  {
    zvt::CaptureStd capture(2);
    // The read takes the bare name "scrolled", whereas the direct lookup above uses the full
    // resource name "scrolled.res".
    holder = _ui_read_compiled_resource_file(3, _ui_mgr_get_resource_db(), "scrolled", 0);
    ASSERT_NE(holder, DB_HANDLE_ERROR) << capture.text();
  }
  const DBHandle list = db_subkey_by_name(holder, "list");
  const DBHandle canvas = db_subkey_by_name(holder, "canvas");
  ASSERT_NE(list, DB_HANDLE_ERROR);
  ASSERT_NE(canvas, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_get_class_id(list), UI_ScrolledLayout_Class);
  EXPECT_EQ(_ui_krn_get_class_id(canvas), UI_NakedWindow_Class);
  const auto number = [](DBHandle k, int id) { return _ui_attr_retrieve_int(k, id); };
  const auto text16 = [](DBHandle k, int id) {
    const auto* t = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(k, id));
    // A missing text becomes a visible placeholder, so the comparison fails with a readable value
    // instead of building a string from null.
    return t != nullptr ? std::u16string(t) : u"(none)";
  };
  void* data = nullptr;
  const int n = _ui_attr_retrieve(list, UI_names_Attr, &data);
  std::vector<std::string> names;
  // The count n bounds the loop, and each name is copied into a string of its own.
  for (int i = 0; i < n; ++i) names.emplace_back(static_cast<char* const*>(data)[i]);
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(number(list, UI_visible_rows_Attr), 4);
  EXPECT_EQ(number(list, UI_scroll_bar_position_Attr), 7);
  EXPECT_EQ(number(list, UI_scroll_bars_when_needed_Attr), 0);
  // The sizing template is stored as narrow text, unlike the labels, which are UTF-16.
  const char* sizing = static_cast<const char*>(_ui_attr_retrieve_ptr(list, UI_sizing_template_Attr));
  EXPECT_STREQ(sizing != nullptr ? sizing : "", "other");
  // The templates, in order.
  ASSERT_EQ(db_num_subkeys(list), 2);
  // Indexes 0 and 1 can be used here because the assertion above stops the test unless there are
  // exactly two subkeys.
  EXPECT_STREQ(db_key_name(db_subkey_by_index(list, 0)), "row");
  EXPECT_EQ(text16(db_subkey_by_index(list, 0), UI_label_Attr), u"Row");
  EXPECT_EQ(text16(db_subkey_by_index(list, 1), UI_label_Attr), u"Other");
  EXPECT_EQ(number(canvas, UI_naked_width_Attr), 320);
  EXPECT_EQ(number(canvas, UI_naked_height_Attr), 200);
  EXPECT_EQ(number(canvas, UI_clip_children_Attr), 0);
  EXPECT_EQ(number(canvas, UI_use_attachments_Attr), 1);
  EXPECT_EQ(number(canvas, UI_keyboard_input_Attr), 1);
  EXPECT_EQ(number(canvas, UI_valid_drag_site_Attr), 1);

  // Grids belong to whoever reads the keys.
  for (DBHandle k : {holder, list}) {
    // The free call takes the address of the pointer, hence the local variable. It has to run
    // before db_terminate, while the keys can still be queried.
    auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(k, UI_layout_Attr));
    _ui_grid_free(&grid);
  }
  _ui_krn_reset_classes();
  // Sets the class parent to the error handle before the database is shut down, so the kernel
  // keeps no key from it as parent.
  _ui_krn_set_class_parent(DB_HANDLE_ERROR);
  _ui_mgr_reset();
  db_terminate();
}

}  // namespace compiled_scrolled
#endif

// A resource text with CheckButtons and a RadioGroup: the build's tool
// compiles it into a resource library with the components' values, byte
// for byte as the writer does here, and the image reads back with every
// value, the item arrays included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/module.h"
#include "plat/resource.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uicomponents/checkbutton.h"
#include "uicomponents/dialog.h"
#include "uicomponents/layout.h"
#include "uicomponents/radiogroup.h"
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

#ifdef ZV_UIC_CHOICES
namespace compiled_choices {

// Checks one resource text along two routes: the bytes stored in the built library must equal
// those the writer produces in this process, and the library must then load into keys holding the
// expected values. The test sets class providers, starts the database, initialises the kernel with
// its handle, compiles and compares, then registers the library and queries the keys it loads.
// Providers, database and resource manager are shared state outside the test body, so setup order
// matters and the test ends by resetting them.
std::vector<uint8_t> library_image(const char* name) {
  HMODULE module = LoadLibraryA(ZV_UIC_CHOICES);
  if (module == nullptr) return {};
  HRSRC found = FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_RCDATA));
  std::vector<uint8_t> bytes;
  if (found != nullptr) {
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    // The bytes are copied because the resource data lies inside the loaded module and must not be
    // read after FreeLibrary.
    bytes.assign(data, data + SizeofResource(module, found));
  }
  FreeLibrary(module);
  return bytes;
}

std::vector<std::string> names_of(DBHandle k, int id) {
  void* p = nullptr;
  const int n = _ui_attr_retrieve(k, id, &p);
  std::vector<std::string> out;
  // The retrieve call returns the item count and sets p to an array of C strings. With a count of
  // zero or less the loop never runs, so p is not dereferenced.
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

TEST(CompiledChoices, TheToolKeepsTheValueComponentsValues) {
  // The toolkit as the tool starts it: the classes of the linked layers.
  _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
  // Clears ids 0 to UI_BUILTIN_CLASSES - 2. This has to come before the four registrations below,
  // since running it later would remove those within its range.
  for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, nullptr);
  _ui_krn_set_class_provider(UI_Layout_Class, _ui_layout_get_methods);
  _ui_krn_set_class_provider(UI_Dialog_Class, _ui_dialog_get_methods);
  _ui_krn_set_class_provider(UI_CheckButton_Class, _ui_checkbtn_get_methods);
  _ui_krn_set_class_provider(UI_RadioGroup_Class, _ui_radio_get_methods);
  const DBHandle ui = _ui_db_start();
  ASSERT_NE(ui, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_init(ui), 0);
  void* image = nullptr;
  int size = 0;
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(WriteCompiledResourceFile(ZV_UIC_CHOICES_SOURCE, &image, &size), 0) << capture.text();
  }
  const std::vector<uint8_t> written(static_cast<uint8_t*>(image), static_cast<uint8_t*>(image) + size);
  // The writer hands over a buffer that the caller releases, so this must follow the copy into
  // written.
  freemem(image);
  EXPECT_EQ(library_image("choices.res"), written);

  // The number 3 ties this registration to the read below, which has to pass the same one.
  ASSERT_EQ(_ui_add_resource_library(3, ZV_UIC_CHOICES), 0);
  DBHandle dialog = DB_HANDLE_ERROR;
  {
    zvt::CaptureStd capture(2);
    dialog = _ui_read_compiled_resource_file(3, _ui_mgr_get_resource_db(), "choices", 0);
    ASSERT_NE(dialog, DB_HANDLE_ERROR) << capture.text();
  }
  const DBHandle body = db_subkey_by_name(dialog, "options");
  ASSERT_NE(body, DB_HANDLE_ERROR);
  const auto key = [&](const char* name) { return db_subkey_by_name(body, name); };
  const auto number = [](DBHandle k, int id) { return _ui_attr_retrieve_int(k, id); };
  const DBHandle wrap = key("wrap"), tri = key("tri"), units = key("units");
  ASSERT_NE(wrap, DB_HANDLE_ERROR);
  ASSERT_NE(tri, DB_HANDLE_ERROR);
  ASSERT_NE(units, DB_HANDLE_ERROR);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(wrap, UI_label_Attr))), u"Wrap lines");
  EXPECT_EQ(number(wrap, UI_set_Attr), 1);
  EXPECT_EQ(number(wrap, UI_button_style_Attr), 1);
  EXPECT_EQ(number(tri, UI_three_state_Attr), 1);
  EXPECT_EQ(number(tri, UI_set_Attr), 2);
  EXPECT_EQ(names_of(units, UI_names_Attr), (std::vector<std::string>{"mm", "in", "pt"}));
  EXPECT_EQ(texts_of(units, UI_labels_Attr), (std::vector<std::u16string>{u"&Millimetres", u"&Inches", u"&Points"}));
  // Item arrays may differ in length within one key: three names are stored, but only two are
  // selectable, with "in" left out.
  EXPECT_EQ(names_of(units, UI_selectable_names_Attr), (std::vector<std::string>{"mm", "pt"}));
  EXPECT_EQ(texts_of(units, UI_item_help_text_Attr), (std::vector<std::u16string>{u"metric", u"imperial", u"print"}));
  EXPECT_EQ(number(units, UI_columns_Attr), 2);

  // Runs while the database is still up, because the grid pointers are fetched through the keys.
  for (DBHandle k : {dialog, body}) {
    auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(k, UI_layout_Attr));
    _ui_grid_free(&grid);
  }
  // Classes and resource manager are reset first and the database is ended last.
  _ui_krn_reset_classes();
  _ui_krn_set_class_parent(DB_HANDLE_ERROR);
  _ui_mgr_reset();
  db_terminate();
}

}  // namespace compiled_choices
#endif

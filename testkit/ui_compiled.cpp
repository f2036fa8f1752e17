/*
 * Runs the toolkit the way a resource compiler needs it and checks compiled resources against a
 * built library. A test first calls start_as_resource_tool, which registers the class providers
 * and starts database and kernel. Then read_back_compiled compiles a text file in memory, compares
 * the bytes with the library's resource and reads that resource into the resource database. The
 * call to end_resource_tool comes last and takes the shared toolkit state down. Problems are
 * recorded as test failures as well as returned, so a caller need only stop.
 */
#include "testkit/ui_compiled.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plat/module.h"
#include "plat/resource.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uicomponents/checkbutton.h"
#include "uicomponents/dialog.h"
#include "uicomponents/drawingarea.h"
#include "uicomponents/label.h"
#include "uicomponents/layout.h"
#include "uicomponents/nakedwindow.h"
#include "uicomponents/pushbutton.h"
#include "uicomponents/radiogroup.h"
#include "uicomponents/scrolledlayout.h"
#include "uicomponents/separator.h"
#include "uicomponents/superclass.h"
#include "uikernel/class_ids.h"
#include "uikernel/event_loop.h"
#include "uiresources/compiled.h"
#include "uiresources/mgr_db.h"

namespace zvt {

namespace {

// The search id the library is added under.
constexpr int kLibraryPath = 3;

// The bytes of the named resource in library; none when it is not there.
std::vector<uint8_t> library_image(const char* library, const char* name) {
  HMODULE module = LoadLibraryA(library);
  if (module == nullptr) return {};
  HRSRC found = FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_RCDATA));
  std::vector<uint8_t> bytes;
  if (found != nullptr) {
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    // The data lies inside the loaded module, so it has to be copied out before FreeLibrary unmaps
    // it.
    bytes.assign(data, data + SizeofResource(module, found));
  }
  FreeLibrary(module);
  return bytes;
}

}  // namespace

bool start_as_resource_tool(std::initializer_list<ClassRow> more) {
  _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
  // Clearing comes before the rows are set, so a built-in class in this range that no row names
  // has no provider, whatever an earlier test registered.
  for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, nullptr);
  for (const ClassRow& row : {ClassRow{UI_Dialog_Class, _ui_dialog_get_methods},
                              ClassRow{UI_Label_Class, _ui_label_get_methods},
                              ClassRow{UI_Layout_Class, _ui_layout_get_methods},
                              ClassRow{UI_PushButton_Class, _ui_pushbtn_get_methods},
                              ClassRow{UI_Separator_Class, _ui_separator_get_methods},
                              ClassRow{UI_StdButton_Class, _ui_pushbtn_get_methods},
                              ClassRow{UI_CheckButton_Class, _ui_checkbtn_get_methods},
                              ClassRow{UI_RadioGroup_Class, _ui_radio_get_methods},
                              ClassRow{UI_DrawingArea_Class, _ui_drawarea_get_methods},
                              ClassRow{UI_ScrolledLayout_Class, _ui_scrlayout_get_methods},
                              ClassRow{UI_NakedWindow_Class, _ui_nakedwin_get_methods}}) {
    _ui_krn_set_class_provider(row.id, row.methods);
  }
  // The caller's rows come after the fixed ones, so for an id in both lists the caller's provider
  // is the last one set.
  for (const ClassRow& row : more) _ui_krn_set_class_provider(row.id, row.methods);
  // The providers are in place before the kernel starts. When the database fails to start, the
  // short circuit keeps the error handle away from _ui_krn_init.
  const DBHandle ui = _ui_db_start();
  if (ui == DB_HANDLE_ERROR || _ui_krn_init(ui) != 0) {
    ADD_FAILURE() << "the toolkit did not start";
    return false;
  }
  return true;
}

DBHandle read_back_compiled(const char* text_path, const char* library, const char* resource,
                            const char* name) {
  void* image = nullptr;
  int size = 0;
  {
    // Takes the compiler's messages off standard error so that a failure can quote them. The inner
    // block ends this capture before the comparison reports anything.
    CaptureStd capture(2);
    if (WriteCompiledResourceFile(text_path, &image, &size) != 0) {
      ADD_FAILURE() << text_path << " does not compile: " << capture.text();
      return DB_HANDLE_ERROR;
    }
  }
  // Copied so that the compiler's buffer can be given back before the checks; freeing it falls to
  // the caller.
  const std::vector<uint8_t> written(static_cast<uint8_t*>(image),
                                     static_cast<uint8_t*>(image) + size);
  freemem(image);
  // A missing library or resource yields no bytes and shows up here as a difference. The check
  // does not stop the function, so reading back is still tried after a mismatch.
  EXPECT_EQ(library_image(library, resource), written)
      << "the tool's " << resource << " in " << library;
  if (_ui_add_resource_library(kLibraryPath, library) != 0) {
    ADD_FAILURE() << "no resource library " << library;
    return DB_HANDLE_ERROR;
  }
  // A new capture, so the text quoted below holds only what the reading printed.
  CaptureStd capture(2);
  const DBHandle read =
      _ui_read_compiled_resource_file(kLibraryPath, _ui_mgr_get_resource_db(), name, 0);
  if (read == DB_HANDLE_ERROR) ADD_FAILURE() << name << " does not read back: " << capture.text();
  return read;
}

// Counterpart of start_as_resource_tool. The database is closed last, after classes and manager
// are reset, and handles from read_back_compiled must not be used after it.
void end_resource_tool() {
  _ui_krn_reset_classes();
  _ui_krn_set_class_parent(DB_HANDLE_ERROR);
  _ui_mgr_reset();
  db_terminate();
}

}  // namespace zvt

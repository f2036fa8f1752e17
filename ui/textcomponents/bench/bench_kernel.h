// The toolkit's kernel as the benchmarks of this folder start it: the
// folder's classes over the basic components' superclass, measuring in the
// system's first font, no windows.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "uicomponents/superclass.h"
#include "uikernel/attr.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/layers.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/fonts.h"

// start() brings up the database, the attributes, the fonts and the classes in that order, and
// ends the process at the first checked step that fails. It leaves its results in g_instances, the
// key under which the benchmarks create their components, and in g_font. Both hold DB_HANDLE_ERROR
// until then, so it has to run before a component is made.
extern "C" ui_layer ui_textcomponents_layer;

namespace bench_kernel {

// Unlike assert, this evaluates its condition in every build, so callers put the working calls
// themselves inside it.
inline void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
    std::exit(1);
  }
}

// Answers one variable and returns null for the rest, so the real environment does not reach the
// kernel through this hook.
inline const char* quiet(const char* name) {
  return std::strcmp(name, "UI_MSG_AUDIENCE") == 0 ? "COMMAND" : nullptr;
}

inline DBHandle g_instances = DB_HANDLE_ERROR;
inline DBHandle g_font = DB_HANDLE_ERROR;

inline void start() {
  ui_platform_upcalls rows{};
  rows._ui_getenv_hidden = quiet;
  ui_platform_upcalls_install(rows);
  must(db_initialize(29) == 1, "database");
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  must(_ui_krn_init_attr_db(ui) == 0, "attributes");
  const DBHandle kernel = db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN);
  const DBHandle classes = db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN);
  g_instances = db_add_subkey(ui, "_UI_INSTANCE_DB", DB_STORAGE_PLAIN);
  ui_mgr_upcalls mgr{};
  // Reads the global at the time of the call and captures nothing.
  mgr.instance_db_root = [] { return g_instances; };
  ui_mgr_upcalls_install(mgr);
  _ui_set_display_type(2);
  must(_ui_krn_init_font_db(kernel) == 0 && _ui_font_init_system() == 0, "fonts");
  g_font = _ui_krn_font_by_id(0);
  must(g_font != DB_HANDLE_ERROR, "the first font");
  _ui_krn_set_class_parent(classes);
  _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
  ui_textcomponents_layer.install();
  must(_ui_krn_init_classes() == 0, "classes");
}

}  // namespace bench_kernel

// The resource manager's entries as the kernel reaches them.
#include "uikernel/mgr_neighbour.h"

namespace {

DBHandle mgr_no_root() { return DB_HANDLE_ERROR; }

ui_mgr_neighbour g_ui_mgr = {mgr_no_root, mgr_no_root, mgr_no_root};

}  // namespace

ui_mgr_neighbour ui_mgr_neighbour_install(const ui_mgr_neighbour& table) {
  const ui_mgr_neighbour before = g_ui_mgr;
  g_ui_mgr.resource_db = table.resource_db != nullptr ? table.resource_db : mgr_no_root;
  g_ui_mgr.instance_db = table.instance_db != nullptr ? table.instance_db : mgr_no_root;
  g_ui_mgr.placeholder_db = table.placeholder_db != nullptr ? table.placeholder_db : mgr_no_root;
  return before;
}

DBHandle _ui_krn_resource_db_root() { return g_ui_mgr.resource_db(); }
DBHandle _ui_krn_instance_db_root() { return g_ui_mgr.instance_db(); }
DBHandle _ui_krn_placeholder_db_root() { return g_ui_mgr.placeholder_db(); }

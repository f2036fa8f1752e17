// The resource manager's entries as the kernel reaches them.
#include "uikernel/mgr_neighbour.h"

#include "uikernel/kernel_entries.h"

namespace {

DBHandle mgr_no_root() { return DB_HANDLE_ERROR; }
int mgr_no_setup(DBHandle, DBHandle, DBHandle) { return 0; }
int mgr_no_commands(DBHandle) { return 0; }
int mgr_no_set_modify(DBHandle, int, const void*, int) { return 0; }
void mgr_no_set_operation(DBHandle, int, const ui_arg_cursor*) {}

ui_mgr_neighbour g_ui_mgr = {mgr_no_root,     mgr_no_root,       mgr_no_root, mgr_no_setup,
                             mgr_no_commands, mgr_no_set_modify, mgr_no_set_operation};

}  // namespace

ui_mgr_neighbour ui_mgr_neighbour_install(const ui_mgr_neighbour& table) {
  const ui_mgr_neighbour before = g_ui_mgr;
  g_ui_mgr.resource_db = table.resource_db != nullptr ? table.resource_db : mgr_no_root;
  g_ui_mgr.instance_db = table.instance_db != nullptr ? table.instance_db : mgr_no_root;
  g_ui_mgr.placeholder_db = table.placeholder_db != nullptr ? table.placeholder_db : mgr_no_root;
  g_ui_mgr.setup_instance = table.setup_instance != nullptr ? table.setup_instance : mgr_no_setup;
  g_ui_mgr.resolve_commands = table.resolve_commands != nullptr ? table.resolve_commands : mgr_no_commands;
  g_ui_mgr.compset_modify = table.compset_modify != nullptr ? table.compset_modify : mgr_no_set_modify;
  g_ui_mgr.compset_operation = table.compset_operation != nullptr ? table.compset_operation : mgr_no_set_operation;
  return before;
}

DBHandle _ui_krn_resource_db_root() { return g_ui_mgr.resource_db(); }
DBHandle _ui_krn_instance_db_root() { return g_ui_mgr.instance_db(); }
DBHandle _ui_krn_placeholder_db_root() { return g_ui_mgr.placeholder_db(); }

int _ui_krn_setup_instance(DBHandle component, DBHandle resource, DBHandle device) {
  return g_ui_mgr.setup_instance(component, resource, device);
}

int _ui_krn_resolve_commands(DBHandle component) { return g_ui_mgr.resolve_commands(component); }

int _ui_krn_compset_modify(DBHandle component, int attribute, const void* value, int count) {
  return g_ui_mgr.compset_modify(component, attribute, value, count);
}

void _ui_krn_compset_operation(DBHandle component, int operation, const ui_arg_cursor* args) {
  g_ui_mgr.compset_operation(component, operation, args);
}

// The roots of the resource, instance and placeholder databases.
#include "uiresources/mgr_db.h"

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db_compiled.h"
#include "uikernel/device_hash.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/name_hash.h"
#include "uikernel/uimsg.h"
#include "uiresources/compiled.h"
#include "uiresources/instances.h"
#include "uiresources/resbuild.h"
#include "uiresources/restext.h"

namespace {

// All three handles are DB_HANDLE_ERROR before _ui_mgr_init and again after _ui_mgr_reset.
struct mgr_roots {
  DBHandle resource = DB_HANDLE_ERROR;
  DBHandle instance = DB_HANDLE_ERROR;
  DBHandle pholder = DB_HANDLE_ERROR;
};

// A static inside the function is built on first use, so a call made during another file's static
// initialization still finds it ready.
mgr_roots& mgr_db_roots() {
  static mgr_roots roots;
  return roots;
}

DBHandle mgr_db_add_root(DBHandle top, const char* name, const char* what) {
  const DBHandle key = db_add_subkey(top, name, DB_STORAGE_PLAIN);
  if (key == DB_HANDLE_ERROR) _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to add %s DB node", "_ui_mgr_init", what);
  return key;
}

}  // namespace

int _ui_mgr_init(DBHandle top) {
  mgr_roots& r = mgr_db_roots();
  // Old handles go first, so when a root fails, that one and the later ones read as
  // DB_HANDLE_ERROR. The installs below run only once all three roots exist.
  r = mgr_roots{};
  r.resource = mgr_db_add_root(top, "_UI_RESOURCE_DB", "resource");
  if (r.resource == DB_HANDLE_ERROR) return -1;
  r.instance = mgr_db_add_root(top, "_UI_INSTANCE_DB", "instance");
  if (r.instance == DB_HANDLE_ERROR) return -1;
  r.pholder = mgr_db_add_root(top, "_UI_PHOLDER_DB", "pholder");
  if (r.pholder == DB_HANDLE_ERROR) return -1;
  _ui_mgr_install_instances();
  _ui_compiled_install();
  // Resource texts are read against the kernel's classes.
  _ui_res_set_class_source(_ui_res_kernel_class_source());
  return 0;
}

void _ui_mgr_reset() {
  // The devices' name hashes live outside the database.
  const DBHandle root = mgr_db_roots().instance;
  // The walk needs the instance root, so the roots may be cleared only after it.
  for (DBHandle device = root != DB_HANDLE_ERROR ? db_first_subkey(root) : DB_HANDLE_ERROR;
       device != DB_HANDLE_ERROR; device = db_next_subkey(root, device)) {
    if (db_value_by_name(device, UI_hash_table_Attr) == DB_HANDLE_ERROR) continue;
    auto* table = static_cast<ui_name_hash*>(_ui_attr_retrieve_ptr(device, UI_hash_table_Attr));
    _ui_name_hash_delete(&table, 0);
  }
  _ui_krn_global_device_hash_free();
  _ui_free_resource_libraries();
  _ui_compiled_withdraw();
  _ui_res_set_class_source({});
  _ui_res_free_spare_nodes();
  // From here the getters give DB_HANDLE_ERROR. The keys themselves are not deleted in this
  // function.
  mgr_db_roots() = mgr_roots{};
  _ui_mgr_withdraw_instances();
}

DBHandle _ui_mgr_get_resource_db() { return mgr_db_roots().resource; }
DBHandle _ui_mgr_get_instance_db() { return mgr_db_roots().instance; }
DBHandle _ui_mgr_get_pholder_db() { return mgr_db_roots().pholder; }

int _ui_mgr_is_root(DBHandle key) {
  const mgr_roots& r = mgr_db_roots();
  // The first test matters before _ui_mgr_init: the roots are then DB_HANDLE_ERROR themselves, and
  // an error handle would compare equal to them.
  return key != DB_HANDLE_ERROR && (key == r.resource || key == r.instance || key == r.pholder) ? 1 : 0;
}

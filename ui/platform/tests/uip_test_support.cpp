// The shared helpers of the back end's tests.
#include "uip_test_support.h"
#include "plat/thread.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"

#include "intl/i18n.h"
#include "uikernel/attr.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/name_hash.h"
#include "testkit/fonts.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/resources_upcalls.h"

namespace {

/// The DejaVu faces, Unicode mode for conversions, and the internal
/// audience, so that every message of the code under test reaches the
/// error output.
class UipEnvironment : public ::testing::Environment {
 public:
  static const char* options(const char* name) {
    return std::string(name) == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
  }
  void SetUp() override {
    // The toolkit's start reads the installed fonts: the DejaVu faces alone.
    zvt::pin_plain_fonts();
    i18n_static_start();
    ui_platform_upcalls fake{};
    fake._ui_getenv_hidden = options;
    ui_platform_upcalls_install(fake);
  }
};

[[maybe_unused]] const auto* const kUipEnvironment = ::testing::AddGlobalTestEnvironment(new UipEnvironment);

DBHandle g_instance_root = DB_HANDLE_ERROR;
DBHandle instance_root() { return g_instance_root; }

ui_mgr_upcalls root_rows() {
  ui_mgr_upcalls rows{};
  rows.instance_db_root = instance_root;
  return rows;
}

}  // namespace

void uip_start_window_db(DBHandle* ui) {
  _uint_set_main_thread_id(GetCurrentThreadId());
  ASSERT_EQ(_uint_create_app_window(), 0);
  ASSERT_EQ(_ui_timer_set_tracing(), 0);
  ASSERT_EQ(db_initialize(29), 1);
  *ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  ASSERT_EQ(_ui_krn_init_attr_db(*ui), 0);
}

DBHandle uip_instance_root_start(DBHandle top) {
  g_instance_root = db_add_subkey(top, "_UI_INSTANCE_DB", DB_STORAGE_PLAIN);
  ui_mgr_upcalls_install(root_rows());
  return g_instance_root;
}

void uip_instance_root_stop() {
  ui_mgr_upcalls_withdraw(root_rows());
  g_instance_root = DB_HANDLE_ERROR;
}

void uip_manager_stand_in() {
  ui_resources_upcalls rows{};
  rows.mgr_init = [](DBHandle top) { return uip_instance_root_start(top) != DB_HANDLE_ERROR ? 0 : -1; };
  ui_resources_upcalls_install(rows);
}

bool uip_set_attr(DBHandle key, int id, intptr_t value) {
  int type = -1;
  if (_ui_krn_attr_type_number(id, &type) != 0) return false;
  if (db_value_by_name(key, id) == DB_HANDLE_ERROR && db_add_value(key, id, type, nullptr, 0) == DB_HANDLE_ERROR) {
    return false;
  }
  return db_modify_value_by_name(key, id, reinterpret_cast<const void*>(value), 0) != 0;
}

DBHandle uip_add_component(DBHandle root, DBHandle parent, const char* name, int class_id) {
  constexpr int kClassId = 551, kDevice = 737, kRelations = 736, kNameHash = 739;
  const DBHandle c = db_add_subkey(parent, name, DB_STORAGE_PLAIN);
  const DBHandle device = parent == root ? c : _ui_mgr_get_device(parent);
  if (!uip_set_attr(c, kClassId, class_id) || !uip_set_attr(c, kDevice, static_cast<intptr_t>(device))) {
    return DB_HANDLE_ERROR;
  }
  int type = -1;
  _ui_krn_attr_type_number(kRelations, &type);
  db_add_value(c, kRelations, type, nullptr, 0);
  if (parent != root) {
    auto* table = static_cast<ui_name_hash*>(_ui_attr_retrieve_ptr(device, kNameHash));
    _ui_name_hash_put(table, db_key_name(c), static_cast<int>(c));
  }
  return c;
}

DBHandle uip_add_device(DBHandle root, const char* name) {
  constexpr int kDialogClass = 4, kNameHash = 739;
  const DBHandle d = uip_add_component(root, root, name, kDialogClass);
  if (d == DB_HANDLE_ERROR) return d;
  ui_name_hash* table = _ui_name_hash_create(7);
  int type = -1;
  _ui_krn_attr_type_number(kNameHash, &type);
  db_add_value(d, kNameHash, type, &table, 0);  // a Void value goes by address
  return d;
}

void uip_free_name_hashes(const std::vector<DBHandle>& keys) {
  constexpr int kNameHash = 739;
  for (DBHandle key : keys) {
    if (db_value_by_name(key, kNameHash) == DB_HANDLE_ERROR) continue;
    auto* table = static_cast<ui_name_hash*>(_ui_attr_retrieve_ptr(key, kNameHash));
    _ui_name_hash_delete(&table, 0);
  }
}

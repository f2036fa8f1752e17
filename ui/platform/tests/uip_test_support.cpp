// The shared helpers of the back end's tests.
#include "uip_test_support.h"

#include "intl/i18n.h"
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

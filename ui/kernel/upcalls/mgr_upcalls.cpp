// The resource manager's upcall table as the kernel reaches it.
#include "uikernel/mgr_upcalls.h"

#include "uikernel/kernel_entries.h"

namespace {

DBHandle mgr_no_root() { return DB_HANDLE_ERROR; }
int mgr_no_setup(DBHandle, DBHandle, DBHandle) { return 0; }
int mgr_no_commands(DBHandle) { return 0; }
int mgr_no_set_modify(DBHandle, int, const void*, int) { return 0; }
void mgr_no_set_operation(DBHandle, int, const ui_arg_cursor*) {}

}  // namespace

UI_UPCALL_DEFINE(ui_mgr_upcalls, UI_MGR_UPCALL_LIST)

#define UI_MGR_UPCALL_FORWARD(result, name, params, args, fallback) \
  result _ui_krn_##name params { return ui_mgr_upcalls_in_place.name args; }
UI_MGR_UPCALL_LIST(UI_MGR_UPCALL_FORWARD)
#undef UI_MGR_UPCALL_FORWARD

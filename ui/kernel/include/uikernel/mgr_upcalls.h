// The kernel's upcalls to the resource manager (see uikernel/upcalls.h),
// which sits above it and owns the roots of the resource, instance and
// placeholder databases. The manager installs its rows when it makes its
// roots and withdraws them when they go; until then each root is
// DB_HANDLE_ERROR (no such database). Tests install their own roots. The
// kernel calls the rows through forwarders named _ui_krn_<row>.
//
//   X(result, name, (parameters), (arguments), UI_NEUTRAL(f) or UI_DEFAULT(f))
#pragma once

#include "uikernel/db.h"
#include "uikernel/upcalls.h"

class ui_arg_cursor;

#define UI_MGR_UPCALL_LIST(X) \
  X(DBHandle, resource_db_root, (), (), UI_NEUTRAL(mgr_no_root)) \
  X(DBHandle, instance_db_root, (), (), UI_NEUTRAL(mgr_no_root)) \
  X(DBHandle, placeholder_db_root, (), (), UI_NEUTRAL(mgr_no_root)) \
  /* Sets a new component up as an instance on its device; neutral: \
     nothing to set up, 0. */ \
  X(int, setup_instance, (DBHandle component, DBHandle resource, DBHandle device), (component, resource, device), \
    UI_NEUTRAL(mgr_no_setup)) \
  /* Resolves a new component's command and palette names; neutral: \
     nothing to resolve, 0. */ \
  X(int, resolve_commands, (DBHandle component), (component), UI_NEUTRAL(mgr_no_commands)) \
  /* Hands an attribute change to the component's set: 1 when the set \
     applied it to every member; neutral: no sets, 0. */ \
  X(int, compset_modify, (DBHandle component, int attribute, const void* value, int count), \
    (component, attribute, value, count), UI_NEUTRAL(mgr_no_set_modify)) \
  /* Repeats an operation (args at its first argument) on the other \
     members of the component's set; neutral: no sets, nothing to repeat. */ \
  X(void, compset_operation, (DBHandle component, int operation, const ui_arg_cursor* args), \
    (component, operation, args), UI_NEUTRAL(mgr_no_set_operation))

struct ui_mgr_upcalls {
  UI_MGR_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_mgr_upcalls)

/// The roots as the kernel reaches them, DB_HANDLE_ERROR without a manager;
/// _ui_krn_setup_instance and _ui_krn_resolve_commands are declared with
/// the kernel's entries (uikernel/kernel_entries.h).
DBHandle _ui_krn_resource_db_root();
DBHandle _ui_krn_instance_db_root();
DBHandle _ui_krn_placeholder_db_root();
int _ui_krn_compset_modify(DBHandle component, int attribute, const void* value, int count);
void _ui_krn_compset_operation(DBHandle component, int operation, const ui_arg_cursor* args);

// The kernel's door to the resource manager, which sits above it and owns
// the roots of the resource, instance and placeholder databases. The
// manager installs its functions at its start; until then each entry gives
// DB_HANDLE_ERROR (no such database). Tests install their own roots.
#pragma once

#include "uikernel/db.h"

class ui_arg_cursor;

struct ui_mgr_neighbour {
  DBHandle (*resource_db)();
  DBHandle (*instance_db)();
  DBHandle (*placeholder_db)();
  /// Sets a new component up as an instance on its device (see
  /// _ui_krn_setup_instance); neutral: nothing to set up, 0.
  int (*setup_instance)(DBHandle component, DBHandle resource, DBHandle device);
  /// Resolves a new component's command and palette names (see
  /// _ui_krn_resolve_commands); neutral: nothing to resolve, 0.
  int (*resolve_commands)(DBHandle component);
  /// Hands an attribute change to the component's set: 1 when the set
  /// applied it to every member; neutral: no sets, 0.
  int (*compset_modify)(DBHandle component, int attribute, const void* value, int count);
  /// Repeats an operation (args at its first argument) on the other members
  /// of the component's set; neutral: no sets, nothing to repeat.
  void (*compset_operation)(DBHandle component, int operation, const ui_arg_cursor* args);
};

/// Puts the non-null entries of table in place (the neutral answer where
/// null); returns the table that was in place.
ui_mgr_neighbour ui_mgr_neighbour_install(const ui_mgr_neighbour& table);

/// The roots as the kernel reaches them, DB_HANDLE_ERROR without a manager.
DBHandle _ui_krn_resource_db_root();
DBHandle _ui_krn_instance_db_root();
DBHandle _ui_krn_placeholder_db_root();
int _ui_krn_compset_modify(DBHandle component, int attribute, const void* value, int count);
void _ui_krn_compset_operation(DBHandle component, int operation, const ui_arg_cursor* args);

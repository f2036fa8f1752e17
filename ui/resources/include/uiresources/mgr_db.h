// The resource manager's three subtrees of the resource database: resources
// (trees read from resource files), instances (one tree per device) and
// placeholder resources. Main thread only.
#pragma once

#include "uikernel/db.h"
#include "uikernel/mgr_walk.h"

/// Adds "_UI_RESOURCE_DB", "_UI_INSTANCE_DB" and "_UI_PHOLDER_DB" under top
/// and hands them to the kernel; 0, or -1 after a message.
int _ui_mgr_init(DBHandle top);
/// Frees the global device hash and forgets the roots (the database is
/// ending); the kernel sees none.
void _ui_mgr_reset();

DBHandle _ui_mgr_get_resource_db();
DBHandle _ui_mgr_get_instance_db();
DBHandle _ui_mgr_get_pholder_db();
/// 1 when key is one of the three roots, else 0.
int _ui_mgr_is_root(DBHandle key);

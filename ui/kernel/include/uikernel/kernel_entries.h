// Kernel functions that the class registry calls on the components it
// makes; the resource manager does their work through its upcall table.
#pragma once

#include "uikernel/db.h"

/// Resolves the command and palette names of a component made from its
/// class; 0 or -1. The command manager does the work (the resource
/// manager's upcall row); without it there is nothing to resolve.
int _ui_krn_resolve_commands(DBHandle component);
/// Sets up component as an instance made from resource (or
/// DB_HANDLE_ERROR) on device; 0 or -1. The resource manager does the work
/// (its upcall row); without a manager there is nothing to set up.
int _ui_krn_setup_instance(DBHandle component, DBHandle resource, DBHandle device);

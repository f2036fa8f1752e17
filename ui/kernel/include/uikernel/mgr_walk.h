// Look-ups in the instance database and the walks over key trees that the
// kernel and the resource manager share. The roots are the ones the
// resource manager installs (uikernel/mgr_upcalls.h). Main thread only.
#pragma once

#include "uikernel/db.h"

// ---- Look-ups -------------------------------------------------------------------------

/// The parent key; a key directly under the instance or the resource root
/// is its own parent.
DBHandle _ui_mgr_get_parent(DBHandle key);
/// The parent when it is a visible ScrolledLayout (a Layout inside one
/// counts as visible), else DB_HANDLE_ERROR, also for a parent without a
/// readable class.
DBHandle _ui_krn_scrolled_layout_parent(DBHandle component);
/// The component's device (its _DeviceValue); the desktop is its own.
DBHandle _ui_mgr_get_device(DBHandle component);
/// The number of devices (children of the instance root of a container
/// class) and, with out, a new array of them (std::free; null for none).
int _ui_mgr_get_devices(DBHandle** out);
/// The first device, DB_HANDLE_ERROR after an information line when none.
DBHandle _ui_mgr_first_device();
/// The device after device, DB_HANDLE_ERROR past the last.
DBHandle _ui_mgr_next_device(DBHandle device);

// ---- Walks ----------------------------------------------------------------------------

/// A filter skips a key with its subtree by answering non-zero.
using ui_mgr_filter = int (*)(DBHandle key, void* data);
/// What a visit answers steers the walk (see each walk).
using ui_mgr_visit = int (*)(DBHandle key, void* data);

/// Pre-order walk from key itself. A visit answering 0 or -1 stops the walk
/// there (found receives the key; -1 makes the result -1); 2 does not
/// descend and lets the visit delete or move its key (the key now in its
/// place is walked next); 3 walks the parent's children again from the
/// first (at the top, the key now at the top key's place); anything else
/// descends. 0, or -1.
int _ui_mgr_descend_database(DBHandle key, DBHandle* found, ui_mgr_filter filter, ui_mgr_visit visit,
                             void* data);
/// Post-order search (children before their parent) that stops at the first
/// key whose visit answers 0 or -1; that key, or DB_HANDLE_ERROR. status
/// receives the stopping answer, or 1 when every visit went on.
DBHandle _ui_mgr_search_tree(DBHandle key, ui_mgr_filter filter, ui_mgr_visit visit, void* data,
                             int* status);
/// As the search, children from the last to the first, their count read
/// again after each, so that visits may delete keys.
DBHandle _ui_mgr_search_tree_reverse(DBHandle key, ui_mgr_filter filter, ui_mgr_visit visit, void* data,
                                     int* status);
/// Visits the whole tree children first; -1 when a visit answered -1
/// (stopping there), else 0.
int _ui_mgr_apply_to_tree(DBHandle key, ui_mgr_filter filter, ui_mgr_visit visit, void* data);

// The kernel's face of the instance and resource databases: the devices,
// a component's device name and resource, and the placeholders under a
// key. The resource manager answers behind it; without it there are no
// resources (DB_HANDLE_ERROR) and no placeholders to resolve.
#pragma once

#include <cstddef>

#include "uikernel/db.h"

/// The number of devices and, with list, a new list of them (freed with
/// _ui_krn_free_device_list).
int _ui_krn_get_devices(DBHandle** list);
void _ui_krn_free_device_list(DBHandle** list);
/// The first device; with none, DB_HANDLE_ERROR after an information line.
DBHandle _ui_krn_first_device();
/// The name of the component's device, copied into buffer (size bytes,
/// cut to fit) when one is given and then buffer itself, else the name as
/// the database holds it; null after a message when there is no device.
const char* _ui_krn_get_device_name(DBHandle component, char* buffer, size_t size);
/// The resource the instance's device was copied from, DB_HANDLE_ERROR
/// (after a message for an invalid handle) when there is none.
DBHandle _ui_krn_get_resource(DBHandle instance);
/// The ancestor of a resource key that lies directly under the resource
/// root (the key itself when it does), DB_HANDLE_ERROR outside the root.
DBHandle _ui_krn_get_resource_ancestor(DBHandle resource);
/// The device's _ResSearchId, 0 when the component has no device.
int _ui_krn_get_res_search_id(DBHandle component);
/// Resolves the placeholders under key; 0 or -1.
int _ui_krn_fixup_pholders(DBHandle key);
/// Whether the focus moves by group (global attribute 4056).
int _ui_krn_focus_group_key();

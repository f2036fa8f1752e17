// Notifications registry: a module that owns events (the file-access layer,
// the action queue) registers its name and gets a key; other modules add
// callbacks for (application key, event id); the owner walks the callbacks
// of an event and calls them. A walk survives callbacks being added or
// removed while it runs (the walked callback included): the position record
// remembers the id of the last callback delivered and finds its place again
// after a change. Not locked: callers serialise.
#pragma once

/// A callback, called with its id and its user data.
using zel_notify_fn = void (*)(int id, void* user_data);
/// Called with the address of the user data when the callback is removed.
using zel_notify_release_fn = void (*)(void** user_data);

/// Walk position, owned by the caller; the last three are -1 before the
/// first step and after the end.
struct Zel_notify_pos {
  int app_key;
  int event_id;
  int version;
  int index;
  int last_id;
};

/// The new application's key (from 0), or -1 for a null or blank name or a
/// name already registered.
int zel_notification_add_application(const char* name);
/// Adds a callback; its id (growing with every add on the event), or -1 for
/// a null function, an unknown key or a negative event id.
int zel_notification_add(int app_key, int event_id, zel_notify_fn function, void* user_data,
                         zel_notify_release_fn release);
/// Removes the newest callback of the event with this function and, when
/// user_data is not null, this user data; its release function is called.
/// 1 when one was removed, 0 when none matched, -1 for a refused call.
int zel_notification_remove(int app_key, int event_id, zel_notify_fn function,
                            void* user_data);
/// Removes the newest callback with this function, whatever its user data.
int zel_notification_remove_func(int app_key, int event_id, zel_notify_fn function);
/// Starts a walk: {app_key, event_id, -1, -1, -1}.
void zel_notifications_init_loop(int app_key, int event_id, Zel_notify_pos* position);
/// Next callback of the walk: 1 with its function, id and user data (any
/// out may be null), or 0 at the end or for a bad key, event or position
/// (outs null, -1, null).
int zel_notifications_get_next(int app_key, int event_id, Zel_notify_pos* position,
                               zel_notify_fn* function, int* id, void** user_data);
/// Walks the event and calls every callback with its id and user data.
void zel_notifications_call_all(int app_key, int event_id);

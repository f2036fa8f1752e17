// The notifications registry.
//
// A walk holds no pointer into the lists between steps: every step looks the
// event up again, and a version that changed since the last step sends it to
// the callback after the last id delivered. So callbacks may add or remove
// callbacks (themselves included) while they are called.
#include <cstring>

#include "coreservices/containers.h"
#include "coreservices/dbg.h"
#include "coreservices/notify.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/strutil.h"
#include "rtlcore/xar.h"

namespace {

struct Callback {
  zel_notify_fn function;
  void* user_data;
  zel_notify_release_fn release;
  int id;
};

struct Event {
  Callback* callbacks;  // created on the first subscription
  int version;          // raised on every add and remove
  int next_id;
};

struct Application {
  char* name;
  Event* events;  // indexed by event id, extended on demand
};

Application* g_apps = nullptr;

bool blank(const char* s) {
  for (; *s != '\0'; ++s)
    if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r' && *s != '\f' && *s != '\v')
      return false;
  return true;
}

// Versions wrap around instead of overflowing.
void bump(int* version) { *version = static_cast<int>(static_cast<unsigned>(*version) + 1u); }

bool valid_key(int app_key) { return app_key >= 0 && app_key < xar_count(&g_apps); }

// Adding and removing both need a function and a known application; a
// missing one is reported under the caller's name.
bool callback_args_ok(const char* name, int app_key, zel_notify_fn function) {
  if (function == nullptr) {
    dbg_err_crash(name, "invalid NULL function");
    return false;
  }
  if (!valid_key(app_key)) {
    dbg_err_crash(name, "invalid application key %d", app_key);
    return false;
  }
  return true;
}

Event* event_of(int app_key, int event_id) {
  if (!valid_key(app_key) || event_id < 0) return nullptr;
  Event** events = &g_apps[app_key].events;
  if (event_id >= xar_count(events)) return nullptr;
  return &(*events)[event_id];
}

int compare_id(const void* wanted, const void* element) {
  int a = *static_cast<const int*>(wanted);
  int b = static_cast<const Callback*>(element)->id;
  return a < b ? -1 : a > b ? 1 : 0;
}

int remove_newest(int app_key, int event_id, zel_notify_fn function, bool match_data,
                  void* user_data) {
  const char* name = "zel_notification_remove";
  if (!callback_args_ok(name, app_key, function)) return -1;
  Event* event = event_of(app_key, event_id);
  if (event == nullptr) {
    dbg_info_msg(name, "event_id %d was never defined?", event_id);
    return -1;
  }
  bump(&event->version);
  for (int i = xar_count(&event->callbacks) - 1; i >= 0; --i) {
    Callback& c = event->callbacks[i];
    if (c.function != function || (match_data && c.user_data != user_data)) continue;
    // Out of the list before the release runs: the release may come back
    // into the registry.
    Callback removed = c;
    xar_remove(&event->callbacks, i, 1);
    if (removed.release != nullptr) removed.release(&removed.user_data);
    return 1;
  }
  dbg_info_msg(name, "failed to find func to remove");
  return 0;
}

void walk_end(Zel_notify_pos* position, zel_notify_fn* function, int* id, void** user_data) {
  if (position != nullptr) {
    position->version = -1;
    position->index = -1;
    position->last_id = -1;
  }
  if (function != nullptr) *function = nullptr;
  if (id != nullptr) *id = -1;
  if (user_data != nullptr) *user_data = nullptr;
}

}  // namespace

int zel_notification_add_application(const char* name) {
  const char* me = "zel_notification_add_application";
  if (name == nullptr || blank(name)) {
    dbg_info_msg(me, "invalid app_name");
    return -1;
  }
  int n = xar_count(&g_apps);
  for (int i = 0; i < n; ++i) {
    if (std::strcmp(g_apps[i].name, name) == 0) {
      dbg_err_crash(me, "attempted to duplicate application name %s!", name);
      return -1;
    }
  }
  Application app{btk_strdup(name), nullptr};
  if (app.name == nullptr) return -1;
  if (xar_alloc_or_append(&g_apps, 1, sizeof(Application), 4, &app) == nullptr) {
    freemem(app.name);
    return -1;
  }
  return n;
}

int zel_notification_add(int app_key, int event_id, zel_notify_fn function, void* user_data,
                         zel_notify_release_fn release) {
  if (!callback_args_ok("zel_notification_add", app_key, function)) return -1;
  if (event_id < 0) return -1;
  Event** events = &g_apps[app_key].events;
  int have = xar_count(events);
  if (event_id >= have &&
      xar_alloc_or_extend(events, event_id + 1 - have, sizeof(Event), 4) == nullptr)
    return -1;
  Event& event = (*events)[event_id];
  Callback entry{function, user_data, release, event.next_id};
  if (xar_alloc_or_append(&event.callbacks, 1, sizeof(Callback), 4, &entry) == nullptr) return -1;
  bump(&event.version);
  return event.next_id++;
}

int zel_notification_remove(int app_key, int event_id, zel_notify_fn function,
                            void* user_data) {
  return remove_newest(app_key, event_id, function, user_data != nullptr, user_data);
}

int zel_notification_remove_func(int app_key, int event_id, zel_notify_fn function) {
  return remove_newest(app_key, event_id, function, false, nullptr);
}

void zel_notifications_init_loop(int app_key, int event_id, Zel_notify_pos* position) {
  if (position == nullptr) {
    dbg_err_crash("zel_notifications_init_loop", "missing Zel_notify_pos");
    return;
  }
  *position = Zel_notify_pos{app_key, event_id, -1, -1, -1};
}

int zel_notifications_get_next(int app_key, int event_id, Zel_notify_pos* position,
                               zel_notify_fn* function, int* id, void** user_data) {
  if (position == nullptr) {
    dbg_err_crash("zel_notifications_get_next", "missing Zel_notify_pos");
    walk_end(nullptr, function, id, user_data);
    return 0;
  }
  Event* event = event_of(app_key, event_id);
  int n = event != nullptr ? xar_count(&event->callbacks) : 0;
  int next = -1;
  if (n > 0) {
    if (position->index < 0) {
      next = 0;
    } else if (position->version == event->version) {
      next = position->index + 1 < n ? position->index + 1 : -1;
    } else {
      int at = 0;
      if (bin_search(n, compare_id, &position->last_id, event->callbacks, sizeof(Callback), &at))
        ++at;
      next = at < n ? at : -1;
    }
  }
  if (next < 0) {
    walk_end(position, function, id, user_data);
    return 0;
  }
  const Callback& c = event->callbacks[next];
  position->version = event->version;
  position->index = next;
  position->last_id = c.id;
  if (function != nullptr) *function = c.function;
  if (id != nullptr) *id = c.id;
  if (user_data != nullptr) *user_data = c.user_data;
  return 1;
}

void zel_notifications_call_all(int app_key, int event_id) {
  Zel_notify_pos position;
  zel_notifications_init_loop(app_key, event_id, &position);
  zel_notify_fn function = nullptr;
  int id = -1;
  void* user_data = nullptr;
  while (zel_notifications_get_next(app_key, event_id, &position, &function, &id, &user_data))
    function(id, user_data);
}

// A browser of the test's own, bound by name as a host application binds
// its browser: each call is written down as a line of text, loading an
// address reports the navigation back, and the component's callbacks are
// kept so that a test can act as the browser's user.
#pragma once

#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "uicontainers/browserwindow.h"

namespace browser_host {

struct state {
  std::vector<std::string> calls;
  std::u16string url = u"about:blank";
  ui_browser_url_cb url_cb = nullptr;
  ui_browser_trail_cb trail_cb = nullptr;
  ui_browser_popup_cb popup = nullptr;
  DBHandle component = 0;
  void* parent = nullptr;  // the native window it was given
  int handles = 0;
  bool fail = false;  // browser_create fails
};
inline state& host() {
  static state s;
  return s;
}
inline std::string narrow(const WCHAR* text) {
  std::string out;
  for (const WCHAR* p = text; p != nullptr && *p != 0; ++p) out += static_cast<char>(*p);
  return out;
}
inline void note(const std::string& line) { host().calls.push_back(line); }
// The handle of the n-th browser made.
inline void* handle_of(int n) { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + n)); }

inline int create(void** handle, void* /*display*/, void* parent, int x, int y, int width, int height,
                  void* context, double scale, ui_browser_popup_cb popup, DBHandle component) {
  note("create " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
       std::to_string(height) + " context " + std::to_string(reinterpret_cast<uintptr_t>(context)) + " scale " +
       std::to_string(static_cast<int>(scale * 100)) + (parent != nullptr ? " parent" : " no parent"));
  if (host().fail) return -1;
  host().popup = popup;
  host().component = component;
  host().parent = parent;
  *handle = handle_of(++host().handles);
  return 0;
}
inline int set_device_comp(void*, const char* device, const char* component) {
  note(std::string("names ") + device + " " + component);
  return 0;
}
inline int add_url_cb(void*, ui_browser_url_cb cb, DBHandle, int) {
  host().url_cb = cb;
  return 0;
}
inline int set_trail_cb(void*, ui_browser_trail_cb cb, DBHandle, int) {
  host().trail_cb = cb;
  note(cb != nullptr ? "trail callback" : "no trail callback");
  return 0;
}
inline int destroy(void*) {
  note("destroy");
  return 0;
}
inline int resize(void*, int x, int y, int width, int height, int live) {
  note("resize " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
       std::to_string(height) + " live " + std::to_string(live));
  return 0;
}
inline int accelerator(void*, const ui_browser_msg_t* m) {
  note("key " + std::to_string(m->message) + " " + std::to_string(m->wparam));
  // The browser keeps F5 (reload) for itself.
  return m->wparam == 0x74 ? 1 : 0;
}
inline int focus(void*, const ui_browser_msg_t* m) {
  note("focus " + std::to_string(m->message));
  return 0;
}
inline int blocked(void*, int b) {
  note("blocked " + std::to_string(b));
  return 0;
}
inline int focusable(void*, int f) {
  note("focusable " + std::to_string(f));
  return 0;
}
inline int trail(void*, const WCHAR* data) {
  note("replay " + narrow(data));
  return 0;
}
inline int load(void* handle, const WCHAR* url, int) {
  note("load " + narrow(url));
  host().url = url;
  int done = 0;
  if (host().url_cb != nullptr) host().url_cb(handle, url, &done, host().component);
  return 0;
}
inline const WCHAR* get_url(void*) { return host().url.c_str(); }

template <typename Fn>
void bind(const char* name, Fn fn) {
  zel_bind(name, reinterpret_cast<zel_function>(fn));
}
/// Binds every function once per process, before the first BrowserWindow.
inline void bind_all() {
  bind("browser_create", create);
  bind("browser_set_device_comp", set_device_comp);
  bind("browser_add_url_cb", add_url_cb);
  bind("browser_set_trail_cb", set_trail_cb);
  bind("browser_destroy", destroy);
  bind("browser_resize", resize);
  bind("browser_accelerator", accelerator);
  bind("browser_focus", focus);
  bind("browser_blocked", blocked);
  bind("browser_focusable", focusable);
  bind("browser_trail", trail);
  bind("browser_load", load);
  bind("browser_get_url", get_url);
}

}  // namespace browser_host

// The pre-launch decision and the hand-off to a running session.
#include "launcher/qsvprelaunch.h"

#include <cstring>
#include <vector>

#include "baselib/btknms.h"
#include "baselib/procutil.h"
#include "launcher/acf_env.h"
#include "launcher/qsvlog.h"
#include "launcher/qsvui.h"

namespace {

// Until the program binds the API's functions (qsvSetProductionSessionApi)
// no running session can be reached: the connection fails and nothing after
// it is called.
int qsvConnectUnbound(const char*, const char*, const char*, const char*, int, int, int* random_choice,
                      peer_handle* handle) {
  if (random_choice != nullptr) *random_choice = 0;
  if (handle != nullptr) *handle = peer_handle{-1, -1};
  return ZEL_TK_COMM_ERROR;
}
constexpr qsvSessionApi kUnbound{.connect = qsvConnectUnbound};

// A program whose API library cannot be loaded reaches no session: the
// connection finds none running.
int qsvConnectNoSession(const char*, const char*, const char*, const char*, int, int, int* random_choice,
                        peer_handle* handle) {
  if (random_choice != nullptr) *random_choice = 0;
  if (handle != nullptr) *handle = peer_handle{-1, -1};
  return ZEL_TK_E_NOT_FOUND;
}
constexpr qsvSessionApi kNotLoaded{.connect = qsvConnectNoSession};

qsvSessionApi g_production = kUnbound;

// Run once, the first time the production table is needed and g_listed
// (when set) answers that a session may be reached.
bool (*g_loader)() = nullptr;
bool (*g_listed)() = nullptr;

const qsvSessionApi* g_api = &g_production;

// Cleared once the message module's executable has been named.
bool g_name_message_module = true;

constexpr int kTimeoutSeconds = 25;

void name_message_module(const btkFSEntry& load_point) {
  const char* value = nullptr;
  if (!g_name_message_module || btk_getenv_value("ZEL_COMM_MSG_EXE", &value)) return;
  btkString machine_type;
  qsvGetMachineType(load_point, machine_type);
  btkFSEntry exe = load_point;
  if (!machine_type.IsEmpty()) exe = btkFSEntry::MakeChild(exe, machine_type);
  exe = btkFSEntry::MakeChild(btkFSEntry::MakeChild(exe, "obj"), "zel_comm_msg");
  btk_setenv_value("ZEL_COMM_MSG_EXE", exe.NativeText());
  qsvLog() << "Setting ZEL_COMM_MSG_EXE: [" << exe << "]";
  g_name_message_module = false;
}

// Shows the URL in the session's current window; the last status.
int show_url(const qsvSessionApi& api, const char* target, const char16_t* wide) {
  qsvLog() << " URL: " << target;
  qsvLog() << " URL Len = " << static_cast<int>(std::strlen(target));
  int window = 0;
  int status = api.window_current_get(&window);
  if (status != ZEL_TK_NO_ERROR) {
    qsvLog() << "ZelWindowCurrentGet failed with error: " << status;
    return status;
  }
  status = api.window_browser_size_set(window, 99.0);
  if (status != ZEL_TK_NO_ERROR) qsvLog() << "ZelWindowBrowserSizeSet failed with error: " << status;
  status = api.window_url_show(window, wide);
  if (status != ZEL_TK_NO_ERROR)
    qsvLog() << "ZelWindowURLShow failed with error: " << status;
  else
    qsvLog() << "ZelWindowURLShow is good!";
  return status;
}

// Opens the model in the session, in a window of its own; the status of
// the first failing call, else of the last one.
int open_model(const qsvSessionApi& api, const char* target, const char16_t* wide) {
  qsvLog() << " Object Path: " << target;
  ZelMdl model = 0;
  int status = api.mdl_load(wide, -1, 0, &model);
  if (status != ZEL_TK_NO_ERROR) {
    // Nothing was loaded: there is no model to show.
    qsvLog() << "ZelMdlLoad failed with ERROR: " << status;
    return status;
  }
  int window = 0;
  if (api.mdl_window_get(model, &window) == ZEL_TK_NO_ERROR) return api.window_activate(window);

  ZelName name{};
  ZelMdlType type = -1;
  if ((status = api.mdl_name_get(model, name)) != ZEL_TK_NO_ERROR) return status;
  if ((status = api.mdl_type_get(model, &type)) != ZEL_TK_NO_ERROR) return status;
  if ((status = api.objectwindow_create(name, type, &window)) != ZEL_TK_NO_ERROR) return status;
  if ((status = api.window_current_set(window)) != ZEL_TK_NO_ERROR) return status;
  if ((status = api.mdl_display(model)) != ZEL_TK_NO_ERROR) return status;
  return api.window_activate(window);
}

}  // namespace

const qsvSessionApi& qsvSessionApiInUse() {
  if (g_api == &g_production && g_loader != nullptr) {
    // With no session listed the connection would find none: the API is
    // not loaded for that answer, and a later hand-off asks again.
    if (g_listed != nullptr && !g_listed()) return kNotLoaded;
    bool (*load)() = g_loader;
    g_loader = nullptr;
    if (!load()) g_production = kNotLoaded;
  }
  return *g_api;
}

void qsvSetSessionApiLoader(bool (*load)(), bool (*listed)()) {
  g_loader = load;
  g_listed = listed;
}

bool qsvSessionListed() {
  // The connection's own search (no display, user or workspace given): the
  // same name server, the same pattern.
  btkNMSRecord pattern(0);
  pattern.SetKey("_ProcessName", "Zelvo");
  pattern.SetKey("_PeerType", "1");
  pattern.SetKey("_ContactFlag", "1");
  return btk_nms_query_this_machine(pattern, nullptr) > 0;
}

namespace {

bool qsvSessionApiComplete(const qsvSessionApi& api) {
  return api.connect != nullptr && api.to_wide != nullptr && api.window_current_get != nullptr &&
         api.window_browser_size_set != nullptr && api.window_url_show != nullptr && api.mdl_load != nullptr &&
         api.mdl_window_get != nullptr && api.mdl_name_get != nullptr && api.mdl_type_get != nullptr &&
         api.objectwindow_create != nullptr && api.window_current_set != nullptr && api.mdl_display != nullptr &&
         api.window_activate != nullptr && api.disconnect != nullptr;
}

}  // namespace

bool qsvSetProductionSessionApi(const qsvSessionApi& api) {
  if (!qsvSessionApiComplete(api)) return false;
  g_production = api;
  return true;
}

bool qsvSetSessionApi(const qsvSessionApi* api) {
  if (api == nullptr) {
    g_api = &g_production;
    return true;
  }
  if (!qsvSessionApiComplete(*api)) return false;
  g_api = api;
  return true;
}

bool qsvHandOffToSession(const char* target, const btkFSEntry& load_point, bool is_url) {
  name_message_module(load_point);
  const qsvSessionApi& api = qsvSessionApiInUse();

  int random_choice = 0;
  peer_handle session{-1, -1};
  const int connected = api.connect("", nullptr, nullptr, "", 1, kTimeoutSeconds, &random_choice, &session);
  if (connected != ZEL_TK_NO_ERROR) {
    qsvLog() << "TKConnectLoad failed with Error " << connected;
    if (api.release != nullptr) api.release();
    return false;
  }

  // Twice the text's length plus 2 bytes: one unit per byte at most.
  std::vector<char16_t> wide(std::strlen(target) + 1);
  int status = ZEL_TK_BAD_INPUTS;
  if (api.to_wide(wide.data(), target) != nullptr)
    status = is_url ? show_url(api, target, wide.data()) : open_model(api, target, wide.data());

  api.disconnect(session, kTimeoutSeconds);
  if (api.release != nullptr) api.release();
  return status == ZEL_TK_NO_ERROR;
}

void qsvPreLaunchApp(const EzPropSet& settings, const ACF_File* chosen, int& launch_app) {
  const btkString& type = settings.Get("ApplType");
  qsvLog() << "qsvPreLaunchApp for ApplType: " << type;
  if (type == "zelvo") {
    int connect = 0;
    if (settings.GetInt("ZelvoConnect", &connect) != -1 && connect == 1) {
      btkFSEntry object(settings.Get("Obj"));
      const btkString& url = settings.Get("url");
      const char* target = nullptr;
      bool is_url = false;
      if (!object.IsEmpty() && object.IsFile()) {
        target = settings.Get("Obj").Text();
      } else if (!url.IsEmpty()) {
        target = url.Text();
        is_url = true;
      }
      if (target != nullptr && qsvHandOffToSession(target, btkFSEntry(settings.Get("Lp")), is_url))
        launch_app = 0;
    }
  } else if (type == "vrqvconf") {
    qsvPreLaunchVrqvconf(settings, chosen, launch_app);
  }
  qsvLog() << "qsvPreLaunchApp set launch_app to [" << launch_app << "]";
}

void qsvPreLaunchVrqvconf(const EzPropSet& settings, const ACF_File* chosen, int& launch_app) {
  int mode = -1;
  settings.GetInt("hnd_mode", &mode);
  qsvLog() << "qsvPreLaunchVrqvconf hnd_mode = [" << mode << "]";
  if (mode == 0) {
    launch_app = 1;
  } else if (chosen != nullptr) {
    qsvLog() << "qsvPreLaunchVrqvconf hnd_file = [" << settings.Get("hnd_file") << "]";
    // The answer does not matter: nothing is started either way.
    qsvInitialize();
    launch_app = 0;
  }
  qsvLog() << "qsvPreLaunchVrqvconf set launch_app to [" << launch_app << "]";
}

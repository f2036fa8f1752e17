// The pre-launch decision: when a CAD session is already running and the
// launcher was given a model file or a URL, the work is handed to that
// session instead of starting a second CAD application.
//
// The hand-off talks to the session through the API's public functions
// (zelapi/zel_launcher_api.h), reached through one table: the program binds
// the API library's functions as the production table
// (launcher/qsv_api_binding.h) when a hand-off first needs them, and the
// launcher's own tests stand in
// for the session. The library itself does not link the API: until a
// program binds it, the connection fails with ZEL_TK_COMM_ERROR and the
// CAD application is started as usual.
#pragma once

#include "baselib/btkfsentry.h"
#include "baselib/btkstring.h"
#include "launcher/acf_file.h"
#include "launcher/ezprop.h"
#include "zelapi/zel_launcher_api.h"

/// Clears launch_app when nothing is to be started: for the application
/// type "zelvo" (setting "ApplType") with "ZelvoConnect" 1, when the
/// running session opened the object file ("Obj", an existing file) or
/// else the URL ("url"); for "vrqvconf", as qsvPreLaunchVrqvconf decides.
void qsvPreLaunchApp(const EzPropSet& settings, const ACF_File* chosen, int& launch_app);

/// "hnd_mode" 0 (or missing) keeps the launch; otherwise, with a chosen
/// configuration, the launcher's UI is prepared and nothing is started.
void qsvPreLaunchVrqvconf(const EzPropSet& settings, const ACF_File* chosen, int& launch_app);

/// Hands target (a model file, or a URL when is_url) to the running
/// session; true when the session opened it. Names the message module's
/// executable for the connection first (once per process, never over a set
/// ZEL_COMM_MSG_EXE). Stops at the first failing API call.
bool qsvHandOffToSession(const char* target, const btkFSEntry& load_point, bool is_url);

/// The API functions the hand-off calls, each of its public declaration's
/// type, in the order the hand-off uses them.
struct qsvSessionApi {
  decltype(&qsvConnectSession) connect = nullptr;
  decltype(&ZelCharstringToWidestring) to_wide = nullptr;
  decltype(&ZelWindowCurrentGet) window_current_get = nullptr;
  decltype(&ZelWindowBrowserSizeSet) window_browser_size_set = nullptr;
  decltype(&ZelWindowURLShow) window_url_show = nullptr;
  decltype(&ZelMdlLoad) mdl_load = nullptr;
  decltype(&ZelMdlWindowGet) mdl_window_get = nullptr;
  decltype(&ZelMdlNameGet) mdl_name_get = nullptr;
  decltype(&ZelMdlTypeGet) mdl_type_get = nullptr;
  decltype(&ZelObjectwindowCreate) objectwindow_create = nullptr;
  decltype(&ZelWindowCurrentSet) window_current_set = nullptr;
  decltype(&ZelMdlDisplay) mdl_display = nullptr;
  decltype(&ZelWindowActivate) window_activate = nullptr;
  decltype(&qsvDisconnectSession) disconnect = nullptr;
  /// Optional: lets go of the connection layer once a hand-off is over, so
  /// that the services it registered do not outlive the launcher (which
  /// ends by returning from its main function).
  void (*release)() = nullptr;
};

/// The table in use: the production table unless a test installed its own.
/// The first call that needs the production table runs the loader set
/// with qsvSetSessionApiLoader; when it fails, the connection finds no
/// running session (ZEL_TK_E_NOT_FOUND) and nothing after it is called.
const qsvSessionApi& qsvSessionApiInUse();
/// Sets the program's loader of the production table (it binds the table
/// with qsvSetProductionSessionApi and answers true), run at most once and
/// only when a hand-off needs the API; null takes it away. With `listed`
/// (e.g. qsvSessionListed), the loader waits until it answers true: until
/// then the connection finds no running session (ZEL_TK_E_NOT_FOUND), as
/// the API's own search would.
void qsvSetSessionApiLoader(bool (*load)(), bool (*listed)() = nullptr);
/// Whether the name server lists a session the hand-off's connection
/// could reach (the API's search for "Zelvo" contact peers on this
/// machine); false when no name server answers.
bool qsvSessionListed();
/// Makes a complete table (copied) the production table; an incomplete one
/// is refused with false.
bool qsvSetProductionSessionApi(const qsvSessionApi& api);
/// For tests: installs a complete table (every entry set; an incomplete one
/// is refused with false), or with null the production table again. The
/// table must outlive its use.
bool qsvSetSessionApi(const qsvSessionApi* api);

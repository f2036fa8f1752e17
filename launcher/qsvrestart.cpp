// Application Restart: the hidden window, its procedure, the registration
// and the wait on the CAD application.
#include "launcher/qsvrestart.h"

#include <cstring>

#include "launcher/acf_file.h"
#include "launcher/acf_run.h"
#include "launcher/qsvlog.h"
#include "plat/error.h"
#include "plat/module.h"
#include "rtlcore/wrappers.h"

namespace {

constexpr const char16_t* kClassName = u"ZelvoMainWinClass";
constexpr const char16_t* kWindowName = u"ZelvoMainWindow";

// The service's flags: no restart after a crash, none after a hang.
constexpr DWORD RESTART_NO_CRASH = 1;
constexpr DWORD RESTART_NO_HANG = 2;
using RegisterApplicationRestartFn = HRESULT (*)(const WCHAR* command_line, DWORD flags);

// The registered text in UTF-16 units, terminator included.
constexpr size_t kRegisteredUnits = 2048;
// The longest current directory the registration adds, in bytes.
constexpr int kDirectoryBytes = 1024;
// The longest single wait on the CAD application.
constexpr int kWaitSeconds = 60;

HWND g_window = nullptr;
int g_exit_code = 0;

// Loads KERNEL32 and calls fn with the function, or with null when it is
// missing; the library is released again.
template <class Fn>
auto with_register_function(Fn fn) {
  HMODULE kernel = LoadLibraryW(u"Kernel32.dll");
  RegisterApplicationRestartFn found = nullptr;
  if (kernel != nullptr)
    found = reinterpret_cast<RegisterApplicationRestartFn>(GetProcAddress(kernel, "RegisterApplicationRestart"));
  auto result = fn(found);
  if (kernel != nullptr) FreeLibrary(kernel);
  return result;
}

// Appends text in double quotes so that the restart service's command-line
// rules give it back whole: a run of backslashes before a quote (or before
// the closing quote) is doubled and the quote escaped.
void append_quoted(btkString& out, const char* text) {
  out += '"';
  int backslashes = 0;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == '\\') {
      ++backslashes;
      continue;
    }
    const int n = *p == '"' ? 2 * backslashes + 1 : backslashes;
    for (int i = 0; i < n; ++i) out += '\\';
    backslashes = 0;
    out += *p;
  }
  for (int i = 0; i < 2 * backslashes; ++i) out += '\\';
  out += '"';
}

void pump_restart_window() {
  // Without the window a null filter would take every message of the thread.
  if (g_window == nullptr) return;
  MSG msg;
  while (PeekMessageW(&msg, g_window, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

bool qsvRestartServiceAvailable() {
  return with_register_function([](RegisterApplicationRestartFn fn) { return fn != nullptr; });
}

bool qsvCreateRestartWindow(HWND* window, HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = qsvRestartWndProc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = kClassName;
  if (RegisterClassExW(&wc) == 0) {
    qsvLog() << "Failed to Register Window Class";
    return false;
  }
  HWND made = CreateWindowExW(0, kClassName, kWindowName, WS_DISABLED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (made == nullptr) {
    qsvLog() << "Failed to Create Window";
    return false;
  }
  g_window = made;
  if (window != nullptr) *window = made;
  return true;
}

LRESULT qsvRestartWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      g_exit_code = static_cast<int>(lparam);
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_QUERYENDSESSION:
      return 1;
    case WM_ENDSESSION:
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

HWND qsvRestartWindow() { return g_window; }

int qsvLauncherExitCode() { return g_exit_code; }

btkString qsvRestartArguments(int argc, char** argv) {
  btkString out;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] == 0 || std::strpbrk(arg, " \t\"") != nullptr)
      append_quoted(out, arg);
    else
      out += arg;
    out += " ";
  }
  return out;
}

void qsvRegisterRestart(btkString& arguments) {
  if (!qsvRestarted) {
    arguments += "-restart";
    char directory[kDirectoryBytes];
    if (btk_getcwd(directory, sizeof directory) != nullptr) {
      arguments += " ";
      append_quoted(arguments, directory);
    }
  }

  // Cut to what the registration takes, never inside a surrogate pair.
  WCHAR wide[kRegisteredUnits + 1] = {};
  size_t units = btk_mbstowcs(wide, arguments.Text(), kRegisteredUnits);
  if (units == static_cast<size_t>(-1)) {
    qsvLog() << "Failed to convert sequence of multibyte characters to sequence of wide characters";
    units = 0;
  }
  if (units > kRegisteredUnits - 1) units = kRegisteredUnits - 1;
  if (units > 0 && wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF) --units;
  wide[units] = 0;

  const HRESULT result = with_register_function([&](RegisterApplicationRestartFn fn) {
    return fn != nullptr ? fn(wide, RESTART_NO_CRASH | RESTART_NO_HANG) : E_FAIL;
  });
  if (result == S_OK) {
    qsvLog() << "Application registered for restart";
    return;
  }
  qsvLog() << "ERROR: Application failed to REGISTER for RESTART";
  if (result == E_FAIL)
    qsvLog() << "ERROR: Internal error";
  else if (result == E_INVALIDARG)
    qsvLog() << "ERROR: The specified command line is too long";
}

int qsvRestartWindowStep(qsvLaunch& run) {
  if (!qsvRestartAware) {
    qsvLog() << "Application Restart not activated/supported by OS.";
    return QSV_GO_ON;
  }
  HWND window = nullptr;
  if (!qsvCreateRestartWindow(&window, qsvKept().instance)) return -1;
  btkString arguments = qsvRestartArguments(run.argc, run.argv);
  qsvRegisterRestart(arguments);
  return QSV_GO_ON;
}

int qsvWaitForApplicationStep(qsvLaunch& run) {
  if (qsvRestartAware && run.chosen != nullptr) {
    // The process object that started the CAD application: a child that
    // has ended is reaped through it and never looks alive, and its id
    // cannot have been given to another process meanwhile.
    btkProcess& cad = qsvCadProcess();
    const int id = run.chosen->processId;
    if (id == 0 || !cad.IsActive() || static_cast<int>(cad.ProcessId()) != id) {
      qsvLog() << "Invalid Process ID : " << id;
    } else {
      while (cad.IsRunning()) {
        cad.WaitTimeout(kWaitSeconds, 0);
        pump_restart_window();
      }
      // A WM_CLOSE posted as the application ended (or before the first
      // wait) still counts.
      pump_restart_window();
    }
  }
  run.exitCode = g_exit_code;
  return QSV_GO_ON;
}

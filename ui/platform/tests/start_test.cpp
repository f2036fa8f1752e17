// The toolkit's start and end in a process of their own: options, the
// thread check, the application window's unique class name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "coreservices/runmode.h"
#include "ctwcfun/lang.h"
#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/module.h"
#include "plat/msgbox.h"
#include "plat/registry.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "testkit/tempdir.h"
#include "uikernel/actions.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/global.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uip_test_support.h"
#include "uiplatform/colors.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"

namespace {

// Starts, opens and ends the whole toolkit inside the test process and checks what it reports and
// leaves behind. A map takes the place of the environment: tests that parse options or start the
// toolkit install a copy of the platform upcalls whose getenv answers from it. The map, the
// display type and the upcalls outlive a single test, and the third test relies on a display type
// of 2 left by the earlier ones. Before a start that is to succeed comes uip_manager_stand_in, and
// after _ui_terminate comes uip_instance_root_stop.
std::map<std::string, std::string>& start_options() {
  static std::map<std::string, std::string> m;
  return m;
}
// Returns null for a name that is not in the map, as getenv does for an unset variable. Other
// results point into the map's own string, so they go stale once that entry is changed or erased.
const char* start_getenv(const char* name) {
  if (std::string(name) == "UI_MSG_AUDIENCE") return "HOOKWORM";
  const auto it = start_options().find(name);
  return it == start_options().end() ? nullptr : it->second.c_str();
}

BOOL fake_wow64(HANDLE, BOOL* wow64) {
  *wow64 = TRUE;
  return TRUE;
}

LRESULT plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// The arguments left after parsing, the result, and the error output.
struct Parsed {
  std::vector<std::string> left;
  int result;
  std::string err;
};
// Takes the arguments by value because the parser gets writable pointers into them. Afterwards the
// first argc entries of argv are the arguments left, copied into strings before args goes away.
Parsed parse(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  Parsed out{};
  out.err = uip_stderr_of([&] { out.result = _ui_parse_options(&argc, argv.data()); });
  for (int i = 0; i < argc; ++i) out.left.emplace_back(argv[i]);
  return out;
}

TEST(ToolkitStart, OptionsAreTakenOutOfTheArguments) {
  ui_platform_upcalls n = ui_platform_upcalls_current();
  n._ui_getenv_hidden = start_getenv;
  ui_platform_upcalls_install(n);
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> left;
    int result;
    int run_mode;  // -1: unchanged
    const char* message;
  };
  // An option goes together with its value: from prog -uirunmode 9029 file, prog and file remain.
  // Names are matched by case, so -UIRUNMODE and its 7 stay. The trail option is removed even
  // though its file cannot be opened.
  const Row rows[] = {
      {{"prog", "-uitrailout"}, {"prog"}, 0, -1, ""},
      {{"prog", "-uirunmode", "9029", "file"}, {"prog", "file"}, 0, 9029, ""},
      {{"prog", "-uirunmode", "WXYZ"}, {"prog"}, 0, 999, ""},
      {{"prog", "-UIRUNMODE", "7"}, {"prog", "-UIRUNMODE", "7"}, 0, -1, ""},
      {{"prog", "-uitrail", "/nonexistent/trail.txt", "x"}, {"prog", "x"}, -1, -1,
       "Can not open trail file '/nonexistent/trail.txt'"},
  };
  for (const Row& row : rows) {
    set_run_mode(0);
    const Parsed p = parse(row.args);
    EXPECT_EQ(p.left, row.left) << row.args[1];
    EXPECT_EQ(p.result, row.result) << row.args[1];
    if (row.run_mode >= 0) {
      EXPECT_EQ(get_run_mode(), row.run_mode) << row.args[1];
    }
    // An empty message is found at position 0 of whatever was printed, so those rows accept any
    // error output.
    EXPECT_NE(p.err.find(row.message), std::string::npos) << p.err;
  }
  set_run_mode(0);
  // Letters can count as digits: the a in -12a adds a 2 and gives -122, just as WXYZ gives 999
  // above. A text that begins with q gives 0 even though a digit follows.
  EXPECT_EQ(_ui_run_mode_value("-12a"), -122);
  EXPECT_EQ(_ui_run_mode_value("q1"), 0);
  const Parsed p = parse({"prog", "-nographics"});
  EXPECT_EQ(p.left, std::vector<std::string>{"prog"});
  EXPECT_EQ(_ui_display_type(), 0);
  _ui_set_display_type(1);
  EXPECT_EQ(_ui_display_type(), 2);
}

TEST(ToolkitStart, StartsOpensAndClosesWithTheThreadCheckOff) {
  ui_platform_upcalls n = ui_platform_upcalls_current();
  n._ui_getenv_hidden = start_getenv;
  ui_platform_upcalls_install(n);
  start_options()["UI_THREAD_SAFE"] = "false";
  // An invented handle value. Window classes are kept per instance, so the class registered below
  // clashes with the toolkit's own because both use this handle.
  const auto instance = reinterpret_cast<HINSTANCE>(intptr_t{0x7b000});
  _uint_set_instance(instance);
  // Another copy of the toolkit holds the name "Application".
  WNDCLASSW other{};
  other.lpfnWndProc = plain_proc;
  other.hInstance = instance;
  other.lpszClassName = u"Application";
  ASSERT_NE(RegisterClassW(&other), 0);

  // The system records its service pack.
  zvt::TempDir dir("uip_start");
  plat::set_registry_directory(dir.file("registry"));
  plat::set_os_version({10, 0, 19045});
  HKEY windows = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Windows", 0, nullptr, 0,
                            KEY_WRITE, nullptr, &windows, nullptr),
            ERROR_SUCCESS);
  // The high byte is the service pack's major number: 0x0200 >> 8 is 2, which the start prints as
  // Service Pack 2.
  const DWORD csd = 0x0200;
  ASSERT_EQ(RegSetValueExA(windows, "CSDVersion", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&csd), sizeof csd),
            ERROR_SUCCESS);
  RegCloseKey(windows);

  std::vector<std::string> args{"prog"};
  char* argv[] = {args[0].data(), nullptr};
  int argc = 1;
  int started = -1;
  uip_manager_stand_in();
  const std::string err =
      uip_stderr_of([&] { started = _ui_initialize(&argc, argv, "Test", "zvstart"); });
  plat::set_registry_directory("");
  ASSERT_EQ(started, 0) << err;
  // The kernel's databases and classes.
  for (const char* key : {"/UI/UI_CLASS", "/UI/UI_KERNEL/UI_FONT", "/UI/UI_KERNEL/UI_COLOR", "/UI/UI_COMPONENT_DB"}) {
    EXPECT_NE(db_key_by_name(key), DB_HANDLE_ERROR) << key;
  }
  EXPECT_EQ(_ui_krn_class_id_by_name("Tab"), 30);
  // The variable is named after the second name given to the start, in capitals, with _DIRECTORY
  // added. The next test sets it and expects the message to be gone.
  EXPECT_NE(err.find("system resource directory variable ZVSTART_DIRECTORY not set"), std::string::npos) << err;
  EXPECT_NE(err.find("Using Windows 10 x64 Edition (Service Pack 2)"), std::string::npos) << err;
  EXPECT_EQ(_uint_get_os_version(), 10.0);
  EXPECT_EQ(_ui_display_type(), 2);
  EXPECT_EQ(_ui_sysdep_index(), 2);
  // The global attributes reach the loop's settings.
  EXPECT_EQ(uig_set_idle_delay(250), 0);
  EXPECT_EQ(_ui_krn_get_idle_delay(), 250);
  EXPECT_EQ(uig_palette_update(), _ui_krn_get_palette_update());
  EXPECT_EQ(uig_display_type(), 2);
  EXPECT_EQ(_ui_thread_safe_api_on(), 0);
  int other_thread = -1;
  // Joined at once, so the result is written before it is read. With the check off, a thread that
  // did not start the toolkit is still answered 1.
  std::thread([&] { other_thread = _ui_in_ui_thread(); }).join();
  EXPECT_EQ(other_thread, 1);
  // Switched on, the check holds the starting thread as the owner.
  uip_stderr_of([] { _uint_set_thread_safe_api(1); });
  std::thread([&] { other_thread = _ui_in_ui_thread(); }).join();
  EXPECT_EQ(other_thread, 0);
  EXPECT_EQ(_ui_in_ui_thread(), 1);

  HWND app = _uint_get_app_window();
  ASSERT_NE(app, nullptr);
  WCHAR name[64] = {};
  GetClassNameW(app, name, 64);
  // The plain name is taken in this instance, so the toolkit goes on to the name with :1.
  EXPECT_EQ(std::u16string(name), u"Application:1");

  // A start alone does not open the toolkit: it still counts as closed until _ui_open_application
  // has succeeded.
  EXPECT_EQ(_ui_is_closed(), 1);
  int opened = -1;
  const std::string open_err = uip_stderr_of([&] { opened = _ui_open_application("Test", "zvstart"); });
  EXPECT_EQ(opened, 0);
  EXPECT_NE(open_err.find("Using primary display (0,0)"), std::string::npos) << open_err;
  EXPECT_EQ(_ui_is_closed(), 0);
  // The tools' callers (cursors, waits, menus) reach the kernel's pending
  // changes: colour changes are applied and their listeners told.
  static int colour_changes = 0;
  // The action is handed over as a plain function pointer, which a lambda converts to only without
  // captures; that is why the counter is static.
  ASSERT_EQ(_ui_krn_global_add_action(74, [](void*, void*) -> void* {
    ++colour_changes;
    return nullptr;
  }, nullptr, nullptr),
            0);
  _ui_color_mark_changed();
  // Marking alone does not run the action. Processing brings the count of pending colour changes
  // back to 0 and runs it once.
  uit()._ui_process_pending_changes();
  EXPECT_EQ(_ui_color_changes(0), 0);
  EXPECT_EQ(colour_changes, 1);
  _ui_krn_global_actions_reset();
  uip_stderr_of([] { _ui_terminate(); });
  uip_instance_root_stop();
  EXPECT_EQ(_ui_is_closed(), 1);
  EXPECT_EQ(_uint_get_app_window(), nullptr);
  // The handle saved earlier shows that the window itself was destroyed and not merely forgotten
  // by the toolkit.
  EXPECT_EQ(IsWindow(app), FALSE);
}

int g_reading = 0;
int start_reading() { return g_reading; }

TEST(ToolkitStart, StartWithItsDirectoryInstallsTheBeepAndTakesTheDesktopSettings) {
  ui_platform_upcalls n = ui_platform_upcalls_current();
  n._ui_getenv_hidden = start_getenv;
  ui_platform_upcalls_install(n);
  zvt::TempDir dir("uip_start");
  start_options()["ZVSTART_DIRECTORY"] = dir.path();
  plat::set_registry_directory(dir.file("registry"));
  HKEY desktop = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &desktop, nullptr),
            ERROR_SUCCESS);
  // The delay is stored as text, and sizeof counts the closing null: 4 bytes for 350.
  const char delay[] = "350";
  ASSERT_EQ(RegSetValueExA(desktop, "MenuShowDelay", 0, REG_SZ, reinterpret_cast<const BYTE*>(delay), sizeof delay),
            ERROR_SUCCESS);
  RegCloseKey(desktop);
  lang_set_current(3);
  ASSERT_EQ(_ui_display_type(), 2);
  // Extensions: one with a library and compiled resources, one with
  // neither, one whose library does not load.
  start_options()["UI_EXTENSIONS_DIR"] = dir.file("ext");
  const std::string module_bytes = zvt::file_bytes(ZV_UIR_EXTENSION);
  ASSERT_FALSE(module_bytes.empty());
  // The extension's name appears twice, as its directory and as the library's file name. This path
  // must match the one written next, since it is loaded again below.
  const std::string library = dir.file("ext/uirext/bin/x86e_linux64/obj/uirext");
  dir.write("ext/uirext/bin/x86e_linux64/obj/uirext", module_bytes);
  dir.write("ext/uirext/text/compiled_resource/.keep", "");
  dir.write("ext/bare/readme", "nothing to load");
  dir.write("ext/broken/bin/x86e_linux64/obj/broken", "not a library");

  std::vector<std::string> args{"prog"};
  char* argv[] = {args[0].data(), nullptr};
  int argc = 1;
  // A high-DPI resolution that scales 100 pixels to nothing fails the
  // start.
  plat::set_dpi(1);
  start_options()["UI_HIGH_DPI"] = "TRUE";
  _ui_scaling_forget();  // an earlier start decided it
  int started = 0;
  std::string err = uip_stderr_of([&] { started = _ui_initialize(&argc, argv, "Test", "zvstart"); });
  EXPECT_EQ(started, -1);
  EXPECT_NE(err.find("Failed to open system dependent level"), std::string::npos) << err;
  start_options().erase("UI_HIGH_DPI");
  _ui_scaling_forget();
  plat::set_dpi(96);

  // Before a full start there is no beep.
  const size_t quiet = plat::beeps().size();
  uiw_do_beep(1);
  EXPECT_EQ(plat::beeps().size(), quiet);
  uip_manager_stand_in();
  err = uip_stderr_of([&] { started = _ui_initialize(&argc, argv, "Test", "zvstart"); });
  ASSERT_EQ(started, 0) << err;
  EXPECT_NE(err.find("Using german language environment"), std::string::npos) << err;
  EXPECT_EQ(err.find("not set"), std::string::npos) << err;
  EXPECT_EQ(_ui_krn_cascade_delay(), 350);
  // The loaded extension registered itself once (the resource layer's tests
  // show its resources joining the search path).
  HMODULE extension = LoadLibraryA(library.c_str());
  ASSERT_NE(extension, nullptr);
  const auto* registered = reinterpret_cast<const int*>(GetProcAddress(extension, "uirext_registered"));
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(*registered, 1);
  // Loading the same path again gave the module already loaded, so the counter read is the one the
  // start raised. This release gives back just the reference taken here.
  FreeLibrary(extension);
  // Entries other than trail_reading are null while this table is installed, so the former table
  // is kept and put back after the loop.
  ui_resources_upcalls player{};
  player.trail_reading = start_reading;
  const ui_resources_upcalls saved_player = ui_resources_upcalls_install(player);
  struct Row {
    int kind;
    int reading;
    size_t beeps;
  };
  // Sounds are off: a plain beep stays quiet; playback silences every beep.
  _ui_set_sound_enabled(0);
  // With sound off and no playback, kind 1 still beeps and kind 0 does not; with playback on, kind
  // 1 is silent as well.
  for (const Row row : {Row{1, 0, 1}, Row{0, 0, 0}, Row{1, 1, 0}}) {
    g_reading = row.reading;
    const size_t before = plat::beeps().size();
    uiw_do_beep(row.kind);
    ASSERT_EQ(plat::beeps().size(), before + row.beeps) << row.kind << " " << row.reading;
    if (row.beeps == 1) {
      EXPECT_EQ(plat::beeps().back(), MB_OK);
    }
  }
  ui_resources_upcalls_install(saved_player);
  _ui_set_sound_enabled(1);
  // Asked to, the toolkit closes itself at exit too.
  start_options()["UI_CLOSE_AT_EXIT"] = "yes";
  // The option was set after the start, so it is the opening that reads it.
  const std::string open_err = uip_stderr_of([] { EXPECT_EQ(_ui_open_application("Test", "zvstart"), 0); });
  EXPECT_NE(open_err.find("Closing UI toolkit upon application exit"), std::string::npos) << open_err;
  uip_stderr_of([] { _ui_terminate(); });
  uip_instance_root_stop();
  start_options().erase("ZVSTART_DIRECTORY");
  start_options().erase("UI_EXTENSIONS_DIR");
  start_options().erase("UI_CLOSE_AT_EXIT");
  plat::set_registry_directory("");
}

TEST(ToolkitStart, OptionalFunctionsAnswerZeroWhenMissing) {
  // IsWow64Process is looked up where the system has it.
  ASSERT_TRUE(plat::set_kernel32_test_export("IsWow64Process", reinterpret_cast<FARPROC>(fake_wow64)));
  BOOL wow64 = FALSE;
  EXPECT_EQ(_uint_is_wow64_process(nullptr, &wow64), TRUE);
  EXPECT_EQ(wow64, TRUE);
  plat::set_kernel32_test_export("IsWow64Process", nullptr);
  EXPECT_EQ(_uint_set_process_dpi_aware(), 0);
  EXPECT_EQ(_uint_is_hung_app_window(nullptr), 0);
}

}  // namespace

// System services, scaling and monitors on the platform's window manager,
// its monitors, registry and beeps; options come from a table here.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "coreservices/zelfunc.h"
#include "ctwcfun/lang.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/sound.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "uikernel/attr.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/images.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uip_test_support.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"

namespace {

// One map shared by the whole program run, held in a function-local static so that svc_option, a
// plain function pointer, can reach what a test writes. SetUp empties it, and tests that loop over
// several option sets empty it again themselves.
std::map<std::string, std::string>& svc_options() {
  static std::map<std::string, std::string> o;
  return o;
}
// Bound as the platform's option lookup. UI_MSG_AUDIENCE is answered before the table is asked, so
// a test cannot override it. A name that is not in the table gives nullptr, which tells "not set"
// apart from any stored value. The pointer returned points into the map's own string and dies when
// that entry is changed or cleared.
const char* svc_option(const char* name) {
  if (std::string(name) == "UI_MSG_AUDIENCE") return "HOOKWORM";
  const auto it = svc_options().find(name);
  return it != svc_options().end() ? it->second.c_str() : nullptr;
}
// A global because the trail_reading upcall is a plain function pointer and can carry no state of
// its own. Tests write it directly; a nonzero value means a recording is being played back.
int g_svc_reading = 0;
int svc_reading() { return g_svc_reading; }

// Swaps in the option table and the playback flag for each test and puts the previous upcalls and
// display type back afterwards. State outside these, such as keyboard layouts, the current
// language, help settings and the tools upcalls, is not reset here, so tests that change it
// restore it themselves.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    svc_options().clear();
    g_svc_reading = 0;
    // Read before it is overwritten on the next line, so that TearDown can restore the real
    // earlier value.
    saved_type_ = _ui_display_type();
    _ui_set_display_type(2);
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = svc_option;
    saved_platform_ = ui_platform_upcalls_install(p);
    ui_resources_upcalls trail{};
    trail.trail_reading = svc_reading;
    saved_trail_ = ui_resources_upcalls_install(trail);
    // Decided values are cached until forgotten. Forgetting after the upcalls are installed makes
    // the first question in the test go to the option table and not to an answer kept from an
    // earlier test.
    _ui_services_forget();
    _ui_scaling_forget();
  }
  // GoogleTest runs this even when a failed ASSERT leaves the test body early, so the simulated
  // monitors and DPI do not leak into the next test.
  void TearDown() override {
    _ui_services_forget();
    _ui_scaling_forget();
    plat::set_monitors({});
    plat::set_dpi(96);
    ui_resources_upcalls_install(saved_trail_);
    ui_platform_upcalls_install(saved_platform_);
    _ui_set_display_type(saved_type_);
  }
  int saved_type_ = 0;
  ui_platform_upcalls saved_platform_{};
  ui_resources_upcalls saved_trail_{};
};

TEST_F(ServicesTest, BeepsFollowTheSoundSwitchAndPlayback) {
  const size_t before_default = plat::beeps().size();
  _ui_do_beep(1);
  EXPECT_EQ(plat::beeps().size(), before_default) << "no beep before the default is set";
  _ui_set_default_beep();
  // The beeps field is how many beeps the call adds, not a total, because the platform's log keeps
  // growing through the test.
  struct Row {
    int sound_on, reading, kind;
    size_t beeps;
  };
  // Kind 0 obeys the sound switch: on gives one beep, off gives none. Kind 1 beeps even with sound
  // off, as the third row shows. While a recording plays, both kinds stay silent although sound is
  // on.
  const Row rows[] = {{1, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1}, {1, 1, 1, 0}, {1, 1, 0, 0}};
  for (const Row& r : rows) {
    _ui_set_sound_enabled(r.sound_on);
    g_svc_reading = r.reading;
    const size_t before = plat::beeps().size();
    _ui_do_beep(r.kind);
    ASSERT_EQ(plat::beeps().size(), before + r.beeps) << r.sound_on << r.reading << r.kind;
    // Without this guard, rows that add no beep would look at the last entry of an earlier row.
    if (r.beeps != 0) {
      EXPECT_EQ(plat::beeps().back(), MB_OK);
    }
  }
  // Sounds of a kind, and named sounds, only with sounds on.
  _ui_set_sound_enabled(1);
  // The last table row left playback switched on, which silenced both kinds above, so it is
  // switched off before the next sound is asked for.
  g_svc_reading = 0;
  _ui_play_kind_sound(1);
  EXPECT_EQ(plat::beeps().back(), MB_ICONWARNING);
  const size_t sounds = plat::sounds().size();
  EXPECT_EQ(_ui_play_sound(u"MenuCommand", nullptr, SND_ASYNC), TRUE);
  ASSERT_EQ(plat::sounds().size(), sounds + 1);
  EXPECT_EQ(plat::sounds().back().name, u"MenuCommand");
  _ui_set_sound_enabled(0);
  // With sounds off the call reports FALSE and the log stays at sounds + 1, the size reached by
  // the one successful call.
  EXPECT_EQ(_ui_play_sound(u"MenuCommand", nullptr, SND_ASYNC), FALSE);
  EXPECT_EQ(plat::sounds().size(), sounds + 1);
}

TEST_F(ServicesTest, DesktopSettingsComeFromOptionsOrTheSystem) {
  svc_options()["UI_MENU_DELAY"] = "abc";
  svc_options()["UI_MOUSE_VANISH"] = "true";
  svc_options()["UI_DRAG_FULL_WINDOWS"] = "no";
  EXPECT_EQ(_ui_get_menu_show_delay(), 0) << "a non-number reads as 0";
  EXPECT_EQ(_ui_get_mouse_vanish(), 1);
  EXPECT_EQ(_ui_get_drag_full_windows(), 0);
  // Settings with no option in the table are compared with the live system call, not with a fixed
  // number, so the test holds whatever the platform reports.
  EXPECT_EQ(_ui_get_double_click_time(), static_cast<int>(GetDoubleClickTime()));
  EXPECT_EQ(_ui_get_scrollbar_width(), GetSystemMetrics(SM_CXVSCROLL));
  int bar = 0, width = 0, height = 0;
  EXPECT_EQ(_ui_get_menu_metrics(&bar, &width, &height), 0);
  EXPECT_EQ(bar, GetSystemMetrics(SM_CYMENU));
  // Without graphics the row leaves the outputs at -1.
  _ui_set_display_type(0);
  // The return value is still 0 without graphics, so a caller cannot tell from it that the metrics
  // are missing. The outputs still hold the values of the call above, so finding -1 in them proves
  // that they were written.
  EXPECT_EQ(_ui_get_menu_metrics(&bar, &width, &height), 0);
  EXPECT_EQ(bar, -1);
  EXPECT_EQ(height, -1);
  int rect[4] = {};
  _ui_get_drag_rect(rect);
  EXPECT_EQ(rect[0], -5);
  EXPECT_EQ(rect[2], 10);
}

TEST_F(ServicesTest, HelpSettingsAndTheInstance) {
  EXPECT_EQ(_ui_services_get_help_setting(26), 1000);
  EXPECT_EQ(_ui_services_get_help_setting(4008), 500);
  EXPECT_EQ(_ui_set_help_setting(27, 750), 0);
  EXPECT_EQ(_ui_services_get_help_setting(27), 750);
  // Id 29 is not a help setting that can be stored: setting it fails with -1 and reading it gives
  // 0, not the 1 that was passed.
  EXPECT_EQ(_ui_set_help_setting(29, 1), -1);
  EXPECT_EQ(_ui_services_get_help_setting(29), 0);
  // Puts 27 back by hand, since the fixture does not write help settings.
  _ui_set_help_setting(27, 500);
  // Invented handle values, used just to be compared. The sequence a, a, b, a gives 0, 0, -1, 0:
  // repeating the first handle is accepted and a different one is refused. Had b replaced a, the
  // last call would fail.
  const auto a = reinterpret_cast<HINSTANCE>(intptr_t{0x1000});
  const auto b = reinterpret_cast<HINSTANCE>(intptr_t{0x2000});
  EXPECT_EQ(_ui_set_instance(a), 0);
  EXPECT_EQ(_ui_set_instance(a), 0);
  EXPECT_EQ(_ui_set_instance(b), -1);
  EXPECT_EQ(_ui_set_instance(a), 0) << "the first handle is kept";
  // The instance comes through its replaceable function.
  EXPECT_EQ(_ui_get_instance(), _uint_get_instance());
  // The setter hands back the function it replaces. That lets the test check the preset here and
  // reinstall it at the end of this block.
  const ui_instance_fn preset = _ui_set_get_instance_func([] { return reinterpret_cast<HINSTANCE>(intptr_t{0x3000}); });
  EXPECT_EQ(preset, _uint_get_instance);
  EXPECT_EQ(_ui_get_instance(), reinterpret_cast<HINSTANCE>(intptr_t{0x3000}));
  // With no function installed the instance reads as nullptr; the null pointer is not called.
  _ui_set_get_instance_func(nullptr);
  EXPECT_EQ(_ui_get_instance(), nullptr);
  _ui_set_get_instance_func(preset);
  // Windows keeps no restacking of its own.
  EXPECT_EQ(_ui_dlg_restack_native(DB_HANDLE_ERROR), -1);
  // The frame origin is what the dialogs measured; the top offset a number.
  _ui_get_frame_metrics()->origin_x = 4;
  _ui_get_frame_metrics()->origin_y = 23;
  int x = 0, y = 0;
  // Either output may be null, so a caller can ask for one axis alone. The different values 4 and
  // 23 would expose swapped axes.
  _ui_get_frame_origin(&x, nullptr);
  _ui_get_frame_origin(nullptr, &y);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 23);
  *_ui_get_frame_metrics() = ui_frame_metrics{};
  // The offset is written through the uig_ entry point and read back through the _ui_ one, which
  // shows that both work on the same value.
  EXPECT_EQ(uig_set_dialog_top_offset(12), 0);
  EXPECT_EQ(_ui_dialog_top_offset(), 12);
  _ui_set_dialog_top_offset(0);
}

TEST_F(ServicesTest, KeyboardLayoutsFollowTheLanguage) {
  // The low word of a layout handle is a language id, made of the sublanguage shifted left by 10
  // plus the primary language. Traditional Chinese is (1 << 10) + 4 = 0x0404 and simplified is (2
  // << 10) + 4 = 0x0804, so the two share a primary language.
  const auto hkl = [](uintptr_t v) { return reinterpret_cast<HKL>(v); };
  // US English, traditional Chinese (sublanguage 1), German.
  plat::set_keyboard_layouts({hkl(0x04090409), hkl(0x04040404), hkl(0x04070407)});
  EXPECT_EQ(_ui_get_keyboard_layout(), 0);
  _ui_select_keyboard_layout(3);
  EXPECT_EQ(GetKeyboardLayout(0), hkl(0x04070407));
  EXPECT_EQ(_ui_get_keyboard_layout(), 3);
  // The installed traditional layout has the same primary language, so matching on that alone
  // would wrongly switch to it. With no true match, the German layout stays active.
  _ui_select_keyboard_layout(10);  // simplified Chinese: none installed
  EXPECT_EQ(GetKeyboardLayout(0), hkl(0x04070407));
  _ui_select_keyboard_layout(9);
  EXPECT_EQ(_ui_get_keyboard_layout(), 9);
  // The layout list outlives the test, and TearDown does not touch it, so it is cut back to US
  // English here.
  plat::set_keyboard_layouts({hkl(0x04090409)});
}

// ---- Scaling and monitors ---------------------------------------------------------------------

TEST_F(ServicesTest, ScalingTakesTheUsersFactorOrTheHighDpiDesktop) {
  // The factor is in 256ths: 150 percent is 150 * 256 / 100 = 384, and 10 pixels then scale to 10
  // * 384 / 256 = 15. A 144 DPI desktop gives the same 384 through 144 * 256 / 96. In the 125
  // percent row, 10 * 320 / 256 = 12.5 comes out as 12.
  struct Case {
    const char* scaling;
    const char* high_dpi;
    int desktop_dpi;
    int factor, scaled_10, dpi_96;
  };
  // The last column shows who deals with the high DPI. Without either option the factor stays 256
  // and callers are told the real 144. Once a factor takes over, they are told 96, so that the
  // enlargement is not applied twice.
  const Case cases[] = {
      {"150", nullptr, 96, 384, 15, 96},
      {"100", nullptr, 96, 256, 10, 96},
      {nullptr, nullptr, 144, 256, 10, 144},
      {nullptr, "TRUE", 144, 384, 15, 96},
      {"125", "TRUE", 144, 320, 12, 96},  // the user's factor replaces the system's
  };
  for (const Case& c : cases) {
    // The factor is decided once and kept, so without this the later rows would see the first
    // row's 384.
    _ui_scaling_forget();
    svc_options().clear();
    if (c.scaling != nullptr) svc_options()["UI_SCALING"] = c.scaling;
    if (c.high_dpi != nullptr) svc_options()["UI_HIGH_DPI"] = c.high_dpi;
    plat::set_dpi(c.desktop_dpi);
    // The scaling message comes out when the factor is decided, so the first call after forgetting
    // has to be the captured one. It is expected for a factor of 256 too.
    const std::string err = uip_stderr_of([&] { EXPECT_EQ(_ui_scale(10), c.scaled_10); });
    EXPECT_EQ(_ui_scale_factor(), c.factor) << c.desktop_dpi;
    // At factor 320, 12 * 256 / 320 is 9.6, so the way back must round and not truncate to reach
    // 10 again.
    EXPECT_EQ(_ui_unscale(c.scaled_10), 10);
    EXPECT_EQ(_ui_scale_table(256), c.factor);
    EXPECT_EQ(_ui_get_dpi(96), c.dpi_96);
    EXPECT_NE(err.find("display scaling"), std::string::npos) << err;
  }
}

TEST_F(ServicesTest, RecordedUnitsSaturateOutsideThePixelRange) {
  // The same number of units gives 1000 pixels across but 994 down, so the two axes use different
  // ratios. Values beyond the range of int end at INT_MAX or INT_MIN; a bare conversion of such a
  // double to int would be undefined in C++.
  struct Case {
    double units;
    int x, y;
  };
  const Case cases[] = {{33.0, 1000, 994}, {-33.0, -1000, -994}, {1e12, INT_MAX, INT_MAX}, {-1e12, INT_MIN, INT_MIN}};
  for (const Case& c : cases) {
    int x = 0, y = 0;
    _ui_units_to_pixels(&x, &y, &c.units, &c.units);
    EXPECT_EQ(x, c.x) << c.units;
    EXPECT_EQ(y, c.y) << c.units;
  }
  int x = 7;
  _ui_units_to_pixels(&x, nullptr, nullptr, nullptr);
  EXPECT_EQ(x, 7) << "an axis without input is left alone";
  double ux = 0.0;
  const int px = 1000;
  // The inverse of the first table row: 1000 pixels across are 33 units. The other axis is skipped
  // by passing null for both its input and its output.
  _ui_pixels_to_units(&px, nullptr, &ux, nullptr);
  EXPECT_DOUBLE_EQ(ux, 33.0);
}

// RECT holds right and bottom edges, not a size, so rect(800, 0, 1024, 768) ends at 1824, exactly
// where the third monitor of the next test begins.
RECT rect(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

TEST_F(ServicesTest, MonitorSelectionKeepsTheChosenMonitors) {
  // Three monitors side by side. The first one's work area is 40 pixels shorter than the screen,
  // so a height of 560 can come from nowhere else.
  plat::set_monitors({{rect(0, 0, 800, 600), rect(0, 0, 800, 560)},
                      {rect(800, 0, 1024, 768), rect(800, 0, 1024, 768)},
                      {rect(1824, 0, 640, 480), rect(1824, 0, 640, 480)}});
  struct Case {
    const char* selection;
    int count;
    int first_x;
    std::vector<std::string> ignored;
  };
  // Monitor numbers count from 1, so "2" keeps the one at x 800. "0,40" names no existing monitor;
  // the selection is then dropped and all three stay. "3,1" keeps two, with the one at x 0 still
  // first, so the result follows the order of the monitors and not that of the option.
  const Case cases[] = {
      {"2", 1, 800, {"Ignoring monitor 1", "Ignoring monitor 3"}},
      {"0,40", 3, 0, {}},
      {"3,1", 2, 0, {"Ignoring monitor 2"}},
  };
  for (const Case& c : cases) {
    _ui_scaling_forget();
    svc_options()["UI_MONITORS"] = c.selection;
    ui_rect_t work{};
    ui_rect_t monitors[3] = {};
    int count = 0;
    const std::string err = uip_stderr_of([&] { count = _ui_monitors_init(&work, monitors); });
    EXPECT_EQ(count, c.count) << c.selection;
    EXPECT_EQ(monitors[0].x, c.first_x) << c.selection;
    // Holds for the selection "2" as well, where the primary itself is ignored: the selection does
    // not move the work area.
    EXPECT_EQ(work.height, 560) << "the primary's work area";
    for (const std::string& line : c.ignored) EXPECT_NE(err.find(line), std::string::npos) << err;
    if (c.ignored.empty()) {
      EXPECT_EQ(err.find("Ignoring"), std::string::npos) << err;
    }
  }
}

TEST_F(ServicesTest, DualDisplaySplitsTheWorkArea) {
  // The odd width tests the split: 1921 / 2 gives 960 for the left half, and the right half starts
  // at 960 and takes the remaining 961, so no pixel column is lost.
  plat::set_monitors({{rect(0, 0, 1921, 1000), rect(0, 0, 1921, 1000)}});
  svc_options()["UI_DUAL_DISPLAY"] = "";
  ui_rect_t work{};
  ui_rect_t monitors[2] = {};
  const std::string err = uip_stderr_of([&] { EXPECT_EQ(_ui_monitors_init(&work, monitors), 2); });
  EXPECT_NE(err.find("Using virtual dual display"), std::string::npos) << err;
  EXPECT_EQ(monitors[0].width, 960);
  EXPECT_EQ(monitors[1].x, 960);
  EXPECT_EQ(monitors[1].width, 961);
  EXPECT_EQ(work.width, 960) << "the work area is the left one";
}

// The simulated screens show their backdrops through the public interface
// once; the calls are written out word by word.
std::vector<std::string>& public_calls() {
  // Shared by the fake upcalls below, which are lambdas without captures and so can reach only
  // static or global state.
  static std::vector<std::string> c;
  return c;
}
// What the fake global operation returns. The table below uses -1 for a dialog that could not be
// made.
int g_dialog_made = 0;
// Writes an argument list as one line, with a blank between the words, so that whole calls can be
// compared as strings. Wide text is narrowed character by character, which is right for ASCII
// only, and doubles lose their fraction, so 360.5 would also read as 360.0.
std::string words(const uit_value* args, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const uit_value& v = args[i];
    if (i > 0) out += ' ';
    switch (v.kind) {
      case uit_value::TEXT: out += reinterpret_cast<const char*>(v.word); break;
      case uit_value::WIDE:
        for (const char16_t* w = reinterpret_cast<const char16_t*>(v.word); *w != 0; ++w) out += static_cast<char>(*w);
        break;
      case uit_value::DOUBLE: out += std::to_string(static_cast<int>(v.number)) + ".0"; break;
      default: out += std::to_string(v.word);
    }
  }
  return out;
}

TEST_F(ServicesTest, SimulatedScreensShowTheirBackdropsOnce) {
  ui_tools_upcalls fake{};
  fake.ui_global_do_operation = [](int operation, const uit_value* args, int count) {
    public_calls().push_back(std::to_string(operation) + " " + words(args, count));
    return g_dialog_made;
  };
  fake.ui_do_operation = [](const char* device, const char* component, int operation, const uit_value* args,
                            int count) {
    public_calls().push_back(std::string(device) + "/" + component + " " + std::to_string(operation) + " " +
                             words(args, count));
    return 0;
  };
  fake.ui_manage_device = [](const char* device) {
    public_calls().push_back(std::string("manage ") + device);
    return 0;
  };
  // The fixture does not save the tools upcalls, so the test keeps the earlier ones and reinstalls
  // them at its end.
  const ui_tools_upcalls saved = ui_tools_upcalls_install(fake);
  // The work area differs from the screen in origin and size, so the expected words show which one
  // is used: the dual backdrop is placed at 10, 0 with size 1911 by 960, taken from the work area.
  plat::set_monitors({{rect(0, 0, 1921, 1000), rect(10, 0, 1911, 960)}});
  // The words both kinds of backdrop share, between the title and the number of columns. The
  // blanks at both ends belong to the joined line.
  const std::string dialog = " 16 4 2 Desktop 1 UI desktop image 34 0 244 0 239 0 533 0 274 0 361 0 181 2 211 15 434 ";
  const std::string stretch = " 429 0 430 ";
  struct Row {
    const char* option;
    const char* value;
    int made;
    std::vector<std::string> calls;
  };
  // The calls must come in exactly this order: the dialog is made, its labels are added, and
  // managing the device comes last. If making it returns -1, neither labels nor the manage call
  // follow. A screen size with a zero side, "0x600", shows no backdrop at all.
  const Row rows[] = {
      {"UI_DUAL_DISPLAY", "", 0,
       {"6045 Virtual Dual Display" + dialog + "3 435 1 21 10 22 0 70 1911 71 960 0",
        "Virtual Dual Display/Virtual Dual Display 2053 Label 1" + stretch +
            "0 436 1 437 1 59 1 60 1 61 1 62 1 2 1 309 360.0 0",
        "Virtual Dual Display/Virtual Dual Display 2053 Separator s" + stretch +
            "1 436 0 437 1 59 0 60 0 61 1 62 1 0",
        "Virtual Dual Display/Virtual Dual Display 2053 Label 2" + stretch +
            "2 436 1 437 1 59 1 60 1 61 1 62 1 2 2 309 360.0 0",
        "manage Virtual Dual Display"}},
      {"UI_VIRTUAL_SCREEN", "800x600", 0,
       {"6045 Virtual Screen" + dialog + "1 435 1 21 0 22 0 70 800 71 600 0",
        "Virtual Screen/Virtual Screen 2053 Label 0" + stretch + "0 436 1 437 1 59 1 60 1 61 1 62 1 2 800x600 309 120.0 0",
        "manage Virtual Screen"}},
      // A dialog that could not be made gets nothing more.
      {"UI_VIRTUAL_SCREEN", "800x600", -1, {"6045 Virtual Screen" + dialog + "1 435 1 21 0 22 0 70 800 71 600 0"}},
      {"UI_VIRTUAL_SCREEN", "0x600", 0, {}},
  };
  for (const Row& r : rows) {
    // Both options would otherwise be set together from the second kind of row on.
    svc_options().clear();
    svc_options()[r.option] = r.value;
    // Allows the backdrop to be shown again. The third row expects the dialog call although the
    // second row already showed the same screen.
    _ui_scaling_forget();
    public_calls().clear();
    g_dialog_made = r.made;
    ui_rect_t work{};
    ui_rect_t monitors[2] = {};
    // Two initialisations against one expected list of calls: the second must add nothing.
    uip_stderr_of([&] {
      _ui_monitors_init(&work, monitors);
      _ui_monitors_init(&work, monitors);
    });
    EXPECT_EQ(public_calls(), r.calls) << r.option << " " << r.value;
  }
  ui_tools_upcalls_install(saved);
}

TEST_F(ServicesTest, AnAreaGoesToTheMonitorHoldingMostOfIt) {
  plat::set_monitors({{rect(0, 0, 800, 600), rect(0, 0, 800, 600)},
                      {rect(800, 0, 800, 600), rect(800, 0, 800, 600)}});
  struct Case {
    ui_rect_t place;
    ui_rect_t area;
  };
  // The border lies at x 800. An area from 650 to 850 has 150 pixels on the first monitor and 50
  // on the second, so it goes to the first; one from 750 to 950 has 50 and 150 and goes to the
  // second.
  const Case cases[] = {
      {{700, 10, 200, 100}, {0, 0, 800, 600}},  // 100 on each: the first of equals
      {{650, 10, 200, 100}, {0, 0, 800, 600}},
      {{750, 10, 200, 100}, {800, 0, 800, 600}},
      {{5000, 5000, 10, 10}, {0, 0, 800, 600}},  // on none: the work area
  };
  for (const Case& c : cases) {
    ui_rect_t area{};
    // No component is named, so the choice rests on the given place alone.
    EXPECT_EQ(_ui_get_monitor_area(DB_HANDLE_ERROR, &c.place, &area), 0);
    EXPECT_EQ(area.x, c.area.x) << c.place.x;
    EXPECT_EQ(area.width, c.area.width) << c.place.x;
  }
}

// Language traits: Hebrew (12), a named character set (Hebrew, Cyrillic
// 4, ...), the default fonts (generic or multi-byte, never Hebrew); each
// decided once, until the caches are forgotten.
TEST_F(ServicesTest, LanguageTraitsAreDecidedOnce) {
  // The language belongs to the whole program and not to the fixture, so it is saved here and put
  // back at the end.
  const int saved = lang_current();
  // The traits are separate answers: language 12 has both of the first two, 4 and 13 need a
  // character set without being Hebrew, 1 and 11 take the default fonts, and 3 has none of the
  // three.
  struct Row {
    int language, hebrew, charset, default_fonts;
  } const rows[] = {{12, 1, 1, 0}, {4, 0, 1, 0}, {1, 0, 0, 1}, {11, 0, 0, 1}, {13, 0, 1, 0}, {3, 0, 0, 0}};
  for (const Row& r : rows) {
    lang_set_current(r.language);
    // Changing the language alone does not change the answers; they are decided anew only after
    // the caches are forgotten.
    _ui_scaling_forget();
    uip_stderr_of([&] {
      const int got[3] = {_ui_lang_is_hebrew(), _ui_lang_needs_charset(), _ui_lang_default_fonts()};
      EXPECT_EQ(got[0], r.hebrew) << r.language;
      EXPECT_EQ(got[1], r.charset) << r.language;
      EXPECT_EQ(got[2], r.default_fonts) << r.language;
    });
  }
  lang_set_current(12);
  // The loop ended on language 3, whose answer was 0. Switching to 12 without forgetting still
  // gives that 0.
  EXPECT_EQ(_ui_lang_is_hebrew(), 0) << "kept from the first answer";
  lang_set_current(saved);
  // Drops the answers decided for language 3, so they do not outlast the restored language.
  _ui_scaling_forget();
}

TEST_F(ServicesTest, LookAndFeelAndDisplayKind) {
  svc_options()["UI_LOOK_AND_FEEL"] = "win98";
  std::string err = uip_stderr_of([] { EXPECT_EQ(_ui_get_look_and_feel(), 5); });
  EXPECT_NE(err.find("Using Windows GDI graphics"), std::string::npos) << err;
  EXPECT_NE(err.find("Using Windows 98 look-and-feel"), std::string::npos) << err;
  // The look was decided by the calls above and is kept, so it must be forgotten before the
  // options are cleared for the default, 6.
  _ui_scaling_forget();
  svc_options().clear();
  EXPECT_EQ(_ui_get_look_and_feel(), 6);
  EXPECT_EQ(_ui_get_display_kind(), 17);
  // Only the low byte is compared; the test says nothing about the higher bits of the result.
  EXPECT_EQ(_ui_get_virtual_display() & 0xFF, 2);
  // The display type is changed after the look has been decided, so the kept answer has to go
  // first for the 0 below to appear.
  _ui_scaling_forget();
  _ui_set_display_type(0);
  EXPECT_EQ(_ui_get_look_and_feel(), 0);
  EXPECT_EQ(_ui_get_virtual_display() & 0xFF, 1);
  int w = 0, h = 0;
  // Without graphics a fixed width of 1000 is reported and not the monitor's.
  _ui_get_screen_size(&w, &h);
  EXPECT_EQ(w, 1000);
}


// The host's image debugger hears the images the shown components of a
// mapped, managed device use; hidden subtrees and images marked with flag
// bit 0 stay out.
std::vector<std::string>& debugged() {
  // record_images is bound by name as a plain function, so its list has to be reachable without an
  // object.
  static std::vector<std::string> d;
  return d;
}
// Stands in for the host's debugger. It replaces the list with copies of the names, so debugged()
// shows the latest call alone and does not depend on the caller's array living on.
void record_images(int count, const char* const* names) {
  debugged().clear();
  for (int i = 0; i < count; ++i) debugged().emplace_back(names[i]);
}

TEST_F(ServicesTest, TheImageDebuggerHearsTheShownComponentsImages) {
  // The order matters: the attribute and image tables hang under the UI key, which needs the
  // database first. The end of the test takes them down the other way round, the instance root
  // before the database.
  ASSERT_EQ(db_initialize(29), 1);
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
  ASSERT_EQ(_ui_krn_init_image_db(ui), 0);
  const DBHandle root = uip_instance_root_start(ui);
  const auto flag = [](DBHandle key, int id, int on) {
    // Integer attributes travel in the pointer argument itself: the number is cast to a pointer
    // and not stored behind one. Text attributes below pass a real pointer.
    db_add_value(key, id, DB_TYPE_INT1, reinterpret_cast<const void*>(static_cast<intptr_t>(on)), 0);
  };
  // Makes a component and records its device under 737. Passing DB_HANDLE_ERROR makes the
  // component its own device, as for the dialog; the button and the hidden one name the dialog.
  const auto node = [&](DBHandle parent, const char* name, DBHandle device) {
    const DBHandle key = db_add_subkey(parent, name, DB_STORAGE_PLAIN);
    const DBHandle own = device == DB_HANDLE_ERROR ? key : device;
    db_add_value(key, 737, DB_TYPE_INT32, reinterpret_cast<const void*>(static_cast<intptr_t>(own)), 0);
    return key;
  };
  const DBHandle dialog = node(root, "dialog", DB_HANDLE_ERROR);
  flag(dialog, 43, 1);
  flag(dialog, 313, 1);
  db_add_value(dialog, 438, DB_TYPE_ASCII, "title", 0);
  const DBHandle button = node(dialog, "button", dialog);
  flag(button, 3, 1);
  db_add_value(button, 1, DB_TYPE_ASCII, "icon", 0);
  const char* symbols[] = {"sym", "marked", "unknown"};
  // Three symbols with three fates: "sym" is an ordinary image, "marked" gets flag bit 0 below,
  // and "unknown" is not added to the image table. Only the first may reach the debugger.
  db_add_value(button, 278, DB_TYPE_ASCII_ARRAY, symbols, 3);
  const DBHandle hidden = node(dialog, "hidden", dialog);
  // The one attribute value that sets this component apart from the button; it keeps "secret" out
  // of the list.
  flag(hidden, 3, 0);
  db_add_value(hidden, 1, DB_TYPE_ASCII, "secret", 0);
  for (const char* name : {"title", "icon", "sym", "marked", "secret"}) _ui_krn_image_add(name, 0);
  _ui_krn_image_set_flags(_ui_krn_image_find("marked"), 1);

  debugged().clear();
  _ui_services_show_debug_image(button);
  EXPECT_TRUE(debugged().empty()) << "no host function bound";
  // Forgets the failed look-up of the host function, so that the binding on the next line can be
  // found.
  _ui_services_forget();
  ASSERT_EQ(zel_bind("dbg_show_image", reinterpret_cast<zel_function>(record_images)), 1);
  _ui_services_show_debug_image(button);
  // Asking about the button reports its whole device, starting with the dialog's own title image.
  EXPECT_EQ(debugged(), (std::vector<std::string>{"title", "icon", "sym"}));
  struct Row {
    DBHandle component;
    int mapped;
    bool heard;
  };
  // Being heard takes both a shown component and a mapped device: the hidden one stays silent on a
  // mapped dialog, and the shown button stays silent once the dialog is unmapped. The last row
  // maps the dialog again and is heard.
  for (const Row r : {Row{hidden, 1, false}, Row{button, 0, false}, Row{dialog, 1, true}}) {
    debugged().clear();
    db_modify_value_by_name(dialog, 43, reinterpret_cast<const void*>(static_cast<intptr_t>(r.mapped)), 0);
    _ui_services_show_debug_image(r.component);
    EXPECT_EQ(!debugged().empty(), r.heard) << db_key_name(r.component) << " mapped " << r.mapped;
  }
  uip_instance_root_stop();
  db_terminate();
}

// The hook points: the preset callback steps, the owner lookup and the
// empty single-purpose hooks with their answers.
std::vector<std::string>& hook_calls() {
  static std::vector<std::string> c;
  return c;
}
int host_revnum() { return 42; }

TEST_F(ServicesTest, HookPointsCallTheirStepOrGiveTheEmptyAnswer) {
  // The callback steps: replaced, then removed; the flags start at 0.
  const ui_pre_cb_fn kernel_pre = _ui_set_pre_CB_func([](DBHandle, DBHandle, int action, const char*, int* flags) {
    // Notes the flags as the step receives them. The caller's 99 must arrive as 0, hence the
    // expected "pre 3 0".
    hook_calls().push_back("pre " + std::to_string(action) + " " + std::to_string(*flags));
    return 7;
  });
  const ui_post_cb_fn kernel_post =
      _ui_set_post_CB_func([](DBHandle, DBHandle, int action, const char* text, int result, int flags) {
        hook_calls().push_back("post " + std::to_string(action) + " " + text + " " + std::to_string(result) + " " +
                               std::to_string(flags));
        return 8;
      });
  // The setters return the functions they replace; these are kept so that the kernel's steps can
  // be put back below.
  EXPECT_NE(kernel_pre, nullptr) << "preset to the kernel's step";
  EXPECT_NE(kernel_post, nullptr);
  int flags = 99;
  EXPECT_EQ(_ui_call_pre_CB_func(DB_HANDLE_ERROR, DB_HANDLE_ERROR, 3, "t", &flags), 7);
  EXPECT_EQ(_ui_call_post_CB_func(DB_HANDLE_ERROR, DB_HANDLE_ERROR, 3, "t", 1, 4), 8);
  EXPECT_EQ(hook_calls(), (std::vector<std::string>{"pre 3 0", "post 3 t 1 4"}));
  _ui_set_pre_CB_func(nullptr);
  _ui_set_post_CB_func(nullptr);
  // Set to 99 again to show that the flags are cleared even when no step is installed. Both calls
  // then answer 1, the value for going on without a step.
  flags = 99;
  EXPECT_EQ(_ui_call_pre_CB_func(DB_HANDLE_ERROR, DB_HANDLE_ERROR, 3, "t", &flags), 1);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(_ui_call_post_CB_func(DB_HANDLE_ERROR, DB_HANDLE_ERROR, 3, "t", 1, 4), 1);
  // Returns nullptr because the step was removed above, which confirms that the removal took
  // effect.
  EXPECT_EQ(_ui_set_pre_CB_func(kernel_pre), nullptr);
  _ui_set_post_CB_func(kernel_post);

  // Empty hooks and their answers, then each installed.
  EXPECT_EQ(_ui_resource_load_fatal(), 0);
  EXPECT_EQ(_ui_replay_allows_input(), 0);
  EXPECT_EQ(_ui_help_lookup("x", nullptr), 0);
  EXPECT_EQ(_ui_action_stamp(), 0);
  EXPECT_EQ(_ui_process_event_hook(nullptr), 0);
  EXPECT_EQ(_ui_native_release(nullptr), 0);
  _ui_operation_notify(3);
  // Each installed hook that answers gives a different number from 1 to 6, so an entry point wired
  // to the wrong hook would show. The 3 comes from the length of "abc", which also proves that the
  // text is passed on.
  _ui_set_resource_load_fatal_hook([](int) { return 1; });
  _ui_set_replay_allows_input_hook([] { return 2; });
  _ui_set_help_lookup_hook([](const char* text, void*) { return static_cast<int>(std::string(text).size()); });
  _ui_set_action_stamp_hook([] { return 4; });
  _ui_set_process_event_hook([](const MSG*) { return 5; });
  _ui_set_native_release_hook([](void*) { return 6; });
  _ui_set_operation_notify_hook([](int count) { hook_calls().push_back("notify " + std::to_string(count)); });
  // Drops the "pre" and "post" lines, so that the list below can hold the notification alone. The
  // notification sent before a hook was installed left no trace.
  hook_calls().clear();
  EXPECT_EQ(_ui_resource_load_fatal(), 1);
  EXPECT_EQ(_ui_replay_allows_input(), 2);
  EXPECT_EQ(_ui_help_lookup("abc", nullptr), 3);
  EXPECT_EQ(_ui_action_stamp(), 4);
  EXPECT_EQ(_ui_process_event_hook(nullptr), 5);
  EXPECT_EQ(_ui_native_release(nullptr), 6);
  _ui_operation_notify(9);
  EXPECT_EQ(hook_calls(), (std::vector<std::string>{"notify 9"}));
  // Hooks stay installed beyond the test, so passing nullptr brings back the empty answers for
  // whatever runs next.
  _ui_set_resource_load_fatal_hook(nullptr);
  _ui_set_replay_allows_input_hook(nullptr);
  _ui_set_help_lookup_hook(nullptr);
  _ui_set_action_stamp_hook(nullptr);
  _ui_set_process_event_hook(nullptr);
  _ui_set_native_release_hook(nullptr);
  _ui_set_operation_notify_hook(nullptr);

  // The flag words.
  struct Row {
    int lock, unlocked, button, forced;
  };
  // The lock word is answered inverted, 0 as 1 and 1 as 0. The button word 2 is answered as 1, so
  // callers get a yes or no and not the stored word.
  for (const Row r : {Row{0, 1, 0, 0}, Row{1, 0, 2, 1}}) {
    _ui_set_command_lock_word(r.lock);
    _ui_set_default_button_word(r.button);
    EXPECT_EQ(_ui_commands_unlocked(), r.unlocked) << r.lock;
    EXPECT_EQ(_ui_default_button_forced(), r.forced) << r.button;
  }
  _ui_set_command_lock_word(0);
  _ui_set_default_button_word(0);

  // The host's revision counter, looked up once.
  EXPECT_EQ(_ui_command_update_revnum(), 0);
  ASSERT_EQ(zel_bind("_ui_command_update_revnum", reinterpret_cast<zel_function>(host_revnum)), 1);
  // A failed look-up is remembered as well: binding the function afterwards changes nothing until
  // the services are forgotten, and then the host's 42 comes through.
  EXPECT_EQ(_ui_command_update_revnum(), 0) << "the first look-up found nothing";
  _ui_services_forget();
  EXPECT_EQ(_ui_command_update_revnum(), 42);
}

// The event filter decides for the kernel's loop: its message check drops
// what the filter refuses (the window objects ask it too, see their tests).
TEST_F(ServicesTest, TheEventFilterIsTheLoopsMessageCheck) {
  // The check is called through the upcall table the kernel's loop uses, not through the filter's
  // own interface, so the test covers the connection between them.
  const ui_window_upcalls& loop = ui_window_upcalls_current();
  MSG key{};
  key.message = WM_KEYDOWN;
  MSG paint{};
  paint.message = WM_PAINT;
  EXPECT_EQ(loop.msg_check(&key), 1) << "no filter: everything passes";
  // Static, so that the lambda can name it without a capture, which a plain function pointer could
  // not carry.
  static int data = 0;
  _ui_set_event_filter(
      [](const void* event, void* d) {
        // The refusal needs both the key message and the right data pointer. If the pointer were
        // lost on the way, the key would pass with 1 and the check below would fail.
        return d == &data && static_cast<const MSG*>(event)->message == WM_KEYDOWN ? 0 : 1;
      },
      &data);
  EXPECT_EQ(loop.msg_check(&key), 0);
  EXPECT_EQ(loop.msg_check(&paint), 1);
  _ui_set_event_filter(nullptr, nullptr);
  EXPECT_EQ(loop.msg_check(&key), 1);
}

TEST_F(ServicesTest, TheTrailOwnerIsTheOwnerIdWhileItIsValid) {
  ASSERT_EQ(db_initialize(29), 1);
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
  const DBHandle owner = db_add_subkey(ui, "owner", DB_STORAGE_PLAIN);
  const DBHandle owned = db_add_subkey(ui, "owned", DB_STORAGE_PLAIN);
  const DBHandle stale = db_add_subkey(ui, "stale", DB_STORAGE_PLAIN);
  const DBHandle gone = db_add_subkey(ui, "gone", DB_STORAGE_PLAIN);
  const DBHandle plain = db_add_subkey(ui, "plain", DB_STORAGE_PLAIN);
  // Stores the owner's handle as a number under 485 on the owned component.
  const auto own = [](DBHandle key, DBHandle by) {
    db_add_value(key, 485, DB_TYPE_INT32, reinterpret_cast<const void*>(static_cast<intptr_t>(by)), 0);
  };
  own(owned, owner);
  own(stale, gone);
  // Deleted after its handle was stored on "stale", so that component still carries an owner
  // number, but one that no longer names a key.
  db_del_key(gone);
  struct Row {
    DBHandle component, owner;
  };
  // A deleted owner, no owner attribute and an invalid component all give the same answer,
  // DB_HANDLE_ERROR, so callers have one case to check.
  for (const Row r : {Row{owned, owner}, Row{stale, DB_HANDLE_ERROR}, Row{plain, DB_HANDLE_ERROR},
                      Row{DB_HANDLE_ERROR, DB_HANDLE_ERROR}}) {
    EXPECT_EQ(_ui_trail_owner_of(r.component), r.owner) << r.component;
  }
  // The replacement answers 5 for any component, so getting 5 for "owned" shows that the normal
  // look-up was bypassed. The preset is put back right after.
  const ui_owner_fn preset = _ui_set_owner_lookup([](DBHandle) { return DBHandle{5}; });
  EXPECT_EQ(_ui_trail_owner_of(owned), DBHandle{5});
  _ui_set_owner_lookup(preset);
  db_terminate();
}

// A component's origin in another component's window, and the help
// settings a component takes.
TEST_F(ServicesTest, PointsMapBetweenComponentsWindows) {
  ASSERT_EQ(db_initialize(29), 1);
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
  const DBHandle root = uip_instance_root_start(ui);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"SvcMapPoint";
  const ATOM atom = RegisterClassW(&wc);
  const auto window = [&](int x, int y) {
    // A bare popup has no caption or border, so its client area starts exactly at x, y. That lets
    // the expected points below be worked out from the two positions alone.
    return CreateWindowExW(0, MAKEINTATOM(atom), nullptr, WS_POPUP, x, y, 40, 30, nullptr, nullptr, nullptr, nullptr);
  };
  HWND one = window(100, 50), two = window(300, 80);
  // These arrays live in the test body, so the pointers stored on the components stay good until
  // the table is done.
  HWND parts_one[3] = {one, one, one}, parts_two[3] = {two, two, two};
  const auto component = [&](const char* name, HWND* parts) {
    const DBHandle key = db_add_subkey(root, name, DB_STORAGE_PLAIN);
    if (parts != nullptr) {
      // For this type the value is itself a pointer, so the address of a variable holding it is
      // passed, unlike the integer attributes, whose number is cast.
      void* word = parts;
      db_add_value(key, 747, DB_TYPE_VOID, &word, 0);
    }
    return key;
  };
  const DBHandle a = component("a", parts_one), b = component("b", parts_two), none = component("none", nullptr);
  struct Row {
    DBHandle from, to;
    HWND given;
    int result, x, y;
  };
  // A mapped point is the first window's position minus the second's: 100 - 300 = -200 and 50 - 80
  // = -30. Swapping the two flips the signs, and against the screen the window's own position, 100
  // and 50, comes out.
  const Row table[] = {
      {a, b, nullptr, 1, -200, -30},      // window one's origin in window two
      {b, a, nullptr, 1, 200, 30},
      {a, a, nullptr, 1, 0, 0},            // one window
      {none, b, two, 1, 0, 0},             // the given window stands for the first
      {none, b, one, 1, -200, -30},
      {none, b, nullptr, 0, 0, 0},         // no window
      {a, none, nullptr, 0, 0, 0},
      {a, DB_HANDLE_ERROR, nullptr, 1, 100, 50},  // the screen
  };
  for (const Row& r : table) {
    // Starting at -7 shows that the outputs are written even when the mapping fails: those rows
    // expect result 0 and the point 0, 0.
    int x = -7, y = -7;
    EXPECT_EQ(_ui_map_comp_point(r.from, r.to, r.given, &x, &y), r.result) << db_key_name(r.from);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(r.x, r.y)) << db_key_name(r.from);
  }
  _ui_set_display_type(0);
  int x = 0, y = 0;
  // Without graphics the call still reports success, but with the fixed point 1, 1 in place of a
  // real distance.
  EXPECT_EQ(_ui_map_comp_point(a, b, nullptr, &x, &y), 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 1)) << "no graphics";
  _ui_set_display_type(2);

  // Help settings go into the component's attributes.
  for (int id : {26, 27, 28}) db_add_value(a, id, DB_TYPE_INT32, reinterpret_cast<const void*>(intptr_t{-1}), 0);
  ASSERT_EQ(_ui_set_help_setting(26, 700), 0);
  ASSERT_EQ(_ui_set_help_setting(28, 1), 0);
  _ui_comp_copy_help_settings(a);
  EXPECT_EQ(_ui_attr_retrieve_int(a, 26), 700);
  EXPECT_EQ(_ui_attr_retrieve_int(a, 27), _ui_services_get_help_setting(27));
  EXPECT_EQ(_ui_attr_retrieve_int(a, 28), 1);
  // Puts the two changed settings back by hand, since they outlive the component they were copied
  // to.
  _ui_set_help_setting(26, 1000);
  _ui_set_help_setting(28, 2);
  DestroyWindow(one);
  DestroyWindow(two);
  uip_instance_root_stop();
  db_terminate();
}

}  // namespace

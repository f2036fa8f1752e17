// The file chooser and the colour-scheme editor as a person sees them. The
// toolkit starts through ui_initialize on an Xvfb server of the program's
// own; the chooser over a folder of known files is found by its title from
// outside the process (xprobe), judged from the server's pixels (one line
// of text in the file list for each part the filter keeps, one in the
// folder list for each level down to the folder and for its subfolder),
// kept as a PNG, and closed with Escape, which answers null. The editor,
// with a scheme chosen by key that is not the current one, shows that
// scheme's colours in the regions of its preview. Each standard dialog
// (file, folder, font, RGB, colour) is then answered by the keyboard alone:
// mnemonics, arrows, typed text, Tab to OK and Return, or Escape.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "screen_kit.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"
#include "uicomponents/drawingarea.h"
#include "uikernel/attr.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uiplatform/colors.h"
#include "uiplatform/timers.h"
#include "uipublicapi/color_dialogs.h"
#include "uiresources/instances.h"

namespace {

constexpr const char* kChooser = "UI File Select Dialog";

using pubapi_tests::g_x;
using pubapi_tests::on_screen;
using pubapi_tests::window_of;

// The server and the toolkit on it, started by the first test and kept to
// the program's end.
bool on_server() {
  static bool tried = false, up = false;
  if (!tried) {
    tried = true;
    up = pubapi_tests::start_server();
    if (up) pubapi_tests::start_toolkit("uipublicapi_chooser_screen_tests");
  }
  return up;
}
class StopServer : public ::testing::Environment {
  void TearDown() override { g_x.stop(); }
};
const auto* const g_stop = ::testing::AddGlobalTestEnvironment(new StopServer);

// Runs of pixel rows holding ink (pixels far from the rectangle's face):
// the lines of text a list shows.
int ink_bands(const zvt::ScreenShot& s, const RECT& r) {
  const zvt::Look look = zvt::look_of(s, r);
  int bands = 0;
  bool in_band = false;
  for (int y = r.top; y < r.bottom; ++y) {
    bool ink = false;
    for (int x = r.left; x < r.right && !ink; ++x)
      ink = std::abs(zvt::brightness(s.pixel(x, y)) - zvt::brightness(look.face)) > 150;
    if (ink && !in_band) ++bands;
    in_band = ink;
  }
  return bands;
}

struct Judged {
  bool done = false;
  std::string found, expected;
  int file_lines = 0, folder_lines = 0, translucent = 0;
  bool closed = false;
};
Judged g_judged;

// Once the chooser shows and is drawn: judged from the server, then Escape.
int judge(void*, void*) {
  const DBHandle d = _ui_mgr_find_component(kChooser, kChooser);
  HWND w = window_of(d);
  if (!pubapi_tests::drawn(w)) return 1;
  Judged& j = g_judged;
  j.done = true;
  j.found = g_x.probe("find Open Part");
  const zvt::ScreenShot s = pubapi_tests::shot_of(w, "file_chooser.png", j.expected);
  if (s.rgb.empty()) return 0;
  j.translucent = s.translucent;
  RECT files = on_screen(_ui_mgr_find_component(kChooser, "files"));
  RECT dirs = on_screen(_ui_mgr_find_component(kChooser, "dirs"));
  // Inside the frames.
  for (RECT* q : {&files, &dirs}) *q = RECT{q->left + 3, q->top + 3, q->right - 3, q->bottom - 3};
  j.file_lines = ink_bands(s, files);
  j.folder_lines = ink_bands(s, dirs);
  j.closed = g_x.probe("key Escape tap") == "ok";
  return 0;
}

TEST(FileChooserOnScreen, TheFilesTheFilterKeepsAreSeen) {
  if (!on_server()) GTEST_SKIP() << pubapi_tests::kNoServer;
  zvt::TempDir tree("chooser_screen");
  for (const char* f : {"bolt.prt", "Cover.PRT", "nut.asm", "notes.txt", "readme", "Sub/inner.prt"})
    tree.write(f, "text\n");
  ASSERT_NE(ui_set_timer(5, judge, nullptr, nullptr), nullptr);
  const char* patterns[] = {"*.prt,*.asm"};
  const char16_t* labels[] = {u"Parts"};
  char* result = ui_file_select_dialog(u"Open Part", 1, patterns, labels, nullptr,
                                       (tree.path() + "/nut.asm").c_str(), nullptr, 0);
  const Judged& j = g_judged;
  ASSERT_TRUE(j.done);
  EXPECT_EQ(j.found, j.expected) << "the chooser's X window, found by its title";
  EXPECT_EQ(j.translucent, 0);
  EXPECT_EQ(j.file_lines, 3) << "bolt.prt, Cover.PRT and nut.asm";
  EXPECT_EQ(j.folder_lines, 4) << "the root, the levels down to the folder, and its subfolder";
  EXPECT_TRUE(j.closed);
  EXPECT_EQ(result, nullptr) << "Escape cancels";
  freemem(result);
  ui_destroy_device(kChooser);
}

// ---- The colour-scheme editor ----------------------------------------------------------------

constexpr const char* kEditor = "UI Appearance Dialog";

// A probe of the preview: a point and the colour role it must show.
struct Probe {
  const char* what;
  int x, y, role;
};

struct Seen {
  int phase = 0;
  std::string scheme;
  std::vector<std::string> misses;
  bool judged = false;
  bool closed = false;
};
Seen g_seen;

// The colour a role has in a scheme, as the server shows it (0xRRGGBB).
uint32_t role_color(const ui_color_scheme_t& r, int role) {
  int c = r.window[role - 16];
  if (c >= 0x80 && c <= 0x87) {
    c = r.user[c - 0x80];
  } else if ((c & 0x01000000) == 0) {
    ui_global_do_operation(UI_global_get_color_Op, c, &c);
  }
  return static_cast<uint32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

std::string selected_scheme() {
  int n = 0;
  char** names = nullptr;
  ui_inquire(kEditor, "scheme", UI_selected_names_Attr, &n, &names, 0);
  std::string out = n == 1 ? names[0] : "";
  if (names != nullptr) ui_free(UI_selected_names_Attr, n, &names, 0);
  return out;
}

// The size of a text in a font class, as the preview measures it.
struct TextSize {
  int w = 0, h = 0;
};
TextSize text_size(const char16_t* text, int font_class) {
  int size[2] = {0, 0};
  ui_modify(kEditor, "preview", UI_font_class_Attr, font_class, 0);
  ui_do_operation(kEditor, "preview", UI_get_string_size_Op, text, size);
  ui_modify(kEditor, "preview", UI_font_class_Attr, 0, 0);
  return TextSize{size[0], size[1]};
}

// Once the editor shows: Home chooses the menu's first scheme; once that
// is painted, the preview's regions are judged from the server, then
// Cancel closes the editor.
int judge_editor(void*, void*) {
  const DBHandle d = _ui_mgr_find_component(kEditor, kEditor);
  HWND w = window_of(d);
  if (!pubapi_tests::drawn(w)) return 1;
  Seen& j = g_seen;
  if (j.phase == 0) {
    j.phase = 1;
    return g_x.probe("key Home tap") == "ok" ? 1 : 0;
  }
  j.scheme = selected_scheme();
  if (j.scheme != "Brick") return 1;
  std::string rect;
  const zvt::ScreenShot s = pubapi_tests::shot_of(w, "scheme_editor.png", rect);
  if (s.rgb.empty()) return 0;
  const ui_color_scheme_t brick = [] {
    ui_color_scheme_t r{"Brick", {}, {}};
    ui_global_do_operation(UI_global_get_color_scheme_Op, &r);
    return r;
  }();
  // The mock-up's rows follow from the logo's and the texts' heights.
  int W = 0, H = 0, logo[2] = {0, 0};
  ui_inquire(kEditor, "preview", UI_drawing_width_Attr, &W, UI_drawing_height_Attr, &H, 0);
  ui_do_operation(kEditor, "preview", UI_get_image_size_Op, "VRQ small logo image", logo);
  const int T1 = std::max(logo[1], text_size(u"Inactive Window", 4).h);
  const int T2 = std::max(logo[1], text_size(u"Active Window", 4).h);
  const int normal = text_size(u"Normal", 1).h;
  const int M = std::max(logo[1], normal) + 2;
  const int Y2 = T1 + 21, Y3 = Y2 + T2 + 3, Y5 = Y2 + M + T2 + 4, J = H - 92 - M - T2;
  const int X4 = text_size(u"Normal", 1).w + text_size(u"Disabled", 1).w + 48;
  const int ok = text_size(u"OK", 3).w, B = (W - 226 - ok) / 2;
  const Probe probes[] = {
      {"inactive window's border", 12, 20, 35},     {"inactive window's face", 13, 20, 20},
      {"active window's border", 16, H - 70, 32},   {"active window's face", 17, H - 70, 20},
      {"active title bar's start", 18, Y2 + 1, 30}, {"menu bar", 19, Y3 + 1, 24},
      {"selected menu item", X4 - 5, Y3 + 1, 26},   {"sunken area", W - 60, Y5 + J / 2, 22},
      {"message box's border", 24, H - 60, 35},     {"message box's face", 25, H - 60, 20},
      {"popup help", B + ok + 71, H - 25, 28},      {"popup help's frame", B + ok + 70, H - 26, 29},
  };
  const auto* parts = static_cast<ui_drawarea_parts_t*>(
      _ui_attr_retrieve_ptr(_ui_mgr_find_component(kEditor, "preview"), UI_class_parts_Attr));
  for (const Probe& p : probes) {
    POINT at{p.x, p.y};
    ClientToScreen(static_cast<HWND>(parts->drawing), &at);
    const uint32_t seen = s.pixel(at.x, at.y), wanted = role_color(brick, p.role);
    if (seen != wanted) {
      char line[128];
      std::snprintf(line, sizeof line, "%s at (%d, %d): %06X, not %06X", p.what, p.x, p.y, seen,
                    wanted);
      j.misses.emplace_back(line);
    }
  }
  j.judged = true;
  const RECT cancel = on_screen(_ui_mgr_find_component(kEditor, "cancel"));
  j.closed = g_x.probe("click " + std::to_string((cancel.left + cancel.right) / 2) + " " +
                       std::to_string((cancel.top + cancel.bottom) / 2) + " 1") == "ok";
  return 0;
}

TEST(SchemeEditorOnScreen, ThePreviewShowsTheChosenSchemesColours) {
  if (!on_server()) GTEST_SKIP() << pubapi_tests::kNoServer;
  const char* before = nullptr;
  ui_global_inquire(UI_color_scheme_Attr, &before, 0);
  const std::string current = before != nullptr ? before : "";
  ASSERT_NE(current, "Brick") << "the preview must show a scheme that is not current";
  ASSERT_NE(ui_set_timer(5, judge_editor, nullptr, nullptr), nullptr);
  EXPECT_EQ(ui_appearance_dialog(nullptr), 0);
  const Seen& j = g_seen;
  EXPECT_EQ(j.scheme, "Brick");
  EXPECT_TRUE(j.judged);
  EXPECT_EQ(j.misses, std::vector<std::string>{});
  EXPECT_TRUE(j.closed);
  const char* after = nullptr;
  ui_global_inquire(UI_color_scheme_Attr, &after, 0);
  EXPECT_EQ(std::string(after != nullptr ? after : ""), current) << "Cancel changes no scheme";
}

}  // namespace

// ---- Every standard dialog by the keyboard alone ---------------------------------------------

namespace {

// A dialog's keys, typed one a tick once its window shows and is drawn
// ("+" holds a modifier around a key; "Tab to NAME" types Tab until
// the dialog's focus is on that component, as a person watching it does).
struct Typing {
  const char* device;
  std::vector<std::string> keys;
  size_t next = 0;
  int tabs = 0;
  std::string left{};  // the focus the last Tab was typed in
  bool shown = false;
  std::chrono::steady_clock::time_point typed{};  // the last key's
};
Typing g_typing;

std::string focus_of(const char* device) {
  char* f = nullptr;
  if (ui_inquire(device, device, UI_focus_Attr, &f, 0) != 0 || f == nullptr) return "";
  std::string out = f;
  ui_free(UI_focus_Attr, &f, 0);
  return out;
}

// The dialog's title as the X server names its window.
std::string title_of(const char* device) {
  char16_t* label = nullptr;
  if (ui_inquire(device, device, UI_label_Attr, &label, 0) != 0 || label == nullptr) return "";
  std::string out(label, label + std::char_traits<char16_t>::length(label));
  ui_free(UI_label_Attr, &label, 0);
  return out;
}

int type_when_shown(void*, void*) {
  Typing& t = g_typing;
  // Keys go where a person sees the dialog take them: its window has the
  // server's focus (with windows and with views alike).
  if (!t.shown && g_x.probe("focus") != title_of(t.device)) return 1;
  t.shown = true;
  if (t.next == t.keys.size()) {
    // The keys should have ended the dialog: only a hang keeps it this long.
    if (std::chrono::steady_clock::now() - t.typed < std::chrono::milliseconds(zvt::kHangMs)) return 1;
    ADD_FAILURE() << "the keys left the dialog open";
    ui_exit_device(t.device, -1);
    return 0;
  }
  const std::string& key = t.keys[t.next];
  if (key.rfind("Tab to ", 0) == 0) {
    // A dialog's components are fewer than this: more Tabs go round.
    constexpr int kMostTabs = 40;
    const std::string now = focus_of(t.device);
    // The Tab typed last has not moved the focus yet: one more would go
    // past the component looked for.
    if (t.tabs > 0 && now == t.left &&
        std::chrono::steady_clock::now() - t.typed < std::chrono::milliseconds(zvt::kHangMs))
      return 1;
    if (now == key.substr(7) || ++t.tabs > kMostTabs) {
      t.tabs = 0;
      ++t.next;
      return 1;
    }
    t.left = now;
    g_x.type({"Tab"});
    t.typed = std::chrono::steady_clock::now();
    return 1;
  }
  g_x.type({key});
  ++t.next;
  t.typed = std::chrono::steady_clock::now();
  return 1;
}

// A dialog opened by its call, the keys typed in it, and what the call
// answers (FOLDER stands for the test's folder), as text.
struct KeyedDialog {
  const char* what;
  const char* device;
  std::vector<std::string> keys;
  std::function<std::string(const std::string& folder)> run;
  std::string answer;
};

std::string text_of(char* chosen) {
  std::string out = chosen != nullptr ? chosen : "(none)";
  freemem(chosen);
  return out;
}

// The font dialog's answer and the size it chose.
std::string font_answer() {
  char* name = nullptr;  // the dialog's own text
  int style = 0;
  double size = 10;
  const int r = ui_font_select_dialog(u"Font", &name, &style, &size);
  return std::to_string(r) + " " + std::to_string(static_cast<int>(size));
}

// Once the colour dialog shows: its red slider's width, the settings
// layout's and whether the slider shows more than one colour; then
// Escape.
struct Channels {
  const char* device;
  const char* picture;
  int slider = -1, settings = -1;
  bool shown = false;
};
Channels g_channels;
int measure_channels(void*, void*) {
  Channels& c = g_channels;
  const DBHandle dialog = _ui_mgr_find_component(c.device, c.device);
  HWND w = window_of(dialog);
  if (!pubapi_tests::drawn(w)) return 1;
  const DBHandle red = _ui_mgr_find_component(c.device, "red1");
  const DBHandle settings = _ui_mgr_find_component(c.device, "settings_layout");
  c.slider = red != DB_HANDLE_ERROR ? _ui_attr_retrieve_int(red, UI_width_Attr) : -1;
  c.settings = settings != DB_HANDLE_ERROR ? _ui_attr_retrieve_int(settings, UI_width_Attr) : -1;
  std::string rect;
  const zvt::ScreenShot shot = pubapi_tests::shot_of(w, c.picture, rect);
  if (red != DB_HANDLE_ERROR && !shot.rgb.empty()) {
    const RECT r = pubapi_tests::on_screen_in(red, dialog);
    c.shown = zvt::look_of(shot, r).face_pixels < (r.right - r.left) * (r.bottom - r.top);
  }
  ui_exit_device(c.device, -1);
  return 0;
}

// The channels' sliders of the RGB and colour choosers take the width of
// their settings' column, as wide as the palette above them.
TEST(StandardDialogsOnScreen, TheChannelSlidersTakeTheirColumnsWidth) {
  if (!on_server()) GTEST_SKIP() << pubapi_tests::kNoServer;
  const struct {
    const char *device, *picture;
    std::function<int()> run;
  } choosers[] = {{"UI RGB Select Dialog", "rgb_chooser.png", [] { return ui_rgb_select_dialog(u"RGB", 0x01000000); }},
                  {"UI Color Select Dialog", "color_chooser.png", [] { return ui_color_select_dialog(u"Color", 3); }}};
  for (const auto& chooser : choosers) {
    SCOPED_TRACE(chooser.device);
    g_channels = Channels{chooser.device, chooser.picture};
    ASSERT_NE(ui_set_timer(5, measure_channels, nullptr, nullptr), nullptr);
    EXPECT_EQ(chooser.run(), -1);
    EXPECT_GT(g_channels.settings, 150);
    EXPECT_GT(g_channels.slider * 3, g_channels.settings) << "a third of the settings at least";
    EXPECT_TRUE(g_channels.shown) << "the slider shows its track and thumb";
  }
}

TEST(StandardDialogsOnScreen, EachAnswersTheKeyboardAlone) {
  if (!on_server()) GTEST_SKIP() << pubapi_tests::kNoServer;
  zvt::TempDir tree("keyed");
  for (const char* f : {"axle.prt", "bolt.prt", "nut.asm", "sub/deep.prt"}) tree.write(f, "text\n");
  const char* patterns[] = {"*"};
  const char16_t* labels[] = {u"All"};
  const auto file = [&](const std::string& folder) {
    return text_of(ui_file_select_dialog(u"Open", 1, patterns, labels, nullptr,
                                         (folder + "/nut.asm").c_str(), nullptr, 0));
  };
  const std::vector<KeyedDialog> cases = {
      {"file: a typed name and Return",
       "UI File Select Dialog",
       {"b", "o", "l", "t", "period", "p", "r", "t", "Return"},
       file,
       "FOLDER/bolt.prt"},
      {"file: Tab to the files, End, Up chooses the one before the last, Return",
       "UI File Select Dialog",
       {"Tab to files", "End", "Up", "Return"},
       file,
       "FOLDER/bolt.prt"},
      {"file: a folder's name and Return go into it, Ctrl+A and a name there",
       "UI File Select Dialog",
       {"s", "u", "b", "Return", "Control_L+a", "d", "e", "e", "p", "period", "p", "r", "t",
        "Return"},
       file,
       "FOLDER/sub/deep.prt"},
      {"file: Escape", "UI File Select Dialog", {"Escape"}, file, "(none)"},
      {"folder: Return",
       "UI Dir Select Dialog",
       {"Return"},
       [](const std::string& folder) {
         return text_of(ui_dir_select_dialog(u"Folder", folder.c_str(), 0));
       },
       "FOLDER"},
      {"folder: a subfolder's name and Return",
       "UI Dir Select Dialog",
       {"s", "u", "b", "Return"},
       [](const std::string& folder) {
         return text_of(ui_dir_select_dialog(u"Folder", folder.c_str(), 0));
       },
       "FOLDER/sub"},
      {"font: Alt+S to the sizes, Down, Tab to OK, Return",
       "UI Font Select Dialog",
       {"Alt_L+s", "Down", "Tab to ok", "Return"},
       [](const std::string&) { return font_answer(); },
       "0 11"},
      {"font: Escape",
       "UI Font Select Dialog",
       {"Escape"},
       [](const std::string&) { return font_answer(); },
       "-1 10"},
      {"RGB: Alt+R to red, Up, Tab to OK, Return",
       "UI RGB Select Dialog",
       {"Alt_L+r", "Up", "Tab to ok", "Return"},
       [](const std::string&) { return std::to_string(ui_rgb_select_dialog(u"RGB", 0x01000000)); },
       std::to_string(0x01000001)},
      {"colour: Tab to OK, Return",
       "UI Color Select Dialog",
       {"Tab to ok", "Return"},
       [](const std::string&) { return std::to_string(ui_color_select_dialog(u"Colour", 3)); },
       "3"},
      {"colour: Escape",
       "UI Color Select Dialog",
       {"Escape"},
       [](const std::string&) { return std::to_string(ui_color_select_dialog(u"Colour", 3)); },
       "-1"},
  };
  for (const KeyedDialog& c : cases) {
    SCOPED_TRACE(c.what);
    g_typing = Typing{c.device, c.keys};
    ASSERT_NE(ui_set_timer(5, type_when_shown, nullptr, nullptr), nullptr);
    std::string answer = c.answer;
    if (answer.rfind("FOLDER", 0) == 0) answer = tree.path() + answer.substr(6);
    EXPECT_EQ(c.run(tree.path()), answer);
  }
}

}  // namespace

// A dialog as a person sees it. The toolkit starts as a program starts it:
// its own start installs the rows of the layers linked in, no test row and
// no font set-up of the tests stand in. A dialog "Open part" with a Label,
// a PushButton "OK" and a StdButton "Cancel", made by calls and from
// resource text, shows on an Xvfb server through the X11 presenter, run by
// the kernel's event loop, and is judged from the server's own pixels
// (xprobe's screenshots, read with libpng), which stay beside the test's
// output. The run's UI_VIRTUAL_WINDOWS picks virtual or real child windows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/env.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/present.h"
#include "plat/window.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace {

using zvt::brightness;
using zvt::look_of;
using zvt::run_until_drawn;
using zvt::window_of;

// ---- The X server and xprobe ---------------------------------------------------------------

zvt::XServer g_x;
bool g_shown = false, g_toolkit = false;  // the server and xprobe up; the toolkit started

std::string probe(const std::string& command) { return g_x.probe(command); }

std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top);
}

using Shot = zvt::ScreenShot;

// Kept as a PNG of the run (virtual or real child windows) in the test's
// build directory.
Shot screen(const RECT& r, const std::string& name) {
  const char* virtual_windows = plat::environment_storage("UI_VIRTUAL_WINDOWS");
  const bool real =
      virtual_windows != nullptr && (virtual_windows[0] == 'F' || virtual_windows[0] == 'f');
  return g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
                  std::string(ZV_SCREEN_DIR) + "/" + name + (real ? "_real" : "_virtual") + ".png");
}

// ---- Judging pixels --------------------------------------------------------------------------

RECT inset(const RECT& r, int by) {
  return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// Text on a light face, as a person reads it: at least `ink` pixels stand
// out, and the face is light and is most of the rectangle.
testing::AssertionResult shows_text(const Shot& s, const RECT& r, int ink, const char* what) {
  const zvt::Look l = zvt::row_look_of(s, r);
  if (l.pixels > 0 && l.ink >= ink && brightness(l.face) >= 450 && l.face_pixels * 3 >= l.pixels)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << what << " at " << rect_text(r) << ": face " << std::hex << l.face << std::dec << " on "
         << l.face_pixels << " of " << l.pixels << " pixels, ink " << l.ink << " (at least " << ink
         << " wanted)";
}

// ---- The toolkit -----------------------------------------------------------------------------

int attr(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

// A component's rectangle on the screen from the places the toolkit
// reports: each in its parent's client area, up to the dialog's.
RECT on_screen(DBHandle c, DBHandle dialog) {
  const POINT at = zvt::origin_on_screen(c, dialog);
  return RECT{at.x, at.y, at.x + attr(c, UI_width_Attr), at.y + attr(c, UI_height_Attr)};
}

RECT window_rect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

RECT client_on_screen(HWND w) {
  RECT c{};
  GetClientRect(w, &c);
  POINT at{0, 0};
  ClientToScreen(w, &at);
  return RECT{at.x, at.y, at.x + c.right, at.y + c.bottom};
}

// The dialog "Open part" in resource text, named name, at (x, y).
std::string open_part_text(const std::string& name, int x, int y) {
  return "(Dialog " + name +
         " (Components (Label name) (PushButton ok) (StdButton cancel))\n"
         " (Resources (.Label \"Open part\") (.X_Pos " +
         std::to_string(x) + ") (.Y_Pos " + std::to_string(y) +
         ") (name.Label \"Name of the part to open\")\n"
         "  (ok.Label \"OK\") (cancel.Label \"Cancel\") (.Layout (Grid (Rows 1 1) (Cols 1) name "
         "ok))))\n";
}

class DialogOnScreen : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_shown = g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE);
    if (!g_shown) return;
    // The toolkit's start, as a program's main makes it.
    static std::string program = "uicomponents_screen_tests";
    static char* args[] = {program.data(), nullptr};
    int count = 1;
    ASSERT_EQ(_ui_initialize(&count, args, "ZvScreen", "zvscreen"), 0);
    g_toolkit = true;
    ASSERT_EQ(_ui_open_application("ZvScreen", "zvscreen"), 0);
    ASSERT_EQ(_ui_display_type(), 2);
    ASSERT_TRUE(plat::interactive());
  }
  static void TearDownTestSuite() {
    if (g_toolkit) _ui_terminate();
    g_x.stop();
  }
  void SetUp() override {
    if (!g_shown) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  }
  // Hidden again, and the resources read from text dropped, as a program
  // drops them; the toolkit's end destroys the devices.
  void TearDown() override {
    for (const std::string& device : shown_) _ui_mgr_unmanage(device.c_str());
    for (const std::string& resource : read_) _ui_msg_destroy_dialog_resource(resource.c_str());
    plat::present_flush();
  }

  // A device made from resource text of the same name.
  DBHandle from_text(const std::string& name, const std::string& text) {
    read_.push_back(name);
    return _ui_mgr_create_device_from_string(name.c_str(), name.c_str(), text.c_str(), 0);
  }

  // Manages the device as an application does and waits until its window
  // shows on the X server, drawn.
  HWND show(const char* device) {
    EXPECT_EQ(_ui_mgr_manage(device), 0);
    shown_.push_back(device);
    HWND w = window_of(_ui_krn_global_device_hash_find(device));
    if (w == nullptr) return nullptr;
    run_until_drawn(w);
    return w;
  }

  // The dialog "Open part" as it shows: the title in the title bar, the
  // Label's text, the raised OK button and the Cancel button, each where
  // the toolkit placed it, over a window that is not the root's colour.
  void judge_open_part(DBHandle d, const std::string& name) {
    HWND w = window_of(d);
    ASSERT_NE(w, nullptr);
    const RECT r = window_rect(w), client = client_on_screen(w);
    EXPECT_EQ(probe("find Open part"), rect_text(r))
        << "the dialog's X window, mapped where it stands";
    const RECT around{r.left - 8, r.top - 8, r.right + 8, r.bottom + 8};
    const Shot s = screen(around, name);
    ASSERT_FALSE(s.rgb.empty());
    // The root window (black) shows around the dialog; the dialog is not it.
    const uint32_t root = s.pixel(around.left, around.top);
    int as_root = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) as_root += s.pixel(x, y) == root ? 1 : 0;
    EXPECT_LT(as_root * 10, (r.right - r.left) * (r.bottom - r.top))
        << "pixels of the root's colour";
    // The title between the icon and the close box.
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const RECT title{client.left + caption, r.top + 2, client.right - caption, client.top - 2};
    EXPECT_GE(look_of(s, title).ink, 30) << "the title's text at " << rect_text(title);
    const DBHandle label = db_subkey_by_name(d, "name"), ok = db_subkey_by_name(d, "ok"),
                   cancel = db_subkey_by_name(d, "cancel");
    ASSERT_NE(label, DB_HANDLE_ERROR);
    ASSERT_NE(ok, DB_HANDLE_ERROR);
    ASSERT_NE(cancel, DB_HANDLE_ERROR);
    const RECT at_label = on_screen(label, d), at_ok = on_screen(ok, d),
               at_cancel = on_screen(cancel, d);
    EXPECT_TRUE(shows_text(s, at_label, 40, "the Label"));
    // Inside the buttons' edges: their text.
    EXPECT_TRUE(shows_text(s, inset(at_ok, 3), 8, "OK"));
    EXPECT_TRUE(shows_text(s, inset(at_cancel, 3), 15, "Cancel"));
    // Raised: the face, and a darker edge along the bottom.
    const uint32_t face = look_of(s, inset(at_ok, 3)).face;
    int edge = 0;
    for (int x = at_ok.left + 2; x < at_ok.right - 2; ++x)
      edge += brightness(s.pixel(x, at_ok.bottom - 1)) + 150 < brightness(face) ? 1 : 0;
    EXPECT_GE(edge, (at_ok.right - at_ok.left) / 2) << "the OK button's lower edge";
    EXPECT_EQ(look_of(s, inset(at_cancel, 3)).face, face) << "both buttons' faces";
    // The Label above OK, Cancel in the band below.
    EXPECT_LE(at_label.bottom, at_ok.top);
    EXPECT_LE(at_ok.bottom, at_cancel.top);
    for (const RECT& c : {at_label, at_ok, at_cancel}) {
      EXPECT_TRUE(c.left >= client.left && c.right <= client.right && c.top >= client.top &&
                  c.bottom <= client.bottom)
          << rect_text(c) << " inside " << rect_text(client);
    }
  }

  std::vector<std::string> shown_, read_;
};

TEST_F(DialogOnScreen, ADialogMadeByCallsShowsItsTitleLabelAndButtons) {
  const DBHandle d =
      _ui_krn_add_component(_ui_krn_get_desktop(), "open_part", "Dialog", UI_label_Attr,
                            u"Open part", UI_x_pos_Attr, 100, UI_y_pos_Attr, 100, 0);
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle label =
      _ui_krn_add_component(d, "name", "Label", UI_label_Attr, u"Name of the part to open", 0);
  ASSERT_EQ(_ui_krn_grid_insert(label, nullptr, 0, 0, 1, 1, 1, 1), 0);
  const DBHandle ok = _ui_krn_add_component(d, "ok", "PushButton", UI_label_Attr, u"OK", 0);
  ASSERT_EQ(_ui_krn_grid_insert(ok, nullptr, 1, 0, 1, 1, 1, 1), 0);
  ASSERT_NE(_ui_krn_add_component(d, "cancel", "StdButton", UI_label_Attr, u"Cancel", 0),
            DB_HANDLE_ERROR);
  HWND w = show("open_part");
  ASSERT_NE(w, nullptr);
  judge_open_part(d, "dialog_by_calls");
  const RECT r = window_rect(w);
  ASSERT_TRUE(SetWindowPos(w, nullptr, 0, 0, r.right - r.left + 80, r.bottom - r.top + 40,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  run_until_drawn(w);
  judge_open_part(d, "dialog_resized");
}

TEST_F(DialogOnScreen, ADialogMadeFromResourceTextShowsTheSame) {
  const DBHandle d = from_text("open_text", open_part_text("open_text", 100, 100));
  ASSERT_NE(d, DB_HANDLE_ERROR);
  ASSERT_NE(show("open_text"), nullptr);
  judge_open_part(d, "dialog_from_text");
}

// Our own window painted one colour, below the dialog.
constexpr COLORREF kBelow = RGB(0, 150, 60);
LRESULT below_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProcW(w, message, wparam, lparam);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  HBRUSH brush = CreateSolidBrush(kBelow);
  RECT c{};
  GetClientRect(w, &c);
  FillRect(dc, &c, brush);
  DeleteObject(brush);
  EndPaint(w, &ps);
  return 0;
}

TEST_F(DialogOnScreen, AnAlphaValueOf128BlendsTheDialogOverWhatLiesBelow) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = below_proc;
  wc.lpszClassName = u"ZvScreenBelow";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND below = CreateWindowExW(0, wc.lpszClassName, u"below", WS_POPUP | WS_VISIBLE, 600, 80, 320,
                               260, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(below, nullptr);
  run_until_drawn(below);
  const DBHandle d = from_text("open_over", open_part_text("open_over", 640, 120));
  ASSERT_NE(d, DB_HANDLE_ERROR);
  HWND w = show("open_over");
  ASSERT_NE(w, nullptr);
  const RECT r = window_rect(w);
  ASSERT_EQ(probe("find below"), "600 80 320 260");
  ASSERT_TRUE(r.left >= 600 && r.top >= 80 && r.right <= 920 && r.bottom <= 340) << rect_text(r);
  const Shot opaque = screen(r, "dialog_opaque");
  ASSERT_FALSE(opaque.rgb.empty());
  // Opaque first: hardly a pixel of the window below shows through.
  const uint32_t below_rgb =
      (GetRValue(kBelow) << 16) | (GetGValue(kBelow) << 8) | GetBValue(kBelow);
  int as_below = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) as_below += opaque.pixel(x, y) == below_rgb ? 1 : 0;
  EXPECT_LT(as_below * 10, (r.right - r.left) * (r.bottom - r.top)) << "pixels of the window below";
  // Int8: 128 reads back as -128, and the window takes its byte.
  ASSERT_EQ(_ui_krn_modify(d, UI_alpha_value_Attr, 128, 0), 0);
  EXPECT_EQ(attr(d, UI_alpha_value_Attr), -128);
  run_until_drawn(w);
  const Shot blended = screen(r, "dialog_alpha_128");
  ASSERT_FALSE(blended.rgb.empty());
  // Each channel: the dialog's weighs 128, the window's below 127.
  int wrong = 0, first_x = -1, first_y = -1;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t o = opaque.pixel(x, y), b = blended.pixel(x, y);
      bool off = false;
      for (int sh = 0; sh < 24; sh += 8) {
        const int want = static_cast<int>(
            (((o >> sh) & 0xFF) * 128 + ((kBelow >> (16 - sh)) & 0xFF) * 127 + 127) / 255);
        off = off || std::abs(static_cast<int>((b >> sh) & 0xFF) - want) > 2;
      }
      if (off && wrong++ == 0) first_x = x, first_y = y;
    }
  EXPECT_EQ(wrong, 0) << "first at " << first_x << "," << first_y << ": " << std::hex
                      << blended.pixel(first_x, first_y) << " over "
                      << opaque.pixel(first_x, first_y);
  DestroyWindow(below);
}

// 250 PushButtons and 250 Labels from one resource text: every component's
// rectangle shows its text.
TEST_F(DialogOnScreen, EveryComponentOfAFiveHundredComponentDialogShowsItsText) {
  constexpr int kRows = 25, kCols = 20;
  std::string components, resources, grid;
  for (int i = 0; i < kRows * kCols; ++i) {
    const std::string n = (i % 2 == 0 ? "b" : "l") + std::to_string(i);
    components += std::string(i % 2 == 0 ? " (PushButton " : " (Label ") + n + ")";
    resources += " (" + n + ".Label \"" + (i % 2 == 0 ? "B" : "L") + std::to_string(i) + "\")";
    grid += " " + n;
  }
  std::string rows, cols;
  for (int i = 0; i < kRows; ++i) rows += " 1";
  for (int i = 0; i < kCols; ++i) cols += " 1";
  const std::string text = "(Dialog many (Components" + components +
                           ")\n (Resources (.Label \"Many\") (.X_Pos 20) (.Y_Pos 20)" + resources +
                           " (.Layout (Grid (Rows" + rows + ") (Cols" + cols + ")" + grid +
                           "))))\n";
  const DBHandle d = from_text("many", text);
  ASSERT_NE(d, DB_HANDLE_ERROR);
  HWND w = show("many");
  ASSERT_NE(w, nullptr);
  const Shot s = screen(window_rect(w), "dialog_500");
  ASSERT_FALSE(s.rgb.empty());
  int blank = 0;
  for (int i = 0; i < kRows * kCols; ++i) {
    const DBHandle c = db_subkey_by_name(d, ((i % 2 == 0 ? "b" : "l") + std::to_string(i)).c_str());
    ASSERT_NE(c, DB_HANDLE_ERROR) << i;
    const RECT at = on_screen(c, d);
    const testing::AssertionResult shown =
        shows_text(s, i % 2 == 0 ? inset(at, 3) : at, 6, db_key_name(c));
    if (!shown && blank++ < 5) ADD_FAILURE() << shown.message();
  }
  EXPECT_EQ(blank, 0) << "components without their text";
}

// A ScrolledLayout from resource text: its instances, copies of a Label
// template made from its Names, stack inside its frame in the work area
// and show their text; the template itself shows nowhere.
TEST_F(DialogOnScreen, AScrolledLayoutShowsItsInstancesStackedInItsFrame) {
  const std::string text =
      "(Dialog rows (Components (ScrolledLayout list))\n"
      " (Resources (.Label \"Rows\") (.X_Pos 300) (.Y_Pos 300) (.Layout (Grid (Rows 1) (Cols 1) list))))\n"
      "(ScrLayout list (Components (Label row))\n"
      " (Resources (.Names \"first\" \"second\") (.VisibleRows 2) (row.Label \"Row of text\")))\n";
  const DBHandle d = from_text("rows", text);
  ASSERT_NE(d, DB_HANDLE_ERROR);
  HWND w = show("rows");
  ASSERT_NE(w, nullptr);
  const DBHandle list = db_subkey_by_name(d, "list");
  ASSERT_NE(list, DB_HANDLE_ERROR);
  const RECT frame = on_screen(list, d);
  const int left = attr(list, UI_left_decor_dim_Attr), top = attr(list, UI_top_decor_dim_Attr);
  const Shot s = screen(window_rect(w), "scrolled_rows");
  ASSERT_FALSE(s.rgb.empty());
  int bottom = frame.top + top;
  for (const char* name : {"row.first", "row.second"}) {
    const DBHandle row = _ui_krn_find_in_device(d, name);
    ASSERT_NE(row, DB_HANDLE_ERROR) << name;
    const RECT at{frame.left + left + attr(row, UI_x_Attr), frame.top + top + attr(row, UI_y_Attr),
                  frame.left + left + attr(row, UI_x_Attr) + attr(row, UI_width_Attr),
                  frame.top + top + attr(row, UI_y_Attr) + attr(row, UI_height_Attr)};
    EXPECT_EQ(at.top, bottom) << name << " stacked below the one before";
    bottom = at.bottom;
    EXPECT_TRUE(at.left >= frame.left && at.right <= frame.right && at.bottom <= frame.bottom)
        << rect_text(at) << " inside " << rect_text(frame);
    EXPECT_TRUE(shows_text(s, at, 40, name));
  }
  EXPECT_EQ(attr(db_subkey_by_name(list, "row"), UI_width_Attr) > 0 &&
                IsWindowVisible(window_of(db_subkey_by_name(list, "row"))) != FALSE,
            false)
      << "the template shows nowhere";
}

// A NakedWindow hands its window to the application, which draws into it
// with the platform's own calls: what it drew shows on the X server, over
// the background the toolkit painted.
TEST_F(DialogOnScreen, WhatAnApplicationDrawsIntoANakedWindowShows) {
  const std::string text =
      "(Dialog bare (Components (NakedWindow canvas))\n"
      " (Resources (.Label \"Bare\") (.X_Pos 500) (.Y_Pos 300) (.Layout (Grid (Rows 1) (Cols 1) canvas))\n"
      "  (canvas.NakedWidth 120) (canvas.NakedHeight 80)))\n";
  const DBHandle d = from_text("bare", text);
  ASSERT_NE(d, DB_HANDLE_ERROR);
  HWND w = show("bare");
  ASSERT_NE(w, nullptr);
  const DBHandle canvas = db_subkey_by_name(d, "canvas");
  ASSERT_NE(canvas, DB_HANDLE_ERROR);
  void* handle = nullptr;
  ASSERT_EQ(_ui_krn_inquire(canvas, UI_naked_window_Attr, &handle, 0), 0);
  auto* bare = static_cast<HWND>(handle);
  ASSERT_NE(bare, nullptr);
  const RECT area = client_on_screen(bare);
  EXPECT_EQ(area.right - area.left, 120);
  EXPECT_EQ(area.bottom - area.top, 80);
  const Shot before = screen(area, "naked_background");
  ASSERT_FALSE(before.rgb.empty());
  const uint32_t background = look_of(before, area).face;
  EXPECT_EQ(look_of(before, area).face_pixels, 120 * 80) << "the background alone";
  // The application's drawing: a red bar.
  HDC dc = GetDC(bare);
  HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
  const RECT bar{10, 20, 70, 40};
  FillRect(dc, &bar, red);
  DeleteObject(red);
  ReleaseDC(bare, dc);
  plat::present_flush();
  const Shot after = screen(area, "naked_drawn");
  ASSERT_FALSE(after.rgb.empty());
  EXPECT_EQ(after.pixel(area.left + 10, area.top + 20), 0xDC0000u);
  EXPECT_EQ(after.pixel(area.left + 69, area.top + 39), 0xDC0000u);
  EXPECT_EQ(after.pixel(area.left + 70, area.top + 20), background) << "only where it drew";
  EXPECT_EQ(after.pixel(area.left + 9, area.top + 39), background);
}

// A child of a DrawingArea shows in a holder window of its own. Deleted, it
// takes the holder along: where it was, the drawing shows on the server.
TEST_F(DialogOnScreen, ADeletedDrawingAreaChildLeavesNoPixelsBehind) {
  const std::string text =
      "(Dialog sketch (Components (DrawingArea da))\n"
      " (Resources (.Label \"Sketch\") (.X_Pos 700) (.Y_Pos 500) (.Layout (Grid (Rows 1) (Cols 1) da))\n"
      "  (da.Decorated 0) (da.DrawingWidth 120) (da.DrawingHeight 80)))\n";
  const DBHandle d = from_text("sketch", text);
  ASSERT_NE(d, DB_HANDLE_ERROR);
  HWND w = show("sketch");
  ASSERT_NE(w, nullptr);
  const DBHandle da = db_subkey_by_name(d, "da");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_do_operation(da, UI_add_component_Op, "b", "PushButton", UI_label_Attr, u"B", 0), 0);
  const DBHandle child = _ui_krn_find_in_device(d, "b");
  ASSERT_NE(child, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_do_operation(child, UI_set_component_size_Op, 40, 30), 0);
  ASSERT_EQ(_ui_krn_do_operation(child, UI_set_component_pos_Op, 30, 20), 0);
  // The whole drawing red (a flagged RGB), the child kept off it.
  ASSERT_EQ(_ui_krn_modify(da, UI_fg_color_Attr, 0x010000FF, 0), 0);
  ASSERT_EQ(_ui_krn_do_operation(da, UI_fill_rect_Op, ui_arg_rect{0, 0, 120, 80}), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const RECT at = on_screen(child, d);
  const RECT drawing = on_screen(da, d);
  const auto red_pixels = [](const Shot& s, const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += s.pixel(x, y) == 0xFF0000u ? 1 : 0;
    return n;
  };
  const Shot before = screen(drawing, "drawing_child");
  ASSERT_FALSE(before.rgb.empty());
  EXPECT_EQ(red_pixels(before, RECT{drawing.left, drawing.top, drawing.right, at.top}), 120 * 20)
      << "the drawing above the child";
  EXPECT_EQ(red_pixels(before, at), 0) << "the child's button at " << rect_text(at);
  ASSERT_EQ(_ui_krn_do_operation(da, UI_delete_component_Op, "b"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const Shot after = screen(drawing, "drawing_child_deleted");
  ASSERT_FALSE(after.rgb.empty());
  EXPECT_EQ(red_pixels(after, at), 40 * 30) << "the drawing where the child was, " << rect_text(at);
}

}  // namespace

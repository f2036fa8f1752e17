// The inspector as a person sees it, on an Xvfb server of the test's own:
// opened by its global operation beside a dialog with a one-pixel
// component, a node opened with Ctrl+1 typed on the server, the component's
// page shown (kept as a PNG), the outline flash run to its end on the
// toolkit's timer, and a style part's page with its colour labels, judged
// from the server's pixels. Beside it, the Shadow the finder's drag lays
// over its tool, in a plain dialog; then the finder's tool dragged by the
// server's pointer over a list (moving on it and resting there until its
// menu timer has run), the finder and the inspector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/present.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/device_hash.h"
#include "uikernel/global_names.h"
#include "uikernel/main_thread.h"
#include "uikernel/op_ids.h"
#include "uiplatform/colors.h"
#include "uipublicapi/ui.h"
#include "uispy_internal.h"
#include "uistyles/styles.h"

namespace {

constexpr const char* kSpy = "UI Spy";

zvt::XServer g_x;

DBHandle find(const char* device, const char* name) {
  const DBHandle d = _ui_krn_global_device_hash_find(device);
  if (d == DB_HANDLE_ERROR || std::string(device) == name) return d;
  return _ui_krn_find_in_device(d, name);
}

int child_count(const std::string& node) {
  int count = 0;
  char** names = nullptr;
  if (ui_do_operation(kSpy, "db", UI_item_inquire_Op, node.c_str(), UI_child_names_Attr, &count, &names, 0) != 0)
    return -1;
  for (int i = 0; i < count; ++i) freemem(names[i]);
  freemem(names);
  return count;
}

void pick(const std::string& node) {
  const char* one[] = {node.c_str()};
  ui_modify(kSpy, "db", UI_selected_names_Attr, 1, one, 0);
  ui_push_action(kSpy, "db", UI_Select_Action);
  while (_ui_process_queued_action() != 0) {
  }
}

// The server and the toolkit on it, started by the first test and kept to
// the program's end.
bool on_server() {
  static bool tried = false, up = false;
  if (!tried) {
    tried = true;
    up = g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE);
    if (up) {
      static std::string program = "uipublicapi_spy_screen_tests";
      static char* args[] = {program.data(), nullptr};
      int count = 1;
      EXPECT_EQ(ui_initialize(&count, args, "ZvSpy", "zvspy"), 0);
    }
  }
  return up;
}
class StopServer : public ::testing::Environment {
  void TearDown() override { g_x.stop(); }
};
const auto* const g_stop = ::testing::AddGlobalTestEnvironment(new StopServer);

constexpr const char* kNoServer = "xvfb not installed (scripts/setup.sh installs it)";

// A component's rectangle on the screen: its window's client area.
RECT client_on_screen(DBHandle c) {
  const HWND w = zvt::window_of(c);
  RECT r{};
  GetClientRect(w, &r);
  POINT at{0, 0};
  ClientToScreen(w, &at);
  return RECT{at.x, at.y, at.x + r.right, at.y + r.bottom};
}

TEST(SpyOnScreen, TheTreeOpensByKeyAndAComponentShowsItsPage) {
  if (!on_server()) GTEST_SKIP() << kNoServer;
  // A dialog far from the inspector, with a component of one pixel.
  ASSERT_EQ(ui_create_device_from_string(
                "dotdlg", "dotdlg.res",
                "(Dialog dotdlg (Components (NakedWindow dot) (PushButton other)) (Resources (.X_Pos 900) (.Y_Pos 700)"
                " (.Label \"Dot\") (dot.NakedWidth 1) (dot.NakedHeight 1) (other.Label \"Other\")"
                " (.Layout (Grid (Rows 1) (Cols 1 1) dot other))))"),
            0);
  ASSERT_EQ(ui_manage_device("dotdlg"), 0);
  ASSERT_EQ(ui_global_do_operation(UI_global_open_spy_Op), 0);
  const DBHandle window = find(kSpy, kSpy);
  ASSERT_NE(window, DB_HANDLE_ERROR);
  ASSERT_TRUE(zvt::run_until_drawn(zvt::window_of(window)));
  ASSERT_TRUE(zvt::run_until([] { return g_x.probe("focus") == kSpy; })) << g_x.probe("focus");

  // Ctrl+1 on the server opens the selected node one level.
  const std::string components = "/UI/UI_COMPONENT_DB";
  pick(components);
  ASSERT_EQ(child_count(components), 0);
  EXPECT_EQ(g_x.probe("key Control_L down"), "ok");
  EXPECT_EQ(g_x.probe("key 1 tap"), "ok");
  EXPECT_EQ(g_x.probe("key Control_L up"), "ok");
  EXPECT_TRUE(zvt::run_until([&] { return child_count(components) == 3; })) << child_count(components);

  // The component's page, kept as a picture.
  const DBHandle dot = find("dotdlg", "dot");
  ASSERT_NE(dot, DB_HANDLE_ERROR);
  const std::string path = db_key_path(dot);
  for (const std::string& node : {components + "/_UI_INSTANCE_DB", components + "/_UI_INSTANCE_DB/dotdlg"}) {
    pick(node);
    ui_push_action(kSpy, "expand_one", UI_Activate_Action);
    while (_ui_process_queued_action() != 0) {
    }
  }
  pick(path);
  zvt::run_until([] { return true; });
  char* page = nullptr;
  ui_inquire(kSpy, "properties", UI_selected_name_Attr, &page, 0);
  EXPECT_STREQ(page, "component_prop");
  ui_free(UI_selected_name_Attr, &page, 0);
  RECT r{};
  GetWindowRect(zvt::window_of(window), &r);
  const zvt::ScreenShot shown = g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
                                         std::string(ZV_SCREEN_DIR) + "/uispy_tree_page.png");
  RECT tree_rect{};
  GetWindowRect(zvt::window_of(find(kSpy, "db")), &tree_rect);
  EXPECT_GE(zvt::look_of(shown, tree_rect).ink, 100) << "the tree's labels";
  // The selection moved on: the row it left shows none of it, past its
  // label as in it.
  const DBHandle tree = find(kSpy, "db");
  int left_row[4] = {};
  ASSERT_EQ(ui_do_operation(kSpy, "db", UI_item_inquire_Op, components.c_str(), UI_rectangle_Attr, left_row, 0), 0);
  const POINT tree_at = zvt::origin_on_screen(tree, window);
  const int row_right = tree_at.x + left_row[0] + left_row[2], row_top = tree_at.y + left_row[1];
  const uint32_t beyond = shown.pixel(row_right + 12, row_top + left_row[3] / 2);
  for (int y = row_top + 1; y < row_top + left_row[3] - 1; ++y)
    for (int x = row_right + 1; x <= row_right + 6; ++x)
      EXPECT_EQ(shown.pixel(x, y), beyond) << "left over at " << x - row_right << "," << y - row_top;

  // The flash runs on the toolkit's timer: eight ticks around the pixel.
  int at[4] = {0, 0, 0, 0};
  ASSERT_EQ(ui_do_operation("dotdlg", "dot", UI_get_comp_screen_rect_Op, at), 0);
  ASSERT_EQ(at[2], 1);
  const spy::Highlight& h = spy::highlight();
  // The server's pixels around the dot: a frame two pixels thick inverts
  // on the even ticks and goes again on the odd ones.
  const std::string dir = ZV_SCREEN_DIR;
  const zvt::ScreenShot before = g_x.shot(at[0] - 4, at[1] - 4, 9, 9, dir + "/uispy_flash_off.png");
  ASSERT_EQ(ui_push_action(kSpy, "component_highlight", UI_Activate_Action), 0);
  ASSERT_TRUE(zvt::run_until([&] { return h.blinks == 7; })) << h.blinks;
  plat::present_flush();
  const zvt::ScreenShot lit = g_x.shot(at[0] - 4, at[1] - 4, 9, 9, dir + "/uispy_flash_on.png");
  for (int y = at[1] - 4; y <= at[1] + 4; ++y) {
    for (int x = at[0] - 4; x <= at[0] + 4; ++x) {
      const bool frame = x >= at[0] - 2 && x <= at[0] + 2 && y >= at[1] - 2 && y <= at[1] + 2 &&
                         !(x == at[0] && y == at[1]);
      const uint32_t want = frame ? before.pixel(x, y) ^ 0xFFFFFFu : before.pixel(x, y);
      EXPECT_EQ(lit.pixel(x, y), want) << x - at[0] << "," << y - at[1];
    }
  }
  ASSERT_TRUE(zvt::run_until([&] { return h.blinks == 6; })) << h.blinks;
  plat::present_flush();
  const zvt::ScreenShot dark = g_x.shot(at[0] - 4, at[1] - 4, 9, 9, dir + "/uispy_flash_gone.png");
  EXPECT_EQ(dark.rgb, before.rgb) << "the second tick takes the frame away";
  EXPECT_EQ((std::vector<int>{h.x, h.y, h.width, h.height}), (std::vector<int>{at[0] - 2, at[1] - 2, 5, 5}));
  ASSERT_TRUE(zvt::run_until([&] { return h.blinks == 0; }));
  EXPECT_EQ(spy::flash_timer(), nullptr);

  // A style part's page: its sample drawn at its natural size in the left
  // half and in three growing copies at three quarters of the width.
  static const char kStyle[] = "[TabTopBothButton]\nBGColor = Magenta\nSize = 30, 20\n";
  const int index = _ui_style_load_file("spyscreen.sdf", 0, -1, kStyle);
  ASSERT_GT(index, 0);
  const std::string part = "/UI/UI_KERNEL/UI_STYLES/" + std::string(_ui_style_name(index)) + "/TabTopBothButton";
  for (const std::string& node : {std::string("/UI/UI_KERNEL"), std::string("/UI/UI_KERNEL/UI_STYLES"),
                                  part.substr(0, part.rfind('/'))}) {
    pick(node);
    ui_push_action(kSpy, "expand_one", UI_Activate_Action);
    while (_ui_process_queued_action() != 0) {
    }
  }
  pick(part);
  char* style_page = nullptr;
  ui_inquire(kSpy, "properties", UI_selected_name_Attr, &style_page, 0);
  EXPECT_STREQ(style_page, "style_prop");
  ui_free(UI_selected_name_Attr, &style_page, 0);
  // The drawing goes into the area's inner window, inside its frame.
  HINSTANCE instance = nullptr;
  HWND outer = nullptr, area = nullptr;
  ui_do_operation(kSpy, "style_sample", UI_get_comp_dep_info_Op, &instance, &outer, &area);
  ASSERT_NE(area, nullptr);
  int rgb = 0;
  _ui_color_by_index(13, &rgb);
  const uint32_t magenta = static_cast<uint32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
  // The sample as the area shows it now: each drawn rectangle exactly, its
  // corners inside and the pixels beside them outside.
  const auto judge_sample = [&](const char* png) {
    ASSERT_TRUE(zvt::run_until_drawn(zvt::window_of(window)));
    RECT inner{};
    GetClientRect(area, &inner);
    POINT origin{0, 0};
    ClientToScreen(area, &origin);
    const int aw = inner.right, ah = inner.bottom;
    ASSERT_GT(aw, 64);
    ASSERT_GT(ah, 64);
    RECT frame{};
    GetWindowRect(zvt::window_of(window), &frame);
    const zvt::ScreenShot shot = g_x.shot(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                                          std::string(ZV_SCREEN_DIR) + "/" + png);
    const auto is_part = [&](int x, int y) { return (shot.pixel(origin.x + x, origin.y + y) & 0xFFFFFF) == magenta; };
    struct Box {
      int x, y, width, height;
    };
    const Box boxes[] = {{(aw / 2 - 30) / 2, (ah - 20) / 2, 30, 20},
                         {aw - aw / 4 - (aw / 16) / 2, ah / 8, aw / 16, ah / 16},
                         {aw - aw / 4 - (aw / 8) / 2, ah / 8 + ah / 16 + ah / 16, aw / 8, ah / 8}};
    for (const Box& b : boxes) {
      SCOPED_TRACE(std::string(png) + " " + std::to_string(b.x) + "," + std::to_string(b.y) + " " +
                   std::to_string(b.width) + "x" + std::to_string(b.height));
      EXPECT_TRUE(is_part(b.x, b.y));
      EXPECT_TRUE(is_part(b.x + b.width - 1, b.y + b.height - 1));
      EXPECT_FALSE(is_part(b.x - 1, b.y));
      EXPECT_FALSE(is_part(b.x, b.y - 1));
      EXPECT_FALSE(is_part(b.x + b.width, b.y + b.height - 1));
      EXPECT_FALSE(is_part(b.x + b.width - 1, b.y + b.height));
    }
  };
  judge_sample("uispy_style_page.png");
  // Both colour labels show the part's background colour behind their
  // names: the corners of each label's rectangle are magenta.
  for (const char* field : {"style_text_color", "style_background_color"}) {
    SCOPED_TRACE(field);
    const DBHandle label = find(kSpy, field);
    ASSERT_NE(label, DB_HANDLE_ERROR);
    const POINT corner = zvt::origin_on_screen(label, window);
    const int lw = _ui_attr_retrieve_int(label, UI_width_Attr), lh = _ui_attr_retrieve_int(label, UI_height_Attr);
    ASSERT_GT(lw, 4);
    ASSERT_GT(lh, 4);
    const zvt::ScreenShot colour =
        g_x.shot(corner.x - 1, corner.y - 1, lw + 2, lh + 2, std::string(ZV_SCREEN_DIR) + "/uispy_" + field + ".png");
    ASSERT_FALSE(colour.rgb.empty());
    EXPECT_EQ(colour.translucent, 0);
    for (const POINT p : {POINT{0, 0}, POINT{lw - 1, 0}, POINT{0, lh - 1}, POINT{lw - 1, lh - 1}})
      EXPECT_EQ(colour.pixel(corner.x + p.x, corner.y + p.y) & 0xFFFFFF, magenta) << p.x << "," << p.y;
    // Only the label: the page around it keeps its own face.
    EXPECT_NE(colour.pixel(corner.x - 1, corner.y - 1) & 0xFFFFFF, magenta);
    EXPECT_NE(colour.pixel(corner.x + lw, corner.y + lh) & 0xFFFFFF, magenta);
  }
  // A larger window: the sample is drawn again at its new size.
  RECT narrow{};
  GetClientRect(area, &narrow);
  GetWindowRect(zvt::window_of(window), &r);
  ASSERT_NE(MoveWindow(zvt::window_of(window), r.left, r.top, r.right - r.left + 200, r.bottom - r.top + 40, TRUE),
            FALSE);
  ASSERT_TRUE(zvt::run_until([&] {
    RECT now{};
    GetClientRect(area, &now);
    return now.right > narrow.right + 60;
  }));
  judge_sample("uispy_style_page_wide.png");
  pick("/UI/UI_KERNEL");
  ui_push_action(kSpy, "collapse_branch", UI_Activate_Action);
  while (_ui_process_queued_action() != 0) {
  }
  _ui_style_unload_named("spyscreen.sdf");

  ui_push_action(kSpy, "exit", UI_Activate_Action);
  zvt::run_until([] { return find(kSpy, kSpy) == DB_HANDLE_ERROR; });
  ui_destroy_device("dotdlg");
}

// The finder's drag lays a Shadow over its tool: the Shadow shows what the
// DrawingArea under it shows, its frame and its drawing, pixel for pixel,
// whether the area lies in the dialog itself or, as the finder's tool, in
// a page of a Tab.
TEST(SpyOnScreen, AShadowOverADrawingAreaShowsTheDrawing) {
  if (!on_server()) GTEST_SKIP() << kNoServer;
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"plain",
       "(Dialog sketch_plain (Components (DrawingArea da)) (Resources (.X_Pos 700) (.Y_Pos 500) (.Label \"Sketch\")"
       " (.Layout (Grid (Rows 1) (Cols 1) da)) (da.DrawingWidth 40) (da.DrawingHeight 30)))"},
      {"tab",
       "(Dialog sketch_tab (Components (Tab tab page)) (Resources (.X_Pos 700) (.Y_Pos 500) (.Label \"Sketch\")"
       " (.Layout (Grid (Rows 1) (Cols 1) tab))))\n"
       "(Layout page (Components (Label caption) (DrawingArea da)) (Resources (.Label \"Page\")"
       " (caption.Label \"Tool:\") (da.DrawingWidth 40) (da.DrawingHeight 30)"
       " (.Layout (Grid (Rows 1) (Cols 0 1) caption da))))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string device = std::string("sketch_") + c.name;
    ASSERT_EQ(ui_create_device_from_string(device.c_str(), (device + ".res").c_str(), c.text), 0);
    ASSERT_EQ(ui_manage_device(device.c_str()), 0);
    const DBHandle dialog = find(device.c_str(), device.c_str());
    const DBHandle da = find(device.c_str(), "da");
    ASSERT_NE(da, DB_HANDLE_ERROR);
    ASSERT_TRUE(zvt::run_until_drawn(zvt::window_of(dialog)));
    // A red bar on the face: the drawing has two colours to show.
    ASSERT_EQ(ui_modify(device.c_str(), "da", UI_fg_color_Attr, 0x010000FF, 0), 0);
    ASSERT_EQ(ui_do_operation(device.c_str(), "da", UI_fill_rect_Op, ui_arg_rect{5, 10, 20, 8}), 0);
    ASSERT_TRUE(zvt::run_until([] { return true; }));
    const RECT area = client_on_screen(da);
    ASSERT_GT(area.right - area.left, 30);
    const std::string dir = ZV_SCREEN_DIR;
    const auto shot = [&](const char* png) {
      return g_x.shot(area.left, area.top, area.right - area.left, area.bottom - area.top,
                      dir + "/shadow_" + c.name + png);
    };
    const zvt::ScreenShot bare = shot("_bare.png");
    ASSERT_FALSE(bare.rgb.empty());
    const HWND drawing = static_cast<HWND const*>(_ui_attr_retrieve_ptr(da, UI_class_parts_Attr))[1];
    POINT at{5, 10};
    ClientToScreen(drawing, &at);
    ASSERT_EQ(bare.pixel(at.x, at.y) & 0xFFFFFF, 0xFF0000u);

    ASSERT_EQ(ui_do_operation(device.c_str(), device.c_str(), UI_add_component_Op, "shadow", "Shadow", UI_component_Attr, "da", 0),
              0);
    ASSERT_NE(find(device.c_str(), "shadow"), DB_HANDLE_ERROR);
    ASSERT_TRUE(zvt::run_until([] { return true; }));
    const zvt::ScreenShot covered = shot("_covered.png");
    ASSERT_FALSE(covered.rgb.empty());
    EXPECT_EQ(covered.translucent, 0);
    int differ = 0;
    for (size_t i = 0; i < covered.rgb.size(); ++i) differ += covered.rgb[i] != bare.rgb[i] ? 1 : 0;
    EXPECT_EQ(differ, 0) << "pixels the shadow shows otherwise than the area; red at the bar: " << std::hex
                         << covered.pixel(at.x, at.y);
    ASSERT_EQ(ui_do_operation(device.c_str(), device.c_str(), UI_delete_component_Op, "shadow"), 0);
    ui_destroy_device(device.c_str());
  }
}

// ---- The finder's drag on the server ---------------------------------------------------

constexpr const char* kFinder = "UI Spy Find Component";

struct FinderDrag {
  bool shadow_during = false, shadow_after = true, rest_timed = false, rest_ended = false;
  std::string over_finder = "?", over_spy = "?", over_list = "?";
  zvt::ScreenShot before, outlined, rested, over_finder_shot, over_spy_shot, dropped;
};
FinderDrag g_fd;

std::string finder_field(const char* field) {
  char16_t* text = nullptr;
  ui_inquire(kFinder, field, UI_value_Attr, &text, 0);
  std::string out;
  for (const char16_t* p = text; p != nullptr && *p != 0; ++p) out += static_cast<char>(*p);
  ui_free(UI_value_Attr, &text, 0);
  return out;
}

RECT rect_of(const char* device, const char* name) {
  int at[4] = {0, 0, 0, 0};
  ui_do_operation(device, name, UI_get_comp_screen_rect_Op, at);
  return RECT{at[0], at[1], at[0] + at[2], at[1] + at[3]};
}

// The pointer moved by the server, and the toolkit run until the drag's
// shadow has seen it.
bool moved_to(POINT at) {
  const DBHandle shadow = find(kFinder, "shadow");
  if (shadow == DB_HANDLE_ERROR) return false;
  const int x = _ui_attr_retrieve_int(shadow, UI_x_Attr), y = _ui_attr_retrieve_int(shadow, UI_y_Attr);
  if (g_x.probe("move " + std::to_string(at.x) + " " + std::to_string(at.y)) != "ok") return false;
  return zvt::run_until([&] {
    return find(kFinder, "shadow") == shadow &&
           (_ui_attr_retrieve_int(shadow, UI_x_Attr) != x || _ui_attr_retrieve_int(shadow, UI_y_Attr) != y);
  });
}

// Entering a component tells the shadow only its new target; the next
// motion inside it reaches the finder, which then names the device.
bool pointer_over(POINT at, const std::string& device) {
  return moved_to({at.x - 1, at.y}) && moved_to(at) &&
         zvt::run_until([&] { return finder_field("device") == device; });
}

// The server's pixels around r once it has every change made so far (the
// outline is drawn on the desktop, which the presenter puts later).
zvt::ScreenShot around(const RECT& r, const char* png) {
  plat::present_flush();
  return g_x.shot(r.left - 3, r.top - 3, r.right - r.left + 6, r.bottom - r.top + 6,
                  std::string(ZV_SCREEN_DIR) + "/" + png);
}

void drag_on_the_server() {
  const DBHandle finder = find(kFinder, kFinder);
  if (finder == DB_HANDLE_ERROR || !zvt::run_until_drawn(zvt::window_of(finder))) {
    ui_push_action(kFinder, "cancel", UI_Activate_Action);
    return;
  }
  const RECT tool = rect_of(kFinder, "tool"), list = rect_of("dragdlg", "lst"), ok = rect_of(kFinder, "ok");
  RECT spy{};
  GetWindowRect(zvt::window_of(find(kSpy, kSpy)), &spy);
  const POINT on_list{(list.left + list.right) / 2, (list.top + list.bottom) / 2};
  g_fd.before = around(list, "uispy_finder_before.png");
  // Pressed on the tool's centre: the drag starts.
  g_x.probe("move " + std::to_string((tool.left + tool.right) / 2) + " " + std::to_string((tool.top + tool.bottom) / 2));
  g_x.probe("button 1 down");
  g_fd.shadow_during = zvt::run_until([] { return find(kFinder, "shadow") != DB_HANDLE_ERROR; });
  if (pointer_over(on_list, "dragdlg")) {
    g_fd.over_list = finder_field("component");
    g_fd.outlined = around(list, "uispy_finder_outline.png");
  }
  // Over the finder's own OK button, then over the inspector: nothing.
  if (pointer_over({(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2}, "")) {
    g_fd.over_finder = finder_field("component");
    g_fd.over_finder_shot = around(list, "uispy_finder_over_finder.png");
  }
  // Moving on inside the list, then resting there until the finder's menu
  // timer runs out (a list has no menu to open): the outline stays as it
  // was, whatever the list paints meanwhile.
  if (pointer_over(on_list, "dragdlg") && moved_to({on_list.x + 1, on_list.y})) {
    g_fd.rest_timed = spy::finder_menu_timer() != nullptr;
    g_fd.rest_ended = zvt::run_until([] { return spy::finder_menu_timer() == nullptr; });
    g_fd.rested = around(list, "uispy_finder_rested.png");
  }
  if (pointer_over({spy.right - 20, spy.bottom - 20}, "")) {
    g_fd.over_spy = finder_field("component");
    g_fd.over_spy_shot = around(list, "uispy_finder_over_spy.png");
  }
  pointer_over(on_list, "dragdlg");
  g_x.probe("button 1 up");
  zvt::run_until([] { return find(kFinder, "shadow") == DB_HANDLE_ERROR; });
  g_fd.shadow_after = find(kFinder, "shadow") != DB_HANDLE_ERROR;
  g_fd.dropped = around(list, "uispy_finder_dropped.png");
  ui_push_action(kFinder, "ok", UI_Activate_Action);
}

TEST(SpyOnScreen, TheFinderToolDraggedOverAComponentOutlinesAndPicksIt) {
  if (!on_server()) GTEST_SKIP() << kNoServer;
  ASSERT_EQ(ui_create_device_from_string(
                "dragdlg", "dragdlg.res",
                "(Dialog dragdlg (Components (List lst)) (Resources (.X_Pos 900) (.Y_Pos 850) (.Label \"Drag\")"
                " (lst.Names \"a\" \"b\") (lst.Labels \"Alpha\" \"Beta\") (.Layout (Grid (Rows 1) (Cols 1) lst))))"),
            0);
  ASSERT_EQ(ui_manage_device("dragdlg"), 0);
  ASSERT_TRUE(zvt::run_until_drawn(zvt::window_of(find("dragdlg", "dragdlg"))));
  ASSERT_EQ(ui_global_do_operation(UI_global_open_spy_Op), 0);
  ASSERT_TRUE(zvt::run_until_drawn(zvt::window_of(find(kSpy, kSpy))));
  g_fd = FinderDrag{};
  main_thread_add_callback([](void*, void*) { drag_on_the_server(); }, nullptr, nullptr);
  ui_push_action(kSpy, "find", UI_Activate_Action);
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(find(kFinder, kFinder), DB_HANDLE_ERROR);
  EXPECT_TRUE(g_fd.shadow_during);
  EXPECT_FALSE(g_fd.shadow_after);
  EXPECT_EQ(g_fd.over_list, "lst");
  EXPECT_EQ(g_fd.over_finder, "") << "the finder never picks from itself";
  EXPECT_EQ(g_fd.over_spy, "") << "nor from the inspector";
  // The live outline: a frame two pixels wide inside the list's edge,
  // inverted on the server, gone again away from the list and at the drop.
  const RECT list = rect_of("dragdlg", "lst");
  ASSERT_FALSE(g_fd.outlined.rgb.empty());
  int framed = 0;
  for (int y = list.top - 3; y < list.bottom + 3; ++y) {
    for (int x = list.left - 3; x < list.right + 3; ++x) {
      const bool inside = x >= list.left && x < list.right && y >= list.top && y < list.bottom;
      const bool frame = inside && (x < list.left + 2 || x >= list.right - 2 || y < list.top + 2 || y >= list.bottom - 2);
      const uint32_t want = frame ? g_fd.before.pixel(x, y) ^ 0xFFFFFFu : g_fd.before.pixel(x, y);
      if (g_fd.outlined.pixel(x, y) != want) {
        ADD_FAILURE() << "outline at " << x - list.left << "," << y - list.top;
        return;
      }
      framed += frame ? 1 : 0;
    }
  }
  EXPECT_GT(framed, 8);
  EXPECT_EQ(g_fd.over_finder_shot.rgb, g_fd.before.rgb) << "no outline while over the finder";
  EXPECT_TRUE(g_fd.rest_timed);
  EXPECT_TRUE(g_fd.rest_ended);
  EXPECT_EQ(g_fd.rested.rgb, g_fd.outlined.rgb) << "the outline stays while the pointer moves on the list and rests";
  EXPECT_EQ(g_fd.over_spy_shot.rgb, g_fd.before.rgb) << "no outline while over the inspector";
  EXPECT_EQ(g_fd.dropped.rgb, g_fd.before.rgb) << "the drop clears the outline";
  // The inspector shows the component dropped on.
  const DBHandle tree = find(kSpy, "db");
  const int n = _ui_attr_count(tree, UI_selected_names_Attr);
  auto** names = static_cast<char**>(_ui_attr_retrieve_ptr(tree, UI_selected_names_Attr));
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(names[0], db_key_path(find("dragdlg", "lst")));
  ui_push_action(kSpy, "exit", UI_Activate_Action);
  zvt::run_until([] { return find(kSpy, kSpy) == DB_HANDLE_ERROR; });
  ui_destroy_device("dragdlg");
}

}  // namespace

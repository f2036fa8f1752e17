// The Table as a person sees it. The toolkit starts as a program starts it
// (its start installs the layers' rows), a dialog made from resource text
// with a Table in a style file of its own shows on an Xvfb server of the
// test's own, with windows or, in a second run, windowless views, and is
// judged from the server's pixels (xprobe's screenshots, kept as PNGs):
// a link underlined in LinkColor, a symbol in its disabled look only in an
// insensitive cell under AutoSensitive, the focus cell's part where the
// style animates the change into it, and the table behind headers that
// the style leaves see-through. A third run, without graphics, shows
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/window.h"
#include "table_internal.h"
#include "testkit/tempdir.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/colors.h"
#include "uiplatform/services.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uiresources/mgr_devices.h"

namespace {

zvt::XServer g_x;
const char* g_windowless = nullptr;

const char* options(const char* name) {
  return g_windowless != nullptr && std::string(name) == "UI_WINDOWLESS" ? g_windowless : nullptr;
}

int attr(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
intptr_t word(const void* p) { return reinterpret_cast<intptr_t>(p); }

uint32_t shown(int colour) {
  const COLORREF c = _ui_color_to_rgb(colour);
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// A 24-bit BMP of 8 x 8 pixels of one colour (0xRRGGBB).
std::string bitmap(uint32_t rgb) {
  std::string b;
  const auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b += "BM";
  put(54 + 8 * 8 * 3, 4), put(0, 4), put(54, 4);
  put(40, 4), put(8, 4), put(8, 4), put(1, 2), put(24, 2), put(0, 4), put(8 * 8 * 3, 4);
  put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  for (int i = 0; i < 64; ++i) put(rgb & 0xFF, 1), put((rgb >> 8) & 0xFF, 1), put(rgb >> 16, 1);
  return b;
}

// The style: the focus cell's change animated and green, disabled cells
// magenta, see-through headers, and a cyan frame that shows behind them.
constexpr const char* kStyle =
    "[TableCell(Focused)]\nTransitionDuration = 100\nBGColor = Green\n"
    "[TableCell(Disabled)]\nFGColor = Magenta\n"
    "[HeaderHorzButton]\nBGColor = Clear\nFGColor = WindowText\n"
    "[HeaderVertButton]\nBGColor = Clear\nFGColor = WindowText\n"
    "[Table]\nBGColor = Cyan\nContentMargins = 2 2 2 2\n";
constexpr int kLinkColour = 12, kGreen = 10, kCyan = 14, kMagenta = 13, kDisabledText = 23;

// The server's pixels of the table: points given in the table's terms.
struct Shot {
  zvt::ScreenShot s;
  POINT at{};
  uint32_t pixel(int x, int y) const { return s.pixel(at.x + x, at.y + y); }
  int count(const tbl::Rect& r, uint32_t rgb) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) n += pixel(x, y) == rgb ? 1 : 0;
    return n;
  }
  // The longest run of one colour along a row of the rectangle.
  int longest_run(const tbl::Rect& r, uint32_t rgb) const {
    int best = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x, run = 0; x < r.x + r.w; ++x) {
        run = pixel(x, y) == rgb ? run + 1 : 0;
        best = std::max(best, run);
      }
    return best;
  }
};

// The window that shows the component: its own, or with views the one of
// the window object hosting its view's tree.
HWND window_of(DBHandle c) {
  if (_ui_sysdep_index() != 4) return zvt::window_of(c);
  const auto* parts = static_cast<ui_view_t* const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  ui_winobj_t* host = parts != nullptr ? _ui_view_root_host(parts[0]) : nullptr;
  return host != nullptr ? host->window : nullptr;
}

// The component's top left corner on the screen.
POINT origin_of(DBHandle c, DBHandle dialog) {
  if (_ui_sysdep_index() != 4) return zvt::origin_on_screen(c, dialog);
  POINT p{0, 0};
  auto* v = *static_cast<ui_view_t* const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  _ui_view_translate(nullptr, v, &p.x, &p.y);
  ClientToScreen(_ui_view_root_host(v)->window, &p);
  return p;
}

tbl::Rect cell(DBHandle t, int position) {
  tbl::Rect r;
  tbl::table_element_rect(t, position, false, &r);
  return r;
}

// Starts the server and the toolkit in the display mode the run names;
// false (the case skipped) without xvfb.
bool start(const char* program, std::initializer_list<const char*> extra, const char* windowless) {
  if (!g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE)) return false;
  g_windowless = windowless;
  ui_platform_upcalls p{};
  p._ui_getenv_hidden = options;
  ui_platform_upcalls_install(p);
  static std::vector<std::string> args;
  static std::vector<char*> argv;
  args.assign({program});
  args.insert(args.end(), extra.begin(), extra.end());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int count = static_cast<int>(args.size());
  EXPECT_EQ(_ui_parse_options(&count, argv.data()), 0);
  EXPECT_EQ(_ui_initialize(&count, argv.data(), "ZvTable", "zvtable"), 0);
  EXPECT_EQ(_ui_open_application("ZvTable", "zvtable"), 0);
  return true;
}

// The dialog "looks" with its Table "t" in the style of the scratch
// directory; the table.
DBHandle show(const zvt::TempDir& dir) {
  dir.write("red.bmp", bitmap(0xFF0000));
  dir.write("table.sdf", kStyle);
  const std::string text =
      "(Dialog looks (Components (Table t)) (Resources (.Label \"Looks\") (.X_Pos 100) (.Y_Pos 100)"
      " (t.RowNames \"a\" \"b\" \"c\" \"d\") (t.ColumnNames \"x\" \"y\" \"z\") (t.RowLabels \"1\" \"2\" \"3\" \"4\")"
      " (t.ColumnLabels \"X\" \"Y\" \"Z\") (t.ColumnWidths 6 6 6) (t.Columns 20) (t.VisibleRows 4) (t.ShowGrid 0)"
      " (t.LinkColor 12) (t.SymbolNames \"s\") (t.SymbolImages \"" +
      dir.file("red.bmp") + "\") (t.Style \"" + dir.file("table.sdf") +
      "\") (.Layout (Grid (Rows 1) (Cols 1) t))))";
  if (_ui_mgr_create_device_from_string("looks", "looks", text.c_str(), 0) == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  EXPECT_EQ(_ui_mgr_manage("looks"), 0);
  return _ui_krn_find_in_device(_ui_krn_global_device_hash_find("looks"), "t");
}

int cell_op(DBHandle t, int row, int column, std::initializer_list<intptr_t> pairs) {
  std::vector<intptr_t> words{row, column};
  words.insert(words.end(), pairs.begin(), pairs.end());
  words.push_back(0);
  words.push_back(0);
  ui_arg_cursor args(words.data());
  return _ui_krn_do_voperation(t, UI_cell_index_modify_Op, &args);
}

// The ink of a rectangle given in the table's terms.
zvt::Look look_in(const Shot& s, const tbl::Rect& r) {
  return zvt::look_of(s.s, RECT{s.at.x + r.x, s.at.y + r.y, s.at.x + r.x + r.w, s.at.y + r.y + r.h});
}

// The last column of r that holds ink, -1 for none, and how many of its
// pixels are ink and how far down the first of them lies.
struct InkEdge {
  int x = -1, pixels = 0, top = 0;
};
InkEdge last_ink(const Shot& s, const tbl::Rect& r, uint32_t face) {
  InkEdge e;
  for (int x = r.x + r.w - 1; x >= r.x && e.x < 0; --x)
    for (int y = r.y; y < r.y + r.h; ++y) {
      if (std::abs(zvt::brightness(s.pixel(x, y)) - zvt::brightness(face)) <= 150) continue;
      if (e.x < 0) e.x = x, e.top = y - r.y;
      ++e.pixels;
    }
  return e;
}

// A label wider than its cell runs over the empty cell to its right and
// is cut, with dots, at the end of the columns (no mere clip there); the one whose neighbour
// has a label (a blank) is cut, with dots, in its own cell.
void overflow_cut(const Shot& s, DBHandle t) {
  const tbl::Rect over = cell(t, 2 * 3 + 1), beside = cell(t, 2 * 3 + 2);
  const tbl::Rect own = cell(t, 3 * 3 + 0), blank = cell(t, 3 * 3 + 1);
  const uint32_t face = look_in(s, over).face;
  EXPECT_GT(look_in(s, beside).ink, 10) << "the label runs over its empty neighbour";
  EXPECT_EQ(look_in(s, blank).ink, 0) << "cut before the neighbour with a label";
  EXPECT_GT(look_in(s, own).ink, 10);
  // Each ends in a dot: its last column of ink is a speck low in the row.
  for (const tbl::Rect& where : {tbl::Rect{over.x, over.y, beside.x + beside.w - over.x, over.h}, own}) {
    const InkEdge e = last_ink(s, where, face);
    ASSERT_GE(e.x, 0);
    EXPECT_LE(e.pixels, 3) << "a dot at x " << e.x;
    EXPECT_GT(e.top, where.h / 2) << "a dot sits on the base line";
  }
}

// The four looks in one display mode: windows (display type 2) or views.
void looks(bool views) {
  zvt::TempDir dir("table_screen");
  const DBHandle t = show(dir);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_sysdep_index(), views ? 4 : 2);
  ASSERT_EQ(cell_op(t, 0, 0, {UI_label_Attr, word(u"linked"), UI_link_Attr, word("https://example.org/")}), 0);
  ASSERT_EQ(cell_op(t, 0, 1, {UI_label_Attr, word(u"linked"), UI_foreground_color_Attr, kLinkColour}), 0);
  ASSERT_EQ(cell_op(t, 1, 0, {UI_label_Attr, word(u"<s>")}), 0);
  ASSERT_EQ(cell_op(t, 1, 1, {UI_label_Attr, word(u"<s>"), UI_sensitive_Attr, 0}), 0);
  ASSERT_EQ(cell_op(t, 1, 2, {UI_label_Attr, word(u"plain"), UI_sensitive_Attr, 0}), 0);
  // Long labels: one runs over the empty cell beside it up to the end of
  // the columns, one stops at a neighbour whose label is a blank.
  const char16_t* const kLong = u"Overflowing label text, far too long";
  ASSERT_EQ(cell_op(t, 2, 1, {UI_label_Attr, word(kLong)}), 0);
  ASSERT_EQ(cell_op(t, 3, 0, {UI_label_Attr, word(kLong)}), 0);
  ASSERT_EQ(cell_op(t, 3, 1, {UI_label_Attr, word(u" ")}), 0);
  const DBHandle dialog = _ui_krn_global_device_hash_find("looks");
  HWND w = window_of(dialog);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(zvt::run_until_drawn(w));
  const POINT origin = origin_of(t, dialog);
  // The focus on cell (2, 0) by a click, its selection taken back.
  const tbl::Rect focus_cell = cell(t, 6);
  ASSERT_EQ(g_x.probe("click " + std::to_string(origin.x + focus_cell.x + focus_cell.w / 2) + " " +
                      std::to_string(origin.y + focus_cell.y + focus_cell.h / 2) + " 1"),
            "ok");
  ASSERT_TRUE(zvt::run_until([&] { return _ui_krn_get_focus(t) == t && attr(t, UI_focus_item_Attr) == 6; }));
  static const char* const kNone[] = {nullptr};
  intptr_t none[] = {UI_selected_names_Attr, 0, word(kNone), 0};
  ui_arg_cursor none_args(none);
  ASSERT_EQ(_ui_krn_class_vmodify(t, &none_args), 0);
  ASSERT_EQ(attr(t, UI_focus_item_Attr), 6);
  tbl::table_update(t, tbl::kUpdateAll);
  const std::string mode = views ? "views" : "windows";
  const auto shot = [&](const char* what) {
    zvt::run_until([] { return true; });
    Shot s;
    s.at = origin;
    s.s = g_x.shot(origin.x, origin.y, attr(t, UI_width_Attr), attr(t, UI_height_Attr),
                   std::string(ZV_SCREEN_DIR) + "/table_" + mode + "_" + what + ".png");
    return s;
  };
  const Shot s = shot("looks");
  ASSERT_FALSE(s.s.rgb.empty());
  EXPECT_EQ(s.s.translucent, 0);
  // The link: its text in LinkColor over a line as wide as the word; the
  // same colour without a link has no line.
  const uint32_t link = shown(kLinkColour);
  const tbl::Rect linked = cell(t, 0), coloured = cell(t, 1);
  EXPECT_GT(s.count(linked, link), 20);
  EXPECT_GT(s.count(coloured, link), 20);
  const int line = s.longest_run(linked, link);
  EXPECT_GE(line, 25) << "an underline under \"linked\"";
  EXPECT_LT(s.longest_run(coloured, link), line / 2);
  // The symbol: red in a sensitive cell; in an insensitive one red too
  // without AutoSensitive.
  const uint32_t red = 0xFF0000;
  EXPECT_EQ(s.count(cell(t, 3), red), 64);
  EXPECT_EQ(s.count(cell(t, 4), red), 64);
  // The focus cell's part, in the windows only (views animate nothing).
  const tbl::Rect inner{focus_cell.x + 2, focus_cell.y + 2, focus_cell.w - 4, focus_cell.h - 4};
  EXPECT_EQ(s.count(inner, shown(kGreen)), views ? 0 : inner.w * inner.h);
  // The frame's cyan behind the see-through headers, between their labels.
  const tbl::Rect column_header = cell(t, 0 | tbl::kColumnBit), row_header = cell(t, 2 | tbl::kRowBit);
  ASSERT_GT(column_header.w, 20);
  EXPECT_EQ(s.pixel(column_header.x + column_header.w - 6, column_header.y + column_header.h / 2), shown(kCyan));
  EXPECT_EQ(s.pixel(row_header.x + row_header.w - 3, row_header.y + 2), shown(kCyan));
  // The overflowing labels end where their room ends, with dots.
  overflow_cut(s, t);
  // AutoSensitive: the insensitive cell's symbol in its disabled look.
  ASSERT_EQ(_ui_attr_modify_int(t, UI_auto_sensitive_Attr, reinterpret_cast<const void*>(intptr_t{1})), 0);
  tbl::table_update(t, tbl::kUpdateCells);
  const Shot after = shot("auto_sensitive");
  ASSERT_FALSE(after.s.rgb.empty());
  EXPECT_EQ(after.count(cell(t, 3), red), 64);
  // Where it was red, one colour of the disabled look over all its 64
  // pixels.
  const tbl::Rect insensitive = cell(t, 4);
  POINT red_at{-1, -1};
  for (int y = insensitive.y; y < insensitive.y + insensitive.h && red_at.x < 0; ++y)
    for (int x = insensitive.x; x < insensitive.x + insensitive.w && red_at.x < 0; ++x)
      if (s.pixel(x, y) == red) red_at = POINT{x, y};
  ASSERT_GE(red_at.x, 0);
  const uint32_t dimmed = after.pixel(red_at.x, red_at.y);
  EXPECT_NE(dimmed, red);
  EXPECT_NE(dimmed, after.pixel(insensitive.x + insensitive.w - 2, red_at.y)) << "not the cell's background";
  EXPECT_EQ(after.count(insensitive, red), 0);
  EXPECT_EQ(after.count(insensitive, dimmed), 64);
  // Plain text in an insensitive cell keeps the disabled text colour,
  // whatever the style gives the cell.
  for (const Shot* shown_now : {&s, &after}) {
    EXPECT_GT(shown_now->count(cell(t, 5), shown(kDisabledText)), 10);
    EXPECT_EQ(shown_now->count(cell(t, 5), shown(kMagenta)), 0);
  }
  _ui_mgr_unmanage("looks");
  _ui_msg_destroy_dialog_resource("looks");
  plat::present_flush();
}

TEST(TableOnScreen, Windows) {
  if (!start("uitextcomponents_table_screen_tests", {}, nullptr)) GTEST_SKIP() << "xvfb not installed";
  looks(false);
  _ui_terminate();
  g_x.stop();
}

TEST(TableOnScreen, Views) {
  if (!start("uitextcomponents_table_screen_tests", {}, "T")) GTEST_SKIP() << "xvfb not installed";
  looks(true);
  _ui_terminate();
  g_x.stop();
}

// Without graphics the same table, links, symbols and focus included,
// puts nothing on the server: no window, no pixel.
TEST(TableOnScreen, NoGraphics) {
  if (!start("uitextcomponents_table_screen_tests", {"-nographics"}, nullptr)) GTEST_SKIP() << "xvfb not installed";
  ASSERT_EQ(_ui_display_type(), 0);
  zvt::TempDir dir("table_screen");
  const DBHandle t = show(dir);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(cell_op(t, 0, 0, {UI_label_Attr, word(u"linked"), UI_link_Attr, word("https://example.org/")}), 0);
  ASSERT_EQ(cell_op(t, 1, 1, {UI_label_Attr, word(u"<s>"), UI_sensitive_Attr, 0}), 0);
  ASSERT_EQ(_ui_attr_modify_int(t, UI_auto_sensitive_Attr, reinterpret_cast<const void*>(intptr_t{1})), 0);
  EXPECT_EQ(_ui_krn_is_realized(t), 0);
  EXPECT_EQ(_ui_attr_retrieve_ptr(t, UI_class_parts_Attr), nullptr);
  tbl::table_update(t, tbl::kUpdateAll);
  plat::present_flush();
  const zvt::ScreenShot s = g_x.shot(0, 0, 640, 480, std::string(ZV_SCREEN_DIR) + "/table_nographics.png");
  ASSERT_FALSE(s.rgb.empty());
  int lit = 0;
  for (uint32_t px : s.rgb) lit += px != 0 ? 1 : 0;
  EXPECT_EQ(lit, 0) << "only the server's black root";
  _ui_mgr_unmanage("looks");
  _ui_msg_destroy_dialog_resource("looks");
  _ui_terminate();
  g_x.stop();
}

}  // namespace

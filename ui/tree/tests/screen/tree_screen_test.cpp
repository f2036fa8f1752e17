// Trees as a person sees them: the toolkit starts as a program starts it
// (its start installs the layers' rows), dialogs made from resource text
// show Trees on an Xvfb server of the suite's own, with windows or, in a
// second run, windowless views, and each is judged from the server's own
// pixels, kept as PNGs beside the test's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/present.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "testkit/capture.h"
#include "testkit/tempdir.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attrcore.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/menus.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/colors.h"
#include "uiplatform/cursors.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/fonts.h"
#include "uiplatform/help.h"
#include "uiplatform/services.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"
#include "uistyles/styles.h"
#include "uitree/graph.h"
#include "uitree/tree_class.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_data.h"
#include "uitree/tree_panes.h"
#include "uitree/tree_platform.h"
#include "uitree/tree_select.h"
#include "uitree/tree_window.h"

namespace {

zvt::XServer g_x;
bool g_views = false, g_shown = false, g_toolkit = false;

const char* options(const char* name) {
  if (std::string(name) == "UI_MSG_AUDIENCE") return "HOOKWORM";
  return g_views && std::string(name) == "UI_WINDOWLESS" ? "T" : nullptr;
}

// Selected nodes and hot or selected header buttons red, expand boxes and
// sort arrows blue squares and links blue; nothing
// else of the default look changes.
const char* const kStyle =
    "[TreeNode(Selected)]\nBGColor = Red\n[TreeCollapsedNode]\nSize = 9, 9\nBGColor = Blue\n"
    "[TreeExpandedNode]\nSize = 9, 9\nBGColor = Blue\nTextColor = Blue\n[HeaderHorzButton(Hot)]\nBGColor = Red\n"
    "[HeaderHorzButton(Pressed)]\nBGColor = Red\n[HeaderHorzUpArrow]\nSize = 8, 8\nBGColor = Blue\n"
    // Items under the pointer yellow, selected ones red there too (state
    // 5); split parts of header buttons green, magenta while their menu
    // is open.
    "[TreeNode(Hot)]\nBGColor = Yellow\n[TreeNode(ReadOnly)]\nBGColor = Red\n"
    "[HeaderHorzSplitVertButton]\nSize = 12, 12\nBGColor = Green\n[HeaderHorzSplitVertButton(Pressed)]\n"
    "BGColor = Magenta\n";
constexpr int kYellow = 11, kGreen = 10, kMagenta = 13;
constexpr uint32_t kBlue = 0x0000FF;
// The same expand boxes with no text colour of their own (255, the
// parent's) for expanded nodes.
const char* const kNoLinkStyle = "[TreeCollapsedNode]\nSize = 9, 9\nBGColor = Blue\n"
                                 "[TreeExpandedNode]\nSize = 9, 9\nBGColor = Blue\nTextColor = 255\n";

// Selected rows and cells red with the focus and green without it (when
// the selection does not stay visible), and a frame that shows red while
// the Tree is hot.
const char* const kFocusStyle =
    "[TreeNode(Selected)]\nBGColor = Red\n[TreeNode(Pressed)]\nBGColor = Green\n"
    "[TableCell(Selected)]\nBGColor = Red\n[TableCell(Pressed)]\nBGColor = Green\n"
    "[Tree]\nContentMargins = 4, 4, 4, 4\n[Tree(Hot)]\nBGColor = Red\n"
    "[TreeHorzScroll]\nContentMargins = 4, 4, 4, 4\n[TreeHorzScroll(Hot)]\nBGColor = Red\n";

// The toolkit's colours: the flag, then blue, green and red bytes.
constexpr int kBackground = 0x01F0E0D0, kForeground = 0x01000000, kAlternate = 0x01C0FFC0;
constexpr uint32_t kRed = 0xFF0000;

uint32_t shown_colour(int index) {
  const COLORREF c = _ui_color_to_rgb(index);
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// The window that shows a component: its own, or the one hosting its view.
HWND window_of(DBHandle c) {
  const void* parts = _ui_attr_retrieve_ptr(c, UI_class_parts_Attr);
  if (parts == nullptr) return nullptr;
  if (!g_views) return static_cast<HWND const*>(parts)[0];
  ui_winobj_t* host = _ui_view_root_host(static_cast<ui_view_t* const*>(parts)[0]);
  return host != nullptr ? host->window : nullptr;
}

// The top left corner of a component on the screen.
POINT origin(DBHandle c) {
  POINT p{0, 0};
  void* first = *static_cast<void* const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  if (g_views) {
    auto* v = static_cast<ui_view_t*>(first);
    _ui_view_translate(nullptr, v, &p.x, &p.y);
    ClientToScreen(_ui_view_root_host(v)->window, &p);
  } else {
    ClientToScreen(static_cast<HWND>(first), &p);
  }
  return p;
}

int add(DBHandle t, const char* name, const char* parent, const char16_t* label, int selected = -1,
        const char* type = nullptr) {
  const char* parents[] = {parent, nullptr};
  uiGraphNodeDesc d{};
  d.name = name;
  d.parents = parent != nullptr ? parents : nullptr;
  d.label = label;
  d.mask_a = UI_GDESC_LABEL | UI_GDESC_EXPANDED;
  d.expanded = 1;
  if (type != nullptr) {
    d.type_name = type;
    d.mask_a |= UI_GDESC_TYPE;
  }
  if (selected >= 0) {
    d.selected = selected;
    d.mask_a |= UI_GDESC_SELECTED;
  }
  return tree_node_request(t, &d, UI_TREE_REQ_ADD);
}

int select_node(DBHandle t, const char* name) {
  uiGraphNodeDesc d{};
  d.name = name;
  d.selected = 1;
  d.mask_a = UI_GDESC_SELECTED;
  return tree_node_request(t, &d, UI_TREE_REQ_MODIFY);
}

// Two columns beside the nodes, a grid and alternate rows.
const std::string kColumns = "(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"size\" \"kind\") "
                             "(t.TreeColumnsTitles \"Size\" \"Kind\") (t.TreeColumnsWidths 8 8) (t.ShowGrid 1) "
                             "(t.AlternateColor " + std::to_string(kAlternate) + ")";

// Two columns that fit the attribute window side by side, selected by the
// extended policy.
const std::string kNarrowColumns = "(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"size\" \"kind\") "
                                   "(t.TreeColumnsTitles \"S\" \"K\") (t.TreeColumnsWidths 3 3) "
                                   "(t.ColumnSelectionPolicy 4)";

// Nodes that may be dragged within the Tree, the drop node framed.
const std::string kDraggable = "(t.SelectionPolicy 3) (t.ValidDragSite 1) (t.ValidDropTypes 8) (t.AutoHighlight 1)";

// A point on the screen as the server's probe takes it.
std::string point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

int count(const zvt::ScreenShot& s, const RECT& r, uint32_t colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += s.pixel(x, y) == colour ? 1 : 0;
  return n;
}

class TreeOnScreen : public testing::Test {
 public:
  static void start(bool views) {
    g_views = views;
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = options;
    ui_platform_upcalls_install(p);
    g_shown = g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE);
    if (!g_shown) return;
    static std::string name = "uitree_screen_tests";
    static char* args[] = {name.data(), nullptr};
    int count = 1;
    ASSERT_EQ(_ui_initialize(&count, args, "ZvTrees", "zvtrees"), 0);
    g_toolkit = true;
    ASSERT_EQ(_ui_open_application("ZvTrees", "zvtrees"), 0);
    ASSERT_EQ(_ui_sysdep_index(), views ? 4 : 2);
    ASSERT_GE(_ui_style_load_file("treenodes.sdf", 0, -1, kStyle), 0);
    ASSERT_GE(_ui_style_load_file("nolinks.sdf", 0, -1, kNoLinkStyle), 0);
    ASSERT_GE(_ui_style_load_file("focus.sdf", 0, -1, kFocusStyle), 0);
  }
  static void TearDownTestSuite() {
    if (g_toolkit) _ui_terminate();
    g_x.stop();
  }
  // The toolkit starts once per process, in the mode the test's name says.
  void SetUp() override {
    static bool started = false;
    if (!started) {
      started = true;
      const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
      ASSERT_NO_FATAL_FAILURE(start(test.rfind("Views", 0) == 0));
    } else if (g_views != (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()).rfind("Views", 0) == 0)) {
      GTEST_SKIP() << "one display mode per process";
    }
    if (!g_shown) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
    ASSERT_EQ(g_x.probe("move 5 5"), "ok");
  }
  void TearDown() override {
    if (!name_.empty()) {
      _ui_mgr_unmanage(name_.c_str());
      _ui_msg_destroy_dialog_resource(name_.c_str());
    }
    plat::present_flush();
  }

  // A dialog holding a Tree "t" with the resources given; the Tree, shown.
  // Other components go beside it, and other texts (menus) after it; with
  // menus, the MenuPanes pm and cm of those texts are the dialog's too.
  DBHandle show(const std::string& name, const std::string& resources, const std::string& style = "treenodes.sdf",
                const std::string& beside = "", const std::string& after = "", const std::string& menus = "") {
    name_ = name;
    const std::string text = "(Dialog " + name + " (Components (Tree t)" + beside +
                             (menus.empty() ? "" : " (Menu pm) (Menu cm)") + ") (Resources (.Label \"Trees\")"
                             " (.X_Pos 100) (.Y_Pos 100) (t.Style \"" + style + "\") (t.BackgroundColor " +
                             std::to_string(kBackground) + ") (t.ForegroundColor " + std::to_string(kForeground) +
                             ") (t.Columns 20) (t.Rows 6) " + resources + " (.Layout (Grid (Rows 1) (Cols " +
                             (beside.empty() ? "1) t" : "1 1) t u") + "))))" + after + (menus.empty() ? "" : " " + menus);
    dialog_ = _ui_mgr_create_device_from_string(name.c_str(), name.c_str(), text.c_str(), 0);
    if (dialog_ == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
    EXPECT_EQ(_ui_mgr_manage(name.c_str()), 0);
    EXPECT_TRUE(zvt::run_until_drawn(window_of(dialog_)));
    return _ui_krn_find_in_device(dialog_, "t");
  }

  // The node pane's rectangle on the screen.
  RECT body(DBHandle t) {
    int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
    uiTreeData* data = _ui_tree_data_of(t);
    _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
    const POINT at = origin(t);
    return RECT{at.x + pane[0], at.y + pane[1], at.x + pane[0] + pane[2], at.y + pane[1] + pane[3]};
  }

  zvt::ScreenShot shot(DBHandle t, const std::string& what) {
    const POINT at = origin(t);
    const std::string mode = g_views ? "views" : "windows";
    return g_x.shot(at.x, at.y, _ui_attr_retrieve_int(t, UI_width_Attr), _ui_attr_retrieve_int(t, UI_height_Attr),
                    std::string(ZV_SCREEN_DIR) + "/tree_" + mode + "_" + what + ".png");
  }

  // A node's row on the screen: its label area, and the whole row.
  RECT label(DBHandle t, const char* name) {
    uiGraphTop* g = _ui_tree_data_of(t)->graph;
    uiGraphNode* n = _ui_graph_find_node(g, name);
    const RECT b = body(t);
    const int x = b.left + n->x - g->scroll_x, y = b.top + n->y - g->scroll_y;
    return RECT{x, y, x + n->width, y + n->height};
  }

  std::string name_;
  DBHandle dialog_ = DB_HANDLE_ERROR;
};

// Three nodes in rows, labels in ink over the Tree's background; the
// selected one red around its label only, or across its whole row with
// HighlightStyle off; the default style's links and expand boxes.
void rows_and_selection(TreeOnScreen& s, DBHandle t, bool whole_row) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  ASSERT_EQ(add(t, "a1", "a", u"One"), 0);
  ASSERT_EQ(select_node(t, "a"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot pic = s.shot(t, whole_row ? "whole_row" : "rows");
  ASSERT_FALSE(pic.rgb.empty());
  EXPECT_EQ(pic.translucent, 0);
  const RECT b = s.body(t);
  // Below the rows the background shows.
  EXPECT_EQ(pic.pixel(b.right - 3, b.bottom - 3), shown_colour(kBackground));
  // Each label is ink on its row.
  for (const char* n : {"r", "a", "b", "a1"}) {
    const RECT r = s.label(t, n);
    EXPECT_GT(zvt::look_of(pic, r).ink, 0) << n;
  }
  // Rows follow one another downwards, each child indented.
  EXPECT_LT(s.label(t, "r").top, s.label(t, "a").top);
  EXPECT_LT(s.label(t, "a").top, s.label(t, "b").top);
  EXPECT_GT(s.label(t, "a").left, s.label(t, "r").left);
  // The selection: red beside the label's text, and at the row's right
  // edge only across the whole row.
  const RECT a = s.label(t, "a");
  EXPECT_EQ(pic.pixel(a.left + 1, a.top + 1), kRed);
  EXPECT_EQ(pic.pixel(b.right - 3, (a.top + a.bottom) / 2), whole_row ? kRed : shown_colour(kBackground));
  EXPECT_EQ(pic.pixel(b.right - 3, (s.label(t, "b").top + s.label(t, "b").bottom) / 2), shown_colour(kBackground));
  // The default links, dotted in the expanded node's text colour: a
  // vertical stroke down the root's box column, a horizontal one along
  // each child's middle, the gap of the expand box between them.
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  const uint32_t ink = kBlue;
  const uiGraphNode* root = _ui_graph_find_node(g, "r");
  const uiGraphNode* alpha = _ui_graph_find_node(g, "a");
  const uiGraphNode* beta = _ui_graph_find_node(g, "b");
  const int x = b.left + root->x + _ui_scale(8) - g->scroll_x;
  const int ya = b.top + alpha->y + alpha->height / 2 - g->scroll_y;
  const int yb = b.top + beta->y + beta->height / 2 - g->scroll_y;
  EXPECT_GE(count(pic, RECT{x, ya + _ui_scale(4), x + 1, yb - _ui_scale(4)}, ink), 2);
  EXPECT_GE(count(pic, RECT{x + _ui_scale(4), yb, b.left + beta->x - g->scroll_x, yb + 1}, ink), 2);
  EXPECT_EQ(count(pic, RECT{x - 3, ya + _ui_scale(6), x, yb - 2}, ink), 0);
  // The stroke crosses the selected row, even drawn across the whole row.
  EXPECT_GT(count(pic, RECT{x, b.top + alpha->y - g->scroll_y, x + 1, ya - _ui_scale(4)}, ink), 0);
  // Alpha's child gives it an expand box where its stroke leaves a gap.
  int box[4] = {};
  _ui_tree_expand_box_rect(g, const_cast<uiGraphNode*>(alpha), &box[0], &box[1], &box[2], &box[3]);
  ASSERT_GT(box[2], 0);
  EXPECT_EQ(box[2], 9);
  EXPECT_EQ(count(pic, RECT{b.left + box[0], b.top + box[1], b.left + box[0] + 9, b.top + box[1] + 9}, kBlue), 81);
  EXPECT_EQ(box[0] + 4, root->x + _ui_scale(8) - g->scroll_x);
}

// With RichText 2 (markup) a label's tags style it and never show: a bold
// label takes about the width of the plain one, with more ink, and the
// node is measured as it is drawn.
void markup_labels(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "p", "r", u"Plain words"), 0);
  ASSERT_EQ(add(t, "m", "r", u"<B>Plain words</B>"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot pic = s.shot(t, "markup");
  ASSERT_FALSE(pic.rgb.empty());
  const uint32_t background = shown_colour(kBackground);
  // The columns of a row that hold a dark pixel, and the dark pixels.
  const auto ink = [&](const RECT& r, int* pixels) {
    int left = r.right, right = r.left - 1;
    *pixels = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right + 40; ++x) {
        const uint32_t p = pic.pixel(x, y);
        if (p == background || ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) > 3 * 128) continue;
        ++*pixels;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    return right - left + 1;
  };
  int plain_ink = 0, bold_ink = 0;
  const int plain = ink(s.label(t, "p"), &plain_ink), bold = ink(s.label(t, "m"), &bold_ink);
  ASSERT_GT(plain, 20);
  EXPECT_LT(bold, plain * 13 / 10) << "no tags drawn: " << bold << " against " << plain;
  EXPECT_GE(bold, plain);
  EXPECT_GT(bold_ink, plain_ink) << "the bold label";
  const RECT m = s.label(t, "m");
  EXPECT_LT(m.right - m.left, plain * 2) << "the node measured without its tags";
}

// Every window of a Tree carries its record; none is left when the Tree
// goes while a paint is pending.
void windows_carry_the_record(DBHandle t, HWND top) {
  HWND container = window_of(t);
  ASSERT_NE(container, nullptr);
  EXPECT_NE(GetPropW(container, reinterpret_cast<LPCWSTR>(UI_TREE_WINDOW_PROPERTY)), nullptr);
  std::vector<HWND> carrying;
  const auto collect = [](HWND w, LPARAM list) -> BOOL {
    if (GetPropW(w, reinterpret_cast<LPCWSTR>(UI_TREE_WINDOW_PROPERTY)) != nullptr)
      reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
    return TRUE;
  };
  EnumChildWindows(top, collect, reinterpret_cast<LPARAM>(&carrying));
  EXPECT_GE(carrying.size(), 2u);  // the container and the body
  InvalidateRect(container, nullptr, FALSE);
  _ui_krn_destroy_tree(t);
  carrying.clear();
  EnumChildWindows(top, collect, reinterpret_cast<LPARAM>(&carrying));
  EXPECT_TRUE(carrying.empty());
  EXPECT_TRUE(zvt::run_until([] { return true; }));
}

// A Tree whose graph cannot be made shows its background alone (the
// desktop's theme draws its own body, a list box's, over the Tree's
// colour) and refuses node requests.
uiGraphTop* no_graph(int) { return nullptr; }
void without_a_graph(TreeOnScreen& s) {
  const ui_tree_graph_alloc_fn saved = _ui_tree_set_graph_alloc(no_graph);
  DBHandle t = DB_HANDLE_ERROR;
  {
    zvt::CaptureStd capture(2);
    t = s.show(g_views ? "nograph_views" : "nograph_windows", "");
  }
  _ui_tree_set_graph_alloc(saved);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  std::string said;
  {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(add(t, "r", nullptr, u"Root"), -1);
    said = capture.text();
  }
  EXPECT_NE(said.find("_ui_attr_retrieve of UI_tree_Attr failed"), std::string::npos) << said;
  const zvt::ScreenShot pic = s.shot(t, "no_graph");
  ASSERT_FALSE(pic.rgb.empty());
  const POINT at = origin(t);
  const RECT whole{at.x, at.y, at.x + _ui_attr_retrieve_int(t, UI_width_Attr), at.y + _ui_attr_retrieve_int(t, UI_height_Attr)};
  const zvt::Look look = zvt::look_of(pic, RECT{whole.left + 4, whole.top + 4, whole.right - 4, whole.bottom - 4});
  constexpr int kListBoxBody = 3, kNormal = 1;
  const int64_t theme = zvt::theme_face(u"LISTBOX", kListBoxBody, kNormal);
  EXPECT_EQ(look.face, theme >= 0 ? static_cast<uint32_t>(theme) : shown_colour(kBackground));
  EXPECT_EQ(look.ink, 0);
}

// A click on a node's label, through the server's pointer, makes it the
// active node and selects it under the browse policy.
void a_click_selects(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const RECT b = s.label(t, "b");
  const POINT at{b.left + 3, (b.top + b.bottom) / 2};
  ASSERT_EQ(g_x.probe("click " + std::to_string(at.x) + " " + std::to_string(at.y) + " 1"), "ok");
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  EXPECT_TRUE(zvt::run_until([g] { return g->active != nullptr && std::string(g->active->name) == "b"; }));
  const zvt::ScreenShot pic = s.shot(t, "clicked");
  ASSERT_FALSE(pic.rgb.empty());
  EXPECT_EQ(pic.pixel(b.left + 1, b.top + 1), kRed);
  const RECT a = s.label(t, "a");
  EXPECT_EQ(pic.pixel(a.left + 1, a.top + 1), shown_colour(kBackground));
}

// Through the server's pointer: two presses 6 pixels apart are two
// presses, 4 pixels apart within the double-click time an activation.
// Through its keyboard, once a press gave the Tree the focus: Down moves
// the active node, a letter types ahead to the label that starts with it.
int g_activations = 0;
void activated(void*, void*) { ++g_activations; }

// The server stamps injected presses with its own clock, and on a busy
// machine two of them can lie further apart than the default double-click
// time: presses meant as a double click get a time only a hang exceeds.
struct LongDoubleClick {
  LongDoubleClick() { SetDoubleClickTime(60000); }
  ~LongDoubleClick() { SetDoubleClickTime(0); }
  LongDoubleClick(const LongDoubleClick&) = delete;
  LongDoubleClick& operator=(const LongDoubleClick&) = delete;
};

void presses_and_keys(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  ASSERT_EQ(add(t, "c", "r", u"Charlie"), 0);
  ASSERT_EQ(add(t, "d", "r", u"Delta"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  g_activations = 0;
  ASSERT_EQ(_ui_krn_add_action_callback(t, UI_Activate_Action, activated, nullptr, nullptr), 0);
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  const auto active_is = [g](const char* name) {
    return [g, name] { return g->active != nullptr && std::string(g->active->name) == name; };
  };
  const auto click = [](int x, int y) { return g_x.probe("click " + std::to_string(x) + " " + std::to_string(y) + " 1"); };
  const RECT b = s.label(t, "b"), c = s.label(t, "c");
  const int yb = (b.top + b.bottom) / 2, yc = (c.top + c.bottom) / 2;
  ASSERT_EQ(click(b.left + 3, yb), "ok");
  ASSERT_EQ(click(b.left + 9, yb), "ok");
  // A press on another row tells that both were taken.
  ASSERT_EQ(click(c.left + 3, yc), "ok");
  ASSERT_TRUE(zvt::run_until(active_is("c")));
  EXPECT_EQ(g_activations, 0);
  {
    const LongDoubleClick long_enough;
    ASSERT_EQ(click(c.left + 7, yc), "ok");
    EXPECT_TRUE(zvt::run_until([] { return g_activations > 0; }));
  }
  EXPECT_EQ(g_activations, 1);
  ASSERT_EQ(g_x.probe("key Down tap"), "ok");
  EXPECT_TRUE(zvt::run_until(active_is("d")));
  ASSERT_EQ(g_x.probe("key b tap"), "ok");
  EXPECT_TRUE(zvt::run_until(active_is("b")));
  EXPECT_EQ(g_activations, 1);
}

// Without a text colour for expanded nodes the default links are not
// drawn: the root's box column between its children's rows shows the
// background alone, while the expand boxes still show.
void no_link_colour_no_links(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  ASSERT_EQ(add(t, "a1", "a", u"One"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot pic = s.shot(t, "no_links");
  ASSERT_FALSE(pic.rgb.empty());
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  const RECT b = s.body(t);
  const uiGraphNode* root = _ui_graph_find_node(g, "r");
  const uiGraphNode* alpha = _ui_graph_find_node(g, "a");
  const uiGraphNode* beta = _ui_graph_find_node(g, "b");
  const int x = b.left + root->x + _ui_scale(8) - g->scroll_x;
  const int ya = b.top + alpha->y + alpha->height / 2 - g->scroll_y;
  const int yb = b.top + beta->y + beta->height / 2 - g->scroll_y;
  const RECT down{x - 1, ya + _ui_scale(6), x + 2, yb + 1};
  const RECT across{x + _ui_scale(6), yb, b.left + beta->x - g->scroll_x, yb + 1};
  const int background = count(pic, down, shown_colour(kBackground)) + count(pic, across, shown_colour(kBackground));
  EXPECT_EQ(background, (down.right - down.left) * (down.bottom - down.top) + (across.right - across.left));
  int box[4] = {};
  _ui_tree_expand_box_rect(g, const_cast<uiGraphNode*>(alpha), &box[0], &box[1], &box[2], &box[3]);
  ASSERT_EQ(box[2], 9);
  EXPECT_EQ(count(pic, RECT{b.left + box[0], b.top + box[1], b.left + box[0] + 9, b.top + box[1] + 9}, kBlue), 81);
}

// A cell made insensitive shows its text in the grey of colour 23 when
// the style gives disabled cells no colour; a sensitive one in the
// Tree's ink.
void an_insensitive_cell(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  for (const char* n : {"a", "b"})
    ASSERT_EQ(tree_node_set_cell_attr(data, data->graph, n, "size", UI_TCELL_LABEL, u"8888"), 0) << n;
  ASSERT_EQ(tree_node_set_cell_attr(data, data->graph, "b", "size", UI_TCELL_SENSITIVE, reinterpret_cast<const void*>(0)), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot pic = s.shot(t, "insensitive_cell");
  ASSERT_FALSE(pic.rgb.empty());
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  uiGraphTop* g = data->graph;
  const auto cell = [&](const char* name) {
    const uiGraphNode* n = _ui_graph_find_node(g, name);
    const int top = at.y + attr[1] + n->y - g->scroll_y;
    TreeColumn* size = _ui_tree_col_find(data, "size");
    const int left = at.x + attr[0] + _ui_tree_col_x(data, size) - data->attr_offset;
    return RECT{left, top, left + size->width_pixels - 1, top + n->height - 1};
  };
  const uint32_t grey = shown_colour(23), ink = shown_colour(kForeground);
  ASSERT_NE(grey, ink);
  EXPECT_GT(count(pic, cell("b"), grey), 0);
  EXPECT_EQ(count(pic, cell("b"), ink), 0);
  EXPECT_GT(count(pic, cell("a"), ink), 0);
  EXPECT_EQ(count(pic, cell("a"), grey), 0);
}

// Scrolled by copying pixels (a background of its own) or by repainting
// (the parent's background), the body shows what a full repaint shows.
void scrolling_repaints_what_it_uncovers(TreeOnScreen& s, DBHandle t, const char* what) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  static const char16_t* const kLabels[] = {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon", u"Zeta",
                                            u"Eta", u"Theta", u"Iota", u"Kappa", u"Lambda", u"Mu"};
  for (int i = 0; i < 12; ++i) ASSERT_EQ(add(t, ("n" + std::to_string(i)).c_str(), "r", kLabels[i]), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  ASSERT_GT(g->canvas_height, g->window_height);
  _ui_graph_process_v_scroll(g, 3, 3 * g->row_height);
  _ui_graph_process_h_scroll(g, 7);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot scrolled = s.shot(t, std::string(what) + "_scrolled");
  ASSERT_FALSE(scrolled.rgb.empty());
  // The node three rows down now shows at the top.
  EXPECT_EQ(g->scroll_y, 3 * g->row_height);
  const RECT top = s.label(t, "n2");
  EXPECT_EQ(top.top, s.body(t).top);
  const RECT b = s.body(t);
  _ui_tree_sysdep()->attrs_modified(t, 1);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot fresh = s.shot(t, std::string(what) + "_repainted");
  ASSERT_FALSE(fresh.rgb.empty());
  int differ = 0;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x) differ += scrolled.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
  EXPECT_EQ(differ, 0);
}

// An attribute window: a header strip with the titles, the cells' texts,
// grid lines and alternate rows.
void an_attribute_window(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  for (const char* n : {"r", "a", "b"}) {
    ASSERT_EQ(tree_node_set_cell_attr(data, data->graph, n, "size", UI_TCELL_LABEL, u"12345"), 0) << n;
  }
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  ASSERT_NE(_ui_tree_attr_shown(data), 0);
  const zvt::ScreenShot pic = s.shot(t, "attribute_window");
  ASSERT_FALSE(pic.rgb.empty());
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  // The header's titles are ink on its buttons, the cells' texts ink on
  // their rows.
  const zvt::Look titles = zvt::look_of(pic, RECT{at.x + attr_header[0] + 2, at.y + attr_header[1] + 1,
                                                  at.x + attr_header[0] + attr_header[2] - 2,
                                                  at.y + attr_header[1] + attr_header[3] - 1});
  EXPECT_GT(titles.ink, 0);
  EXPECT_GT(zvt::brightness(titles.face), 3 * 0x80);
  uiGraphTop* g = data->graph;
  for (const char* n : {"r", "a", "b"}) {
    const uiGraphNode* node = _ui_graph_find_node(g, n);
    const RECT row{at.x + attr[0] + 2, at.y + attr[1] + node->y - g->scroll_y, at.x + attr[0] + 40,
                   at.y + attr[1] + node->y - g->scroll_y + node->height - 1};
    EXPECT_GT(zvt::look_of(pic, row).ink, 0) << n;
  }
  // The second row's stripe is the alternate colour, the first and third
  // the background; each row ends in a grid line.
  const uiGraphNode* a = _ui_graph_find_node(g, "a");
  const int gx = at.x + attr[0] + attr[2] - 3;
  EXPECT_EQ(pic.pixel(gx, at.y + attr[1] + a->y - g->scroll_y + 2), shown_colour(kAlternate));
  EXPECT_EQ(pic.pixel(gx, at.y + attr[1] + a->y - g->scroll_y - 3), shown_colour(kBackground));
  const uint32_t grid = pic.pixel(gx, at.y + attr[1] + a->y - g->scroll_y + a->height - 1);
  EXPECT_NE(grid, shown_colour(kAlternate));
  EXPECT_NE(grid, shown_colour(kBackground));
}

// What a realized Tree repaints when its attributes or its node types
// change.
void changes_repaint(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha", -1, "file"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const RECT a = s.label(t, "a");
  const RECT beyond{a.right + 2, a.top + 1, a.right + 40, a.bottom - 1};
  const zvt::ScreenShot before = s.shot(t, "before_changes");
  ASSERT_FALSE(before.rgb.empty());
  EXPECT_EQ(zvt::look_of(before, beyond).ink, 0);
  // A longer append of the node's type shows at once.
  ui_tree_ntype_t type{};
  type.name = "file";
  type.append = u" appended";
  type.flags = UI_NTYPE_APPEND;
  ASSERT_EQ(tree_nodetype_modify(data, &type), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot appended = s.shot(t, "appended");
  ASSERT_FALSE(appended.rgb.empty());
  EXPECT_GT(zvt::look_of(appended, beyond).ink, 0);
  // A new background, and the whole row highlighted once HighlightStyle
  // goes off.
  ASSERT_EQ(select_node(t, "a"), 0);
  ASSERT_EQ(_ui_krn_class_modify(t, UI_background_color_Attr, kAlternate, 0), 0);
  ASSERT_EQ(_ui_krn_class_modify(t, UI_highlight_style_Attr, 0, 0), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const RECT b = s.body(t);
  const zvt::ScreenShot modified = s.shot(t, "modified");
  ASSERT_FALSE(modified.rgb.empty());
  EXPECT_EQ(modified.pixel(b.right - 3, b.bottom - 3), shown_colour(kAlternate));
  EXPECT_EQ(modified.pixel(b.right - 3, (a.top + a.bottom) / 2), kRed);
  // Hidden, its rows are gone; shown again, they are back.
  ASSERT_EQ(_ui_krn_class_modify(t, UI_visible_Attr, 0, 0), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot hidden = s.shot(t, "hidden");
  ASSERT_FALSE(hidden.rgb.empty());
  EXPECT_NE(hidden.pixel(a.left + 1, a.top + 1), kRed);
  EXPECT_NE(hidden.pixel(b.right - 3, b.bottom - 3), shown_colour(kAlternate));
  ASSERT_EQ(_ui_krn_class_modify(t, UI_visible_Attr, 1, 0), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot again = s.shot(t, "shown_again");
  ASSERT_FALSE(again.rgb.empty());
  EXPECT_EQ(again.pixel(a.left + 1, a.top + 1), kRed);
}

// TreeChildIndent 0 gives straight links and no indent; a value below -1
// is reported and behaves as 3.
void child_indents(TreeOnScreen& s) {
  DBHandle t = s.show("flat_windows", "(t.TreeChildIndent 0)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  EXPECT_EQ(_ui_tree_data_of(t)->graph->link_style, 1);
  EXPECT_EQ(s.label(t, "a").left, s.label(t, "r").left);
  s.TearDown();
  std::string said;
  {
    zvt::CaptureStd capture(2);
    t = s.show("bad_indent_windows", "(t.TreeChildIndent -5)");
    said = capture.text();
  }
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_NE(said.find("Illegal ChildIndent value -5"), std::string::npos) << said;
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  EXPECT_EQ(s.label(t, "a").left - s.label(t, "r").left, _ui_scale(12) + _ui_scale(8));
}

// Typed letters move the active node to the next label that starts with
// them; the same letter again moves on; two letters typed quickly look at
// the active node first.
void type_ahead(DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  const struct {
    const char* name;
    const char16_t* label;
  } nodes[] = {{"a", u"Alpha"}, {"b1", u"beta"}, {"c", u"Charlie"}, {"b2", u"Bravo"}, {"b3", u"Box"}};
  for (const auto& n : nodes) ASSERT_EQ(add(t, n.name, "r", n.label), 0);
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  _ui_graph_set_active_node(g, _ui_graph_find_node(g, "r"), 0, 0);
  const auto active = [g] { return std::string(g->active->name); };
  const int blink = _ui_get_caret_blink_time();
  EXPECT_EQ(_ui_tree_event(t, UI_Key_Action, 0, 1000, 'b'), 1);
  EXPECT_EQ(active(), "b1");
  EXPECT_EQ(_ui_tree_event(t, UI_Key_Action, 0, 1001, 'b'), 1);
  EXPECT_EQ(active(), "b2");
  // With Ctrl the key is not typed.
  EXPECT_EQ(_ui_tree_event(t, UI_Key_Action, 0, 1002, 'b' | 0x2000000), 0);
  EXPECT_EQ(active(), "b2");
  EXPECT_EQ(_ui_tree_event(t, UI_Key_Action, 0, 1003 + blink + 1, 'b'), 1);
  EXPECT_EQ(active(), "b3");
  _ui_graph_set_active_node(g, _ui_graph_find_node(g, "b2"), 0, 0);
  EXPECT_EQ(_ui_tree_event(t, UI_Key_Action, 0, 3 * blink + 4000, 'b'), 1);
  EXPECT_EQ(_ui_tree_event(t, UI_Key_Action, 0, 3 * blink + 4001, 'r'), 1);
  EXPECT_EQ(active(), "b2");
  EXPECT_EQ(_ui_tree_event(t, UI_Key_Action, 0, 3 * blink + 4002, 'x'), 1);
  EXPECT_EQ(active(), "b2");
}

// A delayed Select still pending when another component's action comes
// is delivered first: the Tree has the focus, a button is clicked.
std::vector<std::string>& order() {
  static std::vector<std::string> seen;
  return seen;
}
void note(void* what, void*) { order().emplace_back(static_cast<const char*>(what)); }

void a_delayed_select_comes_first(TreeOnScreen& s) {
  s.name_ = "delayed_windows";
  const std::string text =
      "(Dialog delayed_windows (Components (Tree t) (PushButton p)) (Resources (.Label \"Trees\") (.X_Pos 100)"
      " (.Y_Pos 100) (t.SelectionPolicy 2) (t.SelectDelay 5000) (p.Label \"Press\")"
      " (.Layout (Grid (Rows 1 1) (Cols 1) t p))))";
  s.dialog_ = _ui_mgr_create_device_from_string("delayed_windows", "delayed_windows", text.c_str(), 0);
  ASSERT_NE(s.dialog_, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_mgr_manage("delayed_windows"), 0);
  ASSERT_TRUE(zvt::run_until_drawn(window_of(s.dialog_)));
  const DBHandle t = _ui_krn_find_in_device(s.dialog_, "t");
  const DBHandle p = _ui_krn_find_in_device(s.dialog_, "p");
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  static char select_name[] = "Select", activate_name[] = "Activate";
  ASSERT_EQ(_ui_krn_add_action_callback(t, UI_Select_Action, note, select_name, nullptr), 0);
  ASSERT_EQ(_ui_krn_add_action_callback(p, UI_Activate_Action, note, activate_name, nullptr), 0);
  // The Tree takes the focus with a click on its node.
  const RECT r = s.label(t, "r");
  ASSERT_EQ(g_x.probe("click " + std::to_string(r.left + 3) + " " + std::to_string((r.top + r.bottom) / 2) + " 1"), "ok");
  ASSERT_TRUE(zvt::run_until([t] { return _ui_tree_data_of(t)->graph->active != nullptr; }));
  // The press left a delayed Select pending.
  ASSERT_NE(_ui_attr_retrieve_ptr(t, UI_TREE_ATTR_SELECT_TIMER), nullptr);
  order().clear();
  const POINT at = zvt::origin_on_screen(p, s.dialog_);
  const std::string where = std::to_string(at.x + _ui_attr_retrieve_int(p, UI_width_Attr) / 2) + " " +
                            std::to_string(at.y + _ui_attr_retrieve_int(p, UI_height_Attr) / 2);
  ASSERT_EQ(g_x.probe("click " + where + " 1"), "ok");
  EXPECT_TRUE(zvt::run_until([] { return order().size() >= 2; }));
  EXPECT_EQ(order(), (std::vector<std::string>{"Select", "Activate"}));
  EXPECT_EQ(_ui_attr_retrieve_ptr(t, UI_TREE_ATTR_SELECT_TIMER), nullptr);
}

// The other link styles, chosen on a shown Tree: solid strokes in the
// dark shadow colour from the parent's box column to each child, and for
// the arrow style a head left of the child.
void link_styles(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  const uint32_t shadow = shown_colour(18);
  for (int style : {2, 3, 4}) {
    _ui_tree_set_link_style(g, 3, style);
    _ui_tree_sysdep()->attrs_modified(t, 0);
    ASSERT_TRUE(zvt::run_until([] { return true; }));
    const zvt::ScreenShot pic = s.shot(t, "link_style_" + std::to_string(style));
    ASSERT_FALSE(pic.rgb.empty());
    const RECT b = s.body(t);
    const uiGraphNode* root = _ui_graph_find_node(g, "r");
    const uiGraphNode* beta = _ui_graph_find_node(g, "b");
    const int x = b.left + root->x + _ui_scale(8) - g->scroll_x;
    const int y = b.top + beta->y + beta->height / 2 - g->scroll_y;
    const int cx = b.left + beta->x - g->scroll_x;
    EXPECT_EQ(pic.pixel(x, y - 3), shadow) << style;
    EXPECT_EQ(pic.pixel((x + cx) / 2, y), shadow) << style;
    EXPECT_EQ(pic.pixel(x + 2, y - 3), shown_colour(kBackground)) << style;
    if (style == 4) {
      // The head: two strokes back from the child's left edge.
      int cw = 0, ch = 0;
      _ui_font_get_metrics(static_cast<DBHandle>(_ui_attr_retrieve_int(t, UI_font_Attr)), &cw, &ch);
      const int a = std::max(1, ch / 5);
      EXPECT_EQ(pic.pixel(cx - 1 - a, y - a), shadow);
      EXPECT_EQ(pic.pixel(cx - 1 - a, y + a), shadow);
    }
  }
}

// Check boxes in their three states, each its own picture, and a hidden
// root whose child with children keeps its horizontal stroke.
void check_boxes_and_a_hidden_root(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  ASSERT_NE(g->check_mode, 0);
  ASSERT_GT(g->check_width, 0);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  const char* names[] = {"off", "on", "mixed"};
  for (int i = 0; i < 3; ++i) {
    const char* parents[] = {"r", nullptr};
    uiGraphNodeDesc d{};
    d.name = names[i];
    d.parents = parents;
    d.label = u"Box";
    d.check_state = i;
    d.expanded = 1;
    d.mask_a = UI_GDESC_LABEL | UI_GDESC_CHECK_STATE | UI_GDESC_EXPANDED;
    ASSERT_EQ(tree_node_request(t, &d, UI_TREE_REQ_ADD), 0) << names[i];
  }
  ASSERT_EQ(add(t, "inner", "on", u"Inner"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot pic = s.shot(t, "check_boxes");
  ASSERT_FALSE(pic.rgb.empty());
  std::vector<std::vector<uint32_t>> boxes;
  for (const char* n : names) {
    const RECT r = s.label(t, n);
    std::vector<uint32_t> box;
    const int top = r.top + (r.bottom - r.top - g->check_height) / 2;
    for (int y = top; y < top + g->check_height; ++y)
      for (int x = r.left; x < r.left + g->check_width; ++x) box.push_back(pic.pixel(x, y));
    // Something of the box stands out from its face: a theme's unchecked
    // box may be no more than a pale outline.
    const uint32_t face = zvt::look_of(pic, RECT{r.left, top, r.left + g->check_width, top + g->check_height}).face;
    EXPECT_TRUE(std::any_of(box.begin(), box.end(),
                            [face](uint32_t p) { return std::abs(zvt::brightness(p) - zvt::brightness(face)) > 40; }))
        << n;
    boxes.push_back(box);
  }
  EXPECT_NE(boxes[0], boxes[1]);
  EXPECT_NE(boxes[1], boxes[2]);
  EXPECT_NE(boxes[0], boxes[2]);
  // The root hidden: "on" shows children and keeps its horizontal stroke,
  // "off" has none and loses it; no vertical stroke runs between them.
  ASSERT_EQ(_ui_krn_class_modify(t, UI_tree_display_root_Attr, 0, 0), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot hidden = s.shot(t, "hidden_root");
  ASSERT_FALSE(hidden.rgb.empty());
  const RECT b = s.body(t);
  const uiGraphNode* root = _ui_graph_find_node(g, "r");
  const int x = b.left + root->x + _ui_scale(8) - g->scroll_x;
  const auto stroke = [&](const char* n) {
    const uiGraphNode* node = _ui_graph_find_node(g, n);
    const int y = b.top + node->y + node->height / 2 - g->scroll_y;
    return count(hidden, RECT{x + _ui_scale(4), y, b.left + node->x - g->scroll_x, y + 1}, kBlue);
  };
  EXPECT_GT(stroke("on"), 0);
  EXPECT_EQ(stroke("off"), 0);
  const RECT on = s.label(t, "on"), off = s.label(t, "off");
  EXPECT_EQ(count(hidden, RECT{x, off.bottom, x + 1, on.top}, kBlue), 0);
}

// The sash dragged through the attribute header by the server's pointer
// stays within 5 and 95 % of the Tree's width, fires Move, and the panes
// follow it.
int g_moves = 0;
void count_move(void*, void*) { ++g_moves; }

void a_dragged_sash(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  ASSERT_EQ(_ui_krn_add_action_callback(t, UI_Move_Action, count_move, nullptr, nullptr), 0);
  const int width = _ui_attr_retrieve_int(t, UI_width_Attr);
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  const POINT at = origin(t);
  const auto drag = [&](int to_x) {
    _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
    const int y = at.y + attr_header[1] + attr_header[3] / 2;
    const auto point = [](int x, int y2) { return std::to_string(x) + " " + std::to_string(y2); };
    EXPECT_EQ(g_x.probe("move " + point(at.x + data->sash_position + 1, y)), "ok");
    EXPECT_EQ(g_x.probe("button 1 down"), "ok");
    EXPECT_EQ(g_x.probe("move " + point(to_x, y)), "ok");
    EXPECT_EQ(g_x.probe("button 1 up"), "ok");
  };
  g_moves = 0;
  drag(at.x + 1);
  EXPECT_TRUE(zvt::run_until([] { return g_moves == 1; }));
  EXPECT_EQ(data->sash_position, width * 5 / 100);
  // Pressed again at once, the border is fitted rather than dragged (a
  // double click); the press after that drags it again.
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  {
    const LongDoubleClick long_enough;
    EXPECT_EQ(g_x.probe("click " + std::to_string(at.x + data->sash_position + 1) + " " +
                        std::to_string(at.y + attr_header[1] + attr_header[3] / 2) + " 1"),
              "ok");
    const int dragged = data->sash_position;
    EXPECT_TRUE(zvt::run_until([data, dragged] { return data->sash_position != dragged; }));
  }
  EXPECT_EQ(g_moves, 1);
  // The node pane now just holds its content: the root's label ends
  // close before the pane does.
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const RECT root_label = s.label(t, "r");
  EXPECT_LE(root_label.right, at.x + pane[0] + pane[2]);
  EXPECT_GE(root_label.right + _ui_scale(24), at.x + pane[0] + pane[2]);
  drag(at.x + width - 2);
  EXPECT_TRUE(zvt::run_until([] { return g_moves == 2; }));
  EXPECT_EQ(data->sash_position, width * 95 / 100);
  // The attribute window now starts at the sash.
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  EXPECT_EQ(attr[0], data->sash_position);
  const zvt::ScreenShot pic = s.shot(t, "sash_dragged");
  ASSERT_FALSE(pic.rgb.empty());
  // The separator at the node pane's right edge moved with it.
  const uiGraphNode* root = _ui_graph_find_node(data->graph, "r");
  const int row_y = at.y + pane[1] + root->y + root->height / 2;
  EXPECT_NE(pic.pixel(at.x + pane[0] + pane[2] - 1, row_y), shown_colour(kBackground));
  EXPECT_EQ(pic.pixel(at.x + width / 2, row_y), shown_colour(kBackground));
}

// Pressed on its left border inside the attribute window, the sash is
// dragged as from the header strip: no node is selected.
void a_sash_dragged_in_the_body(DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  ASSERT_EQ(_ui_krn_add_action_callback(t, UI_Move_Action, count_move, nullptr, nullptr), 0);
  g_moves = 0;
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  const uiGraphNode* root = _ui_graph_find_node(data->graph, "r");
  const int y = at.y + attr[1] + root->y + root->height / 2;
  ASSERT_EQ(g_x.probe("move " + std::to_string(at.x + attr[0] + 1) + " " + std::to_string(y)), "ok");
  ASSERT_EQ(g_x.probe("button 1 down"), "ok");
  ASSERT_EQ(g_x.probe("move " + std::to_string(at.x + 1) + " " + std::to_string(y)), "ok");
  ASSERT_EQ(g_x.probe("button 1 up"), "ok");
  EXPECT_TRUE(zvt::run_until([] { return g_moves == 1; }));
  EXPECT_EQ(data->sash_position, _ui_attr_retrieve_int(t, UI_width_Attr) * 5 / 100);
  EXPECT_EQ(data->graph->selected_head, nullptr);
}

// Under the server's pointer a column's header button shows hot while
// columns can be selected, and goes back when the pointer leaves.
void a_hot_header(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  const int x = at.x + attr_header[0] + 20, y = at.y + attr_header[1] + attr_header[3] / 2;
  ASSERT_EQ(g_x.probe("move " + std::to_string(x) + " " + std::to_string(y)), "ok");
  ASSERT_TRUE(zvt::run_until([data] { return data->hover_column != nullptr; }));
  EXPECT_STREQ(data->hover_column->name, "size");
  const zvt::ScreenShot hot = s.shot(t, "hot_header");
  ASSERT_FALSE(hot.rgb.empty());
  EXPECT_EQ(hot.pixel(x, at.y + attr_header[1] + 2), kRed);
  ASSERT_EQ(g_x.probe("move 5 5"), "ok");
  ASSERT_TRUE(zvt::run_until([data] { return data->hover_column == nullptr; }));
  const zvt::ScreenShot cold = s.shot(t, "cold_header");
  ASSERT_FALSE(cold.rgb.empty());
  EXPECT_NE(cold.pixel(x, at.y + attr_header[1] + 2), kRed);
}

// Clicks on the server select header columns by the extended policy
// (Shift from the anchor); selected buttons show pressed, and a sort
// arrow appears on its button alone.
std::vector<int> selected_columns(DBHandle t) {
  const int n = _ui_attr_count(t, UI_selected_columns_Attr);
  const auto* v = static_cast<const int*>(_ui_attr_retrieve_ptr(t, UI_selected_columns_Attr));
  return v != nullptr && n > 0 ? std::vector<int>(v, v + n) : std::vector<int>{};
}

void selected_and_sorted_headers(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  const int w = _ui_tree_col_width(_ui_tree_col_find(data, "size"));
  ASSERT_LT(2 * w, attr_header[2]);
  const int left = at.x + attr_header[0], top = at.y + attr_header[1], y = top + attr_header[3] / 2;
  const auto click = [&](int x) { return g_x.probe("click " + std::to_string(x) + " " + std::to_string(y) + " 1"); };
  ASSERT_EQ(click(left + w + w / 2), "ok");
  ASSERT_TRUE(zvt::run_until([t] { return selected_columns(t) == std::vector<int>{2}; }));
  ASSERT_EQ(g_x.probe("key Shift_L down"), "ok");
  ASSERT_EQ(click(left + w / 2), "ok");
  ASSERT_EQ(g_x.probe("key Shift_L up"), "ok");
  ASSERT_TRUE(zvt::run_until([t] { return selected_columns(t) == std::vector<int>{1, 2}; }));
  const zvt::ScreenShot picked = s.shot(t, "selected_header");
  ASSERT_FALSE(picked.rgb.empty());
  EXPECT_EQ(picked.pixel(left + 3, top + 2), kRed);
  EXPECT_EQ(picked.pixel(left + w + 3, top + 2), kRed);
  EXPECT_NE(picked.pixel(left + 2 * w + 1, top + 2), kRed);
  TreeColumnRequest sort{};
  sort.name = "size";
  sort.kind = UI_TCOLREQ_MODIFY;
  sort.mask = UI_TCOLREQ_SORT;
  sort.sort_arrow = 1;
  ASSERT_EQ(tree_modify_column(data, &sort), 1);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot sorted = s.shot(t, "sorted_header");
  ASSERT_FALSE(sorted.rgb.empty());
  const RECT size_button{left, top, left + w, top + attr_header[3]};
  const RECT kind_button{left + w, top, left + 2 * w, top + attr_header[3]};
  EXPECT_EQ(count(sorted, size_button, kBlue), _ui_scale(8) * _ui_scale(8));
  EXPECT_EQ(count(sorted, kind_button, kBlue), 0);
}

// A press of either button on a column border inside the attribute
// window sizes the column as a press on its header would; the right one
// pops no menu up and arms nothing.
int g_arms = 0;
void count_arm(void*, void*) { ++g_arms; }

void a_border_dragged_from_the_body(DBHandle t, int button) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  g_arms = 0;
  ASSERT_EQ(_ui_krn_add_action_callback(t, UI_RButtonArm_Action, count_arm, nullptr, nullptr), 0);
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  TreeColumn* size = _ui_tree_col_find(data, "size");
  const int w = _ui_tree_col_width(size);
  ASSERT_LT(w + 12, attr[2]);
  const int x = at.x + attr[0] + w, y = at.y + attr[1] + attr[3] / 2;
  const auto point = [](int px, int py) { return std::to_string(px) + " " + std::to_string(py); };
  const std::string pressed = "button " + std::to_string(button);
  ASSERT_EQ(g_x.probe("move " + point(x, y)), "ok");
  ASSERT_EQ(g_x.probe(pressed + " down"), "ok");
  ASSERT_EQ(g_x.probe("move " + point(x + 10, y)), "ok");
  ASSERT_EQ(g_x.probe(pressed + " up"), "ok");
  EXPECT_TRUE(zvt::run_until([size, w] { return _ui_tree_col_width(size) != w; }));
  EXPECT_EQ(_ui_tree_col_width(size), w + 10);
  EXPECT_EQ(g_arms, 0);
  EXPECT_EQ(_ui_top_active_menu(), DB_HANDLE_ERROR);
}

// With the left button held in the attribute window the hovered cell
// still follows the pointer. The release there reaches the Tree only
// when a press took the pointer: Shift held at it changes no modifier.
void a_cell_hovered_with_the_button_down(DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  uiGraphTop* g = data->graph;
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  TreeColumn* size = _ui_tree_col_find(data, "size");
  TreeColumn* kind = _ui_tree_col_find(data, "kind");
  // The middle of a cell on the screen.
  const auto cell = [&](const char* name, TreeColumn* column) {
    const uiGraphNode* n = _ui_graph_find_node(g, name);
    const int x = at.x + attr[0] + _ui_tree_col_x(data, column) - data->attr_offset + _ui_tree_col_width(column) / 2;
    return point(x, at.y + attr[1] + n->y - g->scroll_y + n->height / 2);
  };
  const auto hovering = [g](const char* name, TreeColumn* column) {
    return [g, name, column] {
      return g->hover_cell_node == _ui_graph_find_node(g, name) && g->hover_cell_column == column;
    };
  };
  ASSERT_EQ(g_x.probe("move " + cell("a", size)), "ok");
  ASSERT_TRUE(zvt::run_until(hovering("a", size)));
  ASSERT_EQ(g_x.probe("button 1 down"), "ok");
  ASSERT_EQ(g_x.probe("move " + cell("b", kind)), "ok");
  EXPECT_TRUE(zvt::run_until(hovering("b", kind)));
  EXPECT_EQ(_ui_attr_retrieve_int(t, UI_last_modifier_Attr), 0);
  ASSERT_EQ(g_x.probe("key Shift_L down"), "ok");
  ASSERT_EQ(g_x.probe("button 1 up"), "ok");
  ASSERT_EQ(g_x.probe("key Shift_L up"), "ok");
  ASSERT_EQ(g_x.probe("move " + cell("a", kind)), "ok");
  ASSERT_TRUE(zvt::run_until(hovering("a", kind)));
  EXPECT_EQ(_ui_attr_retrieve_int(t, UI_last_modifier_Attr), 0);
}

// Under the server's pointer an item of the node pane shows hot, gives
// its help text and fires Trigger once per item entered; moving within
// it changes nothing, and leaving the pane ends the hover.
int g_triggers = 0;
void count_trigger(void*, void*) { ++g_triggers; }

void a_hovered_item(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "a", UI_help_text_Attr, u"about alpha", 0), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  g_triggers = 0;
  ASSERT_EQ(_ui_krn_add_action_callback(t, UI_Trigger_Action, count_trigger, nullptr, nullptr), 0);
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  const auto hovering = [g](const char* name) {
    return [g, name] { return g->hover_node != nullptr && std::string(g->hover_node->name) == name; };
  };
  const auto move = [](int x, int y) { return g_x.probe("move " + std::to_string(x) + " " + std::to_string(y)); };
  const RECT a = s.label(t, "a"), b = s.label(t, "b");
  ASSERT_EQ(move(a.left + 3, (a.top + a.bottom) / 2), "ok");
  ASSERT_TRUE(zvt::run_until(hovering("a")));
  const zvt::ScreenShot hot = s.shot(t, "hot_item");
  ASSERT_FALSE(hot.rgb.empty());
  EXPECT_EQ(hot.pixel(a.left + 1, a.top + 1), shown_colour(kYellow));
  EXPECT_EQ(hot.pixel(b.left + 1, b.top + 1), shown_colour(kBackground));
  const auto* help = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(t, UI_help_text_Attr));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(std::u16string(help), u"about alpha");
  // Further along the same label, then onto the next item: one more
  // Trigger, the next item's (empty) help.
  ASSERT_EQ(move(a.left + 8, (a.top + a.bottom) / 2), "ok");
  ASSERT_EQ(move(b.left + 3, (b.top + b.bottom) / 2), "ok");
  ASSERT_TRUE(zvt::run_until(hovering("b")));
  EXPECT_EQ(g_triggers, 2);
  help = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(t, UI_help_text_Attr));
  EXPECT_TRUE(help == nullptr || *help == 0);
  ASSERT_EQ(move(5, 5), "ok");
  ASSERT_TRUE(zvt::run_until([g] { return g->hover_node == nullptr; }));
  EXPECT_EQ(g_triggers, 3);
  const zvt::ScreenShot cold = s.shot(t, "cold_item");
  ASSERT_FALSE(cold.rgb.empty());
  EXPECT_EQ(cold.pixel(a.left + 1, a.top + 1), shown_colour(kBackground));
  EXPECT_EQ(cold.pixel(b.left + 1, b.top + 1), shown_colour(kBackground));
}

// The menu the toolkit has posted, shown on the server.
bool menu_posted(DBHandle menu) {
  HWND w = menu != DB_HANDLE_ERROR ? window_of(menu) : nullptr;
  return _ui_top_active_menu() == menu && w != nullptr && IsWindowVisible(w) != FALSE;
}

RECT window_rect(DBHandle c) {
  RECT r{};
  GetWindowRect(window_of(c), &r);
  return r;
}

// A right press on an item pops up the item's own menu; the node pane
// takes no pointer capture for it.
const char* const kMenus = "(MenuPane pm (Components (PushButton open) (PushButton drop)) "
                           "(Resources (open.Label \"Open\") (drop.Label \"Drop\"))) "
                           "(MenuPane cm (Components (PushButton wider) (PushButton narrower)) "
                           "(Resources (wider.Label \"Wider\") (narrower.Label \"Narrower\")))";

void a_right_press_on_an_item(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "b", UI_popup_menu_Attr, "pm", 0), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const DBHandle pm = _ui_krn_find_in_device(s.dialog_, "pm");
  ASSERT_NE(pm, DB_HANDLE_ERROR);
  const RECT b = s.label(t, "b");
  const int x = b.left + 3, y = (b.top + b.bottom) / 2;
  ASSERT_EQ(g_x.probe("move " + std::to_string(x) + " " + std::to_string(y)), "ok");
  ASSERT_EQ(g_x.probe("button 3 down"), "ok");
  ASSERT_TRUE(zvt::run_until([pm] { return menu_posted(pm); }));
  // No window or view of the Tree holds the pointer.
  if (g_views) {
    const ui_view_t* grab = _ui_view_get_grab();
    EXPECT_TRUE(grab == nullptr || grab->base.component != t);
  } else {
    HWND capture = GetCapture();
    EXPECT_TRUE(capture == nullptr || GetPropW(capture, reinterpret_cast<LPCWSTR>(UI_TREE_WINDOW_PROPERTY)) == nullptr);
  }
  ASSERT_EQ(g_x.probe("button 3 up"), "ok");
  ASSERT_TRUE(zvt::run_until_drawn(window_of(pm)));
  const RECT m = window_rect(pm);
  const zvt::ScreenShot shot = g_x.shot(m.left, m.top, m.right - m.left, m.bottom - m.top,
                                        std::string(ZV_SCREEN_DIR) + "/tree_" + (g_views ? "views" : "windows") +
                                            "_item_menu.png");
  ASSERT_FALSE(shot.rgb.empty());
  // Its items' labels stand out from its face.
  const zvt::Look look = zvt::look_of(shot, RECT{m.left + 2, m.top + 2, m.right - 2, m.bottom - 2});
  EXPECT_GT(count(shot, RECT{m.left + 2, m.top + 2, m.right - 2, m.bottom - 2}, look.face), 0);
  EXPECT_LT(count(shot, RECT{m.left + 2, m.top + 2, m.right - 2, m.bottom - 2}, look.face),
            (m.right - m.left - 4) * (m.bottom - m.top - 4) - 20);
  ASSERT_EQ(g_x.probe("key Escape tap"), "ok");
  EXPECT_TRUE(zvt::run_until([pm] { return !menu_posted(pm); }));
}

// A right press while the left button is down in the node pane is part
// of the left button's gesture: no RButtonArm, no menu.

void a_right_press_during_a_left_one(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "a", UI_popup_menu_Attr, "pm", 0), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const DBHandle pm = _ui_krn_find_in_device(s.dialog_, "pm");
  ASSERT_NE(pm, DB_HANDLE_ERROR);
  g_arms = 0;
  ASSERT_EQ(_ui_krn_add_action_callback(t, UI_RButtonArm_Action, count_arm, nullptr, nullptr), 0);
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  const RECT a = s.label(t, "a");
  ASSERT_EQ(g_x.probe("move " + std::to_string(a.left + 3) + " " + std::to_string((a.top + a.bottom) / 2)), "ok");
  ASSERT_EQ(g_x.probe("button 1 down"), "ok");
  ASSERT_TRUE(zvt::run_until([g] { return g->active != nullptr && std::string(g->active->name) == "a"; }));
  ASSERT_EQ(g_x.probe("button 3 down"), "ok");
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  EXPECT_EQ(g_arms, 0);
  EXPECT_FALSE(menu_posted(pm));
  ASSERT_EQ(g_x.probe("button 3 up"), "ok");
  ASSERT_EQ(g_x.probe("button 1 up"), "ok");
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  if (menu_posted(pm)) {
    ASSERT_EQ(g_x.probe("key Escape tap"), "ok");
    EXPECT_TRUE(zvt::run_until([pm] { return !menu_posted(pm); }));
  }
}

// The split part of a header button with a child menu opens the menu
// below it, shows pressed while it is open and selects no column.
void a_column_child_menu(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_column_modify_Op, "kind", UI_child_menu_Attr, "cm", 0), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const DBHandle cm = _ui_krn_find_in_device(s.dialog_, "cm");
  ASSERT_NE(cm, DB_HANDLE_ERROR);
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  TreeColumn* kind = _ui_tree_col_find(data, "kind");
  const int w = _ui_tree_col_width(_ui_tree_col_find(data, "size"));
  const int right = at.x + attr_header[0] + w + _ui_tree_col_width(kind), top = at.y + attr_header[1];
  const int bottom = top + attr_header[3], split = _ui_scale(12), y = (top + bottom) / 2;
  const zvt::ScreenShot closed = s.shot(t, "split_header");
  ASSERT_FALSE(closed.rgb.empty());
  EXPECT_EQ(closed.pixel(right - split, top + 2), shown_colour(kGreen));
  EXPECT_EQ(closed.pixel(right - 1, bottom - 2), shown_colour(kGreen));
  EXPECT_NE(closed.pixel(right - split - 1, top + 2), shown_colour(kGreen));
  EXPECT_NE(closed.pixel(right - 2 * w + split, top + 2), shown_colour(kGreen)) << "the column without a menu";
  ASSERT_EQ(g_x.probe("move " + std::to_string(right - split / 2) + " " + std::to_string(y)), "ok");
  ASSERT_TRUE(zvt::run_until([kind] { return (kind->flags & UI_TCOL_SPLIT_HOVER) != 0; }));
  // The button stays down while the menu is open: without windows the
  // menus take the release outside them as a dismissal.
  ASSERT_EQ(g_x.probe("button 1 down"), "ok");
  ASSERT_TRUE(zvt::run_until([cm] { return menu_posted(cm); }));
  EXPECT_NE(kind->flags & UI_TCOL_MENU_OPEN, 0u);
  EXPECT_TRUE(selected_columns(t).empty());
  ASSERT_TRUE(zvt::run_until_drawn(window_of(cm)));
  const RECT m = window_rect(cm);
  EXPECT_EQ(m.left, right - split);
  EXPECT_EQ(m.top, bottom);
  const zvt::ScreenShot open = s.shot(t, "split_pressed");
  ASSERT_FALSE(open.rgb.empty());
  EXPECT_EQ(open.pixel(right - 1, top + 2), shown_colour(kMagenta));
  ASSERT_EQ(g_x.probe("key Escape tap"), "ok");
  ASSERT_TRUE(zvt::run_until([kind] { return (kind->flags & (UI_TCOL_MENU_OPEN | UI_TCOL_SPLIT_HOVER)) == 0; }));
  EXPECT_FALSE(menu_posted(cm));
  ASSERT_EQ(g_x.probe("button 1 up"), "ok");
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot after = s.shot(t, "split_released");
  ASSERT_FALSE(after.rgb.empty());
  EXPECT_NE(after.pixel(right - 1, top + 2), shown_colour(kMagenta));
  // A right press on the other column's button pops up that column's own
  // popup menu.
  const DBHandle pm = _ui_krn_find_in_device(s.dialog_, "pm");
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_column_modify_Op, "size", UI_popup_menu_Attr, "pm", 0), 0);
  ASSERT_EQ(g_x.probe("move " + std::to_string(right - _ui_tree_col_width(kind) - w / 2) + " " + std::to_string(y)), "ok");
  ASSERT_TRUE(zvt::run_until([data] { return data->hover_column != nullptr && std::string(data->hover_column->name) == "size"; }));
  ASSERT_EQ(g_x.probe("button 3 down"), "ok");
  EXPECT_TRUE(zvt::run_until([pm] { return menu_posted(pm); }));
  ASSERT_EQ(g_x.probe("key Escape tap"), "ok");
  ASSERT_EQ(g_x.probe("button 3 up"), "ok");
  EXPECT_TRUE(zvt::run_until([pm] { return !menu_posted(pm); }));
}

// A double click on a column's right border fits the column to its title:
// the title's ink ends just inside the button rather than past it.
const std::string kWideTitle = "(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"size\" \"kind\") "
                               "(t.TreeColumnsTitles \"S\" \"WWWWWW\") (t.TreeColumnsWidths 3 3)";

void a_fitted_column(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  TreeColumn* kind = _ui_tree_col_find(data, "kind");
  const int before = _ui_tree_col_width(kind);
  const int left = at.x + attr_header[0] + _ui_tree_col_width(_ui_tree_col_find(data, "size"));
  const int top = at.y + attr_header[1], bottom = top + attr_header[3], y = (top + bottom) / 2;
  const std::string click = "click " + std::to_string(left + before) + " " + std::to_string(y) + " 1";
  {
    const LongDoubleClick long_enough;
    ASSERT_EQ(g_x.probe(click), "ok");
    ASSERT_EQ(g_x.probe(click), "ok");
    ASSERT_TRUE(zvt::run_until([kind, before] { return _ui_tree_col_width(kind) != before; }));
  }
  const int right = left + _ui_tree_col_width(kind);
  ASSERT_LT(right, at.x + attr_header[0] + attr_header[2]);
  const zvt::ScreenShot pic = s.shot(t, "fitted_column");
  ASSERT_FALSE(pic.rgb.empty());
  // Ink is a dark column of pixels shorter than the button: the text, not
  // the button's edges.
  int last_ink = -1;
  const int rows = bottom - top - 4;
  for (int x = left + 2; x < right + 8; ++x) {
    int dark = 0;
    for (int yy = top + 2; yy < bottom - 2; ++yy) dark += zvt::brightness(pic.pixel(x, yy)) < 3 * 0xB0 ? 1 : 0;
    if (dark > 0 && dark < rows * 3 / 4) last_ink = x;
  }
  ASSERT_GT(last_ink, left);
  EXPECT_LT(last_ink, right) << "the title ends inside its button";
  EXPECT_GT(last_ink, right - 12) << "with no more room than the margins";
}

// A Tree whose windows cannot be made keeps no graph: node requests are
// refused rather than reaching a graph that nothing shows.
void without_windows(TreeOnScreen& s) {
  ui_graph_sysdep refusing = *_ui_graph_get_sysdep(2);
  refusing.create = [](DBHandle, void*, void**) { return -1; };
  const ui_graph_sysdep* saved = _ui_graph_set_sysdep(2, &refusing);
  std::string said;
  DBHandle t = DB_HANDLE_ERROR;
  {
    zvt::CaptureStd capture(2);
    t = s.show("nowindows_windows", "");
    said = capture.text();
  }
  _ui_graph_set_sysdep(2, saved);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_NE(said.find("_uiGraphCreate: sysdep_GraphCreate FAILED"), std::string::npos) << said;
  EXPECT_EQ(_ui_tree_data_of(t), nullptr);
  EXPECT_EQ(add(t, "r", nullptr, u"Root"), -1);
}

// What the server's pointer shows, once the toolkit took what came.
std::string cursor_shown() {
  plat::present_flush();
  return g_x.probe("cursor");
}

// Over a column border, in the attribute window as on its header strip,
// the pointer shows the sizing cursor; over a row the Tree's own cursor,
// and off a border on the header strip its parent's.
void the_border_cursor(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  const RECT root = s.label(t, "r");
  const int row_y = (root.top + root.bottom) / 2, header_y = at.y + attr_header[1] + attr_header[3] / 2;
  const int border_x = at.x + attr_header[0] + _ui_tree_col_width(_ui_tree_col_find(data, "size"));
  ASSERT_EQ(g_x.probe("move " + point(root.left + 2, row_y)), "ok");
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const std::string own = cursor_shown();
  // The sash's edge inside the attribute window.
  ASSERT_EQ(g_x.probe("move " + point(at.x + attr[0] + 1, at.y + attr[1] + attr[3] / 2)), "ok");
  std::string border;
  EXPECT_TRUE(zvt::run_until([&] { return (border = cursor_shown()) != own; })) << own;
  ASSERT_EQ(g_x.probe("move " + point(root.left + 2, row_y)), "ok");
  EXPECT_TRUE(zvt::run_until([&] { return cursor_shown() == own; }));
  // A column's border on the header strip, then its middle.
  ASSERT_EQ(g_x.probe("move " + point(border_x, header_y)), "ok");
  EXPECT_TRUE(zvt::run_until([&] { return cursor_shown() == border; })) << cursor_shown() << " not " << border;
  ASSERT_EQ(g_x.probe("move " + point(border_x - 12, header_y)), "ok");
  std::string parents;
  EXPECT_TRUE(zvt::run_until([&] { return (parents = cursor_shown()) != border; }));
  EXPECT_NE(parents, own);
  // Pressed on a column's border in the attribute window, the drag keeps
  // the sizing cursor, also when the program's own cursor comes and goes
  // meanwhile.
  ASSERT_EQ(g_x.probe("move " + point(border_x, row_y)), "ok");
  EXPECT_TRUE(zvt::run_until([&] { return cursor_shown() == border; }));
  ASSERT_EQ(g_x.probe("button 1 down"), "ok");
  EXPECT_TRUE(zvt::run_until([] { return g_views ? _ui_view_get_grab() != nullptr : GetCapture() != nullptr; }));
  EXPECT_EQ(cursor_shown(), border);
  ASSERT_EQ(g_x.probe("move " + point(border_x + 8, row_y)), "ok");
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  _ui_set_cursor_name("UI busy cursor image", 0);
  _ui_set_cursor_name(nullptr, 0);
  EXPECT_EQ(cursor_shown(), border);
  TreeColumn* size = _ui_tree_col_find(data, "size");
  const int before = _ui_tree_col_width(size);
  ASSERT_EQ(g_x.probe("button 1 up"), "ok");
  EXPECT_TRUE(zvt::run_until([size, before] { return _ui_tree_col_width(size) == before + 8; }));
}

// The frame shows its parent's cursor, not the Tree's own.
void the_frame_shows_its_parents_cursor(DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  HWND frame = window_of(t);
  ASSERT_NE(frame, nullptr);
  SetCursor(nullptr);
  EXPECT_EQ(SendMessageW(frame, WM_SETCURSOR, reinterpret_cast<WPARAM>(frame), HTCLIENT), 1);
  EXPECT_EQ(GetCursor(), static_cast<HCURSOR>(_ui_cursor_by_name("UI busy cursor image")));
  EXPECT_NE(GetCursor(), static_cast<HCURSOR>(_ui_cursor_by_name("UI ibeam cursor image")));
}

// A hidden window of the Tree asked to print only when visible leaves the
// bitmap as it was; without that check it prints its look.
void printing_hidden_windows(DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  HWND frame = window_of(t);
  std::vector<HWND> windows{frame};
  const auto collect = [](HWND w, LPARAM list) -> BOOL {
    if (GetPropW(w, reinterpret_cast<LPCWSTR>(UI_TREE_WINDOW_PROPERTY)) != nullptr)
      reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
    return TRUE;
  };
  EnumChildWindows(frame, collect, reinterpret_cast<LPARAM>(&windows));
  ASSERT_GE(windows.size(), 2u);
  HDC screen = GetDC(frame);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH sentinel = CreateSolidBrush(RGB(1, 2, 3));
  const RECT all{0, 0, 8, 8};
  for (HWND w : windows) {
    ShowWindow(w, SW_HIDE);
    for (const LPARAM flags : {PRF_CLIENT | PRF_CHECKVISIBLE, PRF_CLIENT}) {
      FillRect(dc, &all, sentinel);
      SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
      EXPECT_EQ(GetPixel(dc, 4, 4) == RGB(1, 2, 3), (flags & PRF_CHECKVISIBLE) != 0) << flags;
    }
    ShowWindow(w, SW_SHOW);
  }
  DeleteObject(sentinel);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(frame, screen);
}

// Either pane, painting what is pending in it, paints what is pending in
// the other one at once: over both panes scribbled on and invalidated,
// one pane's update leaves no scribble in either.
void both_panes_paint_together(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  uiTreeData* data = _ui_tree_data_of(t);
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  ASSERT_GT(attr[2], 0);
  const POINT at = origin(t);
  const RECT body_on_screen{at.x + pane[0], at.y + pane[1], at.x + pane[0] + pane[2], at.y + pane[1] + pane[3]};
  const RECT attr_on_screen{at.x + attr[0], at.y + attr[1], at.x + attr[0] + attr[2], at.y + attr[1] + attr[3]};
  // The panes are the Tree's windows that cover those rectangles.
  std::vector<HWND> windows;
  const auto collect = [](HWND w, LPARAM list) -> BOOL {
    if (GetPropW(w, reinterpret_cast<LPCWSTR>(UI_TREE_WINDOW_PROPERTY)) != nullptr)
      reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
    return TRUE;
  };
  EnumChildWindows(window_of(t), collect, reinterpret_cast<LPARAM>(&windows));
  HWND body = nullptr, attribute = nullptr;
  for (HWND w : windows) {
    RECT r{};
    GetWindowRect(w, &r);
    if (r.left == body_on_screen.left && r.top == body_on_screen.top && r.right == body_on_screen.right) body = w;
    if (r.left == attr_on_screen.left && r.top == attr_on_screen.top && r.right == attr_on_screen.right) attribute = w;
  }
  ASSERT_NE(body, nullptr);
  ASSERT_NE(attribute, nullptr);
  constexpr uint32_t kScribble = 0x010203;
  HBRUSH scribble = CreateSolidBrush(RGB(1, 2, 3));
  const struct {
    const char* what;
    HWND updated;
  } cases[] = {{"the node pane updated", body}, {"the attribute window updated", attribute}};
  for (const auto& c : cases) {
    for (HWND w : {body, attribute}) {
      HDC dc = GetDC(w);
      RECT all{};
      GetClientRect(w, &all);
      FillRect(dc, &all, scribble);
      ReleaseDC(w, dc);
      InvalidateRect(w, nullptr, FALSE);
    }
    UpdateWindow(c.updated);
    plat::present_flush();
    const zvt::ScreenShot pic = s.shot(t, "both_panes");
    ASSERT_FALSE(pic.rgb.empty());
    EXPECT_EQ(count(pic, body_on_screen, kScribble), 0) << c.what;
    EXPECT_EQ(count(pic, attr_on_screen, kScribble), 0) << c.what;
    // The rows are there again in both.
    EXPECT_EQ(pic.pixel(attr_on_screen.right - 3, attr_on_screen.bottom - 3), shown_colour(kBackground)) << c.what;
    EXPECT_GT(zvt::look_of(pic, s.label(t, "a")).ink, 0) << c.what;
  }
  DeleteObject(scribble);
}

// Entering the node pane where no item is tells the help popup the Tree
// is under the pointer (an item there would tell it anyway); entering the
// attribute window on a column border, where motion leaves the cells
// alone, makes the cell there the hovered one.
void entering_the_panes(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  uiTreeData* data = _ui_tree_data_of(t);
  uiGraphTop* g = data->graph;
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  const RECT b = s.body(t), root = s.label(t, "r");
  ASSERT_LT(root.bottom + 4, b.bottom);
  _ui_help_reset();
  ASSERT_EQ(g_x.probe("move " + point(b.left + 4, b.bottom - 3)), "ok");
  EXPECT_TRUE(zvt::run_until([t] { return _ui_help_current() == t; }));
  EXPECT_EQ(g->hover_node, nullptr);
  ASSERT_EQ(g_x.probe("move 5 5"), "ok");
  ASSERT_TRUE(zvt::run_until([t] { return _ui_help_current() != t; }));
  const int border = at.x + attr[0] + _ui_tree_col_width(_ui_tree_col_find(data, "size"));
  ASSERT_EQ(g_x.probe("move " + point(border, (root.top + root.bottom) / 2)), "ok");
  EXPECT_TRUE(zvt::run_until([g] { return g->hover_cell_node != nullptr; }));
  EXPECT_EQ(g->hover_cell_node, _ui_graph_find_node(g, "r"));
  ASSERT_EQ(g_x.probe("move 5 5"), "ok");
  EXPECT_TRUE(zvt::run_until([g] { return g->hover_cell_node == nullptr; }));
}

// With the keyboard focus a caret of its own stands at the middle of the
// active node's label, and follows the active node.
void the_caret_follows_the_active_label(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  const RECT a = s.label(t, "a");
  ASSERT_EQ(g_x.probe("click " + point(a.left + 3, (a.top + a.bottom) / 2) + " 1"), "ok");
  ASSERT_TRUE(zvt::run_until([g] { return g->active != nullptr && std::string(g->active->name) == "a"; }));
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const auto caret = [] {
    POINT p{-1, -1};
    if (GetCaretPos(&p) == FALSE || GetFocus() == nullptr) return POINT{-1, -1};
    ClientToScreen(GetFocus(), &p);
    return p;
  };
  const auto in_middle = [](const RECT& label, POINT p) {
    return p.x > label.left && p.x < label.right && std::abs(p.y - (label.top + label.bottom) / 2) <= 1;
  };
  EXPECT_TRUE(in_middle(a, caret())) << caret().x << "," << caret().y;
  ASSERT_EQ(g_x.probe("key Down tap"), "ok");
  const RECT b = s.label(t, "b");
  EXPECT_TRUE(zvt::run_until([&] { return in_middle(b, caret()); })) << caret().x << "," << caret().y;
}

// Without SelectionVisible the selection shows whether the Tree has the
// focus, across the attribute window as in the node pane: red with it,
// green without, as a full repaint shows it.
void the_selection_shows_the_focus(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  const DBHandle u = _ui_krn_find_in_device(s.dialog_, "u");
  ASSERT_NE(u, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(select_node(t, "a"), 0);
  ASSERT_EQ(add(u, "x", nullptr, u"Other"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  const RECT a = s.label(t, "a");
  const POINT cell{at.x + attr[0] + attr[2] - 6, (a.top + a.bottom) / 2};
  // The selected row across the attribute window.
  const RECT attr_window{at.x + attr[0], a.top, at.x + attr[0] + attr[2], a.bottom};
  const auto judge = [&](bool focused, const std::string& what) {
    ASSERT_TRUE(zvt::run_until([] { return true; }));
    const zvt::ScreenShot now = s.shot(t, what);
    ASSERT_FALSE(now.rgb.empty());
    EXPECT_EQ(now.pixel(cell.x, cell.y) == kRed, focused) << what;
    EXPECT_EQ(now.pixel(a.left + 1, a.top + 1) == kRed, focused) << what;
    _ui_tree_sysdep()->attrs_modified(t, 1);
    ASSERT_TRUE(zvt::run_until([] { return true; }));
    const zvt::ScreenShot fresh = s.shot(t, what + "_repainted");
    int differ = 0;
    for (int y = attr_window.top; y < attr_window.bottom; ++y)
      for (int x = attr_window.left; x < attr_window.right; ++x) differ += now.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differ, 0) << what;
  };
  // The dialog gave the first Tree the focus.
  judge(true, "focus_first");
  const RECT x = s.label(u, "x");
  ASSERT_EQ(g_x.probe("click " + point(x.left + 3, (x.top + x.bottom) / 2) + " 1"), "ok");
  uiGraphTop* other = _ui_tree_data_of(u)->graph;
  ASSERT_TRUE(zvt::run_until([other] { return other->active != nullptr; }));
  judge(false, "focus_out");
  ASSERT_EQ(g_x.probe("click " + point(a.left + 3, (a.top + a.bottom) / 2) + " 1"), "ok");
  uiGraphTop* g = data->graph;
  ASSERT_TRUE(zvt::run_until([g] { return g->active != nullptr && std::string(g->active->name) == "a"; }));
  // Below the rows, so that the row shows no hover.
  ASSERT_EQ(g_x.probe("move " + point(at.x + pane[0] + 3, at.y + pane[1] + pane[3] - 3)), "ok");
  ASSERT_TRUE(zvt::run_until([data] { return data->graph->hover_node == nullptr; }));
  judge(true, "focus_in");
}

// The pointer entering a header strip makes the frame hot.
void a_header_makes_the_frame_hot(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  ASSERT_GT(_ui_attr_retrieve_int(t, UI_left_decor_dim_Attr), 1);
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT at = origin(t);
  const POINT frame{at.x, at.y + _ui_attr_retrieve_int(t, UI_height_Attr) / 2};
  const zvt::ScreenShot cold = s.shot(t, "frame_cold");
  ASSERT_FALSE(cold.rgb.empty());
  EXPECT_NE(cold.pixel(frame.x, frame.y), kRed);
  ASSERT_EQ(g_x.probe("move " + point(at.x + attr_header[0] + 12, at.y + attr_header[1] + attr_header[3] / 2)), "ok");
  EXPECT_TRUE(zvt::run_until([t] { return _ui_attr_retrieve_int(t, UI_highlight_Attr) == 1; }));
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const zvt::ScreenShot hot = s.shot(t, "frame_hot");
  ASSERT_FALSE(hot.rgb.empty());
  EXPECT_EQ(hot.pixel(frame.x, frame.y), kRed);
  // Leaving the Tree, the frame cools again.
  ASSERT_EQ(g_x.probe("move 5 5"), "ok");
  EXPECT_TRUE(zvt::run_until([t] { return _ui_attr_retrieve_int(t, UI_highlight_Attr) == 0; }));
}

// The menu key, Shift+F10 on the server's keyboard or the Apps key, posts
// the Tree's popup menu at the bottom-left corner of the active node.
void the_menu_key_posts_the_popup(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const DBHandle trees = _ui_krn_find_in_device(s.dialog_, "pm");
  const DBHandle nodes = _ui_krn_find_in_device(s.dialog_, "pn");
  ASSERT_NE(trees, DB_HANDLE_ERROR);
  ASSERT_NE(nodes, DB_HANDLE_ERROR);
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  const RECT b = s.label(t, "b");
  ASSERT_EQ(g_x.probe("click " + point(b.left + 3, (b.top + b.bottom) / 2) + " 1"), "ok");
  ASSERT_TRUE(zvt::run_until([g] { return g->active != nullptr && std::string(g->active->name) == "b"; }));
  const auto posted = [](DBHandle menu) {
    HWND w = window_of(menu);
    return w != nullptr && IsWindowVisible(w) != FALSE;
  };
  const auto apps = [] { ASSERT_EQ(g_x.probe("key Menu tap"), "ok"); };
  const auto shift_f10 = [] {
    for (const char* k : {"key Shift_L down", "key F10 tap", "key Shift_L up"}) ASSERT_EQ(g_x.probe(k), "ok");
  };
  const struct {
    const char* what;
    std::function<void()> press;
    DBHandle menu, other;
  } cases[] = {{"Shift+F10: the Tree's menu", shift_f10, trees, nodes},
               {"Apps: the Tree's menu", apps, trees, nodes},
               {"Apps: the node's own menu", apps, nodes, trees}};
  for (const auto& c : cases) {
    if (c.menu == nodes) {
      ASSERT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "b", UI_popup_menu_Attr, "pn", 0), 0);
    }
    c.press();
    ASSERT_TRUE(zvt::run_until([&] { return posted(c.menu); })) << c.what;
    ASSERT_TRUE(zvt::run_until([] { return true; }));
    EXPECT_FALSE(posted(c.other)) << c.what;
    RECT r{};
    GetWindowRect(window_of(c.menu), &r);
    EXPECT_EQ(r.left, b.left) << c.what;
    EXPECT_EQ(r.top, b.bottom) << c.what;
    const zvt::ScreenShot pic = g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
                                         std::string(ZV_SCREEN_DIR) + "/tree_popup_key.png");
    ASSERT_FALSE(pic.rgb.empty());
    // The items' labels stand out from the menu's face.
    const RECT inside{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    const uint32_t face = zvt::look_of(pic, inside).face;
    EXPECT_GT((inside.right - inside.left) * (inside.bottom - inside.top) - count(pic, inside, face), 20) << c.what;
    ASSERT_EQ(g_x.probe("key Escape tap"), "ok");
    ASSERT_TRUE(zvt::run_until([&] { return !posted(c.menu); })) << c.what;
  }
}

// A node dragged through the server's pointer, with timers on the virtual
// clock: messages are run by hand while the wait for the server's input
// is real.
bool pump_until(const std::function<bool()>& done) {
  const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      LRESULT result = 0;
      _uint_krn_process_event(&m, nullptr, &result);
    }
    while (_ui_process_queued_action() != 0) {
    }
    if (done()) break;
    if (std::chrono::steady_clock::now() > hang) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  plat::present_flush();
  return true;
}

void tick(DWORD ms) {
  plat::advance_clock(ms);
  pump_until([] { return true; });
}

std::vector<std::string> g_drags;
void heard_drag(void*, void*) { g_drags.push_back("Drag"); }
// The drop as the application sees it: the node and the point over it.
void heard_drop(void* tree, void*) {
  const auto t = static_cast<DBHandle>(reinterpret_cast<intptr_t>(tree));
  const auto* name = static_cast<const char*>(_ui_attr_retrieve_ptr(t, UI_tree_drop_node_Attr));
  const auto* pos = static_cast<const int*>(_ui_attr_retrieve_ptr(t, UI_cursor_pos_Attr));
  g_drags.push_back(std::string("Drop ") + (name != nullptr ? name : "-") + " " +
                    (pos != nullptr && _ui_attr_count(t, UI_cursor_pos_Attr) == 2
                         ? std::to_string(pos[0]) + "," + std::to_string(pos[1])
                         : "-"));
}

std::string text_of(DBHandle t, int id) {
  const auto* p = static_cast<const char*>(_ui_attr_retrieve_ptr(t, id));
  return p != nullptr ? p : "";
}

std::vector<int> cursor_pos(DBHandle t) {
  const auto* p = static_cast<const int*>(_ui_attr_retrieve_ptr(t, UI_cursor_pos_Attr));
  return p != nullptr && _ui_attr_count(t, UI_cursor_pos_Attr) == 2 ? std::vector<int>{p[0], p[1]} : std::vector<int>{};
}

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// Pixels of a colour along the column just left of a node's label: the
// drop mark frames the label there.
int drop_mark(TreeOnScreen& s, const zvt::ScreenShot& pic, DBHandle t, const char* name) {
  const RECT r = s.label(t, name);
  return count(pic, RECT{r.left - 1, r.top, r.left, r.bottom}, shown_colour(26));
}

// The press on a draggable node arms the drag; leaving its row starts it
// (the node selected, Drag fired); the row under the pointer becomes the
// drop node, framed, with _CursorPos in thousandths of its row; in the
// lowest row the view scrolls two rows at each step of the auto-scroll
// until the end; the release drops on the node under the pointer and ends
// the drag. While the drag is over the Tree, a row the application
// selects is drawn under the desktop's drag feedback, which stays.
void a_node_dragged(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  for (int i = 0; i < 14; ++i) {
    const std::string name = "n" + std::to_string(i);
    const std::u16string label = u"Node " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    ASSERT_EQ(add(t, name.c_str(), "r", label.c_str()), 0);
  }
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "n1", UI_valid_drag_site_Attr, 1, 0), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  g_drags.clear();
  const auto word = reinterpret_cast<void*>(static_cast<intptr_t>(t));
  ASSERT_EQ(_ui_krn_add_action_callback(t, UI_Drag_Action, heard_drag, nullptr, nullptr), 0);
  ASSERT_EQ(_ui_krn_add_action_callback(t, UI_Drop_Action, heard_drop, word, nullptr), 0);
  uiGraphTop* g = _ui_tree_data_of(t)->graph;
  ASSERT_EQ(g->scroll_y, 0);
  ASSERT_GT(g->scroll_y_max, 2 * g->row_height) << "the view scrolls";
  plat::use_virtual_clock(true);
  const RECT n1 = s.label(t, "n1");
  ASSERT_EQ(g_x.probe("move " + at(n1.left + 5, (n1.top + n1.bottom) / 2)), "ok");
  ASSERT_EQ(g_x.probe("button 1 down"), "ok");
  EXPECT_TRUE(pump_until([g] { return g->pressed != nullptr; }));
  ASSERT_EQ(g->pressed, _ui_graph_find_node(g, "n1"));
  EXPECT_EQ(_ui_dnd_source(), DB_HANDLE_ERROR) << "a press alone drags nothing";
  // A quarter down n3's row, 20 pixels into its label.
  const RECT n3 = s.label(t, "n3");
  const int x3 = n3.left + 20, y3 = n3.top + (n3.bottom - n3.top) / 4;
  ASSERT_EQ(g_x.probe("move " + at(x3, y3)), "ok");
  uiGraphNode* drop3 = _ui_graph_find_node(g, "n3");
  EXPECT_TRUE(pump_until([g, drop3] { return g->drop == drop3; }));
  EXPECT_EQ(_ui_dnd_source(), t);
  EXPECT_EQ(_ui_dnd_target(), t);
  EXPECT_EQ(_ui_attr_retrieve_int(t, UI_TREE_ATTR_DRAGGING), 1);
  EXPECT_EQ(text_of(t, UI_tree_drag_node_Attr), "n1");
  EXPECT_EQ(text_of(t, UI_tree_drop_node_Attr), "n3");
  EXPECT_EQ(cursor_pos(t), (std::vector<int>{20 * 1000 / drop3->width, (y3 - n3.top) * 1000 / drop3->height}));
  ASSERT_NE(g->selected_head, nullptr);
  EXPECT_EQ(std::string(g->selected_head->name), "n1") << "the dragged node is selected";
  EXPECT_EQ(g_drags, std::vector<std::string>{"Drag"});
  {
    const zvt::ScreenShot pic = s.shot(t, "drop_mark");
    ASSERT_FALSE(pic.rgb.empty());
    EXPECT_GE(drop_mark(s, pic, t, "n3"), 3);
    EXPECT_EQ(drop_mark(s, pic, t, "n2"), 0);
  }
  // The desktop's feedback over n2's row; the application selects n2.
  const DBHandle desktop = _ui_krn_get_desktop();
  const RECT n2 = s.label(t, "n2");
  ui_rect_t feedback{n2.left, n2.top + 2, 12, 4};
  ASSERT_EQ(_ui_krn_class_do_operation(desktop, UI_fill_rects_Op, static_cast<void*>(&feedback), 1), 0);
  pump_until([] { return true; });
  // Judged inside the label box's edge, where the focus rectangle's dots
  // lie in views.
  const RECT under{n2.left + 2, n2.top + 2, n2.left + 12, n2.top + 6};
  const uint32_t inverted_face = 0xFFFFFF ^ shown_colour(kBackground);
  {
    const zvt::ScreenShot pic = s.shot(t, "drag_feedback");
    EXPECT_EQ(count(pic, under, kRed), 0);
    EXPECT_GT(count(pic, under, inverted_face), 0);
  }
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "n2", UI_selected_Attr, 1, 0), 0);
  pump_until([] { return true; });
  {
    const zvt::ScreenShot pic = s.shot(t, "selected_under_feedback");
    EXPECT_EQ(count(pic, under, kRed), 0) << "the new selection inverted by the feedback";
    EXPECT_GT(count(pic, under, 0xFFFFFF ^ kRed), 0);
  }
  ASSERT_EQ(_ui_krn_class_do_operation(desktop, UI_fill_rects_Op, static_cast<void*>(&feedback), 1), 0);
  // The lowest row of the view: a step every 150 ms of two rows.
  const RECT b = s.body(t);
  const int y_low = b.bottom - 4 - (g->hbar_height);
  ASSERT_EQ(g_x.probe("move " + at(x3, y_low)), "ok");
  EXPECT_TRUE(pump_until([] { return _ui_graph_drag_scroll_direction() == UI_GRAPH_SCROLL_DOWN; }));
  EXPECT_EQ(g->scroll_y, 0);
  tick(UI_GRAPH_SCROLL_PERIOD - 1);
  EXPECT_EQ(g->scroll_y, 0);
  std::vector<int> offsets;
  while (_ui_graph_drag_scroll_direction() != 0 && offsets.size() < 20) {
    tick(UI_GRAPH_SCROLL_PERIOD);
    offsets.push_back(g->scroll_y);
    EXPECT_EQ(g->drop, _ui_graph_default_node_loc(g, -1, g->scroll_y + y_low - b.top)) << "the drop node follows";
  }
  std::vector<int> expected;
  for (int y = 2 * g->row_height; y < g->scroll_y_max; y += 2 * g->row_height) expected.push_back(y);
  expected.push_back(g->scroll_y_max);
  EXPECT_EQ(offsets, expected) << "until the end of the canvas";
  ASSERT_NE(g->drop, nullptr);
  const std::string last = g->drop->name;
  EXPECT_EQ(last, "n13");
  EXPECT_EQ(text_of(t, UI_tree_drop_node_Attr), last);
  {
    const zvt::ScreenShot pic = s.shot(t, "scrolled_drop_mark");
    ASSERT_FALSE(pic.rgb.empty());
    EXPECT_GE(drop_mark(s, pic, t, last.c_str()), 3);
  }
  const std::vector<int> pos = cursor_pos(t);
  ASSERT_EQ(g_x.probe("button 1 up"), "ok");
  EXPECT_TRUE(pump_until([] { return _ui_dnd_source() == DB_HANDLE_ERROR; }));
  ASSERT_EQ(pos.size(), 2u);
  EXPECT_EQ(g_drags, (std::vector<std::string>{"Drag", "Drop " + last + " " + std::to_string(pos[0]) + "," +
                                                            std::to_string(pos[1])}));
  EXPECT_EQ(_ui_attr_retrieve_int(t, UI_TREE_ATTR_DRAGGING), 0);
  EXPECT_EQ(g->pressed, nullptr);
  EXPECT_EQ(_ui_graph_drag_scroll_direction(), 0);
  EXPECT_EQ(_ui_view_get_grab(), nullptr) << "the node pane lets the pointer go";
  // The next click reaches the row under it.
  const RECT n12 = s.label(t, "n12");
  ASSERT_EQ(g_x.probe("click " + at(n12.left + 5, (n12.top + n12.bottom) / 2) + " 1"), "ok");
  uiGraphNode* clicked = _ui_graph_find_node(g, "n12");
  EXPECT_TRUE(pump_until([g, clicked] { return g->active == clicked; }));
  plat::use_virtual_clock(false);
}

// A push button shown in a cell lives in the attribute window: it shows
// over the cell and a click there reaches it; bound to a row instead it
// moves into the node pane and shows over the row.
int g_button_presses = 0;
void button_pressed(void*, void*) { ++g_button_presses; }

void a_button_in_a_cell_and_a_row(TreeOnScreen& s, DBHandle t) {
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(add(t, "r", nullptr, u"Root"), 0);
  ASSERT_EQ(add(t, "a", "r", u"Alpha"), 0);
  ASSERT_EQ(add(t, "b", "r", u"Beta"), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_cell_add_component_Op, "a", "size", "go", "PushButton", UI_label_Attr,
                                       u"Go", 0),
            0);
  const DBHandle button = db_subkey_by_name(t, "go");
  ASSERT_NE(button, DB_HANDLE_ERROR);
  g_button_presses = 0;
  ASSERT_EQ(_ui_krn_add_action_callback(button, UI_Activate_Action, button_pressed, nullptr, nullptr), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  ASSERT_EQ(_ui_krn_is_realized(button), 1);
  uiGraphTop* g = data->graph;
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT o = origin(t);
  const auto row_of = [&](const char* name, int left, int width) {
    const uiGraphNode* n = _ui_graph_find_node(g, name);
    const int top = o.y + pane[1] + n->y - g->scroll_y;
    return RECT{left, top, left + width, top + n->height};
  };
  TreeColumn* kind = _ui_tree_col_find(data, "size");
  const int cell_left = o.x + attr[0] + _ui_tree_col_x(data, kind) - data->attr_offset;
  const RECT cell = row_of("a", cell_left, _ui_tree_col_width(kind));
  {
    const zvt::ScreenShot pic = s.shot(t, "cell_button");
    ASSERT_FALSE(pic.rgb.empty());
    const RECT inner{cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3};
    const uint32_t face = zvt::look_of(pic, inner).face;
    EXPECT_NE(face, shown_colour(kAlternate)) << "the button covers its cell";
    EXPECT_NE(face, shown_colour(kBackground));
  }
  ASSERT_EQ(g_x.probe("click " + at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2) + " 1"), "ok");
  EXPECT_TRUE(zvt::run_until([] { return g_button_presses == 1; }));
  // Bound to b's row, the button leaves the attribute window for the node
  // pane.
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_tree_set_node_display_comp_Op, "b", "go", ""), 0);
  ASSERT_TRUE(zvt::run_until([] { return true; }));
  const RECT row = s.label(t, "b");
  {
    const zvt::ScreenShot pic = s.shot(t, "row_button");
    ASSERT_FALSE(pic.rgb.empty());
    const RECT inner{row.left + 3, row.top + 3, row.right - 3, row.bottom - 3};
    const RECT was{cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3};
    EXPECT_NE(zvt::look_of(pic, inner).face, shown_colour(kBackground)) << "the button covers the row";
    EXPECT_NE(zvt::look_of(pic, was).face, zvt::look_of(pic, inner).face) << "the cell shows again";
  }
  ASSERT_EQ(g_x.probe("click " + at(row.left + 4, (row.top + row.bottom) / 2) + " 1"), "ok");
  EXPECT_TRUE(zvt::run_until([] { return g_button_presses == 2; }));
}

// What a recorded session left: the sash, the selection and the drop.
struct Session {
  int sash = 0;  // in percent, as the trail carries it
  std::vector<std::string> selected, checked, expanded;
  std::vector<int> columns;  // the attribute window's, in pixels
  std::vector<int> selected_columns;
  std::string dropped;
  bool operator==(const Session&) const = default;
};

std::string g_dropped;
int g_session_moves = 0;
void session_drop(void* tree, void*) {
  const auto t = static_cast<DBHandle>(reinterpret_cast<intptr_t>(tree));
  const std::vector<int> pos = cursor_pos(t);
  g_dropped = text_of(t, UI_tree_drop_node_Attr) + (pos.size() == 2 ? " " + std::to_string(pos[0]) + "," +
                                                                          std::to_string(pos[1])
                                                                    : std::string(" -"));
}
void session_move(void*, void*) { ++g_session_moves; }

// The same Tree each time: nodes with check boxes, n2 collapsed over its
// child, callbacks, nothing selected.
DBHandle session_tree(TreeOnScreen& s, const std::string& name) {
  const DBHandle t = s.show(name, kColumns + " " + kDraggable + " (t.ListType 2) (t.AutoOpen 1) (t.ColumnSelectionPolicy 1)");
  if (t == DB_HANDLE_ERROR) return t;
  EXPECT_EQ(add(t, "r", nullptr, u"Root"), 0);
  for (const char* n : {"n0", "n1", "n2", "n3"}) EXPECT_EQ(add(t, n, "r", u"Node"), 0);
  EXPECT_EQ(add(t, "c", "n2", u"Child"), 0);
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "n2", UI_expanded_Attr, 0, 0), 0);
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "n1", UI_valid_drag_site_Attr, 1, 0), 0);
  const auto word = reinterpret_cast<void*>(static_cast<intptr_t>(t));
  EXPECT_EQ(_ui_krn_add_action_callback(t, UI_Drop_Action, session_drop, word, nullptr), 0);
  EXPECT_EQ(_ui_krn_add_action_callback(t, UI_Move_Action, session_move, nullptr, nullptr), 0);
  EXPECT_TRUE(zvt::run_until([] { return true; }));
  g_dropped.clear();
  g_session_moves = 0;
  return t;
}

Session session_of(DBHandle t) {
  Session out;
  uiTreeData* data = _ui_tree_data_of(t);
  EXPECT_EQ(_ui_krn_class_inquire(t, UI_sash_position_Attr, &out.sash, 0), 0);
  for (uiGraphNode* n = data->graph->selected_head; n != nullptr; n = n->select_next) out.selected.emplace_back(n->name);
  for (const char* n : {"r", "n0", "n1", "n2", "n3", "c"}) {
    int set = 0;
    EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_inquire_Op, n, UI_set_Attr, &set, 0), 0) << n;
    if (set != 0) out.checked.emplace_back(n);
    if ((_ui_graph_find_node(data->graph, n)->flags & UI_GNODE_EXPANDED) != 0) out.expanded.emplace_back(n);
  }
  for (const char* c : {"size", "kind"}) out.columns.push_back(_ui_tree_col_width(_ui_tree_col_find(data, c)));
  out.dropped = g_dropped;
  const int n = _ui_attr_count(t, UI_selected_columns_Attr);
  const auto* v = static_cast<const int*>(_ui_attr_retrieve_ptr(t, UI_selected_columns_Attr));
  if (v != nullptr && n > 0) out.selected_columns.assign(v, v + n);
  return out;
}

// Through the server's pointer the default column's border (the sash)
// dragged inside the attribute window, a node expanded, another checked
// and a node dragged onto another, recorded by the toolkit's recorder; a
// new Tree of the same names played the trail back through the event loop
// ends the same: the same sash, columns, expanded and checked nodes,
// selection, drop node and point over it.
void a_recorded_session_replayed(TreeOnScreen& s, const std::string& mode) {
  const std::string file = std::string(ZV_SCREEN_DIR) + "/tree_" + mode + "_session.trail";
  const std::string name = "session_" + mode;
  // The toolkit records from its start (and earlier tests may have
  // written lines): this session goes to a file of its own, opened here.
  tc_close_output();
  ASSERT_EQ(tc_open_output(file.c_str()), 1);
  tc_write_header(u"ZvTrees");
  const int was = _ui_trail_set_output(1);
  DBHandle t = session_tree(s, name);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  uiTreeData* data = _ui_tree_data_of(t);
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(t, nullptr, pane, header, attr, attr_header, data);
  const POINT o = origin(t);
  // The first column's header clicked twice: selected, then not; each
  // click writes its ColumnSelect line, the second an empty one.
  const std::string header_at = at(o.x + attr_header[0] + 20, o.y + attr_header[1] + attr_header[3] / 2);
  ASSERT_EQ(g_x.probe("click " + header_at + " 1"), "ok");
  EXPECT_TRUE(zvt::run_until([t] { return _ui_attr_count(t, UI_selected_columns_Attr) == 1; }));
  ASSERT_EQ(g_x.probe("click " + header_at + " 1"), "ok");
  EXPECT_TRUE(zvt::run_until([t] { return _ui_attr_count(t, UI_selected_columns_Attr) < 1; }));
  const int sash_y = o.y + attr[1] + attr[3] / 2;
  ASSERT_EQ(g_x.probe("move " + at(o.x + attr[0] + 1, sash_y)), "ok");
  ASSERT_EQ(g_x.probe("button 1 down"), "ok");
  ASSERT_EQ(g_x.probe("move " + at(o.x + attr[0] - 30, sash_y)), "ok");
  ASSERT_EQ(g_x.probe("button 1 up"), "ok");
  EXPECT_TRUE(zvt::run_until([] { return g_session_moves == 1; }));
  uiGraphTop* g = data->graph;
  int box[4] = {};
  _ui_tree_expand_box_rect(g, _ui_graph_find_node(g, "n2"), &box[0], &box[1], &box[2], &box[3]);
  const RECT b = s.body(t);
  ASSERT_EQ(g_x.probe("click " + at(b.left + box[0] + box[2] / 2, b.top + box[1] + box[3] / 2) + " 1"), "ok");
  EXPECT_TRUE(zvt::run_until([g] { return (_ui_graph_find_node(g, "n2")->flags & UI_GNODE_EXPANDED) != 0; }));
  const RECT n0 = s.label(t, "n0");
  ASSERT_EQ(g_x.probe("click " + at(n0.left + g->check_width / 2, (n0.top + n0.bottom) / 2) + " 1"), "ok");
  EXPECT_TRUE(zvt::run_until([g] { return (_ui_graph_find_node(g, "n0")->flags & UI_GNODE_CHECKED) != 0; }));
  // n1 dropped three quarters down n0's row, past its check box.
  const RECT n1 = s.label(t, "n1");
  ASSERT_EQ(g_x.probe("move " + at(n1.left + g->check_width + 5, (n1.top + n1.bottom) / 2)), "ok");
  ASSERT_EQ(g_x.probe("button 1 down"), "ok");
  EXPECT_TRUE(zvt::run_until([g] { return g->pressed != nullptr; }));
  ASSERT_EQ(g_x.probe("move " + at(n0.left + g->check_width + 10, n0.top + (n0.bottom - n0.top) * 3 / 4)), "ok");
  EXPECT_TRUE(zvt::run_until([t] { return _ui_tree_data_of(t)->graph->drop != nullptr; }));
  ASSERT_EQ(g_x.probe("button 1 up"), "ok");
  EXPECT_TRUE(zvt::run_until([] { return !g_dropped.empty(); }));
  const Session recorded = session_of(t);
  const int recorded_sash = data->sash_position;
  tc_close_output();
  // What the replay records goes elsewhere.
  ASSERT_EQ(tc_open_output((file + ".replayed").c_str()), 1);
  _ui_trail_set_output(was);
  EXPECT_EQ(recorded.selected, std::vector<std::string>{"n1"});
  EXPECT_EQ(recorded.checked, std::vector<std::string>{"n0"});
  EXPECT_EQ(std::count(recorded.expanded.begin(), recorded.expanded.end(), "n2"), 1);
  EXPECT_EQ(recorded.dropped.rfind("n0 ", 0), 0u) << recorded.dropped;
  const std::string lines = zvt::file_bytes(file);
  for (const char* action : {"ColumnSelect", "Move", "Expand", "Update", "Select", "Drop"})
    EXPECT_NE(lines.find(std::string("~ ") + action + " `" + name + "` `t`"), std::string::npos) << action << lines;
  // A fresh Tree of the same names, then the trail through the loop.
  s.TearDown();
  _ui_krn_destroy_tree(s.dialog_);
  EXPECT_TRUE(zvt::run_until([] { return true; }));
  t = session_tree(s, name);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_NE(session_of(t), recorded);
  ASSERT_EQ(_ui_trail_set_input_file(file.c_str()), 0);
  EXPECT_TRUE(zvt::run_until([] { return _ui_is_reading_trail() == 0; }));
  EXPECT_TRUE(zvt::run_until([] { return !g_dropped.empty(); }));
  EXPECT_EQ(session_of(t), recorded) << lines;
  // The sash shows where the percent puts it.
  EXPECT_NEAR(_ui_tree_data_of(t)->sash_position, recorded_sash, _ui_attr_retrieve_int(t, UI_width_Attr) / 100 + 1);
}

TEST_F(TreeOnScreen, WindowsShowRowsSelectionAndLinks) {
  rows_and_selection(*this, show("rows_windows", "(t.SelectionPolicy 2)"), false);
  TearDown();
  rows_and_selection(*this, show("whole_windows", "(t.HighlightStyle 0)"), true);
  TearDown();
  const DBHandle t = show("record_windows", "");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  windows_carry_the_record(t, window_of(dialog_));
  TearDown();
  without_a_graph(*this);
  TearDown();
  without_windows(*this);
}

TEST_F(TreeOnScreen, WindowsTakeClicksAndScroll) {
  a_click_selects(*this, show("click_windows", "(t.SelectionPolicy 2)"));
  TearDown();
  presses_and_keys(*this, show("press_windows", "(t.SelectionPolicy 2) (t.KeyboardAutoScroll 1)"));
  TearDown();
  scrolling_repaints_what_it_uncovers(*this, show("copy_windows", ""), "copied");
  TearDown();
  scrolling_repaints_what_it_uncovers(*this, show("repaint_windows", "(t.BackgroundColor 255)"), "repainted");
  TearDown();
  an_attribute_window(*this, show("attr_windows", kColumns));
  TearDown();
  an_insensitive_cell(*this, show("grey_windows", kColumns));
  TearDown();
  no_link_colour_no_links(*this, show("nolinks_windows", "", "nolinks.sdf"));
  TearDown();
  a_dragged_sash(*this, show("sash_windows", kColumns));
  TearDown();
  a_sash_dragged_in_the_body(show("body_sash_windows", kColumns));
  TearDown();
  a_hot_header(*this, show("hot_windows", kColumns + " (t.ColumnSelectionPolicy 1)"));
  TearDown();
  selected_and_sorted_headers(*this, show("picked_windows", kNarrowColumns));
  TearDown();
  a_border_dragged_from_the_body(show("border_windows", kNarrowColumns), 1);
  TearDown();
  a_border_dragged_from_the_body(show("rborder_windows", kNarrowColumns + " (t.PopupMenu \"pm\")", "treenodes.sdf", "", "", kMenus), 3);
  TearDown();
  a_cell_hovered_with_the_button_down(show("held_windows", kNarrowColumns));
  TearDown();
  a_hovered_item(*this, show("hover_windows", "(t.PopupHelpEnabled 1)"));
  TearDown();
  a_right_press_on_an_item(*this, show("rpress_windows", "", "treenodes.sdf", "", "", kMenus));
  TearDown();
  a_right_press_during_a_left_one(*this, show("lrpress_windows", "", "treenodes.sdf", "", "", kMenus));
  TearDown();
  a_column_child_menu(*this, show("split_windows", kNarrowColumns, "treenodes.sdf", "", "", kMenus));
  TearDown();
  a_fitted_column(*this, show("fit_windows", kWideTitle));
  TearDown();
  changes_repaint(*this, show("changes_windows", "(t.TreeNodeTypeNames \"file\")"));
  TearDown();
  child_indents(*this);
  TearDown();
  type_ahead(show("typing_windows", "(t.KeyboardAutoScroll 1)"));
  TearDown();
  a_delayed_select_comes_first(*this);
  TearDown();
  link_styles(*this, show("links_windows", ""));
  TearDown();
  check_boxes_and_a_hidden_root(*this, show("checks_windows", "(t.ListType 2)"));
}

const std::string kCursors = kColumns + " (t.Cursor \"UI ibeam cursor image\") (.Cursor \"UI busy cursor image\")";
const std::string kPopupMenu =
    "\n(MenuPane pm (Components (PushButton one) (PushButton two)) (Resources (one.Label \"One\") "
    "(two.Label \"Two\")))\n(MenuPane pn (Components (PushButton open)) (Resources (open.Label \"Open\")))";
const std::string kFocusShown = kColumns + " (t.SelectionVisible 0) (t.HighlightStyle 0) (t.SelectionPolicy 2)";

TEST_F(TreeOnScreen, WindowsShowTheCursorsFocusAndMenuKey) {
  the_border_cursor(*this, show("cursor_windows", kCursors));
  TearDown();
  the_frame_shows_its_parents_cursor(show("frame_windows", kCursors));
  TearDown();
  printing_hidden_windows(show("print_windows", kColumns));
  TearDown();
  both_panes_paint_together(*this, show("both_windows", kColumns));
  TearDown();
  entering_the_panes(*this, show("enter_windows", kNarrowColumns + " (t.PopupHelpEnabled 1)"));
  TearDown();
  the_caret_follows_the_active_label(*this, show("caret_windows", "(t.SelectionPolicy 2)"));
  TearDown();
  the_selection_shows_the_focus(*this, show("focus_windows", kFocusShown, "focus.sdf", " (Tree u)"));
  TearDown();
  a_header_makes_the_frame_hot(*this, show("frame_hot_windows", kColumns, "focus.sdf"));
  TearDown();
  the_menu_key_posts_the_popup(*this, show("popkey_windows", "(t.PopupMenu \"pm\") (t.SelectionPolicy 2)",
                                           "treenodes.sdf", "", kPopupMenu));
}

TEST_F(TreeOnScreen, ViewsShowTheCursorsFocusAndMenuKey) {
  the_border_cursor(*this, show("cursor_views", kCursors));
  TearDown();
  entering_the_panes(*this, show("enter_views", kNarrowColumns + " (t.PopupHelpEnabled 1)"));
  TearDown();
  the_selection_shows_the_focus(*this, show("focus_views", kFocusShown, "focus.sdf", " (Tree u)"));
  TearDown();
  a_header_makes_the_frame_hot(*this, show("frame_hot_views", kColumns, "focus.sdf"));
  TearDown();
  the_menu_key_posts_the_popup(*this, show("popkey_views", "(t.PopupMenu \"pm\") (t.SelectionPolicy 2)",
                                           "treenodes.sdf", "", kPopupMenu));
}

TEST_F(TreeOnScreen, WindowsDrawMarkupLabels) {
  markup_labels(*this, show("markup_windows", "(t.RichText 2)"));
}

TEST_F(TreeOnScreen, WindowsDragNodes) {
  a_node_dragged(*this, show("drag_windows", kDraggable));
}

TEST_F(TreeOnScreen, WindowsShowChildrenInCellsAndRows) {
  a_button_in_a_cell_and_a_row(*this, show("cellcomp_windows", kColumns));
}

TEST_F(TreeOnScreen, WindowsReplayARecordedSession) { a_recorded_session_replayed(*this, "windows"); }

TEST_F(TreeOnScreen, ViewsShowRowsSelectionAndLinks) {
  rows_and_selection(*this, show("rows_views", "(t.SelectionPolicy 2)"), false);
  TearDown();
  rows_and_selection(*this, show("whole_views", "(t.HighlightStyle 0)"), true);
  TearDown();
  without_a_graph(*this);
}

TEST_F(TreeOnScreen, ViewsTakeClicksAndScroll) {
  a_click_selects(*this, show("click_views", "(t.SelectionPolicy 2)"));
  TearDown();
  presses_and_keys(*this, show("press_views", "(t.SelectionPolicy 2) (t.KeyboardAutoScroll 1)"));
  TearDown();
  scrolling_repaints_what_it_uncovers(*this, show("copy_views", ""), "copied");
  TearDown();
  scrolling_repaints_what_it_uncovers(*this, show("repaint_views", "(t.BackgroundColor 255)"), "repainted");
  TearDown();
  an_attribute_window(*this, show("attr_views", kColumns));
  TearDown();
  an_insensitive_cell(*this, show("grey_views", kColumns));
  TearDown();
  no_link_colour_no_links(*this, show("nolinks_views", "", "nolinks.sdf"));
  TearDown();
  a_dragged_sash(*this, show("sash_views", kColumns));
  TearDown();
  a_sash_dragged_in_the_body(show("body_sash_views", kColumns));
  TearDown();
  a_hot_header(*this, show("hot_views", kColumns + " (t.ColumnSelectionPolicy 1)"));
  TearDown();
  selected_and_sorted_headers(*this, show("picked_views", kNarrowColumns));
  TearDown();
  a_border_dragged_from_the_body(show("border_views", kNarrowColumns), 1);
  TearDown();
  a_border_dragged_from_the_body(show("rborder_views", kNarrowColumns + " (t.PopupMenu \"pm\")", "treenodes.sdf", "", "", kMenus), 3);
  TearDown();
  a_cell_hovered_with_the_button_down(show("held_views", kNarrowColumns));
  TearDown();
  a_hovered_item(*this, show("hover_views", "(t.PopupHelpEnabled 1)"));
  TearDown();
  a_right_press_on_an_item(*this, show("rpress_views", "", "treenodes.sdf", "", "", kMenus));
  TearDown();
  a_column_child_menu(*this, show("split_views", kNarrowColumns, "treenodes.sdf", "", "", kMenus));
  TearDown();
  a_fitted_column(*this, show("fit_views", kWideTitle));
  TearDown();
  changes_repaint(*this, show("changes_views", "(t.TreeNodeTypeNames \"file\")"));
  TearDown();
  check_boxes_and_a_hidden_root(*this, show("checks_views", "(t.ListType 2)"));
}

TEST_F(TreeOnScreen, ViewsDragNodes) {
  a_node_dragged(*this, show("drag_views", kDraggable));
}

TEST_F(TreeOnScreen, ViewsShowChildrenInCellsAndRows) {
  a_button_in_a_cell_and_a_row(*this, show("cellcomp_views", kColumns));
}

TEST_F(TreeOnScreen, ViewsReplayARecordedSession) { a_recorded_session_replayed(*this, "views"); }

}  // namespace

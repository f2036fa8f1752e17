// Windowless views in real window objects: injected pointer input becomes
// per-view events with crossing details, grabs hold, and the windows are
// painted from the tree and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "plat/gdi.h"
#include "plat/wm_input.h"
#include "uikernel/event_loop.h"
#include "uiplatform/graphics.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace vlt {

struct Got {
  int type;
  ui_view_t* view;
  int detail;
  bool operator==(const Got&) const = default;
};
void PrintTo(const Got& g, std::ostream* os) { *os << "{" << g.type << " " << g.view << " " << g.detail << "}"; }
std::vector<Got> g_got;
// What each view paints (flagged RGB), by view.
std::vector<std::pair<ui_view_t*, int>> g_colours;
std::vector<std::pair<ui_view_t*, ui_rect_t>> g_painted;

void record(ui_view_t* v, ui_winobj_event_t* e) {
  g_got.push_back({e != nullptr ? e->type : 0, v, e != nullptr && (e->type == 3 || e->type == 5) ? e->detail : 0});
}
void focus_in(ui_view_t* v, ui_winobj_event_t*) { g_got.push_back({UI_WINOBJ_FOCUS_IN, v, 0}); }
void focus_out(ui_view_t* v, ui_winobj_event_t*) { g_got.push_back({UI_WINOBJ_FOCUS_OUT, v, 0}); }
void paint(ui_view_t* v, ui_gc_t* gc) {
  for (const auto& [view, colour] : g_colours) {
    if (view != v) continue;
    _ui_gr_set_foreground(gc, colour);
    _ui_gr_fill_rectangle(gc, 0, 0, 0, v->base.width, v->base.height);
  }
  ui_rect_t box{};
  if (gc->clip != nullptr) _ui_gr_region_box(gc->clip, &box);
  g_painted.emplace_back(v, box);
}

int pump() {
  MSG m;
  int n = 0;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    DispatchMessageW(&m);
    ++n;
  }
  return n;
}

constexpr int kRed = 0x010000FF;
constexpr int kBlue = 0x01FF0000;
constexpr int kWhite = 0x01FFFFFF;

class ViewTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _ui_set_display_type(2);
    plat::inject_mouse_move(0, 0);
    pump();
    g_got.clear();
    g_colours.clear();
    g_painted.clear();
  }
  void TearDown() override {
    for (int vk : {VK_LBUTTON, VK_RBUTTON})
      if (GetAsyncKeyState(vk) != 0) plat::inject_button(vk, false);
    _ui_view_set_grab(nullptr, 0);
    // A root view destroys its window object.
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) _ui_view_destroy(&*it);
    pump();
    _ui_set_display_type(0);
  }
  ui_view_t* view(ui_view_t* parent, ui_rect_t r) {
    ui_view_methods m{};
    m.Paint = paint;
    for (ui_view_event_method* slot : {&m.Enter, &m.Move, &m.Exit, &m.LeftDown, &m.LeftDrag, &m.LeftUp,
                                        &m.RightDown, &m.RightUp, &m.ResignGrab, &m.KeyDown})
      *slot = record;
    m.FocusIn = focus_in;
    m.FocusOut = focus_out;
    ui_view_t* v = _ui_view_create(sizeof(ui_view_t), &m);
    views_.push_back(v);
    if (parent != nullptr) {
      EXPECT_EQ(_ui_view_insert(parent, v, 0, nullptr), v);
    }
    _ui_view_set_rect(v, r);
    _ui_view_show(v, 0);
    return v;
  }
  // A root view in a window object at r (screen).
  ui_view_t* root(ui_rect_t r) {
    ui_winobj_t* o = _ui_winobj_create(sizeof(ui_winobj_t), nullptr, UI_WINOBJ_ORDINARY, nullptr);
    EXPECT_NE(o->window, nullptr);
    _ui_winobj_set_position(o, {r.x, r.y, r.width, r.height});
    ui_view_t* v = view(nullptr, {r.x, r.y, r.width, r.height});
    _ui_view_set_host(v, o);
    _ui_winobj_show(o, 0);
    pump();
    return v;
  }
  static void move(int x, int y) {
    plat::inject_mouse_move(x, y);
    pump();
  }
  // The pointer events, crossings with their details.
  static std::vector<Got> pointer_events() {
    std::vector<Got> out;
    for (const Got& g : g_got)
      if (g.type >= UI_WINOBJ_ENTER && g.type <= UI_WINOBJ_RESIGN_GRAB) out.push_back(g);
    return out;
  }
  static uint32_t pixel(ui_view_t* r, int x, int y) {
    plat::Pixels p;
    EXPECT_TRUE(plat::window_pixels(r->host->window, false, p));
    const uint32_t v =
        p.argb[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)];
    EXPECT_EQ(v >> 24, 0xFFu) << "a shown window's pixel is opaque";
    return v & 0xFFFFFF;
  }
  static void repaint(ui_view_t* r) {
    _ui_view_invalidate(r, nullptr);
    UpdateWindow(r->host->window);
    pump();
  }
  std::vector<ui_view_t*> views_;
};

TEST_F(ViewTreeTest, CrossingsCarryTheirDetailsAlongTheTreeAndBetweenTrees) {
  // One window at 100,100 with p holding c; another at 400,100 with q.
  ui_view_t* r = root({100, 100, 200, 150});
  ui_view_t* p = view(r, {10, 10, 100, 100});
  ui_view_t* c = view(p, {20, 20, 30, 30});
  ui_view_t* r2 = root({400, 100, 100, 100});
  ui_view_t* q = view(r2, {10, 10, 50, 50});
  constexpr int E = UI_WINOBJ_ENTER, X = UI_WINOBJ_EXIT, M = UI_WINOBJ_MOVE;
  struct Row {
    const char* step;
    int x, y;
    std::vector<Got> expected;
  };
  const Row rows[] = {
      {"into p from nowhere", 115, 115, {{E, r, 10}, {E, p, 8}, {M, p, 0}}},
      {"p to its child", 135, 135, {{X, p, 4}, {E, c, 1}, {M, c, 0}}},
      {"child back to p", 115, 115, {{X, c, 1}, {E, p, 4}, {M, p, 0}}},
      {"within p", 116, 115, {{M, p, 0}}},
      {"p to q of another tree", 415, 115, {{X, p, 8}, {X, r, 10}, {E, r2, 10}, {E, q, 8}, {M, q, 0}}},
      {"q to its root", 402, 102, {{X, q, 1}, {E, r2, 4}, {M, r2, 0}}},
  };
  for (const Row& row : rows) {
    g_got.clear();
    move(row.x, row.y);
    EXPECT_EQ(pointer_events(), row.expected) << row.step;
  }
  // Out of the window: the hover tracking's leave notice, at the pointer's
  // place, leaves the view and its ancestors.
  move(415, 115);
  g_got.clear();
  SendMessageW(r2->host->window, 0x7401, WPARAM{1} << 16, MAKELPARAM(-15, 15));
  EXPECT_EQ(pointer_events(), (std::vector<Got>{{X, q, 8}, {X, r2, 10}}));
}

TEST_F(ViewTreeTest, GrabsTakeEveryPointerEventAndAPressHoldsItsView) {
  ui_view_t* r = root({100, 100, 200, 150});
  ui_view_t* a = view(r, {10, 10, 50, 50});
  ui_view_t* b = view(r, {100, 10, 50, 50});
  move(120, 120);
  // A left press on a: drags off it, even out of the window, and the
  // release stay with a; the right button meanwhile is ignored.
  g_got.clear();
  plat::inject_button(VK_LBUTTON, true);
  pump();
  move(215, 120);  // over b
  move(350, 300);  // out of the window
  plat::inject_button(VK_RBUTTON, true);
  plat::inject_button(VK_RBUTTON, false);
  plat::inject_button(VK_LBUTTON, false);
  pump();
  std::vector<int> types;
  for (const Got& g : pointer_events()) {
    EXPECT_EQ(g.view, a) << g.type;
    types.push_back(g.type);
  }
  EXPECT_EQ(types, (std::vector<int>{UI_WINOBJ_LEFT_DOWN, UI_WINOBJ_LEFT_DRAG, UI_WINOBJ_LEFT_DRAG,
                                     UI_WINOBJ_LEFT_UP}));
  EXPECT_EQ(a->state & UI_VIEW_PRESSED, 0);
  // An explicit grab on b: motion anywhere and presses go to b, with no
  // crossing; taking it back lets the pointer cross again.
  move(120, 120);
  _ui_view_set_grab(b, 1);
  EXPECT_EQ(_ui_view_get_grab(), b);
  g_got.clear();
  move(125, 125);
  move(10, 10);
  move(215, 120);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  pump();
  for (const Got& g : pointer_events()) {
    EXPECT_EQ(g.view, b);
    EXPECT_NE(g.type, UI_WINOBJ_ENTER);
    EXPECT_NE(g.type, UI_WINOBJ_EXIT);
  }
  EXPECT_GE(pointer_events().size(), 4u);
  _ui_view_set_grab(b, 0);
  EXPECT_EQ(_ui_view_get_grab(), nullptr);
  g_got.clear();
  move(125, 125);
  EXPECT_EQ(pointer_events(),
            (std::vector<Got>{{UI_WINOBJ_ENTER, r, 10}, {UI_WINOBJ_ENTER, a, 8}, {UI_WINOBJ_MOVE, a, 0}}))
      << "taking the grab left no hover view";
}

TEST_F(ViewTreeTest, HitTestingTakesTheTopmostShownViewThatTakesThePointer) {
  ui_view_t* r = root({100, 100, 200, 150});
  ui_view_t* bottom = view(r, {10, 10, 100, 100});
  ui_view_t* top = view(r, {50, 50, 100, 100});  // put last: lies below
  ASSERT_EQ(_ui_view_insert(r, top, UI_VIEW_AFTER, nullptr), top);  // now first: on top
  ui_view_t* inner = view(top, {10, 10, 20, 20});
  struct Row {
    const char* what;
    void (*change)(ui_view_t* top, ui_view_t* inner);
    int x, y;
    int expected;  // 0 root, 1 bottom, 2 top, 3 inner, -1 none
  };
  const Row rows[] = {
      {"overlap: the first sibling", [](ui_view_t*, ui_view_t*) {}, 70, 70, 3},
      {"overlap beside the child", [](ui_view_t*, ui_view_t*) {}, 55, 55, 2},
      {"only the bottom one", [](ui_view_t*, ui_view_t*) {}, 20, 20, 1},
      {"nothing but the root", [](ui_view_t*, ui_view_t*) {}, 190, 5, 0},
      {"outside the root", [](ui_view_t*, ui_view_t*) {}, 200, 5, -1},
      {"alpha 0 is not hit", [](ui_view_t* t, ui_view_t*) { t->alpha = 0; }, 55, 55, 1},
      {"hidden is not hit", [](ui_view_t* t, ui_view_t*) { _ui_view_show(t, 1); }, 55, 55, 1},
      {"pointer-transparent skips the subtree",
       [](ui_view_t* t, ui_view_t*) { _ui_view_set_pointer_transparent(t, 1); }, 70, 70, 1},
      {"a transparent child lets its parent be hit",
       [](ui_view_t*, ui_view_t* i) { _ui_view_set_pointer_transparent(i, 1); }, 70, 70, 2},
  };
  ui_view_t* const answers[] = {r, bottom, top, inner};
  for (const Row& row : rows) {
    top->alpha = 255;
    _ui_view_show(top, 0);
    _ui_view_set_pointer_transparent(top, 0);
    _ui_view_set_pointer_transparent(inner, 0);
    row.change(top, inner);
    EXPECT_EQ(_ui_view_at_point(r, row.x, row.y), row.expected < 0 ? nullptr : answers[row.expected]) << row.what;
  }
}

TEST_F(ViewTreeTest, InsertingPlacesByPlacementAndSiblingAndRefusesBadCombinations) {
  ui_view_t* r = root({100, 100, 100, 100});
  ui_view_t* a = view(r, {0, 0, 10, 10});
  ui_view_t* b = view(r, {0, 0, 10, 10});  // r: a, b
  ui_view_t* other = view(nullptr, {0, 0, 10, 10});
  auto order = [&] {
    std::vector<ui_view_t*> out;
    for (ui_view_t* v = r->first_child; v != nullptr; v = v->next) out.push_back(v);
    std::vector<ui_view_t*> back;
    for (ui_view_t* v = r->last_child; v != nullptr; v = v->previous) back.insert(back.begin(), v);
    EXPECT_EQ(out, back) << "both directions agree";
    return out;
  };
  struct Row {
    int placement;
    ui_view_t* sibling;
    std::vector<ui_view_t*> expected;
  };
  const Row rows[] = {{UI_VIEW_AFTER, a, {a, other, b}}, {0, a, {other, a, b}}, {UI_VIEW_AFTER, nullptr, {other, a, b}},
                      {0, nullptr, {a, b, other}},     {0, b, {a, other, b}}};
  for (const Row& row : rows) {
    ASSERT_EQ(_ui_view_insert(r, other, row.placement, row.sibling), other);
    EXPECT_EQ(order(), row.expected);
    EXPECT_EQ(other->base.parent, &r->base);
  }
  EXPECT_EQ(_ui_view_insert(r, other, 0, other), nullptr) << "the view as its own sibling";
  EXPECT_EQ(_ui_view_insert(a, other, 0, b), nullptr) << "a sibling of another parent";
  EXPECT_EQ(_ui_view_insert(nullptr, other, 0, nullptr), nullptr);
  _ui_view_unlink(other);
  EXPECT_EQ(order(), (std::vector<ui_view_t*>{a, b}));
  EXPECT_EQ(other->base.parent, nullptr);
}

TEST_F(ViewTreeTest, PaintingStacksSiblingsBlendsTranslucentViewsAndSkipsCoveredAreas) {
  ui_view_t* r = root({100, 100, 120, 60});
  ui_view_t* below = view(r, {10, 10, 60, 40});
  ui_view_t* above = view(r, {40, 10, 60, 40});
  ASSERT_EQ(_ui_view_insert(r, above, UI_VIEW_AFTER, nullptr), above);  // first: on top
  g_colours = {{r, kWhite}, {below, kBlue}, {above, kRed}};
  struct Row {
    const char* what;
    int alpha;
    uint32_t overlap;  // pixel at 50,20
    bool below_painted_in_overlap;
  };
  const Row rows[] = {
      {"opaque: the first sibling shows and hides the other", 255, 0xFF0000, false},
      {"alpha 128 blends both", 128, 0x7F0080, true},
      {"alpha 0 is not painted", 0, 0x0000FF, true},
  };
  for (const Row& row : rows) {
    above->alpha = row.alpha;
    g_painted.clear();
    repaint(r);
    const uint32_t got = pixel(r, 50, 20);
    for (int shift : {0, 8, 16}) {
      const int want = static_cast<int>((row.overlap >> shift) & 0xFF);
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), want, 2) << row.what << std::hex << " " << got;
    }
    EXPECT_EQ(pixel(r, 20, 20), 0x0000FFu) << row.what;
    EXPECT_EQ(pixel(r, 5, 5), 0xFFFFFFu) << row.what;
    bool below_in_overlap = false;
    for (const auto& [v, box] : g_painted)
      if (v == below) below_in_overlap = box.x + box.width > 30;  // below's own x 30 is the overlap's start
    EXPECT_EQ(below_in_overlap, row.below_painted_in_overlap) << row.what;
  }
}

TEST_F(ViewTreeTest, MovingAViewRepaintsNothingAndInvalidationStaysInsideWhatShows) {
  ui_view_t* r = root({100, 100, 120, 60});
  ui_view_t* p = view(r, {10, 10, 50, 30});
  ui_view_t* c = view(p, {40, 20, 30, 30});  // sticks out of p
  repaint(r);
  RECT update{};
  ASSERT_EQ(GetUpdateRect(r->host->window, &update, FALSE), FALSE);
  _ui_view_set_position(c, 30, 15);
  _ui_view_set_rect(p, {12, 12, 50, 30});
  EXPECT_EQ(GetUpdateRect(r->host->window, &update, FALSE), FALSE) << "geometry alone marks nothing";
  _ui_view_invalidate(c, nullptr);
  ASSERT_NE(GetUpdateRect(r->host->window, &update, FALSE), FALSE);
  // c at 30,15 in p at 12,12: window 42,27 to p's right and bottom edges 62,42.
  EXPECT_EQ(update.left, 42);
  EXPECT_EQ(update.top, 27);
  EXPECT_EQ(update.right, 62);
  EXPECT_EQ(update.bottom, 42);
  ValidateRect(r->host->window, nullptr);
  _ui_view_show(p, 1);
  ASSERT_NE(GetUpdateRect(r->host->window, &update, FALSE), FALSE) << "hiding marks what showed";
  EXPECT_EQ(update.left, 12);
  ValidateRect(r->host->window, nullptr);
  _ui_view_invalidate(c, nullptr);
  EXPECT_EQ(GetUpdateRect(r->host->window, &update, FALSE), FALSE) << "a hidden ancestor hides it";
}

TEST_F(ViewTreeTest, FocusMovesWithinATreeAndKeysReachTheFocusView) {
  ui_view_t* r = root({100, 100, 100, 100});
  ui_view_t* a = view(r, {0, 0, 10, 10});
  ui_view_t* b = view(r, {20, 0, 10, 10});
  _ui_view_set_focus(a);
  EXPECT_EQ(_ui_view_get_focus(), a);
  g_got.clear();
  _ui_view_set_focus(b);
  EXPECT_EQ(g_got, (std::vector<Got>{{UI_WINOBJ_FOCUS_OUT, a, 0}, {UI_WINOBJ_FOCUS_IN, b, 0}}));
  g_got.clear();
  ui_winobj_event_t key{};
  key.type = UI_WINOBJ_KEY_DOWN;
  key.target = r->host;
  _ui_view_host_event(&key);
  EXPECT_EQ(g_got, (std::vector<Got>{{UI_WINOBJ_KEY_DOWN, b, 0}}));
  ui_view_t* gone = b;
  views_.erase(std::find(views_.begin(), views_.end(), b));
  _ui_view_destroy(&gone);
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(_ui_view_get_focus(), nullptr) << "destruction clears the focus";
}

TEST_F(ViewTreeTest, EveryTracedCallWritesItsLine) {
  ui_view_t* r = root({100, 100, 100, 100});
  ui_view_t* v = view(r, {10, 10, 20, 20});
  char self[32];
  std::snprintf(self, sizeof self, "%p", static_cast<void*>(v));
  struct Row {
    int type, detail;
    std::string line;
  };
  const Row rows[] = {{UI_WINOBJ_ENTER, 1, "Enter Ancestor at (3,4) in "},
                      {UI_WINOBJ_EXIT, 10, "Exit NonLinearVirtual at (3,4) in "},
                      {UI_WINOBJ_EXIT, 7, "Exit NonLinearVirtual at (3,4) in "},
                      {UI_WINOBJ_MIDDLE_DRAG, 0, "MiddleDrag at (3,4) in "},
                      {UI_WINOBJ_RESIGN_GRAB, 0, "ResignGrab in "},
                      {UI_WINOBJ_SCROLL_WHEEL, 0, "ScrollWheel at (3,4) in "}};
  for (const Row& row : rows) {
    ui_winobj_event_t e{};
    e.type = row.type;
    e.detail = row.detail;
    e.x = 3;
    e.y = 4;
    testing::internal::CaptureStdout();
    _ui_view_call_method(v, &e);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.line + self + "\n");
  }
  testing::internal::CaptureStdout();
  _ui_view_call_method(nullptr, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "BAD VIEW\n");
}

}  // namespace vlt

// The windowless row against a small view tree that keeps real trees and
// records what is marked for repainting.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "uikernel/attr.h"
#include "uikernel/event_loop.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uip_test_support.h"
#include "uiplatform/redraw.h"
#include "uiplatform/services.h"
#include "uiplatform/views.h"

namespace {

// A window object with its place on the screen.
struct PlacedWinobj {
  // Has to stay the first member: the fakes receive a ui_winobj pointer and cast it back to
  // PlacedWinobj to read the screen position.
  ui_winobj base;
  int screen_x, screen_y;
};

// State behind the fake upcalls. They are plain functions without a context argument, so what they
// read or record has to be reachable globally.
struct ViewWorld {
  // Children by parent, front of the list first. fake_view_at searches in this order, so the front
  // child wins where two overlap.
  std::map<ui_view*, std::vector<ui_view*>> children;
  std::vector<std::tuple<ui_view*, int, int, int, int>> invalidated;
  std::vector<PlacedWinobj*> winobjs;
  int cursor_x = 0, cursor_y = 0;
};
ViewWorld& world() {
  static ViewWorld w;
  return w;
}

ui_view* root_of(ui_view* v) {
  while (v->parent != nullptr) v = v->parent;
  return v;
}
// Adds to x and y instead of setting them, and stops before the root, whose own x and y are not
// counted. For v this adds 5 + 10 = 15 on both axes.
void offset_to_root(ui_view* v, int* x, int* y) {
  for (; v->parent != nullptr; v = v->parent) {
    *x += v->x;
    *y += v->y;
  }
}
// Goes up from the source to its root, across to the other root by way of the screen, then down to
// the target. A null target stops after the first step and leaves root coordinates. Two different
// roots both need a window object, because their screen positions are read from it.
int fake_translate(ui_view* from, ui_view* to, int* x, int* y) {
  offset_to_root(from, x, y);
  if (to == nullptr) return 1;
  const ui_view* from_root = root_of(from);
  ui_view* to_root = root_of(to);
  if (from_root != to_root) {
    const auto* f = reinterpret_cast<const PlacedWinobj*>(from_root->winobj);
    const auto* t = reinterpret_cast<const PlacedWinobj*>(to_root->winobj);
    *x += f->screen_x - t->screen_x;
    *y += f->screen_y - t->screen_y;
  }
  int tx = 0, ty = 0;
  offset_to_root(to, &tx, &ty);
  *x -= tx;
  *y -= ty;
  return 1;
}
// A null window object on either side stands for the screen, so that side adds or subtracts
// nothing.
int fake_map(ui_winobj* to, ui_winobj* from, int* x, int* y) {
  if (from != nullptr) {
    *x += reinterpret_cast<PlacedWinobj*>(from)->screen_x;
    *y += reinterpret_cast<PlacedWinobj*>(from)->screen_y;
  }
  if (to != nullptr) {
    *x -= reinterpret_cast<PlacedWinobj*>(to)->screen_x;
    *y -= reinterpret_cast<PlacedWinobj*>(to)->screen_y;
  }
  return 1;
}
int fake_invalidate(ui_view* v, int x, int y, int w, int h) {
  // Marks are appended without merging, so the tests can count repaints as well as compare
  // rectangles.
  world().invalidated.emplace_back(v, x, y, w, h);
  return 1;
}
// Takes v out of its parent's list but keeps its position and size.
void fake_unlink(ui_view* v) {
  auto& list = world().children[v->parent];
  list.erase(std::remove(list.begin(), list.end(), v), list.end());
  v->parent = nullptr;
}
// Position 1 puts v in front and any other value at the back. The old parent's list is not
// touched, so a view that already has a parent must go through fake_unlink first or it ends up in
// two lists.
void fake_insert(ui_view* parent, ui_view* v, int position, ui_view* /*sibling*/) {
  auto& list = world().children[parent];
  list.insert(position == 1 ? list.begin() : list.end(), v);
  v->parent = parent;
}
// The left and top edges belong to the window object, the right and bottom ones do not. One
// without a root has no size and is passed over.
ui_winobj* fake_winobj_at(int x, int y) {
  for (PlacedWinobj* w : world().winobjs) {
    const ui_view* r = w->base.root;
    if (r != nullptr && x >= w->screen_x && x < w->screen_x + r->width && y >= w->screen_y &&
        y < w->screen_y + r->height) {
      return &w->base;
    }
  }
  return nullptr;
}
// Descends with the point made relative to each child, and answers the given view itself when no
// child holds the point. In the fixture 17,17 in root becomes 7,7 in p and 2,2 in v.
ui_view* fake_view_at(ui_view* root, int x, int y) {
  for (ui_view* child : world().children[root]) {
    if (x >= child->x && x < child->x + child->width && y >= child->y && y < child->y + child->height) {
      return fake_view_at(child, x - child->x, y - child->y);
    }
  }
  return root;
}
int fake_cursor(int* x, int* y) {
  *x = world().cursor_x;
  *y = world().cursor_y;
  return 1;
}

class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The world outlives a single test, and its lists would otherwise still point at the views of
    // the previous fixture.
    world() = ViewWorld{};
    // The order matters: the attributes and the instance root need the UI key, and component()
    // below needs the instance root.
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
    uip_instance_root_start(ui);
    saved_ = ui_view_upcalls_install({fake_translate, fake_map, fake_invalidate, fake_unlink, fake_insert,
                                    fake_winobj_at, fake_view_at, fake_cursor});
    // Window object one at 100,50 hosts root (200x100) with p (at 10,10)
    // holding v (at 5,5); window object two at 400,300 hosts other.
    one_ = {{&root_}, 100, 50};
    two_ = {{&other_}, 400, 300};
    // The window object already points at root_ and root_ points back at it here. Only roots carry
    // a window object; views below them leave it null and reach it through their parents.
    root_ = {nullptr, 0, 0, 200, 100, &one_.base, component("root")};
    other_ = {nullptr, 0, 0, 50, 50, &two_.base, component("other")};
    add(&root_, &p_, {nullptr, 10, 10, 80, 60, nullptr, component("p")});
    add(&p_, &v_, {nullptr, 5, 5, 20, 10, nullptr, component("v")});
    add(&root_, &q_, {nullptr, 120, 10, 60, 60, nullptr, component("q")});
    add(&q_, &first_, {nullptr, 0, 0, 10, 10, nullptr, component("first")});
    world().winobjs = {&one_, &two_};
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, with the database last because the instance root lives
    // in it.
    ui_view_upcalls_install(saved_);
    uip_instance_root_stop();
    db_terminate();
  }
  DBHandle component(const char* name) {
    return db_add_subkey(_ui_krn_instance_db_root(), name, DB_STORAGE_PLAIN);
  }
  // The assignment also overwrites the parent with the null in fields; fake_insert then sets the
  // real one and appends v.
  void add(ui_view* parent, ui_view* v, ui_view fields) {
    *v = fields;
    fake_insert(parent, v, 2, nullptr);
  }
  void realize(ui_view* v) {
    // The database gets the address of parts_, not of the view, so a reader goes through one more
    // pointer. parts_ is a member because that address must still hold after this method returns.
    parts_ = v;
    void* word = &parts_;
    ASSERT_NE(db_add_value(v->component, 747, DB_TYPE_VOID, &word, 0), DB_HANDLE_ERROR);
  }

  PlacedWinobj one_{}, two_{};
  ui_view root_{}, other_{}, p_{}, v_{}, q_{}, first_{};
  ui_view* parts_ = nullptr;
  ui_view_upcalls saved_{};
};

TEST_F(ViewsTest, ReparentingMovesTheViewToTheFrontOfItsNewParent) {
  struct Row {
    const char* name;
    ui_view* to;
    ui_view* parent_after;
    size_t repaints;
  };
  // The rows share one tree and run in order. The first two must leave v under p for the third to
  // be a real move.
  const Row rows[] = {
      {"current parent", &p_, &p_, 0},
      {"no parent", nullptr, &p_, 0},
      {"new parent", &q_, &q_, 2},
  };
  for (const Row& row : rows) {
    world().invalidated.clear();
    EXPECT_EQ(_ui_view_reparent(&v_, row.to), 0) << row.name;
    EXPECT_EQ(v_.parent, row.parent_after) << row.name;
    EXPECT_EQ(world().invalidated.size(), row.repaints) << row.name;
  }
  // q already held another child, so finding v in front tells an insertion at the front from an
  // append.
  EXPECT_EQ(world().children[&q_].front(), &v_);
  EXPECT_TRUE(world().children[&p_].empty());
  // Only the marks of the last row are left here. Both cover the whole of v, in its own
  // coordinates.
  for (const auto& marked : world().invalidated) EXPECT_EQ(marked, std::make_tuple(&v_, 0, 0, 20, 10));
}

TEST_F(ViewsTest, RedrawMarksTheRectangleOrTheWholeView) {
  struct Row {
    std::vector<int> rect;  // empty: none given
    std::tuple<int, int, int, int> marked;
  };
  // Rectangles are x, y, width, height. A zero width or a negative height counts as no rectangle,
  // and the whole 20x10 view is marked instead.
  const Row rows[] = {
      {{2, 3, 4, 5}, {2, 3, 4, 5}},
      {{2, 3, 0, 5}, {0, 0, 20, 10}},
      {{2, 3, 4, -1}, {0, 0, 20, 10}},
      {{}, {0, 0, 20, 10}},
  };
  for (const Row& row : rows) {
    world().invalidated.clear();
    // Null is passed explicitly because data() of an empty vector need not be null.
    _ui_view_redraw(&v_, row.rect.empty() ? nullptr : row.rect.data(), 1);
    ASSERT_EQ(world().invalidated.size(), 1u);
    const auto& [view, x, y, w, h] = world().invalidated[0];
    EXPECT_EQ(view, &v_);
    EXPECT_EQ(std::make_tuple(x, y, w, h), row.marked);
  }
}

TEST_F(ViewsTest, PointsMapBetweenViewsAndToTheScreen) {
  int x = 0, y = 0;
  // Mapping a view to itself leaves the point alone, so x and y are still 0 for the next call.
  EXPECT_EQ(_ui_view_map_point(&v_, &v_, &x, &y), 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
  // v sits at 15,15 in window object one (screen 100,50); other's window
  // object is at 400,300.
  EXPECT_EQ(_ui_view_map_point(&v_, &other_, &x, &y), 1);
  // 15 + 100 - 400 = -285 across and 15 + 50 - 300 = -235 down.
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(115 - 400, 65 - 300));

  x = y = -1;
  // A failed call must leave the outputs alone; the -1 values would show a stray write.
  EXPECT_EQ(_ui_view_get_screen_pos(v_.component, &x, &y), 0);  // not realized
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(-1, -1));
  realize(&v_);
  EXPECT_EQ(_ui_view_get_screen_pos(v_.component, &x, &y), 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(115, 65));
  // The link is cut in both directions, so the view is realized but its root has no place on the
  // screen.
  one_.base.root = nullptr;
  root_.winobj = nullptr;  // a tree no window object hosts
  x = y = -1;
  EXPECT_EQ(_ui_view_get_screen_pos(v_.component, &x, &y), 0);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(-1, -1));
}

TEST_F(ViewsTest, ComponentUnderThePointerIsFoundAtTheRecordedPosition) {
  struct Row {
    int x, y;
    DBHandle found;
    int result;
  };
  // Written as window object position plus offset. 17,17 lands in v at 2,2. 150,20 is 30,10 in q,
  // outside its 10x10 child, so q itself is found. 10,10 misses both window objects.
  const Row rows[] = {
      {100 + 17, 50 + 17, v_.component, 0},
      {100 + 150, 50 + 20, q_.component, 0},
      {10, 10, DB_HANDLE_ERROR, -1},
  };
  for (const Row& row : rows) {
    world().cursor_x = row.x;
    world().cursor_y = row.y;
    DBHandle c = DB_HANDLE_ERROR;
    EXPECT_EQ(_ui_view_pointer_component(&c), row.result) << row.x;
    EXPECT_EQ(c, row.found) << row.x;
  }
}

// The fronts take the windowless row when the toolkit starts in the
// windowless display mode (chosen at the start: a fresh process).
TEST(ViewsWindowless, TheFrontsTakeTheViewRow) {
  ui_platform_upcalls options{};
  // Has to be installed before _ui_initialize, which picks the display mode from these answers.
  // Names not listed here read as unset.
  options._ui_getenv_hidden = [](const char* name) -> const char* {
    const std::string n = name;
    if (n == "UI_WINDOWLESS") return "T";
    return n == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
  };
  const ui_platform_upcalls saved = ui_platform_upcalls_install(options);
  std::string prog = "prog";
  char* argv[] = {prog.data(), nullptr};
  int argc = 1;
  int started = -1;
  uip_manager_stand_in();
  // The start's error output is kept so that a failed start can show its reason in the assertion
  // below.
  const std::string said = uip_stderr_of([&] { started = _ui_initialize(&argc, argv, "Test", "viewstest"); });
  ASSERT_EQ(started, 0) << said;
  // Without this check the rest could run against another row and fail for unclear reasons.
  ASSERT_EQ(_ui_sysdep_index(), 4);
  world() = ViewWorld{};
  const ui_view_upcalls saved_views = ui_view_upcalls_install(
      {fake_translate, fake_map, fake_invalidate, fake_unlink, fake_insert, fake_winobj_at, fake_view_at, fake_cursor});
  const auto component = [](const char* name) {
    return db_add_subkey(_ui_krn_instance_db_root(), name, DB_STORAGE_PLAIN);
  };
  // Window object at 100,50 hosts root (200x100) with p (at 10,10) holding v
  // (at 5,5).
  PlacedWinobj one{};
  ui_view root{nullptr, 0, 0, 200, 100, &one.base, component("root")};
  // Assigned in place, so the address root already took from one.base stays good.
  one = {{&root}, 100, 50};
  ui_view p{nullptr, 10, 10, 80, 60, nullptr, component("p")};
  ui_view v{nullptr, 5, 5, 20, 10, nullptr, component("v")};
  fake_insert(&root, &p, 2, nullptr);
  fake_insert(&p, &v, 2, nullptr);
  world().winobjs = {&one};
  // Three slots, all v, so the lookup yields v whichever of them it reads. The array must outlive
  // the calls below, since the database holds its address.
  ui_view* parts[3] = {&v, &v, &v};
  void* word = parts;
  ASSERT_NE(db_add_value(v.component, 747, DB_TYPE_VOID, &word, 0), DB_HANDLE_ERROR);

  int x = -1, y = -1;
  EXPECT_EQ(_ui_get_screen_pos(v.component, &x, &y), 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(115, 65));
  EXPECT_EQ(_ui_get_screen_pos(p.component, &x, &y), 0) << "not realized";
  // Unlike _ui_view_get_screen_pos, which left the outputs untouched, this front sets them to zero
  // when it fails.
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
  world().cursor_x = 117;
  world().cursor_y = 67;
  EXPECT_EQ(_ui_comp_under_pointer(0), v.component);
  // Left of the window object, which starts at 100; the y from before still lies inside it.
  world().cursor_x = 5;
  EXPECT_EQ(_ui_comp_under_pointer(0), DB_HANDLE_ERROR);
  // Between views: v's origin in root's coordinates.
  ui_view* root_parts = &root;
  void* root_word = &root_parts;
  ASSERT_NE(db_add_value(root.component, 747, DB_TYPE_VOID, &root_word, 0), DB_HANDLE_ERROR);
  x = y = -1;
  // No point is given, so v's origin is mapped: 5 + 10 = 15 on both axes. x and y are pure
  // outputs, which is why they start at -1.
  EXPECT_EQ(_ui_map_comp_point(v.component, root.component, nullptr, &x, &y), 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(15, 15));
  EXPECT_EQ(_ui_window_reparent(&v, &root), 0);
  EXPECT_EQ(v.parent, &root);
  // p was there first, so v in front of it shows that the front inserts at the head of the list
  // too.
  EXPECT_EQ(world().children[&root].front(), &v);
  // Redrawing a component's window marks its view: the area given, or the
  // whole view.
  world().invalidated.clear();
  int area[4] = {1, 2, 3, 4};
  // In this mode a window handle is the view pointer itself, hence the cast.
  EXPECT_EQ(_ui_redraw_window_area(reinterpret_cast<HWND>(&v), area, 0), 0);
  EXPECT_EQ(_ui_comp_redraw(v.component, nullptr, 0), 0);
  EXPECT_EQ(world().invalidated, (std::vector<std::tuple<ui_view*, int, int, int, int>>{
                                     {&v, 1, 2, 3, 4}, {&v, 0, 0, 20, 10}}));

  // The real upcalls go back before the toolkit shuts down, and the platform options are restored
  // last.
  ui_view_upcalls_install(saved_views);
  uip_stderr_of([] { _ui_terminate(); });
  uip_instance_root_stop();
  ui_platform_upcalls_install(saved);
}

}  // namespace

// Animated images: a Label or PushButton that is realized, visible and
// sensitive watches the frame changes of its Bitmap, and each change
// repaints it.
#include "comp_fixture.h"

namespace comp_tests {
namespace {

constexpr int kBitmapAttr = 1;

// The name is copied, so a record stays valid whatever the caller does with its string. The
// callback is kept so that a test can fire a frame change itself.
struct watch_call {
  std::string kind, name;
  ui_image_frame_fn callback;
  void* component;
  bool operator==(const watch_call& o) const { return kind == o.kind && name == o.name && component == o.component; }
};
// The recorders are plain function pointers with no context argument of the test's own, so the log
// has to be reachable globally. It outlives a single test, which is why SetUp empties it.
std::vector<watch_call>& watch_calls() {
  static std::vector<watch_call> calls;
  return calls;
}
int record_watch(const char* name, ui_image_frame_fn callback, void* a1, void*) {
  watch_calls().push_back({"watch", name, callback, a1});
  return 0;
}
int record_unwatch(const char* name, ui_image_frame_fn callback, void* a1, void*) {
  watch_calls().push_back({"unwatch", name, callback, a1});
  return 0;
}

// The calls since the last look, a watch repeated at once counted once (a
// resize watches again what it watches).
std::vector<std::string> calls_since(size_t* seen) {
  std::vector<std::string> out;
  for (size_t i = *seen; i < watch_calls().size(); ++i) {
    const std::string one = watch_calls()[i].kind + " " + watch_calls()[i].name;
    // Only neighbours are merged: watch, watch gives one entry, but watch, unwatch, watch stays
    // three.
    if (out.empty() || out.back() != one) out.push_back(one);
  }
  *seen = watch_calls().size();
  return out;
}

// Takes what is waiting and returns without blocking once the queue is empty, so pending paints
// are handled before the caller goes on.
void pump_messages() {
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
}

class ImageWatch : public CompTest {
 protected:
  void SetUp() override {
    CompTest::SetUp();
    watch_calls().clear();
    // The braces set the entries not assigned below to null.
    ui_styles_upcalls rows{};
    rows._ui_image_watch = record_watch;
    rows._ui_image_unwatch = record_unwatch;
    // The animated images are the watch's only: each loads.
    rows._ui_image_load = [](const char*, int) { return 0; };
    // The recorders must be in place before check adds a component, or its first watch would be
    // missed.
    ui_styles_upcalls_install(rows);
    ShowWindow(_uint_get_app_window(), SW_SHOW);  // windows paint when shown
  }

  void check(const char* cls) {
    const DBHandle c = add(layout_, cls, cls);
    ASSERT_NE(c, DB_HANDLE_ERROR);
    stderr_of([&] { ASSERT_EQ(_ui_attr_modify_int(c, kBitmapAttr, "anim1"), 0); });
    ASSERT_EQ(_ui_krn_grid_insert(c, nullptr, 0, 0, 1, 1, 1, 1), 0);
    size_t seen = 0;
    EXPECT_TRUE(calls_since(&seen).empty()) << "not realized yet";
    place(60, 20);
    EXPECT_EQ(calls_since(&seen), (std::vector<std::string>{"watch anim1"}));
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // recorded.
    ASSERT_FALSE(watch_calls().empty());
    // The watch argument is the component's handle widened to a pointer, not the address of an
    // object.
    EXPECT_EQ(watch_calls().back().component, reinterpret_cast<void*>(static_cast<uintptr_t>(c)));

    // A frame change repaints the component.
    pump_messages();
    // Paints left over from placing were pumped out just before, so whatever is logged from here
    // on comes from the frame change.
    drawing().clear();
    EXPECT_NE(watch_calls().back().callback(watch_calls().back().component, nullptr), 0) << "the next watcher runs";
    pump_messages();
    int draws = 0;
    for (const drawn& d : drawing()) draws += d.kind == "draw" ? 1 : 0;
    EXPECT_GT(draws, 0) << "repainted";

    // The rows run in order on one component, each starting from the state the last one left. The
    // anim3 row makes no call, but the new name is kept: turning sensitivity back on watches
    // anim3, not anim2.
    struct Row {
      int id;
      intptr_t value;
      std::vector<std::string> calls;
    } const rows[] = {
        {kBitmapAttr, reinterpret_cast<intptr_t>("anim2"), {"unwatch anim1", "watch anim2"}},
        {kVisible, 0, {"unwatch anim2"}},
        {kVisible, 1, {"watch anim2"}},
        {kSensitive, 0, {"unwatch anim2"}},
        {kBitmapAttr, reinterpret_cast<intptr_t>("anim3"), {}},  // insensitive: nothing watched
        {kSensitive, 1, {"watch anim3"}},
    };
    for (const Row& row : rows) {
      stderr_of([&] { ASSERT_EQ(_ui_krn_modify(c, row.id, row.value, 0), 0); });
      EXPECT_EQ(calls_since(&seen), row.calls) << "attribute " << row.id;
    }
    // The last row left anim3 watched, so destroying the component has exactly that watch to end.
    ASSERT_EQ(_ui_krn_destroy_tree(c), 0);
    EXPECT_EQ(calls_since(&seen), (std::vector<std::string>{"unwatch anim3"})) << "unrealized";
  }
};

TEST_P(ImageWatch, ALabelWatchesItsBitmapWhileShownAndSensitive) { check("Label"); }
TEST_P(ImageWatch, APushButtonWatchesItsBitmapWhileShownAndSensitive) { check("PushButton"); }

// Frames repaint windows: display mode 2.
INSTANTIATE_TEST_SUITE_P(Modes, ImageWatch, ::testing::Values(Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           // Test names must be unique and made of letters and digits, hence
                           // Display2Virtual and Display2Real.
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace
}  // namespace comp_tests

// A public call made on a thread that does not own the toolkit runs
// nothing: the body refuses under the call's public name and the entry
// answers -1 (null for a timer), whatever the kernel's thread-safe switch.
#include <string>
#include <thread>

#include "pubapi_fixture.h"
#include "baselib/thr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/op_ids.h"

namespace {

int on_timer(void*, void*) { return 0; }

TEST(WrongThread, CallsFromAnotherThreadAreRefused) {
  ASSERT_NO_FATAL_FAILURE(pubapi_tests::start(pubapi_tests::Mode::none));
  const char* const d = "wt";
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(ui_create_device_from_string(
                  d, "wt.res", "(Dialog wt (Components (Label lb)) (Resources (.Layout (Grid (Rows 1) (Cols 1) lb))))"),
              0)
        << capture.text();
    ASSERT_EQ(ui_modify(d, "lb", UI_label_Attr, u"main", 0), 0) << capture.text();
  }
  int modified = 0, inquired = 0, operated = 0;
  ui_timer_t* timer = reinterpret_cast<ui_timer_t*>(1);
  std::string said;
  {
    zvt::CaptureStd capture(2);
    std::thread other([&] {
      modified = ui_modify(d, "lb", UI_label_Attr, u"other", 0);
      char16_t* label = nullptr;
      inquired = ui_inquire(d, "lb", UI_label_Attr, &label, 0);
      operated = ui_do_operation(d, d, UI_reset_dialog_size_Op);
      timer = ui_set_timer(10, on_timer, nullptr, nullptr);
      // The loops refuse at once instead of running another thread's events.
      ui_sub_loop();
      ui_main_loop();
    });
    other.join();
    said = capture.text();
  }
  EXPECT_EQ(modified, -1);
  EXPECT_EQ(inquired, -1);
  EXPECT_EQ(operated, -1);
  EXPECT_EQ(timer, nullptr);
  for (const char* name : {"ui_modify", "ui_inquire", "ui_do_operation", "ui_set_timer", "ui_sub_loop", "ui_main_loop"}) {
    EXPECT_NE(said.find(std::string("Cannot call ") + name + " from outside the main thread"), std::string::npos)
        << name << ": " << said;
  }
  char16_t* label = nullptr;
  ASSERT_EQ(ui_inquire(d, "lb", UI_label_Attr, &label, 0), 0);
  EXPECT_EQ(std::u16string(label), u"main");
  ui_free(UI_label_Attr, &label, 0);
  ui_destroy_device(d);
}

}  // namespace

namespace {

// With the thread library's threading on, only its main thread runs tasks:
// a call from another thread runs nothing and its entry answers -1.
TEST(ThreadLibrary, TheRunnerRunsNothingOffTheMainThread) {
  thr_threading_enable();
  ASSERT_NO_FATAL_FAILURE(pubapi_tests::start(pubapi_tests::Mode::none));
  const char* const d = "tl";
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(ui_create_device_from_string(
                  d, "tl.res", "(Dialog tl (Components (Label lb)) (Resources (.Layout (Grid (Rows 1) (Cols 1) lb))))"),
              0)
        << capture.text();
  }
  int modified = 0;
  ui_timer_t* timer = reinterpret_cast<ui_timer_t*>(1);
  std::thread other([&] {
    modified = ui_modify(d, "lb", UI_label_Attr, u"other", 0);
    timer = ui_set_timer(10, on_timer, nullptr, nullptr);
  });
  other.join();
  EXPECT_EQ(modified, -1);
  EXPECT_EQ(timer, nullptr);
  char16_t* label = nullptr;
  ASSERT_EQ(ui_inquire(d, "lb", UI_label_Attr, &label, 0), 0);
  EXPECT_EQ(label != nullptr ? std::u16string(label) : u"", u"");
  ui_free(UI_label_Attr, &label, 0);
  ui_destroy_device(d);
}

}  // namespace

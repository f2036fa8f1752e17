// The public calls as an application makes them: the start, the bodies'
// checks and messages, attribute lists and operations through the entries,
// the dialogs' blocking loops, and the message box.
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/thr.h"
#include "coreservices/zelfunc.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/rtlcore.h"
#include "plat/window.h"
#include "pubapi_fixture.h"
#include "testkit/tempdir.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/global_names.h"
#include "uikernel/event_loop.h"
#include "uikernel/global_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/trail.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/tools_upcalls.h"

using pubapi_tests::Mode;

namespace {

class PublicApiTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(pubapi_tests::start(GetParam())); }
  void TearDown() override {
    zvt::CaptureStd quiet(2);
    for (const std::string& d : devices_) ui_destroy_device(d.c_str());
  }
  // A dialog with a PushButton "pb" and a Label "lb"; style given.
  std::string dialog(int style) {
    static int n = 0;
    const std::string name = "pd" + std::to_string(++n);
    const std::string text = "(Dialog " + name + " (Components (PushButton pb) (Label lb)) (Resources (.DialogStyle " +
                             std::to_string(style) + ") (.Layout (Grid (Rows 1 1) (Cols 1) pb lb))))";
    zvt::CaptureStd capture(2);
    EXPECT_EQ(ui_create_device_from_string(name.c_str(), (name + ".res").c_str(), text.c_str()), 0)
        << capture.text();
    devices_.push_back(name);
    return name;
  }
  std::vector<std::string> devices_;
};

// What the bodies report for a caller's mistakes, in their check order.
TEST_P(PublicApiTest, BodiesReportTheirCallersMistakes) {
  const std::string d = dialog(1);
  struct Case {
    const char* what;
    int (*call)(const char* device);
    int result;
    const char* message;
  };
  const Case cases[] = {
      {"create without a file", [](const char*) { return ui_create_device(nullptr, nullptr); }, -1,
       "No resource file specified for ui_create_device"},
      {"unmanage unknown", [](const char*) { return ui_unmanage_device("nosuch"); }, -1,
       "Failed to unmanage device: nosuch"},
      {"inquire without a device",
       [](const char*) {
         int v = 0;
         return ui_inquire(nullptr, "pb", UI_width_Attr, &v, 0);
       },
       -1, "No device name specified for ui_inquire"},
      {"modify an unknown component", [](const char* dev) { return ui_modify(dev, "zz", UI_width_Attr, 5, 0); }, -1,
       "Could not find component: zz, in device: "},
      {"is-set without a component", [](const char* dev) { return ui_action_is_set(dev, nullptr, 4); }, 0,
       "ui_action_is_set: No component name specified"},
      {"set action without a function",
       [](const char* dev) { return ui_set_action(dev, "pb", UI_Activate_Action, nullptr, nullptr, nullptr); }, -1,
       "No function specified for ui_set_action"},
      {"manage unknown", [](const char*) { return ui_manage_device("nosuch"); }, -1,
       "Could not find device: nosuch, to manage"},
      {"free nothing", [](const char*) { return ui_free(0); }, -1, "No attributes passed to ui_free"},
      {"operation without a component",
       [](const char* dev) { return ui_do_operation(dev, nullptr, UI_reset_dialog_size_Op); }, -1,
       "No component name specified for ui_do_operation"},
      {"exit not in a loop", [](const char* dev) { return ui_exit_device(dev, 3); }, -1,
       "Dialog is not in an event loop"},
  };
  for (const Case& c : cases) {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(c.call(d.c_str()), c.result) << c.what;
    EXPECT_NE(capture.text().find(c.message), std::string::npos) << c.what << ": " << capture.text();
  }
}

// Attribute lists, operations and bindings reach the components through
// the entries, and the tools' rows through the same bodies.
TEST_P(PublicApiTest, ListsAndBindingsReachTheComponents) {
  const std::string d = dialog(1);
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_modify(d.c_str(), "lb", UI_label_Attr, u"hello", 0), 0) << capture.text();
  char16_t* label = nullptr;
  ASSERT_EQ(ui_inquire(d.c_str(), "lb", UI_label_Attr, &label, 0), 0) << capture.text();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::u16string(label), u"hello");
  EXPECT_EQ(ui_free(UI_label_Attr, &label, 0), 0) << capture.text();

  // What a retrieval hands out lives in the inquiry frame until it is freed.
  ui_global_do_operation(UI_global_push_inquire_frame_Op);
  uit_value read{uit_value::WIDE};
  ASSERT_EQ(uit().ui_modify(d.c_str(), "lb", UI_label_Attr, uit_wide(u"through the row")), 0) << capture.text();
  ASSERT_EQ(uit().ui_retrieve(d.c_str(), "lb", UI_label_Attr, &read), 0) << capture.text();
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(read.word)), u"through the row");
  ui_global_do_operation(UI_global_free_inquire_frame_Op);

  static int heard = 0;
  heard = 0;
  const ui_action_fn count = [](void* data, void*) { heard += static_cast<int>(reinterpret_cast<intptr_t>(data)); };
  EXPECT_EQ(ui_action_is_set(d.c_str(), "pb", UI_Activate_Action), 0);
  ASSERT_EQ(ui_set_action(d.c_str(), "pb", UI_Activate_Action, count, reinterpret_cast<void*>(5), nullptr), 0)
      << capture.text();
  EXPECT_EQ(ui_action_is_set(d.c_str(), "pb", UI_Activate_Action), 1);
  ASSERT_EQ(ui_push_action(d.c_str(), "pb", UI_Activate_Action), 0) << capture.text();
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(heard, 5);
  ASSERT_EQ(ui_remove_action(d.c_str(), "pb", UI_Activate_Action, count), 0) << capture.text();
  EXPECT_EQ(ui_action_is_set(d.c_str(), "pb", UI_Activate_Action), 0);

  // The name handed to delete_component may live in the component that goes.
  std::string doomed = "lb";
  EXPECT_EQ(ui_do_operation(d.c_str(), d.c_str(), UI_delete_component_Op, doomed.data()), 0) << capture.text();
  int exists = 1;
  ui_global_do_operation(UI_global_component_exist_Op, d.c_str(), "lb", &exists);
  EXPECT_EQ(exists, 0);
}

// The desktop makes dialogs by name and takes them away whole: a dialog's
// name goes to the public layer's own destroyer; a name no component has,
// and no name, are refused with a message.
TEST_P(PublicApiTest, TheDesktopAddsAndDeletesDialogsByName) {
  constexpr const char* kDesk = "UI Desktop";
  const std::string from_text = dialog(1);
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_do_operation(kDesk, kDesk, UI_add_component_Op, "made", "Dialog", UI_dialog_style_Attr, 1, 0), 0)
      << capture.text();
  devices_.push_back("made");
  ASSERT_EQ(ui_do_operation("made", "made", UI_add_component_Op, "pb", "PushButton", 0), 0) << capture.text();
  ASSERT_EQ(ui_manage_device("made"), 0) << capture.text();
  ASSERT_EQ(ui_manage_device(from_text.c_str()), 0) << capture.text();
  auto exists = [](const char* device, const char* component) {
    int there = -1;
    ui_global_do_operation(UI_global_component_exist_Op, device, component, &there);
    return there;
  };
  ASSERT_EQ(exists("made", "pb"), 1);
  for (const char* name : {"made", from_text.c_str()}) {
    EXPECT_EQ(ui_do_operation(kDesk, kDesk, UI_delete_component_Op, name), 0) << name << ": " << capture.text();
    EXPECT_EQ(exists(name, name), 0) << name;
  }
  EXPECT_EQ(exists("made", "pb"), 0);
  EXPECT_EQ(ui_do_operation(kDesk, kDesk, UI_delete_component_Op, "no such"), -1);
  EXPECT_EQ(ui_do_operation(kDesk, kDesk, UI_delete_component_Op, static_cast<const char*>(nullptr)), -1);
  const std::string said = capture.text();
  EXPECT_NE(said.find("Desktop DeleteComponent: Failed to find component named 'no such'"), std::string::npos) << said;
  EXPECT_NE(said.find("Desktop DeleteComponent: Component name is NULL"), std::string::npos) << said;
}

// The start binds the loop's functions once and strips its options.
TEST_P(PublicApiTest, StartIsOnceAndKeepsEarlierBindings) {
  EXPECT_EQ(pubapi_tests::left_args(), (std::vector<std::string>{"prog", "keep"}));
  EXPECT_EQ(zel_is_bound("_ui_exit_device"), 1);
  EXPECT_EQ(zel_is_bound("_ui_activate_device"), 1);
  const zel_function before = zel_call("_ui_event_loop");
  int argc = 0;
  EXPECT_EQ(ui_initialize(&argc, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(zel_call("_ui_event_loop"), before);
}

// A blocking dialog's activation returns the value its exit gave; a second
// activation inside its loop and a destroy inside it are refused.
TEST_P(PublicApiTest, BlockingLoopEndsWithTheExitValue) {
  static std::string d;
  d = dialog(3);
  static std::string said;
  static int second = 0, destroyed = 0, notified = 0;
  second = destroyed = notified = 0;
  const ui_dialog_notify_fn notify = [](const char* name, void*) { notified += d == name ? 1 : 0; };
  _ui_krn_add_dialog_notifier(1, notify, nullptr);
  const ui_action_fn inside = [](void*, void*) {
    zvt::CaptureStd capture(2);
    second = ui_activate_device(d.c_str());
    destroyed = ui_destroy_device(d.c_str());
    said = capture.text();
    ui_exit_device(d.c_str(), 7);
  };
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_set_action(d.c_str(), "pb", UI_Activate_Action, inside, nullptr, nullptr), 0) << capture.text();
  const auto press = [] { ui_push_action(d.c_str(), "pb", UI_Activate_Action); };
  pubapi_tests::soon(press);
  EXPECT_EQ(ui_activate_device(d.c_str()), 7) << capture.text();
  EXPECT_EQ(second, -1);
  EXPECT_EQ(destroyed, -1);
  EXPECT_NE(said.find("Dialog is already in an event loop"), std::string::npos) << said;
  EXPECT_NE(said.find("Tried to destroy dialog inside event loop"), std::string::npos) << said;
  EXPECT_EQ(notified, 1);
  int managed = 1;
  ui_do_operation(d.c_str(), d.c_str(), UI_dialog_managed_Op, &managed);
  EXPECT_EQ(managed, 0);
  _ui_krn_remove_dialog_notifier(1, notify, nullptr);
}

// A menu-modal dialog is managed as parent-modal; under a blocking
// application-modal dialog an ordinary one becomes application-modal.
TEST_P(PublicApiTest, ManagingAdjustsTheStyle) {
  const std::string menu = dialog(0);
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_manage_device(menu.c_str()), 0) << capture.text();
  int style = -1;
  ui_inquire(menu.c_str(), menu.c_str(), UI_dialog_style_Attr, &style, 0);
  EXPECT_EQ(style, 2);
  ui_unmanage_device(menu.c_str());

  static std::string outer, inner;
  outer = dialog(3);
  inner = dialog(2);
  static int inner_style = -1;
  const ui_action_fn inside = [](void*, void*) {
    ui_manage_device(inner.c_str());
    ui_inquire(inner.c_str(), inner.c_str(), UI_dialog_style_Attr, &inner_style, 0);
    ui_unmanage_device(inner.c_str());
    ui_exit_device(outer.c_str(), 0);
  };
  ui_set_action(outer.c_str(), "pb", UI_Activate_Action, inside, nullptr, nullptr);
  const auto press = [] { ui_push_action(outer.c_str(), "pb", UI_Activate_Action); };
  pubapi_tests::soon(press);
  EXPECT_EQ(ui_activate_device(outer.c_str()), 0) << capture.text();
  EXPECT_EQ(inner_style, 3);
}

// A parent-modal dialog shown without a parent has no parent to give its
// input back to when it goes: unmanaging it says so and fails, and
// destroying it says so too but destroys it, window and all.
TEST_P(PublicApiTest, AParentModalDialogWithoutAParentIsDestroyed) {
  const std::string d = dialog(2);
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_manage_device(d.c_str()), 0) << capture.text();
  const DBHandle device = _ui_mgr_find_component(d.c_str(), d.c_str());
  ASSERT_NE(device, DB_HANDLE_ERROR);
  void* const parts = _ui_attr_retrieve_ptr(device, UI_class_parts_Attr);
  HWND window = GetParam() == Mode::windows && parts != nullptr ? static_cast<HWND*>(parts)[0] : nullptr;
  if (GetParam() == Mode::windows) {
    ASSERT_NE(IsWindow(window), FALSE);
  }
  EXPECT_EQ(ui_destroy_device(d.c_str()), 0);
  const std::string said = capture.text();
  EXPECT_NE(said.find("parent is missing for UI_PARENT_MODAL device"), std::string::npos) << said;
  EXPECT_NE(said.find("Failed to unmanage device: " + d), std::string::npos) << said;
  EXPECT_EQ(_ui_mgr_find_component(d.c_str(), d.c_str()), DB_HANDLE_ERROR) << "the device is gone";
  if (GetParam() == Mode::windows) {
    EXPECT_EQ(IsWindow(window), FALSE) << "and its window";
  }
}

// A dialog that cannot be shown runs no loop: activating a blocking dialog
// that another blocking dialog covers fails at once.
TEST_P(PublicApiTest, ADialogThatFailsToShowRunsNoLoop) {
  static std::string lower, upper, said;
  static int again = 0;
  lower = dialog(3);
  upper = dialog(3);
  const ui_action_fn in_upper = [](void*, void*) {
    zvt::CaptureStd capture(2);
    again = ui_activate_device(lower.c_str());
    said = capture.text();
    ui_exit_device(upper.c_str(), 0);
  };
  const ui_action_fn in_lower = [](void*, void*) {
    const auto press = [] { ui_push_action(upper.c_str(), "pb", UI_Activate_Action); };
    pubapi_tests::soon(press);
    ui_activate_device(upper.c_str());
    ui_unmanage_device(upper.c_str());
    ui_exit_device(lower.c_str(), 0);
  };
  zvt::CaptureStd capture(2);
  ui_set_action(upper.c_str(), "pb", UI_Activate_Action, in_upper, nullptr, nullptr);
  ui_set_action(lower.c_str(), "pb", UI_Activate_Action, in_lower, nullptr, nullptr);
  const auto press = [] { ui_push_action(lower.c_str(), "pb", UI_Activate_Action); };
  pubapi_tests::soon(press);
  EXPECT_EQ(ui_activate_device(lower.c_str()), 0) << capture.text();
  EXPECT_EQ(again, -1);
  EXPECT_NE(said.find("failed to manage device"), std::string::npos) << said;
  EXPECT_EQ(said.find("already in an event loop"), std::string::npos) << said;
  ui_unmanage_device(lower.c_str());
}

// Point help: a shadow over the device with the pick bound to its button
// releases, the middle and right buttons' switches kept and cleared, and
// given back when the pick ends.
TEST_P(PublicApiTest, PointHelpCoversTheDeviceUntilThePick) {
  const std::string d = dialog(1);
  // What a call said.
  const auto said = [](const auto& call) {
    zvt::CaptureStd capture(2);
    call();
    return capture.text();
  };
  EXPECT_EQ(ui_begin_point_help("", nullptr, 0, 0), 0);
  const std::string missing = said([] { EXPECT_EQ(ui_begin_point_help("nosuch", nullptr, 0, 0), -1); });
  EXPECT_NE(missing.find("Context help: error initiating - device 'nosuch' does not exist"), std::string::npos)
      << missing;
  _ui_krn_set_button2_default(1);
  _ui_krn_set_button3_popup(1);
  static const ui_help_fn help = [](const char*, const char*, int, int) { return 0; };
  // A Shadow covers the device and its move starts at once.
  const std::string began = said([&] { EXPECT_EQ(ui_begin_point_help(d.c_str(), help, 3, 4), 0); });
  EXPECT_EQ(began.find("ERROR"), std::string::npos) << began;
  int shadow = 0;
  ui_global_do_operation(UI_global_component_exist_Op, d.c_str(), "tb_context_help_shadow", &shadow);
  ASSERT_EQ(shadow, 1);
  const DBHandle covering = _ui_mgr_find_component(d.c_str(), "tb_context_help_shadow");
  EXPECT_EQ(_ui_krn_get_class_id(covering), UI_Shadow_Class);
  EXPECT_EQ(_ui_attr_retrieve_int(covering, UI_banding_Attr), 2);
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(covering, UI_component_Attr)), d.c_str());
  EXPECT_EQ(_ui_krn_get_button2_default(), 0);
  EXPECT_EQ(_ui_krn_get_button3_popup(), 0);
  for (int action : {UI_LButtonDisarm_Action, UI_MButtonDisarm_Action, UI_RButtonDisarm_Action,
                     UI_GrabRemoved_Action})
    EXPECT_EQ(ui_action_is_set(d.c_str(), "tb_context_help_shadow", action), 1) << action;
  const char* kept = nullptr;
  uit_help_fn kept_fn = nullptr;
  int a = 0, b = 0;
  ASSERT_EQ(uit()._ui_point_help_saved(&kept, &kept_fn, &a, &b), 0);
  EXPECT_EQ(std::string(kept), d);
  EXPECT_EQ(kept_fn, help);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  const std::string again = said([&] { EXPECT_EQ(ui_begin_point_help(d.c_str(), help, 3, 4), -1); });
  EXPECT_NE(again.find("Context help: error initiating - help already in progress"), std::string::npos) << again;
  // The release ends the pick: the shadow goes and the switches come back.
  said([&] {
    EXPECT_EQ(ui_push_action(d.c_str(), "tb_context_help_shadow", UI_LButtonDisarm_Action), 0);
    while (_ui_process_queued_action() != 0) {
    }
  });
  ui_global_do_operation(UI_global_component_exist_Op, d.c_str(), "tb_context_help_shadow", &shadow);
  EXPECT_EQ(shadow, 0);
  EXPECT_EQ(_ui_krn_get_button2_default(), 1);
  EXPECT_EQ(_ui_krn_get_button3_popup(), 1);
}

// A line the application writes goes to the output trail, and to a ghost
// session being recorded; with trail output off it is refused.
std::u16string g_ghost_line;
TEST_P(PublicApiTest, WrittenTrailLinesReachTheGhostSession) {
  const int was = _ui_trail_set_output(0);
  EXPECT_EQ(ui_write_trail(u"// off"), -1);
  ui_global_upcalls ghost{};
  ghost.ghost_recording = [] { return 1; };
  ghost.ghost_record_trail = [](const char16_t* line) { g_ghost_line = line; };
  const ui_global_upcalls before = ui_global_upcalls_install(ghost);
  _ui_trail_set_output(1);
  EXPECT_EQ(ui_write_trail(u"// kept"), 0);
  ui_global_upcalls_install(before);
  _ui_trail_set_output(was);
  EXPECT_EQ(g_ghost_line, u"// kept");
}

// The application reads the lines of the trail being played.
TEST_P(PublicApiTest, ReadTrailHandsOutThePlayedLines) {
  char16_t* line = nullptr;
  EXPECT_EQ(ui_read_trail(&line), -1) << "no trail is played";
  static int taken = 0;
  taken = 0;
  _ui_trail_set_line_source([]() -> WCHAR* {
    if (taken++ > 0) return nullptr;
    auto* text = static_cast<WCHAR*>(getmem(sizeof u"!a b"));
    std::memcpy(text, u"!a b", sizeof u"!a b");
    return text;
  });
  _ui_trail_set_reading_query([] { return 1; });
  EXPECT_EQ(ui_read_trail(&line), 0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(std::u16string(line), u"!a b");
  freemem(line);
  EXPECT_EQ(ui_read_trail(&line), -1) << "no line left";
  _ui_trail_set_reading_query(nullptr);
  _ui_trail_set_line_source(nullptr);
}

// Global attributes and actions, and the services, through their entries.
TEST_P(PublicApiTest, GlobalCallsAndServices) {
  zvt::CaptureStd capture(2);
  int before = 0, cascade = 0, delay = 0;
  ASSERT_EQ(ui_global_inquire(UI_cascade_delay_Attr, &before, 0), 0) << capture.text();
  ASSERT_EQ(ui_global_modify(UI_cascade_delay_Attr, 321, UI_idle_delay_Attr, 0, 0), 0) << capture.text();
  ASSERT_EQ(ui_global_inquire(UI_cascade_delay_Attr, &cascade, UI_idle_delay_Attr, &delay, 0), 0) << capture.text();
  EXPECT_EQ(cascade, 321);
  EXPECT_EQ(delay, 0);
  ui_global_modify(UI_cascade_delay_Attr, before, 0);

  // The global action the idle time-out raises.
  constexpr int kIdleAction = 46;
  static int idle = 0;
  const ui_global_action_fn count = [](void*, void*) -> void* {
    ++idle;
    return nullptr;
  };
  EXPECT_EQ(ui_global_set_action(kIdleAction, nullptr, nullptr, nullptr), -1);
  ASSERT_EQ(ui_global_set_action(kIdleAction, count, nullptr, nullptr), 0) << capture.text();
  _ui_krn_global_call_action(kIdleAction);
  EXPECT_EQ(idle, 1);
  ASSERT_EQ(ui_global_remove_action(kIdleAction, count), 0) << capture.text();
  _ui_krn_global_call_action(kIdleAction);
  EXPECT_EQ(idle, 1);

  const ui_timer_callback never = [](void*, void*) { return 0; };
  // Without graphics the back end keeps no timers.
  ui_timer_t* timer = ui_set_timer(60000, never, nullptr, nullptr);
  if (GetParam() == Mode::windows) {
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(ui_kill_timer(timer), 0);
  } else {
    EXPECT_EQ(timer, nullptr);
  }
  EXPECT_EQ(ui_beep(), 1);
  EXPECT_EQ(ui_message_beep(1), 1);
  EXPECT_EQ(ui_update(), 1);
  EXPECT_EQ(ui_preload_image(""), -1);
  EXPECT_EQ(ui_create_search_path(1, nullptr), -1);
  const std::string said = capture.text();
  for (const char* message : {"No function specified for ui_global_set_action",
                              "No image file specified for ui_preload_image",
                              "NULL directories list specified in ui_create_search_path"})
    EXPECT_NE(said.find(message), std::string::npos) << message << ": " << said;
}

// A working dialog's loop runs until the kernel stops the work.
TEST_P(PublicApiTest, AWorkingDialogRunsUntilStopped) {
  static std::string d;
  d = dialog(6);
  zvt::CaptureStd capture(2);
  const auto stop = [] { _ui_krn_stop_working(_ui_mgr_find_component(d.c_str(), d.c_str())); };
  pubapi_tests::soon(stop);
  EXPECT_EQ(ui_activate_device(d.c_str()), 0);
  const std::string said = capture.text();
  EXPECT_EQ(said.find("not in an event loop"), std::string::npos) << said;
  ui_unmanage_device(d.c_str());
}

// A device made from a resource file tells the dialog notifications, and
// so does its destruction.
TEST_P(PublicApiTest, ADeviceFromAFileIsAnnouncedAndGoes) {
  zvt::TempDir dir;
  dir.write("filed.res", "(Dialog filed (Components (Label lb)) (Resources (.Layout (Grid (Rows 1) (Cols 1) lb))))\n");
  static std::vector<std::string> heard;
  heard.clear();
  const ui_dialog_notify_fn made = [](const char* name, void*) { heard.push_back(std::string("made ") + name); };
  const ui_dialog_notify_fn gone = [](const char* name, void*) { heard.push_back(std::string("gone ") + name); };
  _ui_krn_add_dialog_notifier(0, made, nullptr);
  _ui_krn_add_dialog_notifier(1, gone, nullptr);
  zvt::CaptureStd capture(2);
  const std::string file = dir.file("filed.res");
  EXPECT_EQ(ui_create_device("fd", file.c_str()), 0);
  EXPECT_EQ(ui_destroy_device("fd"), 0);
  EXPECT_EQ(ui_create_device("fd2", dir.file("none.res").c_str()), -1);
  const std::string said = capture.text();
  _ui_krn_remove_dialog_notifier(0, made, nullptr);
  _ui_krn_remove_dialog_notifier(1, gone, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"made fd", "gone fd"})) << said;
  EXPECT_NE(said.find("Failed to create device: fd2, from resource file: "), std::string::npos) << said;
}

// A queued call raised in the middle of a body waits for the body's end:
// a trap with one pending call that notes its delivery.
std::vector<std::string> g_order;

class HeldCalls {
 public:
  HeldCalls() {
    trap t{};
    t.mask = 0x1;
    auto* call = static_cast<thrPendingCall*>(btk_alloc(sizeof(thrPendingCall)));
    *call = thrPendingCall{};
    call->function = [](intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                        intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
      g_order.push_back("delivered");
    };
    t.calls = call;
    g_order.clear();
    EXPECT_TRUE(thr_trap_stack()->traps.Append(t));
  }
  ~HeldCalls() {
    thrTrapStack* s = thr_trap_stack();
    trap* t = s->traps.ElementAt(s->traps.Count() - 1);
    if (t->calls != nullptr) btk_free(t->calls);
    s->traps.RemoveLast();
  }
  HeldCalls(const HeldCalls&) = delete;
  HeldCalls& operator=(const HeldCalls&) = delete;
  std::jmp_buf& context() {
    thrTrapStack* s = thr_trap_stack();
    return s->traps.ElementAt(s->traps.Count() - 1)->context;
  }
  // From inside a body: notes whether delivery is held, then raises.
  static void raise_inside() {
    g_order.push_back(thr_async_calls_enabled() == 0 ? "held" : "not held");
    thr_trap_raise(0x1);
    g_order.push_back("raised");
  }
};

TEST_P(PublicApiTest, AQueuedCallRaisedInABodyRunsAfterIt) {
  HeldCalls calls;
  const ui_dialog_notify_fn made = [](const char*, void*) { HeldCalls::raise_inside(); };
  _ui_krn_add_dialog_notifier(0, made, nullptr);
  zvt::CaptureStd capture(2);
  static const char kText[] = "(Dialog held (Components (Label lb)) (Resources (.Layout (Grid (Rows 1) (Cols 1) lb))))";
  if (setjmp(calls.context()) == 0) {
    ui_create_device_from_string("held", "held.res", kText);
    g_order.push_back("returned");
  } else {
    g_order.push_back("jumped");
  }
  _ui_krn_remove_dialog_notifier(0, made, nullptr);
  devices_.push_back("held");
  // The body made the device and told the notifications before the call ran.
  EXPECT_EQ(g_order, (std::vector<std::string>{"held", "raised", "delivered", "jumped"})) << capture.text();
  EXPECT_NE(_ui_mgr_find_component("held", "held"), DB_HANDLE_ERROR);
  EXPECT_EQ(thr_async_calls_enabled(), 1);
}

// A blocking dialog's activation holds delivery through its loop; calls
// made from its callbacks leave the hold as they found it.
TEST_P(PublicApiTest, ADialogLoopHoldsQueuedCallsUntilItEnds) {
  static std::string d;
  d = dialog(3);
  HeldCalls calls;
  const ui_action_fn inside = [](void*, void*) {
    int x = 0;
    ui_inquire(d.c_str(), "pb", UI_sensitive_Attr, &x, 0);  // a body nested in the loop's hold
    HeldCalls::raise_inside();
    ui_exit_device(d.c_str(), 5);
    g_order.push_back(thr_async_calls_enabled() == 0 ? "still held" : "released");
  };
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_set_action(d.c_str(), "pb", UI_Activate_Action, inside, nullptr, nullptr), 0) << capture.text();
  const auto press = [] { ui_push_action(d.c_str(), "pb", UI_Activate_Action); };
  pubapi_tests::soon(press);
  volatile int result = -2;
  if (setjmp(calls.context()) == 0) {
    result = ui_activate_device(d.c_str());
    g_order.push_back("returned");
  } else {
    g_order.push_back("jumped");
  }
  EXPECT_EQ(g_order, (std::vector<std::string>{"held", "raised", "still held", "delivered", "jumped"}))
      << capture.text();
  EXPECT_EQ(result, -2);  // the delivery left the activation by its trap
  EXPECT_EQ(thr_async_calls_enabled(), 1);
  int managed = 0;
  ui_do_operation(d.c_str(), d.c_str(), UI_dialog_managed_Op, &managed);
  EXPECT_EQ(managed, 1);  // a modal dialog stays up until unmanaged
  ui_unmanage_device(d.c_str());
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, PublicApiTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, PublicApiTest, ::testing::Values(Mode::windows));

}  // namespace

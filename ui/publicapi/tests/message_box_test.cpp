// The message box as its callers see it: the button pressed comes back as
// its bit, the buttons asked for are shown in the table's order, the close
// box answers Cancel, empty texts read "Message", a box opened from a box's
// callback is a numbered dialog of its own, and the default button follows
// the focus.
#include <string>
#include <vector>

#include "pubapi_fixture.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uiresources/trail.h"

using pubapi_tests::Mode;
using pubapi_tests::soon;

namespace {

constexpr const char* kBox = "UI Message Dialog";
const char* const kButtonNames[] = {"abort", "retry", "ignore", "yes", "no", "ok", "confirm", "cancel", "close"};

// What a callback saw of the box while it was up.
struct Seen {
  std::vector<std::string> visible;
  std::u16string title, text;
  std::string default_button;
};
Seen g_seen;

void look(const char* box) {
  g_seen = Seen{};
  for (const char* b : kButtonNames) {
    int visible = 0;
    ui_inquire(box, b, UI_visible_Attr, &visible, 0);
    if (visible != 0) g_seen.visible.push_back(b);
  }
  char16_t* title = nullptr;
  char16_t* text = nullptr;
  char* default_button = nullptr;
  ui_inquire(box, box, UI_label_Attr, &title, UI_default_button_Attr, &default_button, 0);
  ui_inquire(box, "message", UI_label_Attr, &text, 0);
  g_seen.title = title != nullptr ? title : u"";
  g_seen.text = text != nullptr ? text : u"";
  g_seen.default_button = default_button != nullptr ? default_button : "";
  ui_free(UI_label_Attr, &title, UI_default_button_Attr, &default_button, 0);
  ui_free(UI_label_Attr, &text, 0);
}

void press(const char* button) { ui_push_action(kBox, button, UI_Activate_Action); }

class MessageBoxTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(pubapi_tests::start(GetParam())); }
  // The box stays built between calls; it goes with the process's toolkit.
  static void TearDownTestSuite() {
    zvt::CaptureStd quiet(2);
    ui_destroy_device(kBox);
  }
};

TEST_P(MessageBoxTest, ThePressedButtonComesBackAsItsBit) {
  zvt::CaptureStd capture(2);
  // Enter presses the default button.
  soon([] {
    look(kBox);
    ui_global_do_operation(UI_global_press_default_button_Op);
  });
  EXPECT_EQ(ui_message_dialog(UI_MSGBOX_QUESTION, u"Quit", u"Save first?", nullptr,
                              UI_MSGBOX_NO | UI_MSGBOX_CANCEL | UI_MSGBOX_YES, UI_MSGBOX_YES),
            UI_MSGBOX_YES)
      << capture.text();
  EXPECT_EQ(g_seen.visible, (std::vector<std::string>{"yes", "no", "cancel"}));
  EXPECT_EQ(g_seen.title, u"Quit");
  EXPECT_EQ(g_seen.text, u"Save first?");
  EXPECT_EQ(g_seen.default_button, "yes");

  // The same box again with other buttons: the earlier ones are hidden.
  soon([] {
    look(kBox);
    press("retry");
  });
  EXPECT_EQ(ui_message_dialog(UI_MSGBOX_ERROR, u"t", u"x", nullptr, UI_MSGBOX_RETRY | UI_MSGBOX_ABORT, 0),
            UI_MSGBOX_RETRY)
      << capture.text();
  EXPECT_EQ(g_seen.visible, (std::vector<std::string>{"abort", "retry"}));
  EXPECT_EQ(g_seen.default_button, "") << "no default asked for: the one left after the last box";
  int managed = 1;
  ui_do_operation(kBox, kBox, UI_dialog_managed_Op, &managed);
  EXPECT_EQ(managed, 0) << "the box is put away after use";
}

// With Close alone, its button answers Close and the frame answers Cancel.
TEST_P(MessageBoxTest, CloseAloneAndTheCloseBox) {
  zvt::CaptureStd capture(2);
  soon([] { press("close"); });
  EXPECT_EQ(ui_message_dialog(UI_MSGBOX_INFO, u"t", u"x", nullptr, UI_MSGBOX_CLOSE, UI_MSGBOX_CLOSE), UI_MSGBOX_CLOSE)
      << capture.text();
  soon([] { ui_push_action(kBox, kBox, UI_Close_Action); });
  EXPECT_EQ(ui_message_dialog(UI_MSGBOX_INFO, u"t", u"x", nullptr, UI_MSGBOX_CLOSE, 0), UI_MSGBOX_CANCEL)
      << capture.text();
}

// Without a title or a text both read "Message"; without buttons nothing
// could end the box, so it is not shown.
TEST_P(MessageBoxTest, EmptyTextsAndNoButtons) {
  zvt::CaptureStd capture(2);
  soon([] {
    look(kBox);
    press("ok");
  });
  EXPECT_EQ(ui_message_dialog(UI_MSGBOX_WARNING, u"", nullptr, nullptr, UI_MSGBOX_OK, UI_MSGBOX_OK), UI_MSGBOX_OK)
      << capture.text();
  EXPECT_EQ(g_seen.title, u"Message");
  EXPECT_EQ(g_seen.text, u"Message");
  EXPECT_EQ(ui_message_dialog(UI_MSGBOX_WARNING, u"t", u"x", nullptr, 0, 0), -1);
}

// The focus carries the default button with it.
TEST_P(MessageBoxTest, TheDefaultButtonFollowsTheFocus) {
  zvt::CaptureStd capture(2);
  soon([] {
    ui_push_action(kBox, "no", UI_FocusIn_Action);
    soon([] {
      look(kBox);
      ui_global_do_operation(UI_global_press_default_button_Op);
    });
  });
  EXPECT_EQ(ui_message_dialog(UI_MSGBOX_QUESTION, u"t", u"x", nullptr, UI_MSGBOX_YES | UI_MSGBOX_NO, UI_MSGBOX_YES),
            UI_MSGBOX_NO)
      << capture.text();
  EXPECT_EQ(g_seen.default_button, "no");
  // The callback's names are the kernel's own, never freed.
  EXPECT_EQ(capture.text().find("unknown attribute"), std::string::npos) << capture.text();
}

// A box opened from a shown box's callback is "UI Message Dialog 1", goes
// after use and writes nothing to the trail; the outer box goes on.
std::u16string g_trail;
int record_trail(const char16_t* text) {
  g_trail += text;
  return 0;
}

TEST_P(MessageBoxTest, ABoxFromABoxIsNumberedAndUntraced) {
  zvt::CaptureStd capture(2);
  const ui_trail_writer_fn before = _ui_trail_set_output_writer(record_trail);
  const int was = _ui_trail_set_output(1);
  _ui_trail_start_output(u"pubapitest");
  g_trail.clear();
  static int inner = 0;
  static int inner_exists_after = 1;
  inner = 0;
  // The outer box's Abort opens the inner box instead of ending.
  static const ui_action_fn open_inner = [](void*, void*) {
    soon([] {
      look("UI Message Dialog 1");
      ui_push_action("UI Message Dialog 1", "ok", UI_Activate_Action);
    });
    inner = ui_message_dialog(UI_MSGBOX_ERROR, u"inner", u"second", nullptr, UI_MSGBOX_OK, 0);
    ui_global_do_operation(UI_global_component_exist_Op, "UI Message Dialog 1", "UI Message Dialog 1",
                           &inner_exists_after);
    ui_exit_device(kBox, 0x20);
  };
  soon([] {
    ui_set_action(kBox, "abort", UI_Activate_Action, open_inner, nullptr, nullptr);
    press("abort");
  });
  EXPECT_EQ(ui_message_dialog(UI_MSGBOX_INFO, u"outer", u"first\n\nthird\n", nullptr, UI_MSGBOX_ABORT, 0), 0x20)
      << capture.text();
  _ui_trail_set_output(was);
  _ui_trail_set_output_writer(before);
  EXPECT_EQ(inner, UI_MSGBOX_OK);
  EXPECT_EQ(g_seen.title, u"inner");
  EXPECT_EQ(inner_exists_after, 0);
  std::string trail;
  for (char16_t c : g_trail) trail += static_cast<char>(c);
  EXPECT_NE(trail.find("Message Dialog: Info"), std::string::npos) << trail;
  EXPECT_NE(trail.find("              : first\n"), std::string::npos) << trail;
  EXPECT_NE(trail.find("              : \n"), std::string::npos) << trail;
  EXPECT_NE(trail.find("              : third\n"), std::string::npos) << trail;
  EXPECT_EQ(trail.find("Error"), std::string::npos) << trail;
  EXPECT_EQ(trail.find("second"), std::string::npos) << trail;
}

// A box is made under the desktop through the desktop's own operation, as
// an application adds a dialog; the operations' trace shows it.
TEST_P(MessageBoxTest, TheBoxIsAddedThroughTheDesktop) {
  zvt::CaptureStd capture(2);
  static std::string traced;
  static int inner_result = 0;
  traced.clear();
  inner_result = 0;
  static const ui_action_fn open_inner = [](void*, void*) {
    // A new box's default button is its OK.
    soon([] { ui_global_do_operation(UI_global_press_default_button_Op); });
    zvt::CaptureStd inner(2);
    _ui_krn_set_attr_debug(1);
    inner_result = ui_message_dialog(UI_MSGBOX_INFO, u"inner", u"second", nullptr, UI_MSGBOX_OK, 0);
    _ui_krn_set_attr_debug(0);
    traced = inner.text();
    ui_exit_device(kBox, 0x20);
  };
  soon([] {
    ui_set_action(kBox, "abort", UI_Activate_Action, open_inner, nullptr, nullptr);
    press("abort");
  });
  EXPECT_EQ(ui_message_dialog(UI_MSGBOX_INFO, u"outer", u"first", nullptr, UI_MSGBOX_ABORT, 0), 0x20)
      << capture.text();
  EXPECT_EQ(inner_result, UI_MSGBOX_OK);
  EXPECT_NE(traced.find("Execute UI Desktop <UI Desktop@UI Desktop> UI_add_component_Op"), std::string::npos) << traced;
}

// The box runs its loop on an empty action queue: an action queued before
// it waits, untouched, until the box has closed.
TEST_P(MessageBoxTest, ActionsQueuedBeforeTheBoxWaitUntilItCloses) {
  zvt::CaptureStd capture(2);
  static std::vector<std::string> order;
  order.clear();
  ASSERT_EQ(ui_create_device_from_string("mbq", "mbq.res",
                                         "(Dialog mbq (Components (PushButton pb)) (Resources (.Layout (Grid "
                                         "(Rows 1) (Cols 1) pb))))"),
            0)
      << capture.text();
  const ui_action_fn queued = [](void*, void*) { order.push_back("queued"); };
  ASSERT_EQ(ui_set_action("mbq", "pb", UI_Activate_Action, queued, nullptr, nullptr), 0);
  ASSERT_EQ(ui_push_action("mbq", "pb", UI_Activate_Action), 0);
  ASSERT_EQ(_ui_queued_action_count(), 1);
  soon([] {
    order.push_back("box with " + std::to_string(_ui_queued_action_count()) + " queued");
    ui_global_do_operation(UI_global_press_default_button_Op);
  });
  EXPECT_EQ(ui_message_dialog(UI_MSGBOX_INFO, u"Wait", u"Queued", nullptr, UI_MSGBOX_OK, UI_MSGBOX_OK), UI_MSGBOX_OK)
      << capture.text();
  EXPECT_EQ(order, (std::vector<std::string>{"box with 0 queued"}));
  EXPECT_EQ(_ui_queued_action_count(), 1);
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(order, (std::vector<std::string>{"box with 0 queued", "queued"}));
  ui_destroy_device("mbq");
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, MessageBoxTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, MessageBoxTest, ::testing::Values(Mode::windows));

}  // namespace

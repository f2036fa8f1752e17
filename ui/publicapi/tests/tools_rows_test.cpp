// The developer tools run through the real entries once the public layer
// is linked: the "Display String ID" window is made, shown, listed into and
// closed through the rows the layer installs, and the identifier reaches
// the clipboard; the trail file window hides on its Close and comes back.
#include <string>

#include "pubapi_fixture.h"
#include "rtlcore/memmgr.h"
#include "testkit/tempdir.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uiresources/tools.h"
#include "uiresources/trailcoord.h"
#include "uistyles/clipboard.h"

using pubapi_tests::Mode;

namespace {

class ToolsRowsTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(pubapi_tests::start(GetParam())); }
};

TEST_P(ToolsRowsTest, TheStringIdWindowListsAndCopies) {
  zvt::CaptureStd capture(2);
  _ui_trans_show_id_dialog();
  ASSERT_EQ(_ui_trans_id_dialog_shown(), 1);
  // Outside a callback, what the tools retrieve lives in a frame of the
  // test's own.
  ui_global_do_operation(UI_global_push_inquire_frame_Op);
  _ui_trans_show_string_id(u"18104321");
  _ui_trans_show_string_id(u"18104424");
  ui_global_do_operation(UI_global_free_inquire_frame_Op);
  char16_t* listed = nullptr;
  ASSERT_EQ(ui_inquire("id_dialog", "idlist", UI_value_Attr, &listed, 0), 0) << capture.text();
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(std::u16string(listed), u"18104321\n18104424");
  ui_free(UI_value_Attr, &listed, 0);
  char16_t* copied = nullptr;
  ASSERT_EQ(ui_get_clipboard(UI_CLIPBOARD_TEXT, &copied), 0) << capture.text();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(std::u16string(copied), u"18104424");
  freemem(copied);
  // Its Close, bound through the tools' row, hides the window.
  ASSERT_EQ(ui_push_action("id_dialog", "id_dialog", UI_Close_Action), 0);
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(_ui_trans_id_dialog_shown(), 0) << capture.text();
  ui_destroy_device("id_dialog");
}

int mapped(const char* device) {
  int on = -1;
  if (ui_inquire(device, device, UI_mapped_Attr, &on, 0) != 0) return -2;
  return on;
}

// Both ways of closing the trail file window only hide it: the window with
// its text stays and the next showing maps it again.
TEST_P(ToolsRowsTest, TheTrailFileWindowHidesOnCloseAndComesBack) {
  static const char kWindow[] = "ui_singlestep_trail_dlg";
  zvt::TempDir dir{"rows"};
  dir.write("t.txt", "first\nsecond\n");
  ASSERT_EQ(tc_open_input(dir.file("t.txt").c_str()), 1);
  WCHAR* line = nullptr;
  ASSERT_EQ(tc_next_line(&line), 1);
  freemem(line);
  zvt::CaptureStd capture(2);
  ASSERT_EQ(_ui_trail_show_file(), 0);
  ASSERT_EQ(mapped(kWindow), 1) << capture.text();
  struct Close {
    const char* component;
    int action;
  };
  for (const Close& c : {Close{"close_pb", UI_Activate_Action}, Close{kWindow, UI_Close_Action}}) {
    SCOPED_TRACE(c.component);
    ASSERT_EQ(ui_push_action(kWindow, c.component, c.action), 0) << capture.text();
    while (_ui_process_queued_action() != 0) {
    }
    EXPECT_EQ(mapped(kWindow), 0) << capture.text();
    ui_global_do_operation(UI_global_push_inquire_frame_Op);
    char16_t* text = nullptr;
    EXPECT_EQ(ui_retrieve(kWindow, "text_area", UI_value_Attr, &text, 0), 0);
    EXPECT_NE(text != nullptr ? std::u16string(text).find(u"2.  second") : std::u16string::npos,
              std::u16string::npos);
    ui_global_do_operation(UI_global_free_inquire_frame_Op);
    EXPECT_EQ(_ui_trail_show_file(), 0);
    EXPECT_EQ(mapped(kWindow), 1) << capture.text();
  }
  tc_close_input();
  // With the window gone the handler has nothing to hide and still answers 0.
  ASSERT_EQ(ui_destroy_device(kWindow), 0);
  EXPECT_EQ(_ui_singlestep_close_cb(kWindow, "close_pb", UI_Activate_Action, nullptr, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, ToolsRowsTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, ToolsRowsTest, ::testing::Values(Mode::windows));

}  // namespace

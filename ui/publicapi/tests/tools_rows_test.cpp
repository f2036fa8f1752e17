// The developer tools run through the real entries once the public layer
// is linked: the "Display String ID" window is made, shown, listed into and
// closed through the rows the layer installs, and the identifier reaches
// the clipboard.
#include <string>

#include "pubapi_fixture.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uiresources/tools.h"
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

INSTANTIATE_TEST_SUITE_P(NoGraphics, ToolsRowsTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, ToolsRowsTest, ::testing::Values(Mode::windows));

}  // namespace

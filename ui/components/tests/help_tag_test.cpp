// Help tags: a command's, the nearest HelpTag up to the device, or the
// device's resource; the errors of a device without resource.
#include <string>

#include "comp_fixture.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/dialog.h"
#include "uikernel/operations.h"
#include "uiplatform/help.h"
#include "uiresources/commands.h"
#include "uiresources/mgr_devices.h"

namespace comp_tests {
namespace {

constexpr int kHelpTag = 89, kActivateCommandID = 262;

class HelpTagTest : public CompTest {
 protected:
  ui_get_methods_fn dialog_provider() const override { return _ui_dialog_get_methods; }
};

// The tag through the superclass's operation (the row the kernel calls).
std::string tag_of(DBHandle c, int* result = nullptr) {
  char* tag = nullptr;
  const intptr_t words[] = {2105, reinterpret_cast<intptr_t>(&tag), 0};
  ui_arg_cursor args(words);
  const int r = _ui_krn_get_methods(c)->do_operation(c, args.next_int(), &args);
  if (result != nullptr) *result = r;
  std::string out = tag != nullptr ? tag : "(none)";
  if (tag != nullptr) freemem(tag);
  return out;
}

TEST_P(HelpTagTest, TheTagComesFromTheCommandTheNearestHelpTagOrTheDialog) {
  const DBHandle label = add(layout_, "l", "Label");
  ASSERT_NE(label, DB_HANDLE_ERROR);
  // Nothing up to a device made without resource: reported, -1.
  int result = 0;
  std::string tag;
  const std::string err = stderr_of([&] { tag = tag_of(label, &result); });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(tag, "(none)");
  EXPECT_NE(err.find("_ui_help_get_helptag: Failed to get resource name of device"), std::string::npos) << err;
  // The nearest HelpTag wins: the Layout's, then the Label's own.
  ASSERT_EQ(_ui_attr_modify_int(layout_, kHelpTag, "layout.tag"), 0);
  EXPECT_EQ(tag_of(label), "layout.tag");
  ASSERT_EQ(_ui_attr_modify_int(label, kHelpTag, "label.tag"), 0);
  EXPECT_EQ(tag_of(label), "label.tag");
  // A button's command goes before any HelpTag.
  const DBHandle button = add(layout_, "b", "PushButton");
  ASSERT_NE(button, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_attr_modify_int(button, kHelpTag, "button.tag"), 0);
  EXPECT_EQ(tag_of(button), "button.tag");
  uiCmdCommand* open = allocate_command("OpenModel");
  ASSERT_NE(open, nullptr);
  ASSERT_EQ(_ui_attr_modify_value(button, kActivateCommandID, static_cast<void*>(open)), 0);
  EXPECT_EQ(tag_of(button), "OpenModel@CMD");
}

TEST_P(HelpTagTest, ADialogMadeFromAResourceGivesItsResourcesName) {
  DBHandle device = DB_HANDLE_ERROR;
  const std::string err = stderr_of([&] {
    device = _ui_mgr_create_device_from_string("dev", "inline.res",
                                              "(Dialog helped (Components (PushButton go)) (Resources))", 0);
  });
  ASSERT_NE(device, DB_HANDLE_ERROR) << err;
  const DBHandle go = db_subkey_by_name(device, "go");
  ASSERT_NE(go, DB_HANDLE_ERROR);
  int result = -1;
  EXPECT_EQ(tag_of(go, &result), "helped@DLG");
  EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, HelpTagTest, ::testing::Values(Mode{0, false}),
                         [](const ::testing::TestParamInfo<Mode>&) { return std::string("Display0"); });

}  // namespace
}  // namespace comp_tests

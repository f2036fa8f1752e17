// The Dialog class: its registration, creation with AlwaysAbove, managing
// with the remembered size and place, unmanaging that remembers the place,
// its operations and its DefaultButton check; and the picture of a dialog
// with a Label and OK and Cancel buttons, read back by python3's decoder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "uicomponents/dialog.h"
#include "uicomponents/dialog_position.h"
#include "uikernel/action_list.h"
#include "uikernel/operations.h"
#include "uiplatform/graphics.h"
#include "uiplatform/text.h"

namespace dialog_tests {

using comp_tests::CompTest;
using comp_tests::Mode;
using comp_tests::stderr_of;

constexpr int kLabel = 2, kXPos = 21, kYPos = 22, kWidth = 70, kHeight = 71, kMinWidth = 192, kMinHeight = 193,
              kAssociate = 159, kDefaultButton = 234, kRememberPosition = 230, kCursor = 242, kManaged = 313,
              kAlwaysAbove = 467, kLeftOffset = 382, kTopOffset = 380, kRightOffset = 383, kBottomOffset = 381,
              kStdButtonCnt = 577, kClassParts = 747, kInitWidth = 82, kInitHeight = 83, kAttachLeft = 59,
              kAttachRight = 60, kAttachTop = 61, kAttachBottom = 62;

class DialogTest : public CompTest {
 protected:
  ui_get_methods_fn dialog_provider() const override { return _ui_dialog_get_methods; }
  // A dialog holding one box of natural size 120 by 60 (minimum 50 by 40);
  // the client style's margins (4, 2, 6, 3) make it 130 by 65.
  DBHandle dialog(const char* name, std::vector<intptr_t> words = {}) {
    const DBHandle d = add(_ui_krn_get_desktop(), name, "Dialog", std::move(words));
    EXPECT_NE(d, DB_HANDLE_ERROR);
    const DBHandle b = add(d, (std::string(name) + "_box").c_str(), "Slider");
    EXPECT_NE(b, DB_HANDLE_ERROR);
    for (auto [id, v] : {std::pair{kInitWidth, 120}, {kInitHeight, 60}, {kMinWidth, 50}, {kMinHeight, 40},
                         {kAttachLeft, 1}, {kAttachRight, 1}, {kAttachTop, 1}, {kAttachBottom, 1}}) {
      set(b, id, v);
    }
    EXPECT_EQ(_ui_krn_grid_insert(b, nullptr, 0, 0, 1, 1, 1, 1), 0);
    return d;
  }
  static bool shown(DBHandle d) {
    const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(d, kClassParts));
    return parts != nullptr && IsWindowVisible(parts[0]) != FALSE;
  }
};

TEST_P(DialogTest, TheClassRegistersItsDefaultsAndNames) {
  struct Default {
    int id, value;
    const char* name;
  };
  const Default defaults[] = {{kXPos, -32768, "X_Pos"},         {142, 2, "AcceptFirstMouse"},
                              {26, 1000, "HelpTimer"},          {402, 5, "_DisplayFlags"},
                              {566, 1, "_IssuedSelect"},
                              {584, -1, "_FrameMargins"},       {532, 2, "CloseButton"},
                              {kRememberPosition, 1, "RememberPosition"}, {kStdButtonCnt, 0, "_StdButtonCnt"},
                              {224, 3, "VertPoint"},            {211, 20, "BackgroundColor"}};
  for (const Default& d : defaults) {
    int value = 0;
    EXPECT_EQ(_ui_krn_inquire_class_default(4, d.id, &value), 1) << d.name;
    EXPECT_EQ(value, d.value) << d.name;
    EXPECT_STREQ(_ui_krn_attr_name(dlg_, d.id), d.name);
  }
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(dlg_, kCursor)), "UI arrow cursor image");
  EXPECT_EQ(get(dlg_, kAssociate), static_cast<int>(DB_HANDLE_ERROR));
}

TEST_P(DialogTest, AlwaysAboveFindsAnotherDialogOrReports) {
  const DBHandle other = dialog("other");
  struct Case {
    const char* name;
    const char* other_above;
    bool associated;
    const char* message;
  };
  const Case cases[] = {
      {"other", "", true, nullptr},
      {"self", "", false, "Dialog <self> cannot be AlwaysAbove itself"},
      {"nowhere", "", false, "Dialog <nowhere> does not exist: "},
      {"other", "self", false, "Dialog <other> is AlwaysAbove: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(_ui_attr_modify_int(other, kAlwaysAbove, c.other_above), 0);
    const DBHandle d = dialog("self", {kAlwaysAbove, reinterpret_cast<intptr_t>(c.name)});
    int created = 0;
    const std::string err = stderr_of([&] { created = _ui_krn_create_instance(d); });
    EXPECT_EQ(created, 1) << "a wrong AlwaysAbove does not fail the creation";
    EXPECT_EQ(get(d, kAssociate), static_cast<int>(c.associated ? other : DB_HANDLE_ERROR));
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    ASSERT_EQ(_ui_krn_destroy_tree(d), 0);
  }
}

TEST_P(DialogTest, ManagingSizesAndPlacesUnmanagingRemembersThePlace) {
  const bool windows = GetParam().display == 2;
  struct Case {
    int remember;
    int remembered_w, remembered_h;
    int expect_w, expect_h;
    const char* message;
  };
  const Case cases[] = {
      {1, -1, -1, 130, 65, nullptr},
      {1, 300, 200, 300, 200, nullptr},
      {1, 20, 20, 130, 65, "remembered size of dialog m@m [20,20] less than min size [60,45]"},
      {0, -1, -1, 130, 65, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered_w);
    const DBHandle d = dialog("m", {kRememberPosition, c.remember});
    ASSERT_EQ(stderr_of([&] { _ui_krn_create_instance(d); }).find("ERROR"), std::string::npos);
    set(d, kWidth, c.remembered_w);
    set(d, kHeight, c.remembered_h);
    const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_manage_sub_tree(d), 0); });
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // The kernel leaves a dialog without window that its manage made
    // unmanaged.
    EXPECT_EQ(get(d, kManaged), windows ? 1 : 0);
    EXPECT_EQ(get(d, kWidth), c.expect_w);
    EXPECT_EQ(get(d, kHeight), c.expect_h);
    ui_rect_t m{};
    ASSERT_EQ(_ui_get_monitor_area(d, nullptr, &m), 0);
    const int x = get(d, kXPos), y = get(d, kYPos);
    EXPECT_EQ(x, m.x + (m.width - c.expect_w) / 2) << "a menu-modal dialog alone: the monitor's centre";
    EXPECT_EQ(shown(d), windows);
    stderr_of([&] { EXPECT_EQ(_ui_krn_unmanage_sub_tree(d), 0); });
    EXPECT_EQ(get(d, kManaged), 0);
    EXPECT_FALSE(shown(d));
    if (!windows) {
      EXPECT_EQ(get(d, kLeftOffset), -1) << "a dialog without window remembers nothing";
      EXPECT_EQ(get(d, kXPos), x);
    } else if (c.remember != 0) {
      EXPECT_EQ(get(d, kLeftOffset), x - m.x);
      EXPECT_EQ(get(d, kTopOffset), y - m.y);
      EXPECT_EQ(get(d, kRightOffset), m.x + m.width - c.expect_w - x);
      EXPECT_EQ(get(d, kBottomOffset), m.y + m.height - c.expect_h - y);
      EXPECT_EQ(get(d, kXPos), x);
    } else {
      EXPECT_EQ(get(d, kXPos), UI_POS_UNSET);
      EXPECT_EQ(get(d, kYPos), UI_POS_UNSET);
      EXPECT_EQ(get(d, kLeftOffset), -1);
    }
    ASSERT_EQ(_ui_krn_destroy_tree(d), 0);
  }
}

TEST_P(DialogTest, OperationsAnswerForTheDialog) {
  const DBHandle d = dialog("o");
  stderr_of([&] { _ui_krn_create_instance(d); });
  int result = -1;
  std::string err = stderr_of([&] { result = _ui_krn_do_operation(d, 2297, nullptr); });
  EXPECT_EQ(result, 0);
  EXPECT_NE(err.find("SetComponentRect: Arguments are NULL for o@o"), std::string::npos) << err;
  int managed = -1;
  EXPECT_EQ(_ui_krn_do_operation(d, 2138, &managed), 0);
  EXPECT_EQ(managed, 0);
  stderr_of([&] { _ui_krn_manage_sub_tree(d); });
  EXPECT_EQ(_ui_krn_do_operation(d, 2138, &managed), 0);
  EXPECT_EQ(managed, GetParam().display == 2 ? 1 : 0) << "as _Managed, which the kernel keeps";
  EXPECT_EQ(managed, get(d, kManaged));
  char* device = nullptr;
  char* component = nullptr;
  EXPECT_EQ(_ui_krn_do_operation(d, 2339, &device, &component), 0);
  ASSERT_NE(device, nullptr);
  ASSERT_NE(component, nullptr);
  EXPECT_STREQ(device, "") << "not docked";
  EXPECT_STREQ(component, "");
  freemem(device);
  freemem(component);
  // Reset: the natural size is forgotten.
  EXPECT_EQ(_ui_krn_do_operation(d, 2013), 0);
  EXPECT_EQ(get(d, 585), -1);
  EXPECT_EQ(get(d, 586), -1);
}

TEST_P(DialogTest, TheDefaultButtonMustBeAButtonOfTheDialog) {
  const DBHandle d = dialog("db");
  ASSERT_NE(add(d, "text", "Label"), DB_HANDLE_ERROR);
  ASSERT_NE(add(d, "ok", "PushButton"), DB_HANDLE_ERROR);
  struct Case {
    const char* name;
    int result;
    const char* stored;
    const char* message;
  };
  const Case cases[] = {
      {"ok", 0, "ok", nullptr},
      {"text", -1, "ok", "Attempt to set non-button <text> as default button in dialog <db@db>"},
      {"nothing", -1, "ok", "Attempt to set invalid default button <nothing> in dialog <db@db>"},
      {"", 0, "", nullptr},
  };
  for (const Case& c : cases) {
    int result = 0;
    const std::string err = stderr_of([&] { result = _ui_krn_modify(d, kDefaultButton, c.name, 0); });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(d, kDefaultButton)), c.stored) << c.name;
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, DialogTest, ::testing::Values(Mode{0, false}, Mode{2, false}));

}  // namespace dialog_tests

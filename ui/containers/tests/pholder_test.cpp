// The PHolder as the started toolkit makes it: attributes written on it wait
// in ".values", FileName and ResName together put a component of a second
// resource file (found on the dialog's search path) in its place, a missing
// resource leaves it standing, and it takes no room.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/capture.h"
#include "testkit/tempdir.h"
#include "testkit/ui_started.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/respath.h"

namespace {

using Mode = zvt::UiMode;

class PHolderTest : public ::testing::TestWithParam<Mode>, public zvt::UiDialogs {
 public:
  void SetUp() override {
    zvt::start_toolkit(GetParam(), "pholdertest");
    if (HasFatalFailure()) return;
    static int path = -1;
    if (path < 0) {
      // The second resource lives in a folder of the dialog's own search path.
      dir().write("app/text/resource/parts.res",
                  "(Layout panel (Components (PushButton go)) (Resources (go.Label \"Go\")"
                  " (.Layout (Grid (Rows 1) (Cols 1) go))))");
      const std::string app = dir().file("app");
      const char* folders[] = {app.c_str()};
      // The toolkit makes its table of search paths on the first need.
      if (_ui_search_path_count() == 0) {
        ASSERT_EQ(_ui_search_path_init(), 0);
      }
      path = _ui_create_search_path(1, folders);
      ASSERT_GT(path, 0);
    }
    path_ = path;
  }
  void TearDown() override {
    zvt::CaptureStd capture(2);
    for (DBHandle d : made_) {
      if (db_key_is_valid(d) == 0) continue;
      _ui_mgr_unmanage(db_key_name(d));
      _ui_krn_destroy_tree(d);
    }
    zvt::pump();
  }

  static zvt::TempDir& dir() {
    static zvt::TempDir d{"pholder"};
    return d;
  }

  /// A managed dialog with a button, a placeholder "ph" and the resources
  /// given; the placeholder.
  DBHandle holder(const std::string& resources = "", std::string* messages = nullptr) {
    static int count = 0;
    const std::string name = "ph" + std::to_string(++count);
    const std::string text = "(Dialog " + name +
                             " (Components (PushButton first) (PHolder ph)) (Resources (first.Label \"1\")"
                             " (.Layout (Grid (Rows 1) (Cols 1 1) first ph)) " + resources + "))";
    zvt::CaptureStd capture(2);
    const DBHandle d = _ui_mgr_create_device_from_string(name.c_str(), (name + ".res").c_str(), text.c_str(), path_);
    if (d != DB_HANDLE_ERROR) {
      made_.push_back(d);
      _ui_mgr_manage(name.c_str());
      zvt::pump();
    }
    if (messages != nullptr) *messages = capture.text();
    return d != DB_HANDLE_ERROR ? find(d, "ph") : DB_HANDLE_ERROR;
  }
  static std::string set_text(DBHandle c, int id, const char* text) {
    return modify(c, id, reinterpret_cast<intptr_t>(text));
  }
  /// The value ".values" keeps for id, or "none".
  static std::string kept(DBHandle c, int id) {
    const DBHandle values = db_subkey_by_name(c, ".values");
    if (values == DB_HANDLE_ERROR || db_value_by_name(values, id) == DB_HANDLE_ERROR) return "none";
    const DBHandle v = db_value_by_name(values, id);
    int code = 0, size = 0, count = 0;
    db_value_info_tsc(v, &code, &size, &count);
    if ((code & 0xFF) == 3) {
      const char* text = nullptr;
      db_retrieve_value(v, &text);
      return std::string("'") + (text != nullptr ? text : "") + "'";
    }
    if ((code & 0xFF) == 4) {
      const char16_t* text = nullptr;
      db_retrieve_value(v, &text);
      std::string narrow;
      for (const char16_t* p = text; p != nullptr && *p != 0; ++p) narrow += static_cast<char>(*p);
      return "'" + narrow + "'";
    }
    int out = 0;
    db_retrieve_value(v, &out);
    return std::to_string(out);
  }

 protected:
  int path_ = 0;
  std::vector<DBHandle> made_;
};

TEST_P(PHolderTest, WrittenAttributesWaitInValuesAndThePlaceholderStaysHidden) {
  const DBHandle ph = holder();
  ASSERT_NE(ph, DB_HANDLE_ERROR);
  ASSERT_STREQ(_ui_krn_get_type_name(ph), "PHolder");
  struct Case {
    int id;
    intptr_t value;
    const char* kept;
  };
  // The placeholder holds Visible 0 already: the write still reaches ".values".
  const Case cases[] = {{UI_visible_Attr, 0, "0"},     {UI_visible_Attr, 1, "1"},     {UI_mapped_Attr, 1, "1"},
                        {UI_top_offset_Attr, 7, "7"}, {UI_top_offset_Attr, 9, "9"}, {UI_top_offset_Attr, 9, "9"}};
  for (const Case& c : cases) {
    EXPECT_EQ(modify(ph, c.id, c.value), "") << c.id;
    EXPECT_EQ(kept(ph, c.id), c.kept) << c.id;
  }
  EXPECT_EQ(_ui_attr_retrieve_int(ph, UI_visible_Attr), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(ph, UI_mapped_Attr), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(ph, UI_top_offset_Attr), -1);
  EXPECT_EQ(modify(ph, UI_auto_copy_Attr, 1), "");
  EXPECT_EQ(_ui_attr_retrieve_int(ph, UI_auto_copy_Attr), 1) << "AutoCopy stays on the placeholder";
  EXPECT_EQ(kept(ph, UI_auto_copy_Attr), "none");
}

TEST_P(PHolderTest, ItTakesNoRoom) {
  const DBHandle ph = holder();
  ASSERT_NE(ph, DB_HANDLE_ERROR);
  int size[2] = {-1, -1}, minimum[2] = {-1, -1};
  ASSERT_EQ(_ui_krn_get_size(ph, size, minimum), 0);
  EXPECT_EQ(size[0], 0);
  EXPECT_EQ(size[1], 0);
  EXPECT_EQ(minimum[0], 0);
  EXPECT_EQ(minimum[1], 0);
}

TEST_P(PHolderTest, FileNameAloneFixesNothingResNameAfterwardsDoes) {
  const DBHandle ph = holder();
  ASSERT_NE(ph, DB_HANDLE_ERROR);
  const DBHandle d = _ui_krn_get_device(ph);
  EXPECT_EQ(modify(ph, UI_visible_Attr, 1), "");
  EXPECT_EQ(set_text(ph, UI_file_name_Attr, "parts"), "");
  EXPECT_EQ(find(d, "ph"), ph);
  EXPECT_STREQ(_ui_krn_get_type_name(ph), "PHolder");
  EXPECT_EQ(find(d, "go"), DB_HANDLE_ERROR);
  const std::string messages = set_text(ph, UI_res_name_Attr, "panel");
  // Nothing fails on the way, the placeholder's own end included.
  EXPECT_EQ(messages.find("ERROR"), std::string::npos) << messages;
  EXPECT_EQ(db_key_is_valid(ph), 0) << "the placeholder is gone";
  const DBHandle panel = find(d, "ph");
  ASSERT_NE(panel, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_get_class_id(panel), UI_Layout_Class);
  const DBHandle go = find(panel, "go");
  ASSERT_NE(go, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_attr_retrieve_int(panel, UI_visible_Attr), 1) << "the kept Visible reaches the new component";
  // Its parent is managed: so is the new component, and with windows it is made.
  EXPECT_EQ(_ui_krn_is_managed(panel), 1);
  EXPECT_EQ(_ui_krn_is_managed(go), 1);
  EXPECT_EQ(_ui_krn_is_realized(go), GetParam() == Mode::none ? 0 : 1);
}

TEST_P(PHolderTest, AMissingResourceIsReportedAndThePlaceholderStays) {
  struct Case {
    const char* file;
    const char* layout;
  };
  const Case cases[] = {{"nofile", "panel"}, {"parts", "nolayout"}};
  for (const Case& c : cases) {
    const DBHandle ph = holder();
    ASSERT_NE(ph, DB_HANDLE_ERROR);
    const std::string path = _ui_msg_component_path(ph);
    EXPECT_EQ(set_text(ph, UI_res_name_Attr, c.layout), "");
    const std::string messages = set_text(ph, UI_file_name_Attr, c.file);
    const std::string expected =
        std::string("Failed to fix up placeholder resource '") + c.file + "' on component '" + path + "'";
    EXPECT_NE(messages.find(expected), std::string::npos) << messages;
    ASSERT_EQ(db_key_is_valid(ph), 1);
    EXPECT_STREQ(_ui_krn_get_type_name(ph), "PHolder");
    EXPECT_EQ(find(_ui_krn_get_device(ph), "ph"), ph);
  }
}

TEST_P(PHolderTest, WhatItWasMadeWithWaitsInValues) {
  const DBHandle ph = holder();
  ASSERT_NE(ph, DB_HANDLE_ERROR);
  const DBHandle d = _ui_krn_get_device(ph);
  // Label is not the placeholder's own: it waits in ".values" with the rest.
  DBHandle made = DB_HANDLE_ERROR;
  zvt::CaptureStd capture(2);
  made = _ui_krn_add_component(d, "later", "PHolder", UI_label_Attr, u"Page", UI_bottom_offset_Attr, 4, 0);
  const std::string messages = capture.text();
  ASSERT_NE(made, DB_HANDLE_ERROR) << messages;
  EXPECT_EQ(kept(made, UI_label_Attr), "'Page'");
  EXPECT_EQ(kept(made, UI_bottom_offset_Attr), "4");
  EXPECT_EQ(kept(made, UI_file_name_Attr), "none");
  // A copy keeps them too.
  DBHandle copy = DB_HANDLE_ERROR;
  {
    zvt::CaptureStd quiet(2);
    copy = _ui_krn_copy_instance(d, "copy", made);
  }
  ASSERT_NE(copy, DB_HANDLE_ERROR);
  EXPECT_EQ(kept(copy, UI_label_Attr), "'Page'");
  EXPECT_EQ(kept(copy, UI_bottom_offset_Attr), "4");
  // Named at once, it is replaced at once and the new component takes them.
  made = _ui_krn_add_component(d, "now", "PHolder", UI_file_name_Attr, "parts", UI_res_name_Attr, "panel",
                               UI_bottom_offset_Attr, 5, 0);
  ASSERT_NE(made, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_get_class_id(made), UI_Layout_Class);
  EXPECT_EQ(_ui_attr_retrieve_int(made, UI_bottom_offset_Attr), 5);
}

TEST_P(PHolderTest, WhatItsResourceGivesItReachesTheComponentInItsPlace) {
  // Unnamed, it keeps what the resource gave, and only that: the class's
  // defaults would hide and detach the component that comes.
  std::string messages;
  const DBHandle ph = holder("(ph.Visible 1) (ph.TopOffset 7) (ph.LeftOffset 3)", &messages);
  ASSERT_NE(ph, DB_HANDLE_ERROR) << messages;
  EXPECT_STREQ(_ui_krn_get_type_name(ph), "PHolder");
  struct Case {
    int id;
    const char* kept;
  } const cases[] = {{UI_visible_Attr, "1"},          {UI_top_offset_Attr, "7"},  {UI_left_offset_Attr, "3"},
                     {UI_bottom_offset_Attr, "none"}, {UI_mapped_Attr, "none"},   {UI_attach_left_Attr, "none"},
                     {UI_file_name_Attr, "none"}};
  for (const Case& c : cases) EXPECT_EQ(kept(ph, c.id), c.kept) << c.id;
  const DBHandle d = _ui_krn_get_device(ph);
  EXPECT_EQ(set_text(ph, UI_file_name_Attr, "parts"), "");
  messages = set_text(ph, UI_res_name_Attr, "panel");
  EXPECT_EQ(messages.find("ERROR"), std::string::npos) << messages;
  const DBHandle later = find(d, "ph");
  ASSERT_NE(later, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_get_class_id(later), UI_Layout_Class);
  EXPECT_EQ(_ui_attr_retrieve_int(later, UI_top_offset_Attr), 7);
  EXPECT_EQ(_ui_attr_retrieve_int(later, UI_left_offset_Attr), 3);
  // Named in the resource, it is replaced as the dialog is made; Visible,
  // left to the class's default, stays the new component's own.
  const DBHandle now = holder("(ph.TopOffset 5) (ph.FileName \"parts\") (ph.ResName \"panel\")", &messages);
  ASSERT_NE(now, DB_HANDLE_ERROR) << messages;
  EXPECT_EQ(_ui_krn_get_class_id(now), UI_Layout_Class);
  EXPECT_EQ(_ui_attr_retrieve_int(now, UI_top_offset_Attr), 5);
  EXPECT_EQ(_ui_attr_retrieve_int(now, UI_visible_Attr), 1);
  EXPECT_EQ(_ui_krn_is_managed(now), 1);
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, PHolderTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, PHolderTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, PHolderTest, ::testing::Values(Mode::views));

}  // namespace

// What every class shares: labels completed from names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attr/genclass_internal.h"
#include "uik_component.h"
#include "uikernel/genclass.h"

namespace {

class GenclassLabels : public UikComponentTest {
 protected:
  void SetUp() override {
    UikComponentTest::SetUp();
    const char* names[] = {"one", "two", "", "four"};
    ASSERT_EQ(_ui_attr_modify(comp_, kAtNames, names, 4), 0);
  }
};

TEST_F(GenclassLabels, NullLabelsTakeTheirNames) {
  const char16_t* labels[] = {u"Eins", nullptr, nullptr, u"", nullptr};
  struct Row {
    int count;
    std::vector<std::u16string> want;  // empty: refused
  } const rows[] = {
      {1, {u"Eins"}},
      {4, {u"Eins", u"two", u"", u""}},
      {5, {}},
  };
  for (const Row& row : rows) {
    char16_t** made = nullptr;
    const std::string err = uik_stderr_of([&] { made = _ui_labels_from_names(comp_, labels, row.count); });
    if (row.want.empty()) {
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-ERROR, _ui_labels_from_names - failed to inquire UI_names_Attr of "
                     "component: comp@dev\n");
      continue;
    }
    ASSERT_NE(made, nullptr) << row.count;
    EXPECT_EQ(err, "");
    for (int i = 0; i < row.count; ++i) EXPECT_EQ(std::u16string(made[i]), row.want[i]) << i;
    EXPECT_EQ(_ui_attr_free(kAtLabels, static_cast<void*>(&made), row.count), 0);
  }
  // Without any labels every element comes from Names.
  char16_t** all = _ui_labels_from_names(comp_, nullptr, 2);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(std::u16string(all[0]), u"one");
  EXPECT_EQ(std::u16string(all[1]), u"two");
  EXPECT_EQ(_ui_attr_free(kAtLabels, static_cast<void*>(&all), 2), 0);
}

}  // namespace

// The help-text columns default is settled on first use: each case settles
// it anew and leaves it unsettled.
int uik_help_setting_forty(int setting) { return setting == 546 ? 40 : 0; }

struct HelpColumnsRow {
  const char* option;
  int want;
};

void uik_expect_help_columns(const HelpColumnsRow& row) {
  UikMsgScope messages({{"UI_HELP_TEXT_COLUMNS", row.option}});
  ui_platform_upcalls fake = ui_platform_upcalls_current();
  fake._ui_get_help_setting = uik_help_setting_forty;
  const ui_platform_upcalls saved = ui_platform_upcalls_install(fake);
  _ui_genclass_forget_help_text_columns();
  EXPECT_EQ(_ui_genclass_help_text_columns(), row.want);
  _ui_genclass_forget_help_text_columns();
  ui_platform_upcalls_install(saved);
}

TEST(GenclassHelpColumns, APositiveOptionWins) { uik_expect_help_columns({"72", 72}); }

TEST(GenclassHelpColumns, OtherwiseThePlatformsSetting) { uik_expect_help_columns({"-3", 40}); }

// The toolkit module's interface object, as the program binds it: its
// operations reach the toolkit's own public calls. The toolkit starts
// without graphics, once per process.
#include <gtest/gtest.h>

#include <string>

#include "launcher/qsv_ui_binding.h"
#include "testkit/capture.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/main_thread.h"
#include "uipublicapi/ui.h"

namespace {

constexpr const char* kEditor = "UI Appearance Dialog";
std::u16string g_title;

// Run by the editor's loop: notes its title, then cancels it.
void cancel_editor(void*, void*) {
  char16_t* label = nullptr;
  ui_inquire(kEditor, kEditor, UI_label_Attr, &label, 0);
  g_title = label != nullptr ? label : u"(none)";
  if (label != nullptr) ui_free(UI_label_Attr, &label, 0);
  ui_push_action(kEditor, "cancel", UI_Activate_Action);
}

TEST(UiModule, TheSchemeEditorIsTheToolkits) {
  qsvUiToolkit* ui = qsvUiModuleToolkit();
  ASSERT_NE(ui, nullptr);
  std::string args[] = {"zelvo", "-nographics"};
  char* argv[] = {args[0].data(), args[1].data(), nullptr};
  int argc = 2;
  zvt::CaptureStd quiet(2);
  ASSERT_EQ(ui->ui_initialize(&argc, argv, "Zelvo", "zelvo"), 0) << quiet.text();
  main_thread_add_callback(cancel_editor, nullptr, nullptr);
  EXPECT_EQ(ui->ui_appearance_dialog(u"Schemes"), 0) << "cancelled at once: no other scheme" << quiet.text();
  EXPECT_EQ(g_title, u"Schemes") << "the toolkit's editor was up";
}

}  // namespace

// The windowless display mode chosen by the UI_WINDOWLESS option at the
// toolkit's start (a process of its own): a Dialog with a Label and a
// PushButton becomes a window object hosting their views, and a click on
// the button's view through the toolkit's event processing activates it,
// resting the pointer on the Label shows its help popup, and the button
// moved to another dialog takes its view along.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "uikernel/action_list.h"
#include "uikernel/appl_modify.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/help.h"
#include "uiplatform/redraw.h"
#include "uiplatform/services.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "started_toolkit.h"

namespace comp_windowless {

constexpr int kLabel = 2, kXPos = 21, kYPos = 22, kDialogStyle = 16, kManaged = 313, kClassParts = 747;
constexpr int kActivate = 4, kHelpText = 25;

const char* windowless_options(const char* name) {
  const std::string n = name;
  if (n == "UI_WINDOWLESS") return "T";
  return n == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
}

using started_toolkit::add;
using started_toolkit::pump;

ui_view_t* view_of(DBHandle c) {
  auto** parts = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(c, kClassParts));
  return parts != nullptr ? parts[0] : nullptr;
}

int g_activated = 0;
std::vector<std::string> g_hooked;

// The pointer moved to the middle of a component's view.
void point_at(ui_view_t* v, HWND window) {
  int x = v->base.width / 2, y = v->base.height / 2;
  _ui_view_translate(nullptr, v, &x, &y);
  POINT p{x, y};
  ClientToScreen(window, &p);
  plat::inject_mouse_move(p.x, p.y);
  pump();
}

TEST(ComponentsWindowless, TheOptionMakesDialogsWindowObjectsOfViews) {
  zvt::pin_plain_fonts();
  plat::use_virtual_clock(true);
  ui_platform_upcalls options{};
  options._ui_getenv_hidden = windowless_options;
  const ui_platform_upcalls saved = ui_platform_upcalls_install(options);
  std::string prog = "prog";
  char* argv[] = {prog.data(), nullptr};
  int argc = 1;
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_initialize(&argc, argv, "Test", "cwtest"), 0) << capture.text();
    ASSERT_EQ(_ui_open_application("Test", "cwtest"), 0) << capture.text();
  }
  ASSERT_EQ(_ui_sysdep_index(), 4);

  const DBHandle d = add(_ui_krn_get_desktop(), "dlg", "Dialog", {kXPos, 200, kYPos, 150, kDialogStyle, 1});
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle label = add(d, "name", "Label",
                             {kLabel, reinterpret_cast<intptr_t>(u"Name"), kHelpText,
                              reinterpret_cast<intptr_t>(u"The name")});
  const DBHandle button = add(d, "go", "PushButton", {kLabel, reinterpret_cast<intptr_t>(u"Go")});
  ASSERT_NE(label, DB_HANDLE_ERROR);
  ASSERT_NE(button, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_grid_insert(label, nullptr, 0, 0, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_krn_grid_insert(button, nullptr, 0, 1, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_krn_set_action_callback(button, kActivate, [](void*, void*) { ++g_activated; }, nullptr, nullptr),
            0);
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_krn_create_instance(d), 1) << capture.text();
    ASSERT_EQ(_ui_krn_manage_sub_tree(d), 0) << capture.text();
  }
  _ui_attr_modify_int(d, kManaged, reinterpret_cast<const void*>(intptr_t{1}));
  pump();

  // The dialog: a view hosted by a shown window object; its components'
  // views lie inside it.
  ui_view_t* root = view_of(d);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->host, nullptr);
  const HWND window = root->host->window;
  ASSERT_NE(window, nullptr);
  EXPECT_NE(IsWindowVisible(window), FALSE);
  ui_view_t* v = view_of(button);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(_ui_view_root_host(v), root->host);
  ASSERT_NE(view_of(label), nullptr);
  EXPECT_EQ(_ui_view_root_host(view_of(label)), root->host);
  EXPECT_GT(v->base.width, 0);

  // A click in the middle of the button's view.
  point_at(v, window);
  plat::inject_button(VK_LBUTTON, true);
  pump();
  plat::inject_button(VK_LBUTTON, false);
  pump();
  EXPECT_EQ(g_activated, 1);

  // Resting on the Label shows its help popup, a window object of its own;
  // the help text hook hears the text; moving on to the button hides it.
  _ui_set_help_lookup_hook([](const char* text, void*) {
    g_hooked.emplace_back(text);
    return 0;
  });
  point_at(view_of(label), window);
  EXPECT_EQ(g_hooked, std::vector<std::string>{"The name"});
  const ui_winobj_t* popup = _ui_help_view_host();
  ASSERT_NE(popup, nullptr);
  plat::advance_clock(999);
  pump();
  EXPECT_NE(popup->hidden, 0);
  plat::advance_clock(1);
  pump();
  EXPECT_EQ(popup->hidden, 0);
  EXPECT_NE(IsWindowVisible(popup->window), FALSE);
  point_at(v, window);
  EXPECT_NE(popup->hidden, 0);
  EXPECT_EQ(g_hooked.back(), "");
  _ui_set_help_lookup_hook(nullptr);

  // The button moved to another shown dialog: its view goes along.
  const DBHandle other = add(_ui_krn_get_desktop(), "other", "Dialog", {kXPos, 400, kYPos, 150, kDialogStyle, 1});
  ASSERT_NE(other, DB_HANDLE_ERROR);
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_krn_create_instance(other), 1) << capture.text();
    ASSERT_EQ(_ui_krn_manage_sub_tree(other), 0) << capture.text();
  }
  _ui_attr_modify_int(other, kManaged, reinterpret_cast<const void*>(intptr_t{1}));
  pump();
  ASSERT_NE(view_of(other), nullptr);
  ASSERT_EQ(_ui_krn_reparent(button, other), 0);
  EXPECT_EQ(view_of(button), v);
  EXPECT_EQ(_ui_view_root_host(v), view_of(other)->host);
  // Redrawing every window (as the end of a trail does) asks the windowless
  // dialogs for their windows too.
  _ui_redraw_all_windows();
  ASSERT_EQ(_ui_krn_destroy_tree(other), 0);

  ASSERT_EQ(_ui_krn_destroy_tree(d), 0);
  EXPECT_EQ(IsWindow(window), FALSE);
  pump();
  {
    zvt::CaptureStd capture(2);
    _ui_terminate();
  }
  EXPECT_EQ(_ui_help_view_host(), nullptr) << "the end removes the popup";
  ui_platform_upcalls_install(saved);
  plat::use_virtual_clock(false);
}

}  // namespace comp_windowless

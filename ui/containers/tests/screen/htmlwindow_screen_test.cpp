// The HTMLWindow as a person sees it: the toolkit starts as a program
// starts it (its start installs the layers' rows, the HTML painting among
// them), a dialog shows a document taller and wider than the window with a
// found word selected and a link inside a sunken edge, on an Xvfb server of the test's own,
// with windows or, in a second run, windowless views; judged from the
// server's pixels (kept as PNGs beside the output).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "htmlwindow_internal.h"
#include "plat/metrics.h"
#include "plat/window.h"
#include "mode_screen.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/colors.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace {

// Whether colour shows anywhere in r of the shot (screen coordinates).
bool shows(const zvt::ScreenShot& s, const RECT& r, uint32_t colour) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (s.pixel(x, y) == colour) return true;
  return false;
}

void html_on_screen(bool views) {
  start_in_mode(views, "uicontainers_html_screen_tests", "ZvHtml", "zvhtml");
  if (!started_in_mode()) return;
  std::string doc = "<a href=\\\"#end\\\" title=\\\"Go to the end\\\">follow this link</a><pre>";
  doc += std::string(90, 'w') + "</pre>";
  for (int i = 0; i < 20; ++i) doc += "<p>line " + std::to_string(i) + " of the text</p>";
  doc += "<p><a name=\\\"end\\\">needle</a></p>";
  const std::string text = "(Dialog html (Components (HTMLWindow h)) (Resources (.Label \"Html\")"
                           " (.X_Pos 100) (.Y_Pos 100) (h.Width 260) (h.Height 180) (h.String \"" +
                           doc + "\") (.Layout (Grid (Rows 1) (Cols 1) h))))";
  const DBHandle dialog = _ui_mgr_create_device_from_string("html", "html", text.c_str(), 0);
  ASSERT_NE(dialog, DB_HANDLE_ERROR);
  // A sunken edge two pixels wide inside the frame.
  constexpr int kEdge = 2;
  const DBHandle made = _ui_krn_find_in_device(dialog, "h");
  ASSERT_NE(made, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_attr_modify_int(made, UI_html_list_inner_shadow_Attr, reinterpret_cast<const void*>(intptr_t{kEdge})), 0);
  ASSERT_EQ(_ui_mgr_manage("html"), 0);
  HWND window = window_of(dialog);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(zvt::run_until_drawn(window));
  ASSERT_EQ(_ui_sysdep_index(), views ? 4 : 2);
  const DBHandle h = _ui_krn_find_in_device(dialog, "h");
  ASSERT_NE(h, DB_HANDLE_ERROR);
  // A word in view selected.
  int found = 0;
  ASSERT_EQ(_ui_krn_class_do_operation(h, UI_find_text_Op, u"line 1 ", 1, 0, &found), 0);
  ASSERT_EQ(found, 1);
  ASSERT_EQ(attr(h, UI_html_vscroll_pos_Attr), 0) << "the word is in view";
  const POINT o = origin(h, 0), t = origin(h, 1);
  const RECT all{o.x, o.y, o.x + attr(h, UI_width_Attr), o.y + attr(h, UI_height_Attr)};
  ASSERT_TRUE(zvt::run_until_drawn(window));
  const zvt::ScreenShot s = g_x.shot(all.left, all.top, all.right - all.left, all.bottom - all.top,
                                     std::string(ZV_SCREEN_DIR) + "/html_" + (views ? "views" : "windows") + ".png");
  EXPECT_EQ(s.translucent, 0);
  const auto list = htmw::elements(h);
  const ui_html_doc_t* link = nullptr;
  const ui_html_doc_t* selected = list[static_cast<size_t>(attr(h, UI_html_caret_pos_Attr))];
  for (const ui_html_doc_t* e : list)
    if (link == nullptr && e->kind == UI_HTML_TEXT && e->links != nullptr && e->links->href == "#end") link = e;
  ASSERT_NE(link, nullptr);
  auto box = [&](const ui_html_doc_t* e) {
    return RECT{t.x + kEdge + e->x, t.y + kEdge + e->y, t.x + kEdge + e->x + e->width,
                t.y + kEdge + e->y + e->height};
  };
  EXPECT_TRUE(shows(s, box(link), shown(42))) << "the link in its colour";
  EXPECT_FALSE(shows(s, box(selected), shown(42)));
  // The selected words lie on the highlight, not the background.
  const RECT sel = box(selected);
  EXPECT_NE(s.pixel(sel.left + 1, sel.top + 1), shown(22));
  EXPECT_EQ(s.pixel(t.x + kEdge, t.y + kEdge), shown(22)) << "the text area's background";
  // The edge around the text area in the system's 3-D colours: dark above
  // and left (the outer line the shadow, the inner one darker), light below
  // and right (the outer line the highlight, the inner one the light
  // shadow), as a current system draws it.
  const int tw = attr(h, UI_html_width_Attr) + 2 * kEdge, th = attr(h, UI_html_height_Attr) + 2 * kEdge;
  const int mx = t.x + tw / 2, my = t.y + th / 2;
  const auto system = [](int index) {
    const COLORREF c = GetSysColor(index);
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
  };
  const struct {
    int x, y, colour;
  } edge[] = {{t.x, my, COLOR_BTNSHADOW},           {t.x + 1, my, COLOR_3DDKSHADOW},
              {mx, t.y, COLOR_BTNSHADOW},           {mx, t.y + 1, COLOR_3DDKSHADOW},
              {t.x + tw - 1, my, COLOR_BTNHIGHLIGHT}, {t.x + tw - 2, my, COLOR_3DLIGHT},
              {mx, t.y + th - 1, COLOR_BTNHIGHLIGHT}, {mx, t.y + th - 2, COLOR_3DLIGHT}};
  for (const auto& e : edge)
    EXPECT_EQ(s.pixel(e.x, e.y), system(e.colour)) << std::hex << system(e.colour) << std::dec << " at "
                                                      << e.x - t.x << "," << e.y - t.y << " of " << tw << "x" << th;
  // Both bars shown beside and below the text, each ending where the text
  // area does.
  for (int which = 0; which < 2; ++which) {
    const DBHandle b = _ui_krn_get_sub_component(h, which);
    ASSERT_NE(b, DB_HANDLE_ERROR);
    EXPECT_NE(attr(b, UI_visible_Attr), 0) << which;
    const int bx = o.x + attr(b, UI_x_Attr) - attr(h, UI_x_Attr), by = o.y + attr(b, UI_y_Attr) - attr(h, UI_y_Attr);
    const int bw = attr(b, UI_width_Attr), bh = attr(b, UI_height_Attr);
    ASSERT_GT(bw, 0);
    ASSERT_GT(bh, 0);
    // Not the text's background: the bar is painted over the frame.
    EXPECT_NE(s.pixel(bx + bw / 2, by + bh / 2), shown(22)) << which;
    if (which == 1) {
      EXPECT_EQ(bx, t.x + attr(h, UI_html_width_Attr) + 2 * kEdge) << "right of the text";
    } else {
      EXPECT_EQ(by, t.y + attr(h, UI_html_height_Attr) + 2 * kEdge) << "below the text";
    }
  }
  // The server's pointer over the link: its title becomes the help text,
  // wide text as a help popup shows it.
  const RECT at = box(link);
  ASSERT_EQ(g_x.probe("move " + std::to_string((at.left + at.right) / 2) + " " + std::to_string((at.top + at.bottom) / 2)),
            "ok");
  const auto help = [h] {
    const auto* w = static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(h, UI_help_text_Attr));
    return std::u16string(w != nullptr ? w : u"");
  };
  EXPECT_TRUE(zvt::run_until([&] { return help() == u"Go to the end"; })) << help().size() << " units";
  _ui_mgr_unmanage("html");
  _ui_msg_destroy_dialog_resource("html");
  _ui_terminate();
  g_x.stop();
}

TEST(HtmlOnScreen, Windows) { html_on_screen(false); }
TEST(HtmlOnScreen, Views) { html_on_screen(true); }

}  // namespace

// The Sash's tests' fixture: the toolkit started as a program starts it
// (testkit/ui_started.h), a dialog holding one Sash of two NakedWindows
// made from resource text, and the rectangles the layout gave them.
#pragma once

#include "testkit/ui_started.h"
#include "uikernel/attrcore.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"

namespace sash_tests {

using namespace zvt::fixture_head;

struct Rect {
  int x, y, w, h;
  bool operator==(const Rect&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

class SashTest : public ::testing::TestWithParam<Mode>, public zvt::UiDialogs {
 public:
  void SetUp() override { zvt::start_toolkit(GetParam(), "sashtest"); }
  void TearDown() override { close_dialogs(); }
  bool windowed() const { return GetParam() != Mode::none; }

  /// A dialog with Sash "s" over NakedWindows "a" (preferred width 100,
  /// minimum 20) and "b" (50, minimum 10), both 40 high and attached on
  /// every side; sash is the Sash
  /// section's extra resources (".Gravity 3" and the like), children the
  /// children's. The sash, managed.
  DBHandle sash(const std::string& sash_res, const std::string& children = "",
                std::string* messages = nullptr) {
    static int count = 0;
    const std::string n = std::to_string(++count);
    const std::string d = "sd" + n, s = "ss" + n;
    const std::string text =
        "(Dialog " + d + " (Components (SashLayout " + s + ")) (Resources (.Layout (Grid (Rows 1) " +
        "(Cols 1) " + s + "))))\n(Sash " + s +
        " (Components (NakedWindow a) (NakedWindow b)) (Resources " + children + " " + sash_res +
        " (a.NakedWidth 100) "
        "(a.NakedMinWidth 20) (a.NakedHeight 40) (b.NakedWidth 50) (b.NakedMinWidth 10) "
        "(b.NakedHeight 40) (a.AttachLeft 1) (a.AttachRight 1) (a.AttachTop 1) (a.AttachBottom 1) "
        "(b.AttachLeft 1) (b.AttachRight 1) (b.AttachTop 1) (b.AttachBottom 1)))\n";
    std::string said;
    const DBHandle dlg = dialog(d, text, &said);
    if (messages != nullptr) *messages = said;
    EXPECT_NE(dlg, DB_HANDLE_ERROR) << said;
    if (dlg == DB_HANDLE_ERROR) return dlg;
    const DBHandle c = find(dlg, s.c_str());
    a_ = find(c, "a");
    b_ = find(c, "b");
    return c;
  }
  /// SashPosition as the application inquires it.
  static int position(DBHandle c) {
    int v = -1;
    _ui_krn_inquire(c, UI_sash_position_Attr, &v, 0);
    return v;
  }
  static Rect rect_of(DBHandle c) {
    return {get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr), get(c, UI_height_Attr)};
  }
  /// The sash placed at (0, 0) with that size.
  static void place(DBHandle c, int width, int height) {
    ASSERT_EQ(_ui_krn_resize(c, 0, 0, width, height), 0);
    pump();
  }

  DBHandle a_ = DB_HANDLE_ERROR, b_ = DB_HANDLE_ERROR;
};

}  // namespace sash_tests

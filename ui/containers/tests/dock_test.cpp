// The Dock made from resource texts: a modeless dialog docked into it and
// taken out again, the refusals and their messages, the Dock's size from
// the dialog, the change held back while _Redraw is off, and the dialog
// given back when the Dock goes. The dialog's window becomes a child of
// the Dock's window (or view) and a top-level window again.
#include <string>

#include "plat/window.h"
#include "testkit/capture.h"
#include "testkit/ui_started.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/operations.h"
#include "uikernel/op_ids.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uiplatform/view_tree.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace {

using Mode = zvt::UiMode;

// Runs each test in the mode given as its parameter. make leaves the guest dialog in guest_ and
// returns the host's Dock; tests then dock and undock by the guest's name through op, and read the
// outcome from the attributes of both handles with get.
class DockTest : public ::testing::TestWithParam<Mode>, public zvt::UiDialogs {
 public:
  void SetUp() override { zvt::start_toolkit(GetParam(), "docktest"); }
  void TearDown() override { close_dialogs(); }
  bool windowed() const { return GetParam() != Mode::none; }

  /// A dialog holding Dock "k" beside a label, and a dialog of the given
  /// DialogStyle holding a NakedWindow of 120 by 70; the Dock.
  DBHandle make(const std::string& host, const std::string& guest, int style) {
    // The label sits above the Dock in a one-column grid, so the host still has something to lay
    // out while the empty Dock is 0 by 0.
    const DBHandle h = dialog(host, "(Dialog " + host +
                                        " (Components (Dock k) (Label l)) (Resources (l.Label \"Docked:\") "
                                        "(.Layout (Grid (Rows 1 1) (Cols 1) l k))))");
    // The style goes into the text as a number. The tests dock guests of style 1 and of style 5; a
    // dialog whose text names no DialogStyle is refused as not modeless.
    guest_ = dialog(guest, "(Dialog " + guest + " (Components (NakedWindow n)) (Resources (.DialogStyle " +
                               std::to_string(style) + ") (n.NakedWidth 120) (n.NakedHeight 70) (.Layout (Grid (Rows 1) (Cols 1) n))))");
    // The result speaks for the host alone: DB_HANDLE_ERROR if it was not made, otherwise what
    // find gives for "k". The guest has to be looked at through guest_.
    return h != DB_HANDLE_ERROR ? find(h, "k") : DB_HANDLE_ERROR;
  }
  static int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
  /// The operation's result and what it said.
  static int op(DBHandle k, int operation, const char* name, std::string* said) {
    // Standard error is captured only for the length of this call, so the text has to be copied
    // into *said before the function returns. Each call replaces what *said held.
    zvt::CaptureStd capture(2);
    const int result = _ui_krn_do_operation(k, operation, name);
    *said = capture.text();
    return result;
  }
  // Takes the first entry of the component's parts array, or null if there is no array. The
  // pointer is untyped because it is an HWND in windows mode and a ui_view_t in views mode, so a
  // caller must know the mode before casting it.
  static void* main_part(DBHandle c) {
    auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
    return p != nullptr ? p[0] : nullptr;
  }
  /// Whether the Dock's window or view shows.
  static bool dock_shows(DBHandle k) {
    // A Dock without a part counts as not showing, which lets the tests expect false in the mode
    // without graphics too. In views mode only the view's own hidden flag is read, while
    // IsWindowVisible also needs every parent window to be visible.
    void* m = main_part(k);
    if (m == nullptr) return false;
    if (zvt::started_ui_mode() == Mode::views) return static_cast<ui_view_t*>(m)->hidden == 0;
    return IsWindowVisible(static_cast<HWND>(m)) != FALSE;
  }

  // Set by make, or directly by the test that creates its dialogs without it. It must outlive the
  // Dock in the tests, since the dialog is examined again after undocking.
  DBHandle guest_ = DB_HANDLE_ERROR;
};

// One dialog is docked first and stays docked throughout. That gives every refusal something it
// could disturb, and it makes the Dock occupied for the case that needs it.
TEST_P(DockTest, RefusalsSayWhyAndChangeNothing) {
  const DBHandle k = make("dh1", "dg1", 1);
  ASSERT_NE(k, DB_HANDLE_ERROR);
  // No DialogStyle is given here, so adding this dialog fails on its style.
  ASSERT_NE(dialog("dmodal", "(Dialog dmodal (Components (Label l)) (Resources (l.Label \"x\") (.Layout (Grid (Rows 1) (Cols 1) l))))"),
            DB_HANDLE_ERROR);
  // Style 4 passes the style check, so adding this dialog gets as far as the refusal for an
  // occupied Dock. It is also never docked, which serves the case of removing a dialog that exists
  // but is not in the Dock.
  ASSERT_NE(dialog("dother", "(Dialog dother (Components (Label l)) (Resources (.DialogStyle 4) (l.Label \"x\") (.Layout (Grid (Rows 1) (Cols 1) l))))"),
            DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(op(k, UI_add_dialog_Op, "dg1", &said), 0) << said;
  // The message is a piece that must occur somewhere in the captured output, not the whole of it.
  // Where the Dock's name comes next, the piece stops at the opening quote.
  struct Case {
    int operation;
    const char* name;
    const char* message;
  } const cases[] = {
      {UI_add_dialog_Op, nullptr, "UI_add_dialog_Op: No dialog name specified for dock '"},
      {UI_add_dialog_Op, "dnone", "UI_add_dialog_Op: dialog 'dnone' not found for dock '"},
      {UI_add_dialog_Op, "dmodal", "UI_add_dialog_Op: dialog style of dialog 'dmodal' is not modeless"},
      {UI_add_dialog_Op, "dother", "UI_add_dialog_Op: dock '"},
      {UI_remove_dialog_Op, nullptr, "UI_remove_dialog_Op: No dialog name specified for dock '"},
      {UI_remove_dialog_Op, "dnone", "UI_remove_dialog_Op: dialog 'dnone' does not exist for dock '"},
      {UI_remove_dialog_Op, "dother", "UI_remove_dialog_Op: dialog 'dother' not found in dock '"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.message);
    EXPECT_EQ(op(k, t.operation, t.name, &said), -1);
    EXPECT_NE(said.find(t.message), std::string::npos) << said;
    // Checked after every row, so a refusal that undocked or replaced the first dialog is pinned
    // to the row that caused it.
    EXPECT_EQ(static_cast<DBHandle>(get(guest_, UI_dialog_docked_parent_Attr)), k) << "still docked";
  }
  // Here said still holds the output of the table's last row, so that row has to stay the removal
  // of "dother".
  EXPECT_NE(said.find("' not found in dock '"), std::string::npos);
  // The table could check only the start of this message, because the Dock's name stands in its
  // middle. The same refusal is provoked again to check the words after the name.
  EXPECT_EQ(op(k, UI_add_dialog_Op, "dother", &said), -1);
  EXPECT_NE(said.find("' is already occupied"), std::string::npos) << said;
}

TEST_P(DockTest, TheDockTakesTheDialogsSizeAndShowsOnlyWhileOccupied) {
  const DBHandle k = make("dh2", "dg2", 5);
  ASSERT_NE(k, DB_HANDLE_ERROR);
  // An empty Dock takes no room in its host's layout.
  EXPECT_EQ(get(k, UI_width_Attr), 0);
  EXPECT_EQ(get(k, UI_height_Attr), 0);
  EXPECT_FALSE(dock_shows(k));
  std::string said;
  ASSERT_EQ(op(k, UI_add_dialog_Op, "dg2", &said), 0) << said;
  zvt::pump();
  EXPECT_EQ(get(k, UI_width_Attr), get(guest_, UI_width_Attr));
  EXPECT_EQ(get(k, UI_height_Attr), get(guest_, UI_height_Attr));
  // Equality alone would also hold if both sizes were 0. The guest's NakedWindow is 120 wide, so
  // the width must reach at least that.
  EXPECT_GE(get(k, UI_width_Attr), 120);
  EXPECT_EQ(static_cast<DBHandle>(get(guest_, UI_dialog_docked_parent_Attr)), k);
  if (windowed()) {
    EXPECT_TRUE(dock_shows(k));
    // Only in windows mode are the parts HWNDs that GetParent can take; in views mode the
    // visibility check above has to do.
    if (zvt::started_ui_mode() == Mode::windows) {
      EXPECT_EQ(GetParent(static_cast<HWND>(main_part(guest_))), static_cast<HWND>(main_part(k)))
          << "the dialog's window inside the Dock's";
    }
  }
  ASSERT_EQ(op(k, UI_remove_dialog_Op, "dg2", &said), 0) << said;
  zvt::pump();
  EXPECT_EQ(get(k, UI_width_Attr), 0);
  EXPECT_EQ(get(k, UI_height_Attr), 0);
  EXPECT_FALSE(dock_shows(k));
  // DB_HANDLE_ERROR in this attribute means that the dialog is not docked.
  EXPECT_EQ(static_cast<DBHandle>(get(guest_, UI_dialog_docked_parent_Attr)), DB_HANDLE_ERROR);
  if (zvt::started_ui_mode() == Mode::windows) {
    EXPECT_NE(GetParent(static_cast<HWND>(main_part(guest_))), static_cast<HWND>(main_part(k)))
        << "a window of its own again";
  }
}

// With redraw off, docking succeeds but the new size is only noted in UI_dock_was_resized_Attr.
// Turning redraw on applies it and clears the note.
TEST_P(DockTest, DockingWhileDrawingIsOffResizesOnceItIsOn) {
  const DBHandle k = make("dh3", "dg3", 1);
  ASSERT_NE(k, DB_HANDLE_ERROR);
  EXPECT_EQ(modify(k, UI_redraw_Attr, 0), "");
  std::string said;
  ASSERT_EQ(op(k, UI_add_dialog_Op, "dg3", &said), 0) << said;
  // The dialog is already in the Dock here, yet the width is still that of an empty one; the 1 in
  // the next check records that a resize is owed.
  EXPECT_EQ(get(k, UI_width_Attr), 0) << "held back";
  EXPECT_EQ(get(k, UI_dock_was_resized_Attr), 1);
  EXPECT_EQ(modify(k, UI_redraw_Attr, 1), "");
  zvt::pump();
  EXPECT_EQ(get(k, UI_dock_was_resized_Attr), 0);
  EXPECT_EQ(get(k, UI_width_Attr), get(guest_, UI_width_Attr));
  EXPECT_GE(get(k, UI_width_Attr), 120);
}

// Windows destroys child windows together with their parent. A docked dialog's window must
// therefore leave the Dock's window before that one goes, or the dialog would be left without its
// window.
TEST_P(DockTest, DestroyingTheDockGivesTheDialogBack) {
  const DBHandle k = make("dh4", "dg4", 1);
  ASSERT_NE(k, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(op(k, UI_add_dialog_Op, "dg4", &said), 0) << said;
  {
    zvt::CaptureStd capture(2);
    _ui_mgr_unmanage("dh4");
    _ui_krn_destroy_tree(_ui_krn_device_by_name("dh4"));
  }
  zvt::pump();
  // Fatal on failure, because the checks below read attributes through this handle and need the
  // dialog to exist.
  ASSERT_NE(db_key_is_valid(guest_), 0) << "the dialog lives on";
  EXPECT_EQ(static_cast<DBHandle>(get(guest_, UI_dialog_docked_parent_Attr)), DB_HANDLE_ERROR);
  if (zvt::started_ui_mode() == Mode::windows) {
    const auto w = static_cast<HWND>(main_part(guest_));
    EXPECT_EQ(IsWindow(w), TRUE);
    // GA_ROOT gives a top-level window itself, but gives a child window the top of its parent
    // chain. Equality therefore shows that the window has no parent left.
    EXPECT_EQ(GetAncestor(w, GA_ROOT), w) << "a top-level window again";
  }
}

// Docked before the host shows: the host's other windows are still made
// when it is managed.
TEST_P(DockTest, DockingBeforeTheHostIsManagedLeavesTheHostWhole) {
  DBHandle host = DB_HANDLE_ERROR;
  {
    zvt::CaptureStd capture(2);
    // Creating from a string does not manage the dialog. The guest is never managed by a call of
    // its own in this test; that has to come from managing the host it is docked in.
    guest_ = _ui_mgr_create_device_from_string("dg5", "dg5.res",
                                               "(Dialog dg5 (Components (Label l)) (Resources (.DialogStyle 1) "
                                               "(l.Label \"x\") (.Layout (Grid (Rows 1) (Cols 1) l))))",
                                               0);
    // The Dock comes first in the components and in the grid, with three kinds of window after it,
    // so the docked dialog is met before the windows that must still be made.
    host = _ui_mgr_create_device_from_string(
        "dh5", "dh5.res",
        "(Dialog dh5 (Components (Dock k) (BrowserWindow b) (ZGLWindow z) (NakedWindow n)) (Resources "
        "(b.NakedWidth 60) (b.NakedHeight 20) (z.NakedWidth 60) (z.NakedHeight 20) (n.NakedWidth 60) "
        "(n.NakedHeight 20) (.Layout (Grid (Rows 1 1 1 1) (Cols 1) k b z n))))",
        0);
  }
  ASSERT_NE(host, DB_HANDLE_ERROR);
  ASSERT_NE(guest_, DB_HANDLE_ERROR);
  const DBHandle k = find(host, "k");
  std::string said;
  ASSERT_EQ(op(k, UI_add_dialog_Op, "dg5", &said), 0) << said;
  {
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_mgr_manage("dh5"), 0) << capture.text();
  }
  zvt::pump();
  EXPECT_EQ(static_cast<DBHandle>(get(guest_, UI_dialog_docked_parent_Attr)), k);
  // Managing the host has carried through the Dock to the guest.
  EXPECT_EQ(_ui_krn_is_managed(guest_), 1);
  if (zvt::started_ui_mode() == Mode::windows) {
    const auto w = static_cast<HWND>(main_part(guest_));
    EXPECT_EQ(GetParent(w), static_cast<HWND>(main_part(k))) << "the dialog's window inside the Dock's";
    EXPECT_EQ(IsWindowVisible(w), TRUE);
    EXPECT_TRUE(dock_shows(k));
  }
  for (const char* name : {"b", "z", "n"}) {
    const DBHandle c = find(host, name);
    EXPECT_EQ(_ui_krn_is_managed(c), 1) << name;
    // Without graphics there are no windows to look for, but each component must still be managed,
    // so that check comes before this line.
    if (!windowed()) continue;
    void* part = main_part(c);
    EXPECT_NE(part, nullptr) << name << " has no window";
    if (part == nullptr) continue;
    if (zvt::started_ui_mode() == Mode::windows) {
      EXPECT_EQ(IsWindow(static_cast<HWND>(part)), TRUE) << name;
      // The root must be the host's own window: a window that was made but left outside the host
      // would pass the check above and fail here.
      EXPECT_EQ(GetAncestor(static_cast<HWND>(part), GA_ROOT), static_cast<HWND>(main_part(host))) << name;
    }
  }
  {
    // Both dialogs were made by direct calls, so the test takes them down itself. The host goes
    // first, which ends the docking before the guest is destroyed.
    zvt::CaptureStd capture(2);
    _ui_mgr_unmanage("dh5");
    _ui_krn_destroy_tree(host);
    _ui_mgr_unmanage("dg5");
    _ui_krn_destroy_tree(guest_);
  }
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, DockTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, DockTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, DockTest, ::testing::Values(Mode::views));

}  // namespace

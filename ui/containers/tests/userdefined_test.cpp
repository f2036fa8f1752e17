// A class the application defines (a colour swatch) as the started toolkit
// makes it: its callbacks around modify, inquire and operations, children
// added and deleted by name and reached through the item operations, their
// stacking with AlwaysOnTop in front, and the registration's refusals.
#include <algorithm>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "swatch_fixture.h"
#include "uikernel/manage.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiresources/key_table.h"
#include "uiplatform/view_tree.h"
#include "userdefined_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/appl_modify.h"
#include "uikernel/attrcore.h"
#include "uikernel/geometry.h"
#include "uikernel/global.h"

namespace swatch {
namespace {

// The host of the swatch's child of that key index in the swatch: x, y,
// width, height; empty without one.
std::vector<int> host_rect(DBHandle s, int index) {
  const userdef_parts* parts = userdef_parts_of(s);
  // No parts, no host list and an index past its end all give an empty vector. That equals no set
  // of four numbers, so a caller's comparison fails without a read past the list. Only the upper
  // end is checked, so index must be 0 or more.
  if (parts == nullptr || parts->hosts == nullptr || index >= static_cast<int>(parts->hosts->size())) return {};
  void* host = (*parts->hosts)[static_cast<size_t>(index)];
  if (host == nullptr) return {};
  // The host pointer is untyped: the started mode alone tells whether it is a view or a window
  // handle, so the casts must follow the mode.
  if (zvt::started_ui_mode() == Mode::views) {
    const auto* v = static_cast<const ui_view_t*>(host);
    return {v->base.x, v->base.y, v->base.width, v->base.height};
  }
  RECT r{};
  // The window's rectangle is in screen coordinates, so its corner is mapped into the main
  // window's client area. Width and height are differences and need no mapping: left 105 and right
  // 135 give 30 wherever the swatch lies.
  GetWindowRect(static_cast<HWND>(host), &r);
  POINT corner{r.left, r.top};
  ScreenToClient(static_cast<HWND>(parts->main), &corner);
  return {corner.x, corner.y, r.right - r.left, r.bottom - r.top};
}

TEST_P(SwatchTest, TheSwatchIsSetUpAndSizedThroughItsCallbacks) {
  const DBHandle s = swatch();
  ASSERT_NE(s, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_get_class_id(s), class_id_);
  EXPECT_TRUE(said("init s in " + name_ + " of " + name_));
  // Without graphics nothing is made to show it.
  EXPECT_EQ(_ui_krn_is_realized(s), GetParam() == Mode::none ? 0 : 1);
  // The init callback is expected in every mode, create and get_size only where there is something
  // to show. The size is compared here too, since it comes from get_size.
  if (GetParam() != Mode::none) {
    EXPECT_TRUE(said("create s in " + name_ + " of " + name_));
    EXPECT_TRUE(said("get_size s"));
    EXPECT_EQ(_ui_attr_retrieve_int(s, UI_width_Attr), kWidth);
    EXPECT_EQ(_ui_attr_retrieve_int(s, UI_height_Attr), kHeight);
  }
  EXPECT_EQ(_ui_attr_retrieve_int(s, UI_component_flags_Attr), 0) << "no callback runs now";
}

TEST_P(SwatchTest, EveryModifyCallsPreAndPostModifyEvenOfTheHeldValue) {
  const DBHandle s = swatch();
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // refuse and fail hold the attribute id that pre_modify or post_modify is to reject, or 0 for
  // neither; stored is the value held after the call.
  struct Case {
    int id;
    intptr_t value;
    int refuse, fail;
    int stored;
    const char* message;
  };
  // The cases run on one swatch and build on each other: 255 stays 255, then becomes 6; the
  // refused 7 leaves 6; 8 is stored although post_modify fails. So a failure before the change
  // keeps the old value, and one after it does not bring the old value back. Moving a row changes
  // the stored values expected below it.
  const Case cases[] = {
      {UI_background_color_Attr, 255, 0, 0, 255, ""},  // the held value
      {UI_background_color_Attr, 6, 0, 0, 6, ""},
      {UI_background_color_Attr, 7, UI_background_color_Attr, 0, 6, "Failed in pre_modify"},
      {UI_background_color_Attr, 8, 0, UI_background_color_Attr, 8, "failed in post_modify"},
  };
  for (const Case& c : cases) {
    // What was heard is emptied and both switches are set again on each pass, even to 0, so that
    // neither a line nor a refusal of one case counts in the next.
    heard().clear();
    refused_attribute() = c.refuse;
    failing_post() = c.fail;
    const std::string messages = modify(s, c.id, c.value);
    const std::string pre = "pre s " + std::to_string(c.id) + " " + std::to_string(c.value);
    const std::string post = "post s " + std::to_string(c.id);
    EXPECT_TRUE(said(pre)) << c.value;
    // post_modify is heard exactly when pre_modify let the change through, so its failing case
    // still expects the call.
    EXPECT_EQ(said(post), c.refuse == 0) << c.value;
    EXPECT_EQ(_ui_attr_retrieve_int(s, c.id), c.stored) << c.value;
    if (*c.message == 0) {
      EXPECT_EQ(messages, "") << c.value;
    } else {
      EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
  }
}

TEST_P(SwatchTest, AnInquiryAsksTheApplicationToo) {
  const DBHandle s = swatch();
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // The start value differs from the held 255, so an inquiry that answers 0 without writing
  // anything would show.
  int color = -7;
  ASSERT_EQ(_ui_krn_class_inquire(s, UI_background_color_Attr, &color, 0), 0);
  EXPECT_EQ(color, 255);
  EXPECT_TRUE(said("inquire s " + std::to_string(UI_background_color_Attr)));
}

TEST_P(SwatchTest, AnOperationFromInsideTheCallbackGetsOnlyTheBuiltInHandling) {
  const DBHandle s = swatch();
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // The lines heard while the swatch was set up must go first, because the operation's line is
  // counted below and not just looked for.
  heard().clear();
  EXPECT_EQ(add(s, "inner", "PushButton"), 0);
  // The callback heard it once and added a Label itself.
  EXPECT_EQ(std::count(heard().begin(), heard().end(), "operation s 2053"), 1);
  const DBHandle inner = db_subkey_by_name(s, "inner");
  ASSERT_NE(inner, DB_HANDLE_ERROR);
  // A PushButton was asked for, but the child named inner is the Label that the callback added.
  // The mask leaves the low seven bits of the class id, the part compared with the class constant.
  EXPECT_EQ(_ui_krn_get_class_id(inner) & 0x7F, UI_Label_Class);
  EXPECT_EQ(_ui_krn_is_sub_component(inner), 1);
  EXPECT_EQ(_ui_attr_retrieve_int(s, UI_component_flags_Attr), 0);
}

TEST_P(SwatchTest, ItemOperationsFindTheAddedChildByItsExactName) {
  const DBHandle s = swatch();
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // The two names differ only in case, and each gets its own label, so a search that ignored case
  // would reach the wrong child in one of the checks below.
  ASSERT_EQ(add(s, "b", "Label", UI_label_Attr, u"one"), 0);
  ASSERT_EQ(add(s, "B", "Label", UI_label_Attr, u"two"), 0);
  // The dialog may hold a "b" of its own now: the items are the swatch's.
  const DBHandle d = _ui_krn_get_device(s);
  DBHandle outside = DB_HANDLE_ERROR;
  {
    zvt::CaptureStd capture(2);
    outside = _ui_krn_add_component(d, "b", "Label", UI_label_Attr, u"outside", 0);
  }
  ASSERT_NE(outside, DB_HANDLE_ERROR);
  const DBHandle b = db_subkey_by_name(s, "b");
  ASSERT_NE(b, outside);
  // The result is the status, a space and then whatever messages were written, so "0 " means
  // success with nothing said. Failing calls are compared by their first two characters, "-1",
  // because their message follows.
  EXPECT_EQ(op(s, UI_item_modify_Op, "b", UI_label_Attr, u"changed", 0), "0 ");
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(b, UI_label_Attr))), u"changed");
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(outside, UI_label_Attr))), u"outside");
  const char16_t* label = nullptr;
  EXPECT_EQ(op(s, UI_item_inquire_Op, "B", UI_label_Attr, &label, 0), "0 ");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::u16string(label), u"two");
  // An inquired label belongs to the caller and is freed here. One got by UI_item_retrieve_Op must
  // not be: it goes with its inquire frame.
  freemem(const_cast<char16_t*>(label));
  EXPECT_EQ(op(s, UI_item_do_operation_Op, "B", UI_add_component_Op, "x", "Label", 0).substr(0, 2), "-1")
      << "a Label holds nothing";
  struct Case {
    int operation;
    const char* name;
    const char* message;
  };
  const std::string path = std::string("s@") + name_;
  // Empty and null names share one refusal. The others are near misses: "bb" only begins like the
  // child b, and "s" is the swatch itself, which is not among its own items.
  const Case refusals[] = {
      {UI_item_modify_Op, "", "ItemModify: Item name is NULL for "},
      {UI_item_inquire_Op, nullptr, "ItemInquire: Item name is NULL for "},
      {UI_item_retrieve_Op, "", "ItemRetrieve: Item name is NULL for "},
      {UI_item_modify_Op, "bb", "ItemModify: name 'bb' is not a sub-component of "},
      {UI_item_inquire_Op, "s", "ItemInquire: name 's' is not a sub-component of "},
      {UI_item_do_operation_Op, "none", "ItemDoOperation: name 'none' is not a sub-component of "},
  };
  for (const Case& c : refusals) {
    const std::string result = op(s, c.operation, c.name, 0);
    EXPECT_EQ(result.substr(0, 2), "-1") << c.message;
    EXPECT_NE(result.find(std::string(c.message) + path), std::string::npos) << result;
  }
  // The name b is a real item here, so the lookup succeeds and the missing operation is what gets
  // reported.
  const std::string none = op(s, UI_item_do_operation_Op, "b", 0);
  EXPECT_NE(none.find("ItemDoOperation: No operation given on item 'b' of " + path), std::string::npos) << none;
}

TEST_P(SwatchTest, AComponentAddedThroughAnItemBecomesTheSwatchsOwnUntilItGoes) {
  const DBHandle s = swatch();
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // The box is itself a Swatch, so it can hold children, unlike the Label that refused one in the
  // test before.
  ASSERT_EQ(add(s, "box", "Swatch"), 0);
  const DBHandle box = db_subkey_by_name(s, "box");
  EXPECT_EQ(op(s, UI_item_do_operation_Op, "box", UI_add_component_Op, "deep", "Label", UI_label_Attr, u"deep", 0),
            "0 ");
  const DBHandle deep = db_subkey_by_name(box, "deep");
  ASSERT_NE(deep, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_is_sub_component(deep), 1);
  // The list keeps the order of adding and is flat: deep stands beside box although box is its
  // parent.
  EXPECT_EQ(ints(s, UI_sub_components_Attr), (std::vector<int>{static_cast<int>(box), static_cast<int>(deep)}));
  // Reached by name through the swatch, though it lies in the box.
  // What a retrieve hands out lives until its frame goes.
  _ui_krn_push_inquire_frame();
  const char16_t* label = nullptr;
  EXPECT_EQ(op(s, UI_item_retrieve_Op, "deep", UI_label_Attr, &label, 0), "0 ");
  // The text is copied while the frame is still there; label points to nothing usable after the
  // pop, so the comparison below uses the copy.
  const std::u16string retrieved = label != nullptr ? label : u"(none)";
  _ui_krn_pop_inquire_frame();
  EXPECT_EQ(retrieved, u"deep");
  // Deleted by its own container, it leaves the swatch's list too.
  EXPECT_EQ(op(box, UI_delete_component_Op, "deep"), "0 ");
  EXPECT_EQ(ints(s, UI_sub_components_Attr), std::vector<int>{static_cast<int>(box)});
  EXPECT_NE(op(s, UI_item_modify_Op, "deep", UI_label_Attr, u"x", 0).find("ItemModify: name 'deep' is not a sub-component"),
            std::string::npos);
}

TEST_P(SwatchTest, OnlyAddedChildrenAreDeletedByName) {
  const DBHandle s = swatch();
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // Made as the resource loader makes children: not through the swatch.
  {
    zvt::CaptureStd capture(2);
    // This call goes past the swatch's own add operation, so fixed is its child by key but never
    // enters UI_sub_components_Attr. Deletion by name goes by that list, which is why fixed is
    // refused below while gone is deleted.
    ASSERT_NE(_ui_krn_add_component(s, "fixed", "Label", 0), DB_HANDLE_ERROR);
  }
  ASSERT_EQ(add(s, "gone", "Label"), 0);
  const DBHandle gone = db_subkey_by_name(s, "gone");
  ASSERT_EQ(ints(s, UI_sub_components_Attr), std::vector<int>{static_cast<int>(gone)});
  const std::string refused = op(s, UI_delete_component_Op, "fixed");
  EXPECT_NE(refused.find("UserDefined DeleteComponent: Could not find component named <fixed>"), std::string::npos)
      << refused;
  EXPECT_NE(db_subkey_by_name(s, "fixed"), DB_HANDLE_ERROR);
  EXPECT_NE(op(s, UI_delete_component_Op, nullptr).find("UserDefined DeleteComponent: Component name is NULL"),
            std::string::npos);
  EXPECT_EQ(op(s, UI_delete_component_Op, "gone"), "0 ");
  EXPECT_EQ(db_key_is_valid(gone), 0);
  if (GetParam() != Mode::none) {
    EXPECT_EQ(ints(s, UI_sub_components_Attr), std::vector<int>{});
  } else {
    // Never realized: a dead entry stays listed, and the items pass it over.
    const std::vector<int> left = ints(s, UI_sub_components_Attr);
    // The size must be asserted before left[0] is read: an empty list ends the test here.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(db_key_is_valid(static_cast<DBHandle>(left[0])), 0);
    EXPECT_NE(op(s, UI_item_modify_Op, "gone", UI_label_Attr, u"x", 0).find("is not a sub-component"),
              std::string::npos);
  }
  EXPECT_NE(op(s, UI_add_component_Op, nullptr, "Label", 0).find("UserDefined AddComponent: New component name is NULL"),
            std::string::npos);
  EXPECT_NE(op(s, UI_add_component_Op, "x", nullptr, 0).find("UserDefined AddComponent: New component class is NULL"),
            std::string::npos);
}

TEST_P(SwatchTest, AlwaysOnTopChildrenStackInFront) {
  const DBHandle s = swatch();
  ASSERT_NE(s, DB_HANDLE_ERROR);
  for (const char* n : {"p", "q", "r", "t", "u"}) ASSERT_EQ(add(s, n, "Swatch"), 0);
  for (const char* n : {"r", "u"}) ASSERT_EQ(modify(db_subkey_by_name(s, n), UI_always_on_top_Attr, 1), "");
  // The list attributes hold handles as ints, so the expected handles are cast the same way.
  const auto k = [&](const char* n) { return static_cast<int>(db_subkey_by_name(s, n)); };
  ASSERT_EQ(add(s, "b", "Label"), 0);
  struct Step {
    const char* child;
    int shown;
    std::vector<const char*> stack;  // front first
    const char* in_front;
  };
  // Each step starts from the stack the step before left, so the order of rows matters. Adding the
  // children stacks none of them: after the first step r stands alone. A child with AlwaysOnTop 1
  // goes to the very front, another one behind the last of those. A hidden child's place is not
  // remembered: q was behind t, and shown again it comes in before b.
  const Step steps[] = {
      {"r", 1, {"r"}, nullptr},
      {"p", 1, {"r", "p"}, "r"},                  // none with AlwaysOnTop 0: at the back
      {"q", 1, {"r", "q", "p"}, "r"},             // before the first with AlwaysOnTop 0
      {"u", 1, {"u", "r", "q", "p"}, nullptr},    // on top
      {"t", 1, {"u", "r", "t", "q", "p"}, "r"},
      {"q", 0, {"u", "r", "t", "p"}, nullptr},    // not shown: out of the list
      {"b", 1, {"u", "r", "b", "t", "p"}, "r"},   // a Label holds AlwaysOnTop 0 too
      {"q", 1, {"u", "r", "q", "b", "t", "p"}, "r"},
  };
  for (const Step& step : steps) {
    // The answer is the sibling directly in front of the child, or DB_HANDLE_ERROR when the child
    // is first or no longer shown. A null in_front in the table stands for that error value.
    const DBHandle front = _ui_userdef_restack_child(s, db_subkey_by_name(s, step.child), step.shown);
    std::vector<int> expected;
    for (const char* n : step.stack) expected.push_back(k(n));
    EXPECT_EQ(ints(s, UI_item_states_Attr), expected) << step.child;
    EXPECT_EQ(front, step.in_front != nullptr ? db_subkey_by_name(s, step.in_front) : DB_HANDLE_ERROR) << step.child;
  }
}

TEST_P(SwatchTest, AChildWithoutAPlaceStaysOutOfTheStack) {
  const DBHandle s = swatch();
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // Only "placed" gets a rectangle, and it must be there before the resize below, which lays the
  // children out. "loose" has no entry and so is the child without a place.
  places()["placed"] = {5, 6, 30, 20};
  ASSERT_EQ(add(s, "loose", "Label"), 0);
  ASSERT_EQ(add(s, "placed", "Label"), 0);
  const DBHandle placed = db_subkey_by_name(s, "placed");
  ASSERT_EQ(_ui_krn_resize(s, 0, 0, 100, 60), 0);
  zvt::pump();
  EXPECT_TRUE(said("resize s 100x60"));
  EXPECT_EQ(_ui_attr_retrieve_int(s, UI_component_flags_Attr), 0);
  // The stack, the places and the hosts are checked only with graphics; the resize callback and
  // the cleared flags hold in every mode.
  if (GetParam() == Mode::none) return;
  EXPECT_EQ(ints(s, UI_item_states_Attr), std::vector<int>{static_cast<int>(placed)});
  EXPECT_EQ(_ui_attr_retrieve_int(placed, UI_x_Attr), 5);
  EXPECT_EQ(_ui_attr_retrieve_int(placed, UI_width_Attr), 30);
  // Their hosts, in the swatch: the loose one's is 0 by 0 at (0, 0).
  EXPECT_EQ(host_rect(s, 0), (std::vector<int>{0, 0, 0, 0}));
  // Hosts are indexed in the order of adding, so loose is 0 and placed is 1, whatever their
  // stacking.
  EXPECT_EQ(host_rect(s, 1), (std::vector<int>{5, 6, 30, 20}));
}

// The Tab keys the dialog's accelerators were searched for.
std::vector<int>& tab_searches() {
  // The hook is a plain function and can capture nothing, so the keys it notes are kept in this
  // static, which lives on between tests and is cleared before each key press.
  static std::vector<int> keys;
  return keys;
}
int note_tab_search(int key) {
  // The key id is in bits 16 to 23 and the modifiers lie above it: 0x90000 and 0x1090000 both give
  // 9 after the shift and mask, so Tab and Shift+Tab are noted alike.
  if (((key >> 16) & 0xFF) == 9) tab_searches().push_back(key);
  return 0;
}

// A Tab or Shift+Tab pressed in the swatch: a key message to its window,
// or the key event of its view.
void tab_in(DBHandle s, bool shift) {
  const userdef_parts* parts = userdef_parts_of(s);
  ASSERT_NE(parts, nullptr);
  tab_searches().clear();
  const ui_key_hook_t before = _ui_set_key_hook(note_tab_search);
  if (zvt::started_ui_mode() == Mode::views) {
    auto* v = static_cast<ui_view_t*>(parts->main);
    ui_winobj_event_t e{};
    e.key = shift ? 0x1090000 : 0x90000;
    ASSERT_NE(v->m.KeyDown, nullptr);
    v->m.KeyDown(v, &e);
  } else {
    // The key state the window reads comes from the input.
    plat::inject_key(VK_SHIFT, shift);
    // The injected Shift must be taken in before the key message is sent, or the window would read
    // the old state and see a plain Tab.
    zvt::pump();
    SendMessageW(static_cast<HWND>(parts->main), WM_KEYDOWN, VK_TAB, 0);
    // Shift is let go again so that it does not stay down for the next case.
    if (shift) plat::inject_key(VK_SHIFT, false);
  }
  // The focus step may finish only while messages are pumped, so the noting hook stays in place
  // until after this and is put back last.
  zvt::pump();
  _ui_set_key_hook(before);
}

TEST_P(SwatchTest, TabInTheSwatchMovesTheFocusOneStep) {
  if (GetParam() == Mode::none) GTEST_SKIP() << "no keys without graphics";
  const std::string name = "tabs" + std::to_string(static_cast<int>(GetParam()));
  std::string messages;
  // Two buttons stand on each side of the swatch so that a double step is told from a single one:
  // Tab twice would land on e instead of c, Shift+Tab twice on a instead of b.
  const DBHandle d = dialog(name,
                            "(Dialog " + name +
                                " (Components (PushButton a) (PushButton b) (Swatch s) (PushButton c) (PushButton e))"
                                " (Resources (a.Label \"a\") (b.Label \"b\") (c.Label \"c\") (e.Label \"e\")"
                                " (.Layout (Grid (Rows 1) (Cols 1 1 1 1 1) a b s c e))))",
                            &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  const DBHandle s = find(d, "s");
  // One step from the swatch: a key passed on as well would move twice.
  struct Case {
    bool shift;
    const char* lands;
  } const cases[] = {{false, "c"}, {true, "b"}};
  for (const Case& c : cases) {
    // The case before moved the focus away, so each one starts from the swatch again.
    ASSERT_EQ(_ui_focus_grab(s), 0);
    zvt::pump();
    tab_in(s, c.shift);
    EXPECT_EQ(_ui_focus_get_deferred(), find(d, c.lands)) << (c.shift ? "Shift+Tab" : "Tab");
    // The focus step offers the key to the dialog's accelerators; a key
    // passed on to the key dispatch would be offered to them again.
    EXPECT_EQ(tab_searches(), std::vector<int>{c.shift ? 0x1090000 : 0x90000}) << (c.shift ? "Shift+Tab" : "Tab");
  }
}

TEST_P(SwatchTest, ArrowKeysMoveBetweenTheSwatchsChildren) {
  if (GetParam() == Mode::none) GTEST_SKIP() << "no focus without graphics";
  const DBHandle s = swatch();
  ASSERT_NE(s, DB_HANDLE_ERROR);
  for (const char* n : {"p1", "p2", "p3"}) ASSERT_EQ(add(s, n, "PushButton", UI_label_Attr, u"p"), 0);
  constexpr int kLeft = UI_KEY_ID_LEFT << 16, kRight = UI_KEY_ID_RIGHT << 16;
  // answer is 0 when the key moved the focus and -1 when it was not taken; lands is null in the
  // second case and is not read then.
  struct Case {
    const char* from;
    int key;
    int answer;
    const char* lands;
  } const cases[] = {
      {"p1", kRight, 0, "p2"},
      {"p2", kRight, 0, "p3"},
      {"p3", kRight, -1, nullptr},  // no wrapping outside a popup
      {"p3", kLeft, 0, "p2"},
      {"p1", kLeft, -1, nullptr},
  };
  for (const Case& c : cases) {
    const DBHandle from = db_subkey_by_name(s, c.from);
    ASSERT_EQ(_ui_focus_grab(from), 0);
    zvt::pump();
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_call_accelerator(s, from, c.key), c.answer) << c.from << " " << c.key;
    zvt::pump();
    const DBHandle focus = _ui_focus_get_deferred();
    if (c.answer == 0) {
      EXPECT_EQ(focus, db_subkey_by_name(s, c.lands)) << c.from << " " << c.key;
    } else {
      // Nothing took the key: no other child has the focus.
      for (const char* n : {"p1", "p2", "p3"}) {
        // The child the key came from is left out, since it may rightly still have the focus.
        if (std::string(n) != c.from) {
          EXPECT_NE(focus, db_subkey_by_name(s, n)) << c.from << " " << c.key;
        }
      }
    }
  }
}

TEST_P(SwatchTest, RegistrationRefusesWhatItCannotApply) {
  int id = 7;
  zvt::CaptureStd capture(2);
  EXPECT_EQ(_ui_krn_global_do_operation(UI_register_component_class_Op, nullptr, reinterpret_cast<void*>(define), &id),
            -1);
  // Five trail attributes would not fit an action's record.
  static ui_user_class_action wide[] = {{UI_Activate_Action, 5, {1, 2, 3, 4}}};
  // The lambda captures nothing, which lets the + below turn it into the plain function pointer
  // that the registration takes; it can name wide only because that is static.
  const auto too_wide = [](const char*, int* count_a, ui_user_class_default**, int*, int**, int* count_c,
                           ui_user_class_action** list_c, ui_method*, int*, int**, int*, int**) {
    *count_a = 0;
    *count_c = 1;
    *list_c = wide;
  };
  id = 7;
  EXPECT_EQ(_ui_krn_global_do_operation(UI_register_component_class_Op, "Wide",
                                        reinterpret_cast<void*>(+too_wide), &id),
            -1);
  // The id was set back to 7 before the call, so -1 here shows that a refused registration writes
  // it and does not leave the old value.
  EXPECT_EQ(id, -1);
  // Read after both refused calls, the captured text holds the messages of the two, so each is
  // searched for and not compared whole.
  const std::string messages = capture.text();
  EXPECT_NE(messages.find("UI_register_component_class_Op: class name is NULL"), std::string::npos) << messages;
  EXPECT_NE(messages.find("UI_register_component_class_Op: Failed to create class 'Wide'"), std::string::npos)
      << messages;
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, SwatchTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, SwatchTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, SwatchTest, ::testing::Values(Mode::views));

}  // namespace
}  // namespace swatch

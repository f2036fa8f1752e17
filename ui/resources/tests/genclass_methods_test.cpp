// The generic class methods: the steps of shared attributes on modify and
// inquire, the dependent level, images, visibility, captions, and the
// kernel's refresh, inquiry-notification and background wrappers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/genclass.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uir_test_support.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/mgr_db.h"

namespace {

// The stub upcalls, method hooks and class methods below all append here, so one vector records
// the order in which different callbacks ran. SetUp empties it, and the table tests that compare
// it clear it again for each row.
std::vector<std::string>& gm_log() {
  static std::vector<std::string> log;
  return log;
}
void gm_note(const std::string& line) { gm_log().push_back(line); }
// Maps the error handle to "none" first, so a log line can be built even when no component was
// passed.
std::string gm_name(DBHandle c) { return c == DB_HANDLE_ERROR ? "none" : db_key_name(c); }

// A class's private parts, as a Void word (stored from its address).
int gm_parts_block = 0;
// Tests pass the address of this pointer, not the pointer itself, when they set attribute 747. A
// non-null 747 is what makes the generic modify go on to its dependent level.
const void* const gm_parts = &gm_parts_block;
// The focus upcalls read these two handles when they are called, not when the table is installed.
// A row can therefore change them in the middle of a test, and SetUp must reset them so that no
// handle from an earlier kernel run remains.
DBHandle gm_waiting = DB_HANDLE_ERROR;
DBHandle gm_focus_device = DB_HANDLE_ERROR;

// Builds the table of upcalls that stands in for the platform. The lambdas capture nothing and
// reach the test only through the gm_ globals.
ui_genclass_upcalls gm_upcalls() {
  ui_genclass_upcalls rows{};
  rows.image_load = [](DBHandle, const char* name, int kind) {
    gm_note("load " + std::string(name) + " " + std::to_string(kind));
    // Any name that begins with "bad" fails to load, so "bad" and "bad.png" both take the error
    // path while the attempt is still logged.
    return std::strncmp(name, "bad", 3) == 0 ? -1 : 0;
  };
  rows.image_unload = [](DBHandle, const char* name) {
    gm_note("unload " + std::string(name));
    return 0;
  };
  rows.focus_deferred = [] { return gm_waiting; };
  rows.focus_device = [] { return gm_focus_device; };
  rows.focus_move_on = [](DBHandle c) { gm_note("focus on from " + gm_name(c)); };
  rows.redraw_list_put = [](DBHandle c) { gm_note("redraw put " + gm_name(c)); };
  rows.redraw_list_take = [](DBHandle c) { gm_note("redraw take " + gm_name(c)); };
  rows.comp_load_style = [](DBHandle c) {
    gm_note("style " + gm_name(c));
    return 0;
  };
  rows.comp_reset_font = [](DBHandle c) {
    gm_note("font reset " + gm_name(c));
    return 0;
  };
  // Packs both arguments into one number so that a test can read them back from the result:
  // alignment 3 with flags 0 gives 300, and alignment 2 with flags 8 gives 208.
  rows.caption_style = [](int alignment, int flags) { return alignment * 100 + flags; };
  rows.warn_user_data_leak = [](DBHandle c) { gm_note("leak " + gm_name(c)); };
  return rows;
}

// The class modify through which derived selections arrive.
int gm_class_modify(DBHandle c, int id, const void* value, int count) {
  gm_note("modify " + std::to_string(id) + " x" + std::to_string(count));
  return _ui_attr_modify(c, id, value, count);
}

class GenclassMethods : public ::testing::Test {
 protected:
  void SetUp() override {
    uir_kernel_start(&ui_, nullptr);
    // A fatal assertion inside uir_kernel_start only returns from that helper. Without this check
    // SetUp would go on to create components with no working kernel.
    ASSERT_FALSE(HasFatalFailure());
    // The previous table is kept because the upcalls are shared by the whole process; TearDown
    // puts it back before it stops the kernel.
    before_ = ui_genclass_upcalls_install(gm_upcalls());
    gm_log().clear();
    gm_waiting = gm_focus_device = DB_HANDLE_ERROR;
    // Parents must come before children, since component() asks the parent for its device. The
    // result is dlg / layout / {btn, list}, with classes 4, 11, 20 and 12, and messages name the
    // button as btn@dlg.
    dlg_ = component(_ui_mgr_get_instance_db(), "dlg", 4);
    layout_ = component(dlg_, "layout", 11);
    btn_ = component(layout_, "btn", 20);
    list_ = component(layout_, "list", 12);
  }
  void TearDown() override {
    ui_genclass_upcalls_install(before_);
    uir_kernel_stop();
  }
  // Stores a value directly, adding it with the type registered for its id if the key lacks it. It
  // bypasses _ui_genclass_modify, so tests can set up states which that function would refuse,
  // such as changing 313. An ASSERT failure here ends only this helper, not the calling test.
  static void set(DBHandle key, int id, intptr_t value, int count = 0) {
    int type = -1;
    ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0);
    if (db_value_by_name(key, id) == DB_HANDLE_ERROR) {
      ASSERT_NE(db_add_value(key, id, type, nullptr, 0), DB_HANDLE_ERROR);
    }
    ASSERT_EQ(_ui_attr_modify(key, id, reinterpret_cast<const void*>(value), count), 0);
  }
  // The pointer array lives only until this call returns, so the attribute store must not depend
  // on it afterwards. An empty list passes count 0, which is how a test starts with no selection.
  static void set_texts(DBHandle key, int id, std::vector<const char*> texts) {
    set(key, id, reinterpret_cast<intptr_t>(texts.data()), static_cast<int>(texts.size()));
  }
  // Creates a key and gives it a class (551) and a device (737). A component directly under the
  // instance database is its own device; a deeper one takes its parent's, so btn_ and list_ both
  // end up with dlg_.
  static DBHandle component(DBHandle parent, const char* name, int class_id) {
    const DBHandle c = db_add_subkey(parent, name, DB_STORAGE_PLAIN);
    set(c, 551, class_id);
    set(c, 737, static_cast<intptr_t>(parent == _ui_mgr_get_instance_db() ? c : _ui_mgr_get_device(parent)));
    return c;
  }
  // The plain form, with no validate, pre, post or dependent hook, so whatever a row observes
  // comes from the generic steps themselves. The value travels as a pointer-sized word, whether it
  // is an integer or an address.
  static int modify(DBHandle c, int id, intptr_t value, int count = 0) {
    return _ui_genclass_modify(c, id, reinterpret_cast<const void*>(value), count, nullptr, nullptr, nullptr,
                               nullptr);
  }
  static std::string text_of(DBHandle c, int id) {
    const char* text = static_cast<const char*>(_ui_attr_retrieve_ptr(c, id));
    // A null pointer becomes "<null>", so a missing text cannot be mistaken for an empty one.
    return text != nullptr ? text : "<null>";
  }
  static std::string texts_of(DBHandle c, int id) {
    char** texts = nullptr;
    const int n = _ui_attr_retrieve(c, id, static_cast<void*>(&texts));
    std::string out;
    // A count of zero or less skips the loop and gives "", which is what the cleared selection is
    // compared with.
    for (int i = 0; i < n; ++i) out += std::string(texts[i]) + ";";
    return out;
  }
  ui_genclass_upcalls before_{};
  DBHandle ui_ = 0, dlg_ = 0, layout_ = 0, btn_ = 0, list_ = 0;
};

// The rows share one state and depend on their order. Once a row sets 313 to 1, the button stays
// managed and later changes to 59 and 214 are refused with the old value kept. The drag type rows
// behave differently: they return -1, yet the new value is already stored. Changing an attribute
// the component lacks returns 0 and does not create it.
TEST_F(GenclassMethods, SharedAttributesTakeTheirStepsOnModify) {
  set(btn_, 14, 1);    // Editable
  set(btn_, 59, 0);    // AttachLeft
  set(btn_, 313, 0);   // _Managed
  set(btn_, 214, -1);  // TopOffset
  // The repeated "a" shows the direction of the search: entering "a" must give index 2, not 0. The
  // starting index 7 matches no name, so any update is visible.
  set_texts(list_, 67, {"a", "b", "a"});
  set(list_, 347, 7);  // _LastEnteredItemId
  struct Row {
    const char* what;
    std::function<void()> change;
    DBHandle component;
    int id;
    intptr_t value;
    int result;
    // Runs after the modify and reads the stored state, which shows whether a refused call left
    // the old value or had already replaced it.
    std::function<std::string()> after;
    std::string want;
    const char* said;  // "": nothing
  } const rows[] = {
      {"ReadOnly stores Editable negated", [] {}, btn_, 314, 1, 0, [&] { return std::to_string(_ui_attr_retrieve_int(btn_, 14)); },
       "0", ""},
      {"ReadOnly off", [] {}, btn_, 314, 0, 0, [&] { return std::to_string(_ui_attr_retrieve_int(btn_, 14)); }, "1", ""},
      {"an attachment before management", [] {}, btn_, 59, 1, 0,
       [&] { return std::to_string(_ui_attr_retrieve_int(btn_, 59)); }, "1", ""},
      {"an attachment once managed", [&] { set(btn_, 313, 1); }, btn_, 59, 0, -1,
       [&] { return std::to_string(_ui_attr_retrieve_int(btn_, 59)); }, "1",
       "Cannot modify attribute: AttachLeft after component btn@dlg is managed"},
      {"an offset once managed", [] {}, btn_, 214, 5, -1, [&] { return std::to_string(_ui_attr_retrieve_int(btn_, 214)); },
       "-1", "is managed"},
      {"_Managed never", [] {}, btn_, 313, 0, -1, [&] { return std::to_string(_ui_attr_retrieve_int(btn_, 313)); }, "1",
       "ui_modify - Cannot modify read only attribute UI_managed_Attr on component 'btn@dlg'"},
      {"an attribute the component lacks", [] {}, btn_, 26, 300, 0,
       [&] { return std::to_string(db_value_by_name(btn_, 26) == DB_HANDLE_ERROR); }, "1", ""},
      {"Sensitive the component lacks", [] {}, btn_, 5, 0, 0,
       [&] { return std::to_string(db_value_by_name(btn_, 5) == DB_HANDLE_ERROR); }, "1", ""},
      {"the later of two equal names", [] {}, list_, 346, reinterpret_cast<intptr_t>("a"), 0,
       [&] { return std::to_string(_ui_attr_retrieve_int(list_, 347)); }, "2", ""},
      {"an empty name", [] {}, list_, 346, reinterpret_cast<intptr_t>(""), 0,
       [&] { return std::to_string(_ui_attr_retrieve_int(list_, 347)); }, "-1", ""},
      {"a name not among Names", [] {}, list_, 346, reinterpret_cast<intptr_t>("zz"), -1,
       [&] { return std::to_string(_ui_attr_retrieve_int(list_, 347)); }, "-1", ""},
      {"the drag group is never stored", [] {}, list_, 303, reinterpret_cast<intptr_t>("g"), 0,
       [&] { return std::to_string(db_value_by_name(list_, 303) == DB_HANDLE_ERROR); }, "1", ""},
      {"a drag type without a drag", [&] { set(list_, 156, 0); }, list_, 156, 1, -1,
       [&] { return std::to_string(_ui_attr_retrieve_int(list_, 156)); }, "1", ""},
      {"a drag type out of range", [] {}, list_, 156, 3, -1, [&] { return std::to_string(_ui_attr_retrieve_int(list_, 156)); },
       "3", ""},
  };
  for (const Row& row : rows) {
    // The preparation runs outside the capture below, so only messages from the modify under test
    // are compared.
    row.change();
    const std::string err = uir_stderr_of([&] { EXPECT_EQ(modify(row.component, row.id, row.value), row.result) << row.what; });
    EXPECT_EQ(row.after(), row.want) << row.what;
    // An empty expectation demands that nothing at all was printed, even for rows that return -1.
    // Otherwise it is enough that the expected text occurs somewhere in the output.
    if (*row.said == 0) {
      EXPECT_EQ(err, "") << row.what;
    } else {
      EXPECT_NE(err.find(row.said), std::string::npos) << row.what << ": " << err;
    }
  }
  // The "ReadOnly off" row left attribute 14 at 1, so inquiring 314 must compute the negation, 0.
  // The start value -1 would show an output that was never written.
  int editable = -1, count = 0;
  ASSERT_EQ(_ui_genclass_inquire(btn_, 314, &editable, &count), 0);
  EXPECT_EQ(editable, 0);  // Editable is 1: not read-only
}

int gm_refuse(DBHandle, int, const void*, int) { return -1; }
int gm_accept(DBHandle, int, const void*, int) { return 0; }
int gm_post_fails(DBHandle, int) { return -1; }
// Logs before it decides, so a failing call is recorded too. Only id 26 fails, which lets one hook
// serve both outcomes.
int gm_dependent(DBHandle c, int id) {
  gm_note("dependent " + gm_name(c) + " " + std::to_string(id));
  return id == 26 ? -1 : 0;
}

// The rows separate refusals before the store from failures after it. A refusing validate returns
// -1 and a refusing pre-modify returns 0, but both leave 100 in place. A failing dependent level
// or post-modify returns -1 with the new value already stored. The dependent level is reached only
// once 747 is set, and for attribute 3 only once 744 is set as well.
TEST_F(GenclassMethods, HooksRefuseFailOrFollowTheStore) {
  set(btn_, 3, 0);     // Visible
  set(btn_, 744, 0);   // _Resized
  set(btn_, 26, 100);  // HelpTimer
  struct Row {
    const char* what;
    std::function<void()> change;
    int id;
    intptr_t value;
    ui_genclass_check validate, pre;
    ui_genclass_after post;
    int result;
    // The value expected afterwards, whatever the result: 4 is stored although the dependent level
    // fails, while 100 survives a refusal that reports 0.
    int stored;
    std::string log;
    const char* said;
  } const rows[] = {
      {"validation refuses", [] {}, 26, 1, gm_refuse, nullptr, nullptr, -1, 100, "",
       "_ui_genclass_modify - Failed validating attributes for PushButton: btn@dlg"},
      {"pre-modify refuses quietly for the caller", [] {}, 26, 2, gm_accept, gm_refuse, nullptr, 0, 100, "",
       "Failed in pre_modify for PushButton: btn@dlg"},
      {"not realized: no dependent level", [] {}, 26, 3, nullptr, nullptr, nullptr, 0, 3, "", ""},
      {"realized: the dependent level fails",
       [&] { set(btn_, 747, reinterpret_cast<intptr_t>(&gm_parts)); },
       26, 4, nullptr, nullptr, nullptr, -1, 4, "dependent btn 26;",
       "_ui_genclass_modify_notify - dependent level modify of attribute: HelpTimer failed for component: btn@dlg"},
      {"visible before it was sized: skipped", [] {}, 3, 1, nullptr, nullptr, nullptr, 0, 1, "", ""},
      {"visible once sized", [&] { set(btn_, 744, 1); }, 3, 1, nullptr, nullptr, nullptr, 0, 1, "dependent btn 3;", ""},
      {"post-modify fails", [] {}, 3, 0, nullptr, nullptr, gm_post_fails, -1, 0, "dependent btn 3;",
       "_ui_genclass_modify - failed in post_modify of Visible: btn@dlg"},
  };
  for (const Row& row : rows) {
    row.change();
    gm_log().clear();
    const std::string err = uir_stderr_of([&] {
      // gm_dependent is passed for every row, so an empty log proves that the generic code chose
      // not to call it.
      EXPECT_EQ(_ui_genclass_modify(btn_, row.id, reinterpret_cast<const void*>(row.value), 0, row.validate, row.pre,
                                    row.post, gm_dependent),
                row.result)
          << row.what;
    });
    EXPECT_EQ(_ui_attr_retrieve_int(btn_, row.id), row.stored) << row.what;
    std::string log;
    for (const std::string& line : gm_log()) log += line + ";";
    EXPECT_EQ(log, row.log) << row.what;
    if (*row.said == 0) {
      EXPECT_EQ(err, "") << row.what;
    } else {
      EXPECT_NE(err.find(row.said), std::string::npos) << row.what << ": " << err;
    }
  }
}

int gm_enable_changed(DBHandle container, DBHandle child) {
  gm_note("enable " + gm_name(container) + " " + gm_name(child));
  return 0;
}

// The rows run in sequence, each starting from the value the previous one stored. For a single
// image the new one is loaded before the old is unloaded; naming the same image again loads it
// without an unload, and a failed load unloads nothing. Going from 1 to 0 on 137 or 5 triggers the
// callbacks, and storing the same value again triggers none.
TEST_F(GenclassMethods, StepsReachImagesRedrawFocusStylesAndSelections) {
  set(btn_, 1, reinterpret_cast<intptr_t>("old.png"));  // Bitmap
  set(btn_, 242, reinterpret_cast<intptr_t>(""));       // Cursor
  set(btn_, 5, 1);
  set(btn_, 137, 1);  // _Redraw
  set(btn_, 519, reinterpret_cast<intptr_t>(""));
  // A child of the button that one row makes the component waiting for the focus. Disabling btn_
  // must then move the focus on from btn_ itself, before the parent hears of the change.
  const DBHandle part = component(btn_, "part", 0x80 | 20);
  gm_focus_device = dlg_;
  // The hook goes on the layout because a change of sensitivity is reported to the parent's class,
  // with the child as second argument.
  _ui_krn_get_methods(layout_)->child_enable_changed = gm_enable_changed;
  set_texts(list_, 67, {"a", "b", "c"});
  set_texts(list_, 72, {});
  // Item indices and selected names are turned into a change of 72 through the class's own modify
  // method. Replacing that method makes the derived call visible, for example "modify 72 x2" for
  // two indices.
  _ui_krn_get_methods(list_)->modify = gm_class_modify;
  // The null in the middle is filled from Names at the same position, so with names a, b, c the
  // stored labels read First, b, Third.
  const char16_t* labels[] = {u"First", nullptr, u"Third"};
  set(list_, 68, 0);
  // Deliberately not ascending: indices 2 and 0 must give the selection "c;a;", in the order of
  // the indices rather than of Names.
  const int two[] = {2, 0};
  struct Row {
    const char* what;
    std::function<void()> change;
    DBHandle component;
    int id;
    intptr_t value;
    int count;
    int result;
    std::string log;
    std::function<std::string()> after;
    std::string want;
  } const rows[] = {
      {"a new image replaces the old", [] {}, btn_, 1, reinterpret_cast<intptr_t>("new.png"), 0, 0,
       "load new.png 0;unload old.png;", [&] { return text_of(btn_, 1); }, "new.png"},
      {"the same image stays loaded", [] {}, btn_, 1, reinterpret_cast<intptr_t>("new.png"), 0, 0, "load new.png 0;",
       [&] { return text_of(btn_, 1); }, "new.png"},
      {"an image that fails to load is still stored", [] {}, btn_, 1, reinterpret_cast<intptr_t>("bad.png"), 0, -1,
       "load bad.png 0;", [&] { return text_of(btn_, 1); }, "bad.png"},
      {"a cursor", [] {}, btn_, 242, reinterpret_cast<intptr_t>("hand"), 0, 0, "load hand 1;",
       [&] { return text_of(btn_, 242); }, "hand"},
      {"off the redraw list", [] {}, btn_, 137, 0, 0, 0, "redraw put btn;",
       [&] { return std::to_string(_ui_attr_retrieve_int(btn_, 137)); }, "0"},
      {"unchanged: nothing to tell", [] {}, btn_, 137, 0, 0, 0, "", [] { return std::string(); }, ""},
      {"insensitive while its part waits for the focus", [&] { gm_waiting = part; }, btn_, 5, 0, 0, 0,
       "focus on from btn;enable layout btn;", [&] { return std::to_string(_ui_attr_retrieve_int(btn_, 5)); }, "0"},
      {"sensitive again: only the parent hears", [] {}, btn_, 5, 1, 0, 0, "enable layout btn;",
       [] { return std::string(); }, ""},
      {"the same sensitivity: nobody hears", [] {}, btn_, 5, 1, 0, 0, "", [] { return std::string(); }, ""},
      {"a style resolved again", [] {}, btn_, 519, reinterpret_cast<intptr_t>("flat"), 0, 0, "style btn;",
       [&] { return text_of(btn_, 519); }, "flat"},
      {"labels completed from Names", [] {}, list_, 68, reinterpret_cast<intptr_t>(labels), 3, 0, "",
       [&] {
         char16_t** got = nullptr;
         const int n = _ui_attr_retrieve(list_, 68, static_cast<void*>(&got));
         std::string out;
         for (int i = 0; i < n; ++i) out += uir_n(got[i]) + ";";
         return out;
       },
       "First;b;Third;"},
      {"an item index names the selection", [] {}, list_, 492, 1, 0, 0, "modify 72 x1;",
       [&] { return texts_of(list_, 72); }, "b;"},
      {"indices name the selection", [] {}, list_, 289, reinterpret_cast<intptr_t>(two), 2, 0, "modify 72 x2;",
       [&] { return texts_of(list_, 72); }, "c;a;"},
      {"an index past Names", [] {}, list_, 492, 3, 0, -1, "", [&] { return texts_of(list_, 72); }, "c;a;"},
      {"a selected name", [] {}, list_, 468, reinterpret_cast<intptr_t>("b"), 0, 0, "modify 72 x1;",
       [&] { return texts_of(list_, 72); }, "b;"},
      {"no selected item", [] {}, list_, 492, -1, 0, 0, "modify 72 x0;", [&] { return texts_of(list_, 72); }, ""},
  };
  for (const Row& row : rows) {
    row.change();
    // Cleared after the row's preparation, so the log holds only what this modify caused. For
    // index 3 with three names it must stay empty, and the earlier selection "c;a;" must survive.
    gm_log().clear();
    uir_stderr_of([&] { EXPECT_EQ(modify(row.component, row.id, row.value, row.count), row.result) << row.what; });
    std::string log;
    for (const std::string& line : gm_log()) log += line + ";";
    EXPECT_EQ(log, row.log) << row.what;
    EXPECT_EQ(row.after(), row.want) << row.what;
  }
}

TEST_F(GenclassMethods, ComputedAttributesAreAnsweredAsCopies) {
  // The list gets three children, but the child names row expects only "item". This one is left
  // out for its deleted-style name, and the popup below is left out too.
  const DBHandle dead = component(list_, "_%gone", 20);
  const DBHandle popup = component(list_, "popup", 14);
  set(popup, 459, static_cast<intptr_t>(popup));
  component(list_, "item", 20);
  // With "a" at both ends and selected, the two searches give different answers: the single
  // selected item (492) is found from the end, at 2, while the positions of the selected names
  // (289) give 0.
  set_texts(list_, 67, {"a", "b", "a"});
  set_texts(list_, 72, {"a"});
  set(list_, 347, 1);
  set(list_, 553, static_cast<intptr_t>(btn_));
  set(list_, 10, 1);
  // Without this child the row on child names would pass without testing that it is skipped.
  ASSERT_NE(dead, DB_HANDLE_ERROR);
  // Formats result, text and count as one string, so "0 b 1" means success, "b" and one value. The
  // null and -1 start values show up if the call leaves an output alone.
  const auto text = [&](int id) {
    char* out = nullptr;
    int count = -1;
    const int result = _ui_genclass_inquire(list_, id, &out, &count);
    return std::to_string(result) + " " + (out != nullptr ? uir_take(out) : std::string("<null>")) + " " +
           std::to_string(count);
  };
  const auto number = [&](int id) {
    // The -7 marks an output that was not written. With two selected names the expected "-1 -7"
    // proves that the failing inquiry leaves the caller's variable unchanged.
    int out = -7, count = -1;
    const int result = _ui_genclass_inquire(list_, id, &out, &count);
    return std::to_string(result) + " " + std::to_string(out);
  };
  struct Row {
    const char* what;
    std::function<std::string()> got;
    std::string want;
  } const rows[] = {
      {"class name", [&] { return text(282); }, "0 List 1"},
      {"parent name", [&] { return text(283); }, "0 layout 1"},
      {"the item at its index", [&] { return text(346); }, "0 b 1"},
      {"the selected name from the selection", [&] { return text(468); }, "0 a 1"},
      {"the selected item searched from the end", [&] { return number(492); }, "0 2"},
      {"the drag menu by its component", [&] { return text(552); }, "0 btn 1"},
      {"no resource", [&] { return text(338); }, "0  1"},
      {"child names without popups or the deleted",
       [&] {
         char** names = nullptr;
         int count = -1;
         const int result = _ui_genclass_inquire(list_, 284, static_cast<void*>(&names), &count);
         std::string out = std::to_string(result) + " " + std::to_string(count) + " ";
         for (int i = 0; i < count; ++i) out += std::string(names[i]) + ";";
         // The inquiry hands out a copy that the caller owns, so the array is released with the
         // same attribute id and the count that came back.
         _ui_attr_free(284, static_cast<void*>(&names), count);
         return out;
       },
       "0 1 item;"},
      {"positions of the selected names",
       [&] {
         int* items = nullptr;
         int count = -1;
         const int result = _ui_genclass_inquire(list_, 289, static_cast<void*>(&items), &count);
         std::string out = std::to_string(result) + " " + std::to_string(count) + " ";
         for (int i = 0; i < count; ++i) out += std::to_string(items[i]) + ";";
         _ui_attr_free(289, static_cast<void*>(&items), count);
         return out;
       },
       "0 1 0;"},
      {"a stored value as a copy", [&] { return number(10); }, "0 1"},
      {"an index past Names gives the empty text",
       [&] {
         set(list_, 347, 9);
         // Index 9 lies past the three names, and the inquiry still succeeds, with an empty text.
         // This row and the next change the list's state, so they have to stay last in the table.
         return text(346);
       },
       "0  1"},
      {"more than one selected name", [&] {
         set_texts(list_, 72, {"a", "b"});
         return number(468);
       },
       "-1 -7"},
  };
  for (const Row& row : rows) {
    std::string got;
    uir_stderr_of([&] { got = row.got(); });
    EXPECT_EQ(got, row.want) << row.what;
  }
  int timer = 0;
  const std::string err = uir_stderr_of([&] {
    EXPECT_EQ(_ui_genclass_inquire(list_, 67, nullptr, nullptr), -1);
    EXPECT_EQ(_ui_genclass_inquire(list_, 10, nullptr, nullptr), -1);
    // The list has no 26. Inquiring a missing attribute is an error with a message, whereas
    // modifying one returns 0 quietly.
    EXPECT_EQ(_ui_genclass_inquire(list_, 26, &timer, nullptr), -1);
  });
  for (const char* said : {"NULL count argument found inquiring attribute: Names, for component: list@dlg",
                           "NULL argument found inquiring attribute: SelectionPolicy",
                           "_ui_genclass_inquire - failed to inquire attribute: HelpTimer, of component: list@dlg"}) {
    EXPECT_NE(err.find(said), std::string::npos) << said << "\n" << err;
  }
  int count = -1;
  // For an array attribute the value pointer may be null as long as the count is given; the call
  // then reports only the size. The reverse, without a count, was refused above.
  EXPECT_EQ(_ui_genclass_inquire(list_, 67, nullptr, &count), 0);
  EXPECT_EQ(count, 3);
}

// Returns 7 on success so the test can see that _ui_krn_inquire_notify passes the method's own
// result through rather than a fixed value.
int gm_notify(DBHandle c, int id) {
  gm_note("notified " + gm_name(c) + " " + std::to_string(id));
  return id == 3 ? -1 : 7;
}
// Reports success as 0 and failure as -1, while _ui_krn_refresh_colors answers 1 and 0. The
// expected results in the table are therefore inverted on purpose.
int gm_refresh(DBHandle c, int flags) {
  gm_note("refresh " + gm_name(c) + " " + std::to_string(flags));
  return flags == 4 ? -1 : 0;
}
// Logs the area and offset it receives, since the wrapper computes both when the caller leaves
// them out. The 5 shows that the result is handed back.
int gm_background(DBHandle parent, DBHandle c, const int* area, void*, const int* offset, void*) {
  gm_note("background " + gm_name(parent) + " " + gm_name(c) + " " + std::to_string(area[0]) + "," +
          std::to_string(area[1]) + "," + std::to_string(area[2]) + "," + std::to_string(area[3]) + " " +
          std::to_string(offset[0]) + "," + std::to_string(offset[1]));
  return 5;
}

// Inquiry and refresh go to the component's own class, background drawing to its parent's. A
// component without a class fails the inquiry with -1 but counts as refreshed. With flags 2 the
// style and font come before the class method, yet for the list, which has no refresh method, even
// those are skipped.
TEST_F(GenclassMethods, WrappersReachTheClassOrTheParentsClass) {
  // Made without component(), so it has no 551 and no class can be found for it.
  const DBHandle classless = db_add_subkey(layout_, "classless", DB_STORAGE_PLAIN);
  ui_instance_methods* methods = _ui_krn_get_methods(btn_);
  // The cast passes through void (*)() because the methods have different signatures and share one
  // slot type. The caller has to convert back to the real signature before the call, so the stub's
  // parameters must match exactly.
  methods->inquire_notify = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(gm_notify));
  methods->refresh_colors = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(gm_refresh));
  _ui_krn_get_methods(layout_)->parent_draw_background =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(gm_background));
  set(btn_, 749, 10);
  set(btn_, 750, 20);
  set(btn_, 70, 30);
  set(btn_, 71, 40);
  // The two records differ only in their first word, and a zero there is enough for the wrapper to
  // refuse with -1.
  intptr_t paint[2] = {1, 0};
  intptr_t no_paint[2] = {0, 0};
  const int area[4] = {1, 2, 3, 4};
  const int empty[4] = {1, 2, 0, 4};
  // The offset is the origin minus the button's position (10, 20): 100 - 10 and 200 - 20 give
  // 90,180, while no origin gives -10,-20. With no area, the button's size yields 0,0,30,40.
  const int origin[2] = {100, 200};
  struct Row {
    const char* what;
    std::function<int()> call;
    int result;
    std::string log;
  } const rows[] = {
      {"inquiry told", [&] { return _ui_krn_inquire_notify(btn_, 5); }, 7, "notified btn 5;"},
      {"inquiry failing", [&] { return _ui_krn_inquire_notify(btn_, 3); }, -1, "notified btn 3;"},
      {"no inquiry method", [&] { return _ui_krn_inquire_notify(list_, 3); }, 0, ""},
      {"no class to tell", [&] { return _ui_krn_inquire_notify(classless, 3); }, -1, ""},
      {"colours refreshed", [&] { return _ui_krn_refresh_colors(btn_, 1); }, 1, "refresh btn 1;"},
      {"style and font first", [&] { return _ui_krn_refresh_colors(btn_, 2); }, 1,
       "style btn;font reset btn;refresh btn 2;"},
      {"refresh failing", [&] { return _ui_krn_refresh_colors(btn_, 4); }, 0, "refresh btn 4;"},
      {"no refresh method", [&] { return _ui_krn_refresh_colors(list_, 2); }, 1, ""},
      {"no class to refresh", [&] { return _ui_krn_refresh_colors(classless, 0); }, 1, ""},
      {"the whole component", [&] { return _ui_krn_parent_draw_background(btn_, nullptr, nullptr, nullptr, paint); },
       5, "background layout btn 0,0,30,40 -10,-20;"},
      {"an area from an origin",
       [&] { return _ui_krn_parent_draw_background(btn_, area, nullptr, origin, paint); }, 5,
       "background layout btn 1,2,3,4 90,180;"},
      {"no paint record", [&] { return _ui_krn_parent_draw_background(btn_, area, nullptr, nullptr, nullptr); }, -1,
       ""},
      {"an empty paint record",
       [&] { return _ui_krn_parent_draw_background(btn_, area, nullptr, nullptr, no_paint); }, -1, ""},
      {"an empty area", [&] { return _ui_krn_parent_draw_background(btn_, empty, nullptr, nullptr, paint); }, -1,
       ""},
      {"not placed",
       [&] {
         set(btn_, 749, -32768);
         // The position -32768 makes the wrapper refuse without calling the parent. It stays in
         // the button, so this must be the last row that draws.
         return _ui_krn_parent_draw_background(btn_, area, nullptr, nullptr, paint);
       },
       -1, ""},
  };
  for (const Row& row : rows) {
    gm_log().clear();
    uir_stderr_of([&] { EXPECT_EQ(row.call(), row.result) << row.what; });
    std::string log;
    for (const std::string& line : gm_log()) log += line + ";";
    EXPECT_EQ(log, row.log) << row.what;
  }
  const std::string err = uir_stderr_of([&] { _ui_krn_inquire_notify(btn_, 3); });
  EXPECT_NE(err.find("_ui_krn_inquire_notify - failed to notify of inquire: Visible, for component: btn@dlg"),
            std::string::npos)
      << err;
}

TEST_F(GenclassMethods, DestroyVisibilityCaptionsAndReplacedDefaults) {
  set(btn_, 747, reinterpret_cast<intptr_t>(&gm_parts));
  // Destroying this part clears its 747 like the button's, but only the button may produce a leak
  // warning; the log is compared as a whole to show that.
  const DBHandle part = component(btn_, "part", 0x80 | 20);
  set(part, 747, reinterpret_cast<intptr_t>(&gm_parts));
  EXPECT_EQ(_ui_genclass_destroy(btn_), 0);
  EXPECT_EQ(_ui_genclass_destroy(part), 0);
  EXPECT_EQ(_ui_attr_retrieve_ptr(btn_, 747), nullptr);
  EXPECT_EQ(_ui_attr_retrieve_ptr(part, 747), nullptr);
  EXPECT_EQ(gm_log(), std::vector<std::string>{"leak btn"});

  EXPECT_EQ(_ui_genclass_label_alignment(btn_), 1);
  set(btn_, 235, 3);
  // Both items have class 20 and differ in their parent: below the layout the style flags are 0,
  // below this class 14 pane they are 8. Hence 300 for alignment 3 and 208 for alignment 2.
  const DBHandle pane = component(dlg_, "pane", 14);
  const DBHandle item = component(pane, "item", 20);
  set(item, 235, 2);
  EXPECT_EQ(_ui_genclass_label_alignment(btn_), 300);
  EXPECT_EQ(_ui_genclass_label_alignment(item), 208);

  // Only the visibility attribute is accepted here: id 5 is refused, and id 3 succeeds once the
  // values below are in place.
  EXPECT_EQ(_ui_genclass_apply_visibility(btn_, 5), -1);
  set(btn_, 3, 1);
  set(btn_, 43, 1);
  set(btn_, 192, 10);
  set(btn_, 313, 1);
  EXPECT_EQ(_ui_genclass_apply_visibility(btn_, 3), 0);

  // Replacing defaults: the first count pairs, up to the end mark.
  const DBHandle key = db_add_subkey(ui_, "defaults", DB_STORAGE_PLAIN);
  const ui_attr_default first[] = {{26, 10}, {27, 1}, {559, 0}};
  ASSERT_EQ(_ui_create_genclass_attrs(key, first), 0);
  const ui_attr_default second[] = {{26, 20}, {27, 2}, {28, 3}, {559, 0}};
  // A count of 1 takes only the first pair, so 26 becomes 20 while 27 keeps its 1.
  EXPECT_EQ(_ui_replace_genclass_attrs(key, 1, second), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(key, 26), 20);
  EXPECT_EQ(_ui_attr_retrieve_int(key, 27), 1);
  // The count exceeds the three pairs, so the entry with id 559 must end the walk. Without that
  // mark the loop would read past the array. Attribute 28 was not among the first defaults and is
  // added.
  EXPECT_EQ(_ui_replace_genclass_attrs(key, 9, second), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(key, 27), 2);
  EXPECT_EQ(_ui_attr_retrieve_int(key, 28), 3);
  // Id 0 is no known attribute, and the replacement must report that with -1.
  const ui_attr_default unknown[] = {{0, 1}, {559, 0}};
  uir_stderr_of([&] { EXPECT_EQ(_ui_replace_genclass_attrs(key, 1, unknown), -1); });
}

// Unlike a single image, an array has all its old images unloaded before the first new one is
// loaded. Empty names are skipped both ways, and the "bad" entry makes the call return -1 after
// "three" was loaded.
TEST_F(GenclassMethods, ImageArraysUnloadTheOldAndLoadTheNew) {
  set_texts(btn_, 278, {"one", "", "two"});  // SymbolImages
  const char* fresh[] = {"three", "", "bad"};
  gm_log().clear();
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_replace_images(btn_, 278, 3, fresh), -1); });
  EXPECT_EQ(gm_log(), (std::vector<std::string>{"unload one", "unload two", "load three 2", "load bad 2"}));
  EXPECT_NE(err.find("_ui_replace_images - error loading image: bad, on component: btn@dlg"), std::string::npos)
      << err;
  gm_log().clear();
  // The button was never given attribute 39, so the call fails, although the log shows that the
  // image had already been loaded. The count of 1 keeps it to the first name.
  uir_stderr_of([&] { EXPECT_EQ(_ui_replace_images(btn_, 39, 1, fresh), -1); });
  EXPECT_EQ(gm_log(), std::vector<std::string>{"load three 0"});
}

}  // namespace

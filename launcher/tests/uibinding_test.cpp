// The launcher's binding to the widget toolkit, driven through a double of
// the toolkit interface: starting the toolkit, the message box when no
// configuration fits, and the chooser (Start, Cancel, the window's close
// box, a dialog that cannot be made, a toolkit that cannot be started).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/outchan.h"
#include "coreservices/msg.h"
#include "coreservices/spath.h"
#include "ctwcfun/lang.h"
#include "ezutil.h"
#include "intl/i18n.h"
#include "launcher/qsvchoose.h"
#include "launcher/qsvui_classes.h"
#include "qsv_test_support.h"
#include "testkit/env.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/op_ids.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

// Goes through btkWString and btkString so that UTF-16 text can be compared with plain literals;
// U+00E9 comes out as the bytes C3 A9. Null becomes "(null)", so an absent text shows in a failed
// comparison instead of being dereferenced.
std::string narrow(const char16_t* text) {
  return text == nullptr ? "(null)" : btkString(btkWString(text)).Text();
}

// What the user does while a device runs: select items of the list (by
// name) or raise an action on a component.
struct UserStep {
  // Decides which of the other fields FakeToolkit::ui_activate_device reads: names for kSelect,
  // component and action for kAction.
  enum Kind { kSelect, kAction } kind;
  std::vector<std::string> names;  // kSelect
  std::string component;           // kAction
  int action = 0;
};
// An empty list is a valid step: it clears the selection and still raises the select action.
UserStep Select(std::vector<std::string> names) { return {UserStep::kSelect, std::move(names), "", 0}; }
UserStep Press(const char* component) { return {UserStep::kAction, {}, component, QSV_UI_ACTION_ACTIVATE}; }
// The close action is raised on the device's own name, not on one of its children.
UserStep CloseBox() { return {UserStep::kAction, {}, "qsv_ui", QSV_UI_ACTION_CLOSE}; }

// The list's type and its items' states.
constexpr int kListType = 88, kItemStates = 403;

// A toolkit that records the calls the launcher makes and plays the user.
class FakeToolkit : public qsvUiToolkit {
 public:
  // Answers the test sets.
  int initialize_result = 0;
  int create_result = 0;
  // A value other than 0 also keeps the action out of bound, so a later Raise for it finds
  // nothing.
  int set_action_result = 0;
  int global_modify_result = 0;
  // Handed out by ui_vretrieve. In these tests 2 stands for a check list, whose states are sent,
  // and 0 for a plain list.
  int list_type = 0;
  std::vector<UserStep> script;

  // What was seen.
  std::vector<std::string> calls;
  // Laid out as the count, the arguments, the class name and the application name.
  // TheLaunchersToolkitOptions relies on the two names standing last.
  std::vector<std::string> init_args;
  std::map<std::string, std::string> labels;  // component -> label
  std::vector<std::string> names, list_labels;
  std::vector<std::string> selected;
  // The chooser tests see one entry per scripted selection: an empty selection gives 0, one or two
  // selected items give 1.
  std::vector<int> sensitive;  // Start's sensitivity changes
  // What the launcher sent. It is kept apart from held_states, which is what the toolkit answers
  // when asked, so a test can tell the two directions apart.
  std::vector<int> item_states;  // sent with the items
  // Emptied when a device is activated; the last status in it ends that activation and becomes its
  // result.
  std::vector<int> exits;
  std::vector<std::vector<int>> message;  // flags, unused != 0, buttons, default
  std::vector<std::pair<std::string, std::string>> message_texts;
  // Raised once for each attribute that hands out memory in ui_vinquire and lowered once for each
  // one given back in ui_vfree. TearDown expects 0, so a launcher path that forgets to free fails
  // its test.
  int inquired_arrays = 0;  // arrays and texts handed out and not yet freed

  // The list as the toolkit holds it, read by its Update action.
  std::string last_entered;
  std::vector<int> held_states;
  std::vector<std::string> selectable;
  // Read with operator[], so an item that is not listed answers 0.
  std::map<std::string, int> set_state;          // item -> "Set"
  std::vector<std::string> check_sensitive;      // items whose check can change
  // An item asked for by position is noted as "#1", one asked for by name as the bare name. The
  // sequence shows in which order the launcher searched and where it stopped.
  std::vector<std::string> item_reads;           // item operations asked
  // What was dropped on the list: its kind, text and files.
  int drag_type = 0;
  // In the drop test kind 4 makes the list ask for the files and kind 1 for the text; kind 8 leads
  // to neither.
  std::string drag_text;
  std::vector<std::string> drag_files;
  std::map<std::string, std::string> popup;      // component -> "PopupMenu"
  std::vector<std::string> group_names, group_labels, group_items;
  // Counts the group names attribute alone, so one update that sends names, labels and items
  // counts as one.
  int group_sends = 0;
  // Whether an action reaches its function with the component it came for.
  bool deliver_component = true;

  // Copies the count and arguments as they are at the moment of the call, which shows what is left
  // after the launcher has taken out its own options.
  int ui_initialize(int* argc, char** argv, const char* class_name, const char* application_name) override {
    calls.push_back("ui_initialize");
    init_args = {std::to_string(*argc)};
    for (int i = 0; i < *argc; ++i) init_args.push_back(argv[i]);
    init_args.push_back(class_name);
    init_args.push_back(application_name);
    return initialize_result;
  }
  int ui_create_device(const char* device, const char* resource) override {
    calls.push_back(std::string("ui_create_device ") + device + " " + resource);
    return create_result;
  }
  int ui_destroy_device(const char* device) override {
    calls.push_back(std::string("ui_destroy_device ") + device);
    return 0;
  }
  // Stands in for the event loop by playing the script synchronously. Old exits are dropped first,
  // or a second dialog in the same test would end after its first step. A script that runs out
  // without an exit is reported as a failure and returns -999 instead of waiting forever.
  int ui_activate_device(const char* device) override {
    calls.push_back(std::string("ui_activate_device ") + device);
    exits.clear();
    for (const UserStep& step : script) {
      if (step.kind == UserStep::kSelect) {
        // The selection changes before the action is raised, so that a function asking for the
        // selected names while it handles the action gets the new ones.
        selected = step.names;
        Raise("List1", QSV_UI_ACTION_SELECT);
      } else {
        Raise(step.component, step.action);
      }
      // Checked after each step, so steps behind the one that exits are not played. With Select
      // then Press("Start"), an accepted Start returns its status here.
      if (!exits.empty()) return exits.back();
    }
    ADD_FAILURE() << "the dialog was never exited";
    return -999;
  }
  int ui_exit_device(const char* device, int status) override {
    calls.push_back(std::string("ui_exit_device ") + device + " " + std::to_string(status));
    // Exiting does no more than record the status; ui_activate_device acts on it once the bound
    // function has returned.
    exits.push_back(status);
    return 0;
  }
  int ui_unmanage_device(const char* device) override {
    calls.push_back(std::string("ui_unmanage_device ") + device);
    return 0;
  }
  // Walks a list of attribute ids ended by 0. Behind an id come a count pointer and an array
  // pointer for lists, or a single pointer for one value. va_arg checks nothing, so each type
  // taken here has to match what the caller passed. The memory handed out is the caller's until it
  // goes back through ui_vfree.
  int ui_vinquire(const char* device, const char* component, va_list pairs) override {
    EXPECT_STREQ(device, "qsv_ui");
    for (int id = va_arg(pairs, int); id != 0; id = va_arg(pairs, int)) {
      switch (id) {
        case UI_selected_names_Attr:
        case UI_names_Attr:
        case UI_selectable_names_Attr:
        case UI_drag_files_Attr: {
          EXPECT_STREQ(component, "List1");
          // The four attributes share one argument shape and differ in their source alone, so the
          // choice is made once and the copying below serves them all.
          const std::vector<std::string>& from = id == UI_selected_names_Attr ? selected
                                                 : id == UI_names_Attr        ? names
                                                 : id == UI_drag_files_Attr   ? drag_files
                                                                              : selectable;
          int* count = va_arg(pairs, int*);
          char*** out = va_arg(pairs, char***);
          *count = static_cast<int>(from.size());
          *out = new char*[from.size() + 1];
          // Elements come from strdup and the array from new[], so ui_vfree must use free for the
          // one and delete[] for the other. The array has one slot more for the closing null; an
          // empty source therefore still hands out an array, with count 0, that has to be given
          // back.
          for (size_t i = 0; i < from.size(); ++i) (*out)[i] = strdup(from[i].c_str());
          (*out)[from.size()] = nullptr;
          ++inquired_arrays;
          break;
        }
        case UI_item_states_Attr: {
          int* count = va_arg(pairs, int*);
          int** out = va_arg(pairs, int**);
          *count = static_cast<int>(held_states.size());
          *out = new int[held_states.size() + 1];
          // The order of held_states is the order of the items: entry 0 belongs to the first name
          // sent.
          std::copy(held_states.begin(), held_states.end(), *out);
          ++inquired_arrays;
          break;
        }
        case UI_popup_menu_Attr:
        case UI_last_entered_item_Attr:
          *va_arg(pairs, char**) = strdup(id == UI_popup_menu_Attr ? popup[component].c_str() : last_entered.c_str());
          // Both texts are counted even when empty. A component without a menu gets an empty entry
          // from popup[component], so it reads as "" and not as null.
          ++inquired_arrays;
          break;
        case UI_drag_text_Attr: {
          // The text is widened by way of btkString and btkWString, then copied with size() + 1
          // characters to take the terminator along. It comes from new[], unlike the other single
          // texts.
          const btkWString wide{btkString(drag_text.c_str())};
          const std::u16string text(wide.Text());
          char16_t* copy = new char16_t[text.size() + 1];
          std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
          *va_arg(pairs, char16_t**) = copy;
          ++inquired_arrays;
          break;
        }
        case UI_drag_type_Attr:
          *va_arg(pairs, int*) = drag_type;
          break;
        default:
          // Stops at once: without knowing the type behind an unknown id, the rest of the argument
          // list cannot be walked.
          ADD_FAILURE() << "unexpected inquiry " << id;
          return -1;
      }
    }
    return 0;
  }
  // Counterpart of ui_vinquire with a different argument shape: for arrays the count comes by
  // value, followed by the address of the caller's pointer. Each pointer is set to null after its
  // memory is released, so the caller is left without a stale address.
  int ui_vfree(va_list pairs) override {
    for (int id = va_arg(pairs, int); id != 0; id = va_arg(pairs, int)) {
      switch (id) {
        case UI_selected_names_Attr:
        case UI_names_Attr:
        case UI_selectable_names_Attr:
        case UI_drag_files_Attr: {
          const int count = va_arg(pairs, int);
          char*** array = va_arg(pairs, char***);
          for (int i = 0; i < count; ++i) free((*array)[i]);
          delete[] *array;
          *array = nullptr;
          break;
        }
        case UI_item_states_Attr: {
          // The count is not needed to release an array of ints, but it must be taken off the
          // list, or the next va_arg would read it in place of the array pointer.
          va_arg(pairs, int);
          int** array = va_arg(pairs, int**);
          delete[] *array;
          *array = nullptr;
          break;
        }
        case UI_popup_menu_Attr:
        case UI_last_entered_item_Attr: {
          char** text = va_arg(pairs, char**);
          free(*text);
          *text = nullptr;
          break;
        }
        case UI_drag_text_Attr: {
          char16_t** text = va_arg(pairs, char16_t**);
          delete[] *text;
          *text = nullptr;
          break;
        }
        default:
          ADD_FAILURE() << "unexpected free " << id;
          return -1;
      }
      // Reached by each case that breaks out of the switch, so one attribute in the list lowers
      // the balance by one, whatever the length of its array.
      --inquired_arrays;
    }
    return 0;
  }
  // The list's item operations: "Set" and "CheckSensitive" of an item by
  // name or position.
  int ui_vdo_operation(const char* device, const char* component, int operation, va_list arguments) override {
    EXPECT_STREQ(device, "qsv_ui");
    EXPECT_STREQ(component, "List1");
    std::string item;
    // The operation decides the type of the first argument, a name or a position. Behind it both
    // forms go on alike, with pairs of an attribute id and an int pointer ended by 0.
    if (operation == UI_item_retrieve_Op) {
      item = va_arg(arguments, const char*);
    } else if (operation == UI_item_index_retrieve_Op) {
      const int at = va_arg(arguments, int);
      // With the items a, b and c, position 1 gives "b". A position outside the list gives "?",
      // which is not a name the tests use, so the answers for it are 0.
      item = at >= 0 && at < static_cast<int>(names.size()) ? names[at] : "?";
      item_reads.push_back("#" + std::to_string(at));
    } else {
      return Unexpected("ui_vdo_operation");
    }
    if (operation == UI_item_retrieve_Op) item_reads.push_back(item);
    for (int id = va_arg(arguments, int); id != 0; id = va_arg(arguments, int)) {
      // Both attributes answer through an int pointer, so it can be taken before the id is looked
      // at.
      int* out = va_arg(arguments, int*);
      if (id == UI_set_Attr) {
        *out = set_state[item];
      } else if (id == UI_check_sensitive_Attr) {
        *out = std::count(check_sensitive.begin(), check_sensitive.end(), item) > 0 ? 1 : 0;
      } else {
        ADD_FAILURE() << "unexpected item attribute " << id;
        return -1;
      }
    }
    return 0;
  }
  // Copies everything it is sent, so the launcher's arrays need to live no longer than the call. A
  // label is one UTF-16 text, a sensitivity one int and a popup menu one plain text; the rest are
  // a count followed by an array.
  int ui_vmodify(const char* device, const char* component, va_list pairs) override {
    EXPECT_STREQ(device, "qsv_ui");
    for (int id = va_arg(pairs, int); id != 0; id = va_arg(pairs, int)) {
      switch (id) {
        case QSV_UI_LABEL:
          labels[component] = narrow(va_arg(pairs, const char16_t*));
          break;
        case QSV_UI_SENSITIVE:
          // Start is the sole component whose sensitivity the launcher is expected to change.
          EXPECT_STREQ(component, "Start");
          sensitive.push_back(va_arg(pairs, int));
          break;
        case QSV_UI_NAMES:
        case QSV_UI_SELECTED_NAMES: {
          const int n = va_arg(pairs, int);
          const char** texts = va_arg(pairs, const char**);
          // Selected names sent by the launcher land in the same vector that ui_vinquire answers
          // from. This is how a preselected item counts as the selection when the user presses
          // Start without touching the list.
          std::vector<std::string>& into = id == QSV_UI_NAMES ? names : selected;
          into.assign(texts, texts + n);
          break;
        }
        case kItemStates: {
          const int n = va_arg(pairs, int);
          const int* states = va_arg(pairs, const int*);
          item_states.assign(states, states + n);
          break;
        }
        case QSV_UI_LABELS:
        case UI_group_labels_Attr: {
          const int n = va_arg(pairs, int);
          const char16_t** texts = va_arg(pairs, const char16_t**);
          std::vector<std::string>& into = id == QSV_UI_LABELS ? list_labels : group_labels;
          into.clear();
          // UTF-16 arrays are converted one by one, so a null element would show up as "(null)" in
          // the comparison.
          for (int i = 0; i < n; ++i) into.push_back(narrow(texts[i]));
          break;
        }
        case UI_group_names_Attr:
        case UI_group_items_Attr: {
          const int n = va_arg(pairs, int);
          const char** texts = va_arg(pairs, const char**);
          (id == UI_group_names_Attr ? group_names : group_items).assign(texts, texts + n);
          group_sends += id == UI_group_names_Attr ? 1 : 0;
          break;
        }
        case UI_popup_menu_Attr:
          popup[component] = va_arg(pairs, const char*);
          break;
        default:
          ADD_FAILURE() << "unexpected attribute " << id;
          return -1;
      }
    }
    return 0;
  }
  // The launcher sets the trail output switch (4005, an int) and the style
  // file (4045, a text).
  int ui_global_vmodify(va_list pairs) override {
    // The calls are recorded under the name ui_global_modify together with their value, and before
    // the result is given. A start that fails here therefore still shows the attempt in calls.
    for (int id = va_arg(pairs, int); id != 0; id = va_arg(pairs, int)) {
      if (id == 4005) {
        calls.push_back("ui_global_modify 4005 " + std::to_string(va_arg(pairs, int)));
      } else if (id == 4045) {
        calls.push_back(std::string("ui_global_modify 4045 ") + va_arg(pairs, const char*));
      } else {
        ADD_FAILURE() << "unexpected global attribute " << id;
        return -1;
      }
    }
    return global_modify_result;
  }
  int ui_set_action(const char* device, const char* component, int action, qsvUiFunction function, void* data,
                    void* extra) override {
    EXPECT_STREQ(device, "qsv_ui");
    EXPECT_EQ(extra, nullptr);
    calls.push_back(std::string("ui_set_action ") + component + " " + std::to_string(action));
    // Keyed by component and action, so binding the same pair again replaces the function, and one
    // function can be bound under several components. A refused binding is recorded in calls but
    // cannot be raised.
    if (set_action_result == 0) bound[{component, action}] = {function, data};
    return set_action_result;
  }
  int ui_message_dialog(int flags, const char16_t* title, const char16_t* text, void* unused, int buttons,
                        int default_button) override {
    calls.push_back("ui_message_dialog");
    // The pointer is reduced to 0 or 1, which lets a test compare all four values as ints. The
    // answer 32 is the value the message box test expects back unchanged.
    message.push_back({flags, unused != nullptr ? 1 : 0, buttons, default_button});
    message_texts.emplace_back(narrow(title), narrow(text));
    return 32;
  }

  // Nothing of the launcher calls these.
  int ui_create_search_path(int, const char**) override { return Unexpected("ui_create_search_path"); }
  int ui_preload_image(const char*) override { return Unexpected("ui_preload_image"); }
  int ui_create_device_from_string(const char*, const char*, const char*) override {
    return Unexpected("ui_create_device_from_string");
  }
  int ui_manage_device(const char*) override { return Unexpected("ui_manage_device"); }
  // The list's ListType.
  int ui_vretrieve(const char* device, const char* component, va_list pairs) override {
    EXPECT_STREQ(device, "qsv_ui");
    EXPECT_STREQ(component, "List1");
    // Accepts exactly one pair and its closing 0. Each va_arg stands in a statement of its own
    // because the three values must be taken in this order.
    EXPECT_EQ(va_arg(pairs, int), kListType);
    *va_arg(pairs, int*) = list_type;  // an int written into a word that was 0
    EXPECT_EQ(va_arg(pairs, int), 0);
    return 0;
  }
  int ui_remove_action(const char*, const char*, int, qsvUiFunction) override { return Unexpected("ui_remove_action"); }
  int ui_push_action(const char*, const char*, int) override { return Unexpected("ui_push_action"); }
  int ui_global_vinquire(va_list) override { return Unexpected("ui_global_vinquire"); }
  int ui_global_do_voperation(int, va_list) override { return Unexpected("ui_global_do_voperation"); }
  int ui_global_set_action(int, qsvUiFunction, void*, void*) override { return Unexpected("ui_global_set_action"); }
  int ui_global_remove_action(int, qsvUiFunction) override { return Unexpected("ui_global_remove_action"); }
  qsvUiTimer ui_set_timer(int, qsvUiFunction, void*, void*) override {
    Unexpected("ui_set_timer");
    return nullptr;
  }
  int ui_kill_timer(qsvUiTimer) override { return Unexpected("ui_kill_timer"); }
  int ui_get_clipboard(int, void*) override { return Unexpected("ui_get_clipboard"); }
  int ui_set_clipboard(int, const void*) override { return Unexpected("ui_set_clipboard"); }
  int ui_set_cursor(const char*) override { return Unexpected("ui_set_cursor"); }
  int ui_beep() override { return Unexpected("ui_beep"); }
  int ui_set_trail_action(qsvUiFunction, void*, void*) override { return Unexpected("ui_set_trail_action"); }
  int ui_write_trail(const char16_t*) override { return Unexpected("ui_write_trail"); }
  int ui_read_trail(char16_t**) override { return Unexpected("ui_read_trail"); }
  int ui_begin_point_help(const char*, qsvUiHelpFunction, int, int) override { return Unexpected("ui_begin_point_help"); }
  int ui_sub_loop() override { return Unexpected("ui_sub_loop"); }
  int ui_update() override { return Unexpected("ui_update"); }
  const char* ui_file_select_dialog(const char16_t*, int, const char**, const char16_t**, const char*, const char*,
                                    const char*, int) override {
    Unexpected("ui_file_select_dialog");
    return nullptr;
  }
  const char* ui_dir_select_dialog(const char16_t*, const char*, int) override {
    Unexpected("ui_dir_select_dialog");
    return nullptr;
  }
  int ui_rgb_select_dialog(const char16_t*, int) override { return Unexpected("ui_rgb_select_dialog"); }
  int ui_font_select_dialog(const char16_t*, char**, int*, double*) override {
    return Unexpected("ui_font_select_dialog");
  }
  int ui_appearance_dialog(const char16_t*) override { return Unexpected("ui_appearance_dialog"); }

 public:
  // An action on a component, as the user would raise it: false when
  // nothing is bound to it.
  bool Raise(const std::string& component, int action) {
    // Looks for the exact pair of component and action; a component bound for another action is
    // not found.
    auto it = bound.find({component, action});
    if (it == bound.end()) return false;  // nothing bound: the toolkit does nothing either
    // The binding tells which component the action came for while the
    // function runs.
    const char* previous = SetActionComponent(deliver_component ? component.c_str() : nullptr);
    // The pair holds the function and the data it was bound with. The second argument is null
    // because ui_set_action accepts bindings with a null extra pointer.
    const int answer = it->second.first(it->second.second, nullptr);
    // Puts back the name that was there before and not null, so an action raised from within
    // another leaves the outer one its component.
    SetActionComponent(previous);
    EXPECT_EQ(answer, 0);
    return true;
  }

 private:
  // ADD_FAILURE marks the test as failed without ending it, so the caller still needs an answer:
  // -1 from here, or null where the call returns a pointer.
  int Unexpected(const char* name) {
    ADD_FAILURE() << "unexpected call " << name;
    return -1;
  }
  // From component and action to function and data. Filled by ui_set_action, read by Raise.
  std::map<std::pair<std::string, int>, std::pair<qsvUiFunction, void*>> bound;
};

// Gives each test an install root of its own with three configurations in "bin", captured log
// output and a double of the toolkit. The double is not attached until Use is called, so a test
// can first see how the launcher behaves without one.
class UiBinding : public testing::Test {
 protected:
  void SetUp() override {
    i18n_static_start();
    // The captured text is shared by the tests and some of them compare it as a whole, so it is
    // emptied before the sink is installed.
    captured().clear();
    btk_outchan_set_function(0, capture);
    bin_ = dir_path(dir_) / "bin";
    // The first line marks each file as a configuration. DESC comes back as the item's label,
    // "Configuration a.kcf", and PRODUCT as the name in the chooser's title, "Prod a.kcf".
    for (const char* name : {"a.kcf", "b.kcf", "c.kcf"})
      write_file(bin_ / name, std::string("!!! VRQ - KCF: Zelvo\nDESC=Configuration ") + name + "\nPRODUCT=Prod " +
                                  name + "\n");
    // These launch settings are what a chosen configuration must receive; Chooser.StartWithAnIndex
    // checks wait, the load point and the passed-on argument on it.
    run_.cmd.applType = "zelvo";
    run_.cmd.binDir = btkFSEntry(bin_.c_str());
    run_.cmd.loadPoint = btkFSEntry(dir_path(dir_).c_str());
    run_.cmd.wait = 1;
    qsvAppendArgument(run_.cmd.passedOn, "model.prt");
    // The kept arguments point into the fixture: a writable "zelvo", which fills its six
    // characters with the terminator, and a closing null. The toolkit's start gets these, hence
    // the "1", "zelvo" the tests expect. SetUp sets them anew, so that no test works with pointers
    // into an earlier fixture.
    kept_argv_[0] = argv0_;
    qsvKept().argc = 1;
    qsvKept().argv = kept_argv_;
    qsvKept().loadPoint = btkFSEntry(dir_path(dir_).c_str());
    // The language table's extension file, looked for in the root's "text".
    write_file(dir_path(dir_) / "text" / "zel_i18n.res", "");
    // No display: a start without a double must not reach one.
    for (const char* v :
         {"QSV_ALT_ROOT", "QSV_UI_DIRECTORY", "ZEL_DIRECTORY", "VRQSRC", "P_CURR_PROJ", "P_PROJECT_PATH", "DISPLAY"})
      zvt::env_set(v, nullptr);
  }
  // The double is a member of the fixture, so the launcher has to let go of it before the fixture
  // is destroyed. The balance check comes last, when nothing more can be freed.
  void TearDown() override {
    qsvSetUiToolkit(nullptr);
    btk_outchan_release_all();
    EXPECT_EQ(ui_.inquired_arrays, 0);
  }

  void Use() { qsvSetUiToolkit(&ui_); }
  // The launcher's catalog in a text directory: the chooser's labels, the
  // box's title and text (message 8 is left to its default text).
  static void Catalog(const fs::path& text_dir) {
    // The place marked %0s is filled with a name: the chooser's title gets the first
    // configuration's PRODUCT, while the box's title and text get "Zelvo".
    const std::vector<const char*> messages{"launcher",   "Go",  "Stop", "", "Choose for %0s", "Files",
                                            "No configuration for %0s.", "%0s start-up"};
    write_file(text_dir / "usascii" / "launch.msg", id_file(87, messages));
    write_file(text_dir / "usascii" / "qsvmsg.ndx", "launch.msg\n");
  }
  void SetUpCatalog() { Catalog(dir_path(dir_) / "text"); }
  std::string Path(const char* name) const { return (bin_ / name).string(); }

  TempDir dir_;
  fs::path bin_;
  qsvLaunch run_;
  FakeToolkit ui_;
  char argv0_[6] = "zelvo";
  char* kept_argv_[2] = {nullptr, nullptr};
};

// What the UI set-up leaves: an environment variable, a search variable.
std::string env(const char* name) { return zvt::env_get(name).value_or("<unset>"); }
// An unset search variable reads as null and is shown as "<unset>", which keeps it apart from one
// set to an empty path.
std::string search(const char16_t* name) {
  const char16_t* path = zel_search_component_get_path(name);
  return path == nullptr ? "<unset>" : narrow(path);
}

// The failed start comes last in the log: directories, search paths and catalog are set up before
// it and stay usable. With no qsv_ui.res to be found, the UI directory falls back to the root.
TEST_F(UiBinding, WithoutAToolkitTheDirectoriesAndCatalogAreSetAndTheAnswerIsKept) {
  SetUpCatalog();
  const std::string root = dir_path(dir_).string();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(qsvInitialize());
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Zelvo: no display: no dialog or message box can be shown"));
  EXPECT_EQ(captured(),
            "qsvInitialize: Set init_it to FALSE, and continue with func\n"
            "Failed to find qsv_ui.res\n"
            "set QSV_UI_DIRECTORY to: " + root + "\n"
            "uiInitialize: no display: no dialog or message box can be shown\n"
            "qsvInitialize: uiInitialize result = 0\n");
  // The root stays in ZEL_DIRECTORY, which had no value before.
  EXPECT_EQ(env("ZEL_DIRECTORY"), root);
  EXPECT_EQ(env("QSV_UI_DIRECTORY"), root);
  EXPECT_EQ(search(u"ZEL_TEXT_DIR"), root + "/text/usascii");
  EXPECT_EQ(search(u"ZEL_LANG_TEXT_DIR"), root + "/text/usascii");
  for (const char16_t* unset : {u"ZEL_LANG_TEXT_DIR_EN", u"UI_USER_RESOURCE", u"PROJ_TEXT_DIR"})
    EXPECT_EQ(search(unset), "<unset>") << narrow(unset);
  EXPECT_EQ(msg_initialized(), 1);
  // The default text passed here is empty, so "Zelvo start-up" can come from the catalog alone and
  // proves that it was found.
  EXPECT_EQ(narrow(EzTranslate(91537415, "", "Zelvo")), "Zelvo start-up");
  // A toolkit that appears later is not tried: the first answer stands.
  Use();
  captured().clear();
  EXPECT_FALSE(qsvInitialize());
  EXPECT_EQ(captured(), "qsvInitialize: just return saved result = 0\n");
  EXPECT_TRUE(ui_.calls.empty());
  // Detached again, so that the message box call meets no toolkit and answers -1 instead of the
  // double's 32.
  qsvSetUiToolkit(nullptr);
  EXPECT_EQ(qsvMessageDialog(8, u"t", u"m", nullptr, 32, 32), -1);
}

// The user's UI directory is used as it stands; one project variable alone
// names no project; the style file reaches the toolkit before its start.
TEST_F(UiBinding, AUserUiDirectoryIsNotSearchedAndOneProjectVariableIsNoProject) {
  const fs::path ui = dir_path(dir_) / "ui";
  Catalog(ui / "text");
  write_file(ui / "text" / "resource" / "qsv_ui.res", "");
  // The presence of this file is what makes the launcher send global attribute 4045; tests without
  // it see no such call.
  const fs::path style = dir_path(dir_) / "bin" / "pim" / "text" / "compiled_resource" / "pimsetup.sdf";
  write_file(style, "");
  zvt::env_set("QSV_UI_DIRECTORY", ui.c_str());
  // P_PROJECT_PATH stays unset from SetUp, so the project has a name but no place, and the project
  // search variables must stay unset.
  zvt::env_set("P_CURR_PROJ", "proj");
  // An empty value is treated like none: the root is left in the variable and no restore line is
  // logged. The next test has "/old/root" there and gets it back.
  zvt::env_set("ZEL_DIRECTORY", "");
  Use();
  EXPECT_TRUE(qsvInitialize());
  EXPECT_THAT(captured(), Not(HasSubstr("qsv_ui.res")));
  EXPECT_THAT(captured(), Not(HasSubstr("QSV_UI_DIRECTORY")));
  EXPECT_THAT(captured(), Not(HasSubstr("UI_USER_RESOURCE")));
  EXPECT_THAT(captured(), Not(HasSubstr("Restore ZEL_DIRECTORY")));  // it was empty
  EXPECT_EQ(env("QSV_UI_DIRECTORY"), ui.string());
  EXPECT_EQ(env("ZEL_DIRECTORY"), dir_path(dir_).string());
  EXPECT_EQ(search(u"ZEL_TEXT_DIR"), (ui / "text" / "usascii").string());
  for (const char16_t* unset : {u"UI_USER_RESOURCE", u"PROJ_TEXT_DIR", u"PROJ_LANG_TEXT_DIR"})
    EXPECT_EQ(search(unset), "<unset>") << narrow(unset);
  // The order matters as much as the values: the style file goes to the toolkit before
  // ui_initialize, the trail switch after it.
  EXPECT_THAT(ui_.calls, ElementsAre("ui_global_modify 4045 " + style.string(), "ui_initialize",
                                     "ui_global_modify 4005 0"));
  EXPECT_THAT(ui_.init_args, ElementsAre("1", "zelvo", "qsv_ui", "qsv_ui"));
}

// The third place to look, a project, Japanese text directories with their
// base-language twins, a failing toolkit and the root given back.
TEST_F(UiBinding, TheSearchedUiDirectoryTheProjectAndJapaneseTwins) {
  const fs::path src = dir_path(dir_) / "src";
  const fs::path ui = src / "apps" / "hovelmark";
  write_file(ui / "text" / "resource" / "qsv_ui.res", "");
  Catalog(ui / "text");
  const fs::path projects = dir_path(dir_) / "projects";
  // The project's text directory is built from P_PROJECT_PATH, then P_CURR_PROJ, then a fixed
  // tail, here projects/proj/apps/dsq/text.
  const std::string project_text = (projects / "proj" / "apps" / "dsq" / "text").string();
  zvt::env_set("VRQSRC", src.c_str());
  zvt::env_set("P_CURR_PROJ", "proj");
  zvt::env_set("P_PROJECT_PATH", projects.c_str());
  zvt::env_set("ZEL_DIRECTORY", "/old/root");
  lang_set_current(1);
  // The toolkit refuses to start, which must undo none of the directory work: the search variables
  // checked below are set all the same, and ZEL_DIRECTORY gets its old value back.
  ui_.initialize_result = -1;
  Use();
  EXPECT_FALSE(qsvInitialize());
  const std::string res = (ui / "text" / "resource" / "qsv_ui.res").string();
  // The expected text starts and ends with a newline, so whole log lines have to match, and in
  // this order.
  EXPECT_THAT(captured(), HasSubstr("\nlook for res file: " + res + "\nFound qsv_ui.res at " + ui.string() +
                                    "\nset QSV_UI_DIRECTORY to: " + ui.string() +
                                    "\nSet UI_USER_RESOURCE to PROJECT dir: [" + project_text + "/resource]\n"));
  EXPECT_THAT(captured(), HasSubstr("\nqsvInitialize: uiInitialize result = 0\nRestore ZEL_DIRECTORY to /old/root\n"));
  EXPECT_EQ(env("ZEL_DIRECTORY"), "/old/root");
  // Language 1 leads to "japanese". The variables for the language directory get a twin ending in
  // _EN that points to "usascii". ZEL_TEXT_DIR points to "usascii" already and gets no twin.
  const struct {
    const char16_t* name;
    std::string value;
  } expected[] = {
      {u"ZEL_LANG_TEXT_DIR", ui.string() + "/text/japanese"},
      {u"ZEL_LANG_TEXT_DIR_EN", ui.string() + "/text/usascii"},
      {u"ZEL_TEXT_DIR", ui.string() + "/text/usascii"},
      {u"ZEL_TEXT_DIR_EN", "<unset>"},
      {u"PROJ_LANG_TEXT_DIR", project_text + "/japanese"},
      {u"PROJ_LANG_TEXT_DIR_EN", project_text + "/usascii"},
      {u"PROJ_TEXT_DIR", project_text + "/usascii"},
      {u"UI_USER_RESOURCE", project_text + "/resource"},
  };
  for (const auto& e : expected) EXPECT_EQ(search(e.name), e.value) << narrow(e.name);
  // The failed start is not tried again.
  EXPECT_FALSE(qsvInitialize());
  // One entry for two calls of qsvInitialize, and no global attribute after it, since the trail
  // switch is set only when ui_initialize has succeeded.
  EXPECT_THAT(ui_.calls, ElementsAre("ui_initialize"));
}

// The launcher's own toolkit options, as a table over uiInitialize.
TEST_F(UiBinding, TheLaunchersToolkitOptions) {
  Use();
  // The expected calls begin with the count and arguments ui_initialize received. For "zelvo
  // -uilog a" the option is taken out, leaving "2", "zelvo", "a", and switch 4005 is then set to
  // 1. An empty list means the toolkit was not reached, as with the option combinations that are
  // refused on stderr.
  struct Case {
    std::vector<std::string> args;
    int initialize_result, modify_result;
    bool result;
    std::vector<std::string> calls;  // after ui_initialize's arguments
    std::string err;
  } cases[] = {
      {{"zelvo", "-uilog", "a"}, 0, 0, true, {"2", "zelvo", "a", "ui_global_modify 4005 1"}, ""},
      {{"zelvo", "-uilog", "-uilog"}, 0, 0, true, {"1", "zelvo", "ui_global_modify 4005 1"}, ""},
      {{"zelvo", "x"}, 0, 0, true, {"2", "zelvo", "x", "ui_global_modify 4005 0"}, ""},
      {{"zelvo", "-uitrailout", "f", "-uitrail", "g", "-nographics"},
       0, 0, true, {"6", "zelvo", "-uitrailout", "f", "-uitrail", "g", "-nographics"}, ""},
      {{"zelvo", "-uilog", "-uitrailout", "f"}, 0, 0, false, {},
       "uiInitialize: -uilog & -uitrailout are not compatible!\n"},
      {{"zelvo", "-uitrailout"}, 0, 0, false, {}, "uiInitialize: -uitrailout must be followed by filename!\n"},
      {{"zelvo"}, -1, 0, false, {"1", "zelvo"}, ""},
      {{"zelvo", "-uilog"}, 0, -1, false, {"1", "zelvo", "ui_global_modify 4005 1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
    // A copy that can be written to, because uiInitialize takes char** and changes the vector. The
    // pointers in argv lead into these strings, so both have to last until the checks at the end
    // of the round.
    std::vector<std::string> texts = c.args;
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(c.args.size());
    ui_.initialize_result = c.initialize_result;
    // A failure here makes uiInitialize answer false although ui_initialize itself succeeded; the
    // last row covers that.
    ui_.global_modify_result = c.modify_result;
    ui_.calls.clear();
    ui_.init_args.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(uiInitialize(&argc, argv.data(), "qsv_ui", "qsv_ui"), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    // Builds the list in the form of Case::calls. The class and application names at the end of
    // init_args are the same in each row and are left off, and calls[0] is ui_initialize itself.
    // If the toolkit was not called, both sources are empty and so is the result.
    std::vector<std::string> seen;
    if (!ui_.init_args.empty()) seen.assign(ui_.init_args.begin(), ui_.init_args.end() - 2);
    for (size_t i = 1; i < ui_.calls.size(); ++i) seen.push_back(ui_.calls[i]);
    EXPECT_EQ(seen, c.calls);
    // "-uilog" never stays in the vector, which stays terminated.
    for (int i = 0; i < argc; ++i) EXPECT_STRNE(argv[i], "-uilog");
    // uiInitialize lowers argc for each option it takes out, so the closing null has to have moved
    // down with it.
    EXPECT_EQ(argv[argc], nullptr);
  }
  // The application's directory variable: "." unless already set.
  EXPECT_EQ(env("QSV_UI_DIRECTORY"), ".");
  zvt::env_set("OTHER_APP_DIRECTORY", "/kept");
  ui_.initialize_result = ui_.global_modify_result = 0;
  int argc = 1;
  char* argv[] = {argv0_, nullptr};
  EXPECT_TRUE(uiInitialize(&argc, argv, "x", "other_app"));
  EXPECT_EQ(env("OTHER_APP_DIRECTORY"), "/kept");

  // Traditional Chinese takes its locale where the system has it, with the
  // C form of numbers; elsewhere nothing changes.
  lang_set_current(9);
  // Copied into a string because the text setlocale returns may be overwritten by the next call.
  // The probe for zh_TW.UTF-8 really switches the locale, so the old one is put back before the
  // function under test runs.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const bool available = std::setlocale(LC_ALL, "zh_TW.UTF-8") != nullptr;
  std::setlocale(LC_ALL, before.c_str());
  qsvSetChineseLocale();
  if (available) {
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "zh_TW.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  } else {
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
  }
}

TEST_F(UiBinding, TheToolkitStartsOnceWithTheLaunchersArguments) {
  SetUpCatalog();
  Use();
  EXPECT_TRUE(qsvInitialize());
  // The class name and the application name are both "qsv_ui"; the arguments are the kept ones
  // from SetUp.
  EXPECT_THAT(ui_.init_args, ElementsAre("1", "zelvo", "qsv_ui", "qsv_ui"));
  EXPECT_TRUE(qsvInitialize());
  EXPECT_THAT(ui_.calls, ElementsAre("ui_initialize", "ui_global_modify 4005 0"));
  EXPECT_THAT(captured(), HasSubstr("qsvInitialize: uiInitialize result = 1\n"
                                    "qsvInitialize: just return saved result = 1\n"));
  // The message box gets its six arguments unchanged.
  int unused = 0;
  EXPECT_EQ(qsvMessageDialog(0x101, u"Title \u00e9", u"Text", &unused, 8 | 16, 16), 32);
  // The buttons 8 | 16 arrive as 24 with 16 as the default, and the non-null pointer is recorded
  // as 1.
  EXPECT_THAT(ui_.message[0], ElementsAre(0x101, 1, 24, 16));
  EXPECT_EQ(ui_.message_texts[0], std::make_pair(std::string("Title \xC3\xA9"), std::string("Text")));
}

// Code -2 means that the toolkit could not be started, as against -3 for a start that worked but
// had no configuration to offer.
TEST_F(UiBinding, AToolkitThatFailsToStartEndsWithMinusTwo) {
  SetUpCatalog();
  ui_.initialize_result = -1;
  Use();
  EXPECT_EQ(qsvNoConfiguration(run_), -2);
  EXPECT_THAT(captured(), HasSubstr("qsvInitialize: uiInitialize result = 0\nExiting with exit code -2\n"));
  // The chooser asks again and gets the saved answer.
  run_.configurations.Append(new ACF_File(Path("a.kcf").c_str(), nullptr, 0));
  // Emptied so that the whole text can be compared. The chooser's exit line ends in "(2)", which
  // the line from qsvNoConfiguration does not have, so the log tells the two places apart.
  captured().clear();
  EXPECT_EQ(qsvChooseInDialog(run_), -2);
  EXPECT_EQ(captured(), "qsvInitialize: just return saved result = 0\nExiting with exit code -2 (2)\n");
  EXPECT_THAT(ui_.calls, ElementsAre("ui_initialize"));
}

TEST_F(UiBinding, NoConfigurationShowsTheMessageBoxAndEndsWithMinusThree) {
  SetUpCatalog();
  Use();
  EXPECT_EQ(qsvNoConfiguration(run_), -3);
  EXPECT_THAT(ui_.calls, ElementsAre("ui_initialize", "ui_global_modify 4005 0", "ui_message_dialog"));
  EXPECT_EQ(ui_.message_texts[0], std::make_pair(std::string("Zelvo start-up"), std::string("No configuration for Zelvo.")));
  // Flags 8, no pointer, and 32 both as the one button offered and as the default.
  EXPECT_THAT(ui_.message[0], ElementsAre(8, 0, 32, 32));
  EXPECT_THAT(captured(), HasSubstr("\nExiting with exit code -3\n"));
  // Something chosen or listed: the step does nothing.
  ACF_File acf(Path("a.kcf").c_str(), nullptr, 0);
  run_.chosen = &acf;
  EXPECT_EQ(qsvNoConfiguration(run_), QSV_GO_ON);
  // Cleared again so that the next check rests on the list alone: either a chosen configuration or
  // a listed one is enough to skip the box.
  run_.chosen = nullptr;
  run_.configurations.Append(new ACF_File(Path("a.kcf").c_str(), nullptr, 0));
  EXPECT_EQ(qsvNoConfiguration(run_), QSV_GO_ON);
  // Still the one box from the first call; neither of the later calls showed another.
  EXPECT_EQ(ui_.message.size(), 1u);
}

TEST_F(UiBinding, TheWholeStartWithoutAConfigurationEndsWith253) {
  Use();
  // A second install tree beside the fixture's. The program path in argv[0] leads to it, so the
  // three configurations in the fixture's "bin" are not seen.
  const fs::path inst = dir_path(dir_) / "inst";
  write_file(inst / "bin" / "zelvo", "launcher");
  // The one configuration there is for Viewer, not Zelvo, so none fits and the start ends in the
  // message box.
  write_file(inst / "bin" / "viewer.kcf", "!!! VRQ - KCF: Viewer\n");
  Catalog(inst / "text");
  const fs::path log = dir_path(dir_) / "zelvo.log";
  zvt::env_set("QSV_LOG", log.c_str());
  zvt::env_set("VRQ_SUPPRESS_RESTART_AWARE", "");
  std::string argv0 = (inst / "bin" / "zelvo").string();
  char* argv[] = {argv0.data(), nullptr};
  btk_outchan_release_all();  // the start installs the log's own sink
  testing::internal::CaptureStdout();
  const int code = qsvMain(1, argv);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, -3);
  // An exit status keeps the low eight bits, and -3 & 0xFF is 256 - 3 = 253.
  EXPECT_EQ(code & 0xFF, 253);
  EXPECT_THAT(ui_.calls, ElementsAre("ui_initialize", "ui_global_modify 4005 0", "ui_message_dialog"));
  // Read from the file named by QSV_LOG, because the capturing sink was released before the start.
  EXPECT_THAT(read_file(log), HasSubstr("\nqsvInitialize: uiInitialize result = 1\nExiting with exit code -3\n"));
}

// The component objects on their own, in a dialog of the test's own.
class Components : public UiBinding {
 protected:
  void SetUp() override {
    // The base set-up comes first, since it builds the root and clears the environment; after it
    // the double is attached for all tests of this fixture.
    UiBinding::SetUp();
    Use();
  }
};

// Records the buttons and list items its children's events name; Cancel
// ends it.
class RecordingDialog : public qsvDialog {
 public:
  RecordingDialog() : qsvDialog("qsv_ui", "qsv_ui") {}
  bool OnButtonActivated(qsvPushButton* button) override {
    // The name is copied while the action runs, since an object bound under several names answers
    // with another one afterwards.
    pressed.emplace_back(button->Name());
    // Short-circuits: any other button answers true and leaves the dialog open, while Cancel goes
    // on to Exit and returns its result.
    return pressed.back() != "Cancel" || Exit(true);
  }
  bool OnListItemChanged(qsvList*, const char* item, int state) override {
    // The list may report a change without naming the item; null is written as "(none)" so that
    // the state can still be compared.
    changes.push_back(std::string(item != nullptr ? item : "(none)") + "=" + std::to_string(state));
    return true;
  }
  std::vector<std::string> pressed;
  std::vector<std::string> changes;
};

// One object for two buttons: bound under each name in turn; a press sets
// the pressed button's popup menu.
class TwoNameButton : public qsvPushButton {
 public:
  TwoNameButton() : qsvPushButton("Start") {}
  // The base class binds under whatever name_ holds, so running it twice gives two bindings to one
  // object. "Start" comes last and stays as the object's own name. If the first binding fails, the
  // second is not tried.
  bool Create() override {
    name_ = "Go";
    const bool go = qsvPushButton::Create();
    name_ = "Start";
    return go && qsvPushButton::Create();
  }
  bool OnActivate() override {
    seen.emplace_back(Name());
    // Name() gives the component the action came for, so a press on Go sets GoMenu on Go even
    // though the object's own name is Start.
    return SetPopupMenu((std::string(Name()) + "Menu").c_str());
  }
  std::vector<std::string> seen;
};

// Records what is dragged over and dropped on it.
class DropList : public qsvList {
 public:
  DropList() : qsvList("List1") {}
  bool OnDragEnter() override { return Saw("enter"); }
  bool OnDragOver() override { return Saw("over"); }
  bool OnDragLeave() override { return Saw("leave"); }
  bool OnDropText(const char16_t* text) override { return Saw("text " + narrow(text)); }
  bool OnDropFiles(char** names, int count) override {
    std::string all = "files";
    // Joined with blanks, so a file name that contains one stays readable but is not marked off:
    // "/m/a.prt" and "/m/b c.prt" give "files /m/a.prt /m/b c.prt".
    for (int i = 0; i < count; ++i) all += std::string(" ") + names[i];
    return Saw(all);
  }
  // Each handler ends here, so seen keeps the order of events, and each answers true.
  bool Saw(const std::string& what) {
    seen.push_back(what);
    return true;
  }
  std::vector<std::string> seen;
};

TEST_F(Components, AComponentWithoutANameIsNotAddedAndTakesNoActions) {
  RecordingDialog dialog;
  qsvPushButton unnamed("");
  qsvPushButton start("Start");
  EXPECT_FALSE(dialog.AddChild(&unnamed));
  EXPECT_TRUE(dialog.AddChild(&start));
  // Adding again succeeds without a second entry, as the count of 1 below shows.
  EXPECT_TRUE(dialog.AddChild(&start));  // held once
  EXPECT_EQ(dialog.ChildCount(), 1);
  EXPECT_EQ(unnamed.Parent(), nullptr);
  // Setting an action on a component without a name counts as success but does not reach the
  // toolkit, so calls stays empty.
  EXPECT_TRUE(unnamed.SetAction(QSV_UI_ACTION_ACTIVATE, &unnamed, nullptr, nullptr));
  EXPECT_TRUE(ui_.calls.empty());
}

TEST_F(Components, OneObjectServesEachComponentUnderTheNameItsActionCameFor) {
  RecordingDialog dialog;
  TwoNameButton button;
  dialog.AddChild(&button);
  ASSERT_TRUE(dialog.CreateOnce());
  EXPECT_TRUE(ui_.Raise("Go", QSV_UI_ACTION_ACTIVATE));
  EXPECT_TRUE(ui_.Raise("Start", QSV_UI_ACTION_ACTIVATE));
  // The borrowed name lasts only as long as the action; after it the object has its own name
  // again.
  EXPECT_STREQ(button.Name(), "Start");
  EXPECT_EQ(ui_.popup["Go"], "GoMenu");
  EXPECT_EQ(ui_.popup["Start"], "StartMenu");
  // A toolkit that names no component leaves the object's own name.
  ui_.deliver_component = false;
  // The press is on Go, but without a component name the object can answer only with its own, so
  // the third entry in seen is Start.
  EXPECT_TRUE(ui_.Raise("Go", QSV_UI_ACTION_ACTIVATE));
  EXPECT_THAT(button.seen, ElementsAre("Go", "Start", "Start"));
  // The menu reads back; none set reads as empty.
  btkString menu("stale");
  EXPECT_TRUE(button.PopupMenu(menu));
  EXPECT_STREQ(menu.Text(), "StartMenu");
  qsvPushButton cancel("Cancel");
  dialog.AddChild(&cancel);
  // The string still holds "StartMenu" from the reading before, so an empty result proves that it
  // is overwritten even when no menu is set.
  EXPECT_TRUE(cancel.PopupMenu(menu));
  EXPECT_STREQ(menu.Text(), "");
}

TEST_F(Components, ATitleMakesTheDeviceOnce) {
  RecordingDialog dialog;
  // Setting a title before the dialog is created has to create the device first, because a label
  // needs a device to go to. The second title finds it there and changes the label alone.
  EXPECT_TRUE(dialog.SetTitle("First"));
  EXPECT_TRUE(dialog.SetTitle("Second"));
  EXPECT_EQ(std::count(ui_.calls.begin(), ui_.calls.end(), "ui_create_device qsv_ui qsv_ui"), 1);
  EXPECT_EQ(ui_.labels["qsv_ui"], "Second");
}

TEST_F(Components, ButtonsReachTheDialogAlsoThroughALayout) {
  RecordingDialog dialog;
  qsvLayout frame("Layout1");
  qsvPushButton start("Start");
  qsvPushButton cancel("Cancel");
  dialog.AddChild(&frame);
  // The button is added to the layout after the layout has joined the dialog. Its parent is
  // nevertheless the dialog, which is why its press reaches OnButtonActivated there.
  frame.AddChild(&start);
  dialog.AddChild(&cancel);
  EXPECT_EQ(start.Parent(), &dialog);
  ui_.script = {Press("Start"), Press("Cancel")};
  EXPECT_TRUE(dialog.Run());
  EXPECT_THAT(dialog.pressed, ElementsAre("Start", "Cancel"));
  EXPECT_THAT(ui_.calls, testing::Contains("ui_set_action Start 4"));
}

TEST_F(Components, AListSendsItsStatesOnlyAsACheckList) {
  RecordingDialog dialog;
  qsvList list("List1");
  dialog.AddChild(&list);
  list.AddItem("a", "First", 1);
  list.AddItem("b", "Second", 0);
  for (const int type : {0, 2}) {
    ui_.list_type = type;
    // Cleared in each round, because for a plain list the launcher sends no states and the vector
    // would keep what was there.
    ui_.item_states.clear();
    EXPECT_TRUE(list.Update());
    EXPECT_THAT(ui_.names, ElementsAre("a", "b"));
    EXPECT_THAT(ui_.list_labels, ElementsAre("First", "Second"));
    const std::vector<int> states = type == 2 ? std::vector<int>{1, 0} : std::vector<int>{};
    EXPECT_EQ(ui_.item_states, states) << "ListType " << type;
  }
  EXPECT_EQ(ui_.group_sends, 0);
  // Groups go after the items, each by the item it starts at.
  list.AddGroup("g1", "Group one", "a");
  list.AddGroup("g2", "Group two", "b");
  EXPECT_TRUE(list.Update());
  EXPECT_THAT(ui_.group_names, ElementsAre("g1", "g2"));
  EXPECT_THAT(ui_.group_labels, ElementsAre("Group one", "Group two"));
  EXPECT_THAT(ui_.group_items, ElementsAre("a", "b"));
  list.ClearGroups();
  EXPECT_TRUE(list.Update());
  // Still 1 after the update that follows ClearGroups: a list without groups sends none, not even
  // empty arrays.
  EXPECT_EQ(ui_.group_sends, 1);
}

TEST_F(Components, AListTellsWhoseCheckChanged) {
  // Each row shows one way to find the changed item. An item entered last is asked for by name.
  // Otherwise a check list is searched for the first item whose check can change, by position
  // ("#0", then "#1" for b) or, if there are selectable names, by those in their order (c, then
  // a). A plain list without an entered item is asked nothing and reports no change.
  const struct {
    const char* what;
    int list_type;
    std::string last_entered;
    std::vector<std::string> selectable, check_sensitive;
    std::vector<std::string> changes, reads;
  } cases[] = {
      {"the item entered last", 0, "b", {}, {}, {"b=1"}, {"b"}},
      {"a check list, by position", 2, "", {}, {"b"}, {"(none)=0"}, {"#0", "#1"}},
      {"a check list, among the selectable", 2, "", {"c", "a"}, {"a"}, {"(none)=1"}, {"c", "a"}},
      {"a plain list cannot tell", 0, "", {}, {"b"}, {}, {}},
  };
  for (const auto& c : cases) {
    RecordingDialog dialog;
    qsvList list("List1");
    dialog.AddChild(&list);
    for (const char* name : {"a", "b", "c"}) list.AddItem(name, name, 0);
    // Filled as a plain list, so no states are sent at this point; the row's own type is set
    // before the action is raised.
    ui_.list_type = 0;
    ASSERT_TRUE(list.Update());
    ASSERT_TRUE(dialog.CreateOnce());
    ui_.list_type = c.list_type;
    ui_.last_entered = c.last_entered;
    ui_.selectable = c.selectable;
    ui_.check_sensitive = c.check_sensitive;
    // Differs on purpose from set_state, which has b as 1. The second row reports 0, entry 1 of
    // these states for b, so it did not come from "Set". The third row reports 1, entry 0 for a,
    // which is a's position among the items and not its place among the selectable ones.
    ui_.held_states = {1, 0, 1};
    ui_.set_state = {{"b", 1}};
    ui_.item_reads.clear();
    EXPECT_TRUE(ui_.Raise("List1", UI_Update_Action)) << c.what;
    EXPECT_EQ(dialog.changes, c.changes) << c.what;
    EXPECT_EQ(ui_.item_reads, c.reads) << c.what;
    // Checked in each round as well as in TearDown, so that a leak is reported with the row that
    // caused it.
    EXPECT_EQ(ui_.inquired_arrays, 0) << c.what;
  }
}

TEST_F(Components, WhatIsDraggedOverAndDroppedReachesTheList) {
  RecordingDialog dialog;
  DropList list;
  dialog.AddChild(&list);
  ASSERT_TRUE(dialog.CreateOnce());
  const struct {
    int action, drag_type;
    std::vector<std::string> seen;
  } cases[] = {
      {UI_DragEnter_Action, 0, {"enter"}},
      {UI_DragOver_Action, 0, {"over"}},
      {UI_DragLeave_Action, 0, {"leave"}},
      {UI_Drop_Action, 4, {"files /m/a.prt /m/b c.prt"}},
      {UI_Drop_Action, 1, {"text <b>x</b> & %n"}},
      {UI_Drop_Action, 8, {}},  // a component dragged: not the list's
  };
  ui_.drag_files = {"/m/a.prt", "/m/b c.prt"};
  // Markup, an ampersand and a percent sign have to arrive as they are: the text must be neither
  // interpreted nor used as a format.
  ui_.drag_text = "<b>x</b> & %n";
  for (const auto& c : cases) {
    list.seen.clear();
    ui_.drag_type = c.drag_type;
    // True means that a function was bound and ran, not that the list took the drop; kind 8 gives
    // true and leaves seen empty.
    EXPECT_TRUE(ui_.Raise("List1", c.action)) << c.action;
    EXPECT_EQ(list.seen, c.seen) << c.action << " kind " << c.drag_type;
  }
}

class Chooser : public UiBinding {
 protected:
  void SetUp() override {
    UiBinding::SetUp();
    // Listed in this order, so the index ChosenIndex returns is 0 for a.kcf, 1 for b.kcf and 2 for
    // c.kcf.
    for (const char* name : {"a.kcf", "b.kcf", "c.kcf"})
      run_.configurations.Append(new ACF_File(Path(name).c_str(), nullptr, 0));
    SetUpCatalog();
    Use();
  }
  int Choose() { return qsvChooseInDialog(run_); }
  int ChosenIndex() const { return run_.configurations.IndexOf(run_.chosen); }
};

TEST_F(Chooser, StartWithAnIndex) {
  ui_.script = {Select({Path("c.kcf")}), Press("Start")};
  EXPECT_EQ(Choose(), QSV_GO_ON);
  EXPECT_EQ(ChosenIndex(), 2);
  // The chosen configuration gets the launch settings.
  EXPECT_EQ(run_.chosen->wait, 1);
  EXPECT_EQ(run_.chosen->loadPoint.Text(), dir_path(dir_).string());
  EXPECT_EQ(run_.chosen->passedOn.text.Text(), std::string("model.prt"));
  // What the dialog showed: the catalog's title with the first PRODUCT and labels, items by
  // path with their descriptions, the first one preselected.
  EXPECT_EQ(ui_.labels["qsv_ui"], "Choose for Prod a.kcf");
  EXPECT_EQ(ui_.labels["Start"], "Go");
  EXPECT_EQ(ui_.labels["Cancel"], "Stop");
  EXPECT_EQ(ui_.labels["Layout1"], "Files");
  EXPECT_THAT(ui_.names, ElementsAre(Path("a.kcf"), Path("b.kcf"), Path("c.kcf")));
  EXPECT_THAT(ui_.list_labels,
              ElementsAre("Configuration a.kcf", "Configuration b.kcf", "Configuration c.kcf"));
  EXPECT_THAT(ui_.sensitive, ElementsAre(1));
  // The full order of one accepted dialog. All actions are bound before the device is activated,
  // and after the exit with status 0 the window is unmanaged and then destroyed. The other endings
  // are told apart by how they differ from this tail.
  EXPECT_THAT(ui_.calls,
              ElementsAre("ui_initialize", "ui_global_modify 4005 0", "ui_create_device qsv_ui qsv_ui",
                          // The dialog's actions: Close, Activate, PostManageNotify, help, Move,
                          // Minimize, Restore; then its children's in the order of adding.
                          "ui_set_action qsv_ui 5", "ui_set_action qsv_ui 4", "ui_set_action qsv_ui 64",
                          "ui_set_action qsv_ui 45", "ui_set_action qsv_ui 12", "ui_set_action qsv_ui 25",
                          "ui_set_action qsv_ui 26", "ui_set_action Start 4", "ui_set_action Cancel 4",
                          "ui_set_action List1 3", "ui_set_action List1 7", "ui_set_action List1 4",
                          "ui_set_action List1 59", "ui_set_action List1 50", "ui_set_action List1 60",
                          "ui_set_action List1 28", "ui_activate_device qsv_ui",
                          "ui_exit_device qsv_ui 0", "ui_unmanage_device qsv_ui", "ui_destroy_device qsv_ui"));
}

TEST_F(Chooser, StartWithoutTouchingTheListTakesTheFirstAndADoubleClickAccepts) {
  ui_.script = {Press("Start")};
  EXPECT_EQ(Choose(), QSV_GO_ON);
  EXPECT_EQ(ChosenIndex(), 0);
  // The script selected nothing, so this entry was sent by the launcher itself when it filled the
  // list.
  EXPECT_THAT(ui_.selected, ElementsAre(Path("a.kcf")));

  // Cleared so that index 1 can only come from the second dialog.
  run_.chosen = nullptr;
  // The activate action on the list itself is the double click; it accepts the selection just as
  // Start does.
  ui_.script = {Select({Path("b.kcf")}), Press("List1")};
  EXPECT_EQ(Choose(), QSV_GO_ON);
  EXPECT_EQ(ChosenIndex(), 1);
}

TEST_F(Chooser, StartWithNothingOrTwoSelectedKeepsTheDialogOpen) {
  // Start is pressed once with nothing selected and once with two items, and neither may end the
  // dialog. The close box at the end is needed to leave the loop, which would otherwise report a
  // failure.
  ui_.script = {Select({}), Press("Start"), Select({Path("a.kcf"), Path("b.kcf")}), Press("Start"), CloseBox()};
  EXPECT_EQ(Choose(), QSV_GO_ON);
  EXPECT_EQ(run_.chosen, nullptr);
  // The sensitivity follows whether anything is selected, not whether exactly one item is, so the
  // press with two items has to be turned down when it is handled.
  EXPECT_THAT(ui_.sensitive, ElementsAre(0, 1));
  // A single exit, from the close box, shows that neither press of Start ended the dialog.
  EXPECT_THAT(ui_.exits, ElementsAre(0));
}

TEST_F(Chooser, CancelEndsWithOne) {
  ui_.script = {Select({Path("b.kcf")}), Press("Cancel")};
  // The selection made before does not count: Cancel leaves chosen null and ends the program with
  // 1.
  EXPECT_EQ(Choose(), 1);
  EXPECT_EQ(run_.chosen, nullptr);
  EXPECT_THAT(captured(), HasSubstr("\nExiting with exit code 1\n"));
  // The window goes with the dialog; it is not unmanaged first.
  EXPECT_EQ(ui_.calls.back(), "ui_destroy_device qsv_ui");
  EXPECT_EQ(std::count(ui_.calls.begin(), ui_.calls.end(), "ui_unmanage_device qsv_ui"), 0);
}

TEST_F(Chooser, TheCloseBoxChoosesNothingAndGoesOn) {
  ui_.script = {Select({Path("b.kcf")}), CloseBox()};
  // Chosen is null here as after Cancel, so the result is what tells the two apart: the close box
  // lets the launch go on and logs no exit line.
  EXPECT_EQ(Choose(), QSV_GO_ON);
  EXPECT_EQ(run_.chosen, nullptr);
  EXPECT_EQ(ui_.calls.back(), "ui_destroy_device qsv_ui");
  EXPECT_THAT(captured(), testing::Not(HasSubstr("Exiting")));
}

TEST_F(Chooser, ADialogThatCannotBeShownEndsWithOne) {
  ui_.create_result = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Choose(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Display of configuration dialog failed.\n");
  // The list ends with the failed creation: no actions are bound, and nothing is destroyed because
  // no device came into being.
  EXPECT_THAT(ui_.calls, ElementsAre("ui_initialize", "ui_global_modify 4005 0", "ui_create_device qsv_ui qsv_ui"));
}

TEST_F(Chooser, ADialogThatCannotBeBoundIsDestroyedAgain) {
  ui_.set_action_result = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Choose(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Display of configuration dialog failed.\n");
  // The first refused binding stops the rest. The device exists by then, so unlike after a failed
  // creation it has to be destroyed.
  EXPECT_THAT(ui_.calls, ElementsAre("ui_initialize", "ui_global_modify 4005 0", "ui_create_device qsv_ui qsv_ui", "ui_set_action qsv_ui 5",
                                     "ui_destroy_device qsv_ui"));
}

}  // namespace

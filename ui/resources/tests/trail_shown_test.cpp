// In a tutorial the readers show an action instead of applying it: the
// component's replay_action receives the action followed by the values the
// reader took from the line, converted as the reader would apply them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "trail_fixture.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/platform_upcalls.h"

namespace {

// Each replay_action heard: the component's words decoded by ts_words.
std::vector<std::string>& ts_shown() {
  static std::vector<std::string> shown;
  return shown;
}
// How the words after the action read: i an int, s a text, n a count and
// that many texts, p a count and that many ints.
const char* ts_words = "";

int ts_show(DBHandle component, int operation, ui_arg_cursor* args) {
  if (operation != 2182) return trf::do_operation(component, operation, args);
  std::string seen = std::string(db_key_name(component)) + " " + std::to_string(args->next_int());
  for (const char* w = ts_words; *w != 0; ++w) {
    if (*w == 'i') seen += " " + std::to_string(args->next_int());
    if (*w == 's') seen += std::string(" ") + static_cast<const char*>(args->next_ptr());
    if (*w == 'p') {
      const int count = args->next_int();
      const auto* values = static_cast<const int*>(args->next_ptr());
      seen += " " + std::to_string(count);
      for (int i = 0; i < count; ++i) seen += " " + std::to_string(values[i]);
    }
    if (*w == 'n') {
      const int count = args->next_int();
      const auto* names = static_cast<const char* const*>(args->next_ptr());
      seen += " " + std::to_string(count);
      for (int i = 0; i < count; ++i) seen += std::string(" ") + names[i];
    }
  }
  ts_shown().push_back(seen);
  return 0;
}

int ts_display() { return 1; }

class TrailShown : public TrailDialogs {
 protected:
  void SetUp() override {
    TrailDialogs::SetUp();
    ui_platform_upcalls options = ui_platform_upcalls_current();
    options._ui_getenv_hidden = [](const char* name) -> const char* {
      return std::string(name) == "UI_TRAIL_TUTORIAL" ? "1" : nullptr;
    };
    saved_options_ = ui_platform_upcalls_install(options);
    // The drag a drop line places.
    ui_global_upcalls drag{};
    drag.dnd_set_position = [](const ui_arg_point*, const ui_arg_point*, int, int) { return 0; };
    saved_drag_ = ui_global_upcalls_install(drag);
    ui_playback_upcalls hooks{};
    hooks.display_present = ts_display;
    ui_playback_upcalls_install(hooks);
    for (DBHandle c : {dlg_, list_}) {
      ui_instance_methods* methods = _ui_krn_get_methods(c);
      saved_ops_.push_back(methods->do_operation);
      methods->do_operation = ts_show;
    }
  }
  void TearDown() override {
    for (DBHandle c : {dlg_, list_}) {
      _ui_krn_get_methods(c)->do_operation = saved_ops_.front();
      saved_ops_.erase(saved_ops_.begin());
    }
    ui_global_upcalls_install(saved_drag_);
    ui_platform_upcalls_install(saved_options_);
    TrailDialogs::TearDown();
  }
  ui_platform_upcalls saved_options_{};
  ui_global_upcalls saved_drag_{};
  std::vector<int (*)(DBHandle, int, ui_arg_cursor*)> saved_ops_;
};

using ts_reader = int (*)(DBHandle, int, const WCHAR**);

TEST_F(TrailShown, ReadersShowTheirActionWithTheValuesTheyRead) {
  struct Case {
    const char* what;
    ts_reader reader;
    DBHandle component;
    int action;
    const char16_t* data;
    const char* words;
    std::string shown;
  };
  const Case cases[] = {
      {"a resize with its position", _ui_trl_get_resize, dlg_, 6, u" 4 15.0 25.0 300.0 200.0", "iiii",
       "dlg 6 15 25 300 200"},
      {"a resize alone keeps the position", _ui_trl_get_resize, dlg_, 6, u" 2 300.0 200.0", "iiii",
       "dlg 6 -32768 -32768 300 200"},
      {"a resize below the minimum shows the minimum", _ui_trl_get_resize, dlg_, 6, u" 2 50.0 200.0",
       "iiii", "dlg 6 -32768 -32768 100 200"},
      {"a move", _ui_trail_read_window_position, dlg_, 12, u" 2 40.0 7.0", "ii", "dlg 12 40 7"},
      {"a move far left", _ui_trail_read_window_position, dlg_, 12, u" 2 -20000.0 7.0", "ii",
       "dlg 12 -32768 7"},
      {"a move across only", _ui_trail_read_window_position, dlg_, 12, u" 1 40.0", "ii",
       "dlg 12 40 -32768"},
      {"a selection", _ui_trail_read_selection, list_, 3, u" 2 `a` `c`", "n", "list 3 2 a c"},
      {"a checked item", _ui_trail_read_item_check, list_, 7, u" `b` 1", "si", "list 7 b 1"},
      {"a text selection", _ui_trail_read_text_selection, list_, 3, u" 2 4 9", "ii", "list 3 4 9"},
      {"a focus cell", _ui_trail_read_focus_cell, list_, 31, u" 2 `r1` `c2`", "ss", "list 31 r1 c2"},
      {"a tree node with its column", _ui_trail_read_tree_focus, list_, 31, u" `n2` 1 `col`", "ss",
       "list 31 n2 col"},
      {"a tree node alone", _ui_trail_read_tree_focus, list_, 31, u" `n2`", "ss", "list 31 n2 "},
      {"an expanded node", _ui_trail_read_tree_expand, list_, 29, u" `a`", "s", "list 29 a"},
      {"an entered node", _ui_trail_read_tree_entered, list_, 0, u" `a` 2", "ss", "list 0 a "},
      {"selected nodes", _ui_trail_read_tree_selection, list_, 3, u" 2 `a` `b`", "n", "list 3 2 a b"},
      {"a drop on a node", _ui_trail_read_tree_drop, list_, 28, u" 2 10 20 `n1` 2 5 6", "sp", "list 28 n1 2 5 6"},
      {"a drop beside the nodes", _ui_trail_read_tree_drop, list_, 28, u" 2 10 20 `` 0", "sp", "list 28  0"},
  };
  ASSERT_EQ(_ui_attr_modify_int(dlg_, 192, trf::word(100)), 0);
  trf::ops().items = {{"a", 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ts_shown().clear();
    ts_words = c.words;
    const std::u16string line = c.data;
    const WCHAR* cursor = line.c_str();
    uir_stderr_of([&] { EXPECT_EQ(c.reader(c.component, c.action, &cursor), 0); });
    EXPECT_EQ(ts_shown(), std::vector<std::string>{c.shown});
  }
  EXPECT_EQ(_ui_attr_retrieve_int(dlg_, 70), 0) << "a tutorial shows a resize, it does not apply it";
}

}  // namespace

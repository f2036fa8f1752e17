// The Tab's tests' fixture: the toolkit started as a program starts it,
// dialogs holding a Tab made from resource texts, callbacks that record
// the Select actions, and the Tab's arrays read back.
#pragma once

#include <ostream>

#include "testkit/ui_started.h"
#include "uikernel/action_ids.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/operations.h"
#include "uikernel/attrcore.h"
#include "uikernel/op_ids.h"

namespace tab_tests {

using namespace zvt::fixture_head;

/// The Select actions the bound Tabs fired, as the selected name then.
inline std::vector<std::string>& selects() {
  static std::vector<std::string> s;
  return s;
}
inline void record_select(void* data, void*) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  void* p = nullptr;
  const int n = _ui_attr_retrieve(c, UI_selected_names_Attr, &p);
  selects().push_back(n > 0 ? static_cast<const char* const*>(p)[0] : "(none)");
}

inline std::vector<std::string> texts(DBHandle c, int id) {
  void* p = nullptr;
  const int n = _ui_attr_retrieve(c, id, &p);
  std::vector<std::string> out;
  for (int i = 0; i < n && p != nullptr; ++i) {
    const char* t = static_cast<const char* const*>(p)[i];
    out.emplace_back(t != nullptr ? t : "(null)");
  }
  return out;
}
inline std::vector<std::u16string> wtexts(DBHandle c, int id) {
  void* p = nullptr;
  const int n = _ui_attr_retrieve(c, id, &p);
  std::vector<std::u16string> out;
  for (int i = 0; i < n && p != nullptr; ++i) {
    const char16_t* t = static_cast<const char16_t* const*>(p)[i];
    out.emplace_back(t != nullptr ? t : u"(null)");
  }
  return out;
}
using Names = std::vector<std::string>;
/// The items of the three pages, in their order.
inline constexpr const char* kThree = "(t.Names \"p1\" \"p2\" \"p3\") ";

/// A rectangle in Tab coordinates.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
};
inline std::ostream& operator<<(std::ostream& o, const Box& b) {
  return o << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}
/// A component's place in its parent.
inline Box box(DBHandle c) {
  return {_ui_attr_retrieve_int(c, UI_x_Attr), _ui_attr_retrieve_int(c, UI_y_Attr),
          _ui_attr_retrieve_int(c, UI_width_Attr), _ui_attr_retrieve_int(c, UI_height_Attr)};
}
/// The button of an item as the Tab answers for it.
inline Box button(DBHandle t, int item) {
  int r[4] = {-1, -1, -1, -1};
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_index_inquire_Op, item, UI_rectangle_Attr, r, 0),
            0);
  return {r[0], r[1], r[2], r[3]};
}

class TabTest : public ::testing::TestWithParam<Mode>, public zvt::UiDialogs {
 public:
  void SetUp() override {
    zvt::start_toolkit(GetParam(), "tabtest");
    if (HasFatalFailure()) return;
    selects().clear();
  }
  void TearDown() override { close_dialogs(); }

  /// A dialog holding Tab "t" with the Layout pages named (of "p1", "p2"
  /// and "p3", each holding one PushButton, labelled "&One", "&Two" and
  /// "T&hree" unless labels are given, with more resources of each page as
  /// "(.Name value)" texts);
  /// more resources of the dialog as "(t.Name value)" texts. The Tab.
  DBHandle tab(const std::string& resources, std::string* messages = nullptr,
               const std::string& pages = "p1 p2 p3", const std::vector<std::string>& page_resources = {},
               const std::vector<std::string>& labels = {"&One", "&Two", "T&hree"}) {
    static int count = 0;
    const std::string name = "tabd" + std::to_string(++count);
    std::string text = "(Dialog " + name + " (Components (Tab t " + pages +
                       ")) (Resources (.Layout (Grid (Rows 1) (Cols 1) t)) " + resources + "))";
    for (int i = 0; i < 3; ++i) {
      const std::string p = "p" + std::to_string(i + 1);
      // p1 holds page_buttons buttons in a column, the others one.
      const int n = i == 0 ? page_buttons : 1;
      std::string components, cells, rows;
      for (int k = 0; k < n; ++k) {
        const std::string b = "b" + p + (k > 0 ? "_" + std::to_string(k) : "");
        components += " (PushButton " + b + ")";
        cells += " " + b;
        rows += " 1";
      }
      text += " (Layout " + p + " (Components" + components + ") (Resources (.Layout (Grid (Rows" + rows +
              ") (Cols 1)" + cells + ")) (.Label \"" + labels[i] + "\")" +
              (i < static_cast<int>(page_resources.size()) ? page_resources[i] : "") + "))";
    }
    const DBHandle d = dialog(name, text, messages);
    return d != DB_HANDLE_ERROR ? find(d, "t") : DB_HANDLE_ERROR;
  }
  /// The buttons in a column on page p1.
  int page_buttons = 1;

  static void bind_select(DBHandle t) {
    _ui_krn_add_action_callback(t, UI_Select_Action, record_select,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(t)), nullptr);
  }
  static std::string selected(DBHandle t) {
    const auto s = texts(t, UI_selected_names_Attr);
    return s.empty() ? "(none)" : s[0];
  }
  /// The application's change of a text array through the class; the
  /// messages.
  static std::string set_names(DBHandle c, int id, const Names& names) {
    std::vector<const char*> words;
    for (const auto& n : names) words.push_back(n.c_str());
    intptr_t list[] = {id, static_cast<intptr_t>(words.size()),
                       reinterpret_cast<intptr_t>(words.data()), 0};
    testing::internal::CaptureStderr();
    ui_arg_cursor args(list);
    _ui_krn_appl_vmodify(c, 1, &args);
    return testing::internal::GetCapturedStderr();
  }
};

}  // namespace tab_tests

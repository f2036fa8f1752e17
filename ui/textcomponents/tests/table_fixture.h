// The Table's tests' fixture: the toolkit started as a program starts it
// without graphics (once per process), Tables made from resource texts in
// dialogs, managed or not, changes made as an application makes them, the
// operations called through the kernel, messages captured from the error
// stream, and the cell store written out as text.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "started_toolkit.h"
#include "table_internal.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "testkit/ui_started.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace table_tests {

using tbl::Cell;

inline const char* options(const char* name) {
  return std::string(name) == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
}

using textcomp_tests::texts;
using textcomp_tests::word;

/// A wide text as plain ASCII (the tests use no other).
inline std::string narrow(const char16_t* t) {
  std::string out;
  for (; t != nullptr && *t != 0; ++t) out.push_back(static_cast<char>(*t));
  return out;
}

/// The messages without the notes that making and managing a dialog writes,
/// the table's path "t@d<n>" written "t".
inline std::string said_lines(const std::string& messages) {
  std::string out;
  const auto plain_path = [](std::string line) {
    for (size_t at = line.find("t@d"); at != std::string::npos; at = line.find("t@d", at + 1)) {
      size_t end = at + 3;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])) != 0) ++end;
      if (end > at + 3) line.erase(at + 1, end - at - 1);
    }
    return line;
  };
  for (size_t at = 0; at < messages.size();) {
    size_t end = messages.find('\n', at);
    if (end == std::string::npos) end = messages.size();
    const std::string line = messages.substr(at, end - at);
    if (line.find("-INFO, ") == std::string::npos)
      out += plain_path(line) + "\n";
    at = end + 1;
  }
  return out;
}

/// Whether a message was said (its text anywhere in the lines).
inline bool said(const std::string& messages, const std::string& text) {
  return messages.find(text) != std::string::npos;
}

class TableTest : public ::testing::Test, public zvt::UiReaders {
 public:
  void SetUp() override {
    static bool started = false;
    if (started) return;
    started = true;
    zvt::pin_plain_fonts();
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = options;
    ui_platform_upcalls_install(p);
    std::string args[] = {"prog", "-nographics"};
    char* argv[] = {args[0].data(), args[1].data(), nullptr};
    int argc = 2;
    zvt::CaptureStd capture(2);
    ASSERT_EQ(_ui_parse_options(&argc, argv), 0);
    ASSERT_EQ(_ui_initialize(&argc, argv, "Test", "tabletest"), 0) << capture.text();
    ASSERT_EQ(_ui_display_type(), 0);
    // Colours, fonts and styles, which measuring needs; no window opens.
    ASSERT_EQ(_ui_open_application("Test", "tabletest"), 0) << capture.text();
  }
  void TearDown() override {
    zvt::CaptureStd capture(2);
    for (DBHandle d : devices_) {
      if (db_key_is_valid(d) != 0) _ui_mgr_unmanage(db_key_name(d));
      _ui_krn_destroy_tree(d);
    }
    devices_.clear();
    while (_ui_process_queued_action() != 0) {
    }
  }

  /// A dialog holding one Table "t" (and the other components given) with
  /// the resources given as "(t.Name value)" texts, managed when asked; the
  /// Table, what reading (and managing) said into *messages.
  DBHandle table(const std::string& resources, bool manage = false, std::string* messages = nullptr,
                 const std::string& more = "", const std::string& grid = "(Rows 1) (Cols 1) t") {
    static int count = 0;
    const std::string name = "d" + std::to_string(++count);
    zvt::CaptureStd capture(2);
    const DBHandle d = _ui_mgr_create_device_from_string(
        name.c_str(), (name + ".res").c_str(),
        ("(Dialog " + name + " (Components (Table t) " + more + ") (Resources (.Layout (Grid " +
         grid + ")) " + resources + "))")
            .c_str(),
        0);
    if (d != DB_HANDLE_ERROR) {
      devices_.push_back(d);
      if (manage) _ui_mgr_manage(name.c_str());
    }
    if (messages != nullptr) *messages = said_lines(capture.text());
    return d != DB_HANDLE_ERROR ? find(d, "t") : DB_HANDLE_ERROR;
  }

  /// A 3 x 3 table: rows r0..r2, columns c0..c2, each cell labelled with
  /// its row and column ("00" .. "22").
  DBHandle three_by_three(const std::string& more = "", bool manage = false) {
    const DBHandle t = table("(t.RowNames " + texts({"r0", "r1", "r2"}) + ") (t.ColumnNames " +
                                 texts({"c0", "c1", "c2"}) + ") " + more,
                             manage);
    for (int r = 0; r < 3 && t != DB_HANDLE_ERROR; ++r) {
      const std::u16string line = std::u16string{char16_t('0' + r), u'0', u'\t',
                                                 char16_t('0' + r), u'1', u'\t',
                                                 char16_t('0' + r), u'2'};
      const Cell* first = tbl::table_cell(t, r, 0);
      EXPECT_NE(first, nullptr);
      const char16_t* text = line.c_str();
      tbl::table_set_row_cell_labels(t, r, 1, &text, false);
    }
    return t;
  }

  static void put(DBHandle c, int id, int v) {
    _ui_attr_modify_int(c, id, reinterpret_cast<const void*>(static_cast<intptr_t>(v)));
  }
  static std::vector<std::string> wide(DBHandle c, int id) {
    void* p = nullptr;
    const int n = _ui_attr_retrieve(c, id, &p);
    std::vector<std::string> out;
    for (int i = 0; i < n && p != nullptr; ++i) out.push_back(narrow(static_cast<char16_t* const*>(p)[i]));
    return out;
  }
  static std::string text(DBHandle c, int id) {
    const auto* t = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, id));
    return narrow(t);
  }

  /// The cell store, one line per row: the row's name, then each cell as
  /// its label ("." for none), "+child" for a child and "#flags" (hex) when
  /// they are not the default's. The rows and cells must match RowNames
  /// and ColumnNames.
  static std::string dump(DBHandle t) {
    int rows = 0;
    Cell** store = tbl::rows_of(t, &rows);
    const std::vector<std::string> names = strings(t, UI_row_names_Attr);
    const int columns = static_cast<int>(strings(t, UI_column_names_Attr).size());
    std::string out;
    if (rows != static_cast<int>(names.size()) && !(rows == 0 && columns == 0))
      out += "rows " + std::to_string(rows) + " for " + std::to_string(names.size()) + " names\n";
    for (int r = 0; r < rows; ++r) {
      out += r < static_cast<int>(names.size()) ? names[static_cast<size_t>(r)] : "?";
      out += ":";
      for (int k = 0; k < columns; ++k) {
        const Cell& cell = store[r][k];
        out += " " + (cell.label != nullptr ? narrow(cell.label) : std::string("."));
        if (cell.component != DB_HANDLE_ERROR) out += std::string("+") + _ui_krn_component_name(cell.component);
        if (cell.flags != tbl::kDefaultCellFlags) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "#%02x", cell.flags);
          out += hex;
        }
      }
      out += "\n";
    }
    return out;
  }

  /// A change of attributes through the class as an application makes it
  /// (id, value words ended by 0 here); the result and the messages.
  static int modify(DBHandle c, std::initializer_list<intptr_t> words, std::string* messages = nullptr) {
    zvt::CaptureStd capture(2);
    std::vector<intptr_t> list(words);
    list.push_back(0);
    ui_arg_cursor args(list.data());
    const int result = _ui_krn_vmodify(c, &args);
    if (messages != nullptr) *messages = said_lines(capture.text());
    return result;
  }

  /// An operation with its argument words (as an application passes them);
  /// the result and the messages.
  static int op(DBHandle c, int operation, std::initializer_list<intptr_t> words,
                std::string* messages = nullptr) {
    zvt::CaptureStd capture(2);
    std::vector<intptr_t> list(words);
    list.push_back(0);
    list.push_back(0);
    ui_arg_cursor args(list.data());
    const int result = _ui_krn_do_voperation(c, operation, &args);
    if (messages != nullptr) *messages = said_lines(capture.text());
    return result;
  }

  std::vector<DBHandle> devices_;
};

}  // namespace table_tests

// The data forms of cells, trees and drags: each written from a fixture
// list's state through its class operations and drag and drop rows installed in
// the global upcall table, then read back into the list, the class operations and
// the drag; failing operations give no data in a writer and fail the line
// in a reader, as does data out of range.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "trail_fixture.h"
#include "uikernel/global_upcalls.h"

namespace {

// Drag and drop as the trail sees it.
struct TfDrag {
  // Kept apart from start and offset: get_cursor_pos reports this point, while dnd_set_position
  // never writes it. A writer derives its position from the pointer, and a reader's result shows
  // up in start and offset.
  ui_arg_point pointer{0, 0};
  int screen_width = 1000, screen_height = 500;
  ui_arg_point start{0, 0}, offset{0, 0};
  int state = 0, action = 0;
  // Tells which member holds the data: 1 uses text, 2 the first of names, 4 and 8 the whole of
  // names, and 0 neither.
  int kind = 0;
  std::u16string text;
  std::vector<std::string> names;
  // Backing store for the pointer array that dnd_get_trail_data hands out. The entries point into
  // names, so changing names makes them stale until the next get call rebuilds them.
  std::vector<const char*> name_ptrs;
};
// The rows of the table are plain function pointers and their lambdas capture nothing, so the drag
// has to be reachable without a context argument. It outlives a single test, which is why SetUp
// resets it.
TfDrag& tf_drag() {
  static TfDrag drag;
  return drag;
}

// Value initialisation leaves all rows not assigned below at null, so the table offers just the
// cursor, the screen size and drag and drop.
ui_global_upcalls tf_drag_rows() {
  ui_global_upcalls table{};
  table.get_cursor_pos = [](ui_arg_point* out) {
    *out = tf_drag().pointer;
    return 0;
  };
  table.get_screen_size = [](int* width, int* height) {
    *width = tf_drag().screen_width;
    *height = tf_drag().screen_height;
  };
  table.dnd_get_start = [](ui_arg_point* out) {
    *out = tf_drag().start;
    return 0;
  };
  table.dnd_get_offset = [](ui_arg_point* out) {
    *out = tf_drag().offset;
    return 0;
  };
  table.dnd_get_state = [](int* out) {
    *out = tf_drag().state;
    return 0;
  };
  table.dnd_get_action = [](int* out) {
    *out = tf_drag().action;
    return 0;
  };
  // Copies both points, so the caller's storage may go away after the call. The pointer, kind,
  // text and names stay as they were.
  table.dnd_set_position = [](const ui_arg_point* start, const ui_arg_point* offset, int state, int action) {
    TfDrag& d = tf_drag();
    d.start = *start;
    d.offset = *offset;
    d.state = state;
    d.action = action;
    return 0;
  };
  // The type behind data depends on kind: a UTF-16 string for 1, one char string for 2, an array
  // of count char strings for 4 and 8. For other kinds data is not touched, so null is fine there.
  table.dnd_set_trail_data = [](int kind, const void* data, int count) {
    TfDrag& d = tf_drag();
    d.kind = kind;
    // Both stores are emptied first so that a change of kind leaves nothing of the earlier data
    // behind. The caller's data must therefore not point into this drag's own strings.
    d.text.clear();
    d.names.clear();
    if (kind == 1) d.text = static_cast<const char16_t*>(data);
    if (kind == 2) d.names = {static_cast<const char*>(data)};
    if (kind == 4 || kind == 8) {
      const auto* names = static_cast<const char* const*>(data);
      d.names.assign(names, names + count);
    }
    return 0;
  };
  // Hands out borrowed pointers, good until the drag's text or names change or the next call
  // rebuilds name_ptrs. The count is the number of names: 0 for text, 1 for an image, 3 for three
  // files.
  table.dnd_get_trail_data = [](int* kind, const void** data, int* count) {
    TfDrag& d = tf_drag();
    *kind = d.kind;
    // Rebuilt on each call, because assigning to names can move the strings and leave older
    // pointers dangling.
    d.name_ptrs.clear();
    for (const std::string& n : d.names) d.name_ptrs.push_back(n.c_str());
    *data = d.kind == 1 ? static_cast<const void*>(d.text.c_str())
            : d.kind == 2 ? static_cast<const void*>(d.names.empty() ? "" : d.names[0].c_str())
                          : static_cast<const void*>(d.name_ptrs.data());
    *count = static_cast<int>(d.names.size());
    return 0;
  };
  return table;
}

// The output writer is a plain function without a context argument, so it finds the running test's
// buffer through this pointer. It must be set before text is written.
std::u16string* tf_sink = nullptr;
// Appends instead of assigning, as one form may arrive in several pieces.
int tf_capture(const WCHAR* text) {
  *tf_sink += text;
  return 1;
}

// The written text as the coordinator hands it to playback: continued
// lines joined.
std::u16string tf_joined(std::u16string text) {
  // Removes the backslash and the newline but keeps the spaces around them, so " `a` \", newline,
  // " 2" becomes " `a`  2" with two spaces. The final newline stays, having no backslash before
  // it.
  for (size_t at = text.find(u"\\\n"); at != std::u16string::npos; at = text.find(u"\\\n")) text.erase(at, 2);
  return text;
}

// Maps a null attribute to the empty string, so a check against "" holds for both an unset and an
// emptied text.
std::string tf_text(DBHandle component, int attribute) {
  const auto* text = static_cast<const char*>(_ui_attr_retrieve_ptr(component, attribute));
  return text != nullptr ? text : "";
}

// Copies the names out, so the result stays good when the attribute changes later. A zero or
// negative count, or a null array, gives an empty vector.
std::vector<std::string> tf_names(DBHandle component, int attribute) {
  char** names = nullptr;
  const int count = _ui_attr_retrieve(component, attribute, &names);
  std::vector<std::string> out;
  for (int i = 0; i < count && names != nullptr; ++i) out.emplace_back(names[i]);
  return out;
}

// Fixture for the form tests. A test sets up the list, trf::ops() and tf_drag(), calls written()
// to get a form's text, and passes text to read() to see what a reader does with it.
class TrailForms : public TrailDialogs {
 protected:
  void SetUp() override {
    TrailDialogs::SetUp();
    // The operations' state and the drag are both shared between tests, so values left by the
    // previous test have to go before this one starts.
    trf::ops() = {};
    tf_drag() = {};
    // Installing returns the table that was active. It is kept for TearDown, and for the test that
    // needs a table without the drag and drop rows.
    saved_ = ui_global_upcalls_install(tf_drag_rows());
    // Set before the writer is installed and output starts, since tf_capture dereferences it on
    // the first text it receives.
    tf_sink = &captured_;
    _ui_trail_set_output_writer(tf_capture);
    _ui_trail_start_output(u"app");
  }
  void TearDown() override {
    // The earlier table goes back before the base class tears down, so the test's rows are no
    // longer active by then.
    ui_global_upcalls_install(saved_);
    TrailDialogs::TearDown();
  }
  /// Writes through writer; the text written, or "(no data)".
  std::u16string written(const std::function<int()>& writer) {
    // Drops what earlier output left in the buffer, such as text from starting the output, so that
    // the result is this writer's text alone.
    captured_.clear();
    int result = 0;
    // Catches what the writer prints on stderr and drops it, which keeps expected failures out of
    // the test log.
    uir_stderr_of([&] { result = writer(); });
    // A nonzero result discards the captured text as well, so a writer that fails after writing
    // part of its form still counts as giving no data.
    return result == 0 ? captured_ : u"(no data)";
  }
  /// Reads data (continued lines joined) through reader; its result.
  int read(const std::u16string& data, const std::function<int(const WCHAR**)>& reader) {
    // Has to be a named local: the cursor points into its buffer while the reader runs and moves
    // it.
    const std::u16string line = tf_joined(data);
    const WCHAR* cursor = line.c_str();
    // Neither 0 nor -1, the two results the tests expect, so a reader that did not run cannot pass
    // for success or failure.
    int result = 9;
    // The messages are kept in err_, so a failing assertion can print them and a test can search
    // them for an expected error.
    err_ = uir_stderr_of([&] { result = reader(&cursor); });
    return result;
  }
  // A fatal assertion in this helper ends the helper alone, not the calling test. The test is
  // marked failed but goes on with the attribute unchanged.
  void set(int attribute, intptr_t value) { ASSERT_EQ(_ui_attr_modify_int(list_, attribute, trf::word(value)), 0); }
  void set_text(int attribute, const char* text) { ASSERT_EQ(_ui_attr_modify_int(list_, attribute, text), 0); }

  ui_global_upcalls saved_{};
  std::u16string captured_;
  std::string err_;
};

TEST_F(TrailForms, CellsAreWrittenFromTheirGetOperationsAndGivenToTheirSetOperations) {
  using Writer = int (*)(DBHandle, int);
  using Reader = int (*)(DBHandle, int, const WCHAR**);
  struct Case {
    const char* what;
    Writer write;
    Reader read;
    // Number of the operation the writer asks for its cell. The fake operations look up the row
    // and column under this number.
    int get;
    std::string row, column;
    std::u16string text;  // written; "(no data)" when the writer gives none
    std::string set;      // the set operation called on reading it back
  };
  const Case cases[] = {
      {"anchor", _ui_trail_write_anchor_cell, _ui_trail_read_anchor_cell, 2174, "r1", "c1", u" 2 `r1` `c1`\n",
       "2176 r1 c1"},
      {"focus", _ui_trail_write_focus_cell, _ui_trail_read_focus_cell, 2175, "r2", "c2", u" 2 `r2` `c2`\n",
       "2177 r2 c2"},
      {"entered", _ui_trail_write_entered_cell, _ui_trail_read_entered_cell, 2214, "r3", "c3", u" 2 `r3` `c3`\n",
       "2215 r3 c3"},
      {"drag", _ui_trail_write_drag_cell, _ui_trail_read_drag_cell, 2221, "r4", "c4", u" 2 `r4` `c4`\n",
       "2223 r4 c4"},
      {"a row without column", _ui_trail_write_focus_cell, nullptr, 2175, "r", "", u"(no data)", ""},
      {"a column without row", _ui_trail_write_drag_cell, nullptr, 2221, "", "c", u"(no data)", ""},
      {"an anchor without cell or key", _ui_trail_write_anchor_cell, nullptr, 2174, "", "", u"(no data)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties cell_sets too. Without this, the set calls of earlier cases would pile up and the
    // comparison with a single entry would fail.
    trf::ops() = {};
    trf::ops().cells = {{c.get, {c.row, c.column}}};
    tf_drag() = {};
    EXPECT_EQ(written([&] { return c.write(list_, 0); }), c.text);
    // A null reader marks a case that is about the writer alone, here the incomplete cells, which
    // leave no text to read back.
    if (c.read == nullptr) continue;
    ASSERT_EQ(read(c.text, [&](const WCHAR** cursor) { return c.read(list_, 0, cursor); }), 0) << err_;
    EXPECT_EQ(trf::ops().cell_sets, std::vector<std::string>{c.set});
    // A dragged cell drags its component.
    if (c.get == 2221) { EXPECT_EQ(tf_drag().names, (std::vector<std::string>{"dlg", "list"})); }
  }
  // A failing get operation gives no data; a failing set operation fails the line.
  trf::ops().cells = {{2175, {"r", "c"}}};
  // Both directions of the focus cell fail at once: 2175 is what its writer gets the cell from,
  // 2177 what its reader sets it with.
  trf::ops().failing = {2175, 2177};
  EXPECT_EQ(written([&] { return _ui_trail_write_focus_cell(list_, 0); }), u"(no data)");
  EXPECT_EQ(read(u" 2 `r` `c`\n", [&](const WCHAR** at) { return _ui_trail_read_focus_cell(list_, 0, at); }), -1);
  // A cell needs both names.
  trf::ops() = {};
  EXPECT_EQ(read(u" 1 `r`\n", [&](const WCHAR** at) { return _ui_trail_read_entered_cell(list_, 0, at); }), -1);
  // The line is refused before the set operation is called, so a half read cell never reaches the
  // component.
  EXPECT_TRUE(trf::ops().cell_sets.empty());
}

TEST_F(TrailForms, AnAnchorCellCarriesTheKeyPressedOnAFurtherLine) {
  trf::ops().cells = {{2174, {"r", "c"}}};
  set(202, 0x41);
  const std::u16string text = written([&] { return _ui_trail_write_anchor_cell(list_, 0); });
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // stops after the opening quote because the key's text is not fixed here. 65 is 0x41.
  ASSERT_EQ(text.rfind(u" 2 `r` `c` \\\n 65 `", 0), 0u) << uir_n(text);
  set(202, 0);
  // Bit 23 of a recorded key is not the key's.
  const std::u16string marked = u" 2 `r` `c` \\\n " + uir_w(std::to_string(0x41 | (1 << 23))) + u" `A`\n";
  // The line carries 65 + 8388608 = 8388673, and the attribute must end up as 65. It was set to 0
  // just before, so the value can come only from the line.
  ASSERT_EQ(read(marked, [&](const WCHAR** at) { return _ui_trail_read_anchor_cell(list_, 0, at); }), 0) << err_;
  EXPECT_EQ(_ui_attr_retrieve_int(list_, 202), 0x41);
  EXPECT_EQ(trf::ops().cell_sets, std::vector<std::string>{"2176 r c"});
  // Without a key the key pressed is cleared.
  ASSERT_EQ(read(u" 2 `r` `c`\n", [&](const WCHAR** at) { return _ui_trail_read_anchor_cell(list_, 0, at); }), 0);
  // The read before this one left 0x41 here, so 0 shows that a line without a key resets the
  // attribute and does not merely leave it alone.
  EXPECT_EQ(_ui_attr_retrieve_int(list_, 202), 0);
  // An incomplete anchor still records the key.
  trf::ops().cells = {{2174, {"", ""}}};
  set(202, 0x41);
  // The key comes first, with no cell and no continuation before it. Comparing four characters
  // leaves the key's text open.
  EXPECT_EQ(written([&] { return _ui_trail_write_anchor_cell(list_, 0); }).substr(0, 4), u" 65 ");
}

TEST_F(TrailForms, ACellReadWithARelativePointStartsTheDragInsideIt) {
  // Taken as x, y, width and height. With the relative point (500, 200) in thousandths, x is 10 +
  // 500 * 100 / 1000 = 60 and y is 20 + 200 * 50 / 1000 = 30.
  trf::ops().cell_rect = {10, 20, 100, 50};
  // A value other than 0 or 1, so that the check below can tell a preserved state from one that
  // was reset or set to pressed.
  tf_drag().state = 3;
  const ui_arg_point relative{500, 200};
  ASSERT_EQ(read(u" 2 `r` `c`\n",
                 [&](const WCHAR** at) { return _ui_trail_read_cell(list_, 0, 2224, at, &relative); }),
            0)
      << err_;
  EXPECT_EQ(tf_drag().start.x, 60);
  EXPECT_EQ(tf_drag().start.y, 30);
  EXPECT_EQ(tf_drag().state, 3) << "the rest of the drag stays";
  EXPECT_EQ(trf::ops().cell_sets, std::vector<std::string>{"2224 r c"});
  // The same line was accepted above, so the -1 comes from this operation failing.
  trf::ops().failing = {2161};
  EXPECT_EQ(read(u" 2 `r` `c`\n",
                 [&](const WCHAR** at) { return _ui_trail_read_cell(list_, 0, 2224, at, &relative); }),
            -1);
}

TEST_F(TrailForms, TreeFormsRoundTripThroughTheirAttributesAndOperations) {
  // The expand reader looks its name up among these items, so the cases that expand must use "a".
  // The focus and drag cases use names that are not in the list.
  trf::ops().items = {{"a", 1, 1, 0}};
  struct Case {
    const char* what;
    std::function<void()> state;  // the state written
    int (*write)(DBHandle, int);
    int (*read)(DBHandle, int, const WCHAR**);
    // Passed to both the writer and the reader. It matters to the expand form, where 29 opens the
    // node and 30 closes it; the other cases pass 0.
    int action;
    std::u16string text;
    std::function<void()> check;  // after reading back into a cleared list
  };
  const Case cases[] = {
      {"focus on a node", [&] { set_text(53, "n1"); }, _ui_trail_write_tree_focus, _ui_trail_read_tree_focus, 0,
       u" `n1`\n",
       [&] {
         EXPECT_EQ(tf_text(list_, 53), "n1");
         EXPECT_EQ(_ui_attr_retrieve_int(list_, 510), 0);
       }},
      {"focus on an attribute column",
       [&] {
         set_text(53, "n2");
         set(510, 1);
         // With attribute 510 set, the focus form adds the flag and a column, taken from get
         // operation 2214. Reading that back goes through set operation 2215.
         trf::ops().cells = {{2214, {"n2", "col"}}};
       },
       _ui_trail_write_tree_focus, _ui_trail_read_tree_focus, 0, u" `n2` \\\n 1 \\\n `col`\n",
       [&] {
         EXPECT_EQ(trf::ops().cell_sets, std::vector<std::string>{"2215 n2 col"});
         EXPECT_EQ(_ui_attr_retrieve_int(list_, 510), 1);
       }},
      {"drag", [&] { set_text(171, "n3"); }, _ui_trail_write_tree_drag, _ui_trail_read_tree_drag, 0, u" `n3`\n",
       [&] {
         EXPECT_EQ(tf_text(list_, 171), "n3");
         EXPECT_EQ(tf_drag().kind, 8);
         EXPECT_EQ(tf_drag().names, (std::vector<std::string>{"dlg", "list"}));
       }},
      {"expand with AutoOpen",
       [&] {
         // Attribute 477 makes reading the line change the item itself as well as the attribute,
         // which is why the check looks at both.
         set_text(175, "a");
         set(477, 1);
       },
       _ui_trail_write_tree_expand, _ui_trail_read_tree_expand, 29, u" `a`\n",
       [&] {
         EXPECT_EQ(tf_text(list_, 175), "a");
         EXPECT_EQ(trf::ops().items[0].expanded, 1);
       }},
      {"entered without tracking", [&] { set_text(346, "a"); }, _ui_trail_write_tree_entered,
       _ui_trail_read_tree_entered, 0, u" `a`\n",
       [&] {
         EXPECT_EQ(tf_text(list_, 346), "a");
         EXPECT_EQ(_ui_attr_retrieve_int(list_, 267), 0);
       }},
      {"entered with a modifier",
       [&] {
         set_text(346, "a");
         set(267, 2);
       },
       _ui_trail_write_tree_entered, _ui_trail_read_tree_entered, 0, u" `a` \\\n 2\n",
       [&] {
         EXPECT_EQ(tf_text(list_, 346), "a");
         EXPECT_EQ(_ui_attr_retrieve_int(list_, 267), 2);
       }},
      {"entered while tracking",
       [&] {
         set(128, 1);
         // While attribute 128 is on, the entered form takes its row and column from operation
         // 2214 and not from attribute 346, which stays empty in this case.
         trf::ops().cells = {{2214, {"n", "c"}}};
       },
       _ui_trail_write_tree_entered, _ui_trail_read_tree_entered, 0, u" `n` \\\n `c`\n",
       [&] { EXPECT_EQ(trf::ops().cell_sets, std::vector<std::string>{"2215 n c"}); }},
      {"sash", [&] { trf::ops().sash = 120; }, _ui_trail_write_tree_sash, _ui_trail_read_tree_sash, 0, u" 120\n",
       [&] { EXPECT_EQ(trf::ops().sash, 120); }},
      {"selection with a modifier",
       [&] {
         // The number of names comes first in the written form, then the names, and the modifier
         // on a line of its own.
         const char* names[] = {"a", "b"};
         ASSERT_EQ(_ui_attr_modify(list_, 72, names, 2), 0);
         set(267, 1);
       },
       _ui_trail_write_tree_selection, _ui_trail_read_tree_selection, 0, u" 2 `a` `b` \\\n 1\n",
       [&] {
         EXPECT_EQ(tf_names(list_, 72), (std::vector<std::string>{"a", "b"}));
         EXPECT_EQ(_ui_attr_retrieve_int(list_, 267), 1);
         EXPECT_EQ(_ui_attr_retrieve_int(list_, 510), 0);
       }},
  };
  // Runs before a state is set up and again before reading, so the checks see values that came
  // from the line and not leftovers of the writing half.
  const auto clear = [&] {
    for (int name : {53, 171, 175, 346}) set_text(name, "");
    for (int flag : {128, 267, 477, 510}) set(flag, 0);
    ASSERT_EQ(_ui_attr_modify(list_, 72, nullptr, 0), 0);
    trf::ops().cells.clear();
    trf::ops().cell_sets.clear();
    trf::ops().sash = 0;
    tf_drag() = {};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    c.state();
    EXPECT_EQ(written([&] { return c.write(list_, c.action); }), c.text);
    // Attributes 128 and 477 are not part of the text but decide how a reader treats it. They are
    // noted before clearing and put back before the read.
    const bool tracking = _ui_attr_retrieve_int(list_, 128) != 0;
    const bool auto_open = _ui_attr_retrieve_int(list_, 477) != 0;
    clear();
    set(128, tracking ? 1 : 0);
    set(477, auto_open ? 1 : 0);
    ASSERT_EQ(read(c.text, [&](const WCHAR** at) { return c.read(list_, c.action, at); }), 0) << err_;
    c.check();
  }
}

TEST_F(TrailForms, TreeFormsFailOnUnknownNodesAndFailingOperations) {
  trf::ops().items = {{"a", 1, 1, 0}};
  EXPECT_EQ(read(u" `zz`\n", [&](const WCHAR** at) { return _ui_trail_read_tree_expand(list_, 29, at); }), -1);
  EXPECT_NE(err_.find("Component list@dlg does not contain an item named zz"), std::string::npos) << err_;
  // The name is checked before the attribute is changed, so an unknown node leaves attribute 175
  // empty.
  EXPECT_EQ(tf_text(list_, 175), "");
  // Collapsing an AutoOpen tree whose item refuses the change fails the line.
  set(477, 1);
  // Starts open, so that closing the node really has something to change.
  trf::ops().items[0].expanded = 1;
  trf::ops().failing = {2201};
  EXPECT_EQ(read(u" `a`\n", [&](const WCHAR** at) { return _ui_trail_read_tree_expand(list_, 30, at); }), -1);
  trf::ops().failing = {};
  // The same line passes once the operation works again, which ties the failure above to operation
  // 2201.
  ASSERT_EQ(read(u" `a`\n", [&](const WCHAR** at) { return _ui_trail_read_tree_expand(list_, 30, at); }), 0);
  EXPECT_EQ(trf::ops().items[0].expanded, 0);
  // One set serves the sash checks and the entered check below; 2214 is what the entered form gets
  // its cell from while tracking.
  trf::ops().failing = {2104, 2028, 2214};
  EXPECT_EQ(written([&] { return _ui_trail_write_tree_sash(list_, 0); }), u"(no data)");
  EXPECT_EQ(read(u" 5\n", [&](const WCHAR** at) { return _ui_trail_read_tree_sash(list_, 0, at); }), -1);
  set(128, 1);
  EXPECT_EQ(written([&] { return _ui_trail_write_tree_entered(list_, 0); }), u"(no data)");
  EXPECT_EQ(read(u" `n`\n", [&](const WCHAR** at) { return _ui_trail_read_tree_entered(list_, 0, at); }), -1)
      << "tracking wants a column";
}

TEST_F(TrailForms, DragStatesCarryTheirDataByKindAndReadBackIntoTheDrag) {
  struct Case {
    const char* what;
    int kind;
    std::u16string text;
    std::vector<std::string> names;
    std::u16string written;
  };
  const Case cases[] = {
      {"no data", 0, u"", {}, u" 5 150 200 2 1 0\n"},
      {"text", 1, u"dragged text", {}, u" 5 150 200 2 1 1 \\\n `dragged text`\n"},
      {"an image", 2, u"", {"arrow"}, u" 5 150 200 2 1 2 \\\n `arrow`\n"},
      {"files", 4, u"", {"a.txt", "b.txt", "c.txt"}, u" 5 150 200 2 1 4 \\\n 3 `a.txt` `b.txt` `c.txt`\n"},
      {"a pair", 8, u"", {"dlg", "list"}, u" 5 150 200 2 1 8 \\\n 2 `dlg` `list`\n"},
  };
  // The pointer (130, 70) less this origin is (30, 20) inside the list. With 200 and 100 from
  // attributes 70 and 71, that is 30 * 1000 / 200 = 150 and 20 * 1000 / 100 = 200. Reading turns
  // the thousandths back into start and puts the origin in offset.
  trf::ops().screen_pos = {100, 50};
  set(70, 200);
  set(71, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TfDrag& d = tf_drag();
    d = {};
    d.pointer = {130, 70};
    d.state = 2;
    d.action = 1;
    d.kind = c.kind;
    d.text = c.text;
    d.names = c.names;
    const std::u16string text = written([&] { return _ui_trail_write_drop_state(list_, 0); });
    EXPECT_EQ(text, c.written);
    d = {};
    // No valid kind, so the case without data proves that the reader stores kind 0 and does not
    // just skip the data.
    d.kind = 99;
    ASSERT_EQ(read(text, [&](const WCHAR** at) { return _ui_trail_read_dnd_state(list_, at, nullptr); }), 0)
        << err_;
    EXPECT_EQ(d.start.x, 30);
    EXPECT_EQ(d.start.y, 20);
    EXPECT_EQ(d.offset.x, 100);
    EXPECT_EQ(d.offset.y, 50);
    EXPECT_EQ(d.state, 2);
    EXPECT_EQ(d.action, 1);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.names, c.names);
  }
  // With the rectangle of an item the point inside it follows.
  tf_drag() = {};
  tf_drag().pointer = {130, 70};
  // Relative to the list, as x, y, width and height. The point (30, 20) gives (30 - 20) * 1000 /
  // 40 = 250 and (20 - 10) * 1000 / 20 = 500. The leading count grows from 5 to 7 for these two
  // values.
  const ui_arg_rect item{20, 10, 40, 20};
  EXPECT_EQ(written([&] { return _ui_trail_write_dnd_state(list_, &item, 1); }), u" 7 150 200 250 500 0 0 0\n");
  // Outside the values on the line, so the checks show that the reader filled in both coordinates.
  ui_arg_point relative{-1, -1};
  ASSERT_EQ(read(u" 7 150 200 250 500 3 1 0\n",
                 [&](const WCHAR** at) { return _ui_trail_read_dnd_state(list_, at, &relative); }),
            0);
  EXPECT_EQ(relative.x, 250);
  EXPECT_EQ(relative.y, 500);
  EXPECT_EQ(tf_drag().state, 3);
  // Three values: an absolute start, pressed, no action.
  ASSERT_EQ(read(u" 3 7 9 0\n", [&](const WCHAR** at) { return _ui_trail_read_dnd_state(list_, at, nullptr); }), 0);
  EXPECT_EQ(tf_drag().start.x, 7);
  EXPECT_EQ(tf_drag().start.y, 9);
  EXPECT_EQ(tf_drag().state, 1);
  EXPECT_EQ(tf_drag().action, 0);
  // Too few values, and kinds of data that do not exist.
  for (const char16_t* bad : {u" 2 1 2\n", u" 5 150 200 2 1 3\n", u" 5 150 200 2 1 16\n"}) {
    SCOPED_TRACE(uir_n(bad));
    EXPECT_EQ(read(bad, [&](const WCHAR** at) { return _ui_trail_read_dnd_state(list_, at, nullptr); }), -1);
  }
}

TEST_F(TrailForms, ADropIsTakenOnlyByAComponentThatAcceptsItsKind) {
  struct Case {
    // Attribute 404 works as a mask of accepted kinds: 3 contains 1 and takes text, while 2 does
    // not. A drop of kind 0 is refused when the mask is 0.
    int valid;
    std::u16string data;
    int result;
  };
  const Case cases[] = {
      {1, u" 5 150 200 2 1 1 \\\n `t`\n", 0},
      {3, u" 5 150 200 2 1 1 \\\n `t`\n", 0},
      {2, u" 5 150 200 2 1 1 \\\n `t`\n", -1},
      {0, u" 5 150 200 2 1 0\n", -1},
      {1, u" 5 150 200 2 1 1\n", -1},  // the text is missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(uir_n(c.data) + " valid " + std::to_string(c.valid));
    set(404, c.valid);
    EXPECT_EQ(read(c.data, [&](const WCHAR** at) { return _ui_trail_read_drop(list_, 0, at); }), c.result) << err_;
  }
}

TEST_F(TrailForms, DragPositionsAndScreenPositionsReadBackIntoTheDrag) {
  trf::ops().screen_pos = {100, 50};
  set(70, 200);
  set(71, 100);
  TfDrag& d = tf_drag();
  d.pointer = {130, 70};
  d.state = 2;
  d.action = 1;
  // The same thousandths as in a drop, but four values: the kind of data is not part of this form.
  EXPECT_EQ(written([&] { return _ui_trail_write_drag_over(list_, 0); }), u" 4 150 200 2 1\n");
  d = {};
  ASSERT_EQ(read(u" 4 150 200 2 1\n", [&](const WCHAR** at) { return _ui_trail_read_drag_over(list_, 0, at); }), 0);
  EXPECT_EQ(d.start.x, 30);
  EXPECT_EQ(d.start.y, 20);
  EXPECT_EQ(d.offset.x, 100);
  EXPECT_EQ(d.state, 2);
  EXPECT_EQ(d.action, 1);
  ASSERT_EQ(read(u" 2 5 6\n", [&](const WCHAR** at) { return _ui_trail_read_drag_over(list_, 0, at); }), 0);
  EXPECT_EQ(d.start.x, 5) << "two values: absolute";
  EXPECT_EQ(d.state, 1);
  EXPECT_EQ(read(u" 1 5\n", [&](const WCHAR** at) { return _ui_trail_read_drag_over(list_, 0, at); }), -1);
  // Over nothing: thousandths of the screen, or nowhere at all.
  d = {};
  d.pointer = {250, 100};
  d.action = 1;
  // Measured against the screen of 1000 by 500: 250 * 1000 / 1000 = 250 and 100 * 1000 / 500 =
  // 200. The three values are x, y and action; the state is left out and reads back as 1.
  EXPECT_EQ(written([&] { return _ui_trail_write_over_nothing(list_, 0); }), u" 3 250 200 1\n");
  d = {};
  ASSERT_EQ(read(u" 3 250 200 1\n", [&](const WCHAR** at) { return _ui_trail_read_over_nothing(list_, 0, at); }), 0);
  EXPECT_EQ(d.start.x, 250);
  EXPECT_EQ(d.start.y, 100);
  // There is no component under the pointer whose origin could go here, so start alone holds the
  // screen position.
  EXPECT_EQ(d.offset.x, 0);
  EXPECT_EQ(d.state, 1);
  EXPECT_EQ(d.action, 1);
  // Made nonzero so that the empty line can be seen to reset it. The action is still 1 from the
  // read before.
  d.start = {9, 9};
  ASSERT_EQ(read(u"", [&](const WCHAR** at) { return _ui_trail_read_over_nothing(list_, 0, at); }), 0);
  EXPECT_EQ(d.start.x, 0);
  EXPECT_EQ(d.action, 0);
}

TEST_F(TrailForms, DraggedItemsAreFoundAmongTheNamesAndDragTheirComponent) {
  const char* names[] = {"a", "b"};
  ASSERT_EQ(_ui_attr_modify(list_, 67, names, 2), 0);
  set_text(424, "b");
  EXPECT_EQ(written([&] { return _ui_trail_write_drag_item(list_, 0); }), u" `b`\n");
  ASSERT_EQ(read(u" `b`\n", [&](const WCHAR** at) { return _ui_trail_read_drag_item(list_, 0, at); }), 0) << err_;
  // The zero-based place of "b" among the names set in attribute 67. The reader works it out from
  // the name, as the line does not carry it.
  EXPECT_EQ(_ui_attr_retrieve_int(list_, 425), 1);
  EXPECT_EQ(tf_drag().names, (std::vector<std::string>{"dlg", "list"}));
  EXPECT_EQ(read(u" `zz`\n", [&](const WCHAR** at) { return _ui_trail_read_drag_item(list_, 0, at); }), -1);
}

TEST_F(TrailForms, DropsOnItemsCellsAndNodesPlaceTheDragInsideWhatTheyName) {
  using Form = int (*)(DBHandle, int);
  using Reader = int (*)(DBHandle, int, const WCHAR**);
  struct Case {
    const char* what;
    Form write;
    // Readers ending in _shown take the lines with a kind and its data. The others take position
    // lines, which have one value less and no data.
    Reader read;
    std::function<void()> state;
    std::u16string text;
    std::function<void()> check;  // after reading back into a cleared list
  };
  trf::list_ops& ops = trf::ops();
  // Both pairs of thousandths in the rectangle cases lead to this point: 150 of 200 wide is 30,
  // and inside the named thing 20 + 250 * 40 / 1000 is 30 again.
  const auto start_at = [](int x, int y) {
    EXPECT_EQ(tf_drag().start.x, x);
    EXPECT_EQ(tf_drag().start.y, y);
  };
  const Case cases[] = {
      {"an item", _ui_trail_write_drop_item, _ui_trail_read_drop_item_shown, [&] { set_text(426, "a"); },
       u" 7 150 200 250 500 2 1 1 \\\n `t` \\\n `a`\n",
       [&] {
         EXPECT_EQ(tf_text(list_, 426), "a");
         start_at(30, 20);
         EXPECT_EQ(tf_drag().text, u"t");
       }},
      {"an item by position", _ui_trail_write_drop_item_ref, _ui_trail_read_drop_item, [&] { set_text(426, "a"); },
       u" 6 150 200 250 500 2 1 \\\n `a`\n",
       [&] {
         EXPECT_EQ(tf_text(list_, 426), "a");
         start_at(30, 20);
       }},
      {"a group", _ui_trail_write_drop_item_group, _ui_trail_read_drop_item_group_shown,
       [&] { set_text(319, "g"); }, u" 7 150 200 250 -4500 2 1 1 \\\n `t` \\\n `` `g`\n",
       [&] {
         // The group's y value is negative because the point lies above the group's rectangle.
         // Thousandths are not limited to 0 to 1000, and this one still maps back to the same
         // start.
         EXPECT_EQ(tf_text(list_, 319), "g");
         start_at(30, 20);
       }},
      {"an item of a group by position", _ui_trail_write_drop_item_group_ref, _ui_trail_read_drop_item_group,
       [&] { set_text(426, "a"); }, u" 6 150 200 250 500 2 1 \\\n `a`\n",
       [&] {
         EXPECT_EQ(tf_text(list_, 426), "a");
         start_at(30, 20);
       }},
      {"a cell", _ui_trail_write_drop_cell, _ui_trail_read_drop_cell_shown,
       [&] { ops.cells = {{2222, {"r", "c"}}}; }, u" 7 150 200 250 500 2 1 1 \\\n `t` \\\n 2 `r` `c`\n",
       [&] {
         // The cell is read from operation 2222 and given back through 2224, so the reader must
         // not reuse the writer's number.
         EXPECT_EQ(ops.cell_sets, std::vector<std::string>{"2224 r c"});
         start_at(30, 20);
       }},
      {"a cell by position", _ui_trail_write_drop_cell_ref, _ui_trail_read_drop_cell,
       [&] { ops.cells = {{2222, {"r", "c"}}}; }, u" 6 150 200 250 500 2 1 \\\n 2 `r` `c`\n",
       [&] { EXPECT_EQ(ops.cell_sets, std::vector<std::string>{"2224 r c"}); }},
      {"no drop cell", _ui_trail_write_drop_cell, nullptr, [] {}, u" 5 150 200 2 1 1 \\\n `t`\n", [] {}},
      {"a node", _ui_trail_write_tree_drop, _ui_trail_read_tree_drop_shown,
       [&] {
         set_text(172, "n");
         // Written after the node's name as a count and its values, "2 3 4". With no position set,
         // the case below writes a bare 0.
         const int at[] = {3, 4};
         ASSERT_EQ(_ui_attr_modify(list_, 138, at, 2), 0);
       },
       u" 5 150 200 2 1 1 \\\n `t` \\\n `n` \\\n 2 3 4\n",
       [&] {
         EXPECT_EQ(tf_text(list_, 172), "n");
         int* at = nullptr;
         ASSERT_EQ(_ui_attr_retrieve(list_, 138, &at), 2);
         EXPECT_EQ(at[1], 4);
       }},
      {"a node by position", _ui_trail_write_tree_drop_ref, _ui_trail_read_tree_drop, [&] { set_text(172, "n"); },
       u" 4 150 200 2 1 \\\n `n` \\\n 0\n",
       [&] {
         EXPECT_EQ(tf_text(list_, 172), "n");
         int* at = nullptr;
         EXPECT_EQ(_ui_attr_retrieve(list_, 138, &at), 0);
       }},
  };
  ops.items = {{"a", 1, 1, 0}};
  ops.screen_pos = {100, 50};
  // Has to agree with the 250 and 500 in the cell cases: (30 - 20) * 1000 / 40 and (20 - 10) *
  // 1000 / 20.
  ops.cell_rect = {20, 10, 40, 20};
  set(70, 200);
  set(71, 100);
  set(404, 1);
  // Leaves the geometry, the items and attribute 404 alone, because the readers need them to turn
  // thousandths into points and to accept the drop.
  const auto clear = [&] {
    for (int name : {426, 319, 172}) set_text(name, "");
    ASSERT_EQ(_ui_attr_modify(list_, 138, nullptr, 0), 0);
    ops.cells.clear();
    ops.cell_sets.clear();
    tf_drag() = {};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    c.state();
    // Filled in after clear(), which resets the whole drag. Kind 1 with text "t" gives the data
    // part of the drop forms.
    tf_drag().pointer = {130, 70};
    tf_drag().state = 2;
    tf_drag().action = 1;
    tf_drag().kind = 1;
    tf_drag().text = u"t";
    EXPECT_EQ(written([&] { return c.write(list_, 0); }), c.text);
    if (c.read == nullptr) continue;
    // This also puts the pointer back to (0, 0), so the start that is checked afterwards comes
    // from the line and not from the current pointer.
    clear();
    ASSERT_EQ(read(c.text, [&](const WCHAR** at) { return c.read(list_, 0, at); }), 0) << err_;
    c.check();
  }
  // A component that does not take text refuses its drop; a position needs no acceptance.
  set(404, 2);
  clear();
  const std::u16string dropped = u" 7 150 200 250 500 2 1 1 \\\n `t` \\\n `a`\n";
  EXPECT_EQ(read(dropped, [&](const WCHAR** at) { return _ui_trail_read_drop_item_shown(list_, 0, at); }), -1);
  // The refusal comes before the item is stored, so a rejected drop does not leave the list with a
  // drop target.
  EXPECT_EQ(tf_text(list_, 426), "");
  EXPECT_EQ(read(u" 6 150 200 250 500 2 1 \\\n `a`\n",
                 [&](const WCHAR** at) { return _ui_trail_read_drop_item(list_, 0, at); }),
            0);
  // A node position that is not a pair leaves none.
  EXPECT_EQ(read(u" 4 150 200 2 1 `n` 1 7\n", [&](const WCHAR** at) { return _ui_trail_read_tree_drop(list_, 0, at); }),
            0);
  int* at = nullptr;
  EXPECT_EQ(_ui_attr_retrieve(list_, 138, &at), 0);
}

// Without drag and drop there is no drag to write or to replay.
TEST_F(TrailForms, WithoutDragAndDropDragFormsWriteNothingAndFail) {
  // Puts back the table that was active before SetUp, which removes the test's drag and drop rows.
  // TearDown installs the same table once more.
  ui_global_upcalls_install(saved_);
  trf::ops().items = {{"a", 1, 1, 0}};
  EXPECT_EQ(written([&] { return _ui_trail_write_drop_state(list_, 0); }), u"(no data)");
  EXPECT_EQ(written([&] { return _ui_trail_write_drag_over(list_, 0); }), u"(no data)");
  EXPECT_EQ(written([&] { return _ui_trail_write_over_nothing(list_, 0); }), u"(no data)");
  EXPECT_EQ(read(u" 5 150 200 2 1 0\n", [&](const WCHAR** at) { return _ui_trail_read_drop(list_, 0, at); }), -1);
  EXPECT_EQ(read(u" 3 1 1 0\n", [&](const WCHAR** at) { return _ui_trail_read_over_nothing(list_, 0, at); }), -1);
  // The line itself is well formed. Reading it also has to make the list the dragged component,
  // and that step has no drag to work on here.
  EXPECT_EQ(read(u" `a`\n", [&](const WCHAR** at) { return _ui_trail_read_tree_drag(list_, 0, at); }), -1);
}

}  // namespace

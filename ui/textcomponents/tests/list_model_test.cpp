// The List read from resource texts: arrays that do not match Names,
// forbidden orientations and sizes, selectable names and group starts
// resolved against the items, and the checks of an application's changes.
#include <algorithm>

#include "list_fixture.h"
#include "uicomponents/attr_index.h"

namespace list_tests {
namespace {

// Builds Lists from resource text with list() and reads their attributes back with get, ints,
// strings and wide to see what loading kept, replaced or left out. Later tests change a List that
// already exists, through modify or _ui_krn_class_vmodify, and compare the result code, the
// messages and the state left behind. The two paths treat bad input differently: an ImageWidth of
// 70000 in a resource is replaced and the List is still made, while 65536 in a change is refused
// with -1. The tables of LoadCase and ChangeCase rows get a fresh List per row, so no row sees
// another's changes.
int count_of(const std::string& haystack, const std::string& needle) {
  int n = 0;
  // The search resumes one character after the last match, so overlapping matches count too: "aa"
  // is found twice in "aaa".
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// Three names are given, but two labels and one image, so both arrays mismatch in a single load
// and each must get its own message.
TEST_F(ListTest, ArraysThatDoNotMatchNamesAreDroppedWithOneMessage) {
  std::string said;
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c"}) + ") (l.Labels " +
                              texts({"A", "B"}) + ") (l.ItemImage " + texts({"x"}) + ")",
                          &said);
  ASSERT_NE(l, DB_HANDLE_ERROR) << said;
  // Dropped labels still read back one per name, as empty strings, so the array stays parallel to
  // Names; dropped images read back as an empty array.
  EXPECT_EQ(wide(l, UI_labels_Attr), (std::vector<std::u16string>{u"", u"", u""}));
  EXPECT_TRUE(strings(l, UI_item_image_Attr).empty());
  // Counted instead of searched for, so that a message said twice fails the test.
  EXPECT_EQ(count_of(said,
                     "Number of: Labels, does not match number of: Names, for List "
                     "resource: l\n"),
            1)
      << said;
  EXPECT_EQ(count_of(said, "Number of: ItemImage, does not match number of: Names"), 1) << said;

  // Arrays that are not given are not said.
  const DBHandle plain = list("(l.Names " + texts({"a", "b"}) + ")", &said);
  ASSERT_NE(plain, DB_HANDLE_ERROR);
  // The same string held the messages of the first load, so this also needs list() to replace its
  // text, not append to it.
  EXPECT_EQ(said, "");
  EXPECT_EQ(wide(plain, UI_labels_Attr), (std::vector<std::u16string>{u"", u""}));
}

// One resource text and what must be read back after loading it. The numbers are the values the
// List ends up with, which differ from the given ones where a setting is refused.
struct LoadCase {
  const char* resources;
  // An image_width of -32768 is the unset value; a refused width falls back to it.
  int orientation, wrap, image_width;
  const char* message;  // "" for none
};

// Loading succeeds in all these cases. The width rows sit around the limit: 65535 is kept, 70000
// is refused with a message, and -32768 passes silently because it means unset.
TEST_F(ListTest, ForbiddenOrientationsAndSizesAreReplacedWhenRead) {
  const LoadCase cases[] = {
      {"(l.ListType 1) (l.Orientation 0)", 1, 0, -32768,
       "Cannot set Orientation to UI_HORIZONTAL for a non-standard type List: l\n"},
      {"(l.ListType 2) (l.Wrap True)", 1, 0, -32768,
       "Cannot set Wrap to TRUE for a non-standard type List: l\n"},
      // A horizontal list always wraps.
      {"(l.ListType 0) (l.Orientation 0)", 0, 1, -32768, ""},
      {"(l.ImageWidth 70000)", 1, 0, -32768, "Cannot set ImageWidth to 70000: l\n"},
      {"(l.ImageWidth -32768)", 1, 0, -32768, ""},
      {"(l.ImageWidth 65535)", 1, 0, 65535, ""},
  };
  for (const LoadCase& t : cases) {
    SCOPED_TRACE(t.resources);
    std::string said;
    const DBHandle l = list(t.resources, &said);
    ASSERT_NE(l, DB_HANDLE_ERROR) << said;
    EXPECT_EQ(get(l, UI_orientation_Attr), t.orientation);
    EXPECT_EQ(get(l, UI_wrap_Attr), t.wrap);
    EXPECT_EQ(get(l, UI_image_width_Attr), t.image_width);
    // A silent case must match the empty string exactly, so a stray message fails it; the others
    // need the expected text somewhere in the output.
    if (*t.message == 0)
      EXPECT_EQ(said, "");
    else
      EXPECT_NE(said.find(t.message), std::string::npos) << said;
  }
}

// Names become item indices here: SelectableNames "d" "b" gives 1 and 3, and GroupItems "b" "c" ""
// gives 1, 2 and 4, where 4 is the item count, one past the last item.
TEST_F(ListTest, SelectableNamesAndGroupStartsAreResolvedAgainstTheItems) {
  std::string said;
  const DBHandle l =
      list("(l.Names " + texts({"a", "b", "c", "d"}) + ") (l.SelectableNames " + texts({"d", "b"}) +
               ") (l.GroupNames " + texts({"g1", "g2", "g3"}) + ") (l.GroupItems " +
               texts({"b", "c", ""}) + ") (l.ListType 1) (l.ColumnLabel \"Name\tSize\")",
           &said);
  ASSERT_NE(l, DB_HANDLE_ERROR) << said;
  // In item order, whatever the order given.
  EXPECT_EQ(ints(l, UI_selectable_items_Attr), (std::vector<int>{1, 3}));
  // The names read back follow the resolved indices, so the order written in the resource is lost.
  EXPECT_EQ(strings(l, UI_selectable_names_Attr), (std::vector<std::string>{"b", "d"}));
  // An empty first item puts the group at the end.
  EXPECT_EQ(ints(l, kGroupItemIndices), (std::vector<int>{1, 2, 4}));
  // The single ColumnLabel text is split at its tab into one label per column.
  EXPECT_EQ(wide(l, kColumnLabels), (std::vector<std::u16string>{u"Name", u"Size"}));
  // A single-select list starts with nothing selected.
  EXPECT_TRUE(ints(l, UI_selected_items_Attr).empty());

  // A browse list starts on its first selectable item.
  const DBHandle browse = list("(l.Names " + texts({"a", "b", "c"}) + ") (l.SelectableNames " +
                                   texts({"c", "b"}) + ") (l.SelectionPolicy 2)",
                               &said);
  ASSERT_NE(browse, DB_HANDLE_ERROR) << said;
  // "c" is listed first, but in item order the selectable items are 1 and 2, so the start is item
  // 1; item 0 is passed over because it is not selectable.
  EXPECT_EQ(ints(browse, UI_selected_items_Attr), (std::vector<int>{1}));
  EXPECT_EQ(strings(browse, UI_selected_names_Attr), (std::vector<std::string>{"b"}));
}

// "B" stands before "b" in the list, so a lookup that ignored case would answer 1 for "b" instead
// of 2. A null name gets the same -1 as a missing one.
TEST_F(ListTest, NamesAreFoundByTheirBytes) {
  const DBHandle l = list("(l.Names " + texts({"a", "B", "b"}) + ")");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_attr_string_index(l, UI_names_Attr, "b"), 2);
  EXPECT_EQ(_ui_attr_string_index(l, UI_names_Attr, "B"), 1);
  EXPECT_EQ(_ui_attr_string_index(l, UI_names_Attr, "c"), -1);
  EXPECT_EQ(_ui_attr_string_index(l, UI_names_Attr, nullptr), -1);
}

// Loading skips the unknown "zz" and keeps "a"; asking for an unselectable name in a change, as in
// the table further down, fails instead.
TEST_F(ListTest, SelectableNamesThatAreNoItemsAreLeftOut) {
  std::string said;
  const DBHandle l = list(
      "(l.Names " + texts({"a", "b"}) + ") (l.SelectableNames " + texts({"zz", "a"}) + ")", &said);
  ASSERT_NE(l, DB_HANDLE_ERROR) << said;
  EXPECT_EQ(strings(l, UI_selectable_names_Attr), (std::vector<std::string>{"a"}));
  EXPECT_EQ(ints(l, UI_selectable_items_Attr), (std::vector<int>{0}));
}

// ChangeCase rows carry these arrays as bare addresses inside integer words, so they have static
// storage and stay valid however long the table lives.
const char* const kTwo[] = {"a", "b"};
const char* const kOnlyC[] = {"c"};
// The empty and the null name draw the same message, but the change with the empty name is
// accepted and the one with the null name is refused.
const char* const kWithEmpty[] = {"a", "", "c"};
const char* const kWithNull[] = {"a", nullptr, "c"};
// Stop 0 is valid, stop 1 is below the minimum and stop 2 is above 512; both bad entries must be
// reported, so checking may not end at the first one.
const int kStops[] = {10, -1, 600};
const char16_t* const kNoLabels[] = {nullptr};

// One change to a List of the items a, b and c. A message does not imply refusal: a row may expect
// result 0 and still list a text in said.
struct ChangeCase {
  const char* what;
  const char* resources;
  // The attribute comes first, then its value: one word for a plain number, a count and an address
  // for an array. The closing 0 is not stored here; the loop adds it.
  std::vector<intptr_t> words;
  int result;
  std::vector<const char*> said;  // each must be in the messages; none: no message
};

// The outcome depends on the state the resources set up: the same two names are refused under
// single select and accepted with SelectionPolicy 3.
TEST_F(ListTest, ChangesAreCheckedAgainstItemsPolicyAndType) {
  const std::string abc = "(l.Names " + texts({"a", "b", "c"}) + ") ";
  const std::vector<ChangeCase> cases = {
      {"two selected on a single-select list",
       "",
       {UI_selected_names_Attr, 2, word(kTwo)},
       -1,
       {"List is UI_SINGLE_SELECT, but trying to set 2 selections"}},
      {"an unselectable name",
       "(l.SelectableNames \"a\" \"b\")",
       {UI_selected_names_Attr, 1, word(kOnlyC)},
       -1,
       {"Did not find selectable item <c> in List l@"}},
      {"two on a multiple-select list",
       "(l.SelectionPolicy 3)",
       {UI_selected_names_Attr, 2, word(kTwo)},
       0,
       {}},
      {"an empty browse selection",
       "(l.SelectionPolicy 2)",
       {UI_selected_names_Attr, 0, 0},
       -1,
       {"List is UI_BROWSE_SELECT but trying to set 0 selections"}},
      {"no labels on a list with items",
       "",
       {UI_labels_Attr, 0, word(kNoLabels)},
       -1,
       {"Number of: Labels, does not match number of: Names, modifying List: l@"}},
      {"no images", "", {UI_item_image_Attr, 0, 0}, 0, {}},
      {"a name that is empty",
       "",
       {UI_names_Attr, 3, word(kWithEmpty)},
       0,
       {"Names #1 is NULL modifying List: l@"}},
      {"a name that is null",
       "",
       {UI_names_Attr, 3, word(kWithNull)},
       -1,
       {"Names #1 is NULL modifying List: l@"}},
      {"tab stops out of range",
       "",
       {UI_tab_stops_Attr, 3, word(kStops)},
       -1,
       {"TabStops [1] must be >= 0, modifying List: l@",
        "TabStops [2] must be <= 512, modifying List: l@"}},
      {"Wrap off on a horizontal list",
       "(l.Orientation 0)",
       {UI_wrap_Attr, 0},
       -1,
       {"Cannot modify Wrap to FALSE for a horizontal List: l@"}},
      {"horizontal check list",
       "(l.ListType 2)",
       {UI_orientation_Attr, 0},
       -1,
       {"Cannot modify Orientation to UI_HORIZONTAL for a non-standard type List: l@"}},
      {"a check list before managing", "", {UI_list_type_Attr, 2}, 0, {}},
      {"the unset image width", "", {UI_image_width_Attr, -32768}, 0, {}},
      {"a negative image width",
       "",
       {UI_image_width_Attr, -1},
       -1,
       {"Cannot modify ImageWidth to -1: l@"}},
      {"a too wide image",
       "",
       {UI_image_width_Attr, 65536},
       -1,
       {"Cannot modify ImageWidth to 65536: l@"}},
  };
  for (const ChangeCase& t : cases) {
    SCOPED_TRACE(t.what);
    const DBHandle l = list(abc + t.resources);
    ASSERT_NE(l, DB_HANDLE_ERROR);
    // Taken before the change, so that a refused one can be compared with it.
    const std::vector<std::string> names_before = strings(l, UI_names_Attr);
    std::string said;
    // The table is const, so the words are copied before the terminator is added. The cursor reads
    // straight from this copy, which must not be resized during the call.
    std::vector<intptr_t> words(t.words.begin(), t.words.end());
    words.push_back(0);
    {
      // The braces end the capture before the expectations run, so the text has to be fetched
      // inside them.
      zvt::CaptureStd capture(2);
      ui_arg_cursor args(words.data());
      EXPECT_EQ(_ui_krn_class_vmodify(l, &args), t.result);
      said = capture.text();
    }
    for (const char* m : t.said) EXPECT_NE(said.find(m), std::string::npos) << said;
    if (t.said.empty()) {
      EXPECT_EQ(said, "");
    }
    // A refused Names change must not leave half of the new names behind. Of the rows above, the
    // null name is the one that gets here.
    if (t.result != 0 && t.words[0] == UI_names_Attr) {
      EXPECT_EQ(strings(l, UI_names_Attr), names_before);
    }
  }
}

// The drag group is given by name but kept as an index: "h" is group 1, stored as 0x10000000 | 1,
// where the high bit tells a group from an item.
TEST_F(ListTest, AGroupNamedAsDragTargetIsReferencedAtOnce) {
  const DBHandle l = list("(l.Names " + texts({"a", "b"}) + ") (l.GroupNames " + texts({"g", "h"}) +
                          ") (l.GroupItems " + texts({"a", "b"}) + ")");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  std::string said;
  EXPECT_EQ(modify(l, {UI_drag_group_Attr, word("h")}, &said), 0) << said;
  EXPECT_EQ(get(l, UI_drag_item_index_Attr), 0x10000000 | 1);
  EXPECT_EQ(modify(l, {UI_drag_group_Attr, word("nope")}, &said), -1);
  // The unknown name is refused and the earlier reference to "h" stands.
  EXPECT_EQ(get(l, UI_drag_item_index_Attr), 0x10000000 | 1);
}

// A selection can be set by name or by index, and reading either form must show the latest change.
// The names "d" "b" come back as items 1 and 3, in item order.
TEST_F(ListTest, SelectionByNamesAndByIndicesStayInStep) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c", "d"}) + ") (l.SelectionPolicy 4)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  static const char* const kPicked[] = {"d", "b"};
  std::string said;
  ASSERT_EQ(modify(l, {UI_selected_names_Attr, 2, word(kPicked)}, &said), 0) << said;
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{1, 3}));
  EXPECT_EQ(get(l, UI_focus_item_Attr), 3);
  // Unordered and with a duplicate on purpose: 2, 0, 2 must be stored as 0, 2.
  static const int kIndices[] = {2, 0, 2};
  ASSERT_EQ(modify(l, {UI_selected_items_Attr, 3, word(kIndices)}, &said), 0) << said;
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{0, 2}));
  EXPECT_EQ(strings(l, UI_selected_names_Attr), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(get(l, UI_sel_anchor_pos_Attr), 2);
  // New names drop the selection and every per-item array.
  static const char* const kNew[] = {"x", "y"};
  ASSERT_EQ(modify(l, {UI_names_Attr, 2, word(kNew)}, &said), 0) << said;
  EXPECT_TRUE(ints(l, UI_selected_items_Attr).empty());
  // Two new names give two empty labels, so the per-item arrays take the new length at once.
  EXPECT_EQ(wide(l, UI_labels_Attr), (std::vector<std::u16string>{u"", u""}));
}

}  // namespace
}  // namespace list_tests

// The Tab's items, pages and selection made from resource texts: the
// arrays checked and filled from the pages, the selection and the refused
// selections with their messages, SelectableNames, deleting items, the
// item inquiries, mnemonics and the Select actions fired.
#include <cstring>

#include "rtlcore/memmgr.h"
#include "tab_fixture.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uiresources/instances.h"

namespace tab_tests {
namespace {

using Labels = std::vector<std::u16string>;

// Looks the page up below the Tab on every call, so it reads the state left by the latest switch.
// The tests pair it with selected() because the selected item and the page on show are separate
// facts that have to agree.
int visible(DBHandle t, const char* page) { return _ui_attr_retrieve_int(TabTest::find(t, page), UI_visible_Attr); }

// Only Names is given here, so the other arrays have to come from the pages: each label from a
// page's .Label, each help text from its .HelpText. Just p2 has a help text, and the items round
// it get empty strings, so the array still has one entry for each name.
TEST_P(TabTest, ItemsAreFilledFromThePages) {
  std::string messages;
  const DBHandle t = tab(kThree, &messages, "p1 p2 p3", {"", " (.HelpText \"second\")"});
  ASSERT_NE(t, DB_HANDLE_ERROR) << messages;
  EXPECT_EQ(texts(t, UI_names_Attr), (Names{"p1", "p2", "p3"}));
  EXPECT_EQ(wtexts(t, UI_labels_Attr), (Labels{u"&One", u"&Two", u"T&hree"}));
  EXPECT_EQ(wtexts(t, UI_item_help_text_Attr), (Labels{u"", u"second", u""}));
  EXPECT_EQ(selected(t), "p1");
  EXPECT_EQ(visible(t, "p1"), 1);
}

// One Tab made with Names a and b. An empty labels, help or selectable list means that the
// attribute is not passed at all, not that an empty array is passed.
struct MadeCase {
  const char* what;
  Labels labels, help;
  Names selectable;
  const char* message;  // part of what is said, "" for nothing about the Tab
  Labels labels_after;
  Names selectable_after;
  const char* selected;
};

// A Tab the application makes with items a and b and no pages yet.
TEST_P(TabTest, GivenArraysAreCheckedAgainstNames) {
  // Names has two entries, so one label or one help text is a mismatch. The refilled labels come
  // out as two empty strings because these Tabs have no pages to take them from. A refused
  // selectable list is dropped whole: with b and zz, b is not kept either, and the selection falls
  // to a, the first item.
  const MadeCase cases[] = {
      {"labels of another count are refilled from the pages", {u"A"}, {}, {},
       "Number of: Labels, does not match number of: Names, for Tab resource: ", {u"", u""}, {},
       "a"},
      {"help texts of another count are emptied", {u"A", u"B"}, {u"x"}, {},
       "Number of: ItemHelpText, does not match number of: Names, for Tab resource: ",
       {u"A", u"B"}, {}, "a"},
      {"given labels stay", {u"A", u"B"}, {}, {}, "", {u"A", u"B"}, {}, "a"},
      {"the first selectable is selected", {u"A", u"B"}, {}, {"b"}, "", {u"A", u"B"}, {"b"}, "b"},
      {"a selectable that is no item empties them", {u"A", u"B"}, {}, {"b", "zz"},
       "Did not find item <zz> in Tab ", {u"A", u"B"}, {}, "a"},
      {"more selectables than items", {u"A", u"B"}, {}, {"a", "b", "a"},
       "Tab has 2 items, but trying to set 3 selectables", {u"A", u"B"}, {}, "a"},
  };
  // This Tab only supplies a dialog to add to. The Tabs under test become its siblings and stay
  // until the dialog closes, so each needs a name of its own, made1, made2 and so on.
  const DBHandle t = tab(kThree);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const DBHandle dialog = _ui_krn_get_parent(t);
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const char* names[] = {"a", "b"};
    // The argument list is a run of attribute id, count and data pointer, ended by a single 0. It
    // holds bare addresses, so the arrays behind it must live until the component has been made.
    std::vector<intptr_t> words = {UI_names_Attr, 2, reinterpret_cast<intptr_t>(names)};
    std::vector<const char16_t*> labels, help;
    std::vector<const char*> selectable;
    for (const auto& l : c.labels) labels.push_back(l.c_str());
    for (const auto& h : c.help) help.push_back(h.c_str());
    for (const auto& n : c.selectable) selectable.push_back(n.c_str());
    const auto add = [&](int id, intptr_t count, const void* data) {
      // An array that is not given must leave no words behind: passing it with a count of 0 would
      // test an explicit empty array instead of a missing one.
      if (count == 0) return;
      for (intptr_t w : {static_cast<intptr_t>(id), count, reinterpret_cast<intptr_t>(data)})
        words.push_back(w);
    };
    add(UI_labels_Attr, static_cast<intptr_t>(labels.size()), labels.data());
    add(UI_item_help_text_Attr, static_cast<intptr_t>(help.size()), help.data());
    add(UI_selectable_names_Attr, static_cast<intptr_t>(selectable.size()), selectable.data());
    words.push_back(0);
    ui_arg_cursor cursor(words.data());
    const std::string name = "made" + std::to_string(++made);
    // The capture ends before the handle is asserted, so a failed creation can print what was said
    // and does not leave stderr redirected.
    testing::internal::CaptureStderr();
    const DBHandle m = _ui_krn_vadd_component(dialog, name.c_str(), "Tab", &cursor);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(m, DB_HANDLE_ERROR) << said;
    // A case without a message only requires that the word Tab is not in the output, so text about
    // something else does not fail it.
    if (*c.message != 0)
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
    else
      EXPECT_EQ(said.find("Tab"), std::string::npos) << said;
    EXPECT_EQ(wtexts(m, UI_labels_Attr), c.labels_after);
    EXPECT_EQ(texts(m, UI_selectable_names_Attr), c.selectable_after);
    EXPECT_EQ(selected(m), c.selected);
  }
}

// One selection set by the application on a Tab whose selectable items are p1 and p2. For a
// refused selection, selected is the starting item p1.
struct SelectCase {
  const char* what;
  Names set;
  const char* message;  // "" when accepted
  const char* selected;
};

// The application's selection fires no Select; refused ones leave it.
TEST_P(TabTest, TheApplicationSelectsOnlyNamedSelectableItems) {
  // zz and p3 are refused for different reasons: zz names nothing in the Tab, while p3 is an item
  // with a page but is left out of SelectableNames. Each has its own message.
  const SelectCase cases[] = {
      {"an item", {"p2"}, "", "p2"},
      {"two names", {"p2", "p3"}, "Attempt to select 2 pages of Tab: ", "p1"},
      {"an empty name", {""}, "No name found, modifying selection for Tab: ", "p1"},
      {"no item", {"zz"}, "Did not find page <zz> in Tab ", "p1"},
      {"not selectable", {"p3"}, "Attempt to select unselectable page <p3>, in Tab: ", "p1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new Tab that starts at p1. On a shared one, the accepted first case would
    // leave p2 selected and the refused cases after it could not expect p1.
    const DBHandle t = tab(std::string(kThree) + "(t.SelectableNames \"p1\" \"p2\")");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    bind_select(t);
    const std::string said = set_names(t, UI_selected_names_Attr, c.set);
    // Stricter than the array tests: an accepted selection has to leave stderr completely empty.
    if (*c.message == 0)
      EXPECT_EQ(said, "");
    else
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_EQ(selected(t), c.selected);
    EXPECT_EQ(visible(t, c.selected), 1);
    EXPECT_TRUE(selects().empty());
    close_dialogs();
  }
}

// One text array set through the class; id says which array. names_after is what Names holds
// afterwards, and its first entry is also the item expected to be selected.
struct ArrayCase {
  const char* what;
  int id;
  Names value;
  const char* message;  // "" when accepted
  Names names_after;
};

// Text arrays the application sets are checked against the items and
// the children; a refused one leaves every array as it was.
TEST_P(TabTest, ArraysTheApplicationSetsAreChecked) {
  // The accepted case both drops p2 and reverses the order, so it shows that Names may be a subset
  // of the children and need not follow their order.
  const ArrayCase cases[] = {
      // The kernel's own check of arrays that follow Names comes first.
      {"images of another count", UI_item_image_Attr, {"a", "b"},
       "Array count mismatch for attribute: ItemImage, against attribute: Names", {"p1", "p2", "p3"}},
      {"names of no child", UI_names_Attr, {"p1", "zz"}, "does not contain a child named zz",
       {"p1", "p2", "p3"}},
      {"pages of no child", UI_visible_names_Attr, {"p1", "zz"}, "does not contain a child named zz",
       {"p1", "p2", "p3"}},
      {"names of children", UI_names_Attr, {"p3", "p1"}, "", {"p3", "p1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle t = tab(kThree);
    ASSERT_NE(t, DB_HANDLE_ERROR);
    const std::string said = set_names(t, c.id, c.value);
    if (*c.message == 0)
      EXPECT_EQ(said.find("Tab"), std::string::npos) << said;
    else
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_EQ(texts(t, UI_names_Attr), c.names_after);
    // For p3 and p1 the labels must shrink from three to two, although only Names was set.
    EXPECT_EQ(wtexts(t, UI_labels_Attr).size(), c.names_after.size()) << "labels follow Names";
    // Setting Names moves the selection to the new first item: p1 was selected and is still an
    // item, yet p3 is expected. After a refusal the first name is p1, so the same check shows that
    // the selection did not move.
    EXPECT_EQ(selected(t), c.names_after[0]);
    close_dialogs();
  }
}

TEST_P(TabTest, SelectablesWithoutTheSelectedItemSelectTheFirstOfThem) {
  const DBHandle t = tab(kThree);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  bind_select(t);
  // The selection has to be on p2 first, so that the next list, which leaves p2 out, forces a
  // move.
  ASSERT_EQ(set_names(t, UI_selected_names_Attr, {"p2"}), "");
  // The list is given as p3, p1 but stored as p1, p3. "First" therefore means first in Names
  // order, and p1 is selected, not p3.
  EXPECT_EQ(set_names(t, UI_selectable_names_Attr, {"p3", "p1"}), "");
  EXPECT_EQ(texts(t, UI_selectable_names_Attr), (Names{"p1", "p3"})) << "kept in Names order";
  EXPECT_EQ(selected(t), "p1");
  EXPECT_EQ(visible(t, "p1"), 1);
  EXPECT_EQ(visible(t, "p2"), 0);
  EXPECT_TRUE(selects().empty());
  // Every name in this list is an item, one of them twice, so it is the count, four against three
  // items, that gets it refused.
  EXPECT_NE(set_names(t, UI_selectable_names_Attr, {"p1", "p2", "p3", "p1"})
                .find("Tab has 3 items, but trying to set 4 selectables"),
            std::string::npos);
}

TEST_P(TabTest, DeletingItemsKeepsAnItemSelected) {
  const DBHandle t = tab(std::string(kThree) + "(t.SelectableNames \"p2\" \"p3\")");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(selected(t), "p2");
  // One good name and one unknown: the operation is all or nothing, so p3 must survive although it
  // could have been deleted.
  const char* mixed[] = {"p3", "zz"};
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_delete_items_Op, 2, mixed), -1);
  EXPECT_EQ(texts(t, UI_names_Attr), (Names{"p1", "p2", "p3"})) << "nothing deleted";
  // Deleting p2 also takes it out of the selectable names, which leaves p3 alone there. The
  // selection goes to p3 and skips p1, which comes earlier but is not selectable.
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_delete_item_Op, "p2"), 0);
  EXPECT_EQ(texts(t, UI_names_Attr), (Names{"p1", "p3"}));
  EXPECT_EQ(wtexts(t, UI_labels_Attr), (Labels{u"&One", u"T&hree"}));
  EXPECT_EQ(texts(t, UI_selectable_names_Attr), (Names{"p3"}));
  EXPECT_EQ(selected(t), "p3");
  EXPECT_NE(find(t, "p2"), DB_HANDLE_ERROR) << "the page stays";
  // The indexes count the items that are left, now p1 and p3, so 0 and 1 empty the Tab. With no
  // items there is no selection, and an empty name is still refused with its message.
  const int both[] = {0, 1};
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_delete_items_by_index_Op, 2, both), 0);
  EXPECT_EQ(texts(t, UI_names_Attr), Names{});
  EXPECT_EQ(selected(t), "(none)");
  EXPECT_NE(set_names(t, UI_selected_names_Attr, {""})
                .find("No name found, modifying selection for Tab: "),
            std::string::npos);
}

TEST_P(TabTest, ItemsAreInquiredByNameAndIndex) {
  const DBHandle t = tab(std::string(kThree) + "(t.SelectableNames \"p1\" \"p3\")");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  char16_t* label = nullptr;
  char* name = nullptr;
  int sensitive = -1, index = -1, chosen = -1;
  // The inquiry takes pairs of attribute id and result address, ended by 0. An item's sensitivity
  // is its place in SelectableNames: p2 is missing there and gives 0, p3 is listed and gives 1.
  // Indexes start at 0, so p2 is at 1.
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_item_inquire_Op, "p2", UI_label_Attr, &label,
                                 UI_sensitive_Attr, &sensitive, UI_index_Attr, &index,
                                 UI_selected_Attr, &chosen, 0),
            0);
  EXPECT_EQ(std::u16string(label), u"&Two");
  EXPECT_EQ(sensitive, 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(chosen, 0);
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_item_index_inquire_Op, 2, UI_name_Attr, &name,
                                 UI_sensitive_Attr, &sensitive, 0),
            0);
  EXPECT_STREQ(name, "p3");
  EXPECT_EQ(sensitive, 1);
  // The caller frees the texts it was given. Clearing name also matters for the end of the test,
  // which expects it to be null still after the failed inquiries.
  freemem_clear(&label);
  freemem_clear(&name);
  // Three items have indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_index_inquire_Op, 3, UI_name_Attr, &name, 0), -1);
  testing::internal::CaptureStderr();
  // The results differ by kind of failure: an unknown name prints a message but returns 0, while a
  // null name returns -1. A result of 0 is thus no proof that the item was found or that the
  // variables were filled.
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_inquire_Op, "zz", UI_name_Attr, &name, 0), 0);
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_inquire_Op, nullptr, UI_name_Attr, &name, 0), -1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Tab: t@tabd"), std::string::npos) << said;
  EXPECT_NE(said.find("does not contain an item named zz"), std::string::npos) << said;
  EXPECT_NE(said.find("Tab ItemInquire: Item name is NULL for "), std::string::npos) << said;
  EXPECT_EQ(name, nullptr);
}

TEST_P(TabTest, ItemModifyChangesSelectabilityAndSelection) {
  const DBHandle t = tab(kThree);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  // No SelectableNames were given, so making p2 insensitive has to produce a list of the other
  // items, p1 and p3.
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "p2", UI_sensitive_Attr, 0, 0), 0);
  EXPECT_EQ(texts(t, UI_selectable_names_Attr), (Names{"p1", "p3"}));
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "p3", UI_selected_Attr, 1, 0), 0);
  EXPECT_EQ(selected(t), "p3");
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "p3", UI_selected_Attr, 0, 0), -1)
      << "the selected item cannot be unselected";
  // Unselecting an item that is not selected is accepted and changes nothing. The steps build on
  // each other: this holds because p3 was selected above.
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "p1", UI_selected_Attr, 0, 0), 0);
  EXPECT_EQ(selected(t), "p3");
}

// Pages added, moved and deleted through the Tab carry their items along.
TEST_P(TabTest, PagesAreAddedMovedAndDeletedWithTheirItems) {
  const DBHandle t = tab(kThree);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const char16_t* four = u"&Four";
  // The new page brings its item along at the end of Names, and the page's label becomes the
  // item's label.
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_add_component_Op, "p4", "Layout", UI_label_Attr, four, 0), 0);
  EXPECT_EQ(texts(t, UI_names_Attr), (Names{"p1", "p2", "p3", "p4"}));
  EXPECT_EQ(wtexts(t, UI_labels_Attr).back(), u"&Four");
  EXPECT_NE(find(t, "p4"), DB_HANDLE_ERROR);

  // The number says where the component goes: 0 before the existing one, 1 after it. Moving p4
  // before p1 gives p4, p1, p2, p3; moving p1 after p3 then gives p4, p2, p3, p1. The labels must
  // move in step.
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_move_component_Op, "p4", 0, "p1"), 0);
  EXPECT_EQ(texts(t, UI_names_Attr), (Names{"p4", "p1", "p2", "p3"}));
  EXPECT_EQ(wtexts(t, UI_labels_Attr), (Labels{u"&Four", u"&One", u"&Two", u"T&hree"}));
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_move_component_Op, "p1", 1, "p3"), 0);
  EXPECT_EQ(texts(t, UI_names_Attr), (Names{"p4", "p2", "p3", "p1"}));
  EXPECT_EQ(wtexts(t, UI_labels_Attr), (Labels{u"&Four", u"&Two", u"T&hree", u"&One"}));

  // Each row spoils one thing about an otherwise valid move, so its message can be tied to that
  // argument. The order of Names is compared once after the loop, to show that none of them moved
  // anything.
  struct Refused {
    const char* name;
    int where;
    const char* existing;
    const char* message;
  } const refused[] = {
      {nullptr, 0, "p1", "Tab MoveComponent: Component name is NULL"},
      {"zz", 0, "p1", "Tab MoveComponent: Could not find component named <zz>"},
      {"p1", 2, "p2", "Tab MoveComponent: Component must be moved before (0) or after (1) an existing component"},
      {"p1", 0, nullptr, "Tab MoveComponent: Existing component name is NULL"},
      {"p1", 0, "p1", "Tab MoveComponent: Cannot move component <p1> onto itself"},
  };
  for (const auto& r : refused) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(_ui_krn_class_do_operation(t, UI_move_component_Op, r.name, r.where, r.existing), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(r.message), std::string::npos) << said;
  }
  EXPECT_EQ(texts(t, UI_names_Attr), (Names{"p4", "p2", "p3", "p1"}));

  // The selection follows the item and not its index: p1 went from index 0 to 1 to 3 and is still
  // selected.
  ASSERT_EQ(selected(t), "p1");
  // Deleting the component removes page and item together, unlike the item deletions, which leave
  // the page in place. A second attempt therefore finds nothing and returns -1.
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_delete_component_Op, "p1"), 0);
  EXPECT_EQ(find(t, "p1"), DB_HANDLE_ERROR);
  EXPECT_EQ(texts(t, UI_names_Attr), (Names{"p4", "p2", "p3"}));
  EXPECT_EQ(selected(t), "p4") << "the first item, once its selected page went";
  testing::internal::CaptureStderr();
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_delete_component_Op, "p1"), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Tab DeleteComponent: Could not find component named <p1>"),
            std::string::npos);
}

// Per-item help texts, renaming and message-catalogue labels.
TEST_P(TabTest, ItemModifyRenamesAndRetexts) {
  const DBHandle t = tab(kThree);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "p2", UI_help_text_Attr, u"two's help", 0), 0);
  EXPECT_EQ(wtexts(t, UI_item_help_text_Attr), (Labels{u"", u"two's help", u""}));
  testing::internal::CaptureStderr();
  // p2 is itself the name of a page, so the rename is refused, but only the message and the
  // unchanged Names show it: the call returns 0. An unknown message id returns -1 instead.
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "p2", UI_name_Attr, "two", 0), 0);
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "p2", UI_label_msg_id_Attr, 0x7fff0001, 0), -1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Tab: Cannot rename an item which is itself a component t@"), std::string::npos) << said;
  EXPECT_NE(said.find("Cannot find message id 7fff0001 found modifying component: t@"), std::string::npos)
      << said;
  EXPECT_EQ(texts(t, UI_names_Attr), (Names{"p1", "p2", "p3"}));

  // Items that show other pages may be renamed, the selection with them.
  const char* names[] = {"a"};
  const char* pages[] = {"p2"};
  // The new item a goes in after p3 and shows the page p2. The items already there get their own
  // names as visible names, giving p1, p2, p3, p2.
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_insert_items_Op, "p3", 1, names, UI_visible_names_Attr, 1,
                                       pages, 0),
            0);
  EXPECT_EQ(texts(t, UI_visible_names_Attr), (Names{"p1", "p2", "p3", "p2"}));
  // With the visible names filled in, the item p1 can take another name and still show the page
  // p1, a kind of rename that was refused for p2 before the insertion.
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "p1", UI_name_Attr, "first", 0), 0);
  EXPECT_EQ(texts(t, UI_names_Attr), (Names{"first", "p2", "p3", "a"}));
  EXPECT_EQ(selected(t), "first");
  testing::internal::CaptureStderr();
  // Names must stay unique, so a cannot become p3. Here too the refusal returns 0 and is told only
  // by the message.
  EXPECT_EQ(_ui_krn_class_do_operation(t, UI_item_modify_Op, "a", UI_name_Attr, "p3", 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("already contains an item named p3"),
            std::string::npos);
  EXPECT_EQ(texts(t, UI_names_Attr), (Names{"first", "p2", "p3", "a"}));
}

struct MnemonicCase {
  char16_t key;
  const char* selected;
};

// "&One", "&Two" and "&Other": O moves on to the next item marked O.
TEST_P(TabTest, AMnemonicMovesToTheNextItemWithIt) {
  const DBHandle t = tab(kThree, nullptr, "p1 p2 p3", {}, {"&One", "&Two", "&Other"});
  ASSERT_NE(t, DB_HANDLE_ERROR);
  bind_select(t);
  // From p1, o skips p2 and finds p3; O ignores case and wraps round to p1; t finds p2. The second
  // t has no other item to go to and x matches none, so both stay on p2.
  const MnemonicCase steps[] = {{u'o', "p3"}, {u'O', "p1"}, {u't', "p2"}, {u't', "p2"}, {u'x', "p2"}};
  ui_instance_methods* m = _ui_krn_get_methods(t);
  ASSERT_NE(m, nullptr);
  for (const auto& s : steps) {
    // The method returns 0 for the unmatched x as well, so its result does not tell whether a
    // switch took place.
    EXPECT_EQ(m->mnemonic(t, s.key), 0);
    pump();
    EXPECT_EQ(selected(t), s.selected) << static_cast<char>(s.key);
  }
  // Five keys give three entries: the repeated t and the x change nothing and fire nothing.
  EXPECT_EQ(selects(), (Names{"p3", "p1", "p2"})) << "Select for each switch";
}

// Items p1 and a show the page p1, b shows p2: switching from p1 to a
// leaves the pages alone.
TEST_P(TabTest, TwoItemsShowingOnePageSwitchWithoutThePages) {
  const DBHandle t = tab(kThree);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const char* names[] = {"a", "b"};
  const char* pages[] = {"p1", "p2"};
  const char16_t* labels[] = {u"&a", u"&b"};
  // This removes the items p2 and p3 but not their pages, so the item b can still show the page
  // p2.
  const int gone[] = {1, 2};
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_delete_items_by_index_Op, 2, gone), 0);
  ASSERT_EQ(_ui_krn_class_do_operation(t, UI_insert_items_Op, "p1", 2, names, UI_visible_names_Attr,
                                       2, pages, UI_labels_Attr, 2, labels, 0),
            0);
  EXPECT_EQ(texts(t, UI_names_Attr), (Names{"p1", "a", "b"}));
  EXPECT_EQ(texts(t, UI_visible_names_Attr), (Names{"p1", "p1", "p2"}));
  ui_instance_methods* m = _ui_krn_get_methods(t);
  bind_select(t);
  m->mnemonic(t, u'a');
  pump();
  EXPECT_EQ(selected(t), "a");
  EXPECT_EQ(visible(t, "p1"), 1);
  EXPECT_EQ(visible(t, "p2"), 0);
  m->mnemonic(t, u'b');
  pump();
  EXPECT_EQ(visible(t, "p1"), 0);
  EXPECT_EQ(visible(t, "p2"), 1);
  // Select follows the item and not the page: choosing a is recorded although p1 stayed on show
  // throughout.
  EXPECT_EQ(selects(), (Names{"a", "b"}));
}

}  // namespace

// Each test of this fixture runs once per mode, with the same expectations without graphics, with
// windows and with views. The mode reaches the toolkit through GetParam() in SetUp.
INSTANTIATE_TEST_SUITE_P(NoGraphics, TabTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, TabTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, TabTest, ::testing::Values(Mode::views));

}  // namespace tab_tests

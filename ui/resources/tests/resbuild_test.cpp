// Resource texts built into resource keys over the registered classes, and
// devices copied from them: tables of small texts against a canonical dump
// of the keys, refusals with their messages, and the naming of copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "coreservices/msg.h"
#include "coreservices/runmode.h"
#include "coreservices/spath.h"
#include "coreservices/textorigin.h"
#include "plat/env.h"
#include "rtlcore/memmgr.h"
#include "testkit/tempdir.h"
#include "uikernel/action_list.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/device_hash.h"
#include "uikernel/devices.h"
#include "uikernel/event_loop.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/manage.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uir_test_support.h"
#include "uiresources/compiled.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/placeholders.h"
#include "uiresources/resbuild.h"
#include "uiresources/reslink.h"
#include "uiresources/respath.h"
#include "uiresources/restext.h"
#include "uiresources/trans.h"

namespace {

// The number itself becomes the pointer's bits, which is how integer attribute values are handed
// to uir_class_value and db_modify_value_by_name in these tests. It points at nothing, so only an
// attribute of an integer type may be given one.
const void* rb_word(intptr_t v) { return reinterpret_cast<const void*>(v); }

// Containers free their grids as they go.
int rb_fx_destroy(DBHandle c) {
  // rb_fx_setup installs this destroy method for the classes it sets up, but only containers are
  // given attribute 752, the layout grid. The lookup by name therefore comes first, and a
  // component without the value simply returns 0.
  if (db_value_by_name(c, 752) != DB_HANDLE_ERROR) {
    auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(c, 752));
    // The grid is allocated outside the database, so deleting the key would drop only the pointer.
    // The free works on a local copy of that pointer, which is why the stored attribute still has
    // to be nulled on the next line; otherwise it would name freed memory for as long as the key
    // lives.
    _ui_grid_free(&grid);
    _ui_attr_modify_value(c, 752, static_cast<void*>(nullptr));
  }
  return 0;
}

// Every class: the common values, help text, bitmap and colours; name
// lists for Tab, MenuBar and List, menu names and grids for containers.
int rb_fx_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods* m) {
  m->destroy = rb_fx_destroy;
  // A pointer attribute takes the address of the word to store, so a null default is written as
  // the address of this null pointer. Passing nullptr directly is the form used further down for
  // array attributes that start without elements.
  const void* null_word = nullptr;
  uir_class_common_values(class_key);
  uir_class_value(class_key, 25, u"");
  uir_class_value(class_key, 1, "");
  uir_class_value(class_key, 210, rb_word(0));
  uir_class_value(class_key, 211, rb_word(0));
  uir_class_value(class_key, 313, rb_word(0));
  const int id = _ui_krn_get_class_id(class_key);
  // These three ids are Tab, MenuBar and List. Their parallel arrays start without elements, so
  // rb_dump shows an array only once a build has filled it. The attributes in the dumps are 67
  // Names, 87 ItemImage, 68 Labels, 41 ItemHelpText, and 451 and 452 for the item colours.
  if (id == 30 || id == 13 || id == 12) {
    for (int names : {67, 87, 72}) uir_class_value(class_key, names, nullptr);
    for (int texts : {68, 41}) uir_class_value(class_key, texts, nullptr);
    for (int colours : {451, 452}) uir_class_value(class_key, colours, nullptr);
  }
  // The two menu references of a CascadeButton: 207 is dumped as PopupMenu and 431 as _ChildMenu.
  // Both start as empty text, so a dump prints one only when a build has linked a menu to it.
  if (id == 2) {
    uir_class_value(class_key, 207, "");
    uir_class_value(class_key, 431, "");
  }
  if (id == 4) uir_class_value(class_key, 16, rb_word(1));
  // Image names: a CheckButton's three states, a List's and a Tree's images, a Table's symbols.
  if (id == 3) {
    for (int image : {44, 45, 46}) uir_class_value(class_key, image, "");
  }
  if (id == 12) uir_class_value(class_key, 39, nullptr);
  if (id == 31) uir_class_value(class_key, 278, nullptr);
  if (id == 36) {
    for (int images : {164, 165}) uir_class_value(class_key, images, nullptr);
  }
  // A Slider whose Images are a number names no image.
  if (id == 27) db_add_value(class_key, 39, DB_TYPE_INT32, rb_word(0), 0);
  if (id == 4 || id == 11) uir_class_value(class_key, 745, rb_word(0));
  if (id == 18) {
    uir_class_value(class_key, 263, "");
    uir_class_value(class_key, 264, "");
    uir_class_value(class_key, 415, rb_word(0));
  }
  // The container classes share this block. DB_HANDLE_ERROR is the default where an attribute
  // holds a handle, because 0 is not the database's "no key" value. 752 is the grid that
  // rb_fx_destroy frees, and 208 is the list dumped as _MenuNames.
  if (id == 0 || id == 4 || id == 11 || id == 24 || id == 14 || id == 30) {
    for (int shared : {549, 129}) uir_class_value(class_key, shared, rb_word(0));
    for (int shared : {459, 446}) uir_class_value(class_key, shared, rb_word(static_cast<int>(DB_HANDLE_ERROR)));
    uir_class_value(class_key, 752, &null_word);
    uir_class_value(class_key, 743, rb_word(0));
    uir_class_value(class_key, 265, "");
    uir_class_value(class_key, 147, rb_word(0));
    uir_class_value(class_key, 157, rb_word(static_cast<int>(DB_HANDLE_ERROR)));
    uir_class_value(class_key, 208, nullptr);
  }
  return 0;
}

// Writes a grid as its name or "#number", then rows x columns, then the cells. A 1 by 2 grid
// without a name and numbered 0 that holds a and b gives "#0 1x2: a b". An empty cell prints as a
// dot, and a subgrid recurses inside parentheses.
std::string rb_grid_text(const ui_grid_t* g) {
  std::string s = g->name != nullptr ? g->name : "#" + std::to_string(g->number);
  s += " " + std::to_string(g->nrows) + "x" + std::to_string(g->ncols) + ":";
  // The cells lie in one flat array of nrows * ncols entries and are printed in that order without
  // row breaks. The "RxC" written before them is what tells a 1x2 grid from a 2x1 one.
  for (int k = 0; k < g->nrows * g->ncols; ++k) {
    const GridCell& c = g->cells[k];
    // A cell refers to its component either by name, as in a resource before linking, or by
    // handle. Both print as the bare name, so the expected texts do not depend on which form the
    // grid holds.
    s += c.type == UI_GRID_EMPTY     ? " ."
         : c.type == UI_GRID_NAME    ? std::string(" ") + c.content.name
         : c.type == UI_GRID_SUBGRID ? " (" + rb_grid_text(c.content.grid) + ")"
                                     : std::string(" ") + db_key_name(c.content.handle);
  }
  return s;
}

// A value as text, "" when the key lacks it.
std::string rb_value_text(DBHandle key, int id) {
  const DBHandle v = db_value_by_name(key, id);
  int type = -1;
  // An attribute whose type number cannot be found is treated like a missing value. Since ""
  // stands for both, rb_dump prints neither of them.
  if (v == DB_HANDLE_ERROR || _ui_krn_attr_type_number(id, &type) != 0) return "";
  switch (type) {
    // Wide text gets single quotes and ASCII text double quotes, so a dump also shows which type
    // was stored. A null pointer reads as empty text, and an empty text still gives two quote
    // marks, which keeps it distinct from a missing value.
    case DB_TYPE_WCHAR: {
      const auto* t = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(key, id));
      return "'" + uir_n(t != nullptr ? t : u"") + "'";
    }
    case DB_TYPE_ASCII: {
      const auto* t = static_cast<const char*>(_ui_attr_retrieve_ptr(key, id));
      return "\"" + std::string(t != nullptr ? t : "") + "\"";
    }
    case DB_TYPE_VOID: {
      const auto* g = static_cast<const ui_grid_t*>(_ui_attr_retrieve_ptr(key, id));
      // Of the pointer attributes only the layout grid has a text form. Other pointers and a null
      // grid give "", because an address would differ from run to run and could not be compared
      // with an expected string.
      return g != nullptr && id == 752 ? "{" + rb_grid_text(g) + "}" : "";
    }
    case DB_TYPE_INT_ARRAY:
    case DB_TYPE_ASCII_ARRAY:
    case DB_TYPE_WCHAR_ARRAY:
    case DB_TYPE_INT1_ARRAY: {
      int count = 0;
      // The count comes from the value itself, and elements are then read one at a time by index.
      // Empty elements leave only their separators: a MenuBar with two panes and no bitmaps prints
      // ItemImage as [,] and one image followed by none prints as [one.png,].
      db_value_info_count(v, &count);
      std::string s = "[";
      for (int i = 0; i < count; ++i) {
        const void* e = db_inquire_value(v, nullptr, i);
        s += i != 0 ? "," : "";
        if (type == DB_TYPE_ASCII_ARRAY) s += static_cast<const char*>(e);
        else if (type == DB_TYPE_WCHAR_ARRAY) s += "'" + uir_n(static_cast<const char16_t*>(e)) + "'";
        else s += std::to_string(*static_cast<const int*>(e));
      }
      return s + "]";
    }
    case DB_TYPE_FLOAT: return "";
    // The types not named above are read as integers, which covers flags, colours and numbers such
    // as _ResSearchId. A new attribute type that is not an integer needs its own case before it
    // can appear in a dump.
    default: return std::to_string(_ui_attr_retrieve_int(key, id));
  }
}

// name:Class, the values that differ from the class's, then the children
// indented.
void rb_dump(DBHandle key, int depth, std::string* out) {
  // Values are printed in the order of this list, not in the order the database stores them, so
  // the expected strings in the tests rely on it. An attribute missing from the list never shows
  // in a dump, and inserting one in the middle can change the expected text of many cases.
  static const int kIds[] = {2, 25, 1, 5, 16, 210, 211, 67, 68, 87, 41, 451, 452, 207, 431, 208, 752, 745};
  // A key without a class, such as the one that groups the sections of a placeholder file, prints
  // "-" for its type. It has no defaults to compare with, so all its listed values are printed.
  const DBHandle class_key = _ui_krn_get_class_key(key);
  *out += std::string(static_cast<size_t>(depth) * 2, ' ') + db_key_name(key) + ":" +
          (class_key != DB_HANDLE_ERROR ? _ui_krn_get_type_name(key) : "-");
  for (int id : kIds) {
    const std::string mine = rb_value_text(key, id);
    // Comparing texts with the class key hides whatever was only inherited. A component set to the
    // same value as its class therefore looks exactly like one that was never set.
    if (!mine.empty() && (class_key == DB_HANDLE_ERROR || mine != rb_value_text(class_key, id))) *out += std::string(" ") + _ui_krn_attr_name(key, id) + "=" + mine;
  }
  *out += "\n";
  // Children are visited in subkey order, so a dump checks the order of the components as well as
  // their nesting. The replacement tests below depend on this to show that a layout took the place
  // of its PHolder.
  for (DBHandle c = db_first_subkey(key); c != DB_HANDLE_ERROR; c = db_next_subkey(key, c)) rb_dump(c, depth + 1, out);
}

// The base fixture: a kernel with the test classes, plus helpers that build a text and dump the
// key. It keeps no resources between tests, which lets many of them reuse short names such as d
// and t.
class ResBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    uir_kernel_start(&ui_, rb_fx_setup);
    // A fatal assertion inside uir_kernel_start returns only from that helper, not from SetUp. The
    // check stops here, so a kernel that did not start is not used by the next line.
    ASSERT_FALSE(HasFatalFailure());
    // Lets the resource reader take its classes from the running kernel. It must follow the
    // kernel's start, and TearDown puts back an empty source before the kernel stops.
    _ui_res_set_class_source(_ui_res_kernel_class_source());
  }
  void TearDown() override {
    // Devices go before the resources they were copied from, because an instance keeps its
    // resource's handle in attribute 738. The loop runs until no device is left, and its assertion
    // ends it if a destroy fails, so it cannot repeat forever on the same key.
    const DBHandle root = _ui_mgr_get_instance_db();
    while (db_num_subkeys(root) > 0) ASSERT_EQ(_ui_krn_destroy_tree(db_last_subkey(root)), 0);
    clear_resources();
    _ui_res_set_class_source({});
    uir_kernel_stop();
  }
  // Empties both databases by name, taking the first key again after every destroy, since a handle
  // to a next key might not outlive the deletion. Tests also call this between the cases of a
  // table so that the same dialog names can be built again.
  static void clear_resources() {
    const DBHandle resources = _ui_mgr_get_resource_db();
    while (db_num_subkeys(resources) > 0) {
      ASSERT_EQ(_ui_msg_destroy_dialog_resource(db_key_name(db_first_subkey(resources))), 0);
    }
    const DBHandle sections = _ui_mgr_get_pholder_db();
    while (db_num_subkeys(sections) > 0) {
      // The empty second argument asks for the whole file's group of sections. With a layout name
      // there, only that section would be meant and the group's key could remain, so the loop
      // would not be sure to end.
      ASSERT_EQ(_ui_mgr_destroy_pholder_resource(db_key_name(db_first_subkey(sections)), ""), 0);
    }
  }
  // Builds text as the resource t; the dump of the new key or "", with the
  // messages.
  DBHandle build(const std::string& text, std::string* messages) {
    // A fresh context for every build keeps one text's state out of the next. The file name t.res
    // matters to messages and translation keys, which is why a label identifier in a later test
    // begins with "t::". The dialog's own name comes from the text, not from here.
    ui_res_context ctx;
    ctx.file = "t.res";
    DBHandle key = DB_HANDLE_ERROR;
    *messages = uir_stderr_of([&] { key = mgr_parse_res_string("t", text.c_str(), 0, &ctx); });
    return key;
  }
  static std::string dump(DBHandle key) {
    std::string out;
    // A failed build dumps as the empty string. Comparing it with an expected tree then gives an
    // ordinary mismatch and never passes the error handle to the database calls.
    if (key != DB_HANDLE_ERROR) rb_dump(key, 0, &out);
    return out;
  }
  DBHandle ui_ = 0;
};

struct BuildCase {
  std::string text;
  std::string want;  // the dump, or a message the failed build printed
};

// Wraps the component list and the resource entries in the syntax of a Layout. For example ("l",
// "(PushButton b)") gives "(Layout l (Components (PushButton b)) (Resources ))". The empty default
// for res still writes the Resources part.
std::string rb_layout(const char* name, const std::string& comps, const std::string& res = "") {
  return std::string("(Layout ") + name + " (Components " + comps + ") (Resources " + res + "))";
}
// The pane's single button is named after the pane, so pane m holds i_m and p1 holds i_p1.
// Component names must be unique in a whole device, and this keeps several panes in one text from
// colliding.
std::string rb_pane(const char* name, const std::string& res = "") {
  return std::string("(MenuPane ") + name + " (Components (PushButton i_" + name + ")) (Resources " + res + "))";
}

TEST_F(ResBuild, TextsBecomeKeysWithConvertedValues) {
  // The table goes from plain values through grids, Tab, MenuBar, cascades and menu lists to
  // PHolders. Each row is one whole text with the whole expected dump, so an extra key or a stray
  // attribute fails as clearly as a missing one.
  const BuildCase cases[] = {
      {"(Dialog d (Components) (Resources))", "d:Dialog\n"},
      {"(Dialog d (Components (PushButton ok) (Label note)) (Resources (ok.Label \"OK\") (ok.Sensitive False) "
       "(note.ForegroundColor 7) (.HelpText \"help\")))",
       "d:Dialog HelpText='help'\n  ok:PushButton Label='OK' Sensitive=0\n  note:Label ForegroundColor=7\n"},
      // The grid is the key's; cells hold the component names.
      {"(Dialog d (Components (PushButton a) (PushButton b)) (Resources (.Layout (Grid (Rows 1) (Cols 1 1) a b))))",
       "d:Dialog Layout={#0 1x2: a b}\n  a:PushButton\n  b:PushButton\n"},
      {"(Dialog d (Components (SubLayout l)) (Resources))" +
           rb_layout("l", "(PushButton b)", "(.Layout (Grid \"named\" (Rows 1) (Cols 1) b))"),
       "d:Dialog\n  l:Layout Layout={named 1x1: b}\n    b:PushButton\n"},
      // A Tab's second layout without a Label: empty entries, four arrays as long as the list.
      {"(Dialog d (Components (Tab t l1 l2)) (Resources))" +
           rb_layout("l1", "(PushButton a)", "(.Label \"One\") (.Bitmap \"one.png\") (.BackgroundColor 3)") +
           rb_layout("l2", "(PushButton b)", "(.HelpText \"second\") (.ForegroundColor 9)"),
       "d:Dialog\n  t:Tab Names=[l1,l2] Labels=['One',''] ItemImage=[one.png,] ItemHelpText=['','second'] "
       "ItemForegroundColors=[-1,9] ItemBackgroundColors=[3,-1]\n"
       "    l1:Layout Label='One' Bitmap=\"one.png\" BackgroundColor=3\n      a:PushButton\n"
       "    l2:Layout HelpText='second' ForegroundColor=9\n      b:PushButton\n"},
      // A MenuBar never gets background colours; its panes go under the dialog.
      {"(Dialog d (Components (MenuBar m p1 p2)) (Resources))" + rb_pane("p1", "(.Label \"File\") (.BackgroundColor 4)") +
           rb_pane("p2", "(.ForegroundColor 5)"),
       "d:Dialog\n  m:MenuBar Names=[p1,p2] Labels=['File',''] ItemImage=[,] ItemHelpText=['',''] "
       "ItemForegroundColors=[-1,5]\n"
       "  p1:MenuPane Label='File' BackgroundColor=4\n    i_p1:PushButton\n"
       "  p2:MenuPane ForegroundColor=5\n    i_p2:PushButton\n"},
      // PopupMenu set already: the pane becomes the child menu.
      {"(Dialog d (Components (CascadeButton c m) (CascadeButton e m)) (Resources (c.PopupMenu \"pop\")))" + rb_pane("m"),
       "d:Dialog\n  c:CascadeButton PopupMenu=\"pop\" _ChildMenu=\"m\"\n  e:CascadeButton PopupMenu=\"m\"\n"
       "  m:MenuPane\n    i_m:PushButton\n"},
      {"(Dialog d (Components (Menu p1) (SubLayout l) (Menu p2)) (Resources))" + rb_layout("l", "(Menu p2)") + rb_pane("p1") +
           rb_pane("p2"),
       "d:Dialog _MenuNames=[p1,p2]\n  l:Layout _MenuNames=[p2]\n  p1:MenuPane\n    i_p1:PushButton\n"
       "  p2:MenuPane\n    i_p2:PushButton\n"},
      // A tool bar joins a dialog by reference; one written inline is a second, nameless container
      // of the dialog's own class, which the dialog may not hold.
      {"(Dialog d (Components (SubToolBar tb) (PushButton z)) (Resources))"
       "(ToolBar tb (Components (PushButton t1)) (Resources (t1.Label \"T\")))",
       "d:Dialog\n  tb:ToolBar\n    t1:PushButton Label='T'\n  z:PushButton\n"},
      {"(Dialog d (Components (ToolBar tb (Components (PushButton t1)) (Resources)) (PushButton z)) (Resources))",
       "Illegal child <> / parent <d> relationship"},
      // A PHolder beside the component of its name; a stub makes no key.
      {"(Dialog d (Components (SubLayout gone) (PHolder gone)) (Resources))", "d:Dialog\n  gone:PHolder\n"},
      // Linking a pane adds a stub to the table; a pane may not hold the PHolder, though.
      {"(Dialog d (Components (MenuBar m p)) (Resources)) (MenuPane p (Components (SubLayout gone) (PHolder gone)) (Resources))",
       "Illegal child <gone> / parent <p> relationship"},
  };
  for (const BuildCase& c : cases) {
    std::string messages;
    const DBHandle key = build(c.text, &messages);
    // A colon tells the two kinds of row apart. A dump has at least one, as rb_dump writes
    // "name:Class" for its first key, so a message in this table has to be quoted without one.
    // That is why these rows start at "Illegal child" and leave out the function name and its
    // colon.
    if (c.want.find(':') != std::string::npos) {
      EXPECT_EQ(c.want, dump(key)) << c.text << "\n" << messages;
    } else {
      EXPECT_EQ(key, DB_HANDLE_ERROR) << c.text;
      // A refused text is matched by a part of its output, since building may print other lines
      // too. Both halves are needed: the error handle shows nothing was returned, and the message
      // shows that it failed for the expected reason.
      EXPECT_NE(std::string::npos, messages.find(c.want)) << c.text << "\n" << messages;
    }
    // Most rows define a dialog named d, and a second resource of the same name is refused.
    // Without this the rows after the first would fail for that reason instead of testing their
    // own text.
    clear_resources();
  }
}

// _ui_mgr_create_resource checks whether a name may be made under a parent and hands back where it
// belongs. The test builds one dialog t, tries places that must be refused, and then two that are
// accepted.
TEST_F(ResBuild, RefusedPlacesChangeNothing) {
  std::string messages;
  const DBHandle d = build("(Dialog t (Components (PushButton ok) (SubLayout l)) (Resources))" +
                               rb_layout("l", "(PushButton inner)"),
                           &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  // A second dialog of the name is not built.
  EXPECT_EQ(build("(Dialog t (Components (Label other)) (Resources))", &messages), DB_HANDLE_ERROR);
  EXPECT_NE(std::string::npos, messages.find("_ui_mgr_create_resource: Device name <t> not unique")) << messages;
  // The refused second dialog had a Label named other. Its absence from this dump shows that the
  // failed build did not merge its components into the existing dialog.
  EXPECT_EQ("t:Dialog\n  ok:PushButton\n  l:Layout\n    inner:PushButton\n", dump(d));
  const struct {
    // A null device asks for a new top level dialog, and then a parent is not allowed. With a
    // device given, a null parent is the error instead. The rows pair these up, so changing one
    // null in the table changes which check is reached.
    const char *device, *parent, *name, *klass;
    const char* message;
  } refused[] = {
      {"t", "t", nullptr, "PushButton", "_ui_mgr_create_resource: NULL name"},
      {nullptr, "t", "x", "Dialog", "_ui_mgr_create_resource: Device <x> has a parent"},
      {nullptr, nullptr, "x", "Layout", "_ui_mgr_create_resource: Invalid device type Layout"},
      {"t", nullptr, "x", "PushButton", "_ui_mgr_create_resource: Parent is NULL"},
      {"t", "nowhere", "x", "PushButton", "_ui_mgr_create_resource: Can't find parent <nowhere> resource of device <t>"},
      // Unique in the whole device, not only under the parent.
      {"t", "t", "inner", "PushButton", "_ui_mgr_create_resource: Component name <inner> in device <t> not unique"},
      {"t", "ok", "x", "PushButton", "_ui_mgr_create_resource: Illegal child <x> / parent <ok> relationship"},
  };
  for (const auto& c : refused) {
    // place starts as 0 and result as 0, neither of which is the expected answer. A call that
    // returned early without writing the output would be caught by the two comparisons below.
    DBHandle place = 0;
    int result = 0;
    messages = uir_stderr_of([&] { result = _ui_mgr_create_resource(c.device, c.parent, c.name, c.klass, &place); });
    EXPECT_EQ(result, -1) << c.message;
    EXPECT_EQ(place, DB_HANDLE_ERROR) << c.message;
    EXPECT_NE(std::string::npos, messages.find(c.message)) << messages;
  }
  // A PHolder may share a name; a new name under a container goes there.
  const DBHandle layout_key = db_subkey_by_name(d, "l");
  DBHandle place = DB_HANDLE_ERROR;
  // The layout already holds a PushButton named inner, the same name that was refused above for
  // another PushButton. Only the class differs here, so the row shows that the uniqueness rule
  // makes an exception for PHolder.
  EXPECT_EQ(_ui_mgr_create_resource("t", "l", "inner", "PHolder", &place), 0);
  EXPECT_EQ(place, layout_key);
  // What comes back is the container that should hold the new component, not a key for the
  // component itself. That is why both accepted calls return the layout's key, although they name
  // different components.
  EXPECT_EQ(_ui_mgr_create_resource("t", "l", "fresh", "PushButton", &place), 0);
  EXPECT_EQ(place, layout_key);
  messages = uir_stderr_of([&] { EXPECT_EQ(_ui_parser_build_device("t", "t", nullptr, 0, nullptr), DB_HANDLE_ERROR); });
  EXPECT_NE(std::string::npos, messages.find("_ui_parser_build_device - list is NULL")) << messages;
}

TEST_F(ResBuild, AFailedBuildLeavesNoHalfResource) {
  std::string messages;
  // The dialog and its button come before the pane in the text, and the refused Slider is the
  // pane's last component. By the time it is reached, parts of the resource can already exist,
  // which is the case the cleanup has to handle.
  const std::string text = std::string("(Dialog t (Components (PushButton ok) (Menu m)) (Resources))") +
                           "(MenuPane m (Components (PushButton i) (Slider s)) (Resources))";
  EXPECT_EQ(build(text, &messages), DB_HANDLE_ERROR);
  EXPECT_NE(std::string::npos, messages.find("_ui_mgr_create_resource: Illegal child <s> / parent <m> relationship"))
      << messages;
  // Counting the keys is stronger than looking for t by name: a pane or layout left behind under
  // another name would be seen as well.
  EXPECT_EQ(db_num_subkeys(_ui_mgr_get_resource_db()), 0);
}

// A section is a layout kept under its file's name in the placeholder database instead of under a
// dialog. The test parses one tree and builds it twice from the same nodes, to show that the
// second build reuses the existing keys.
TEST_F(ResBuild, PlaceholderSectionsReuseTheirKeys) {
  ui_res_context ctx;
  ASSERT_EQ(_ui_res_init_context(&ctx), 0);
  ui_res_node* tree = nullptr;
  std::string messages = uir_stderr_of([&] {
    // A failed assertion inside the lambda leaves only the lambda, not the test. tree would then
    // still be null, and the build below would fail on its own check of the section handle.
    ASSERT_EQ(_ui_parse_dialog("sec.res", "items", rb_layout("items", "(PushButton a)"), &ctx, &tree, 0, -1), 0);
  });
  DBHandle section = DB_HANDLE_ERROR;
  messages = uir_stderr_of([&] { section = _ui_mgr_psr_build_dev_section("sec", tree, &ctx); });
  ASSERT_NE(section, DB_HANDLE_ERROR) << messages;
  const DBHandle file = db_subkey_by_name(_ui_mgr_get_pholder_db(), "sec");
  // The group key "sec" has no class and so dumps as "-". The layout beneath it is an ordinary
  // Layout with its button, the same shape it would have inside a dialog.
  EXPECT_EQ("sec:-\n  items:Layout\n    a:PushButton\n", dump(file));
  // Built again: the keys there stand for the nodes.
  EXPECT_EQ(_ui_mgr_psr_build_dev_section("sec", tree, &ctx), section);
  EXPECT_EQ(db_num_subkeys(file), 1);
  // Building a section directs new keys to the placeholder database for its duration. Afterwards
  // the target must be the resource database again, or the next dialog would be built in the wrong
  // place.
  EXPECT_EQ(_ui_mgr_build_target(), _ui_mgr_get_resource_db());
  messages = uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_psr_build_dev_section(nullptr, tree, &ctx), DB_HANDLE_ERROR); });
  EXPECT_NE(std::string::npos, messages.find("_ui_mgr_psr_build_dev_section - device not specified")) << messages;
  // The parsed tree and the context are used up to the null name call just above, so the reset
  // comes last.
  _ui_res_reset_context(&ctx);
}

// ---- Devices from resource files ------------------------------------------------

std::map<std::string, std::string> g_rb_options;
// Stands in for the toolkit's environment lookup, so a test sets options in g_rb_options without
// touching the process environment. A name missing from the map reads as unset, a null pointer.
// The returned text belongs to the map and lasts only until that entry is changed or removed.
const char* rb_option(const char* name) {
  if (std::string(name) == "UI_MSG_AUDIENCE") return "HOOKWORM";
  const auto it = g_rb_options.find(name);
  return it != g_rb_options.end() ? it->second.c_str() : nullptr;
}
// The language the tests run in. The translation files are written under the german folder to
// match it, so a source text OK turns into Gut.
int rb_language() { return 3; }
// A message catalogue with a single entry, id 0xabcd. Other ids answer null, which lets a test
// check that an unknown reference leaves the text as it was. The second argument is ignored.
const char16_t* rb_catalogue(int id, int) { return id == 0xabcd ? u"Catalogue" : nullptr; }

// Adds to the base fixture a temporary folder with resource files, a search path that leads there,
// and fakes for options, language and message texts. The tests of devices, translations and
// placeholders use it.
class ResDevices : public ResBuild {
 protected:
  void SetUp() override {
    ResBuild::SetUp();
    // The current table is copied first, so only the three replaced entries differ and the rest
    // keep working. The install returns the table it replaced, and TearDown needs that to put
    // everything back.
    ui_platform_upcalls fake = ui_platform_upcalls_current();
    fake._ui_getenv_hidden = rb_option;
    fake._ui_current_language = rb_language;
    fake._ui_msg_text = rb_catalogue;
    saved_ = ui_platform_upcalls_install(fake);
    g_rb_options = {{"UI_SEARCH_CURRENT_DIR", "F"}, {"UI_COMPILED_RESOURCES", "F"}};
    // The search path and the message id display keep settings once they have been read. Both are
    // reset after the new options are in place, so the values are taken from this fixture's map
    // and not from an earlier test.
    _ui_search_path_reset();
    _ui_trans_msgid_reset();
    // Empty component paths keep folders of the machine out of the search. A file that a test
    // expects to be missing then cannot be found somewhere else.
    zel_search_component_set_path(u"SYSTEM_DIRECTORY", u"");
    zel_search_component_set_path(u"UI_ZELTK_RESOURCE", u"");
    // The common dialog: one label translated from a file, one taken from the catalogue, a grid
    // naming both components, and two cascades that share the pane m. Several tests load it under
    // different device names.
    dir_.write("app/text/resource/dlg.res",
               "(Dialog dlg (Components (PushButton ok) (Label id) (CascadeButton c1 m) (CascadeButton c2 m))"
               " (Resources (ok.Label \"OK\") (id.LabelMsgID 0xabcd)"
               " (.Layout (Grid (Rows 1) (Cols 1 1) ok id))))" +
                   rb_pane("m"));
    // An entry is a header with the key, then the source line, the translated line and a blank
    // line. The source line has to agree with the dialog's text OK for the entry to count as its
    // translation.
    dir_.write("app/text/resource/german/dlg.txt", "# [1] dlg.ok.Label\nOK\nGut\n\n");
    ASSERT_EQ(_ui_search_path_init(), 0);
    // folders keeps only a pointer, so the string must have a name and outlive the call. The
    // result 1 is the same number that device() passes as its search path, and it reappears as
    // _ResSearchId=1 in the dumps and as "@1" in the image log.
    const std::string app = dir_.file("app");
    const char* folders[] = {app.c_str()};
    ASSERT_EQ(_ui_create_search_path(1, folders), 1);
  }
  void TearDown() override {
    // The cached path and display setting are dropped while the fakes are still installed, then
    // the saved table goes back. The base TearDown runs last, as it destroys the devices and stops
    // the kernel that SetUp started first.
    _ui_search_path_reset();
    _ui_trans_msgid_reset();
    ui_platform_upcalls_install(saved_);
    ResBuild::TearDown();
  }
  DBHandle device(const char* name, const char* resource, std::string* messages) {
    DBHandle made = DB_HANDLE_ERROR;
    *messages = uir_stderr_of([&] { made = _ui_mgr_create_device_fresh(name, resource, 1); });
    return made;
  }
  zvt::TempDir dir_{"resbuild"};
  ui_platform_upcalls saved_{};
};

// A device is a copy of a resource, and the resource stays in its own database. The test makes
// devices one and two from the same dialog, tries a suffix in capitals and a repeated name, and
// then destroys one to see what the other still has.
TEST_F(ResDevices, DevicesShareTheResourceTheyWereCopiedFrom) {
  std::string messages;
  const DBHandle one = device("one", "dlg.res", &messages);
  ASSERT_NE(one, DB_HANDLE_ERROR) << messages;
  // This message marks that the resource was not in memory and had to be read from a file. Later
  // checks look for its absence to prove that a device was copied from the loaded resource
  // instead.
  EXPECT_NE(std::string::npos, messages.find("_ui_mgr_create_device: Did not find device <dlg> in resource database"))
      << messages;
  const DBHandle resources = _ui_mgr_get_resource_db();
  ASSERT_EQ(db_num_subkeys(resources), 1);
  const DBHandle resource = db_first_subkey(resources);
  // Translated from the file, from the catalogue, and the pane once for both buttons.
  EXPECT_EQ("dlg:Dialog Layout={#0 1x2: ok id} _ResSearchId=1\n  ok:PushButton Label='Gut'\n"
            "  id:Label Label='Catalogue'\n  c1:CascadeButton PopupMenu=\"m\"\n  c2:CascadeButton PopupMenu=\"m\"\n"
            "  m:MenuPane\n    i_m:PushButton\n",
            dump(resource));
  // Five children: ok, id, c1, c2 and the pane m. A pane copied once for each of the two cascades
  // would make six.
  EXPECT_EQ(db_num_subkeys(one), 5);
  EXPECT_EQ(_ui_mgr_find_component("one", "i_m"), db_subkey_by_name(db_subkey_by_name(one, "m"), "i_m"));
  // Attribute 738 of a device holds the handle of the resource it was copied from. Comparing it
  // for one and two shows that they share the same key, not merely equal contents.
  EXPECT_EQ(static_cast<DBHandle>(_ui_attr_retrieve_int(one, 738)), resource);
  EXPECT_EQ(_ui_mgr_get_device(_ui_mgr_find_component("one", "ok")), one);
  // The parent lookup stops at the device and does not go on to the database key above it. Code
  // that climbs with this call has to test for the device itself, as it never gets an error at the
  // top.
  EXPECT_EQ(_ui_mgr_get_parent(one), one);

  // "x" and "x.res" reach one key.
  const DBHandle two = device("two", "dlg", &messages);
  ASSERT_NE(two, DB_HANDLE_ERROR) << messages;
  EXPECT_EQ(messages.find("Did not find"), std::string::npos) << messages;
  EXPECT_EQ(db_num_subkeys(resources), 1);
  EXPECT_EQ(static_cast<DBHandle>(_ui_attr_retrieve_int(two, 738)), resource);

  // "x.RES" keeps its suffix and finds no such resource.
  EXPECT_EQ(device("three", "dlg.RES", &messages), DB_HANDLE_ERROR);
  EXPECT_NE(std::string::npos, messages.find("Did not find device <dlg.RES>")) << messages;
  EXPECT_NE(std::string::npos, messages.find("_ui_mgr_create_device: _ui_mgr_parse_resource_file FAILED")) << messages;

  // A second device of a name fails and changes nothing.
  const DBHandle instances = _ui_mgr_get_instance_db();
  // The count is taken after one and two exist, so the check below does not depend on how many
  // there are. It would notice a half made device left behind by the refused name.
  const int before = db_num_subkeys(instances);
  EXPECT_EQ(device("one", "dlg", &messages), DB_HANDLE_ERROR);
  EXPECT_NE(std::string::npos, messages.find("_ui_mgr_create_device: Non unique device name <one>")) << messages;
  EXPECT_EQ(db_num_subkeys(instances), before);
  EXPECT_EQ(_ui_krn_device_by_name("one"), one);
  EXPECT_EQ(db_num_subkeys(resources), 1);

  // Destroying one device keeps the resource for the other.
  ASSERT_EQ(_ui_krn_destroy_tree(one), 0);
  // The resource outlives the first destroyed device, and two's components can still be found by
  // name. The name lookup must therefore drop only the entries of the destroyed device, although
  // both devices use the same component names.
  EXPECT_EQ(db_num_subkeys(resources), 1);
  EXPECT_EQ(_ui_mgr_find_component("two", "ok"), db_subkey_by_name(two, "ok"));
}

// The toolkit's close takes the resources read with the devices: their
// layout grids live outside the database, which would drop only the
// pointers to them.
TEST_F(ResDevices, TheToolkitsEndTakesTheResourcesReadAndTheirGrids) {
  std::string messages;
  // Two devices on one resource make sure that closing copes with a shared resource. The grid in
  // dlg.res is what makes the order matter, since it can only be freed while a key still points at
  // it.
  ASSERT_NE(device("one", "dlg.res", &messages), DB_HANDLE_ERROR) << messages;
  ASSERT_NE(device("two", "dlg", &messages), DB_HANDLE_ERROR) << messages;
  ASSERT_EQ(db_num_subkeys(_ui_mgr_get_resource_db()), 1);
  messages = uir_stderr_of([] { EXPECT_EQ(_ui_mgr_destroy_everything(), 0); });
  EXPECT_EQ(db_num_subkeys(_ui_mgr_get_instance_db()), 0) << messages;
  EXPECT_EQ(db_num_subkeys(_ui_mgr_get_resource_db()), 0) << messages;
}

// What the image layer was asked to load: "load name@path" or "alpha name@path".
std::vector<std::string> g_rb_images;
// Logs the request before deciding the result, so the failing image appears in the log as well.
// Only missing.png fails, which lets a test see whether loading goes on afterwards.
int rb_image_load(const char* name, int path) {
  g_rb_images.push_back(std::string("load ") + name + "@" + std::to_string(path));
  return std::strcmp(name, "missing.png") == 0 ? -1 : 0;
}
// Logged with another word than a load, because a Table's symbol images are asked for their alpha
// and not loaded. The expected log can then tell the two calls apart.
int rb_image_has_alpha(const char* name, int path) {
  g_rb_images.push_back(std::string("alpha ") + name + "@" + std::to_string(path));
  return 1;
}

class ResImages : public ResDevices {
 protected:
  void SetUp() override {
    ResDevices::SetUp();
    g_rb_images.clear();
    // The table starts zeroed and only the two image entries are set, so the tests of this fixture
    // must not reach other entries of it. The replaced table is put back before the base TearDown
    // runs.
    ui_styles_upcalls rows{};
    rows._ui_image_load = rb_image_load;
    rows._ui_image_has_alpha = rb_image_has_alpha;
    saved_images_ = ui_styles_upcalls_install(rows);
  }
  void TearDown() override {
    ui_styles_upcalls_install(saved_images_);
    ResDevices::TearDown();
  }
  // Reading the log also empties it, so each comparison covers only what was asked for since the
  // last one. Calling it twice in a row gives "" the second time.
  static std::string images() {
    std::string out;
    for (const std::string& line : g_rb_images) out += line + "\n";
    g_rb_images.clear();
    return out;
  }
  ui_styles_upcalls saved_images_{};
};

// The text gives a component of nearly each class that can name an image, with empty names mixed
// in. The test then compares the exact order of requests when the device is made, when it is
// walked again, and when a second device is copied.
TEST_F(ResImages, ADeviceFromTextPreloadsTheImagesItsComponentsName) {
  const std::string text =
      "(Dialog pics (Components (PushButton b) (CheckButton k) (List l) (Table t) (Tree r) (Slider s) (Tab tb l1 l2))"
      " (Resources (b.Bitmap \"b.png\") (k.Selected_image \"on.png\") (k.Unselected_image \"missing.png\")"
      " (l.Images \"one.png\" \"\" \"two.png\") (t.SymbolImages \"\" \"sym.png\")"
      " (r.TreeNodeTypeExpandedImages \"open.png\") (r.TreeNodeTypeCollapsedImages \"\" \"shut.png\")))" +
      rb_layout("l1", "(Label z)", "(.Bitmap \"l1.png\")") + rb_layout("l2", "(Label y)");
  DBHandle made = DB_HANDLE_ERROR;
  std::string messages = uir_stderr_of([&] { made = _ui_mgr_create_device_from_string("p", "pics", text.c_str(), 1); });
  ASSERT_NE(made, DB_HANDLE_ERROR) << messages;
  // Pre-order, each component's attributes in a fixed order; empty names and entries are no images; a
  // failed load does not stop the others; the Tab's item images come from its layouts' bitmaps.
  const std::string preloaded =
      "load b.png@1\nload on.png@1\nload missing.png@1\nload one.png@1\nload two.png@1\nalpha sym.png@1\n"
      "load open.png@1\nload shut.png@1\nload l1.png@1\nload l1.png@1\n";
  // l1.png appears twice because two components name it: the Tab, whose ItemImage list was filled
  // from its layouts, and then the layout l1 through its own Bitmap. missing.png fails, yet the
  // five components after the CheckButton are still visited.
  EXPECT_EQ(images(), preloaded);
  // The message comes from the Slider. rb_fx_setup gives that class an Images attribute that is a
  // number, so the walk meets a type it cannot read names from, reports it and goes on to the Tab.
  EXPECT_NE(std::string::npos, messages.find("_ui_mgr_preload_comp_images: attribute Images has unknown type"))
      << messages;
  EXPECT_EQ(messages.find("db_retrieve_value_and_info"), std::string::npos) << messages;
  // Walked without a path, the device's components take their resource's.
  DBHandle stop = DB_HANDLE_ERROR;
  messages = uir_stderr_of(
      [&] { EXPECT_EQ(_ui_mgr_descend_database(made, &stop, nullptr, _ui_mgr_preload_comp_images, nullptr), 0); });
  // The log equals the first one, including the "@1", although the walk was given a null path. The
  // search path number was found through the resource, as the comment above says.
  EXPECT_EQ(images(), preloaded);
  // A second device copies the loaded resource: nothing is read, nothing preloaded again.
  messages = uir_stderr_of([&] { made = _ui_mgr_create_device_from_string("q", "pics", text.c_str(), 1); });
  ASSERT_NE(made, DB_HANDLE_ERROR) << messages;
  // An empty log with a valid device shows that preloading belongs to building the resource and
  // not to making the device.
  EXPECT_EQ(images(), "");
  // A device made from a file preloads nothing.
  ASSERT_NE(device("d", "dlg", &messages), DB_HANDLE_ERROR) << messages;
  EXPECT_EQ(images(), "");
}

TEST_F(ResImages, APlaceholderPreloadedForAResourceBringsItsImagesWhenAsked) {
  dir_.write("app/text/resource/isec.res",
             rb_layout("plain", "(PushButton a)", "(a.Bitmap \"a.png\")") +
                 rb_layout("pics", "(PushButton b) (List l)", "(b.Bitmap \"b.png\") (l.Images \"\" \"l.png\")"));
  // The rows share one database and must run in this order. The first brings in plain without
  // images, so the later row that asks for plain with images finds it loaded and requests nothing:
  // a.png is never asked for. Only the second row, where pics is new, produces requests.
  struct {
    const char* file;
    const char* layout;
    int images;
    int result;
    const char* loaded;  // what the image layer was asked for
  } const cases[] = {
      {"isec", "plain", 0, 0, ""},
      {"isec.res", "pics", 1, 0, "load b.png@1\nload l.png@1\n"},
      // Loaded already, or the resource's own file: nothing more.
      {"isec", "pics", 1, 0, ""},
      {"isec", "plain", 1, 0, ""},
      {".", "pics", 1, 0, ""},
      {"nofile", "x", 1, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.layout + " " + std::to_string(c.images));
    int result = 0;
    const std::string messages =
        uir_stderr_of([&] { result = _ui_mgr_preload_pholder(c.file, c.layout, 1, c.images); });
    EXPECT_EQ(result, c.result) << messages;
    EXPECT_EQ(images(), c.loaded);
    // A section can be found afterwards only if the call succeeded and named another file. The
    // file "." means the resource's own file, so that row returns 0 but leaves nothing under that
    // name in the placeholder database.
    EXPECT_EQ(_ui_mgr_find_pholder_resource(c.file, c.layout) != DB_HANDLE_ERROR, c.result == 0 && c.file[0] != '.');
  }
}

TEST_F(ResDevices, ADeviceFromTextAndTheLoadOrder) {
  std::string messages;
  DBHandle made = DB_HANDLE_ERROR;
  messages = uir_stderr_of([&] {
    // The text is passed in directly, so no file named inline.res has to exist. The suffix is
    // dropped for the key, and the resource is found below as "inline".
    made = _ui_mgr_create_device_from_string("s", "inline.res", "(Dialog inline (Components (PushButton p)) (Resources))", 0);
  });
  ASSERT_NE(made, DB_HANDLE_ERROR) << messages;
  EXPECT_EQ(db_subkey_by_name(made, "p"), _ui_mgr_find_component("s", "p"));
  EXPECT_NE(db_subkey_by_name(_ui_mgr_get_resource_db(), "inline"), DB_HANDLE_ERROR);
  // A text that does not parse leaves no resource and no device.
  messages = uir_stderr_of([&] {
    // Nonsense is no class, so the text is refused. The two lookups below check both sides: no
    // resource key named broken, and no device bad in the global name table, so that both names
    // stay free.
    made = _ui_mgr_create_device_from_string("bad", "broken", "(Dialog broken (Components (Nonsense x)) (Resources))", 0);
  });
  EXPECT_EQ(made, DB_HANDLE_ERROR);
  EXPECT_EQ(db_subkey_by_name(_ui_mgr_get_resource_db(), "broken"), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_global_device_hash_find("bad"), DB_HANDLE_ERROR);
  // A file that is not on the path is reported.
  messages = uir_stderr_of([&] { made = _ui_mgr_create_device_fresh("none", "absent", 1); });
  EXPECT_EQ(made, DB_HANDLE_ERROR);
  EXPECT_NE(std::string::npos, messages.find("Could not open resource file 'absent'")) << messages;
  // The global operation reaches the manager once it has started.
  EXPECT_EQ(uig_destroy_dialog_resource("inline"), 0);
  EXPECT_EQ(db_subkey_by_name(_ui_mgr_get_resource_db(), "inline"), DB_HANDLE_ERROR);
}

// The kernel's face of the databases answers from the manager.
TEST_F(ResDevices, TheKernelFindsDevicesTheirNamesAndResources) {
  // With no device at all the answer is the error handle together with a message. This has to come
  // before the device is made, as the fixture itself creates none.
  std::string err = uir_stderr_of([] { EXPECT_EQ(_ui_krn_first_device(), DB_HANDLE_ERROR); });
  EXPECT_NE(err.find("_ui_krn_first_device - could not find any UI devices"), std::string::npos) << err;
  DBHandle made = DB_HANDLE_ERROR;
  err = uir_stderr_of([&] {
    made = _ui_mgr_create_device_from_string("s", "inline.res", "(Dialog inline (Components (PushButton p)) (Resources))", 0);
  });
  ASSERT_NE(made, DB_HANDLE_ERROR) << err;
  DBHandle* list = nullptr;
  // The call allocates the list and returns its length. The caller gives it back through
  // _ui_krn_free_device_list, which takes the address so that it can also null the pointer. With a
  // null argument only the count is returned.
  EXPECT_EQ(_ui_krn_get_devices(&list), 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], made);
  _ui_krn_free_device_list(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(_ui_krn_get_devices(nullptr), 1);
  EXPECT_EQ(_ui_krn_first_device(), made);

  const DBHandle p = _ui_mgr_find_component("s", "p");
  // The buffer is filled with x first, so the comparison proves that the name and its terminator
  // were both written. With a buffer the result is that buffer; with none the name is still
  // returned from elsewhere.
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(_ui_krn_get_device_name(p, buffer, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "s");
  EXPECT_STREQ(_ui_krn_get_device_name(p, nullptr, 0), "s");
  char one[1] = {'x'};
  // A one byte buffer has room only for the terminator, so the name "s" is cut to "". The text is
  // ended inside the given size even when nothing of the name fits.
  EXPECT_STREQ(_ui_krn_get_device_name(p, one, sizeof one), "") << "cut to the buffer";
  err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_get_device_name(DB_HANDLE_ERROR, buffer, sizeof buffer), nullptr); });
  EXPECT_NE(err.find("_ui_krn_get_device_name - failed to get device for component"), std::string::npos) << err;

  const DBHandle resource = db_subkey_by_name(_ui_mgr_get_resource_db(), "inline");
  ASSERT_NE(resource, DB_HANDLE_ERROR);
  // Asked for the component p, the call returns the resource of the whole dialog and not the key
  // of p inside it. The ancestor lookup below differs: it starts from a resource key and climbs.
  EXPECT_EQ(_ui_krn_get_resource(p), resource);
  err = uir_stderr_of([] { EXPECT_EQ(_ui_krn_get_resource(DB_HANDLE_ERROR), DB_HANDLE_ERROR); });
  EXPECT_NE(err.find("_ui_krn_get_resource: Invalid instance handle argument"), std::string::npos) << err;
  EXPECT_EQ(_ui_krn_get_resource_ancestor(db_subkey_by_name(resource, "p")), resource);
  EXPECT_EQ(_ui_krn_get_resource_ancestor(resource), resource);
  EXPECT_EQ(_ui_krn_get_resource_ancestor(p), DB_HANDLE_ERROR) << "an instance lies outside the resources";

  // The number is stored on the device but asked for through its component p, so the lookup has to
  // go up to the device. An invalid handle gives 0 instead of an error value.
  ASSERT_EQ(_ui_attr_modify_int(made, 745, rb_word(3)), 0);
  EXPECT_EQ(_ui_krn_get_res_search_id(p), 3);
  uir_stderr_of([] { EXPECT_EQ(_ui_krn_get_res_search_id(DB_HANDLE_ERROR), 0); });
  // A device without PHolders is a success with nothing to do. Only a handle that cannot be
  // traversed gives -1 and a message.
  EXPECT_EQ(_ui_krn_fixup_pholders(made), 0);
  err = uir_stderr_of([] { EXPECT_EQ(_ui_krn_fixup_pholders(DB_HANDLE_ERROR), -1); });
  EXPECT_NE(err.find("_ui_mgr_fixup_pholders: failed to traverse instance DB for PHolders"), std::string::npos)
      << err;
}

// ---- Suffixed copies and naming ---------------------------------------------------

TEST_F(ResBuild, ASuffixedCopyRenamesWhatItRefersTo) {
  std::string messages;
  DBHandle host = DB_HANDLE_ERROR;
  messages = uir_stderr_of([&] {
    // The layout l carries all three kinds of reference that a renamed copy must follow: a
    // cascade's menu, a menu list and a grid. The layout spare is not used by any component of the
    // dialog.
    host = _ui_mgr_create_device_from_string(
        "host", "dlg",
        (std::string("(Dialog dlg (Components (SubLayout l)) (Resources))") +
            rb_layout("l", "(PushButton ok) (CascadeButton c m) (Menu m)", "(.Layout (Grid (Rows 1) (Cols 1 1) ok c))") +
            rb_pane("m") + "(Layout spare (Components) (Resources))")
            .c_str(),
        0);
  });
  ASSERT_NE(host, DB_HANDLE_ERROR) << messages;
  const DBHandle resource = db_subkey_by_name(_ui_mgr_get_resource_db(), "dlg");
  const DBHandle l = db_subkey_by_name(resource, "l");
  DBHandle copy = DB_HANDLE_ERROR;
  // Copies the layout l from the resource into the device host, adding '_' and "2" to the names.
  // The original l was already copied with the device, so without the suffix the names would
  // clash.
  messages = uir_stderr_of([&] { copy = _ui_mgr_copy_sub_tree(host, '_', "2", l); });
  ASSERT_NE(copy, DB_HANDLE_ERROR) << messages;
  std::string out;
  rb_dump(copy, 0, &out);
  // The references change together with the names: ok turns into ok_2 in the grid as well as in
  // the key. The pane m_2 is missing from this dump because it was placed under the device and not
  // inside the copied layout.
  EXPECT_EQ("l_2:Layout _MenuNames=[m_2] Layout={#0 1x2: ok_2 c_2}\n  ok_2:PushButton\n  c_2:CascadeButton PopupMenu=\"m_2\"\n",
            out);
  // The pane both refer to, once, with its own suffixed tree.
  const DBHandle pane = db_subkey_by_name(host, "m_2");
  ASSERT_NE(pane, DB_HANDLE_ERROR) << messages;
  EXPECT_NE(db_subkey_by_name(pane, "i_m_2"), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_mgr_find_component("host", "i_m_2"), db_subkey_by_name(pane, "i_m_2"));
  // The suffix exists only in the device. The pane's resource is still the plain m, so values and
  // identifiers that come from the resource are found under the original name.
  EXPECT_EQ(_ui_mgr_get_resource(pane), db_subkey_by_name(resource, "m"));
  // A second copy's pane of that name is the one already made.
  int created = -1;
  // created starts at -1, so the 0 below was written by the call. It tells the caller that the
  // returned pane already existed and must not be treated as newly made.
  EXPECT_EQ(_ui_mgr_create_sub_tree(host, '_', "2", db_subkey_by_name(resource, "m"), 0, nullptr, &created), pane);
  EXPECT_EQ(created, 0);
  // Without a suffix a new pane goes on the caller's list, newest first.
  std::vector<DBHandle> made;
  EXPECT_EQ(_ui_mgr_create_menus(db_subkey_by_name(host, "l"), l, '_', "", &made), 0);
  EXPECT_EQ(made.size(), 0u);  // the device's own m was copied with it
  // Both lookups print the menu's name and the device's name, and return the error handle. The
  // instance version names the device host, while the resource version names the dialog dlg.
  messages = uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_find_menu(host, "nothing"), DB_HANDLE_ERROR); });
  EXPECT_NE(std::string::npos, messages.find("_ui_mgr_find_menu - error finding menu: nothing, in device: host"))
      << messages;
  messages = uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_find_menu_resource(resource, l, "nothing"), DB_HANDLE_ERROR); });
  EXPECT_NE(std::string::npos, messages.find("_ui_mgr_find_menu_resource - error finding menu: nothing, in device: dlg"))
      << messages;
  // Without a dialog handle the search still succeeds, so the dialog can be found starting from
  // the layout that was passed along with it.
  EXPECT_EQ(_ui_mgr_find_menu_resource(DB_HANDLE_ERROR, l, "m"), db_subkey_by_name(resource, "m"));
  EXPECT_EQ(_ui_mgr_is_menu_or_unclassed(pane), 1);
  EXPECT_EQ(_ui_mgr_is_menu_or_unclassed(copy), 0);
  // The database's top key has no class and is answered like a menu pane. The call therefore does
  // not prove that a key is a pane, only that it is not a component of another class.
  EXPECT_EQ(_ui_mgr_is_menu_or_unclassed(_ui_mgr_get_resource_db()), 1);
}

TEST_F(ResBuild, NamesTakeTheirCopysPrefixOrSuffix) {
  std::string messages;
  DBHandle host = DB_HANDLE_ERROR;
  messages = uir_stderr_of([&] {
    // The dialog holds both ok and A.ok on purpose. The conditional prefix may only be applied
    // when the prefixed name exists in the device, and this pair is what makes that condition true
    // in one of the checks.
    host = _ui_mgr_create_device_from_string(
        "host", "dlg",
        (std::string("(Dialog dlg (Components (PushButton ok) (PushButton A.ok) (CascadeButton c) (Tab t l1) (Menu File)) (Resources"
        " (c.PopupMenu \"\") (.Layout (Grid (Rows 1) (Cols 1) ok))))") +
            rb_layout("l1", "(Label x)") + rb_pane("File"))
            .c_str(),
        0);
  });
  ASSERT_NE(host, DB_HANDLE_ERROR) << messages;
  const DBHandle c = db_subkey_by_name(host, "c");
  ASSERT_EQ(db_modify_value_by_name(c, 431, "File", 0), 1);
  EXPECT_EQ(add_suffix_to_submenu_name(c, '_', "2", DB_HANDLE_ERROR), 0);
  EXPECT_EQ(rb_value_text(c, 431), "\"File_2\"");
  // The cascade's other reference was empty and stays empty. Adding a suffix to it would give
  // "_2", the name of a menu that does not exist.
  EXPECT_EQ(rb_value_text(c, 207), "\"\"");
  // Only when the prefixed name is a component of the device, unless always.
  EXPECT_EQ(_ui_mgr_prefix_name(c, 431, '.', "A", 0), 0);
  // There is no component A.File_2, so the conditional form leaves the name alone and still
  // returns 0. The result alone does not tell the caller whether anything changed. The next call
  // passes 1 and applies the prefix regardless.
  EXPECT_EQ(rb_value_text(c, 431), "\"File_2\"");
  EXPECT_EQ(_ui_mgr_prefix_name(c, 431, '.', "A", 1), 0);
  EXPECT_EQ(rb_value_text(c, 431), "\"A.File_2\"");
  ASSERT_EQ(db_modify_value_by_name(c, 431, "ok", 0), 1);
  EXPECT_EQ(_ui_mgr_prefix_name(c, 431, '.', "A", 0), 0);
  EXPECT_EQ(rb_value_text(c, 431), "\"A.ok\"");
  // A copy's grid and menu names under the prefix A.
  EXPECT_EQ(_ui_mgr_prefix_grid_names(host, '.', "A"), 0);
  // Unlike the conditional single name above, the list is prefixed although the device has no
  // component A.File. These list calls are for names in a copy whose components receive the prefix
  // as well.
  EXPECT_EQ(_ui_mgr_prefix_names(host, 208, '.', "A"), 0);
  EXPECT_EQ(rb_value_text(host, 752), "{#0 1x1: A.ok}");
  EXPECT_EQ(rb_value_text(host, 208), "[A.File]");
  const DBHandle t = db_subkey_by_name(host, "t");
  EXPECT_EQ(add_suffix_to_tab_names(t, '-', "x", DB_HANDLE_ERROR), 0);
  EXPECT_EQ(rb_value_text(t, 67), "[l1-x]");
  // An empty suffix is a success that changes nothing. In particular the separator is not added
  // alone, so the name does not turn into "A.File-".
  EXPECT_EQ(add_suffix_to_menu_names(host, '-', "", DB_HANDLE_ERROR), 0);
  EXPECT_EQ(rb_value_text(host, 208), "[A.File]");
}

// ---- Translations of stored texts, pseudo-translations and text origins ----------

TEST_F(ResDevices, StoredTextsAreTranslatedInPlace) {
  // The first two entries share the source text Same and differ only in their keys. Telling Erste
  // from Zweite therefore requires the right element name, and a match on the text alone could not
  // pass.
  dir_.write("app/text/resource/german/lists.txt",
             "# [1] c.Labels.n1\nSame\nErste\n\n# [2] c.Labels.n2\nSame\nZweite\n\n# [3] ok.Label\nOK\nGut\n");
  std::string messages = uir_stderr_of([] { ASSERT_EQ(_ui_trans_init("lists", nullptr), 0); });
  const DBHandle c = db_add_subkey(DB_ROOT_KEY, "c", DB_STORAGE_PLAIN);
  const char* names[] = {"n1", "n2"};
  // The Names array supplies the last part of an element's key. For attribute 68, dumped as
  // Labels, index 1 selects n2, the key is c.Labels.n2 and the result is Zweite.
  ASSERT_NE(db_add_value(c, 67, DB_TYPE_ASCII_ARRAY, names, 2), DB_HANDLE_ERROR);
  const struct {
    const char* component;
    // Index -1 marks a single value and not an array element, so the key has no element part:
    // ok.Label.
    int id, index;
    std::u16string text;
    int replaced;
    const char* want;
  } cases[] = {
      {"ok", 2, -1, u"OK", 1, "Gut"},
      {"c", 68, 1, u"Same", 1, "Zweite"},  // the element named by the component's Names
      {"c", 68, 0, u"Same", 1, "Erste"},
      {"x", 2, -1, u"\rABCD", 0, "\rABCD"},  // not a reference: looked up, not found
      {"x", 2, -1, u"\r0000abcd", 1, "Catalogue"},
      {"x", 2, -1, u"\r0000abce", 0, "\r0000abce"},
      {"x", 2, -1, u"Unknown", 0, "Unknown"},
  };
  for (const auto& k : cases) {
    std::u16string text = k.text;
    // replaced starts at -1, so both 0 and 1 must come from the call. A return carriage followed
    // by eight hexadecimal digits is a catalogue reference; 0000abcd is known and 0000abce is not,
    // and the unknown one keeps its raw text.
    int replaced = -1;
    messages = uir_stderr_of([&] { replaced = _ui_trans_db_text(k.component, k.id, c, k.index, &text); });
    EXPECT_EQ(replaced, k.replaced) << k.want << "\n" << messages;
    EXPECT_EQ(uir_n(text), k.want) << messages;
  }
  // An element without a name array is keyed by its index, after a message.
  std::u16string text = u"Same";
  // Without a component key there is no Names array to take the element's name from. The call goes
  // on with the index in the key after printing the message, so this is a warning and not a
  // refusal.
  messages = uir_stderr_of([&] { _ui_trans_db_text("c", 68, DB_HANDLE_ERROR, 1, &text); });
  EXPECT_NE(std::string::npos, messages.find("trans_get_array_item_name_for_compiled: No name array found for this "
                                             "attribute. Using array index instead. (Attr = Labels [68])"))
      << messages;
  // This key was added directly under the database root, where the fixture's cleanup does not
  // look, so the test removes it itself. The translations opened at the top are closed after it.
  db_del_key(c);
  EXPECT_EQ(_ui_trans_close(), 0);
}

TEST_F(ResDevices, PseudoTranslationsAndLabelIdentifiersReplaceTexts) {
  // The run mode outlives the build, so it is set back right afterwards and before the first
  // assertion that could leave the test. Otherwise the texts of the following tests would be
  // replaced too.
  ASSERT_EQ(set_run_mode(744), 0);
  std::string messages;
  const DBHandle pseudo = build("(Dialog p (Components (PushButton ok)) (Resources (ok.Label \"Open\")))", &messages);
  set_run_mode(0);
  ASSERT_NE(pseudo, DB_HANDLE_ERROR) << messages;
  // The expected text is computed with the toolkit's own function instead of being written out.
  // The buffer has 16 characters and the same number is passed as its size, which leaves room for
  // the text to grow from the four of "Open".
  std::u16string want(16, u'\0');
  msg_pseudo_translate(want.data(), u"Open", 16);
  EXPECT_EQ(rb_value_text(db_subkey_by_name(pseudo, "ok"), 2), "'" + uir_n(want.c_str()) + "'");
  // Guards the comparison above: if the pseudo translation returned its input, both sides would be
  // a plain "Open" and the test would prove nothing.
  EXPECT_NE(want.c_str(), std::u16string(u"Open"));
  clear_resources();
  // The message-id display puts each label's identifier in its help text.
  dir_.write("app/text/resource/german/t.txt",
             "# [1] l.Labels.a\n&First\nErste\n\n# [2] l.Labels.b\nSecond...\nZweite\n");
  // The display setting is cached, so changing the option has no effect until the reset on the
  // next line. The fixture's TearDown resets it again for the tests that follow.
  g_rb_options["UI_MSGID_DISPLAY"] = "named";
  _ui_trans_msgid_reset();
  const DBHandle shown = build("(Dialog q (Components (List l)) (Resources (l.Names \"a\" \"b\") (l.Labels \"&First\" "
                               "\"Second...\")))",
                               &messages);
  ASSERT_NE(shown, DB_HANDLE_ERROR) << messages;
  // The identifiers go to attribute 41, dumped as ItemHelpText, one per list element. The source
  // text is shown without its decoration: "&First" gives First and "Second..." gives Second. The
  // leading t is the file from build()'s context.
  EXPECT_EQ(rb_value_text(db_subkey_by_name(shown, "l"), 41), "['[t::l.Labels.a = 'First']','[t::l.Labels.b = 'Second']']");
}

TEST_F(ResDevices, TheReloadSwitchReadsUnusedResourcesAgain) {
  // In this test the value "0" is what turns the reloading on. The search path was already set up
  // by the fixture, so it is reset and created again for the option to take effect.
  g_rb_options["UI_RELOAD_RESOURCES"] = "0";
  _ui_search_path_reset();
  const std::string app = dir_.file("app");
  const char* folders[] = {app.c_str()};
  ASSERT_EQ(_ui_search_path_init(), 0);
  ASSERT_EQ(_ui_create_search_path(1, folders), 1);
  std::string messages;
  const DBHandle one = device("one", "dlg", &messages);
  ASSERT_NE(one, DB_HANDLE_ERROR) << messages;
  const DBHandle first = db_first_subkey(_ui_mgr_get_resource_db());
  // With reloading on, a second device asks for the dialog to be read again, but one still uses
  // it. The message reports this, the old resource is kept, and the device is made from it all the
  // same.
  EXPECT_NE(device("two", "dlg", &messages), DB_HANDLE_ERROR);
  EXPECT_NE(std::string::npos, messages.find("Error reloading resource <dlg>, dialog exists")) << messages;
  EXPECT_EQ(db_first_subkey(_ui_mgr_get_resource_db()), first);
  // Both devices have to go before the resource counts as unused. The next device then prints the
  // "Did not find" message, which shows that the file was really read again.
  ASSERT_EQ(_ui_krn_destroy_tree(db_subkey_by_name(_ui_mgr_get_instance_db(), "two")), 0);
  ASSERT_EQ(_ui_krn_destroy_tree(one), 0);
  // Nothing uses it now: read from the file again.
  EXPECT_NE(device("three", "dlg", &messages), DB_HANDLE_ERROR);
  EXPECT_NE(std::string::npos, messages.find("Did not find device <dlg>")) << messages;
  EXPECT_EQ(db_num_subkeys(_ui_mgr_get_resource_db()), 1);
}

// ---- Placeholders -------------------------------------------------------------------

std::string rb_holder(const char* name, const char* file, const char* layout) {
  return std::string("(") + name + ".FileName \"" + file + "\") (" + name + ".ResName \"" + layout + "\")";
}

// The host dialog covers the outcomes side by side: items comes from another file, own from the
// dialog's own file through ".", and gone names a file that does not exist.
TEST_F(ResDevices, PHoldersAreReplacedByLayoutsOfOtherFiles) {
  dir_.write("app/text/resource/host.res",
             "(Dialog host (Components (PushButton before) (PHolder items) (PushButton after) (PHolder own)"
             " (PHolder gone)) (Resources " + rb_holder("items", "sec", "items") + rb_holder("gone", "nofile", "x") +
             rb_holder("own", ".", "mine") + " (.Layout (Grid (Rows 1) (Cols 1 1 1) before items after))))"
             "(Layout mine (Components (Label z)) (Resources))");
  dir_.write("app/text/resource/sec.res",
             rb_layout("items", "(PushButton a) (CascadeButton c m)", "(.Layout (Grid (Rows 1) (Cols 1 1) a c))") +
                 rb_pane("m"));
  std::string messages;
  const DBHandle h = device("h", "host", &messages);
  ASSERT_NE(h, DB_HANDLE_ERROR) << messages;
  // One PHolder that cannot be resolved is reported but does not make the device fail. It stays in
  // the tree as a PHolder, and the others are still replaced.
  EXPECT_NE(std::string::npos, messages.find("Failed to resolve placeholder 'gone', with 'x'")) << messages;
  std::string out;
  rb_dump(h, 0, &out);
  // The copied layout stands between before and after, where its PHolder was, and takes the
  // PHolder's name. The host's grid refers to it by that name and so still fits. The pane m of the
  // other file ends up under the device, last in order.
  EXPECT_EQ("h:Dialog Layout={#0 1x3: before items after} _ResSearchId=1\n  before:PushButton\n"
            "  items:Layout Layout={#0 1x2: a c}\n    a:PushButton\n    c:CascadeButton PopupMenu=\"m\"\n"
            "  after:PushButton\n  own:Layout\n    z:Label\n  gone:PHolder\n  m:MenuPane\n    i_m:PushButton\n",
            out);
  EXPECT_EQ(_ui_mgr_find_component("h", "a"), db_subkey_by_name(db_subkey_by_name(h, "items"), "a"));
  // The file name is matched without regard to case. An empty file name finds a layout in
  // whichever section group holds it, and an empty layout name gives the key of the group itself.
  const DBHandle section = _ui_mgr_find_pholder_resource("SEC", "items");
  ASSERT_NE(section, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_mgr_find_pholder_resource("", "m"), db_subkey_by_name(_ui_mgr_find_pholder_resource("sec", ""), "m"));
  // A second dialog takes the loaded section without reading the file again.
  const DBHandle h2 = device("h2", "host", &messages);
  ASSERT_NE(h2, DB_HANDLE_ERROR) << messages;
  // No message mentions sec.res, and the section handle is the same as before. The second dialog
  // was therefore filled from the section already in memory.
  EXPECT_EQ(messages.find("sec.res"), std::string::npos) << messages;
  EXPECT_EQ(_ui_mgr_find_pholder_resource("sec", "items"), section);
  EXPECT_NE(db_subkey_by_name(db_subkey_by_name(h2, "items"), "c"), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_mgr_destroy_pholder_resource("sec", ""), 0);
  EXPECT_EQ(_ui_mgr_find_pholder_resource("sec", "items"), DB_HANDLE_ERROR);
  messages = uir_stderr_of([] { EXPECT_EQ(_ui_mgr_destroy_pholder_resource("sec", "items"), -1); });
  EXPECT_NE(std::string::npos, messages.find("_ui_mgr_destroy_pholder_resource: Unable to find ph resource key 'items'"))
      << messages;
}

// A reference to a container the file lacks leaves no key; the PHolder the link demanded beside it
// takes the loaded container in that same place.
TEST_F(ResDevices, APHolderFillsTheContainerWhereTheMissingReferenceStood) {
  dir_.write("app/text/resource/tools.res",
             "(Dialog tools (Components (SubLayout box)) (Resources))"
             "(Layout box (Components (PushButton first) (SubToolBar bar) (PHolder bar) (PushButton last))"
             " (Resources " + rb_holder("bar", "bars", "bar") + "))");
  dir_.write("app/text/resource/bars.res", "(ToolBar bar (Components (PushButton t)) (Resources (t.Label \"T\")))");
  std::string messages;
  // The layout box names a tool bar that its file does not define, next to a PHolder of the same
  // name. The dump below has to show the loaded bar between first and last, since a tool bar
  // appended at the end would change the layout.
  const DBHandle d = device("d", "tools", &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  std::string out;
  rb_dump(d, 0, &out);
  EXPECT_EQ("d:Dialog _ResSearchId=1\n  box:Layout\n    first:PushButton\n    bar:ToolBar\n      t:PushButton Label='T'\n"
            "    last:PushButton\n",
            out);
  std::string resource;
  rb_dump(db_subkey_by_name(_ui_mgr_get_resource_db(), "tools"), 0, &resource);
  // ".ph." marks the stubs that linking adds to the parsed text. One of them showing up as a key
  // would mean that a reference without a container had been built as if it were a component.
  EXPECT_EQ(resource.find(".ph."), std::string::npos) << resource;
}

TEST_F(ResDevices, APHolderMadeInADeviceIsReplacedByItsLayout) {
  dir_.write("app/text/resource/plain.res", "(Dialog plain (Components (PushButton first)) (Resources))");
  dir_.write("app/text/resource/sec.res", rb_layout("items", "(PushButton a)"));
  std::string messages;
  const DBHandle d = device("d", "plain", &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  DBHandle made = DB_HANDLE_ERROR;
  // After the class come pairs of attribute number and value, ended by 0. 263 is the FileName and
  // 264 the ResName. The handle returned is already that of the layout, so the caller never holds
  // the key of the replaced PHolder.
  messages = uir_stderr_of([&] { made = _ui_krn_add_component(d, "items", "PHolder", 263, "sec", 264, "items", 0); });
  ASSERT_NE(made, DB_HANDLE_ERROR) << messages;
  EXPECT_EQ(made, _ui_mgr_find_component("d", "items")) << messages;
  EXPECT_STREQ(_ui_krn_get_type_name(made), "Layout");
  EXPECT_EQ(_ui_mgr_find_component("d", "a"), db_subkey_by_name(made, "a"));
  // One that cannot be resolved stays a PHolder.
  messages = uir_stderr_of([&] { made = _ui_krn_add_component(d, "gone", "PHolder", 263, "nofile", 264, "x", 0); });
  ASSERT_NE(made, DB_HANDLE_ERROR) << messages;
  // The failed case still returns a valid component. A caller that wants to know whether the
  // layout was loaded has to look at the class, as here, and not at the handle.
  EXPECT_STREQ(_ui_krn_get_type_name(made), "PHolder");
}

TEST_F(ResDevices, APHolderATabListsGoesUnderTheTabAndGivesItsLabel) {
  dir_.write("app/text/resource/tabs.res",
             "(Dialog tabs (Components (Tab t holder) (PHolder holder)) (Resources " +
                 rb_holder("holder", "tsec", "page") + "))");
  dir_.write("app/text/resource/tsec.res",
             rb_layout("page", "(Label z)", "(.Label \"Page\") (.Bitmap \"p.png\")"));
  std::string messages;
  // When the Tab is linked its page is still a PHolder without a label. The Labels and ItemImage
  // entries can therefore be filled only after the layout page has been loaded from the other
  // file.
  const DBHandle d = device("d", "tabs", &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  std::string out;
  rb_dump(d, 0, &out);
  // The loaded layout takes the name holder, which is the name in the Tab's Names list. Had it
  // kept its own name page, the list entry would no longer lead to it.
  EXPECT_EQ("d:Dialog _ResSearchId=1\n  t:Tab Names=[holder] Labels=['Page'] ItemImage=[p.png] ItemHelpText=['']\n"
            "    holder:Layout Label='Page' Bitmap=\"p.png\"\n      z:Label\n",
            out)
      << messages;
}

TEST_F(ResDevices, ADottedPHolderNameGivesTheCopyItsPrefix) {
  dir_.write("app/text/resource/pre.res", "(Dialog pre (Components (PHolder holder)) (Resources))");
  dir_.write("app/text/resource/psec.res",
             rb_layout("items", "(PushButton a)", "(.Layout (Grid (Rows 1) (Cols 1) a))"));
  std::string messages;
  // The PHolder in pre.res names no file, so it survives the making of the device. The test can
  // then rename it and set its names by hand before asking for the replacement.
  const DBHandle d = device("d", "pre", &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  // A PHolder without its names stays; named as a scrolled copy's would be, it resolves.
  const DBHandle holder = db_subkey_by_name(d, "holder");
  ASSERT_NE(holder, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_rename_component(holder, "list.items"), 0);
  ASSERT_EQ(db_modify_value_by_name(holder, 263, "psec.res", 0), 1);
  ASSERT_EQ(db_modify_value_by_name(holder, 264, "items", 0), 1);
  // The dialog has no grid of its own, so one is made with the PHolder in its only cell. Storing
  // it in attribute 752 hands it to the device, and rb_fx_destroy frees it there.
  ui_grid_t* grid = nullptr;
  ASSERT_EQ(_ui_grid_insert_component(&grid, holder, 0, 0, 1, 1, 1, 1), 0);
  ASSERT_EQ(_ui_attr_modify_value(d, 752, static_cast<void*>(grid)), 0);
  messages = uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_fixup_pholders(d), 0); });
  std::string out;
  rb_dump(d, 0, &out);
  // The part of the PHolder's name before the last dot is the prefix: list.items gives list, so
  // the layout's button a is named list.a. The grid inside the copy is renamed with it, and the
  // outer grid keeps the PHolder's name.
  EXPECT_EQ("d:Dialog Layout={#0 1x1: list.items} _ResSearchId=1\n  list.items:Layout Layout={#0 1x1: list.a}\n"
            "    list.a:PushButton\n",
            out)
      << messages;
  EXPECT_EQ(_ui_mgr_find_component("d", "list.a"), db_subkey_by_name(db_subkey_by_name(d, "list.items"), "list.a"));
}

TEST_F(ResDevices, PopupMenusOfALoadedLayoutBecomePanesNamedAfterIt) {
  dir_.write("app/text/resource/popd.res",
             "(Dialog popd (Components (PHolder one) (PHolder two) (PHolder mine)) (Resources " +
                 rb_holder("one", "psec", "items") + rb_holder("two", "psec", "items") + rb_holder("mine", ".", "own") +
                 "))" + rb_layout("own", "(Label z)", "(z.PopupMenu \"q\")") + rb_pane("q"));
  dir_.write("app/text/resource/psec.res",
             rb_layout("items", "(PushButton a) (PushButton b)", "(a.PopupMenu \"pop\") (b.PopupMenu \"pop\")") +
                 rb_pane("pop"));
  std::string messages;
  // The holders one and two load the same layout, so its menu pop would be needed twice under a
  // single name. Putting the holder's name in front, as in one.pop and two.pop, keeps the panes
  // apart.
  const DBHandle d = device("d", "popd", &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  // Each copy has its own pane; a menu two components name is made once.
  struct {
    const char* holder;
    const char* component;
    const char* menu;
  } const cases[] = {{"one", "a", "one.pop"}, {"one", "b", "one.pop"}, {"two", "a", "two.pop"}, {"mine", "z", "mine.q"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.holder) + "." + c.component);
    const DBHandle component = db_subkey_by_name(db_subkey_by_name(d, c.holder), c.component);
    ASSERT_NE(component, DB_HANDLE_ERROR) << messages;
    // The reference in the component and the key of the pane must carry the same new name. The
    // test reads the first and looks up the second under the device, then checks that the name
    // lookup leads to that same key.
    EXPECT_EQ(rb_value_text(component, 207), std::string("\"") + c.menu + "\"");
    const DBHandle pane = db_subkey_by_name(d, c.menu);
    ASSERT_NE(pane, DB_HANDLE_ERROR) << messages;
    EXPECT_EQ(_ui_krn_get_class_id(pane), 14);
    EXPECT_EQ(_ui_mgr_find_component("d", c.menu), pane);
  }
  // No pane with the plain name may remain beside the copies. It would be one that no component
  // refers to.
  EXPECT_EQ(db_subkey_by_name(d, "pop"), DB_HANDLE_ERROR);
}

// A copied layout whose cascade needs a pane: copied for each copy (auto-copy) under the copy's
// prefix, or shared by all copies under its own name, and made once per name either way.
TEST_F(ResDevices, PanesACopiedLayoutNeedsAreNamedForTheCopyOrShared) {
  dir_.write("app/text/resource/mdlg.res", "(Dialog mdlg (Components (PHolder h1) (PHolder h2)) (Resources))");
  dir_.write("app/text/resource/msec.res", rb_layout("items", "(PushButton a) (CascadeButton c m)") + rb_pane("m"));
  // Each row names the two PHolders and gives the whole expected tree. With auto_copy 1 a copy
  // x.one gets its own pane x.m, whose item is x.i_m. With 0 the copies share m and i_m, although
  // their other components carry the prefix.
  struct {
    int auto_copy;
    const char* first;
    const char* second;
    const char* tree;
    const char* taken = nullptr;  // a name the device holds before the copies
  } const cases[] = {
      {0, "x.one", "y.two",
       "x.one:Layout\n  x.a:PushButton\n  x.c:CascadeButton PopupMenu=\"m\"\n"
       "y.two:Layout\n  y.a:PushButton\n  y.c:CascadeButton PopupMenu=\"m\"\n"
       "m:MenuPane\n  i_m:PushButton\n"},
      {1, "x.one", "y.two",
       "x.one:Layout\n  x.a:PushButton\n  x.c:CascadeButton PopupMenu=\"x.m\"\n"
       "y.two:Layout\n  y.a:PushButton\n  y.c:CascadeButton PopupMenu=\"y.m\"\n"
       "x.m:MenuPane\n  x.i_m:PushButton\ny.m:MenuPane\n  y.i_m:PushButton\n"},
      // One prefix: the second copy takes the pane the first made.
      {1, "x.one", "x.two",
       "x.one:Layout\n  x.a:PushButton\n  x.c:CascadeButton PopupMenu=\"x.m\"\n"
       "x.two:Layout\n  x.a:PushButton\n  x.c:CascadeButton PopupMenu=\"x.m\"\n"
       "x.m:MenuPane\n  x.i_m:PushButton\n"},
      {0, "one", "two",
       "one:Layout\n  a:PushButton\n  c:CascadeButton PopupMenu=\"m\"\n"
       "two:Layout\n  a:PushButton\n  c:CascadeButton PopupMenu=\"m\"\nm:MenuPane\n  i_m:PushButton\n"},
      // A shared pane's item clashing with a name in the device is reported and still made.
      {0, "x.one", "y.two",
       "x.one:Layout\n  x.a:PushButton\n  x.c:CascadeButton PopupMenu=\"m\"\n"
       "y.two:Layout\n  y.a:PushButton\n  y.c:CascadeButton PopupMenu=\"m\"\n"
       "i_m:PushButton\nm:MenuPane\n  i_m:PushButton\n",
       "i_m"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.auto_copy) + " " + c.first + " " + c.second);
    // The devices of earlier rows exist until TearDown, and device names must be unique, so each
    // row gets its own: d0, d1 and so on. They all come from the one resource mdlg.
    const std::string name = "d" + std::to_string(n++);
    std::string messages;
    const DBHandle d = device(name.c_str(), "mdlg", &messages);
    ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
    // The PHolders are still unresolved here, because mdlg.res gives them no file. Renaming comes
    // before the call that replaces them, since the prefix for the copied components is taken from
    // the name the PHolder has at that moment.
    for (const auto& [holder, renamed] : {std::pair{"h1", c.first}, std::pair{"h2", c.second}}) {
      const DBHandle h = db_subkey_by_name(d, holder);
      ASSERT_NE(h, DB_HANDLE_ERROR);
      ASSERT_EQ(_ui_krn_rename_component(h, renamed), 0);
      ASSERT_EQ(db_modify_value_by_name(h, 263, "msec", 0), 1);
      ASSERT_EQ(db_modify_value_by_name(h, 264, "items", 0), 1);
      // Attribute 415 is the auto-copy switch of the row. It is set on both PHolders, so a row
      // never mixes a shared pane with a copied one.
      ASSERT_EQ(db_modify_value_by_name(h, 415, rb_word(c.auto_copy), 0), 1);
    }
    if (c.taken != nullptr) {
      // The button is added before the PHolders are resolved, so the name i_m is already taken
      // when the shared pane is made. The dump of this row shows both keys named i_m, one under
      // the device and one in the pane.
      ASSERT_NE(_ui_krn_add_component(d, c.taken, "PushButton", 0), DB_HANDLE_ERROR);
    }
    messages = uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_fixup_pholders(d), 0); });
    std::string tree;
    // The device's children are dumped one by one at depth 0. This leaves the device's own line
    // out of the expected text, so its changing name need not appear in the table.
    for (DBHandle k = db_first_subkey(d); k != DB_HANDLE_ERROR; k = db_next_subkey(d, k)) rb_dump(k, 0, &tree);
    EXPECT_EQ(tree, c.tree) << messages;
    EXPECT_EQ(messages.find("MenuPane named"), std::string::npos) << messages;
    // The clash must be reported exactly in the row that prepared one. In the other rows the same
    // message would mean that a pane had been made twice.
    EXPECT_EQ(messages.find("Component named 'i_m' is not unique") != std::string::npos, c.taken != nullptr)
        << messages;
    // Every cascade reaches its pane by the name it holds, and the pane's items by theirs.
    for (DBHandle k = db_first_subkey(d); k != DB_HANDLE_ERROR; k = db_next_subkey(d, k)) {
      // Only the copied layouts have class id 11; the panes and the added button are passed over.
      // The cascade is the last component of the layout in msec.res, which is why the last subkey
      // is taken.
      if (_ui_krn_get_class_id(k) != 11) continue;
      const DBHandle cascade = db_last_subkey(k);
      const std::string menu = static_cast<const char*>(_ui_attr_retrieve_ptr(cascade, 207));
      const DBHandle pane = _ui_mgr_find_component(name.c_str(), menu.c_str());
      ASSERT_NE(pane, DB_HANDLE_ERROR) << menu;
      EXPECT_EQ(pane, db_subkey_by_name(d, menu.c_str()));
      const std::string item = db_key_name(db_first_subkey(pane));
      // Looks the item up by the name its key really has, prefixed or not. This runs for the row
      // with the clash as well, where the lookup must give the pane's item and not the button of
      // the same name.
      EXPECT_EQ(_ui_mgr_find_component(name.c_str(), item.c_str()), db_first_subkey(pane)) << item;
    }
  }
}

// Does nothing and is never expected to run. Its address serves as a recognisable value when the
// callbacks of the copy are compared below.
void rb_noop_action(void*, void*) {}

TEST_F(ResDevices, AShownScrolledInstanceTakesTrailingPartsAsSuffix) {
  dir_.write("app/text/resource/scr.res",
             "(Dialog scr (Components (ScrolledLayout list)) (Resources))"
             "(ScrLayout list (Components (PHolder holder)) (Resources))");
  dir_.write("app/text/resource/ssec.res", rb_layout("items", "(PushButton a)"));
  // The same name list.items.r0 is read in two ways. While an instance is showing, r0 counts as a
  // suffix, the name is items and the prefix is list, so the button becomes list.a. With position
  // -1 everything before the last dot is the prefix, which gives list.items.a.
  struct {
    const char* device;
    const char* holder;
    int position;  // the ScrolledLayout's _InstancePos
    const char* copy;
    const char* inner;
  } const cases[] = {
      // The prefix and the name always stay.
      {"s1", "list.items", 0, "list.items", "list.a"},
      {"s2", "list.items.r0", 0, "list.items.r0", "list.a"},
      // Not showing an instance, the last part is the name.
      {"s3", "list.items.r0", -1, "list.items.r0", "list.items.a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    std::string messages;
    const DBHandle d = device(c.device, "scr", &messages);
    ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
    const DBHandle list = db_subkey_by_name(d, "list");
    const DBHandle holder = db_subkey_by_name(list, "holder");
    ASSERT_NE(holder, DB_HANDLE_ERROR) << messages;
    // Attribute 334 is set before the replacement, as it decides how the PHolder's name is split.
    // The copy's own name does not depend on it and is the PHolder's full name in all the rows.
    ASSERT_EQ(db_modify_value_by_name(list, 334, rb_word(c.position), 0), 1);
    ASSERT_EQ(_ui_krn_rename_component(holder, c.holder), 0);
    ASSERT_EQ(db_modify_value_by_name(holder, 263, "ssec.res", 0), 1);
    ASSERT_EQ(db_modify_value_by_name(holder, 264, "items", 0), 1);
    // What the application bound to the PHolder follows the copy.
    ASSERT_EQ(_ui_krn_add_action_callback(holder, 1, rb_noop_action, nullptr, nullptr), 0);
    messages = uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_fixup_pholders(d), 0); });
    const DBHandle copy = db_subkey_by_name(list, c.copy);
    ASSERT_NE(copy, DB_HANDLE_ERROR) << messages;
    // A single child means that the copy took the PHolder's place. With two, the old PHolder would
    // have been left beside it.
    EXPECT_EQ(db_num_subkeys(list), 1);
    EXPECT_EQ(_ui_mgr_find_component(c.device, c.inner), db_subkey_by_name(copy, c.inner)) << messages;
    std::vector<ui_action_entry> bound;
    // The callback was bound to the PHolder's key, which no longer exists. Finding exactly one
    // entry on the copy shows that it was moved, and not lost or added twice.
    ASSERT_EQ(_ui_krn_get_action_callbacks(copy, 1, &bound), 0);
    ASSERT_EQ(bound.size(), 1U);
    EXPECT_EQ(bound[0].function, &rb_noop_action);
  }
}

TEST_F(ResDevices, ASectionHoldingAPHolderOfItselfStopsAtSixteen) {
  // The layout inner contains a PHolder that names inner of the same file, so every replacement
  // brings in another one. Without a limit the copying would not end.
  dir_.write("app/text/resource/selfd.res",
             "(Dialog selfd (Components (PHolder loop)) (Resources " + rb_holder("loop", "self", "inner") + "))");
  dir_.write("app/text/resource/self.res",
             rb_layout("inner", "(PHolder loop)", rb_holder("loop", "self", "inner")));
  std::string messages;
  const DBHandle d = device("d", "selfd", &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  EXPECT_NE(std::string::npos, messages.find("Failed to resolve placeholder 'loop', with 'inner'")) << messages;
  int depth = 0;
  DBHandle k = d;
  // Follows the first child down from the device. Each layout in this chain has one child, so this
  // reaches the deepest key. Sixteen copies plus the last PHolder make 17 steps, and class id 18
  // confirms that the end is a PHolder.
  while (db_num_subkeys(k) > 0) {
    k = db_first_subkey(k);
    ++depth;
  }
  EXPECT_EQ(depth, 17);  // sixteen copies and the PHolder left in the last
  EXPECT_EQ(_ui_krn_get_class_id(k), 18);
}

// A suite of its own, with nothing added to the fixture, so that it can be chosen by name and run
// in a separate process.
class ResTextOrigins : public ResDevices {};

// Tracking is switched on for the whole process: this suite runs alone.
TEST_F(ResTextOrigins, TranslatedTextsCarryTheirKeyAndFile) {
  // The variable goes into the real environment of the process and not into g_rb_options. The
  // assertion after it proves that tracking is on before a text is made, since the origin has to
  // be attached when the text is translated.
  ASSERT_TRUE(SetEnvironmentVariableA("TEXT_ORIGIN_TRACKING", "1"));
  ASSERT_EQ(text_origin_tracking_on(), 1);
  std::string messages;
  const DBHandle d = device("one", "dlg", &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  // The stored label carries its origin inside the text itself. Decoding gives the kind and an
  // index, and the index leads to the key and the file. The text must be stripped before it is
  // compared, or the extra part would show up beside Gut.
  const auto* label = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(db_subkey_by_name(d, "ok"), 2));
  int index = -1;
  ASSERT_EQ(text_origin_decode(label, &index), TEXT_ORIGIN_RESOURCE);
  const void* key = nullptr;
  const char* file = nullptr;
  ASSERT_EQ(text_origin_get(index, &key, &file), TEXT_ORIGIN_RESOURCE);
  // The recorded key begins at the component, ok.Label, while the entry in the translation file is
  // written dlg.ok.Label. The dialog's name is given separately as the file.
  EXPECT_STREQ(static_cast<const char*>(key), "ok.Label");
  EXPECT_STREQ(file, "dlg");
  EXPECT_EQ(uir_n(text_origin_strip(label)), "Gut");
  SetEnvironmentVariableA("TEXT_ORIGIN_TRACKING", nullptr);
}

}  // namespace

// ---- Compiled images of resource texts --------------------------------------------

// Compiling a text gives an image whose keys, read back, are the tree the
// text builds and write the same bytes again.
TEST_F(ResDevices, CompiledTextsRoundTripExactly) {
  // The first text mixes what an image must keep: nested grids, a Tab, menus, a tool bar,
  // catalogue references and a PHolder beside a reference of its name. The second is a placeholder
  // file with two sections, marked by placeholder 1, and it uses the other database.
  const struct {
    const char* name;
    std::string text;
    int placeholder;
  } cases[] = {
      {"full",
       "(Dialog full (Components (PushButton ok) (Label id) (Tab t l1 l2) (MenuBar mb p1 p2)"
       " (PushButton z) (SubToolBar tb)"
       " (SubLayout outer) (SubLayout ph) (PHolder ph))"
       " (Resources (ok.Label \"OK\") (ok.Sensitive False) (id.LabelMsgID 0xabcd) (.HelpText \"help\")"
       " (.Layout (Grid (Rows 1 1) (Cols 1 1 1) ok id (Grid \"inner\" (Rows 1) (Cols 1 1) t mb) z outer ph))))" +
           rb_layout("l1", "(PushButton a)", "(.Label \"One\") (.Bitmap \"one.png\") (.BackgroundColor 3)") +
           rb_layout("l2", "(PushButton b)", "(.LabelMsgID 0xabcd) (.ForegroundColor 9)") +
           rb_layout("outer", "(PushButton c) (PushButton e)", "(.Layout (Grid (Rows 1 1) (Cols 1) c e))") +
           rb_pane("p1", "(.Label \"File\")") + rb_pane("p2") +
           "(ToolBar tb (Components (PushButton t1) (PushButton t2)) (Resources (t1.Label \"T\")))",
       0},
      {"sections",
       rb_layout("items", "(PushButton a) (Label b)", "(.Layout (Grid \"cells\" (Rows 1) (Cols 1 1) a b)) (b.Label \"B\")") +
           rb_layout("more", "(PushButton m) (SubLayout far) (PHolder far)"),
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(std::string("src/") + c.name + ".res");
    dir_.write(std::string("src/") + c.name + ".res", c.text);
    const DBHandle root = c.placeholder != 0 ? _ui_mgr_get_pholder_db() : _ui_mgr_get_resource_db();
    std::string images[2];
    std::string built;
    // Compiling twice from a cleared database shows whether the bytes depend on anything left in
    // memory, such as handles or addresses. Such a value would make the two images differ.
    for (std::string& image : images) {
      void* bytes = nullptr;
      int size = 0;
      std::string messages = uir_stderr_of([&] { EXPECT_EQ(WriteCompiledResourceFile(path.c_str(), &bytes, &size), 0); });
      ASSERT_NE(bytes, nullptr) << messages;
      // The image is binary, so it is copied with its size and not as a C string, which would end
      // at the first zero byte. The buffer belongs to the caller and is released with freemem once
      // copied.
      image.assign(static_cast<const char*>(bytes), static_cast<size_t>(size));
      freemem(bytes);
      // A dialog's resource goes once written; a placeholder file's sections stay.
      const DBHandle kept = db_subkey_by_name(root, c.name);
      EXPECT_EQ(kept != DB_HANDLE_ERROR, c.placeholder != 0) << messages;
      if (kept != DB_HANDLE_ERROR) {
        built = dump(kept);
        // The sections are dumped before they are cleared, since they are the only tree this case
        // has to compare with. Clearing also makes the second round compile from the file again
        // and not from the loaded keys.
        clear_resources();
      }
    }
    EXPECT_EQ(images[0], images[1]) << "compiling twice gives the same bytes";
    // Compiling a dialog leaves no key behind, so the tree to compare with is built from the same
    // text here. It is removed again so that reading the image does not meet a dialog of the same
    // name.
    if (c.placeholder == 0) {
      std::string messages;
      const DBHandle key = build(c.text, &messages);
      ASSERT_NE(key, DB_HANDLE_ERROR) << messages;
      built = dump(key);
      clear_resources();
    }
    // Checks the reference before it is used. If the text had lost its tool bar or its PHolder,
    // the image could lose it as well and the comparison below would still succeed.
    ASSERT_NE(built.find(c.placeholder != 0 ? "far:PHolder" : "tb:ToolBar"), std::string::npos) << built;
    EXPECT_EQ(built.find(".ph."), std::string::npos) << "a stub is no key: " << built;
    const std::string& a = images[0];
    DBHandle read = DB_HANDLE_ERROR;
    std::string messages = uir_stderr_of([&] {
      read = _ui_read_compiled_image(reinterpret_cast<const uint8_t*>(a.data()), static_cast<int>(a.size()), root, c.name,
                                     c.placeholder);
    });
    ASSERT_NE(read, DB_HANDLE_ERROR) << messages;
    EXPECT_EQ(built, dump(read));
    uint8_t* again = nullptr;
    int size = 0;
    // Writes the image once more, this time from the keys that were read and not from keys built
    // from text. Equal bytes mean that reading lost nothing the writer stores, including what
    // rb_dump does not print.
    ASSERT_EQ(_ui_write_compiled_image(read, c.placeholder, nullptr, 0, &again, &size), 0);
    EXPECT_EQ(a, std::string(reinterpret_cast<const char*>(again), static_cast<size_t>(size))) << "written back byte for byte";
    freemem(again);
    clear_resources();
  }
  // A missing file or a text that builds nothing gives no image and leaves nothing behind.
  dir_.write("src/bad.res", "(Dialog bad (Components (Slider s (Components))) (Resources))");
  // The two failures come at different stages: none.res cannot be opened, while bad.res is read
  // but gives a Slider components of its own. For both the caller must get a null image, and
  // neither database may keep a key.
  for (const std::string& path : {dir_.file("src/none.res"), dir_.file("src/bad.res")}) {
    void* bytes = nullptr;
    int size = 0;
    const std::string messages = uir_stderr_of([&] { EXPECT_EQ(WriteCompiledResourceFile(path.c_str(), &bytes, &size), -1); });
    EXPECT_EQ(bytes, nullptr);
    EXPECT_NE(messages.find("WriteCompiledResourceFile:"), std::string::npos) << messages;
    EXPECT_EQ(db_num_subkeys(_ui_mgr_get_resource_db()), 0);
    EXPECT_EQ(db_num_subkeys(_ui_mgr_get_pholder_db()), 0);
  }
}

// ---- The toolkit started as the product starts it -----------------------------------

namespace {

// Components whose platform side is made by the class: a log of what was
// made, one name that cannot be made, and the undoing of what was.
std::vector<std::string> ps_made;
// The component whose creation is to fail. While it is empty it matches none of the names used
// here, so the first part of the test makes everything.
std::string ps_refused;
int ps_unrealized = 0;
// Gives attribute 747 a pointer that is not null. The array refers to itself only to have some
// content; the tests look at nothing but whether the attribute is null.
void* ps_parts[1] = {ps_parts};
// The refusal returns before the name is logged, so ps_made lists only what was really made. On
// success attribute 747 is set, and ps_realized counts that later.
int ps_create_instance(DBHandle, DBHandle component, const char* name) {
  if (ps_refused == name) return -1;
  ps_made.emplace_back(name);
  return _ui_attr_modify_value(component, 747, static_cast<void*>(ps_parts));
}
// The counterpart of ps_create_instance: it clears attribute 747 and counts the call. The count
// shows that the undoing went through this method, while the cleared attribute shows its effect.
int ps_unrealize(DBHandle component) {
  ++ps_unrealized;
  _ui_attr_modify_value(component, 747, static_cast<void*>(nullptr));
  return 1;
}
// Adds the platform side to the ordinary test classes. rb_fx_setup is called last and sets only
// the destroy method, so the unrealize method stored here stays in place.
int ps_setup(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  const void* null_word = nullptr;
  b->create_instance = ps_create_instance;
  m->unrealize = ps_unrealize;
  uir_class_value(class_key, 747, &null_word);
  return rb_fx_setup(class_key, a, b, m);
}

// The components of a device that have their platform side.
int ps_realized(DBHandle key) {
  // Counts the key itself and everything below it whose attribute 747 is set. A device with a
  // layout, a button inside it and a button beside it gives 4 when all are made.
  int n = _ui_attr_retrieve_ptr(key, 747) != nullptr ? 1 : 0;
  for (DBHandle c = db_first_subkey(key); c != DB_HANDLE_ERROR; c = db_next_subkey(key, c)) n += ps_realized(c);
  return n;
}

}  // namespace

// No test support builds the kernel here: the toolkit's own start does, and
// managing a device made from a resource text makes its components.
TEST(ProductStart, TheStartBuildsTheKernelAndManagingCreatesTheComponents) {
  // The providers have to be registered before _ui_initialize, because that call builds the
  // classes. This test uses no fixture, so nothing else has prepared a kernel.
  for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, ps_setup);
  // The options are parsed from writable strings with a null after the last, the usual form of
  // argv. args must live as long as argv, which only points into it.
  std::string args[] = {"prog", "-nographics"};
  char* argv[] = {args[0].data(), args[1].data(), nullptr};
  int argc = 2;
  ASSERT_EQ(_ui_parse_options(&argc, argv), 0);
  int started = -1;
  std::string err = uir_stderr_of([&] { started = _ui_initialize(&argc, argv, "Test", "zvproduct"); });
  ASSERT_EQ(started, 0) << err;
  // These keys and the class Tab can only come from the start itself. The last check shows that
  // the manager placed its resource database under the component database of that same start.
  EXPECT_NE(db_key_by_name("/UI/UI_KERNEL"), DB_HANDLE_ERROR);
  EXPECT_NE(db_key_by_name("/UI/UI_KERNEL/UI_FONT"), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_class_id_by_name("Tab"), 30);
  EXPECT_EQ(db_parent_key(_ui_mgr_get_resource_db()), db_key_by_name("/UI/UI_COMPONENT_DB"));

  const char* const layout = " (Layout l (Components (PushButton p)) (Resources))";
  DBHandle shown = DB_HANDLE_ERROR;
  err = uir_stderr_of([&] {
    shown = _ui_mgr_create_device_from_string(
        "shown", "shown.res",
        (std::string("(Dialog shown (Components (SubLayout l) (PushButton q)) (Resources))") + layout).c_str(), 0);
  });
  ASSERT_NE(shown, DB_HANDLE_ERROR) << err;
  // Making a device only fills the database; no component has its platform side yet. It is the
  // managing below that creates them.
  EXPECT_EQ(ps_realized(shown), 0);
  err = uir_stderr_of([] { EXPECT_EQ(_ui_mgr_manage("shown"), 0); });
  // The order is the device, then the layout, the button inside it, and only then the button
  // beside it. A container therefore exists before its contents are made.
  EXPECT_EQ(ps_made, (std::vector<std::string>{"shown", "l", "p", "q"})) << err;
  EXPECT_EQ(ps_realized(shown), 4);
  EXPECT_EQ(uiw_modeless_contains(shown), 1);

  // A component whose platform side cannot be made: the message names it,
  // and what was made for the device is undone.
  ps_made.clear();
  ps_refused = "p";
  DBHandle failing = DB_HANDLE_ERROR;
  err = uir_stderr_of([&] {
    failing = _ui_mgr_create_device_from_string(
        "failing", "failing.res",
        (std::string("(Dialog failing (Components (SubLayout l) (PushButton q)) (Resources))") + layout).c_str(), 0);
  });
  ASSERT_NE(failing, DB_HANDLE_ERROR) << err;
  err = uir_stderr_of([] { EXPECT_EQ(_ui_mgr_manage("failing"), -1); });
  // The message names the device as device@device and the component that stopped it as p@failing,
  // so the reader learns how far the creation went.
  EXPECT_NE(err.find("_ui_mgr_manage - failed to create device: failing@failing. Stopped at: p@failing"), std::string::npos)
      << err;
  // The refused p comes after failing and l, and q is not tried any more. The two that had been
  // made are the two that are undone, so nothing of the device keeps a platform side.
  EXPECT_EQ(ps_made, (std::vector<std::string>{"failing", "l"}));
  EXPECT_EQ(ps_unrealized, 2);
  EXPECT_EQ(ps_realized(failing), 0);
  // After the failure the device must also be missing from the list of open modeless windows, and
  // attribute 313 is back at its class default of 0. The first device stays managed throughout.
  EXPECT_EQ(uiw_modeless_contains(failing), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(failing, 313), 0);
}

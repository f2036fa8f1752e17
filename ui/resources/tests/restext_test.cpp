// The resource text parser on fixture classes whose keys carry real
// attributes of the attribute table: accepted texts as outlines of their
// trees, refused texts with their messages, dropped settings, includes and
// the limits of the parse context.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testkit/tempdir.h"
#include "uikernel/attr.h"
#include "uikernel/db.h"
#include "uir_test_support.h"
#include "uiresources/resarrays.h"
#include "uiresources/reslink.h"
#include "uiresources/respath.h"
#include "uiresources/restext.h"

namespace {

// One class the parser can be offered. The key stays DB_HANDLE_ERROR until SetUpTestSuite has made
// the class its own subkey, so the entries are complete only once that has run.
struct FixtureClass {
  const char* name;
  // Nonzero keeps the class out of the parser table: Hidden is the entry that sets it, and
  // RefusedTexts expects its name to be an unknown keyword.
  int is_private;
  // Attribute numbers from the attribute table. The value type is not given here; SetUpTestSuite
  // looks it up by number.
  std::vector<int> ids;
  DBHandle key = DB_HANDLE_ERROR;
};

// Global because the class source is a pair of plain functions, which have no argument through
// which a fixture object could reach them.
std::vector<FixtureClass> g_classes;
std::string g_user_dir;
// The pointer is good only until g_user_dir is assigned again, so the string has to be set before
// anything asks for the variable and left alone while the answer is in use.
const char* getenv_user_dir() { return g_user_dir.c_str(); }

int fixture_count() { return static_cast<int>(g_classes.size()); }

// Returns 1 with the entry filled in, or 0 with *out untouched when the index lies outside the
// list. The name is lent, not copied; it points at the literals in SetUpTestSuite.
int fixture_get(int index, ui_res_class_entry* out) {
  if (index < 0 || index >= fixture_count()) return 0;
  const FixtureClass& c = g_classes[static_cast<size_t>(index)];
  *out = {c.name, c.is_private, c.key};
  return 1;
}

// Writes a grid as its name or number, its size, the strip weights and then its cells. A 1x2 grid
// with one component reads "#0 1x2 rows 1 cols 1 1 | ok:3 .", the dot being the empty second cell.
// A subgrid is written by recursion inside parentheses, followed by the flags of the cell that
// holds it.
std::string grid_text(const ui_grid_t* g) {
  std::string s = g->name != nullptr ? std::string("\"") + g->name + "\"" : "#" + std::to_string(g->number);
  s += " " + std::to_string(g->nrows) + "x" + std::to_string(g->ncols) + " rows";
  for (int i = 0; i < g->nrows; ++i) s += " " + std::to_string(g->rows[i].sizeability);
  s += " cols";
  for (int j = 0; j < g->ncols; ++j) s += " " + std::to_string(g->cols[j].sizeability);
  s += " |";
  // The cells lie row by row: in the 2x2 case of AcceptedTexts the subgrid at position 2 1 is
  // printed before b at position 2 2, though b comes first in the text.
  for (int k = 0; k < g->nrows * g->ncols; ++k) {
    const GridCell& c = g->cells[k];
    s += " ";
    if (c.type == UI_GRID_EMPTY) {
      s += ".";
      continue;
    }
    s += c.type == UI_GRID_NAME ? std::string(c.content.name) : "(" + grid_text(c.content.grid) + ")";
    // A component in a single cell shows flags 3. One spread over two cells appears once for each
    // cell, with 5 on the first and 6 on the second.
    s += ":" + std::to_string(c.flags);
    // The span is added only when the component covers more than one cell, which keeps the common
    // outlines short: "b:3", but "a:5@1x2".
    if (c.row_span * c.col_span > 1) s += "@" + std::to_string(c.row_span) + "x" + std::to_string(c.col_span);
  }
  return s;
}

// Writes one setting as name=value, with the form chosen by the value type. A type without a case
// of its own gives "?", which makes an outline comparison fail visibly.
std::string attr_text(const ui_res_attr_desc& d) {
  std::string s = d.name + "=";
  // A setting whose value was refused keeps its place and name in the list, but its id becomes the
  // end mark. That is tested before the type, so no value is printed: "Rate dropped".
  if (d.id == UI_ATTR_LIST_END) return d.name + " dropped";
  switch (d.vtype) {
    case UI_RES_VT_INT:
    case UI_RES_VT_BOOL: return s + std::to_string(d.ival);
    // std::to_string writes a double with six decimals, hence 2.500000 for 2.5 and 100.000000 for
    // 1e2 in the expected outlines.
    case UI_RES_VT_REAL: return s + std::to_string(d.dval);
    case UI_RES_VT_STRING: return s + "'" + d.sval + "'";
    case UI_RES_VT_INT_ARRAY:
    case UI_RES_VT_INT1_ARRAY:
      // The comma goes before each item, so an empty array ends right after the equals sign
      // ("TabStops=") and differs from an array with one item ("TabStops=,1").
      for (int v : d.iarr) s += "," + std::to_string(v);
      return s;
    case UI_RES_VT_REAL_ARRAY:
      for (double v : d.darr) s += "," + std::to_string(v);
      return s;
    case UI_RES_VT_STRING_ARRAY:
      for (const std::string& v : d.sarr) s += ",'" + v + "'";
      return s;
    case UI_RES_VT_GRID: return s + "{" + grid_text(d.grid) + "}";
    default: return s + "?";
  }
}

// type:class:name, the settings in braces, a container's components in
// brackets and a name list in angle brackets.
std::string outline(const ui_res_node* n) {
  // Nodes that are not components are reduced to their kind number: "kind4" for an entry standing
  // outside a dialog, "kind-13" for the stub left by a missing layout.
  if (n->kind != UI_RES_COMPONENT) return "kind" + std::to_string(n->kind);
  std::string s = std::to_string(n->subtype) + ":" + n->class_name + ":" + n->text;
  if (!n->attrs.empty()) {
    s += "{";
    for (size_t i = 0; i < n->attrs.size(); ++i) s += (i != 0 ? " " : "") + attr_text(n->attrs[i]);
    s += "}";
  }
  // The names a component refers to, such as the pages of a Tab or the pane of a CascadeButton. A
  // component without a list gets no angle brackets.
  if (n->list != nullptr) {
    s += "<";
    for (const ui_res_node* l = n->list; l != nullptr; l = l->next) s += (l != n->list ? "," : "") + l->text;
    s += ">";
  }
  // Subtypes that hold components of their own. They get brackets even when empty, so a container
  // without children stays distinct from a mere reference: a linked table reads
  // "-21:Table:t[...]", an unlinked one "-20:Table:u".
  static const int kContainers[] = {-2, -1, -32, -6, -12, -15, -19, -21, -23, -27, -31};
  bool container = false;
  for (int t : kContainers) container = container || n->subtype == t;
  if (container) {
    s += "[";
    // The recursion goes down into the children and does not follow the next pointer of the node
    // passed in. Whoever has a chain of top-level nodes has to walk it, as chain_outline does.
    for (const ui_res_node* c = n->children; c != nullptr; c = c->next) {
      s += (c != n->children ? " " : "") + outline(c);
    }
    s += "]";
  }
  return s;
}

// What parse() gathers from one text. After a failure the outline still holds the objects read
// before the bad one.
struct ParseResult {
  bool failed = false;
  std::string outline;  // the top-level objects, one a line
  std::string messages;
};

// The database and the class list are built once for the whole suite and only read by the tests,
// while the parse context is set up anew for each test. Tests that run a table of cases renew it
// between cases with fresh().
class ResText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The database has to be open before the attribute table is loaded into it, and both must be
    // done before the class keys are added below.
    ASSERT_EQ(db_initialize(29), 1);
    ASSERT_EQ(_ui_krn_init_attr_db(DB_ROOT_KEY), 0);
    const DBHandle parent = db_add_subkey(DB_ROOT_KEY, "classes", DB_STORAGE_PLAIN);
    // The order counts: PushButton, Label and PHolder get the types 1, 2 and 3 that the expected
    // outlines begin with. Dialog, Layout, ScrolledLayout and Tab add no rows, since the keyword
    // rows already serve them.
    g_classes = {
        {"Dialog", 0, {2, 752}},
        {"Layout", 0, {25, 752}},
        {"ScrolledLayout", 0, {752}},
        {"PushButton", 0, {2, 25, 5, 121, 252, 47, 463, 68, 67, 4, 41}},
        {"Label", 0, {2}},
        {"PHolder", 0, {13}},
        {"Hidden", 1, {2}},
        {"Tab", 0, {68}},
    };
    // Each attribute is stored with the type the real table gives it, so the fixture cannot drift
    // from the table. The search leaves -1 for a number the table lacks.
    const ui_attr_row* rows = _ui_attr_table_rows();
    for (FixtureClass& c : g_classes) {
      c.key = db_add_subkey(parent, c.name, DB_STORAGE_PLAIN);
      for (int id : c.ids) {
        int type = -1;
        for (int r = 0; r < UI_ATTR_TABLE_ROWS; ++r) {
          if (rows[r].id == id) type = rows[r].type;
        }
        // A float attribute is stored with a zero to point at; the other types are added with a
        // null value.
        const double zero = 0.0;
        ASSERT_NE(db_add_value(c.key, id, type, type == DB_TYPE_FLOAT ? &zero : nullptr, 0), DB_HANDLE_ERROR)
            << c.name << " " << id;
      }
    }
    // Installed last, because fixture_get hands out the keys that the loop above fills in.
    _ui_res_set_class_source({fixture_count, fixture_get});
  }
  // The class source goes first, since its entries hold keys of the database that is closed next.
  static void TearDownTestSuite() {
    _ui_res_set_class_source({});
    db_terminate();
  }
  void SetUp() override {
    ASSERT_EQ(_ui_res_init_context(&ctx_), 0);
    // The name is the prefix of the messages that begin with "t.res Line". fresh() does not set it
    // again, so those expectations also rely on a reset leaving it in place.
    ctx_.file = "t.res";
  }
  // After the reset no cluster row may be left, which makes each test of this fixture a check for
  // leaked parse rows as well.
  void TearDown() override {
    _ui_res_reset_context(&ctx_);
    EXPECT_EQ(_ui_res_clusters_in_use(&ctx_), 0);
  }

  // Gives the next case a context without the scrolled names, grid numbers, includes and nodes of
  // the one before. Nodes obtained earlier are gone afterwards unless they were released from
  // their row. The ASSERT ends only this helper, not the calling test.
  void fresh() {
    _ui_res_reset_context(&ctx_);
    ASSERT_EQ(_ui_res_init_context(&ctx_), 0);
  }

  // The first top-level object of text, or null.
  const ui_res_node* first_object(const std::string& text) {
    // Messages are swallowed and the failure flag is not handed on, so callers test for null. The
    // node belongs to the context and lasts until the next fresh().
    const char* cursor = text.c_str();
    int remaining = static_cast<int>(text.size());
    int failed = 0;
    const ui_res_node* n = nullptr;
    uir_stderr_of([&] { n = _ui_parse_object(&cursor, &remaining, -1, &ctx_, 1, &failed); });
    return n;
  }

  // Reads top-level objects until the text ends or one fails. The context is used as it stands:
  // names and numbers from an earlier parse still count unless the caller resets it first.
  ParseResult parse(const std::string& text) {
    ParseResult r;
    r.messages = uir_stderr_of([&] {
      const char* cursor = text.c_str();
      int remaining = static_cast<int>(text.size());
      for (;;) {
        // The result alone does not tell an error from the end of the text, as a null object with
        // the flag still zero is the normal end. The flag is therefore cleared each round and
        // tested first.
        int failed = 0;
        const ui_res_node* n = _ui_parse_object(&cursor, &remaining, -1, &ctx_, 1, &failed);
        if (failed != 0) {
          r.failed = true;
          break;
        }
        if (n == nullptr) break;
        r.outline += outline(n) + "\n";
      }
    });
    return r;
  }

  ui_res_context ctx_;
};

// The component ok in a dialog, with resource entries.
std::string dialog(const std::string& resources, const std::string& more = "") {
  return "(Dialog d (Components (PushButton ok)" + more + ") (Resources " + resources + "))";
}

TEST_F(ResText, ParserTableHasKeywordsThenPublicClasses) {
  const auto& table = _ui_res_parser_table();
  // There are eight fixture classes but only three extra rows: four are covered by keywords and
  // Hidden is private.
  ASSERT_EQ(table.size(), 32u + 3u);
  EXPECT_EQ(table[0].name, "Dialog");
  EXPECT_EQ(table[31].name, "Resources");
  const char* names[] = {"PushButton", "Label", "PHolder"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(table[32u + static_cast<size_t>(i)].name, names[i]);
    EXPECT_EQ(table[32u + static_cast<size_t>(i)].type, i + 1);
  }
  // Attributes without '_', each alias right behind its base attribute.
  std::string descs;
  // The descriptions come in ascending order of number, not in the fixture's order, and an alias
  // ignores that order to follow its base: 2, 455, 5. Ten of the eleven fixture attributes appear,
  // and four of them bring an alias, which makes fourteen.
  for (const ui_res_attr_desc& d : _ui_res_find_row("PushButton")->attrs) {
    descs += d.name + ":" + std::to_string(d.id) + ":" + std::to_string(d.vtype) + " ";
  }
  EXPECT_EQ(descs,
            "Label:2:4 LabelMsgID:455:4 Sensitive:5:2 HelpText:25:4 HelpTextMsgID:456:4 ItemHelpText:41:8 "
            "ItemHelpTextMsgIDs:458:8 TabStops:47:5 Names:67:8 Labels:68:8 LabelsMsgIDs:457:8 Rate:121:1 "
            "Double:252:3 Doubles:463:7 ");
  // The fixture gives Dialog the numbers 2 and 752; the higher one sorts last and is the
  // grid-valued Layout.
  EXPECT_EQ(_ui_res_find_row("Dialog")->attrs.back().vtype, UI_RES_VT_GRID);
  EXPECT_EQ(_ui_res_find_row("ScrLayout")->attrs.size(), 1u);  // ScrolledLayout's
  // Attribute names are found whatever their case, and an alias is found under its own number.
  EXPECT_EQ(_ui_res_find_desc(_ui_res_find_row("PushButton"), "labelmsgid")->id, 455);
}

// The outline is compared whole, one line for each top-level object, so a case also proves that
// nothing else was read.
struct Accepted {
  std::string text;
  const char* outline;
};

TEST_F(ResText, AcceptedTexts) {
  // In the 2x2 grid case, Size 1 2 spreads a over both cells of row 1. The size holds for that one
  // placement, so b at 2 2 and the subgrid at 2 1 take one cell each. Among the values, "2.5x" is
  // read as 2.5, a message number is kept as a string, and Maybe gives 2 for an integer attribute
  // as well as for a yes/no one.
  const Accepted cases[] = {
      {"(Dialog d (Components) (Resources))", "-2:Dialog:d[]\n"},
      {"! only a comment\n  \t", ""},
      {"(  Dialog d (Components (PushButton ok)(Label note))(Resources (ok.Label \"OK\")(note.Label \"Ready\")))",
       "-2:Dialog:d[1:PushButton:ok{Label='OK'} 2:Label:note{Label='Ready'}]\n"},
      // A comment right after a word joins it to the next line's first word.
      {"(Dialog d (Components (PushButton ok!note\nx)) (Resources))", "-2:Dialog:d[1:PushButton:okx]\n"},
      {dialog("(ok.Label \"say \\\"hi\\\"\")"), "-2:Dialog:d[1:PushButton:ok{Label='say \"hi\"'}]\n"},
      // A backslash before the closing quote swallows it.
      {dialog("(ok.Label \"a\\\" b\")"), "-2:Dialog:d[1:PushButton:ok{Label='a\" b'}]\n"},
      {dialog("(ok.Label \"line\r\none ! not a comment (\")"),
       "-2:Dialog:d[1:PushButton:ok{Label='line\none ! not a comment ('}]\n"},
      {"(Dialog d (Components (ScrolledLayout x)) (Resources)) (Layout x (Components) (Resources))",
       "-2:Dialog:d[-16:ScrolledLayout:x]\n-32:ScrolledLayout:x[]\n"},
      {"(Layout x (Components) (Resources)) (Dialog d (Components (ScrolledLayout x)) (Resources))",
       "-1:Layout:x[]\n-2:Dialog:d[-16:ScrolledLayout:x]\n"},
      {"(Dialog d (Components (PushButton a) (PHolder a)) (Resources))",
       "-2:Dialog:d[1:PushButton:a 3:PHolder:a]\n"},
      {dialog("(ok.LabelMsgID 12) (ok.Label \"x\")"),
       "-2:Dialog:d[1:PushButton:ok{LabelMsgID='12' Label='x'}]\n"},
      {dialog("(ok.Sensitive Maybe) (ok.rate +7)"), "-2:Dialog:d[1:PushButton:ok{Sensitive=2 Rate=7}]\n"},
      {dialog("(ok.Sensitive Off) (ok.Rate Maybe) (ok.Double 2.5x)"),
       "-2:Dialog:d[1:PushButton:ok{Sensitive=0 Rate=2 Double=2.500000}]\n"},
      {dialog("(ok.TabStops 1 -2 30) (ok.Doubles 0.5 1e2) (ok.Labels \"a\" \"b\")"),
       "-2:Dialog:d[1:PushButton:ok{TabStops=,1,-2,30 Doubles=,0.500000,100.000000 Labels=,'a','b'}]\n"},
      {dialog("(ok.LabelsMsgIDs 7 8) (ok.Labels \"a\")"),
       "-2:Dialog:d[1:PushButton:ok{LabelsMsgIDs=,'7','8' Labels=,'a'}]\n"},
      {dialog("(ok.TabStops) (ok.Names)"), "-2:Dialog:d[1:PushButton:ok{TabStops= Names=}]\n"},
      {dialog("(.Label \"title\")"), "-2:Dialog:d{Label='title'}[1:PushButton:ok]\n"},
      // An attribute only the PHolder twin has goes to the twin.
      {dialog("(ok.MaxLen 9)", " (PHolder ok)"), "-2:Dialog:d[1:PushButton:ok 3:PHolder:ok{MaxLen=9}]\n"},
      {"(Dialog d (Components (Tab t l1 l2) (MenuBar m) (CascadeButton c p) (FlyOutButton f) (SubLayout s) "
       "(Menu p) (SubToolBar b) (SashLayout h) (Table tb) (DrawingArea da)) (Resources))",
       "-2:Dialog:d[-4:Tab:t<l1,l2> -5:MenuBar:m -10:CascadeButton:c<p> -17:FlyOutButton:f -3:SubLayout:s "
       "-7:Menu:p -11:SubToolBar:b -14:SashLayout:h -20:Table:tb -18:DrawingArea:da]\n"},
      {"(MenuPane p (Components (PushButton i)) (Resources)) (ToolBar b (Components) (Resources)) "
       "(Sash s (Components) (Resources)) (TableLayout t (Components) (Resources)) "
       "(TreeAttributeWindow w (Components) (Resources)) (DrawingAreaLayout a (Components) (Resources))",
       "-6:MenuPane:p[1:PushButton:i]\n-12:ToolBar:b[]\n-15:Sash:s[]\n-21:Table:t[]\n-23:Tree:w[]\n"
       "-19:DrawingArea:a[]\n"},
      {"(Layout l (Components (PushButton a) (PushButton b) (PushButton c)) (Resources (.Layout (Grid \"top\" "
       "(Rows 1 0) (Cols 2 -1) (Size 1 2) a (Pos 2 2) b (Pos 2 1) (Grid (Rows 1) (Cols 1) c)))))",
       "-1:Layout:l{Layout={\"top\" 2x2 rows 1 0 cols 2 -1 | a:5@1x2 a:6@1x2 (#0 1x1 rows 1 cols 1 | c:3):3 "
       "b:3}}[1:PushButton:a 1:PushButton:b 1:PushButton:c]\n"},
      {"(Layout l (Components (PushButton a)) (Resources (.Layout (Grid (Rows 1 1) (Cols 1) (Size 2 1) a))))",
       "-1:Layout:l{Layout={#0 2x1 rows 1 1 cols 1 | a:5@2x1 a:6@2x1}}[1:PushButton:a]\n"},
  };
  for (const Accepted& c : cases) {
    // Needed for each case because the context remembers names: once ScrolledLayout x has been
    // read, a later Layout x comes out as -32 instead of -1.
    fresh();
    const ParseResult r = parse(c.text);
    EXPECT_FALSE(r.failed) << c.text << "\n" << r.messages;
    EXPECT_EQ(r.outline, c.outline) << c.text << "\n" << r.messages;
  }
}

// The message need only occur somewhere in the output, so a case may print further lines around
// it.
struct Refused {
  std::string text;
  const char* message;
};

TEST_F(ResText, RefusedTexts) {
  // A name of 256 characters is refused in each of the three places it is tried: as function name,
  // as argument and as include name.
  const std::string long_name(256, 'n');
  // Builds a Rows strip with 129 weights, which is more than a strip takes.
  const std::string strip129 = [] {
    std::string s = "(Rows";
    for (int i = 0; i < 129; ++i) s += " 1";
    return s + ")";
  }();
  // Some numbers behind the cases: 4294967297 is 2^32 + 1 and would come out as 1 if it wrapped.
  // In the 2x1 grid the first ok with Size 2 1 fills both cells, so the second finds none. Nine
  // component lists inside one dialog overflow the components stack.
  const Refused cases[] = {
      {"(Dialog d (Components)", "Unexpected end of file found"},
      {"(Dialog d \"open", "Unexpected end of file found"},
      {"(  (", "Line 1: Function name missing"},
      {"\n()", "Line 2: Unexpected ')' (Function name missing)."},
      {"x", "Line 1: Expected '('"},
      {"(Bogus a)", "Line 1: Unknown keyword 'Bogus'"},
      {"(Hidden a)", "Line 1: Unknown keyword 'Hidden'"},
      {"(" + long_name + ")", "Line 1: Function name too long"},
      {"(Dialog " + long_name + ")", "Line 1: Argument name too long"},
      {"(Dialog d (Components (PushButton a) (PushButton a)) (Resources))",
       "t.res Line 1: Component with this name (a) already exists."},
      {"(Dialog d (Components (PHolder a) (PHolder a)) (Resources))",
       "t.res Line 1: Component with this name (a) already exists."},
      {"(Dialog d (Components (Dialog e (Components) (Resources)) x) (Resources))",
       "t.res Line 1: Invalid argument type (must be component)"},
      {"(Dialog d (Components) (Resources) x)",
       "t.res Line 1: Dialog syntax error. Must be \"(Dialog <Name> (Components ...) (Resources ...))\"."},
      {"(Layout d (Resources) (Components))",
       "t.res Line 1: Layout syntax error. Must be \"(Layout <Name> (Components ...) (Resources ...))\"."},
      {"(MenuPane \"p\" (Components) (Resources))",
       "t.res Line 1: Syntax error. Must be \"(MenuPane <Name> (Components ...) (Resources ...))\"."},
      {"(SubLayout a b)", "t.res Line 1: SubLayout syntax error. Must be \"(SubLayout <Layout Name>)\"."},
      {"(Tab)", "t.res Line 1: Tab component syntax error."},
      {"(CascadeButton a b c)", "t.res Line 1: CascadeButton component syntax error."},
      {"(PushButton a b)", "t.res Line 1: Component syntax error. Must be \"(<Component Type> <Component Name>)\"."},
      {"(Dialog d (Components) (Resources x))", "t.res Line 1: Invalid argument type (must be attribute name)"},
      {dialog("(ok.Label)"), "t.res Line 1: Invalid arguments number (must be 1)"},
      {dialog("(ok.Label \"a\" \"b\")"), "t.res Line 1: Invalid arguments number (must be 1)"},
      {dialog("(ok.Label word)"), "t.res Line 1: Invalid argument type (expecting a value)"},
      {dialog("(ok.LabelMsgID \"12\")"), "t.res Line 1: Invalid argument type (expecting a keyword)"},
      {dialog("(ok.Sensitive 5)"),
       "t.res Line 1: Invalid attribute format. Must be 'Yes', 'No', 'On', 'Off', 'True' or 'False'."},
      {dialog("(ok.Sensitive \"Yes\")"), "t.res Line 1: Invalid argument type (expecting a keyword)"},
      {dialog("(ok.Rate 1x)"), "t.res Line 1: Invalid attribute format. (Must be integer value)"},
      // Beyond int32 is a format error, not a wrapped value.
      {dialog("(ok.Rate 4294967297)"), "t.res Line 1: Invalid attribute format. (Must be integer value)"},
      {dialog("(ok.Double one)"), "t.res Line 1: Invalid argument type (must be float value)"},
      {dialog("(ok.TabStops 1 +2)"), "t.res Line 1: Invalid value type. (Must be an integer)"},
      {dialog("(ok.TabStops 1 99999999999)"), "t.res Line 1: Invalid value type. (Must be an integer)"},
      {dialog("(ok.TabStops \"1\")"), "t.res Line 1: Invalid argument type (must be a value)"},
      {dialog("(ok.Labels a)"), "t.res Line 1: Invalid argument type (must be a value)"},
      {dialog("(ok.Doubles 1 x)"), "t.res Line 1: Invalid argument type (must be float value)"},
      {dialog("(.Layout x)"), "t.res Line 1: Invalid attribute type. Must be Layout."},
      {dialog("(ok.Label (Grid (Rows 1) (Cols 1)))"),
       "t.res Line 1: Invalid argument type (must be Grid definition)"},
      {dialog("(.Layout (Grid (Rows 1 1) (Cols 1) (Size 2 1) ok ok))"),
       "t.res Line 1: No cell for component. Position outside grid"},
      // A block over a taken cell is refused rather than overwriting it.
      {dialog("(.Layout (Grid (Rows 1 1) (Cols 1 1) (Pos 1 2) ok (Pos 1 1) (Size 2 2) ok))"),
       "t.res Line 1: No empty cells."},
      {dialog("(.Layout (Grid (Rows 1) (Cols 1 1) (Pos 1 2) (Size 1 2) ok))"),
       "t.res Line 1: No empty cells."},
      {dialog("(.Layout (Grid (Rows 1) (Cols 1) nobody))"), "t.res Line 1: No such component (nobody)."},
      {dialog("(.Layout (Grid (Rows 1) (Cols 1) \"ok\"))"),
       "t.res Line 1: Invalid argument type (must be component name, next position or subgrid)"},
      {dialog("(.Layout (Grid (Rows 1)))"), "t.res Line 1: Invalid number of arguments (must be > 2)"},
      {dialog("(.Layout (Grid (Rows 1) ok))"),
       "t.res Line 1: Invalid argument type (must be an optional grid name and rows or cols)"},
      {dialog("(.Layout (Grid (Rows 1) (Rows 1)))"), "_ui_GridPF: Grid stack empty or has invalid format."},
      {dialog("(.Layout (Grid (Rows 1) (Cols 1) (Pos 2 1)))"),
       "t.res Line 1: Row/Col number too big or too small (< 1)"},
      {dialog("(.Layout (Grid (Rows 1) (Cols 1) (Size 1 0)))"),
       "t.res Line 1: Rows/Cols number too big or too small (< 1)"},
      {dialog("(.Layout (Grid (Rows 1) (Cols 1) (Pos 1)))"),
       "t.res Line 1: Invalid number of arguments (must be 2)"},
      {dialog("(.Layout (Grid (Rows 1) (Cols 1) (Pos a 1)))"),
       "t.res Line 1: Invalid value format. Must be an intger."},
      {dialog("(.Layout (Grid (Rows x) (Cols 1)))"),
       "t.res Line 1: Invalid resource format. Must be an integer"},
      {dialog("(.Layout (Grid (Rows \"1\") (Cols 1)))"),
       "t.res Line 1: Invalid argument type (must be a value)"},
      {dialog("(.Layout (Grid " + strip129 + " (Cols 1)))"), "t.res Line 1: Too many grid's rows/cols."},
      {"(Pos 1 1)", "_ui_PosPF: Grid stack empty or has invalid format."},
      {"(Grid (Rows 1) (Cols 1))", "_ui_CurrentLayoutComponentsList: Empty components lists stack."},
      {"(Dialog d (Components) (Components) (Components) (Components) (Components) (Components) (Components) "
       "(Components) (Components))",
       "Components stack overflowed."},
      {"#inclde <a>", "Line 1: Expected `include`"},
      {"#include a", "Line 1: Expected `<>`"},
      {"#include <>", "Line 1: Error adding include"},
      {"#include <a", "Unexpected end of file found"},
      {"#include <" + long_name + ">", "Line 1: include name too long"},
  };
  for (const Refused& c : cases) {
    fresh();
    const ParseResult r = parse(c.text);
    EXPECT_TRUE(r.failed) << c.text;
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.text << "\n" << r.messages;
    // A failed parse has to clean up by itself: this is checked before any reset, so stacks or
    // rows left behind by an error path show up here with the text that caused them.
    EXPECT_TRUE(ctx_.components.empty() && ctx_.strips.empty()) << c.text;
    EXPECT_EQ(_ui_res_clusters_in_use(&ctx_), 0) << c.text;
  }
}

// A null message means the parse must print nothing at all. The outline shows what is left once
// the setting has been dropped.
struct Dropped {
  std::string text;
  const char* message;
  const char* outline;
};

// Entries that cannot be applied, and values the checks refuse, are
// reported and left out while the parse goes on.
TEST_F(ResText, DroppedSettings) {
  // There are two ways to be dropped. A value refused by its check leaves a marked entry ("Rate
  // dropped"), while an unknown attribute, a duplicate or an unknown component leaves none.
  // Duplicates depend on order: LabelMsgID after Label is refused, Label after LabelMsgID is kept
  // beside it. Of two entries for the same attribute the first one stays.
  const Dropped cases[] = {
      {dialog("(ok.Label \"x\") (ok.LabelMsgID 12)"),
       "t.res Line 1: Duplicate attribute (LabelMsgID) on component (ok).", "-2:Dialog:d[1:PushButton:ok{Label='x'}]\n"},
      {dialog("(ok.LabelMsgID 12) (ok.Label \"x\")"), nullptr,
       "-2:Dialog:d[1:PushButton:ok{LabelMsgID='12' Label='x'}]\n"},
      {dialog("(ok.Label \"x\") (ok.LABEL \"y\")"),
       "t.res Line 1: Duplicate attribute (LABEL) on component (ok).", "-2:Dialog:d[1:PushButton:ok{Label='x'}]\n"},
      {dialog("(ok.HelpText \"h\") (ok.HelpTextMsgID 3)"),
       "t.res Line 1: Duplicate attribute (HelpTextMsgID) on component (ok).",
       "-2:Dialog:d[1:PushButton:ok{HelpText='h'}]\n"},
      {dialog("(ok.Rate 5000)"), "t.res Line 1: Invalid value: 5000, found for attribute: Rate",
       "-2:Dialog:d[1:PushButton:ok{Rate dropped}]\n"},
      {dialog("(ok.Double 1e300)"), "found for attribute: Double",
       "-2:Dialog:d[1:PushButton:ok{Double dropped}]\n"},
      {dialog("(ok.Bogus 1)"), "t.res Line 1: No such attribute 'Bogus' for component (ok).",
       "-2:Dialog:d[1:PushButton:ok]\n"},
      {dialog("(ok._Expanded 1)"), "t.res Line 1: No such attribute '_Expanded' for component (ok).",
       "-2:Dialog:d[1:PushButton:ok]\n"},
      {dialog("(ok.Bogus 1)", " (PHolder ok)"),
       "t.res Line 1: No such attribute 'Bogus' for this component (ok).",
       "-2:Dialog:d[1:PushButton:ok 3:PHolder:ok]\n"},
      {dialog("(nobody.Label \"x\" (more.nested stuff))"), "t.res Line 1: No such component (nobody).",
       "-2:Dialog:d[1:PushButton:ok]\n"},
      {dialog("(ok. \"x\")"), "t.res Line 1: Attribute name missing. Must be \"ok.<Attribute>\".",
       "-2:Dialog:d[1:PushButton:ok]\n"},
      // A component list opened in a dropped value is gone with it: the next
      // entry looks in the dialog's own list.
      {dialog("(ok.Bogus (Components (PushButton x))) (ok.Label \"y\")"),
       "t.res Line 1: No such attribute 'Bogus' for component (ok).", "-2:Dialog:d[1:PushButton:ok{Label='y'}]\n"},
      {"(a.b 1) (Dialog d (Components) (Resources))",
       "_ui_CurrentLayoutComponentsList: Empty components lists stack.", "kind4\n-2:Dialog:d[]\n"},
      // The strips of a dropped entry are no grid's: the grid after it has its own.
      {dialog("(ok.Bogus (Cols 1 1 1)) (.Layout (Grid (Rows 1) (Cols 1 1) ok))"),
       "t.res Line 1: No such attribute 'Bogus' for component (ok).",
       "-2:Dialog:d{Layout={#0 1x2 rows 1 cols 1 1 | ok:3 .}}[1:PushButton:ok]\n"},
      {dialog("(.Layout (Grid (Rows) (Cols 1)))"), "t.res Line 1: Invalid arguments number (must be > 0)",
       "-2:Dialog:d{Layout={#0 0x1 rows cols 1 |}}[1:PushButton:ok]\n"},
  };
  for (const Dropped& c : cases) {
    fresh();
    const ParseResult r = parse(c.text);
    EXPECT_FALSE(r.failed) << c.text << "\n" << r.messages;
    // Without an expected message the output must be empty, which is stricter than leaving the
    // messages unchecked.
    if (c.message != nullptr) {
      EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.text << "\n" << r.messages;
    } else {
      EXPECT_EQ(r.messages, "") << c.text;
    }
    EXPECT_EQ(r.outline, c.outline) << c.text;
  }
}

TEST_F(ResText, IncludesJoinTheListOnce) {
  const ParseResult r = parse(
      "#include <more.res>\n# include \"more\"\n#include<x.RES>#include \".res\" #include <b.res\"\n"
      "(Dialog d (Components) (Resources))");
  EXPECT_FALSE(r.failed) << r.messages;
  EXPECT_EQ(r.outline, "-2:Dialog:d[]\n");
  // Six texts give four names. The extension is cut off in either case, so "more.res" and "more"
  // are one entry and x.RES becomes x. A name that is nothing but the extension stays whole, and
  // an opening angle bracket may be closed by a quote.
  EXPECT_EQ(ctx_.includes.names(), (std::vector<std::string>{"more", "x", ".res", "b"}));
}

// Each include is looked up among those listed by its hash: 40,000 names
// and their repeats cost a few comparisons each, where a scan of the list
// compared each with half the list.
TEST_F(ResText, ManyIncludesCostAFewComparisonsEach) {
  // The names are written twice, so half of the 80,000 look-ups add a name and half find one
  // already listed.
  constexpr int kNames = 40000;
  std::string text;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < kNames; ++i) text += "#include <inc" + std::to_string(i) + ">\n";
  const ParseResult r = parse(text);
  EXPECT_FALSE(r.failed);
  // The second round must add nothing, and the entry at the last index shows that the names keep
  // the order in which they were first seen.
  ASSERT_EQ(ctx_.includes.size(), static_cast<size_t>(kNames));
  EXPECT_EQ(ctx_.includes[kNames - 1], "inc" + std::to_string(kNames - 1));
  const size_t compared = ctx_.includes.comparisons();
  // The bound of 160,000 allows two comparisons for each look-up on average. Comparisons are
  // counted instead of time, so the result does not depend on the speed of the machine.
  EXPECT_LE(compared, static_cast<size_t>(4 * kNames));
  // A copy counts its own look-ups.
  ui_res_include_list copy = ctx_.includes;
  // The copy must already know inc0 through its own table, and the refused add must not move the
  // count of the original, which was read before the copy was made.
  EXPECT_EQ(copy.names(), ctx_.includes.names());
  EXPECT_FALSE(copy.add("inc0"));
  EXPECT_EQ(ctx_.includes.comparisons(), compared);
}

TEST_F(ResText, LinesAreCountedAcrossCommentsAndStrings) {
  const ParseResult r = parse("! one\n(Dialog d\n (Components (PushButton ok))\n (Resources (ok.Label \"a\nb\")\n"
                              " (ok.Sensitive 7)))");
  EXPECT_TRUE(r.failed);
  EXPECT_NE(r.messages.find("t.res Line 6: Invalid attribute format."), std::string::npos) << r.messages;
}

TEST_F(ResText, LengthEndsTheText) {
  const std::string text = "(Dialog d (Components) (Resources))(Dialog e (Components) (Resources))";
  const char* cursor = text.c_str();
  // The first dialog is exactly 35 characters long, so the count runs out at its closing
  // parenthesis although the buffer goes on with a second dialog.
  int remaining = 35;
  int failed = 0;
  const ui_res_node* n = _ui_parse_object(&cursor, &remaining, -1, &ctx_, 1, &failed);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->text, "d");
  EXPECT_EQ(remaining, 0);
  // With nothing remaining the call reports the end of the text, null with no failure, and does
  // not read on into dialog e.
  EXPECT_EQ(_ui_parse_object(&cursor, &remaining, -1, &ctx_, 1, &failed), nullptr);
  EXPECT_EQ(failed, 0);
}

// A text handed over as a view is read to the view's end, not to a NUL.
TEST_F(ResText, ADialogIsReadToTheEndOfItsView) {
  const std::string buffer = "(Dialog d (Components (PushButton ok)) (Resources))(Dialog e";
  // 51 characters are the complete first dialog. Reading even a little further would meet the
  // unfinished second one, which the whole buffer passed below shows to be an error.
  const std::string_view dialog_only = std::string_view(buffer).substr(0, 51);
  ui_res_node* tree = nullptr;
  std::string messages = uir_stderr_of([&] { EXPECT_EQ(_ui_parse_dialog("t.res", "d", dialog_only, &ctx_, &tree), 0); });
  ASSERT_NE(tree, nullptr) << messages;
  EXPECT_EQ(outline(tree), "-2:Dialog:d[1:PushButton:ok]");
  fresh();
  messages = uir_stderr_of([&] { EXPECT_EQ(_ui_parse_dialog("t.res", "d", buffer, &ctx_, &tree), -1); });
  EXPECT_NE(messages.find("Unexpected end of file found"), std::string::npos) << messages;
}

// Nested grids up to 64 levels; the 65th overflows the strip stack.
TEST_F(ResText, GridNestingLimit) {
  // Wraps ok in the given number of one-cell grids, each being the only content of the one around
  // it.
  auto nested = [](int levels) {
    std::string s = dialog("(.Layout ");
    // Cuts off the two closing parentheses that dialog() has added, so the grids can be written
    // inside the open entry. The three added at the end close the entry, the resources and the
    // dialog.
    s.resize(s.size() - 2);
    for (int i = 0; i < levels; ++i) s += "(Grid (Rows 1) (Cols 1) ";
    s += "ok";
    for (int i = 0; i < levels; ++i) s += ")";
    return s + ")))";
  };
  // A grid gets its number when it closes, so with 64 levels the innermost is #0 and the outermost
  // #63.
  ParseResult r = parse(nested(64));
  EXPECT_FALSE(r.failed) << r.messages.substr(0, 400);
  // Inner grids close first and take the lower numbers.
  EXPECT_NE(r.outline.find("{#63 1x1 rows 1 cols 1 | (#62 1x1"), std::string::npos);
  EXPECT_NE(r.outline.find("(#0 1x1 rows 1 cols 1 | ok:3):3"), std::string::npos);
  fresh();
  r = parse(nested(65));
  EXPECT_TRUE(r.failed);
  EXPECT_NE(r.messages.find("GridGeometry: Grids stack overflowed."), std::string::npos);
}

// Every nested expression holds a cluster row while it is read: 256 rows
// live at once are the most.
TEST_F(ResText, ClusterRowLimit) {
  // Builds entries nested inside one another. There is no component x, so the whole nest is
  // reported and dropped, and the outline shows only the button.
  auto nested = [](int levels) {
    std::string inner;
    for (int i = 0; i < levels; ++i) inner += "(x.y ";
    inner += std::string(static_cast<size_t>(levels), ')');
    return dialog(inner);
  };
  // The dialog and its Resources list hold one row each while the nest is read, so 254 levels come
  // to exactly 256 rows and 255 levels need one too many.
  ParseResult r = parse(nested(254));
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.outline, "-2:Dialog:d[1:PushButton:ok]\n");
  // The rows of the nested entries are all given back; the one still in use holds the finished
  // dialog.
  EXPECT_EQ(_ui_res_clusters_in_use(&ctx_), 1);
  fresh();
  r = parse(nested(255));
  EXPECT_TRUE(r.failed);
  EXPECT_NE(r.messages.find("_ui_parse_object: Internal memory cluster error."), std::string::npos);
}

// A row's nodes move with it when it merges, go when it is deleted, and a
// released node stays readable after the parse memory is gone.
TEST_F(ResText, ClusterRowsOwnTheirNodes) {
  // Rows are the unit of ownership: a node lives as long as the row it is in, unless it is
  // released from it. The test follows one set of nodes through merge, release, delete and reset.
  const int a = _ui_res_create_cluster(&ctx_);
  const int b = _ui_res_create_cluster(&ctx_);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  std::vector<ui_res_node*> made;
  for (int i = 0; i < 300; ++i) {
    // The nodes are taken from the two rows in turn, 150 each, so the merge below has to deal with
    // rows whose nodes were made interleaved.
    ui_res_node* n = _ui_res_cluster_node(&ctx_, i % 2 == 0 ? a : b);
    ASSERT_NE(n, nullptr);
    // The text is too long to be kept inside the string object, so it has a heap block of its own
    // that must survive and be freed along with the node.
    n->text = "node number " + std::to_string(i) + " with a name past the short-string room";
    made.push_back(n);
  }
  EXPECT_EQ(_ui_res_clusters_in_use(&ctx_), 2);
  // The first row goes into the second and ceases to exist. The nodes stay where they are in
  // memory: the old pointers are still used below, and only the row number in them has changed.
  ASSERT_EQ(_ui_res_cluster_merge(&ctx_, a, b), 0);
  EXPECT_EQ(_ui_res_clusters_in_use(&ctx_), 1);
  for (const ui_res_node* n : made) EXPECT_EQ(n->cluster, b);
  ui_res_node* kept = made[7];
  // Releasing takes the node out of its row, marked by a cluster of -1. A second release is
  // refused because of that mark.
  ASSERT_EQ(_ui_res_release_cluster_block(&ctx_, kept), 0);
  EXPECT_EQ(kept->cluster, -1);
  const std::string twice = uir_stderr_of([&] { EXPECT_EQ(_ui_res_release_cluster_block(&ctx_, kept), -1); });
  EXPECT_NE(twice.find("ReleaseClusterBlock: Internal memory cluster error."), std::string::npos) << twice;
  // Slots of a deleted row serve the next nodes.
  ASSERT_EQ(_ui_res_delete_cluster(&ctx_, b), 0);
  EXPECT_EQ(_ui_res_clusters_in_use(&ctx_), 0);
  const int c = _ui_res_create_cluster(&ctx_);
  ASSERT_GE(c, 0);
  for (int i = 0; i < 300; ++i) ASSERT_NE(_ui_res_cluster_node(&ctx_, c), nullptr);
  // The reset ends the parse memory while kept is still held, which is the case a caller that
  // keeps a node depends on.
  fresh();
  // The library reads it again (under AddressSanitizer a freed block would be caught).
  uir_stderr_of([&] { EXPECT_EQ(_ui_res_release_cluster_block(&ctx_, kept), -1); });
  EXPECT_EQ(kept->text, "node number 7 with a name past the short-string room");
  // The released node belongs to no row, so no later reset ends its life. The test has to do it by
  // hand, which also frees the text's heap block.
  kept->~ui_res_node();
}

#if defined(ZV_ASAN_RUNTIME)
// A node of a deleted row is unreadable, as a freed heap block would be:
// the library's own read of it is caught.
TEST_F(ResText, NodesOfADeletedRowAreUnreadable) {
  const int row = _ui_res_create_cluster(&ctx_);
  ASSERT_GE(row, 0);
  ui_res_node* n = _ui_res_cluster_node(&ctx_, row);
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(_ui_res_delete_cluster(&ctx_, row), 0);
  // The statement runs in a child process that is expected to die. The pattern is the name
  // AddressSanitizer gives to an access to memory marked unreadable by hand, so the test makes
  // sense only in a build with that runtime.
  EXPECT_DEATH(_ui_res_release_cluster_block(&ctx_, n), "use-after-poison");
}
#endif

TEST_F(ResText, UnnamedGridsAreNumberedUpTo1023) {
  std::string text;
  // The number of unnamed grids is kept in the context and runs on across top-level objects, so
  // 1025 layouts with one grid each use up the numbers 0 to 1023 and leave one grid over.
  for (int i = 0; i < 1025; ++i) text += "(Layout l (Components) (Resources (.Layout (Grid (Rows 1) (Cols 1)))))";
  const ParseResult r = parse(text);
  ASSERT_FALSE(r.failed);
  EXPECT_NE(r.outline.find("{#1023 1x1"), std::string::npos);
  // The first and the last occurrence are the same, so exactly one grid went without a number and
  // shows -1. The counter itself stops at 1024.
  EXPECT_EQ(r.outline.rfind("{#-1 1x1"), r.outline.find("{#-1 1x1"));
  EXPECT_NE(r.outline.find("{#-1 1x1"), std::string::npos);
  EXPECT_EQ(ctx_.unnamed_grids, 1024);
}

TEST_F(ResText, ContextResetForgetsScrolledNames) {
  parse("(Dialog d (Components (ScrolledLayout x)) (Resources))");
  // Only the reset is called, without a new init, so the context has to be usable straight after
  // it. If the name x were still remembered, the layout would come out as
  // "-32:ScrolledLayout:x[]", as it does in AcceptedTexts.
  _ui_res_reset_context(&ctx_);
  const ParseResult r = parse("(Layout x (Components) (Resources))");
  EXPECT_EQ(r.outline, "-1:Layout:x[]\n");
}

TEST_F(ResText, CompanionsFollowTheClass) {
  // The same name array has different companions from class to class. A count of 0 means the
  // attribute is a name array without companions, -1 that it is no name array for this class. The
  // classes are given by name only, and several of them are not in the fixture.
  const struct {
    const char* klass;
    const char* names;
    std::vector<std::string> companions;  // empty with -1: no name array
    int count;
  } cases[] = {
      {"List", "Names", {"Labels", "ItemHelpText"}, 2},
      {"Label", "Names", {"Labels", "ItemImage", "_ItemImageFG", "_ItemImageBG"}, 4},
      {"RadioGroup", "Names", {"Labels", "ItemHelpText", "ItemImage", "_ItemImageFG", "_ItemImageBG"}, 5},
      {"ScrolledLayout", "Names", {}, 0},
      {"Table", "ColumnNames", {"ColumnLabels", "ColumnWidths", "ColumnResizings"}, 3},
      {"Tree", "TreeColumnsNames", {"TreeColumnsTitles", "TreeColumnsWidths", "TreeColumnsJusts"}, 3},
      {"List", "Labels", {}, -1},
  };
  const ui_attr_row* rows = _ui_attr_table_rows();
  // Turns the numbers back into names, so that a mismatch prints attribute names and the order of
  // the companions can be read in the failure.
  auto name_of = [&](int id) {
    for (int r = 0; r < UI_ATTR_TABLE_ROWS; ++r) {
      if (rows[r].id == id) return std::string(rows[r].name);
    }
    return std::string("?");
  };
  auto id_of = [&](const char* name) {
    for (int r = 0; r < UI_ATTR_TABLE_ROWS; ++r) {
      if (std::string(rows[r].name) == name) return rows[r].id;
    }
    return 0;
  };
  for (const auto& c : cases) {
    const int* ids = nullptr;
    // The id array is read only as far as the count goes, so with 0 or -1 it is not touched and
    // may stay null.
    ASSERT_EQ(_ui_array_companions(c.klass, id_of(c.names), &ids), c.count) << c.klass << " " << c.names;
    std::vector<std::string> got;
    for (int k = 0; k < c.count; ++k) got.push_back(name_of(ids[k]));
    EXPECT_EQ(got, c.companions) << c.klass << " " << c.names;
  }
}

TEST_F(ResText, ArrayCountsOfParsedComponents) {
  // Names sets the count that its companions must match, and it is reported first even where
  // Labels comes first in the text. TabStops is no companion, so its single value does no harm,
  // and without Names there is nothing to compare Labels with.
  const struct {
    std::string text;
    int result;
    const char* output;
  } cases[] = {
      {dialog("(ok.Names \"a\" \"b\" \"c\") (ok.Labels \"A\" \"B\")"), -1,
       "Attribute array count mismatch on component ok.\n"
       "Attribute Names has count of 3, Attribute Labels has count of 2\n"},
      {dialog("(ok.Labels \"A\") (ok.Names \"a\" \"b\") (ok.ItemHelpText \"h\" \"i\")"), -1,
       "Attribute array count mismatch on component ok.\n"
       "Attribute Names has count of 2, Attribute Labels has count of 1\n"},
      {dialog("(ok.Names \"a\" \"b\") (ok.Labels \"A\" \"B\") (ok.TabStops 1)"), 0, ""},
      {dialog("(ok.Labels \"A\" \"B\")"), 0, ""},
  };
  for (const auto& c : cases) {
    fresh();
    const ui_res_node* d = first_object(c.text);
    ASSERT_NE(d, nullptr) << c.text;
    int result = 0;
    const std::string out = uir_stderr_of([&] { result = _ui_check_array_counts(d); });
    EXPECT_EQ(result, c.result) << c.text;
    // The output is compared whole, so a good component must print nothing and a bad one must
    // print only its first mismatch.
    EXPECT_EQ(out, c.output) << c.text;
  }
}


// The linked chain: the tree, then the menu panes chained behind it.
std::string chain_outline(const ui_res_node* n) {
  // Nodes in the chain are joined by " | ", so a pane chained behind the dialog cannot be mistaken
  // for one of its children, which stand inside the brackets.
  std::string s;
  for (; n != nullptr; n = n->next) s += (s.empty() ? "" : " | ") + outline(n);
  return s;
}

// On success the wanted text must equal the whole chain; on failure it need only be part of the
// messages.
struct LinkCase {
  std::string text;
  int result;
  const char* want;  // in the outline on success, in the messages on failure
};

TEST_F(ResText, LinkingReplacesReferencesByTheirContainers) {
  const auto layout = [](const char* name, const char* comps) {
    return std::string("(Layout ") + name + " (Components " + comps + ") (Resources))";
  };
  // The button is named after the pane, i_m for pane m, because component names must differ across
  // the containers of a file.
  const auto pane = [](const char* name) {
    return std::string("(MenuPane ") + name + " (Components (PushButton i_" + name + ")) (Resources))";
  };
  // A layout has one place in the tree, so a second reference to it is refused, while any of
  // several buttons may name the same pane because the pane is only chained behind the tree. A Tab
  // keeps its names as a list instead of taking the layouts in. The duplicate b is refused even
  // though nothing refers to the layout that holds it.
  const LinkCase cases[] = {
      {"(Dialog d (Components (SubLayout l)) (Resources))" + layout("l", "(PushButton b)"), 0,
       "-2:Dialog:d[-1:Layout:l[1:PushButton:b]]"},
      {"(Dialog d (Components (ScrolledLayout l)) (Resources))" + layout("l", "(PushButton b)"), 0,
       "-2:Dialog:d[-32:ScrolledLayout:l[1:PushButton:b]]"},
      // A missing layout is a stub a PHolder of the same container vouches for.
      {"(Dialog d (Components (SubLayout gone) (PHolder gone)) (Resources))", 0,
       "-2:Dialog:d[kind-13 3:PHolder:gone]"},
      {"(Dialog d (Components (SubLayout gone)) (Resources))", -1, "Missing definition for container 'gone'"},
      {"(Dialog d (Components (SubLayout l) (SubLayout m)) (Resources))" + layout("l", "(PushButton b)") +
           layout("m", "(SubLayout l)"),
       -1,
       "More than one reference to layout 'l'"},
      {"(Dialog d (Components (Tab t m)) (Resources))" + pane("m"), -1,
       "Dialog or MenuPane cannot be used like sublayout"},
      {"(Dialog d (Components (Tab t l1 l2)) (Resources))" + layout("l1", "(PushButton a)") +
           layout("l2", "(PushButton b)"),
       0, "-2:Dialog:d[-4:Tab:t<l1,l2>]"},
      {"(Dialog d (Components (SubLayout m)) (Resources))" + pane("m"), -1,
       "SubLayout 'm' does not reference a Layout or ScrolledLayout component"},
      // One pane for three buttons: linked once, chained once behind the dialog.
      {"(Dialog d (Components (CascadeButton c1 m) (CascadeButton c2 m) (CascadeButton c3 m)) (Resources))" +
           pane("m"),
       0,
       "-2:Dialog:d[-10:CascadeButton:c1<m> -10:CascadeButton:c2<m> -10:CascadeButton:c3<m>] | "
       "-6:MenuPane:m[1:PushButton:i_m]"},
      {"(Dialog d (Components (Menu nopane)) (Resources))", -1, "Missing definition for container 'nopane'"},
      {"(Dialog d (Components (Table t) (Table u)) (Resources)) (TableLayout t (Components (PushButton c)) "
       "(Resources))",
       0, "-2:Dialog:d[-21:Table:t[1:PushButton:c] -20:Table:u]"},
      {"(Dialog d (Components (PushButton b)) (Resources))" + layout("l", "(PushButton b)"), -1,
       "Duplicate component name 'b'"},
      {"(Dialog d (Components) (Resources)) (Dialog e (Components) (Resources))", -1,
       "More than one dialog definition."},
      {layout("l", "(PushButton b)"), -1, "No Dialog component defined in resource file."},
      {[&] {
         // The dialog and 512 layouts make 513 containers, which is over the limit for one file.
         // The names are all different, so no other check can refuse the text first.
         std::string many = "(Dialog d (Components) (Resources))";
         for (int i = 0; i < 512; ++i) many += "(Layout l" + std::to_string(i) + " (Components) (Resources))";
         return many;
       }(),
       -1, "Too many layouts in one resource file"},
  };
  for (const LinkCase& c : cases) {
    fresh();
    ui_res_node* tree = nullptr;
    int result = 0;
    const std::string out =
        uir_stderr_of([&] { result = _ui_parse_dialog("t.res", "t", c.text, &ctx_, &tree, 1, -1); });
    EXPECT_EQ(c.result, result) << c.text << "\n" << out;
    // A success that left the tree null goes to the other branch, where the wanted outline is not
    // found among the messages; the case then fails without a null pointer being followed.
    if (c.result == 0 && tree != nullptr) {
      EXPECT_EQ(c.want, chain_outline(tree)) << c.text;
    } else {
      EXPECT_NE(std::string::npos, out.find(c.want)) << c.text << "\n" << out;
      EXPECT_EQ(0u, ctx_.objects.size()) << c.text;  // the failed parse's entries are gone
    }
  }
  // The menu pane's three references and the one of its chaining.
  fresh();
  ui_res_node* tree = nullptr;
  uir_stderr_of([&] {
    _ui_parse_dialog("t.res", "t",
                     "(Dialog d (Components (CascadeButton a m) (MenuBar b m m)) (Resources))" + pane("m") +
                         layout("spare", "(PushButton s)"),
                     &ctx_, &tree, 1, -1);
  });
  // The entries follow the text: the dialog, pane m and the layout spare, so index 1 is the pane.
  // CascadeButton a counts once and MenuBar b, which names the pane twice, counts twice.
  ASSERT_EQ(3u, ctx_.objects.size());
  EXPECT_EQ(4, ctx_.objects[1].references);
  std::string name;
  int found = 0;
  // A result of 0 means a container was found and its name stored, 1 that there is none. The only
  // one nobody refers to is spare, so asking with 1 gives its name and asking with 2 finds
  // nothing.
  const std::string info = uir_stderr_of([&] { found = _ui_res_unreferenced_container("t.res", 1, &ctx_, &name); });
  EXPECT_EQ(0, found);
  EXPECT_EQ("spare", name);
  uir_stderr_of([&] { found = _ui_res_unreferenced_container("t.res", 2, &ctx_, &name); });
  EXPECT_EQ(1, found);

  // The checker links a file without a dialog from its first container.
  const struct {
    std::string text;
    int result;
    const char* want;
  } checks[] = {
      {layout("a", "(SubLayout b)") + layout("b", "(PushButton p)"), 0, "-1:Layout:a[-1:Layout:b[1:PushButton:p]]"},
      {"(Dialog d (Components) (Resources)) (Dialog e (Components) (Resources))", -1,
       "More than 1 Dialog defined in resource file."},
      {layout("a", "(SubLayout gone)"), -1, "Missing definition for container 'gone'"},
  };
  for (const auto& c : checks) {
    fresh();
    tree = nullptr;
    int result = 0;
    const std::string out = uir_stderr_of([&] { result = _ui_parse_for_check("t.res", c.text, &ctx_, &tree, -1); });
    EXPECT_EQ(c.result, result) << c.text << "\n" << out;
    if (c.result == 0) {
      ASSERT_NE(nullptr, tree);
      EXPECT_EQ(c.want, chain_outline(tree));
    } else {
      EXPECT_NE(std::string::npos, out.find(c.want)) << out;
    }
  }
}

TEST_F(ResText, AnIncludedLayoutLinksAsIfInTheSameFile) {
  zvt::TempDir dir("reslink");
  dir.write("more.res", "(Layout l (Components (PushButton b)) (Resources))");
  ui_platform_upcalls fake{};
  // The entries not set here are null. The function must be a lambda without captures to convert
  // to a plain function pointer, which is why the directory reaches it through the global
  // g_user_dir.
  fake._ui_getenv_hidden = [](const char* name) -> const char* {
    if (std::string(name) == "UI_MSG_AUDIENCE") return "HOOKWORM";
    if (std::string(name) == "UI_SEARCH_CURRENT_DIR") return "F";
    return std::string(name) == "UI_USER_DIR" ? getenv_user_dir() : nullptr;
  };
  // Set before the fake environment goes in, so that the search path built below already finds the
  // temporary directory under UI_USER_DIR.
  g_user_dir = dir.path();
  const ui_platform_upcalls saved = ui_platform_upcalls_install(fake);
  // The path is dropped and built again only after the fake has been installed; otherwise it could
  // still hold directories from the earlier environment.
  _ui_search_path_reset();
  ASSERT_EQ(0, _ui_search_path_init());
  // Both spellings, brackets with the extension and quotes without it, must lead to the same file
  // and the same tree.
  for (const char* include : {"#include <more.res>", "#include \"more\""}) {
    fresh();
    ui_res_node* tree = nullptr;
    int result = -1;
    const std::string out = uir_stderr_of([&] {
      result = _ui_parse_dialog("t.res", "t", std::string(include) + "\n(Dialog d (Components (SubLayout l)) (Resources))",
                                &ctx_, &tree, 1, 0);
    });
    ASSERT_EQ(0, result) << out;
    EXPECT_EQ("-2:Dialog:d[-1:Layout:l[1:PushButton:b]]", chain_outline(tree));
    // The context is left naming the file that was read last, here the included one with its full
    // path and no longer the t.res passed in.
    EXPECT_EQ(dir.file("more.res"), ctx_.file);
  }
  fresh();
  int result = 0;
  // The dialog is complete and needs nothing from the include, yet the missing file alone makes
  // the parse fail. No tree is asked for, so the result pointer is null.
  const std::string out = uir_stderr_of([&] {
    result = _ui_parse_dialog("t.res", "t", "#include \"absent\"\n(Dialog d (Components) (Resources))", &ctx_,
                              nullptr, 1, 0);
  });
  EXPECT_EQ(-1, result);
  EXPECT_NE(std::string::npos, out.find("Failed to load included resource file 'absent'")) << out;
  // The path goes first and the real upcalls come back after it, so later tests do not search the
  // temporary directory.
  _ui_search_path_reset();
  ui_platform_upcalls_install(saved);
}

}  // namespace

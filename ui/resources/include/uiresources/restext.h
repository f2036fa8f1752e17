// Resource texts (".res"): the parser that turns the text of one resource
// file into parse trees, one per top-level object, held in a parse context.
// The parser checks and records only; linking and building read the trees.
//
// Nodes, texts, strips and grids of a parse belong to memory cluster rows of
// the context: every nested expression is read in a row of its own, merged
// into its parent's on success and deleted on failure, so a failing level
// frees exactly what it built. Main thread only.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "uikernel/db.h"
#include "uiresources/grid.h"

/// One registered component class as the parser sees it.
struct ui_res_class_entry {
  const char* name;
  int is_private;
  DBHandle key;  // the class key holding the class's attributes
};

/// The classes registered so far, in registration order: count() of them,
/// get(i) fills the i-th. The class registry installs these.
struct ui_res_class_source {
  int (*count)();
  int (*get)(int index, ui_res_class_entry* out);
};
void _ui_res_set_class_source(const ui_res_class_source& source);

/// Parser value types of attribute descriptors.
enum : int {
  UI_RES_VT_INT = 1,
  UI_RES_VT_BOOL = 2,
  UI_RES_VT_REAL = 3,
  UI_RES_VT_STRING = 4,
  UI_RES_VT_INT_ARRAY = 5,
  UI_RES_VT_INT1_ARRAY = 6,
  UI_RES_VT_REAL_ARRAY = 7,
  UI_RES_VT_STRING_ARRAY = 8,
  UI_RES_VT_GRID = 9,
};

/// One attribute a resource file may set on a class, and, in a component's
/// copy, the value read for it.
struct ui_res_attr_desc {
  std::string name;  // resource name; an alias without its leading '_'
  int id = 0;        // UI_ATTR_LIST_END once the setting was dropped
  int vtype = 0;
  int ival = 0;
  double dval = 0.0;
  std::string sval;
  ui_grid_t* grid = nullptr;  // owned by the copy until taken
  int count = 0;
  std::vector<int> iarr;
  std::vector<double> darr;
  std::vector<std::string> sarr;
  DBHandle default_value = DB_HANDLE_ERROR;  // the class's value handle
};

/// Node kinds.
enum : int {
  UI_RES_EXPR = 1,
  UI_RES_ARG = 2,
  UI_RES_COMPONENT = 3,
  UI_RES_DONE = 4,
  UI_RES_COMPONENTS = 5,
  UI_RES_RESOURCES = 6,
  UI_RES_GRID = 7,
  UI_RES_POS = 8,
  UI_RES_ROWS = 9,
  UI_RES_COLS = 10,
  UI_RES_SIZE = 11,
  UI_RES_STUB = -13,
};

/// Type codes of the keyword rows.
enum : int {
  UI_RES_T_DIALOG = -2,
  UI_RES_T_LAYOUT = -1,
  UI_RES_T_SUBLAYOUT = -3,
  UI_RES_T_TAB = -4,
  UI_RES_T_MENUBAR = -5,
  UI_RES_T_MENUPANE = -6,
  UI_RES_T_MENU = -7,
  UI_RES_T_CASCADE = -10,
  UI_RES_T_SUBTOOLBAR = -11,
  UI_RES_T_TOOLBAR = -12,
  UI_RES_T_PHSTUB = -13,
  UI_RES_T_SASHLAYOUT = -14,
  UI_RES_T_SASH = -15,
  UI_RES_T_SCROLLED = -16,
  UI_RES_T_FLYOUT = -17,
  UI_RES_T_SCRLAYOUT = -32,
};

struct ui_res_row;

/// A parse node.
struct ui_res_node {
  int kind = 0;
  int subtype = 0;
  std::string text;        // expression name, argument text or component name
  std::string class_name;  // components
  const ui_res_row* row = nullptr;  // expressions: the keyword row; components: the class row
  std::vector<ui_res_attr_desc> attrs;  // components: the settings read
  ui_res_node* first = nullptr;     // lists: the first element
  ui_res_node* children = nullptr;  // containers: the first component
  ui_grid_t* grid = nullptr;        // grids, owned until taken
  int pair[2] = {0, 0};             // position (row, col) or span (rows, cols)
  int strip_count = 0;              // row and column strips
  ui_res_node* list = nullptr;      // Tab, MenuBar, CascadeButton, FlyOutButton names
  ui_res_node* next = nullptr;
  int cluster = -1;
  ui_res_node* cluster_next = nullptr;  // the next node of its cluster row
  // An expression that reads a resource entry: the component and setting.
  ui_res_node* target = nullptr;
  int target_attr = -1;
  ~ui_res_node();
};

/// One row of the parser table.
struct ui_res_row {
  std::string name;
  int type = 0;
  int function = 0;  // which parse function reads the row's expressions
  std::vector<ui_res_attr_desc> attrs;  // empty for rows of no class
};

/// One top-level object of a file.
struct ui_res_object {
  int type = 0;
  std::string name;
  ui_res_node* tree = nullptr;
  int references = 0;
};

struct ui_res_cluster_row;
struct ui_res_parse_memory;
struct ui_res_parse_memory_free {
  void operator()(ui_res_parse_memory* memory) const;
};

/// Include names in the order first met, each once. A name is looked up
/// by its hash, so that a file of many includes is read in time linear in
/// their number.
class ui_res_include_list {
 public:
  ui_res_include_list() = default;
  ui_res_include_list(std::initializer_list<std::string> names);
  ui_res_include_list(const ui_res_include_list& other);
  ui_res_include_list& operator=(const ui_res_include_list& other);
  /// Appends name unless it is listed; false when it was.
  bool add(const std::string& name);
  void clear();
  const std::vector<std::string>& names() const { return names_; }
  size_t size() const { return names_.size(); }
  bool empty() const { return names_.empty(); }
  const std::string& operator[](size_t i) const { return names_[i]; }
  std::vector<std::string>::const_iterator begin() const { return names_.begin(); }
  std::vector<std::string>::const_iterator end() const { return names_.end(); }
  /// How many times a name was compared with a listed one since the list
  /// was made: the work of the look-ups.
  size_t comparisons() const { return *comparisons_; }

 private:
  struct counted_equal {
    size_t* count;
    bool operator()(const std::string& a, const std::string& b) const {
      ++*count;
      return a == b;
    }
  };
  std::vector<std::string> names_;
  std::unique_ptr<size_t> comparisons_ = std::make_unique<size_t>(0);
  std::unordered_set<std::string, std::hash<std::string>, counted_equal> index_{
      0, std::hash<std::string>(), counted_equal{comparisons_.get()}};
};

/// The parse context of one file and its includes.
struct ui_res_context {
  int line = 1;
  std::string file;         // printed first by "... Line %d:" messages
  std::string top_keyword;  // of the object being read
  std::vector<ui_res_cluster_row*> clusters;  // 256 rows, null when free
  std::unique_ptr<ui_res_parse_memory, ui_res_parse_memory_free> memory;  // rows and nodes
  int top_cluster = -1;                        // shared by the top-level objects
  std::vector<ui_res_node*> components;        // open components lists, at most 8
  struct strip_pair {
    GridStrip* cols = nullptr;
    int ncols = -1;  // -1: not given yet
    GridStrip* rows = nullptr;
    int nrows = -1;
  };
  std::vector<strip_pair> strips;  // at most 64
  int unnamed_grids = 0;
  std::vector<ui_res_object> objects;  // at most 512
  int committed = 0;
  std::string placeholder_file;
  std::string placeholder_name;
  std::string placeholder_text;  // the placeholder file's text while it loads
  ui_res_include_list includes;
};

/// Builds the parser table, or rebuilds it when the number of classes
/// changed since; 0, or -1 with a message.
int _ui_res_setup_parser_tables();
/// The current parser table (rows in table order).
const std::vector<ui_res_row>& _ui_res_parser_table();
/// The row of a keyword or class name (exact), or null.
const ui_res_row* _ui_res_find_row(const char* name);
/// The descriptor of an attribute (name without regard to case) in a row, or null.
const ui_res_attr_desc* _ui_res_find_desc(const ui_res_row* row, const char* name);

/// Sets a context up: line 1, empty stacks and tables, current parser table; 0 or -1.
int _ui_res_init_context(ui_res_context* ctx);
/// Frees every cluster row and forgets objects, names, includes and the
/// scrolled layout names; empties both stacks.
void _ui_res_reset_context(ui_res_context* ctx);

/// Reads one top-level expression or include directive from *cursor
/// (NUL-ended or *remaining bytes long), advancing both; cluster is the row
/// to read into, or -1 for the context's shared row. The node made, or null:
/// with *failed 0 when only whitespace and comments were left, with
/// *failed 1 after an error was reported.
ui_res_node* _ui_parse_object(const char** cursor, int* remaining, int cluster, ui_res_context* ctx, int depth,
                              int* failed);

/// Cluster operations; -1 or null when misused, with a message.
int _ui_res_create_cluster(ui_res_context* ctx);
int _ui_res_cluster_merge(ui_res_context* ctx, int from, int to);
int _ui_res_delete_cluster(ui_res_context* ctx, int row);
/// A node allocated in a row.
ui_res_node* _ui_res_cluster_node(ui_res_context* ctx, int row);
/// Takes a node out of its row without freeing it (it outlives the parse).
int _ui_res_release_cluster_block(ui_res_context* ctx, ui_res_node* node);
/// Number of rows in use.
int _ui_res_clusters_in_use(const ui_res_context* ctx);
/// The node blocks of the largest parse so far wait, free, for the next
/// parse; these let them go (the toolkit's close) and count them.
void _ui_res_free_spare_nodes();
size_t _ui_res_spare_node_blocks();

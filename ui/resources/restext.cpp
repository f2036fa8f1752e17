// Resource text parser: lexer, parser table and the parse functions.
#include "uiresources/restext.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/uimsg.h"
#include "uikernel/validate.h"
#include "uiresources/valtext.h"
#include "resnames_internal.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// A row's nodes, chained through their cluster_next in the order made.
struct ui_res_cluster_row {
  // The tail lets a node be appended, or a whole row be joined on, without walking the chain. Both
  // pointers are null in an empty row, and they have to change together.
  ui_res_node* head = nullptr;
  ui_res_node* tail = nullptr;
};

// The memory of one parse: the cluster rows, and the nodes carved from
// blocks of many and freed together when the parse ends. A dialog of
// thousands of components makes tens of thousands of nodes; one heap
// block each scattered them among everything else the build allocates.
struct ui_res_parse_memory {
  static constexpr size_t kBlockNodes = 128;
  // Raw storage with the size and alignment of a node. Nodes are built in it by placement new and
  // destroyed by hand, so deleting a block runs no node destructor; free_row() has to have run
  // first for the nodes to give up their grids.
  struct alignas(ui_res_node) slot {
    unsigned char bytes[sizeof(ui_res_node)];
  };

  // Row i backs entry i of the context's cluster list, which points here while the cluster is
  // open. The static_assert below ties the length to kClusterRows.
  ui_res_cluster_row rows[256];
  std::vector<std::unique_ptr<slot[]>> blocks;
  // Starts at the full count although there is no block yet, so the first make() takes the path
  // that fetches one. Only the last block can have slots not yet handed out.
  size_t used = kBlockNodes;         // slots handed out of the last block
  std::vector<ui_res_node*> unused;  // slots of destroyed nodes
  bool released = false;             // a node outlives the parse

  // Slots come from destroyed nodes of this parse first, then from the last block, then from a
  // spare block, and from the heap when no spare is left. The new node is in no row yet: the
  // caller must link it into one, since the rows are how the destructor finds the nodes to
  // destroy.
  ui_res_node* make() {
    void* at = nullptr;
    if (!unused.empty()) {
      at = unused.back();
      unused.pop_back();
    } else {
      if (used == kBlockNodes) {
        if (spare.empty()) {
          spare.emplace_back(new slot[kBlockNodes]);
          poison(spare.back().get(), sizeof(slot) * kBlockNodes);
        }
        blocks.push_back(std::move(spare.back()));
        spare.pop_back();
        used = 0;
      }
      at = &blocks.back()[used++];
    }
    // This must come before the placement new, because the constructor writes to the slot and a
    // poisoned slot would be reported.
    unpoison(at, sizeof(slot));
    return new (at) ui_res_node;
  }

  // reuse: the slots serve this parse again (not when it ends).
  void free_row(ui_res_cluster_row* r, bool reuse = true) {
    for (ui_res_node* n = r->head; n != nullptr;) {
      // The link lies inside the node, so it is read before the node is destroyed and its slot
      // poisoned.
      ui_res_node* next = n->cluster_next;
      n->~ui_res_node();
      poison(n, sizeof(slot));
      // At the end of the parse whole blocks go back, so listing single slots would serve nothing.
      if (reuse) unused.push_back(n);
      n = next;
    }
    *r = {};
  }

  // Takes the whole spare list in one swap, so the lock is held briefly and make() needs none. A
  // parse that starts while another holds the spares finds an empty list and allocates its own
  // blocks.
  ui_res_parse_memory() {
    const std::lock_guard<std::mutex> hold(spare_lock());
    spare.swap(spare_blocks());
  }

  ~ui_res_parse_memory() {
    // Nodes are destroyed before their blocks are dealt with, because destroying them frees the
    // grids they still own.
    for (ui_res_cluster_row& r : rows) free_row(&r, false);
    if (released) {
      // A released node lives on: its blocks stay, reachable.
      static auto* const kept = new std::vector<std::unique_ptr<slot[]>>;
      // All blocks of the parse are kept, since nothing records which of them holds the released
      // node. They are made readable again because that node is still in use.
      for (auto& b : blocks) {
        unpoison(b.get(), sizeof(slot) * kBlockNodes);
        kept->push_back(std::move(b));
      }
      // The loop has moved the pointers out, so the entries are null. Clearing them keeps the next
      // loop from adding null blocks to the spare list.
      blocks.clear();
    }
    // The blocks wait for the next parse. Handed back to the C library
    // they would go back to the system from the top of its heap, and the
    // next dialog would fault every page of them in again.
    for (auto& b : blocks) {
      poison(b.get(), sizeof(slot) * kBlockNodes);
      spare.push_back(std::move(b));
    }
    {
      const std::lock_guard<std::mutex> hold(spare_lock());
      std::vector<std::unique_ptr<slot[]>>& keep = spare_blocks();
      // The longer list wins and the other is freed with this object. If one parse took 5 spares
      // and a second one, started meanwhile, leaves 2 blocks behind, the first finds 2 < 5 at its
      // end, puts its 5 back and frees the 2.
      if (keep.size() < spare.size()) keep.swap(spare);
    }
    // What is left in this list is deleted right after the body, and the heap must get its memory
    // back unpoisoned.
    for (auto& b : spare) unpoison(b.get(), sizeof(slot) * kBlockNodes);
  }

  // The mutex is allocated and not destroyed, so a parse that ends while statics are being torn
  // down can still lock it.
  static std::mutex& spare_lock() {
    static auto* const lock = new std::mutex;
    return *lock;
  }
  // The blocks of the largest parse so far, free; reachable to the end.
  static std::vector<std::unique_ptr<slot[]>>& spare_blocks() {
    static auto* const blocks = new std::vector<std::unique_ptr<slot[]>>;
    return *blocks;
  }
  std::vector<std::unique_ptr<slot[]>> spare;  // taken from spare_blocks()

  // Under AddressSanitizer a slot is unreadable while no node lives in it,
  // as a freed heap block would be.
  static void poison(void* at, size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __asan_poison_memory_region(at, size);
#else
    (void)at;
    (void)size;
#endif
  }
  static void unpoison(void* at, size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __asan_unpoison_memory_region(at, size);
#else
    (void)at;
    (void)size;
#endif
  }
};

// The delete has to stand where ui_res_parse_memory is a complete type, which is why it is reached
// through a deleter defined here.
void ui_res_parse_memory_free::operator()(ui_res_parse_memory* memory) const { delete memory; }

// A grid has one owner at a time: the grid node, the setting it was assigned to, or the cell of an
// outer grid. Code that hands a grid on must null the old pointer, or this destructor frees it a
// second time.
ui_res_node::~ui_res_node() {
  if (grid != nullptr) _ui_grid_free(&grid);
  for (ui_res_attr_desc& d : attrs) {
    if (d.grid != nullptr) _ui_grid_free(&d.grid);
  }
}

namespace {

// Folds ASCII letters alone, so the result does not depend on the locale. The loop stops at the
// shorter string, and the last test then tells "abc" from "abcd" by comparing the terminator with
// 'd'.
bool same_ignoring_case(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}

// Messages about the text being parsed go out as kUser, those about parser state or memory as
// kInternal.
constexpr int kUser = UI_MSG_USER;
constexpr int kInternal = UI_MSG_INTERNAL;
constexpr int kClusterRows = 256;
static_assert(sizeof(ui_res_parse_memory::rows) / sizeof(ui_res_cluster_row) == kClusterRows);
// Longest keyword, word or include name in characters: 255 are accepted and one more is an error.
// Quoted strings have no such limit.
constexpr int kMaxName = 255;
// Limit of component lists open at one time, which is how deep containers can nest.
constexpr int kComponentsDepth = 8;
constexpr int kGridDepth = 64;
// With both strips held to 128 entries a grid has at most 128 * 128 = 16384 cells, so the product
// fits an int, the counts fit int16_t and the spans fit uint8_t.
constexpr int kMaxStrip = 128;

// Selects the branch Parser::call() takes for a keyword; component() also uses it to decide how
// many words are allowed.
enum Function : int {
  kFnContainer = 1,
  kFnReference,
  kFnNameList,   // Tab, MenuBar
  kFnOptional,   // CascadeButton, FlyOutButton
  kFnComponent,  // generic component
  kFnComponents,
  kFnResources,
  kFnGrid,
  kFnRows,
  kFnCols,
  kFnPos,
  kFnSize,
};

struct StaticRow {
  const char* name;
  // Zero or negative in this table. Rows made from registered classes are numbered from 1 upwards,
  // so the two kinds cannot collide.
  int type;
  int function;
  const char* klass;   // class of its nodes, null for none
  const char* syntax;  // the syntax message of the form
};

#define UIR_CONT(k) "%s Line %d: Syntax error. Must be \"(" k " <Name> (Components ...) (Resources ...))\"."
// The syntax texts are used as format strings with a file name and a line number, in that order. A
// kFnContainer row must have one, because container() passes it on unchecked; component() falls
// back to the generic text when it is null.
const StaticRow kStaticRows[] = {
    {"Dialog", -2, kFnContainer, "Dialog",
     "%s Line %d: Dialog syntax error. Must be \"(Dialog <Name> (Components ...) (Resources ...))\"."},
    {"Layout", -1, kFnContainer, "Layout",
     "%s Line %d: Layout syntax error. Must be \"(Layout <Name> (Components ...) (Resources ...))\"."},
    {"SubLayout", -3, kFnReference, nullptr,
     "%s Line %d: SubLayout syntax error. Must be \"(SubLayout <Layout Name>)\"."},
    {"ScrLayout", -32, kFnContainer, "ScrolledLayout",
     "%s Line %d: Layout syntax error. Must be \"(Layout <Name> (Components ...) (Resources ...))\"."},
    {"ScrolledLayout", -16, kFnReference, "ScrolledLayout",
     "%s Line %d: SubLayout syntax error. Must be \"(SubLayout <Layout Name>)\"."},
    {"Tab", -4, kFnNameList, "Tab",
     "%s Line %d: Tab component syntax error. Must be \"(Tab <Name> <SubLayout Name> [<SubLayout Name> ...])\"."},
    {"Menu", -7, kFnReference, nullptr,
     "%s Line %d: SubLayout syntax error. Must be \"(Menu <MenuPane Name>)\"."},
    {"MenuBar", -5, kFnNameList, "MenuBar",
     "%s Line %d: MenuBar component syntax error. Must be \"(MenuBar <Name> <MenuPane Name> [<MenuPane Name> "
     "...])\"."},
    {"MenuPane", -6, kFnContainer, "MenuPane", UIR_CONT("MenuPane")},
    {"CascadeButton", -10, kFnOptional, "CascadeButton",
     "%s Line %d: CascadeButton component syntax error. Must be \"(CascadeButton <Name> <MenuPane Name>)\"."},
    {"ToolBar", -12, kFnContainer, "ToolBar", UIR_CONT("ToolBar")},
    {"SubToolBar", -11, kFnReference, nullptr, "%s Line %d: ToolBar syntax error. Must be \"(SubToolBar <Name>)\"."},
    {"FlyOutButton", -17, kFnOptional, "FlyOutButton",
     "%s Line %d: FlyOutButton component syntax error. Must be \"(FlyOutButton <Name> <ToolBar Name>)\"."},
    {"Sash", -15, kFnContainer, "Sash", UIR_CONT("Sash")},
    {"SashLayout", -14, kFnReference, nullptr, "%s Line %d: Sash syntax error. Must be \"(SashLayout <Name>)\"."},
    {"DrawingArea", -18, kFnComponent, "DrawingArea", nullptr},
    {"DrawingAreaLayout", -19, kFnContainer, "DrawingArea", UIR_CONT("DrawingAreaLayout")},
    {"NakedWindow", -26, kFnComponent, "NakedWindow", nullptr},
    {"NakedWindowLayout", -27, kFnContainer, "NakedWindow", UIR_CONT("NakedWindowLayout")},
    {"ZGLWindow", -30, kFnComponent, "ZGLWindow", nullptr},
    {"ZGLWindowLayout", -31, kFnContainer, "ZGLWindow", UIR_CONT("ZGLWindowLayout")},
    {"Table", -20, kFnComponent, "Table", nullptr},
    {"TableLayout", -21, kFnContainer, "Table", UIR_CONT("TableLayout")},
    {"Tree", -22, kFnComponent, "Tree", nullptr},
    {"TreeAttributeWindow", -23, kFnContainer, "Tree", UIR_CONT("TreeAttributeWindow")},
    {"Grid", 0, kFnGrid, nullptr, nullptr},
    {"Rows", 0, kFnRows, nullptr, nullptr},
    {"Cols", 0, kFnCols, nullptr, nullptr},
    {"Pos", 0, kFnPos, nullptr, nullptr},
    {"Size", 0, kFnSize, nullptr, nullptr},
    {"Components", 0, kFnComponents, nullptr, nullptr},
    {"Resources", 0, kFnResources, nullptr, nullptr},
};
#undef UIR_CONT

constexpr const char* kGenericSyntax =
    "%s Line %d: Component syntax error. Must be \"(<Component Type> <Component Name>)\".";

// Where registered classes come from. A null count function means there are none, and get is then
// not called.
ui_res_class_source g_source{};
// Nodes and g_rows keep plain pointers into this table, so a rebuild invalidates the rows of nodes
// from earlier parses.
std::vector<ui_res_row> g_table;
// The first row of each name: every expression and component looks its
// keyword up.
std::unordered_map<std::string_view, const ui_res_row*> g_rows;
// The number of classes the source had when the table was built, compared at the next setup to see
// whether the table still fits.
int g_table_classes = -1;
// Names of the scrolled layouts referred to so far. expression() adds to it and reads it to treat
// a later Layout of the same name as a ScrLayout. It is shared by all contexts and emptied at each
// setup and reset.
std::vector<std::string> g_scrolled;

// Built on first use. The keys view string literals, so they stay valid for the whole run. Null
// means the name is not a built-in keyword, which is how rows made from classes are recognised.
const StaticRow* static_row(std::string_view name) {
  static const std::unordered_map<std::string_view, const StaticRow*> rows = [] {
    std::unordered_map<std::string_view, const StaticRow*> made;
    for (const StaticRow& r : kStaticRows) made.emplace(r.name, &r);
    return made;
  }();
  const auto it = rows.find(name);
  return it != rows.end() ? it->second : nullptr;
}

// The class a container or component row stands for.
std::string row_class(const ui_res_row& row) {
  // For example "TableLayout" gives "Table", while "Menu", which has no class of its own, gives
  // "Menu". A row made from a registered class carries the class name already.
  const StaticRow* s = static_row(row.name);
  if (s == nullptr) return row.name;
  return s->klass != nullptr ? s->klass : row.name;
}

// Maps a text attribute to the one that takes message ids instead. base_of_alias() is the inverse,
// so a new pair belongs in both. 0 can stand for "none" because attribute ids start at 1.
int alias_of(int id) {
  switch (id) {
    case UI_label_Attr: return UI_label_msg_id_Attr;
    case UI_help_text_Attr: return UI_help_text_msg_id_Attr;
    case UI_labels_Attr: return UI_labels_msg_ids_Attr;
    case UI_item_help_text_Attr: return UI_item_help_text_msg_ids_Attr;
    default: return 0;
  }
}

int base_of_alias(int id) {
  switch (id) {
    case UI_label_msg_id_Attr: return UI_label_Attr;
    case UI_help_text_msg_id_Attr: return UI_help_text_Attr;
    case UI_labels_msg_ids_Attr: return UI_labels_Attr;
    case UI_item_help_text_msg_ids_Attr: return UI_item_help_text_Attr;
    default: return 0;
  }
}

// The descriptor set of a class key; false after the wrong-type message.
bool class_descriptors(DBHandle key, std::vector<ui_res_attr_desc>& out) {
  // Goes through the values stored under the class key and turns each public attribute into a
  // descriptor with a value kind. A missing attribute table or class key is not an error: the
  // class just gets no attributes.
  const ui_krn_attr_entry* table = _ui_krn_attr_db();
  if (table == nullptr || key == DB_HANDLE_ERROR) return true;
  const int n = db_num_values(key);
  for (int i = 0; i < n; ++i) {
    const DBHandle value = db_value_by_index(key, i);
    int id = 0;
    int type = 0;
    if (value == DB_HANDLE_ERROR || db_value_info_name(value, &id) < 0 || db_value_info_type(value, &type) < 0) {
      continue;
    }
    // The range test comes first because the id indexes the table. Names that begin with '_' are
    // passed over here; the message id attributes among them come in through their base attribute
    // further down.
    if (id < 1 || id > UI_ATTR_MAX_ID || table[id].name == nullptr || table[id].name[0] == '\0' ||
        table[id].name[0] == '_') {
      continue;
    }
    ui_res_attr_desc d;
    d.name = table[id].name;
    d.id = id;
    d.default_value = value;
    switch (type) {
      case DB_TYPE_INT32:
      case DB_TYPE_INT1:
      case DB_TYPE_INT8:
      case DB_TYPE_INT16:
        // Booleans are stored with integer types, so the kind is found by probing: an attribute
        // whose check refuses 3 takes the values 0 to 2 and counts as a boolean.
        d.vtype = _ui_krn_validate_bool_attr(id, 3) != 0 ? UI_RES_VT_BOOL : UI_RES_VT_INT;
        break;
      case DB_TYPE_FLOAT: d.vtype = UI_RES_VT_REAL; break;
      case DB_TYPE_ASCII:
      case DB_TYPE_WCHAR: d.vtype = UI_RES_VT_STRING; break;
      case DB_TYPE_INT_ARRAY: d.vtype = UI_RES_VT_INT_ARRAY; break;
      case DB_TYPE_INT1_ARRAY: d.vtype = UI_RES_VT_INT1_ARRAY; break;
      case DB_TYPE_FLOAT_ARRAY: d.vtype = UI_RES_VT_REAL_ARRAY; break;
      case DB_TYPE_ASCII_ARRAY:
      case DB_TYPE_WCHAR_ARRAY: d.vtype = UI_RES_VT_STRING_ARRAY; break;
      default:
        // The layout attribute is the one void value that is accepted, as it is filled from a Grid
        // expression.
        if (id == UI_layout_Attr && type == DB_TYPE_VOID) {
          d.vtype = UI_RES_VT_GRID;
          break;
        }
        _ui_msg_error(kInternal, "%s: Wrong UI data base value type.", "ParserFunction");
        return false;
    }
    out.push_back(d);
    // The alias shares kind and default with its base and drops the leading '_', so "_abc" is
    // written as "abc". Without that underscore it gets an empty name, which no entry can reach
    // because lookup_entry() turns empty attribute names away.
    if (const int alias = alias_of(id)) {
      ui_res_attr_desc a = d;
      a.id = alias;
      a.name = table[alias].name != nullptr && table[alias].name[0] == '_' ? table[alias].name + 1 : "";
      out.push_back(a);
    }
  }
  return true;
}

// Private classes are found too, unlike in the loop that makes rows from classes. out is
// overwritten by each entry looked at, so it means something only when the result is true.
bool find_class(const char* name, ui_res_class_entry* out) {
  const int n = g_source.count != nullptr ? g_source.count() : 0;
  for (int i = 0; i < n; ++i) {
    if (g_source.get(i, out) != 0 && out->name != nullptr && std::strcmp(out->name, name) == 0) return true;
  }
  return false;
}

}  // namespace

void _ui_res_set_class_source(const ui_res_class_source& source) {
  g_source = source;
  // Emptying the table forces a rebuild at the next setup even if the new source has the same
  // number of classes. The map goes first because its keys view names held in the table.
  g_rows.clear();
  g_table.clear();
  g_table_classes = -1;
}

// Builds the keyword table from the built-in rows followed by the public classes. The new table is
// made aside and put in place at the end, so on -1 the old one still stands.
int _ui_res_setup_parser_tables() {
  g_scrolled.clear();
  const int classes = g_source.count != nullptr ? g_source.count() : 0;
  // Only the number of classes is compared. A source whose classes change while their count stays
  // the same has to be set again to be noticed.
  if (!g_table.empty() && classes == g_table_classes) return 0;
  std::vector<ui_res_row> table;
  for (const StaticRow& s : kStaticRows) {
    ui_res_row row;
    row.name = s.name;
    row.type = s.type;
    row.function = s.function;
    ui_res_class_entry entry{};
    // A built-in keyword whose class is not registered keeps an empty attribute list; that is not
    // a failure.
    if (s.klass != nullptr && find_class(s.klass, &entry) && !class_descriptors(entry.key, row.attrs)) return -1;
    table.push_back(std::move(row));
  }
  int code = 1;
  for (int i = 0; i < classes; ++i) {
    ui_res_class_entry entry{};
    // Private classes and those with a built-in row take no number: with A, a private B and C, A
    // becomes 1 and C becomes 2.
    if (g_source.get(i, &entry) == 0 || entry.name == nullptr || entry.is_private != 0) continue;
    if (static_row(entry.name) != nullptr) continue;
    ui_res_row row;
    row.name = entry.name;
    row.type = code++;
    row.function = kFnComponent;
    if (!class_descriptors(entry.key, row.attrs)) return -1;
    table.push_back(std::move(row));
  }
  g_rows.clear();
  g_table = std::move(table);
  // The map is filled after the move, when the rows are at their final addresses. emplace keeps
  // the first row if a name occurs twice.
  for (const ui_res_row& r : g_table) g_rows.emplace(r.name, &r);
  g_table_classes = classes;
  return 0;
}

const std::vector<ui_res_row>& _ui_res_parser_table() { return g_table; }

// The name must not be null, as it is turned into a string_view. The pointer stays good until the
// table is rebuilt or cleared.
const ui_res_row* _ui_res_find_row(const char* name) {
  const auto it = g_rows.find(name);
  return it != g_rows.end() ? it->second : nullptr;
}

const ui_res_attr_desc* _ui_res_find_desc(const ui_res_row* row, const char* name) {
  // Reference components such as SubLayout carry no row, so they simply have no attributes.
  if (row == nullptr) return nullptr;
  for (const ui_res_attr_desc& d : row->attrs) {
    if (same_ignoring_case(d.name.c_str(), name)) return &d;
  }
  return nullptr;
}

// ---- Clusters -----------------------------------------------------------------

namespace {

ui_res_parse_memory& parse_memory(ui_res_context* ctx) {
  // Made when the first cluster is opened. Other functions use ctx->memory directly, but after
  // cluster_at() has found an open cluster, which proves that the memory exists.
  if (ctx->memory == nullptr) ctx->memory.reset(new ui_res_parse_memory);
  return *ctx->memory;
}

}  // namespace

// Hands out the lowest free row, or -1 when all 256 are open. An open nested expression holds a
// row until it is merged into its parent, so this also bounds how deep expressions can nest.
int _ui_res_create_cluster(ui_res_context* ctx) {
  if (ctx->clusters.size() != kClusterRows) ctx->clusters.assign(kClusterRows, nullptr);
  for (int i = 0; i < kClusterRows; ++i) {
    if (ctx->clusters[static_cast<size_t>(i)] == nullptr) {
      ui_res_cluster_row* r = &parse_memory(ctx).rows[i];
      *r = {};
      ctx->clusters[static_cast<size_t>(i)] = r;
      return i;
    }
  }
  return -1;
}

namespace {

// The common check for a row number that may be out of range or closed: it reports on behalf of
// the named operation and returns null, so callers need no message of their own.
ui_res_cluster_row* cluster_at(ui_res_context* ctx, int row, const char* operation) {
  if (row < 0 || row >= static_cast<int>(ctx->clusters.size()) || ctx->clusters[static_cast<size_t>(row)] == nullptr) {
    _ui_msg_error(kInternal, "%s: Internal memory cluster error.", operation);
    return nullptr;
  }
  return ctx->clusters[static_cast<size_t>(row)];
}

}  // namespace

// Joins the nodes of one row to the end of another and closes the first. Nodes stay where they are
// in memory, so pointers between them remain valid. Merging a row into itself gives -1 without a
// message.
int _ui_res_cluster_merge(ui_res_context* ctx, int from, int to) {
  ui_res_cluster_row* a = cluster_at(ctx, from, "ClusterMerge");
  ui_res_cluster_row* b = a != nullptr && from != to ? cluster_at(ctx, to, "ClusterMerge") : nullptr;
  if (b == nullptr) return -1;
  // Releasing a node finds its row through this number, so it has to follow the move.
  for (ui_res_node* n = a->head; n != nullptr; n = n->cluster_next) n->cluster = to;
  if (a->head != nullptr) {
    if (b->tail != nullptr) {
      b->tail->cluster_next = a->head;
    } else {
      b->head = a->head;
    }
    b->tail = a->tail;
  }
  *a = {};
  ctx->clusters[static_cast<size_t>(from)] = nullptr;
  return 0;
}

// Destroys the nodes of the row together with the grids they own. Component lists, child indexes
// and links that point at them dangle from then on, and the caller must drop those.
int _ui_res_delete_cluster(ui_res_context* ctx, int row) {
  ui_res_cluster_row* r = cluster_at(ctx, row, "DeleteCluster");
  if (r == nullptr) return -1;
  ctx->memory->free_row(r);
  ctx->clusters[static_cast<size_t>(row)] = nullptr;
  // Makes the next _ui_parse_object() open a new top cluster instead of using the closed one.
  if (ctx->top_cluster == row) ctx->top_cluster = -1;
  return 0;
}

// The node is owned by the row and lives until the row is deleted or the node is released. Null is
// returned after a message when the row is not open.
ui_res_node* _ui_res_cluster_node(ui_res_context* ctx, int row) {
  ui_res_cluster_row* r = cluster_at(ctx, row, "ClusterAlloc");
  if (r == nullptr) return nullptr;
  ui_res_node* n = ctx->memory->make();
  n->cluster = row;
  if (r->tail != nullptr) {
    r->tail->cluster_next = n;
  } else {
    r->head = n;
  }
  r->tail = n;
  return n;
}

// Takes the node out of its row so that it outlives the parse. Its memory is still a slot inside a
// block, so it must not be passed to delete.
int _ui_res_release_cluster_block(ui_res_context* ctx, ui_res_node* node) {
  ui_res_cluster_row* r = cluster_at(ctx, node != nullptr ? node->cluster : -1, "ReleaseClusterBlock");
  if (r == nullptr) return -1;
  ui_res_node* before = nullptr;
  for (ui_res_node* n = r->head; n != nullptr; before = n, n = n->cluster_next) {
    if (n != node) continue;
    (before != nullptr ? before->cluster_next : r->head) = n->cluster_next;
    if (r->tail == n) r->tail = before;
    node->cluster_next = nullptr;
    node->cluster = -1;
    // Tells the destructor of the parse memory to keep the blocks, one of which the node lies in.
    ctx->memory->released = true;
    return 0;
  }
  _ui_msg_error(kInternal, "%s: Internal memory cluster error.", "ReleaseClusterBlock");
  return -1;
}

// Takes the list under the lock and frees it after the lock is gone, so a parse that starts
// meanwhile waits only for the swap.
void _ui_res_free_spare_nodes() {
  std::vector<std::unique_ptr<ui_res_parse_memory::slot[]>> spare;
  {
    const std::lock_guard<std::mutex> hold(ui_res_parse_memory::spare_lock());
    spare.swap(ui_res_parse_memory::spare_blocks());
  }
  for (auto& b : spare) ui_res_parse_memory::unpoison(b.get(), sizeof(ui_res_parse_memory::slot) * ui_res_parse_memory::kBlockNodes);
}

size_t _ui_res_spare_node_blocks() {
  const std::lock_guard<std::mutex> hold(ui_res_parse_memory::spare_lock());
  return ui_res_parse_memory::spare_blocks().size();
}

int _ui_res_clusters_in_use(const ui_res_context* ctx) {
  int n = 0;
  for (const ui_res_cluster_row* r : ctx->clusters) n += r != nullptr;
  return n;
}

namespace {

void free_strip_pair(ui_res_context::strip_pair& p) {
  freemem(p.cols);
  freemem(p.rows);
  p = {};
}

// Frees the strips above the given depth and leaves the lower ones, which belong to grids still
// being read further out.
void truncate_strips(ui_res_context* ctx, size_t size) {
  while (ctx->strips.size() > size) {
    free_strip_pair(ctx->strips.back());
    ctx->strips.pop_back();
  }
}

}  // namespace

ui_res_include_list::ui_res_include_list(std::initializer_list<std::string> names) {
  for (const std::string& name : names) add(name);
}

ui_res_include_list::ui_res_include_list(const ui_res_include_list& other) : ui_res_include_list() { *this = other; }

// Rebuilds the list through add(), which fills both the names and the index in the original order.
// Without the self test, clear() would empty the list about to be read.
ui_res_include_list& ui_res_include_list::operator=(const ui_res_include_list& other) {
  if (this != &other) {
    clear();
    for (const std::string& name : other.names_) add(name);
  }
  return *this;
}

// The index decides whether a name is new, while names_ keeps the order in which names were first
// added. False means it was already there and nothing changed.
bool ui_res_include_list::add(const std::string& name) {
  if (!index_.insert(name).second) return false;
  names_.push_back(name);
  return true;
}

void ui_res_include_list::clear() {
  names_.clear();
  index_.clear();
}

// Must run before parsing: it sets the line count, which the reset leaves alone, and makes sure
// the keyword table exists. The result is -1 when the table could not be built.
int _ui_res_init_context(ui_res_context* ctx) {
  _ui_res_reset_context(ctx);
  ctx->line = 1;
  return _ui_res_setup_parser_tables();
}

void _ui_res_reset_context(ui_res_context* ctx) {
  // Destroys the nodes of the parse except released ones. The cluster entries and component lists
  // pointed into this memory, so both are cleared right after it.
  ctx->memory.reset();
  ctx->clusters.assign(kClusterRows, nullptr);
  ctx->top_cluster = -1;
  ctx->components.clear();
  // Strips come from the allocator and not from the parse memory, so they are freed separately.
  truncate_strips(ctx, 0);
  ctx->unnamed_grids = 0;
  ctx->objects.clear();
  ctx->committed = 0;
  ctx->placeholder_file.clear();
  ctx->placeholder_name.clear();
  ctx->includes.clear();
  ctx->top_keyword.clear();
  g_scrolled.clear();
}

// ---- The parser -----------------------------------------------------------------

namespace {

// A cursor over the text. The line number is kept in the context, so it carries on from one
// top-level object to the next.
struct Lexer {
  const char* p;
  const char* end;
  ui_res_context* ctx;

  // A zero byte ends the text even if the given length goes further.
  bool at_end() const { return p >= end || *p == '\0'; }
  // The byte is widened as unsigned, so 0xFF reads as 255 and is not mistaken for -1, the end of
  // the text.
  int peek() const { return at_end() ? -1 : static_cast<unsigned char>(*p); }
  // This is the one place that moves the cursor and counts lines. Skipping characters in another
  // way would make the line numbers in later messages wrong.
  int get() {
    if (at_end()) return -1;
    const int c = static_cast<unsigned char>(*p++);
    if (c == '\n') ++ctx->line;
    return c;
  }
  static bool space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
  void skip_space() {
    while (space(peek())) get();
  }
  void skip_comment() {
    for (int c = get(); c != -1 && c != '\n'; c = get()) {
    }
  }
  // Loops because blanks and '!' comments can alternate. A comment swallows its newline too, so
  // the next line starts fresh.
  void skip_space_and_comments() {
    for (;;) {
      skip_space();
      if (peek() != '!') return;
      skip_comment();
    }
  }
  const char* file() const { return ctx->file.c_str(); }
};

void eof_error() { _ui_msg_error(kUser, "Unexpected end of file found"); }

// Reads an unquoted word or a function name; 0, or -1 after the too-long message.
int read_word(Lexer& lx, std::string& out, const char* too_long) {
  // Looks at a character before taking it, so the blank or ')' that ends the word is left for the
  // caller. A comment does not end a word: "ab!x", a newline and "cd" read as "abcd".
  out.clear();
  for (;;) {
    const int c = lx.peek();
    if (c == -1 || c == ')' || Lexer::space(c)) return 0;
    if (c == '!') {
      lx.skip_comment();
      continue;
    }
    if (static_cast<int>(out.size()) == kMaxName) {
      // too_long is used as a format and has to contain exactly one %d, for the line.
      _ui_msg_error(kUser, too_long, lx.ctx->line);
      return -1;
    }
    out.push_back(static_cast<char>(lx.get()));
  }
}

// After the opening quote; 0, or -1 at the end of the text.
int read_quoted(Lexer& lx, std::string& out) {
  out.clear();
  for (;;) {
    const int c = lx.get();
    if (c == -1) {
      eof_error();
      return -1;
    }
    // Only \" is an escape. Another backslash stays in the text as written, so \n remains two
    // characters. Carriage returns are dropped, which makes CRLF and LF files give the same
    // string; newlines are kept.
    if (c == '\\' && lx.peek() == '"') {
      out.push_back(static_cast<char>(lx.get()));
    } else if (c == '"') {
      return 0;
    } else if (c != '\r') {
      out.push_back(static_cast<char>(c));
    }
  }
}

// After '#'; 0, or -1 after a message.
int read_include(Lexer& lx) {
  // Reads the rest of an include line and adds the name to the context's list; the file itself is
  // not opened here.
  lx.skip_space();
  for (const char* k = "include"; *k != '\0'; ++k) {
    const int c = lx.get();
    if (c == -1) {
      eof_error();
      return -1;
    }
    if (c != *k) {
      _ui_msg_error(kUser, "Line %d: Expected `include`", lx.ctx->line);
      return -1;
    }
  }
  lx.skip_space();
  int c = lx.get();
  if (c == -1) {
    eof_error();
    return -1;
  }
  if (c != '<' && c != '"') {
    _ui_msg_error(kUser, "Line %d: Expected `<>`", lx.ctx->line);
    return -1;
  }
  std::string name;
  for (c = lx.get(); c != '>' && c != '"'; c = lx.get()) {
    if (c == -1) {
      eof_error();
      return -1;
    }
    if (static_cast<int>(name.size()) == kMaxName) {
      _ui_msg_error(kUser, "Line %d: include name too long", lx.ctx->line);
      return -1;
    }
    name.push_back(static_cast<char>(c));
  }
  // The extension is dropped in either case, so "Colors.RES" and "Colors" count as one include. A
  // name that is just ".res" is left as it is.
  if (name.size() > 4 && same_ignoring_case(name.c_str() + name.size() - 4, ".res")) name.resize(name.size() - 4);
  if (name.empty()) {
    _ui_msg_error(kUser, "Line %d: Error adding include", lx.ctx->line);
    return -1;
  }
  // A repeated include gives a notice and the parse goes on.
  if (!lx.ctx->includes.add(name)) _ui_msg_info(kUser, "Include '%s' already listed", name.c_str());
  return 0;
}

// A "%d" reading: optional blanks, a sign, digits; false without digits or
// outside int.
bool scan_int(const std::string& text, int* out) {
  const char* s = text.c_str();
  while (Lexer::space(static_cast<unsigned char>(*s))) ++s;
  // Points at the first character after an optional sign, so "+-5" and a lone sign are refused
  // before strtol sees them. Text after the digits is ignored: "12abc" gives 12.
  const char* digits = s + (*s == '+' || *s == '-');
  if (*digits < '0' || *digits > '9') return false;
  // strtol sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  char* stop = nullptr;
  const long v = std::strtol(s, &stop, 10);
  // ERANGE catches what does not fit a long, and the two comparisons catch what fits a wider long
  // but not an int.
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

// An integer word of the whole text: a digit, '+' or '-' then digits only.
bool whole_int(const std::string& text, int* out) {
  // Stricter than scan_int(): "12abc" is refused here because each character after the sign must
  // be a digit.
  if (text.empty()) return false;
  size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  for (size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  if (i == text.size()) {  // a sign alone reads as 0
    *out = 0;
    return true;
  }
  errno = 0;
  const long v = std::strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

bool scan_real(const std::string& text, double* out) {
  char* stop = nullptr;
  const char* s = text.c_str();
  const double v = std::strtod(s, &stop);
  // Fails when no number could be read from the start. Text after the number is ignored, so "1.5x"
  // gives 1.5.
  if (stop == s) return false;
  *out = v;
  return true;
}

// Subtype 1 is an unquoted word and 2 a quoted string. The difference decides which arguments a
// keyword or attribute accepts.
bool is_word(const ui_res_node* n) { return n->kind == UI_RES_ARG && n->subtype == 1; }
bool is_string(const ui_res_node* n) { return n->kind == UI_RES_ARG && n->subtype == 2; }

// A recursive descent parser made anew for each top-level object. expression() reads a name and
// its arguments, then call() turns them into a result node. Open component lists and strips are
// stacks in the context, because an inner expression needs what its siblings or outer expressions
// left there.
class Parser {
 public:
  explicit Parser(Lexer& lx) : lx_(lx), ctx_(lx.ctx) {}

  ui_res_node* expression(int row, int depth, bool* failed);

 private:
  ui_res_node* node(int row, int kind) {
    ui_res_node* n = _ui_res_cluster_node(ctx_, row);
    if (n != nullptr) n->kind = kind;
    return n;
  }
  int line() const { return ctx_->line; }
  const char* file() const { return ctx_->file.c_str(); }

  // Resource entries.
  enum class Entry { kDone, kDropped, kUnknown };
  Entry lookup_entry(const std::string& name, ui_res_node** target, int* index);
  bool read_value(ui_res_node* comp, int index, ui_res_node* args, int count);

  ui_res_node* call(ui_res_node* expr, int row, ui_res_node* args, int count);
  ui_res_node* container(const ui_res_row* row, int node_row, ui_res_node* args, int count);
  ui_res_node* component(const ui_res_row* row, int node_row, ui_res_node* args, int count);
  ui_res_node* components(int node_row, ui_res_node* args, int count);
  ui_res_node* strip(int kind, int node_row, ui_res_node* args, int count);
  ui_res_node* pos_size(int kind, int node_row, ui_res_node* args, int count);
  ui_res_node* grid(int node_row, ui_res_node* args, int count);
  ui_res_node* new_component(const char* name, int type, const char* klass, int node_row);

  // The container's first two components named `name` in list order
  // (null where there are fewer). A dialog has thousands of components and
  // each entry names one, so they are found by name rather than by walking
  // the list.
  struct Named {
    ui_res_node* first = nullptr;
    ui_res_node* twin = nullptr;  // a second of the name: a place holder's twin
  };
  Named children_named(const ui_res_node* container, const std::string& name);
  // The index holds plain node pointers, and slots of destroyed nodes are handed out again, so a
  // new container could meet the entry of an old one at the same address. It is therefore emptied
  // whenever a cluster is deleted.
  void forget_children() { children_.clear(); }

  Lexer& lx_;
  ui_res_context* ctx_;
  struct ChildIndex {
    const ui_res_node* first = nullptr;  // the list the index was made from
    res_name_table<Named> by_name;
  };
  std::unordered_map<const ui_res_node*, ChildIndex> children_;
};

Parser::Named Parser::children_named(const ui_res_node* container, const std::string& name) {
  ChildIndex& index = children_[container];
  // The index is made on the first question about a container and again when the head of its list
  // changes. A change further down the list is not noticed here and needs forget_children().
  if (index.first != container->children || (index.by_name.empty() && container->children != nullptr)) {
    index.by_name.clear();
    index.first = container->children;
    size_t count = 0;
    for (const ui_res_node* n = container->children; n != nullptr; n = n->next) ++count;
    index.by_name.reserve(count);
    for (ui_res_node* n = container->children; n != nullptr; n = n->next) {
      const auto [named, fresh] = index.by_name.emplace(n->text, Named{n, nullptr});
      // The first two nodes of a name are kept in list order. components() lets no third one
      // through.
      if (!fresh && named->twin == nullptr) named->twin = n;
    }
  }
  const Named* found = index.by_name.find(name);
  return found != nullptr ? *found : Named{};
}

// The attribute row is looked up by class, not by keyword, so a node made for TableLayout has the
// attributes of Table. An unregistered class leaves the row null.
ui_res_node* Parser::new_component(const char* name, int type, const char* klass, int node_row) {
  ui_res_node* n = node(node_row, UI_RES_COMPONENT);
  if (n == nullptr) {
    _ui_msg_error(kInternal, "%s: No memory", "_ui_NewComponentCF");
    return nullptr;
  }
  n->subtype = type;
  n->text = name;
  n->class_name = klass;
  n->row = _ui_res_find_row(klass);
  return n;
}

// Called with the opening '(' already taken; on success it has taken the matching ')' as well. On
// failure it has undone what it opened and deleted its cluster, and each caller up the chain does
// the same, so a failed parse leaves nothing of the object.
ui_res_node* Parser::expression(int row, int depth, bool* failed) {
  *failed = true;
  // The stack depths on entry tell a failure how far to unwind without touching lists and strips
  // of outer expressions.
  const size_t components_at = ctx_->components.size();
  const size_t strips_at = ctx_->strips.size();
  auto fail = [&]() -> ui_res_node* {
    while (ctx_->components.size() > components_at) ctx_->components.pop_back();
    truncate_strips(ctx_, strips_at);
    _ui_res_delete_cluster(ctx_, row);
    forget_children();
    return nullptr;
  };
  lx_.skip_space();
  const int c = lx_.peek();
  if (c == -1) {
    eof_error();
    return fail();
  }
  if (c == '(') {
    _ui_msg_error(kUser, "Line %d: Function name missing", line());
    return fail();
  }
  if (c == ')') {
    _ui_msg_error(kUser, "Line %d: Unexpected ')' (Function name missing).", line());
    return fail();
  }
  ui_res_node* expr = node(row, UI_RES_EXPR);
  if (expr == nullptr || read_word(lx_, expr->text, "Line %d: Function name too long") != 0) return fail();
  // components() takes the type and class of the node that holds a component list from this
  // keyword, so it has to be set before the arguments are read.
  if (depth == 1) ctx_->top_keyword = expr->text;
  expr->row = _ui_res_find_row(expr->text.c_str());
  Entry entry = Entry::kDone;
  // A table keyword wins over a resource entry. Anything else has to be of the form
  // component.attribute.
  if (expr->row != nullptr) {
    expr->subtype = 1;
  } else {
    // The setting is reserved on the component before its value is read. It is remembered as node
    // and index, because a pointer into the attribute list would break if the list grew while the
    // value is read.
    entry = lookup_entry(expr->text, &expr->target, &expr->target_attr);
    if (entry == Entry::kUnknown) {
      _ui_msg_error(kUser, "Line %d: Unknown keyword '%s'", line(), expr->text.c_str());
      return fail();
    }
    expr->subtype = 2;
  }
  ui_res_node* first = nullptr;
  ui_res_node** tail = &first;
  int count = 0;
  for (;;) {
    lx_.skip_space_and_comments();
    const int a = lx_.peek();
    if (a == -1) {
      eof_error();
      return fail();
    }
    if (a == ')') {
      lx_.get();
      break;
    }
    ui_res_node* arg = nullptr;
    if (a == '(') {
      lx_.get();
      // A nested expression gets a cluster of its own, so it can be thrown away alone if its entry
      // is dropped.
      const int sub = _ui_res_create_cluster(ctx_);
      if (sub < 0) {
        _ui_msg_error(kInternal, "%s: Internal memory cluster error.", "_ui_parse_object");
        return fail();
      }
      bool sub_failed = false;
      const size_t lists_before = ctx_->components.size();
      arg = expression(sub, depth + 1, &sub_failed);
      if (sub_failed) return fail();
      // A done node with subtype -1 marks a dropped entry. It is neither linked nor counted, so
      // the surrounding Resources reads on as if the entry had not been written.
      if (arg->kind == UI_RES_DONE && arg->subtype == -1) {
        // A dropped entry takes the component lists its value opened with
        // it: their nodes go with its cluster.
        while (ctx_->components.size() > lists_before) ctx_->components.pop_back();
        _ui_res_delete_cluster(ctx_, sub);
        forget_children();
        continue;
      }
      // Merging closes the inner row, so siblings use the same row number in turn and only nesting
      // uses up rows.
      if (_ui_res_cluster_merge(ctx_, sub, row) != 0) return fail();
    } else {
      arg = node(row, UI_RES_ARG);
      if (arg == nullptr) return fail();
      if (a == '"') {
        lx_.get();
        arg->subtype = 2;
        if (read_quoted(lx_, arg->text) != 0) return fail();
      } else {
        arg->subtype = 1;
        if (read_word(lx_, arg->text, "Line %d: Argument name too long") != 0) return fail();
        // After "(ScrolledLayout X)" a later "(Layout X ...)" is switched to ScrLayout. It has to
        // happen as soon as the name is read, because the Components argument that follows builds
        // its holder from top_keyword.
        if (expr->subtype == 1 && expr->row->name == "Layout") {
          for (const std::string& s : g_scrolled) {
            if (s == arg->text) {
              expr->row = _ui_res_find_row("ScrLayout");
              if (depth == 1) ctx_->top_keyword = "ScrLayout";
              break;
            }
          }
        }
      }
    }
    *tail = arg;
    tail = &arg->next;
    ++count;
  }
  ui_res_node* result = nullptr;
  // The arguments of a dropped entry were still read in full, so the cursor stands behind its ')'.
  // The value itself is ignored.
  if (entry == Entry::kDropped) {
    // Strips read for a dropped entry belong to no grid.
    truncate_strips(ctx_, strips_at);
    result = node(row, UI_RES_DONE);
    if (result != nullptr) result->subtype = -1;
  } else {
    result = call(expr, row, first, count);
  }
  if (result == nullptr) return fail();
  if (result->kind == UI_RES_COMPONENT && result->subtype == UI_RES_T_SCROLLED) g_scrolled.push_back(result->text);
  *failed = false;
  return result;
}

// Finds the component an entry such as "Ok.Label" names and reserves a setting on it. A name
// without a dot is kUnknown and fails the whole parse; other mistakes are reported and drop just
// this entry.
Parser::Entry Parser::lookup_entry(const std::string& name, ui_res_node** target, int* index) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return Entry::kUnknown;
  if (ctx_->components.empty()) {
    _ui_msg_error(kInternal, "%s: Empty components lists stack.", "_ui_CurrentLayoutComponentsList");
    return Entry::kDropped;
  }
  const std::string comp = name.substr(0, dot);
  const std::string attr = name.substr(dot + 1);
  if (attr.empty()) {
    _ui_msg_error(kUser, "%s Line %d: Attribute name missing. Must be \"%s.<Attribute>\".", file(), line(),
                  comp.c_str());
    return Entry::kDropped;
  }
  // The innermost open list is the one whose container is being read. An entry with nothing before
  // the dot, such as ".Label", sets the attribute on that container itself.
  ui_res_node* container_node = ctx_->components.back()->first;
  ui_res_node* found = nullptr;
  if (comp.empty()) {
    found = container_node;
  } else {
    found = children_named(container_node, comp).first;
  }
  if (found == nullptr) {
    _ui_msg_error(kUser, "%s Line %d: No such component (%s).", file(), line(), comp.c_str());
    return Entry::kDropped;
  }
  const ui_res_attr_desc* desc = _ui_res_find_desc(found->row, attr.c_str());
  // A place holder and a component may share a name. When the first of them lacks the attribute,
  // the second is tried before the entry is given up.
  if (desc == nullptr) {
    // The next component of the same name (a place holder's twin).
    ui_res_node* twin = nullptr;
    if (!comp.empty()) twin = children_named(container_node, comp).twin;
    if (twin == nullptr) {
      _ui_msg_error(kUser, "%s Line %d: No such attribute '%s' for component (%s).", file(), line(), attr.c_str(),
                    comp.c_str());
      return Entry::kDropped;
    }
    desc = _ui_res_find_desc(twin->row, attr.c_str());
    if (desc == nullptr) {
      _ui_msg_error(kUser, "%s Line %d: No such attribute '%s' for this component (%s).", file(), line(),
                    attr.c_str(), comp.c_str());
      return Entry::kDropped;
    }
    found = twin;
  }
  // Not 0 only for message id attributes, so such an entry is also dropped when its plain text
  // attribute is already set.
  const int base = base_of_alias(desc->id);
  for (const ui_res_attr_desc& held : found->attrs) {
    if (held.id == desc->id || (base != 0 && held.id == base)) {
      _ui_msg_error(kUser, "%s Line %d: Duplicate attribute (%s) on component (%s).", file(), line(), attr.c_str(),
                    found->text.c_str());
      return Entry::kDropped;
    }
  }
  found->attrs.push_back(*desc);
  // The setting is a copy of the table's descriptor. It starts without a grid, since the node's
  // destructor frees whatever grid it holds.
  found->attrs.back().grid = nullptr;
  *target = found;
  *index = static_cast<int>(found->attrs.size()) - 1;
  return Entry::kDone;
}

// Reads the arguments of a resource entry into the component's setting.
bool Parser::read_value(ui_res_node* comp, int index, ui_res_node* args, int count) {
  // All arguments have been read by now and nothing is added to the list in this function, so the
  // reference stays valid. False fails the whole parse, while a value of the right form that the
  // validator refuses costs just this setting.
  ui_res_attr_desc& d = comp->attrs[static_cast<size_t>(index)];
  const char* f = file();
  const int ln = line();
  // Message ids are written as plain words although they are stored as strings, so the quoting
  // rule is reversed for them.
  const bool word_ids = d.id == UI_label_msg_id_Attr || d.id == UI_help_text_msg_id_Attr;
  const bool word_arrays = d.id == UI_labels_msg_ids_Attr || d.id == UI_item_help_text_msg_ids_Attr;
  // Voids the setting but leaves it in the list, so the indexes of other settings stay valid. The
  // attribute can then be set again, as its id is no longer found by the duplicate check.
  auto drop = [&]() { d.id = UI_ATTR_LIST_END; };
  // Covers the kinds that hold one value. With exactly one argument assured, the branches below
  // use args without a null check; the array kinds may come with none.
  if (d.vtype <= UI_RES_VT_STRING || d.vtype == UI_RES_VT_GRID) {
    if (count != 1) {
      _ui_msg_error(kUser, "%s Line %d: Invalid arguments number (must be 1)", f, ln);
      return false;
    }
    if (args->kind == UI_RES_GRID && d.vtype != UI_RES_VT_GRID) {
      _ui_msg_error(kUser, "%s Line %d: Invalid argument type (must be Grid definition)", f, ln);
      return false;
    }
  }
  d.count = 1;
  switch (d.vtype) {
    case UI_RES_VT_INT:
    case UI_RES_VT_BOOL: {
      if (!is_word(args)) {
        _ui_msg_error(kUser, "%s Line %d: Invalid argument type (expecting a keyword)", f, ln);
        return false;
      }
      const std::string& t = args->text;
      int v = 0;
      // The words work for integer attributes as well as booleans: "On" gives 1 and "Mixed" gives
      // 2 in both.
      if (t == "Yes" || t == "On" || t == "True") {
        v = 1;
      } else if (t == "No" || t == "Off" || t == "False") {
        v = 0;
      } else if (t == "Maybe" || t == "Neither" || t == "Mixed") {
        v = 2;
      } else if (d.vtype == UI_RES_VT_BOOL) {
        if (t != "0" && t != "1" && t != "2") {
          _ui_msg_error(kUser, "%s Line %d: Invalid attribute format. Must be %s.", f, ln,
                        "'Yes', 'No', 'On', 'Off', 'True' or 'False'");
          return false;
        }
        v = t[0] - '0';
      } else if (!whole_int(t, &v)) {
        _ui_msg_error(kUser, "%s Line %d: Invalid attribute format. (Must be %s)", f, ln, "integer value");
        return false;
      }
      d.ival = v;
      // Booleans need no further check, having been limited to 0, 1 and 2 above.
      if (d.vtype == UI_RES_VT_INT && _ui_krn_validate_int_attr(d.id, v) != 0) {
        _ui_msg_error(kUser, "%s Line %d: Invalid value: %d, found for attribute: %s", f, ln, v, d.name.c_str());
        drop();
      }
      return true;
    }
    case UI_RES_VT_REAL: {
      if (!is_word(args)) {
        _ui_msg_error(kUser, "%s Line %d: Invalid argument type (expecting a keyword)", f, ln);
        return false;
      }
      if (!scan_real(args->text, &d.dval)) {
        _ui_msg_error(kUser, "%s Line %d: Invalid argument type (must be float value)", f, ln);
        return false;
      }
      if (_ui_krn_validate_double_attr(d.id, d.dval) != 0) {
        _ui_msg_error(kUser, "%s Line %d: Invalid value: %lf, found for attribute: %s", f, ln, d.dval,
                      d.name.c_str());
        drop();
      }
      return true;
    }
    case UI_RES_VT_STRING: {
      if (word_ids ? !is_word(args) : false) {
        _ui_msg_error(kUser, "%s Line %d: Invalid argument type (expecting a keyword)", f, ln);
        return false;
      }
      if (!word_ids && !is_string(args)) {
        _ui_msg_error(kUser, "%s Line %d: Invalid argument type (expecting a value)", f, ln);
        return false;
      }
      d.sval = args->text;
      int type = -1;
      if (!word_ids && _ui_krn_attr_type_number(d.id, &type) == 0) {
        int result = 0;
        // The validator gets the text in the width the attribute is stored in. The wide copy
        // serves the check alone; the setting keeps the narrow text.
        if (type == DB_TYPE_WCHAR) {
          WCHAR* wide = _ui_parser_narrow_to_wide(d.sval.c_str(), nullptr);
          result = _ui_krn_validate_string_attr(d.id, wide);
          freemem(wide);
        } else {
          result = _ui_krn_validate_string_attr(d.id, d.sval.c_str());
        }
        if (result != 0) {
          _ui_msg_error(kUser, "%s Line %d: Invalid value: %s, found for attribute: %s", f, ln, d.sval.c_str(),
                        d.name.c_str());
          drop();
        }
      }
      return true;
    }
    case UI_RES_VT_INT_ARRAY:
    case UI_RES_VT_INT1_ARRAY: {
      for (ui_res_node* a = args; a != nullptr; a = a->next) {
        if (!is_word(a)) {
          _ui_msg_error(kUser, "%s Line %d: Invalid argument type (must be a value)", f, ln);
          return false;
        }
        const std::string& t = a->text;
        // Only a minus sign is allowed in array elements: "-5" passes, while "+5" is refused here
        // although a single integer attribute accepts it.
        const size_t start = t[0] == '-' ? 1 : 0;
        int v = 0;
        if (start == t.size() ? false : t.find_first_not_of("0123456789", start) != std::string::npos) {
          _ui_msg_error(kUser, "%s Line %d: Invalid value type. (Must be an integer)", f, ln);
          return false;
        }
        if (!whole_int(t, &v)) {
          _ui_msg_error(kUser, "%s Line %d: Invalid value type. (Must be an integer)", f, ln);
          return false;
        }
        d.iarr.push_back(v);
      }
      d.count = static_cast<int>(d.iarr.size());
      // Preset so that the check has a usable type if the lookup does not supply one.
      int type = DB_TYPE_INT_ARRAY;
      _ui_krn_attr_type_number(d.id, &type);
      if (_ui_krn_validate_array_attr(d.id, type, d.iarr.data(), d.count) != 0) {
        _ui_msg_error(kUser, "%s Line %d: Invalid value(s) in array for attribute: %s", f, ln, d.name.c_str());
        drop();
      }
      return true;
    }
    case UI_RES_VT_REAL_ARRAY:
      for (ui_res_node* a = args; a != nullptr; a = a->next) {
        double v = 0.0;
        if (!is_word(a)) {
          _ui_msg_error(kUser, "%s Line %d: Invalid argument type (must be a value)", f, ln);
          return false;
        }
        if (!scan_real(a->text, &v)) {
          _ui_msg_error(kUser, "%s Line %d: Invalid argument type (must be float value)", f, ln);
          return false;
        }
        d.darr.push_back(v);
      }
      d.count = static_cast<int>(d.darr.size());
      return true;
    case UI_RES_VT_STRING_ARRAY:
      for (ui_res_node* a = args; a != nullptr; a = a->next) {
        if (word_arrays ? !is_word(a) : !is_string(a)) {
          _ui_msg_error(kUser, "%s Line %d: Invalid argument type (must be a value)", f, ln);
          return false;
        }
        d.sarr.push_back(a->text);
      }
      d.count = static_cast<int>(d.sarr.size());
      return true;
    case UI_RES_VT_GRID:
      if (args->kind != UI_RES_GRID) {
        _ui_msg_error(kUser, "%s Line %d: Invalid attribute type. Must be %s.", f, ln, d.name.c_str());
        return false;
      }
      d.grid = args->grid;
      // The grid now belongs to the setting. Leaving the pointer in the argument node would free
      // it twice.
      args->grid = nullptr;
      return true;
    default:
      _ui_msg_error(kInternal, "%s - ParserFunction 'func' undefined", d.name.c_str());
      return false;
  }
}

// Runs after the arguments are complete, so nested expressions have already been turned into
// nodes. Null means a message was given and the caller must unwind.
ui_res_node* Parser::call(ui_res_node* expr, int row, ui_res_node* args, int count) {
  if (expr->subtype == 2) {
    if (!read_value(expr->target, expr->target_attr, args, count)) return nullptr;
    return node(row, UI_RES_DONE);
  }
  const ui_res_row* r = expr->row;
  switch (r->function) {
    case kFnContainer: return container(r, row, args, count);
    case kFnReference:
    case kFnNameList:
    case kFnOptional:
    case kFnComponent: return component(r, row, args, count);
    case kFnComponents: return components(row, args, count);
    case kFnResources: {
      // Entries have stored their values on the components while they were read, so this just
      // checks that there was nothing but entries. The result node carries no list.
      for (ui_res_node* a = args; a != nullptr; a = a->next) {
        if (a->kind != UI_RES_DONE) {
          _ui_msg_error(kUser, "%s Line %d: Invalid argument type (must be attribute name)", file(), line());
          return nullptr;
        }
      }
      return node(row, UI_RES_RESOURCES);
    }
    case kFnRows: return strip(UI_RES_ROWS, row, args, count);
    case kFnCols: return strip(UI_RES_COLS, row, args, count);
    case kFnPos: return pos_size(UI_RES_POS, row, args, count);
    case kFnSize: return pos_size(UI_RES_SIZE, row, args, count);
    case kFnGrid: return grid(row, args, count);
    default:
      _ui_msg_error(kInternal, "%s - ParserFunction 'func' undefined", r->name.c_str());
      return nullptr;
  }
}

ui_res_node* Parser::container(const ui_res_row* r, int, ui_res_node* args, int count) {
  // Closes the list that the container's own Components argument opened. It had to stay open until
  // here, so that the entries in Resources could find the components.
  if (!ctx_->components.empty()) ctx_->components.pop_back();
  const StaticRow* s = static_row(r->name);
  // The order matters: the count is tested first, which makes following args->next twice valid.
  if (count != 3 || !is_word(args) || args->next->kind != UI_RES_COMPONENTS ||
      args->next->next->kind != UI_RES_RESOURCES) {
    _ui_msg_error(kUser, s->syntax, file(), line());
    return nullptr;
  }
  ui_res_node* result = args->next->first;
  // The holder has the type of the top-level keyword, whichever container it was made in. The name
  // is therefore set where this keyword has the same type, with a scrolled Layout counted as a
  // Layout.
  if (result->subtype == r->type || (r->type == UI_RES_T_LAYOUT && result->subtype == UI_RES_T_SCRLAYOUT)) {
    result->text = args->text;
  }
  result->next = nullptr;
  return result;
}

ui_res_node* Parser::component(const ui_res_row* r, int node_row, ui_res_node* args, int count) {
  const StaticRow* s = static_row(r->name);
  const char* syntax = s != nullptr && s->syntax != nullptr ? s->syntax : kGenericSyntax;
  bool fits = count >= 1;
  for (ui_res_node* a = args; a != nullptr; a = a->next) fits = fits && is_word(a);
  // References and plain components take one word, the optional forms one or two, and name lists
  // one or more.
  if (r->function == kFnReference || r->function == kFnComponent) fits = fits && count == 1;
  if (r->function == kFnOptional) fits = fits && count <= 2;
  if (!fits) {
    _ui_msg_error(kUser, syntax, file(), line());
    return nullptr;
  }
  // A local copy, because its characters are passed on as a plain pointer.
  const std::string klass = r->function == kFnReference ? r->name : row_class(*r);
  ui_res_node* n = new_component(args->text.c_str(), r->type, klass.c_str(), node_row);
  if (n == nullptr) return nullptr;
  // A reference just names something defined elsewhere, so it takes no attributes here even if a
  // class has its name.
  if (r->function == kFnReference) n->row = nullptr;
  // The words after the name, if there are any, stay chained as the list of panes or layouts the
  // component refers to.
  n->list = args->next;
  return n;
}

ui_res_node* Parser::components(int node_row, ui_res_node* args, int) {
  // A name may stand twice only as a place holder and a component. The
  // first argument that is not a component, or that has a later namesake of
  // its own kind, is reported, whichever comes first.
  std::vector<ui_res_node*> given;
  for (ui_res_node* a = args; a != nullptr; a = a->next) given.push_back(a);
  res_name_table<int> later;  // bit 1: a place holder follows, bit 2: another kind
  later.reserve(given.size());
  size_t repeated = given.size();
  // Walking backwards tells for each argument what follows it, and overwriting the index leaves
  // the earliest repeat. For A, B, A of one kind the last A is noted first, then the first A finds
  // it and repeated becomes 0.
  for (size_t i = given.size(); i-- > 0;) {
    const int kind = given[i]->class_name == "PHolder" ? 1 : 2;
    int& seen = *later.emplace(given[i]->text, 0).first;
    if ((seen & kind) != 0) repeated = i;
    seen |= kind;
  }
  for (size_t i = 0; i < given.size(); ++i) {
    if (given[i]->kind != UI_RES_COMPONENT) {
      _ui_msg_error(kUser, "%s Line %d: Invalid argument type (must be component)", file(), line());
      return nullptr;
    }
    if (i == repeated) {
      _ui_msg_error(kUser, "%s Line %d: Component with this name (%s) already exists.", file(), line(),
                    given[i]->text.c_str());
      return nullptr;
    }
  }
  const ui_res_row* top = _ui_res_find_row(ctx_->top_keyword.c_str());
  if (top == nullptr) {
    _ui_msg_error(kInternal, "Top level function '%s' missing. Probably keyword '%s' renamed.",
                  ctx_->top_keyword.c_str(), ctx_->top_keyword.c_str());
    return nullptr;
  }
  ui_res_node* holder = new_component("", top->type, row_class(*top).c_str(), node_row);
  if (holder == nullptr) {
    _ui_msg_error(kInternal, "%s component cannot be created.", ctx_->top_keyword.c_str());
    return nullptr;
  }
  // The arguments stay chained through next and become the children. They are owned by their
  // cluster, not by the holder.
  holder->children = args;
  if (static_cast<int>(ctx_->components.size()) == kComponentsDepth) {
    _ui_msg_error(kInternal, "Components stack overflowed.");
    return nullptr;
  }
  ui_res_node* list = node(node_row, UI_RES_COMPONENTS);
  if (list == nullptr) return nullptr;
  list->first = holder;
  // The list stays open after this returns, so that the Resources and Grid expressions that follow
  // can look up components in it. container() closes it.
  ctx_->components.push_back(list);
  return list;
}

// Rows and Cols each fill one half of a pair, in either order, and a negative count marks a half
// not yet read. "(Rows 0 1) (Cols 1 1 1)" leaves nrows 2 and ncols 3 for Pos, Size and the
// enclosing Grid to use.
ui_res_node* Parser::strip(int kind, int node_row, ui_res_node* args, int count) {
  ui_res_node* result = node(node_row, kind);
  if (result == nullptr) return nullptr;
  for (ui_res_node* a = args; a != nullptr; a = a->next) {
    if (!is_word(a)) {
      _ui_msg_error(kUser, "%s Line %d: Invalid argument type (must be a value)", file(), line());
      return nullptr;
    }
  }
  if (count == 0) _ui_msg_error(kUser, "%s Line %d: Invalid arguments number (must be > 0)", file(), line());
  auto& stack = ctx_->strips;
  // A complete top pair belongs to an outer grid, so this strip starts a pair for a grid nested in
  // it.
  if (stack.empty() || (stack.back().ncols >= 0 && stack.back().nrows >= 0)) {
    if (static_cast<int>(stack.size()) == kGridDepth) {
      _ui_msg_error(kInternal, "%s: Grids stack overflowed.", "GridGeometry");
      return nullptr;
    }
    stack.emplace_back();
  }
  if (count > kMaxStrip) {
    _ui_msg_error(kUser, "%s Line %d: Too many grid's rows/cols.", file(), line());
    return nullptr;
  }
  GridStrip* entries = nullptr;
  if (count > 0) {
    entries = static_cast<GridStrip*>(getmem_null(sizeof(GridStrip) * static_cast<size_t>(count)));
    if (entries == nullptr) {
      _ui_msg_error(kInternal, "%s: Failed to allocate memory for grid strip", "GridGeometry");
      return nullptr;
    }
    std::memset(entries, 0, sizeof(GridStrip) * static_cast<size_t>(count));
  }
  int k = 0;
  for (ui_res_node* a = args; a != nullptr; a = a->next, ++k) {
    int v = 0;
    // The value is stored in 16 bits, so anything wider is refused instead of being cut off.
    if (!scan_int(a->text, &v) || v < INT16_MIN || v > INT16_MAX) {
      _ui_msg_error(kUser, "%s Line %d: Invalid resource format. Must be an integer", file(), line());
      // The array is not in the pair yet, so unwinding the strip stack would not reach it.
      freemem(entries);
      return nullptr;
    }
    entries[k].sizeability = static_cast<int16_t>(v);
  }
  ui_res_context::strip_pair& top = stack.back();
  if (kind == UI_RES_ROWS) {
    // If the same half is given twice before the other one, the later replaces the earlier, which
    // has to be freed.
    freemem(top.rows);
    top.rows = entries;
    top.nrows = count;
  } else {
    freemem(top.cols);
    top.cols = entries;
    top.ncols = count;
  }
  result->strip_count = count;
  return result;
}

ui_res_node* Parser::pos_size(int kind, int node_row, ui_res_node* args, int count) {
  const char* fn = kind == UI_RES_POS ? "_ui_PosPF" : "_ui_SizePF";
  if (count != 2) {
    _ui_msg_error(kUser, "%s Line %d: Invalid number of arguments (must be 2)", file(), line());
    return nullptr;
  }
  if (!is_word(args) || !is_word(args->next)) {
    _ui_msg_error(kUser, "%s Line %d: Invalid argument type (must be a value)", file(), line());
    return nullptr;
  }
  // Pos and Size are checked against the grid's dimensions, so both Rows and Cols must come before
  // them in the text.
  if (ctx_->strips.empty() || ctx_->strips.back().ncols < 0 || ctx_->strips.back().nrows < 0) {
    _ui_msg_error(kInternal, "%s: Grid stack empty or has invalid format.", fn);
    return nullptr;
  }
  int a = 0;
  int b = 0;
  if (!scan_int(args->text, &a) || !scan_int(args->next->text, &b)) {
    _ui_msg_error(kUser, "%s Line %d: Invalid value format. Must be an intger.", file(), line());
    return nullptr;
  }
  const int nrows = ctx_->strips.back().nrows;
  const int ncols = ctx_->strips.back().ncols;
  // For Size this only says that the span is no larger than the whole grid. Whether it fits at its
  // position is known when grid() places the item.
  if (a < 1 || a > nrows || b < 1 || b > ncols) {
    _ui_msg_error(kUser,
                  kind == UI_RES_POS ? "%s Line %d: Row/Col number too big or too small (< 1)"
                                     : "%s Line %d: Rows/Cols number too big or too small (< 1)",
                  file(), line());
    return nullptr;
  }
  ui_res_node* n = node(node_row, kind);
  if (n == nullptr) return nullptr;
  // Positions are written from 1 and stored from 0, sizes are stored as written: "(Pos 2 3)"
  // becomes 1, 2 and "(Size 2 3)" stays 2, 3.
  n->pair[0] = kind == UI_RES_POS ? a - 1 : a;
  n->pair[1] = kind == UI_RES_POS ? b - 1 : b;
  return n;
}

// Builds the grid from the strips on top of the stack, then walks the remaining arguments in
// order. Pos moves the current cell, Size sets the span of the next item, and a word or subgrid is
// placed.
ui_res_node* Parser::grid(int node_row, ui_res_node* args, int count) {
  if (ctx_->components.empty()) {
    _ui_msg_error(kInternal, "%s: Empty components lists stack.", "_ui_CurrentLayoutComponentsList");
    return nullptr;
  }
  if (count < 2) {
    _ui_msg_error(kUser, "%s Line %d: Invalid number of arguments (must be > 2)", file(), line());
    return nullptr;
  }
  auto is_strip = [](const ui_res_node* n) {
    return n != nullptr && (n->kind == UI_RES_ROWS || n->kind == UI_RES_COLS);
  };
  ui_res_node* items = args;
  const char* name = nullptr;
  if (is_string(items)) {
    name = items->text.c_str();
    items = items->next;
  }
  if (!is_strip(items) || !is_strip(items->next)) {
    _ui_msg_error(kUser, "%s Line %d: Invalid argument type (must be an optional grid name and rows or cols)",
                  file(), line());
    return nullptr;
  }
  items = items->next->next;
  if (ctx_->strips.empty() || ctx_->strips.back().ncols < 0 || ctx_->strips.back().nrows < 0) {
    _ui_msg_error(kInternal, "%s: Grid stack empty or has invalid format.", "_ui_GridPF");
    return nullptr;
  }
  ui_res_context::strip_pair pair = ctx_->strips.back();
  // From here the two arrays belong to this function, as unwinding the stack no longer frees them.
  // They go into the grid or are freed on the way out.
  ctx_->strips.pop_back();
  auto* g = static_cast<ui_grid_t*>(getmem_null(sizeof(ui_grid_t)));
  const int ncols = pair.ncols;
  const int nrows = pair.nrows;
  const int total = ncols * nrows;
  GridCell* cells = static_cast<GridCell*>(xar_alloc(total, sizeof(GridCell), 8));
  if (g == nullptr || cells == nullptr) {
    _ui_msg_error(kInternal, "%s: No memory for grid cells.", "_ui_GridPF");
    freemem(g);
    if (cells != nullptr) xar_free(&cells);
    free_strip_pair(pair);
    return nullptr;
  }
  std::memset(g, 0, sizeof *g);
  // The placement below relies on zeroed cells reading as UI_GRID_EMPTY.
  if (total > 0) std::memset(cells, 0, sizeof(GridCell) * static_cast<size_t>(total));
  g->cells = cells;
  g->cols = pair.cols;
  g->ncols = static_cast<int16_t>(ncols);
  g->rows = pair.rows;
  g->nrows = static_cast<int16_t>(nrows);
  // Unnamed grids are numbered in the order they are finished, so an inner grid gets a lower
  // number than the one around it. Past the limit the number is -1.
  if (name != nullptr) {
    _ui_grid_set_name(g, name, 0);
  } else if (ctx_->unnamed_grids < UI_GRID_MAX_NUMBER) {
    _ui_grid_set_name(g, nullptr, ctx_->unnamed_grids++);
  } else {
    g->number = -1;
  }
  ui_res_node* result = node(node_row, UI_RES_GRID);
  if (result == nullptr) {
    _ui_grid_free(&g);
    return nullptr;
  }
  result->grid = g;  // freed with the node when the walk fails
  const ui_res_node* holder = ctx_->components.back()->first;
  int i = 0;
  int row_span = 1;
  int col_span = 1;
  for (ui_res_node* item = items; item != nullptr; item = item->next) {
    if (item->kind == UI_RES_POS) {
      // Cells are stored row by row. With 3 columns, "(Pos 2 3)" arrives as 1, 2 and gives 1 * 3 +
      // 2 = 5.
      i = item->pair[0] * ncols + item->pair[1];
      continue;
    }
    if (item->kind == UI_RES_SIZE) {
      row_span = item->pair[0];
      col_span = item->pair[1];
      continue;
    }
    if (!is_word(item) && item->kind != UI_RES_GRID) {
      _ui_msg_error(kUser, "%s Line %d: Invalid argument type (must be %s)", file(), line(),
                    "component name, next position or subgrid");
      return nullptr;
    }
    if (is_word(item)) {
      // The names must be in the list that is open now, so Components has to precede the Grid that
      // uses them.
      if (children_named(holder, item->text).first == nullptr) {
        _ui_msg_error(kUser, "%s Line %d: No such component (%s).", file(), line(), item->text.c_str());
        return nullptr;
      }
    }
    while (i < total && g->cells[i].type != UI_GRID_EMPTY) ++i;
    if (i >= total) {
      _ui_msg_error(kUser, "%s Line %d: No cell for component. Position outside grid", file(), line());
      return nullptr;
    }
    const int r0 = i / ncols;
    const int c0 = i % ncols;
    // The bounds are tested before the cells. In a grid of 2 rows and 3 columns, cell 5 is row 1,
    // column 2, and a span of 2 columns would end at 4 > 3 and is refused.
    bool free_block = r0 + row_span <= nrows && c0 + col_span <= ncols;
    for (int r = r0; free_block && r < r0 + row_span; ++r) {
      for (int c = c0; free_block && c < c0 + col_span; ++c) free_block = g->cells[r * ncols + c].type == UI_GRID_EMPTY;
    }
    if (!free_block) {
      _ui_msg_error(kUser, "%s Line %d: No empty cells.", file(), line());
      return nullptr;
    }
    ui_grid_t* sub = item->kind == UI_RES_GRID ? item->grid : nullptr;
    const bool spanned = row_span * col_span > 1;
    for (int r = r0; r < r0 + row_span; ++r) {
      for (int c = c0; c < c0 + col_span; ++c) {
        GridCell& cell = g->cells[r * ncols + c];
        if (sub != nullptr) {
          // All cells of a spanned subgrid share one pointer, whereas each cell of a spanned
          // component gets its own copy of the name.
          cell.content.grid = sub;
          cell.type = UI_GRID_SUBGRID;
        } else {
          const size_t n = item->text.size() + 1;
          cell.content.name = static_cast<char*>(getmem_null(n));
          if (cell.content.name == nullptr) {
            _ui_msg_error(kInternal, "%s: No memory.", "_ui_GridPF");
            return nullptr;
          }
          std::memcpy(cell.content.name, item->text.c_str(), n);
          cell.type = UI_GRID_NAME;
        }
        cell.row_span = static_cast<uint8_t>(row_span);
        cell.col_span = static_cast<uint8_t>(col_span);
        cell.flags = spanned ? UI_GRID_SPANNED : 0;
      }
    }
    g->cells[i].flags |= UI_GRID_SPAN_FIRST;
    // The bottom right cell of the block: a 2 by 2 span from cell 0 with 3 columns ends at (0 + 2
    // - 1) * 3 + 0 + 2 - 1 = 4. For a single cell, first and last are the same one and it gets
    // both flags.
    g->cells[(r0 + row_span - 1) * ncols + c0 + col_span - 1].flags |= UI_GRID_SPAN_LAST;
    // The cells own the subgrid now. The loop above cannot return early for a subgrid, so there is
    // no point at which both or neither would free it.
    if (sub != nullptr) item->grid = nullptr;
    // The next item goes to the following free cell unless a Pos comes first. A span holds for one
    // item, so it is set back to 1 by 1.
    i += 1;
    row_span = 1;
    col_span = 1;
  }
  return result;
}

}  // namespace

// Reads one top-level object and moves the cursor behind it, so the caller can call again for the
// next. A null result with failed at 0 means the text is used up; with failed at 1 a message has
// been given.
ui_res_node* _ui_parse_object(const char** cursor, int* remaining, int cluster, ui_res_context* ctx, int depth,
                              int* failed) {
  *failed = 0;
  Lexer lx{*cursor, *cursor + (*remaining > 0 ? *remaining : 0), ctx};
  // The remaining length is worked out from the old cursor, so it has to be updated before the
  // cursor is.
  auto finish = [&](ui_res_node* result) {
    *remaining -= static_cast<int>(lx.p - *cursor);
    *cursor = lx.p;
    return result;
  };
  if (ctx->clusters.size() != kClusterRows) ctx->clusters.assign(kClusterRows, nullptr);
  for (;;) {
    lx.skip_space_and_comments();
    const int c = lx.get();
    if (c == -1) return finish(nullptr);
    if (c == '#') {
      // Includes may stand before an object. They are collected in the context and reading goes
      // on.
      if (read_include(lx) != 0) {
        *failed = 1;
        return finish(nullptr);
      }
      continue;
    }
    if (c != '(') {
      _ui_msg_error(kUser, "Line %d: Expected '('", ctx->line);
      *failed = 1;
      return finish(nullptr);
    }
    break;
  }
  int row = cluster;
  // A negative cluster means the context's own top cluster, opened once and shared by the objects
  // that follow. If one of them fails, that cluster is deleted and the results of earlier objects
  // in it go as well.
  if (row < 0) {
    if (ctx->top_cluster < 0) ctx->top_cluster = _ui_res_create_cluster(ctx);
    row = ctx->top_cluster;
  }
  if (row < 0 || ctx->clusters[static_cast<size_t>(row)] == nullptr) {
    _ui_msg_error(kInternal, "%s: Internal memory cluster error.", "_ui_parse_object");
    *failed = 1;
    return finish(nullptr);
  }
  Parser parser(lx);
  bool bad = false;
  ui_res_node* result = parser.expression(row, depth, &bad);
  *failed = bad ? 1 : 0;
  return finish(result);
}

// libFuzzer target for the Tree's node graph. The first byte chooses the
// reader: 't' reads a trail line of one of the Tree's actions (the second
// byte picks the action, the third normal or tutorial playback, the rest is
// the line's data) played on a populated Tree of the toolkit started
// without graphics, followed by the invariants of the Tree's graph; every
// other value reads the rest as graph changes, one operation code and its
// operands at a time: add, delete, link, unlink, rename, move, node types,
// node and link selections, expanding and holds, each followed by the
// graph's invariants (counts equal the queue entries, every node on one
// type queue and findable by name).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <iterator>
#include <string>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/playback_upcalls.h"
#include "uiresources/trail.h"
#include "uitree/graph.h"
#include "uitree/tree_class.h"
#include "uitree/tree_data.h"

namespace {

// Reads the input one byte at a time without owning it; p and n move together. Once n is zero,
// next() gives 0 and moves nothing, so an operation cut short at the end of the input still runs:
// a lone last byte 2 becomes operation 2 with a = b = 0, a link from n0 to itself if n0 exists.
struct Reader {
  const uint8_t* p;
  size_t n;
  bool more() const { return n > 0; }
  uint8_t next() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

// Aborting is what makes libFuzzer report the input and keep it. A null name prints as an empty
// string.
[[noreturn]] void broken(const char* what, const char* name) {
  std::fprintf(stderr, "graph invariant broken: %s (%s)\n", what, name != nullptr ? name : "");
  std::abort();
}

// Changes nothing in the graph and stops at the first mismatch. The order matters: the type walk
// gives the total compared with the node count, and the node walk gives the counts that the queue
// walks below are held to.
void check(uiGraphTop* g) {
  int typed = 0;
  // The text and help functions in graph_desc.cpp fall back to the head of this list, so the
  // default type has to stay there.
  if (g->types == nullptr || (g->types->flags & UI_GTYPE_DEFAULT) == 0) broken("default type first", "");
  int types = 0;
  for (uiGraphNodeType* t = g->types; t != nullptr; t = t->next) {
    ++types;
    // The lookup must return this very record, so a second type hidden behind one of the same name
    // fails here too.
    if (_ui_graph_find_node_type(g, t->name) != t) broken("type not findable", t->name);
    int n = 0;
    for (uiGraphNode* m = t->first; m != nullptr; m = m->type_next) {
      if (m->type != t) broken("node on a foreign type queue", m->name);
      ++n;
    }
    if (n != t->count) broken("type count", t->name);
    typed += n;
  }
  if (types != g->type_count) broken("type list count", "");
  int nodes = 0;
  int selected = 0;
  int redraw = 0;
  int selected_links = 0;
  // The list is a ring through the header g->all, which is not a node itself; coming back to its
  // address ends the walk.
  for (uiGraphNode* n = g->all.next; n != &g->all; n = n->next) {
    ++nodes;
    if (_ui_graph_find_node(g, n->name) != n) broken("node not findable", n->name);
    // A link from a node to itself raises three of these at once: a node with one such link and
    // one ordinary child has children 2, parents 1 and selfs 1.
    int children = 0, parents = 0, selfs = 0, steps = 0;
    for (uiGraphLink* e = graph_queue_next(n, &n->links); !graph_is_header(e); e = graph_queue_next(n, e)) {
      if (e->parent != n && e->child != n) broken("foreign link on queue", n->name);
      // A link sits on the queues of both its ends, so the pointers to follow depend on the node
      // passed in. One step on and one step back as the same node must return to the same link.
      if (graph_queue_prev(n, graph_queue_next(n, e)) != e) broken("queue pointers", n->name);
      if (e->parent == n) ++children;
      if (e->child == n) ++parents;
      if (e->parent == n && e->child == n) ++selfs;
      // Counted from the parent's side alone, because the child's queue holds the link as well: a
      // selected link n1 to n2 must add one, not two.
      if (e->parent == n && (e->flags & UI_GLINK_SELECTED) != 0) ++selected_links;
      // A damaged ring may never reach its header again; the bound turns an endless loop into a
      // report.
      if (++steps > 100000) broken("queue does not close", n->name);
    }
    if (children != n->children || parents != n->parents || selfs != n->self_links) broken("link counts", n->name);
    if (!graph_order_consistent(n)) broken("search tree out of step with the queue", n->name);
    if ((n->flags & UI_GNODE_SELECTED) != 0) ++selected;
    if ((n->flags & UI_GNODE_REDRAW) != 0) ++redraw;
  }
  if (nodes != g->nodes_in_use || typed != nodes) broken("node counts", "");
  int queued = 0;
  for (uiGraphNode* s = g->selected_head; s != nullptr; s = s->select_next) {
    if ((s->flags & UI_GNODE_SELECTED) == 0) broken("unselected node on selection queue", s->name);
    // More entries than nodes can only mean a ring, and testing inside the loop is what ends the
    // walk.
    if (++queued > nodes) broken("selection queue does not end", "");
  }
  // Flags, queue length and stored counter must agree. Comparing all three finds a flagged node
  // missing from the queue as well as a wrong counter.
  if (queued != selected || queued != g->selected_count) broken("selection count", "");
  queued = 0;
  for (uiGraphLink* l = g->selected_links; l != nullptr; l = l->select_next) {
    if ((l->flags & UI_GLINK_SELECTED) == 0) broken("unselected link on selection queue", "");
    if (++queued > g->links_in_use) broken("link selection queue does not end", "");
  }
  if (queued != selected_links || queued != g->selected_link_count) broken("link selection count", "");
  queued = 0;
  for (uiGraphNode* r = g->node_redraw; r != nullptr; r = r->redraw_next) {
    if ((r->flags & UI_GNODE_REDRAW) == 0) broken("unmarked node on redraw queue", r->name);
    if (++queued > nodes) broken("redraw queue does not end", "");
  }
  if (queued != redraw || queued != g->node_redraw_count) broken("redraw count", "");
  // Both pointers may be null. Otherwise looking up the name must give the same pointer back,
  // which it does not for a node that has left the graph.
  if (g->active != nullptr && _ui_graph_find_node(g, g->active->name) != g->active) broken("active node freed", "");
  if (g->anchor != nullptr && _ui_graph_find_node(g, g->anchor->name) != g->anchor) broken("anchor freed", "");
}

// Just 40 names, n0 to n39, so that operations often meet nodes that exist: bytes 5 and 45 both
// give n5. The buffer must hold 8 characters.
void name_of(uint8_t b, char* out) { std::snprintf(out, 8, "n%u", static_cast<unsigned>(b % 40)); }

// Null when no node has that name at the moment; the operations test for it before using the node.
uiGraphNode* node_of(uiGraphTop* g, uint8_t b) {
  char name[8];
  name_of(b, name);
  return _ui_graph_find_node(g, name);
}

// The default type is among the choices, so operations on types reach it too. Byte 6 gives t2.
const char* type_of(uint8_t b) {
  static const char* const kTypes[] = {"Default", "t1", "t2", "t3"};
  return kTypes[b % 4];
}

// Two bytes set the graph up, then each operation takes three: the code, a and b. Checking after
// each operation shows a broken rule at the step that caused it, not at some later one.
void run_graph(Reader& in) {
  uiGraphTop* g = _ui_graph_alloc_top(in.next() % 4 == 0 ? 800 : 0);
  uiTreeData* data = _ui_tree_alloc_tree_data();
  g->tree_data = data;
  data->graph = g;
  // With this hook the graph gives back a node's tree record when the node goes, which the record
  // count at the end relies on.
  g->node_data_destroy = _ui_tree_node_tree_free;
  _ui_graph_set_childorder(g, 1 + in.next() % 4);
  // Fixed sizes stand in for measured ones, as there is no display. Rows of 20 in a window 150
  // high fit seven and a half times, so eight rows are enough to need scrolling.
  g->row_height = 20;
  g->indent_step = 40;
  g->char_width = 8;
  g->window_width = 200;
  g->window_height = 150;
  int holds = 0;
  while (in.more()) {
    const uint8_t op = in.next() % 14;
    const uint8_t a = in.next();
    const uint8_t b = in.next();
    uiGraphNode* na = node_of(g, a);
    uiGraphNode* nb = node_of(g, b);
    switch (op) {
      case 0: {
        uiGraphNodeDesc d{};
        char name[8];
        name_of(a, name);
        d.name = name;
        d.type_name = type_of(b);
        // The low two bits of b choose the type and its top bit asks for selection: 0x81 adds a
        // selected node of type t1. Without the mask bit, d.selected is not read.
        d.mask_a = UI_GDESC_TYPE | ((b & 0x80) != 0 ? UI_GDESC_SELECTED : 0u);
        d.selected = 1;
        uiGraphNode* n = _ui_graph_add_node(g, &d, nullptr);
        // A name already in use gives null, and the existing node keeps the record it has.
        if (n != nullptr) n->tree_data = _ui_tree_node_tree_alloc(data, n);
        break;
      }
      case 1:
        if (na != nullptr) _ui_graph_delete_node(g, na);
        break;
      case 2:
        if (na != nullptr && nb != nullptr) {
          // The top bit of a adds a third node. Its byte wraps, so b = 255 asks for n0. Since a
          // and b may name the same node, links to itself occur as well.
          _ui_graph_add_link(g, nullptr, nullptr, na, nb, (a & 0x80) != 0 ? node_of(g, b + 1) : nullptr, b & 1);
        }
        break;
      case 3:
        if (na != nullptr && nb != nullptr) {
          if (uiGraphLink* l = _ui_graph_find_link(g, na, nb, nullptr); l != nullptr) _ui_graph_release_link(g, l);
        }
        break;
      case 4:  // rename
        // Renames to a free name only, since two nodes of one name could not both be found. The
        // node leaves the name table under its old name and returns under the new one; changing
        // the name while it is still entered would leave the entry under the wrong key.
        if (na != nullptr && nb == nullptr) {
          char name[8];
          name_of(b, name);
          _ui_graph_remove_node_hash(g, na);
          char* copy = static_cast<char*>(getmem(std::strlen(name) + 1));
          std::strcpy(copy, name);
          freemem(na->name);
          na->name = copy;
          _ui_graph_add_node_hash(g, na);
        }
        break;
      case 5:  // move under another parent
        if (na != nullptr && nb != nullptr) {
          // Takes off the first parent link alone: a node with two parents keeps the other, and
          // one with none just gains a parent.
          if (uiGraphLink* l = _ui_graph_first_parent_link(na); l != nullptr) _ui_graph_release_link(g, l);
          _ui_graph_add_link(g, nullptr, nullptr, nb, na, nullptr, 1);
        }
        break;
      case 6: {
        ui_tree_ntype_t t{};
        t.name = type_of(a);
        // The prefix gives the text builder something to add: a node of this type that the last
        // case relabels has a text starting with "[label".
        t.prefix = u"[";
        _ui_graph_add_node_type(g, &t);
        break;
      }
      case 7:
        // The name may be that of the default type; whatever the deletion does, the check still
        // expects a default type at the head of the list.
        if (uiGraphNodeType* t = _ui_graph_find_node_type(g, type_of(a)); t != nullptr) {
          _ui_graph_delete_node_type(t, b & 1);
        }
        break;
      case 8:
        if (na != nullptr) {
          if (uiGraphNodeType* t = _ui_graph_find_node_type(g, type_of(b)); t != nullptr) _ui_graph_set_node_type(na, t);
        }
        break;
      case 9:
        // The bits of b choose the action: 3 calls the node selection with 1 and 1, 12 clears the
        // link selection, and 4 toggles the selection of the first child link.
        if (na == nullptr) break;
        if ((b & 4) == 0) {
          _ui_graph_select_node(g, na, b & 1, (b >> 1) & 1);
        } else if ((b & 8) != 0) {
          _ui_graph_unselect_all_links(g);
        } else if (uiGraphLink* l = _ui_graph_first_child_link(na); l != nullptr) {
          if ((l->flags & UI_GLINK_SELECTED) != 0) _ui_graph_remove_link_select(g, l);
          else _ui_graph_add_link_select(g, l);
        }
        break;
      case 10:
        _ui_graph_set_selpol(g, b % 7);
        break;
      case 11:
        if (na != nullptr) {
          if ((b & 1) != 0) _ui_graph_expand_node(na);
          else _ui_graph_collapse_node(na);
        }
        break;
      case 12:
        // Holds nest, up to four from here. The local count makes sure that only holds taken here
        // are released.
        if ((a & 1) != 0 && holds < 4) {
          ++g->hold;
          ++holds;
        } else if (holds > 0) {
          --holds;
          _ui_graph_release_hold(g);
        }
        break;
      // Reached by operation 13 alone, as op is below 14 and 0 to 12 have cases of their own.
      default:
        if (na != nullptr) {
          uiGraphNodeDesc d{};
          d.mask_a = UI_GDESC_LABEL | UI_GDESC_FOREGROUND | UI_GDESC_VISIBLE;
          d.label = u"label";
          d.foreground = b;
          d.visible = b & 1;
          _ui_graph_modify_node(g, na, &d);
          WCHAR* text = nullptr;
          _ui_graph_get_node_text(g, na, &text);
          _ui_graph_release_text(_ui_graph_text_pool(), &text);
          // The signed cast lets one byte scroll either way: 0xFF is -1.
          _ui_graph_process_v_scroll(g, 3 + (a % 3), static_cast<int8_t>(b));
        }
        break;
    }
    check(g);
  }
  while (holds-- > 0) _ui_graph_release_hold(g);
  check(g);
  // The graph goes before the tree data, because destroying its nodes gives back their records
  // through the hook. Only after that must the count be zero.
  _ui_graph_destroy(g);
  if (data->records_in_use != 0) broken("tree records left", "");
  _ui_tree_free_tree_data(&data);
}

int drop_lines(const WCHAR*) { return 0; }

// The Tree the trail lines are played on.
DBHandle g_tree = DB_HANDLE_ERROR;
// Read by the two callbacks below and kept from one input to the next, like the Tree itself;
// run_trail changes it together with a reset of the playback.
bool g_tutorial = false;

const char* quiet_options(const char* name) {
  // Only the toolkit's errors about bad input are expected here: keep them off the log.
  if (std::strcmp(name, "UI_MSG_TYPES") == 0) return "(~ERROR)";
  if (std::strcmp(name, "UI_MSG_AUDIENCE") == 0) return "";
  if (std::strcmp(name, "UI_TRAIL_TUTORIAL") == 0) return g_tutorial ? "1" : nullptr;
  return nullptr;
}

// Tutorial playback shows what it replays, which asks for a display.
int display_for_tutorial() { return g_tutorial ? 1 : 0; }

// Searches depth first, testing a key before the keys below it, and returns the first match or
// DB_HANDLE_ERROR.
DBHandle find(DBHandle root, const char* name) {
  for (DBHandle k = db_first_subkey(root); k != DB_HANDLE_ERROR; k = db_next_subkey(root, k)) {
    if (std::strcmp(db_key_name(k), name) == 0) return k;
    if (const DBHandle found = find(k, name); found != DB_HANDLE_ERROR) return found;
  }
  return DB_HANDLE_ERROR;
}

// Ends the process when the set-up fails, so that no input is played on a half-built Tree.
void need(bool ok, const char* what) {
  if (!ok) broken("set-up", what);
}

// r (open) with a, b (a check box) and c holding d and e; columns k and m.
void start_tree() {
  // The strings are held in writable memory because argv takes char*, and the array ends with a
  // null that argc does not count.
  std::string args[] = {"fuzz", "-nographics"};
  char* argv[] = {args[0].data(), args[1].data(), nullptr};
  int argc = 2;
  _ui_parse_options(&argc, argv);
  need(_ui_initialize(&argc, argv, "Fuzz", "treefuzz") == 0, "toolkit");
  // The lines the replayed actions write are kept until the output starts:
  // started, they are written, here to nowhere.
  _ui_trail_set_output_writer(drop_lines);
  _ui_trail_start_output(u"Fuzz");
  const DBHandle d = _ui_mgr_create_device_from_string(
      "tf", "tf.res",
      "(Dialog tf (Components (Tree t)) (Resources (.Layout (Grid (Rows 1) (Cols 1) t)) (t.ListType 2) "
      "(t.AutoOpen 1) (t.SelectionPolicy 3)))",
      0);
  need(d != DB_HANDLE_ERROR, "dialog");
  _ui_mgr_manage("tf");
  g_tree = find(d, "t");
  need(g_tree != DB_HANDLE_ERROR, "tree");
  // Parents stand before their children, since an insert names a parent that must already be
  // there. run_trail expects exactly these six items.
  const struct {
    const char *name, *parent;
  } items[] = {{"r", nullptr}, {"a", "r"}, {"b", "r"}, {"c", "r"}, {"d", "c"}, {"e", "c"}};
  for (const auto& i : items)
    need(_ui_krn_class_do_operation(g_tree, UI_insert_item_Op, nullptr, i.name, UI_parent_name_Attr, i.parent,
                                    UI_relative_placement_Attr, 0, 0) == 0,
         i.name);
  need(_ui_krn_class_do_operation(g_tree, UI_item_modify_Op, "r", UI_expanded_Attr, 1, 0) == 0, "open r");
  need(_ui_krn_class_do_operation(g_tree, UI_item_modify_Op, "b", UI_check_visible_Attr, 1,
                                  UI_check_sensitive_Attr, 1, 0) == 0,
       "check box");
  const char* columns[] = {"k", "m"};
  need(_ui_krn_class_do_operation(g_tree, UI_insert_columns_Op, nullptr, 2, columns, 0) == 0, "columns");
}

// The Tree's actions as trail lines name them.
const char* const kTreeActions[] = {
    "FocusIn",         "FocusOut",   "Select",       "Activate",       "Update",     "Trigger",      "Expand",
    "Collapse",        "ColumnSelect", "CellSelect", "CellActivate",   "CellInput",  "CellDelete",   "Key",
    "Move",            "RButtonArm", "Drag",         "DragEnter",      "DragOver",   "DragLeave",    "DragOverNothing",
    "DragFinished",    "Drop",       "DropOverNothing", "HTMLEnter",   "HTMLExit",   "HTMLActivate", "HTMLRButtonArm"};
// The size is part of how an input is read: byte 30 picks index 2, Select. Adding a name would
// give saved inputs another meaning.
static_assert(std::size(kTreeActions) == 28);

// Builds one line such as "~ Select `tf` `t` " with the remaining bytes and a newline after it,
// replays it and checks the graph of the one Tree that serves all inputs.
void run_trail(Reader& in) {
  const char* action = kTreeActions[in.next() % std::size(kTreeActions)];
  const bool tutorial = (in.next() & 1) != 0;
  if (tutorial != g_tutorial) {
    // The player asks once whether it plays as a tutorial: its settings go,
    // the classes' trail actions stay.
    g_tutorial = tutorial;
    _ui_trail_reset_playback();
  }
  // Without the Tree's trail actions its cell lines would read nothing.
  if (_ui_trail_find_class_action(UI_Tree_Class, UI_CellSelect_Action, nullptr) != 2)
    broken("the Tree's trail actions lost", action);
  std::u16string line = u"~ ";
  for (const char* p = action; *p != 0; ++p) line += static_cast<char16_t>(*p);
  line += u" `tf` `t` ";
  while (in.more()) {
    const uint8_t b = in.next();
    // The line is passed on as a null-terminated string, so a zero inside it would cut off the
    // rest and the closing newline.
    if (b == 0) break;
    line += static_cast<char16_t>(b);
  }
  line += u"\n";
  _ui_trail_replay_line(line.c_str());
  // A replayed line may leave actions queued; they are run until none is left, so the check sees
  // their effect too.
  while (_ui_process_queued_action() != 0) {
  }
  uiTreeData* data = _ui_tree_data_of(g_tree);
  if (data == nullptr || data->graph == nullptr) broken("tree data lost", action);
  check(data->graph);
  // Replaying may select, open or scroll, but must leave the six items of start_tree in place,
  // even for Move and Drop.
  if (data->graph->nodes_in_use != 6) broken("items added or lost", action);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Installed before start_tree, because the toolkit asks for its options while it starts.
  ui_platform_upcalls p{};
  p._ui_getenv_hidden = quiet_options;
  ui_platform_upcalls_install(p);
  start_tree();
  // After the start, whose layers install the rows of a process without
  // graphics.
  ui_playback_upcalls playback{};
  playback.display_present = display_for_tutorial;
  ui_playback_upcalls_install(playback);
  return 0;
}

// An empty input reads as 0 and goes to run_graph, which sets up an empty graph, checks it once
// and destroys it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  switch (in.next()) {
    case 't':
      run_trail(in);
      break;
    default:
      run_graph(in);
      break;
  }
  return 0;
}

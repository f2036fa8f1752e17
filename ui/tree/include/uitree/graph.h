// The Tree's node graph: named nodes of node types joined by directed links
// from a parent to a child, kept in pooled blocks with name hashes. A node
// may have several parents; a link from a node to itself is counted apart.
// Everything about one graph hangs off its uiGraphTop. Names are narrow and
// compared byte by byte; labels, help texts, prefixes and appends are wide.
// All memory comes from the memory manager, zeroed. Main thread only.
#pragma once

#include <cstdint>

#include "plat/types.h"
#include "uikernel/db.h"

struct uiGraphNode;
struct uiGraphTop;
struct uiGraphNodeType;
struct TreeColumn;

/// Link flags.
constexpr int UI_GLINK_SELECTED = 1;
constexpr int UI_GLINK_HEADER = 2;
constexpr int UI_GLINK_VISIBLE = 4;
constexpr int UI_GLINK_REDRAW = 16;
constexpr int UI_GLINK_DRAWN = 32;

/// A link sits on two circular queues at once: its parent pair on the
/// parent's queue, its child pair on the child's. A node's queue header is
/// an embedded link whose parent is the node itself.
struct uiGraphLink {
  uiGraphLink* parent_next;
  uiGraphLink* parent_prev;
  uiGraphNode* parent;
  uiGraphLink* child_next;
  uiGraphLink* child_prev;
  uiGraphNode* child;
  uiGraphLink* redraw_next;
  uiGraphLink* select_next;
  char* name;       // may be null
  WCHAR* label;
  void* reserved;   // always null, freed with the link
  int flags;
  // The alphabetical child orders' search trees over a node's queue, one
  // per queue the link is on: [0] the parent's, [1] the child's.
  uiGraphLink* order_left[2];
  uiGraphLink* order_right[2];
  uiGraphLink* order_up[2];
};

/// Node flags.
constexpr int UI_GNODE_EXPANDED = 1;
constexpr int UI_GNODE_SELECTED = 2;
constexpr int UI_GNODE_HEADER = 4;
constexpr int UI_GNODE_VISIBLE = 8;
constexpr int UI_GNODE_ENUM_MARK = 16;
constexpr int UI_GNODE_REDRAW = 32;
constexpr int UI_GNODE_SIZE_CHANGED = 64;
constexpr int UI_GNODE_WIDTH_FROM_LABEL = 128;
constexpr int UI_GNODE_EXPANDER = 256;
constexpr int UI_GNODE_HIDDEN = 512;
constexpr int UI_GNODE_SENSITIVE = 1024;
constexpr int UI_GNODE_CHECKED = 2048;
constexpr int UI_GNODE_MIXED = 4096;
constexpr int UI_GNODE_DRAGGABLE = 8192;
constexpr int UI_GNODE_CHECK_SENSITIVE = 16384;
constexpr int UI_GNODE_CHECK_SHOWN = 32768;
constexpr int UI_GNODE_HEIGHT_FREE = 65536;
constexpr int UI_GNODE_FULL_ROW = 131072;
constexpr int UI_GNODE_ROW_CHANGED = 262144;
constexpr int UI_GNODE_HIGHLIGHT_OFF = 524288;
/// The flags of a freshly allocated node.
constexpr int UI_GNODE_INITIAL = 58504;

struct uiGraphNode {
  uiGraphNode* next;  // all-nodes list, creation order
  uiGraphNode* prev;
  uiGraphNode* hash_next;
  unsigned name_hash;  // the name's hash before the bucket, kept while hashed
  uiGraphNode* type_next;
  uiGraphNode* type_prev;
  uiGraphNode* redraw_next;
  uiGraphNodeType* type;
  uiGraphLink links;  // link queue header
  uiGraphNode* select_prev;
  uiGraphNode* select_next;
  char* name;
  char* style_name;
  DBHandle style;
  DBHandle image;
  WCHAR* label;
  int children;          // self links included
  int visible_children;
  int parents;           // self links included
  int self_links;
  WCHAR* help;
  DBHandle check_images[3];  // unchecked, checked, mixed
  int foreground, background, row_colour, colour_strip;
  int font_style;
  int spare;
  DBHandle popup_menu;
  int x, y;
  int new_x, new_y;
  int width, height;
  int label_width;  // measured, 0 when it must be measured again
  int text_height;
  int user_value;
  void* tree_data;
  int flags;
  // The search tree over the link queue in the alphabetical child orders;
  // only while order_valid (the queue is known to be in order).
  uiGraphLink* order_root;
  int order_valid;
};

/// Node type flags.
constexpr int UI_GTYPE_DEFAULT = 1;

struct uiGraphNodeType {
  uiGraphNodeType* next;  // type list; the head is always the default type
  uiGraphTop* graph;
  uiGraphNode* first;     // the type's node queue
  uiGraphNode* last;
  uiGraphNodeType* hash_next;
  int count;
  WCHAR* help;
  int flags;
  char* name;
  WCHAR* prefix;
  WCHAR* append;
  char* expanded_image;
  char* collapsed_image;
};

/// The request record of a node type; the graph reads the first six
/// fields, the Tree's modify and inquire steps the flags.
struct ui_tree_ntype_t {
  const char* name;
  const WCHAR* help;
  const WCHAR* prefix;
  const WCHAR* append;
  const char* expanded_image;
  const char* collapsed_image;
  intptr_t reserved[3];
  unsigned flags;  // 1 help, 2 prefix, 4 append, 8 expanded image, 0x10 collapsed image
};

/// Called with the component's device name, its name and a request holding
/// only the type's name when a node names an unknown type; 0 asks that the
/// request be added as a node type.
using uiGraphTypeResolver = int (*)(const char* device, const char* component, ui_tree_ntype_t* request);
/// Places a link on the parent's and the child's queues (the child order).
using uiGraphLinkInsert = void (*)(uiGraphLink* link, uiGraphNode* parent, uiGraphNode* child,
                                   uiGraphNode* before, int has_before);
using uiGraphNodeHook = void (*)(uiGraphTop* graph, uiGraphNode* node);
/// Draws (draw 1) or erases (draw 0) a link.
using uiGraphLinkHook = void (*)(uiGraphTop* graph, uiGraphLink* link, int draw);
using uiGraphLayoutHook = void (*)(uiGraphTop* graph);
using uiGraphNodeAtHook = uiGraphNode* (*)(uiGraphTop* graph, int x, int y);
using uiGraphLinkAtHook = uiGraphLink* (*)(uiGraphTop* graph, int x, int y);
using uiGraphLinkInRectHook = int (*)(uiGraphTop* graph, uiGraphLink* link, int x1, int y1, int x2, int y2);
using uiGraphExposeHook = void (*)(uiGraphTop* graph, int x1, int y1, int x2, int y2);
using uiGraphEndHook = uiGraphNode* (*)(uiGraphTop* graph);
/// Measures a node's display text: width and height in pixels.
using uiGraphMeasureHook = void (*)(uiGraphTop* graph, uiGraphNode* node, const WCHAR* text, int* width,
                                    int* height);
/// Enumeration callback: (a, b, node name, c, d); 0 ends the walk.
using uiGraphEnumFn = int (*)(void* a, void* b, const char* name, void* c, void* d);

/// Graph flags.
constexpr int UI_GRAPH_TREE = 1;
constexpr int UI_GRAPH_LINK_HITS = 4;
constexpr int UI_GRAPH_LAYOUT_PENDING = 16;
constexpr int UI_GRAPH_EXTENT_CHANGED = 32;
constexpr int UI_GRAPH_NO_DRAW = 64;
constexpr int UI_GRAPH_INDICATE_CHILDREN = 128;
constexpr int UI_GRAPH_KEY_NAVIGATION = 512;
constexpr int UI_GRAPH_ACTIVE_FIXED = 1024;
constexpr int UI_GRAPH_EXTENT_SUSPENDED = 2048;
constexpr int UI_GRAPH_EXTENT_DEFERRED = 4096;
constexpr int UI_GRAPH_RICH_PRESS = 8192;
constexpr int UI_GRAPH_SHOW_ACTIVE_PENDING = 16384;
constexpr int UI_GRAPH_MIXED_VALUE = 32768;

/// A storage block: a header, then `count` records of `size` bytes.
struct uiGraphBlock {
  uiGraphBlock* next;
  int kind;  // 1 nodes, 2 links, 1234 the Tree's per-node records
  int sequence;
  int count;
  int size;
};

constexpr int UI_GBLOCK_NODES = 1;
constexpr int UI_GBLOCK_LINKS = 2;
constexpr int UI_GBLOCK_TREE_NODES = 1234;

struct uiGraphTop {
  DBHandle component;
  int node_block_first;
  int node_block_increment;
  int node_blocks;
  int nodes_allocated;
  int nodes_in_use;
  uiGraphBlock* node_block_list;
  uiGraphBlock* node_block_last;  // where the next block is appended
  uiGraphNode* node_free;
  int node_hash_size;
  uiGraphNode** node_hash;
  // A byte per bucket: a tag bit (one of eight, from the hash) of every
  // name hashed there since the bucket array was made. A name whose bit is
  // clear is not in the bucket, found so without reading a node of its
  // chain. Null when it could not be allocated: look-ups walk the chain.
  unsigned char* node_hash_tags;
  uiGraphNode* node_redraw;
  int node_redraw_count;
  int link_block_first;
  int link_block_increment;
  int link_blocks;
  int links_allocated;
  int links_in_use;
  uiGraphBlock* link_block_list;
  uiGraphBlock* link_block_last;
  uiGraphLink* link_free;
  uiGraphLink* link_redraw;
  int link_redraw_count;
  uiGraphNodeType* types;
  int type_count;
  int type_hash_size;
  uiGraphNodeType** type_hash;
  uiGraphNode* selected_head;
  uiGraphNode* selected_tail;
  int selected_count;
  uiGraphLink* selected_links;
  int selected_link_count;
  int selection_policy;
  uiGraphNode* anchor;
  uiGraphNode* active;
  uiGraphNode* pressed;
  uiGraphNode* drop;
  // Under the pointer: a node in the node pane, a cell in the attribute window.
  uiGraphNode* hover_node;
  uiGraphNode* hover_cell_node;
  TreeColumn* hover_cell_column;
  void* tree_data;
  // Display state.
  int indent_step;  // -1 until the window's row metrics are known
  int row_height;
  int canvas_width, canvas_height;
  int window_width, window_height;
  int vbar_width, hbar_height;
  int scroll_x, scroll_y;
  int scroll_x_max, scroll_y_max;
  int char_width, line_height;
  int symbol_width, symbol_height;
  // Hooks; a null hook is skipped.
  uiGraphLinkInsert link_insert;
  uiGraphNodeHook node_redraw_hook;
  uiGraphLinkHook link_redraw_hook;
  uiGraphLayoutHook layout;
  uiGraphNodeAtHook node_at;
  uiGraphNodeAtHook indicator_at;
  /// The canvas rectangle of a node's expand box, all -1 when it has none.
  void (*expand_box)(uiGraphTop* graph, uiGraphNode* node, int* x, int* y, int* width, int* height);
  uiGraphLinkAtHook link_at;
  uiGraphLinkInRectHook link_in_rect;
  uiGraphNodeHook node_changed;
  uiGraphExposeHook expose;
  uiGraphEndHook first_node;
  uiGraphEndHook last_node;
  uiGraphNodeHook node_data_destroy;
  uiGraphMeasureHook measure;
  int check_mode;
  int check_width, check_height;
  DBHandle check_images[3];
  void* native_window;
  void* visible_cache;  // extensible array of nodes in view
  const struct uiGraphTreeRules* rules;  // the Tree class's, none without a Tree
  int attr_vbar_width, attr_hbar_height;  // the attribute window's bars
  int link_style;
  DBHandle style_id;
  int hold;
  int flags;
  WCHAR* indicator;
  uiGraphNode all;  // header of the all-nodes list
};

// Storage and structure.
uiGraphTop* _ui_graph_alloc_top(int initial_nodes);
void _ui_graph_free_top(uiGraphTop** graph);
int _ui_graph_destroy(uiGraphTop* graph);
uiGraphNode* _ui_graph_find_node(uiGraphTop* graph, const char* name);
uiGraphNodeType* _ui_graph_find_node_type(uiGraphTop* graph, const char* name);
/// A node's name changes only while it is out of the hash: between
/// _ui_graph_remove_node_hash and _ui_graph_add_node_hash.
void _ui_graph_add_node_hash(uiGraphTop* graph, uiGraphNode* node);
void _ui_graph_remove_node_hash(uiGraphTop* graph, uiGraphNode* node);
uiGraphNode* _ui_graph_alloc_node(uiGraphTop* graph, const char* name, const char* type_name,
                                  uiGraphTypeResolver resolver);
int _ui_graph_delete_node(uiGraphTop* graph, uiGraphNode* node);
void _ui_graph_release_node(uiGraphTop* graph, uiGraphNode* node);
uiGraphNodeType* _ui_graph_add_node_type(uiGraphTop* graph, const ui_tree_ntype_t* request);
uiGraphNodeType* _ui_graph_alloc_node_type(uiGraphTop* graph, const char* name);
int _ui_graph_delete_node_type(uiGraphNodeType* type, int force);
void _ui_graph_release_node_type(uiGraphNodeType* type, int force);
int _ui_graph_set_node_type(uiGraphNode* node, uiGraphNodeType* type);
uiGraphLink* _ui_graph_add_link(uiGraphTop* graph, const char* name, const WCHAR* label, uiGraphNode* parent,
                                uiGraphNode* child, uiGraphNode* before, int refuse_duplicates);
uiGraphLink* _ui_graph_alloc_link(uiGraphTop* graph, const char* name);
uiGraphLink* _ui_graph_find_link(uiGraphTop* graph, uiGraphNode* parent, uiGraphNode* child, const char* name);
void _ui_graph_unlink_link(uiGraphLink* link);
void _ui_graph_release_link(uiGraphTop* graph, uiGraphLink* link);
void _ui_graph_set_childorder(uiGraphTop* graph, int order);
void _ui_graph_link_link_end(uiGraphLink* link, uiGraphNode* parent, uiGraphNode* child, uiGraphNode* before,
                             int has_before);
void _ui_graph_link_link_start(uiGraphLink* link, uiGraphNode* parent, uiGraphNode* child, uiGraphNode* before,
                               int has_before);
void _ui_graph_link_link_alpha(uiGraphLink* link, uiGraphNode* parent, uiGraphNode* child, uiGraphNode* before,
                               int has_before);
void _ui_graph_link_link_alpha_case(uiGraphLink* link, uiGraphNode* parent, uiGraphNode* child,
                                    uiGraphNode* before, int has_before);

// Navigation.
uiGraphNode* _ui_graph_first_child(uiGraphNode* node);
uiGraphLink* _ui_graph_first_child_link(uiGraphNode* node);
uiGraphNode* _ui_graph_last_child(uiGraphNode* node);
uiGraphLink* _ui_graph_first_parent_link(uiGraphNode* node);
uiGraphNode* _ui_graph_next_sibling(uiGraphNode* node);
uiGraphNode* _ui_graph_prev_sibling(uiGraphNode* node);
int _ui_graph_are_siblings(uiGraphNode* a, uiGraphNode* b);
uiGraphNode* _ui_graph_next_visible_node(uiGraphNode* node);
uiGraphNode* _ui_graph_prev_visible_node(uiGraphNode* node);
uiGraphNode* _ui_graph_prev_placed_sibling(uiGraphLink* link);
int _ui_graph_enum_nodes(void* a, void* b, uiGraphTop* graph, uiGraphEnumFn fn, void* c, void* d);
int _ui_graph_enum_subtree(void* a, void* b, uiGraphTop* graph, uiGraphNode* node, uiGraphEnumFn fn, void* c,
                           void* d);

// Bookkeeping that display and selection build on.
/// Puts a node on the node redraw queue once.
void _ui_graph_queue_node(uiGraphTop* graph, uiGraphNode* node);
/// Asks for a layout before the next drawing.
void _ui_graph_relayout(uiGraphTop* graph);
/// The name hash's bucket of a name for a table of `size` buckets.
unsigned _ui_graph_hash_bucket(const char* name, unsigned size);
/// The hash of a name before it is reduced to a bucket.
unsigned _ui_graph_name_hash(const char* name);

// The node description record: masks A and B say which fields take part.
constexpr unsigned UI_GDESC_LABEL = 1u << 0;
constexpr unsigned UI_GDESC_HELP = 1u << 1;
constexpr unsigned UI_GDESC_PARENTS = 1u << 2;
constexpr unsigned UI_GDESC_TYPE = 1u << 3;
constexpr unsigned UI_GDESC_CHILD_COUNT = 1u << 4;
constexpr unsigned UI_GDESC_CHILDREN = 1u << 5;
constexpr unsigned UI_GDESC_EXPANDER = 1u << 6;
constexpr unsigned UI_GDESC_VISIBLE = 1u << 7;
constexpr unsigned UI_GDESC_EXPANDED = 1u << 8;
constexpr unsigned UI_GDESC_SELECTED = 1u << 9;
constexpr unsigned UI_GDESC_USER = 1u << 10;
constexpr unsigned UI_GDESC_FOREGROUND = 1u << 12;
constexpr unsigned UI_GDESC_FONT_STYLE = 1u << 13;
constexpr unsigned UI_GDESC_SPARE = 1u << 14;
constexpr unsigned UI_GDESC_SENSITIVE = 1u << 15;
constexpr unsigned UI_GDESC_RESOLVER = 1u << 16;
constexpr unsigned UI_GDESC_BACKGROUND = 1u << 19;
constexpr unsigned UI_GDESC_IMAGE = 1u << 20;
constexpr unsigned UI_GDESC_CHECK_STATE = 1u << 21;
constexpr unsigned UI_GDESC_UNCHECKED_IMAGE = 1u << 22;
constexpr unsigned UI_GDESC_CHECKED_IMAGE = 1u << 23;
constexpr unsigned UI_GDESC_MIXED_IMAGE = 1u << 24;
constexpr unsigned UI_GDESC_DRAGGABLE = 1u << 25;
constexpr unsigned UI_GDESC_POPUP = 1u << 26;
constexpr unsigned UI_GDESC_CHECK_SENSITIVE = 1u << 27;
constexpr unsigned UI_GDESC_CHECK_SHOWN = 1u << 28;
constexpr unsigned UI_GDESC_COLOUR_STRIP = 1u << 29;
constexpr unsigned UI_GDESC_ROW_COLOUR = 1u << 30;
constexpr unsigned UI_GDESC_FIXED_HEIGHT = 1u << 31;
// Mask B.
constexpr unsigned UI_GDESC_B_HIGHLIGHT = 1u << 0;
constexpr unsigned UI_GDESC_B_STYLE = 1u << 1;

struct uiGraphNodeDesc {
  const char* name;
  const char* style_name;
  DBHandle image;
  const WCHAR* label;
  const WCHAR* help;
  int sensitive;
  int check_state;  // 0 unchecked, 1 checked, 2 mixed
  int foreground;
  int background;
  int row_colour;
  int colour_strip;
  int font_style;
  int spare;
  int draggable;
  int fixed_height;
  int highlight;
  const char** parents;  // inquire: null-terminated names
  const char* type_name;
  uiGraphTypeResolver resolver;
  const char* before;    // the Tree class's, not read by the graph
  int column;
  int cell_attribute;
  intptr_t cell_value;
  int child_count;
  const char** children;  // inquire: null-terminated names in child order
  int expander;
  int visible;
  int expanded;
  int selected;
  int check_sensitive;
  int check_shown;
  DBHandle check_images[3];  // unchecked, checked, mixed
  DBHandle popup_menu;
  int user_value;
  intptr_t tree_a;  // the Tree class's
  intptr_t tree_b;
  unsigned mask_a;
  unsigned mask_b;
};

uiGraphNode* _ui_graph_add_node(uiGraphTop* graph, const uiGraphNodeDesc* desc, int* added);
int _ui_graph_modify_node(uiGraphTop* graph, uiGraphNode* node, const uiGraphNodeDesc* desc);
/// Strings and arrays handed out stay valid until the next inquire of the
/// same kind.
int _ui_graph_inquire_node(uiGraphNode* node, uiGraphNodeDesc* desc);
/// A zero-terminated text buffer (an extensible array) from the graph code's
/// pool; give it back with _ui_graph_release_text.
void _ui_graph_get_node_text(uiGraphTop* graph, uiGraphNode* node, WCHAR** out);
/// The graph code's pool of text buffers (an extensible array of buffers).
void** _ui_graph_text_pool();
/// Pushes a buffer on the pool (made with it when empty); frees it when no
/// pool is given.
void _ui_graph_release_text(void** pool, WCHAR** buffer);
const WCHAR* _ui_graph_get_node_helptext(uiGraphNode* node);
/// Redraws the node on each frame change of its image while the image is
/// animated.
void _ui_graph_watch_node_image(uiGraphTop* graph, uiGraphNode* node);

// Visibility and redraw.
void _ui_graph_draw_node(uiGraphTop* graph, uiGraphNode* node);
int _ui_graph_set_node_visible(uiGraphNode* node, int visible);
int _ui_graph_set_node_expanded(uiGraphNode* node, int expanded);
int _ui_graph_shows_indicator(uiGraphTop* graph, uiGraphNode* node);

// Selection.
int _ui_graph_select_node(uiGraphTop* graph, uiGraphNode* node, int select, int replace);
int _ui_graph_set_active_node(uiGraphTop* graph, uiGraphNode* node, int scroll, int select_mode);
void _ui_graph_set_selpol(uiGraphTop* graph, int policy);
void _ui_graph_add_node_select(uiGraphTop* graph, uiGraphNode* node);
void _ui_graph_remove_node_select(uiGraphTop* graph, uiGraphNode* node);
void _ui_graph_unselect_all_nodes(uiGraphTop* graph);
/// The link selection: a queue in the order of selection.
void _ui_graph_add_link_select(uiGraphTop* graph, uiGraphLink* link);
void _ui_graph_remove_link_select(uiGraphTop* graph, uiGraphLink* link);
void _ui_graph_unselect_all_links(uiGraphTop* graph);

// Display: redraw queues, holds, layout and the canvas extent.
void _ui_graph_draw_link(uiGraphTop* graph, uiGraphLink* link);
void _ui_graph_queue_link_redraw(uiGraphLink* link);
void _ui_graph_erase_node(uiGraphTop* graph, uiGraphNode* node);
void _ui_graph_erase_link(uiGraphTop* graph, uiGraphLink* link);
void _ui_graph_erase_node_links(uiGraphTop* graph, uiGraphNode* node);
int _ui_graph_expand_node(uiGraphNode* node);
int _ui_graph_collapse_node(uiGraphNode* node);
void _ui_graph_release_hold(uiGraphTop* graph);
void _ui_graph_move_nodes(uiGraphTop* graph);
int _ui_graph_suspend_extent(uiGraphTop* graph, int suspend);
void _ui_graph_recompute_extent(uiGraphTop* graph, uiGraphNode* leave_out);
void _ui_graph_grow_extent(uiGraphTop* graph, uiGraphNode* node, int grow);
int _ui_graph_measure_node(uiGraphTop* graph, uiGraphNode* node);
void _ui_graph_node_size(uiGraphTop* graph, uiGraphNode* node, int* label_width, int* height);
int _ui_graph_process_expose(uiGraphTop* graph, int x1, int y1, int x2, int y2);
int _ui_graph_point_in_node(uiGraphTop* graph, uiGraphNode* node, int x, int y);
int _ui_graph_node_in_view(uiGraphTop* graph, uiGraphNode* node);
/// Whether a node is to be painted for the canvas rectangle (x1, y1) to
/// (x2, y2), both corners included: besides its own box, its colour strip
/// at the canvas's left edge and, without a grid, its expand box.
int _ui_graph_node_in_rect(uiGraphTop* graph, uiGraphNode* node, int x1, int y1, int x2, int y2);
void _ui_graph_set_line_links(uiGraphTop* graph);
void _ui_graph_default_node_redraw(uiGraphTop* graph, uiGraphNode* node);
void _ui_graph_default_link_redraw(uiGraphTop* graph, uiGraphLink* link, int draw);
void _ui_graph_default_layout(uiGraphTop* graph);
uiGraphNode* _ui_graph_default_node_loc(uiGraphTop* graph, int x, int y);
uiGraphLink* _ui_graph_default_link_loc(uiGraphTop* graph, int x, int y);
int _ui_graph_default_link_in_rect(uiGraphTop* graph, uiGraphLink* link, int x1, int y1, int x2, int y2);
void _ui_graph_default_node_changed(uiGraphTop* graph, uiGraphNode* node);
void _ui_graph_default_expose(uiGraphTop* graph, int x1, int y1, int x2, int y2);

/// The graph's platform operations of one display mode. The library holds
/// the rows of mode 0 (no graphics: an empty parts record, every drawing
/// call succeeds) and of modes 1 and 3 (creation refused, every drawing
/// call fails); the windows' modes 2 and 4 are installed by their owner.
/// An empty slot, or a mode without a row, is nothing to do.
struct ui_graph_sysdep {
  void (*destroy)(DBHandle component);
  int (*draw_link_as_line)(uiGraphTop* graph, uiGraphLink* link, const int* points, int count);
  int (*draw_node)(uiGraphTop* graph, uiGraphNode* node);
  int (*erase_link_as_line)(uiGraphTop* graph, uiGraphLink* link, const int* points, int count);
  int (*erase_node)(uiGraphTop* graph, uiGraphNode* node);
  void (*scroll)(uiGraphTop* graph, int kind, int amount);
  int (*create)(DBHandle component, void* parent, void** native);
};
/// Installs the row of a display mode (0 to 4); returns the row before.
const ui_graph_sysdep* _ui_graph_set_sysdep(int mode, const ui_graph_sysdep* row);
/// The row of a display mode, null when none is installed.
const ui_graph_sysdep* _ui_graph_get_sysdep(int mode);

// The viewport.
int _ui_graph_update_scrollbars(uiGraphTop* graph, int recompute);
int _ui_graph_process_h_scroll(uiGraphTop* graph, int delta);
/// Kinds: 1 a line up, 2 a line down, 3 to 5 by the amount.
int _ui_graph_process_v_scroll(uiGraphTop* graph, int kind, int amount);
void _ui_graph_show_node(uiGraphTop* graph, uiGraphNode* node, int horizontal, int vertical);
/// Positions 1 to 9: top left to bottom right in rows of three.
void _ui_graph_scroll_to_node(uiGraphTop* graph, uiGraphNode* node, int horizontal, int vertical, int position);
/// Scrolls a named node of a Tree's graph to a position along the
/// directions whose scroll bars (the Tree's 0 and 2) are visible and
/// sensitive; 0, -1 for an unknown name.
int graph_find_node(DBHandle component, const char* name, int position);
/// The nodes in view in display order (the graph's cache); their number.
int _ui_graph_get_viewable_nodes(uiGraphTop* graph, uiGraphNode*** out);

/// The Tree class's selection rules that input processing calls; a null
/// rule does nothing and answers 0.
struct uiGraphTreeRules {
  int (*click_select)(uiGraphTop* graph, uiGraphNode* node, int reason);
  int (*toggle_check)(uiGraphTop* graph, uiGraphNode* node);
  int (*collapse)(uiGraphTop* graph, uiGraphNode* node);
  int (*expand)(uiGraphTop* graph, uiGraphNode* node);
  int (*click_empty)(uiGraphTop* graph);
  int (*link_select)(uiGraphTop* graph, uiGraphLink* link);
  int (*activate)(uiGraphTop* graph, uiGraphNode* node, int flags);
  /// Moves the active node in a direction (1 up ... 8 end).
  int (*direction)(uiGraphTop* graph, int direction, int select_mode);
  /// Selects the range from one node to another.
  int (*select_gesture)(uiGraphTop* graph, uiGraphNode* from, uiGraphNode* to);
  int (*cell_click)(uiGraphTop* graph, int x, int y, int flags, int reason);
  int (*cell_activate)(uiGraphTop* graph, int x, int y, int flags);
  /// Sends a Select reason to the Tree's event core.
  int (*fire_select)(uiGraphTop* graph, int code);
  /// The toolkit-wide setting for clicks on empty space.
  int (*empty_click_setting)();
  /// Offers a press to a node's rich-text label (event 13 left, 21
  /// right); 1 when the label took it.
  int (*rich_press)(uiGraphTop* graph, uiGraphNode* node, int x, int y, int event);
  /// Arms the drag detection at a press, with the part of the node's
  /// rectangle {x, y, width, height} in view (canvas coordinates).
  void (*drag_arm)(uiGraphTop* graph, int x, int y, const int* rect);
  /// Whether the armed drag starts at the point; none starts no drag.
  int (*drag_starts)(uiGraphTop* graph, int x, int y);
  /// Whether the component is the current drop target of a drag; without
  /// the rule, while a drag of its own is in progress.
  int (*drop_target)(uiGraphTop* graph);
  /// The desktop's fill_rects with no rectangles, around the highlight of
  /// a drop node.
  void (*fill_rects)(uiGraphTop* graph);
};

/// Input flags.
constexpr int UI_GINPUT_SHIFT = 1;
constexpr int UI_GINPUT_CTRL = 2;
constexpr int UI_GINPUT_ALT = 4;
constexpr int UI_GINPUT_ATTR_WINDOW = 8;
constexpr int UI_GINPUT_RIGHT = 16;

/// Copies of the selected names in selection order, null-terminated; the
/// array of the previous call is freed. 1, 0 when the queue is inconsistent.
int _ui_graph_get_selected_nodes(uiGraphTop* graph, char*** names, int* count);
/// _SelectedNames of the component becomes the selected names.
void _ui_graph_set_selected_names(uiGraphTop* graph);
/// _SelectedNames, then the Select action or reason to the Tree's event
/// core (the Tree class's rule, else the component's Select dispatch).
void _ui_tree_fire_selected(uiGraphTop* graph, int code);
int _ui_graph_process_select_action(uiGraphTop* graph, uiGraphNode* node, uiGraphLink* link, int x, int y,
                                    int flags, int gesture, int* out);
int _ui_graph_process_activate_action(uiGraphTop* graph, uiGraphNode* node, uiGraphLink* link, int x, int y,
                                      int flags);
int _ui_graph_process_key(uiGraphTop* graph, int direction, int flags);

// Pointer input, in canvas coordinates with the input flags.
/// 1 when the press changed nothing that a release must complete.
int _ui_graph_process_button_press(uiGraphTop* graph, int x, int y, int flags);
/// 1 when a drop on a node completed.
int _ui_graph_process_button_release(uiGraphTop* graph, int x, int y, int flags);
/// Drag start, the drop node and the auto-scroll at the edges; 0.
int _ui_graph_process_motion(uiGraphTop* graph, int x, int y, int flags, int button_down);
/// Auto-scroll directions and period.
constexpr int UI_GRAPH_SCROLL_UP = 1000;
constexpr int UI_GRAPH_SCROLL_DOWN = 1001;
constexpr int UI_GRAPH_SCROLL_PERIOD = 150;
/// One auto-scroll step (the timer's callback): two rows in the running
/// direction, then the drop node under the kept pointer; 0 at the end of
/// the canvas, which ends the timer.
int _ui_tree_drag_scroll_timer(void* data, void* argument);
/// The running auto-scroll's direction, 0 when none runs.
int _ui_graph_drag_scroll_direction();
/// Stops the auto-scroll when it runs for the graph (null: any graph).
void _ui_graph_stop_drag_scroll(uiGraphTop* graph);

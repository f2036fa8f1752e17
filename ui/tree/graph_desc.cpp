// Nodes added, modified and inquired through the node description record,
// the node's display text and its help text.
#include <cstring>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "rtlcore/wstr.h"
#include "rtlcore/xar.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/images.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"

namespace {

// Both -1 and 255 mean no colour, so a change from one to the other is not a visible change.
bool colour_set(int c) { return c != -1 && c != 255; }

void set_flag(uiGraphNode* node, int flag, bool on) {
  if (on) node->flags |= flag;
  else node->flags &= ~flag;
}

// State 2 leaves the checked bit as it was, so a node can carry both bits; _ui_graph_modify_node
// lets mixed win when it picks the image in use. Going from 1 to 2 sets both, and back to 1 clears
// mixed again. Values other than 1 and 2 clear both.
void apply_check_state(uiGraphNode* node, int state) {
  if (state == 1) {
    node->flags |= UI_GNODE_CHECKED;
    node->flags &= ~UI_GNODE_MIXED;
  } else if (state == 2) {
    node->flags |= UI_GNODE_MIXED;
  } else {
    node->flags &= ~(UI_GNODE_CHECKED | UI_GNODE_MIXED);
  }
}

// May add a type to the graph: when the name is unknown and the description carries a resolver
// with its mask bit set, the resolver fills in a request and returns 0 for success. Returns null
// when the name stays unknown.
uiGraphNodeType* resolve_type(uiGraphTop* graph, const uiGraphNodeDesc* desc) {
  uiGraphNodeType* type = _ui_graph_find_node_type(graph, desc->type_name);
  if (type != nullptr || (desc->mask_a & UI_GDESC_RESOLVER) == 0 || desc->resolver == nullptr) return type;
  ui_tree_ntype_t request{};
  request.name = desc->type_name;
  if (desc->resolver("", "", &request) == 0) {
    _ui_graph_add_node_type(graph, &request);
    type = _ui_graph_find_node_type(graph, desc->type_name);
  }
  return type;
}

// The default type's prefix or append stands in for a type without one.
const WCHAR* type_text(uiGraphTop* graph, uiGraphNode* node, bool prefix) {
  // Only a null pointer falls back to the default type. An empty string counts as the type's own
  // text and so suppresses the default's.
  const WCHAR* own = prefix ? node->type->prefix : node->type->append;
  if (own != nullptr) return own;
  const char* what = prefix ? "_ui_graph_get_node_prefix" : "_ui_graph_get_node_append";
  // The fallback relies on the default type being the head of the list. If it is not, the error is
  // logged and null is returned, which the callers treat as no text.
  if (graph->types == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Bad Nodetype queue", what);
    return nullptr;
  }
  if ((graph->types->flags & UI_GTYPE_DEFAULT) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: First NodeType not default", what);
    return nullptr;
  }
  return prefix ? graph->types->prefix : graph->types->append;
}

size_t wlen(const WCHAR* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Takes the address of the buffer because growing the array may move it. A count of zero appends
// nothing.
void put(WCHAR** buffer, const WCHAR* text, size_t n) {
  if (n > 0) xar_append(buffer, static_cast<int>(n), text);
}

// The buffers handed out by inquire, one of each kind.
struct InquireBuffers {
  WCHAR* label = nullptr;
  char* type = nullptr;
  WCHAR* help = nullptr;
  const char** children = nullptr;
  const char** parents = nullptr;
};
// Shared by the whole process: an inquiry frees the previous answer of the same kind, whichever
// node that was for, so a caller must copy what it wants to keep. The children and parents arrays
// are owned here, but the names in them belong to the nodes.
InquireBuffers g_inquired;

void replace_w(WCHAR** slot, const WCHAR* text) {
  // The old string is freed before the copy is made, so text must not point into it. A null text
  // leaves the slot null.
  freemem(*slot);
  *slot = text != nullptr ? btk_wcsdup(text) : nullptr;
}

// The names on the far side of a node's links, null-terminated; null when
// the array cannot be made.
const char** offspring(uiGraphNode* node, bool children, int expected, bool* ok) {
  // One place more than expected, for the closing null; a node without links still gets an array
  // holding just that null.
  auto** names = static_cast<const char**>(getmem_null(sizeof(char*) * static_cast<size_t>(expected + 1)));
  if (names == nullptr) {
    *ok = false;
    return nullptr;
  }
  int found = 0;
  for (uiGraphLink* e = graph_queue_next(node, &node->links); e != nullptr && !graph_is_header(e);
       e = graph_queue_next(node, e)) {
    if (e->parent != node && e->child != node) {
      _ui_msg_error(UI_MSG_INTERNAL, "make_offspring_array: bad link");
      break;
    }
    // A link from the node to itself passes in both directions, in line with the counts, where it
    // is both a child and a parent.
    const bool wanted = children ? e->parent == node : e->child == node;
    if (!wanted) continue;
    // Counting goes on past the end of the array while writing stops, so the message can give the
    // true number. With 2 expected and 3 found, two names are stored and the third is only
    // counted.
    if (found < expected) names[found] = children ? e->child->name : e->parent->name;
    ++found;
  }
  if (found != expected) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: expected %d %s, found %d", "make_offspring_array", expected,
                  children ? "children" : "parents", found);
  }
  // The null goes after the last stored name: at index 1 when 3 were expected and 1 was found, at
  // index 2 when 2 were expected and 3 found.
  names[found < expected ? found : expected] = nullptr;
  return names;
}

}  // namespace

namespace {

bool has_image(const uiGraphNode* node) { return node->image != DB_HANDLE_ERROR && node->image != 0; }

// A frame of the node's animated image changed.
int node_image_frame(void* graph, void* node) {
  // Both pointers come back as they were given to the watch, so the watch has to end before the
  // node does.
  _ui_graph_draw_node(static_cast<uiGraphTop*>(graph), static_cast<uiGraphNode*>(node));
  return 1;
}

// The style a node's style name resolves to for the component; -1 when it
// does not resolve.
int node_style(const uiGraphTop* graph, const char* name) {
  // A graph without a component gives the same -1 as a name that does not resolve, and callers
  // then leave the node's style alone.
  if (name == nullptr || graph->component == DB_HANDLE_ERROR || graph->component == 0) return -1;
  return _ui_comp_load_named_style(graph->component, name);
}

// A style that defines the row part draws the whole row.
bool style_fills_row(const uiGraphNode* node) {
  // The style field counts only while style_name is set, so the name is tested first.
  return node->style_name != nullptr && static_cast<int>(node->style) >= 0 &&
         _ui_style_defines_part(static_cast<int>(node->style), GRAPH_PART_TREE_ROW, 0) == 1;
}

}  // namespace

// The watch is made for the image in node->image, so that field must be set before the call.
// graph_forget_node_image passes the same callback, graph and node to end it.
void _ui_graph_watch_node_image(uiGraphTop* graph, uiGraphNode* node) {
  if (!has_image(node)) return;
  if (const char* name = _ui_krn_image_name(node->image); name != nullptr) {
    _ui_image_watch(name, node_image_frame, graph, node);
  }
}

// Must run while node->image still holds the old handle, since the name to stop watching comes
// from it. The watch ends before the image is unloaded. The field keeps its value, so a caller
// that goes on using the node has to store a new one.
void graph_forget_node_image(uiGraphTop* graph, uiGraphNode* node) {
  if (!has_image(node)) return;
  if (const char* name = _ui_krn_image_name(node->image); name != nullptr) {
    _ui_image_unwatch(name, node_image_frame, graph, node);
  }
  _ui_image_unload(node->image);
}

// Without a component the answer is 0, which callers take as the attribute being off: no automatic
// checking and no fixed height.
int graph_component_int(const uiGraphTop* graph, int attribute) {
  if (graph->component == DB_HANDLE_ERROR || graph->component == 0) return 0;
  return _ui_attr_retrieve_int(graph->component, attribute);
}

// The name tests come before the allocation, so a refused description leaves the graph as it was.
// *added is cleared first and set once the node exists. Fields whose mask bit is clear keep what
// the allocation gave them.
uiGraphNode* _ui_graph_add_node(uiGraphTop* graph, const uiGraphNodeDesc* desc, int* added) {
  if (added != nullptr) *added = 0;
  if (desc->name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_graph_add_node: No name given for Node");
    return nullptr;
  }
  if (desc->name[0] == '\0') {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_graph_add_node: Node name of zero length");
    return nullptr;
  }
  if (_ui_graph_find_node(graph, desc->name) != nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_graph_add_node: Node named <%s> already exists", desc->name);
    return nullptr;
  }
  const unsigned a = desc->mask_a;
  const unsigned b = desc->mask_b;
  uiGraphNode* node = _ui_graph_alloc_node(graph, desc->name, (a & UI_GDESC_TYPE) != 0 ? desc->type_name : nullptr,
                                           (a & UI_GDESC_RESOLVER) != 0 ? desc->resolver : nullptr);
  if (node == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_add_node: Failed to allocate Node <%s>", desc->name);
    return nullptr;
  }
  if (added != nullptr) *added = 1;
  if ((a & UI_GDESC_SELECTED) != 0) _ui_graph_select_node(graph, node, desc->selected, 0);
  if ((a & UI_GDESC_VISIBLE) != 0) _ui_graph_set_node_visible(node, desc->visible);
  if ((a & UI_GDESC_EXPANDED) != 0) _ui_graph_set_node_expanded(node, desc->expanded);
  if ((a & UI_GDESC_HELP) != 0) replace_w(&node->help, desc->help);
  if ((a & UI_GDESC_USER) != 0) node->user_value = desc->user_value;
  if ((a & UI_GDESC_SENSITIVE) != 0) set_flag(node, UI_GNODE_SENSITIVE, desc->sensitive != 0);
  if ((a & UI_GDESC_CHECK_SENSITIVE) != 0) set_flag(node, UI_GNODE_CHECK_SENSITIVE, desc->check_sensitive != 0);
  if ((a & UI_GDESC_CHECK_SHOWN) != 0) set_flag(node, UI_GNODE_CHECK_SHOWN, desc->check_shown != 0);
  if ((a & UI_GDESC_CHECK_STATE) != 0) apply_check_state(node, desc->check_state);
  if ((a & UI_GDESC_FOREGROUND) != 0) node->foreground = desc->foreground;
  if ((a & UI_GDESC_BACKGROUND) != 0) node->background = desc->background;
  if ((a & UI_GDESC_ROW_COLOUR) != 0) {
    node->row_colour = desc->row_colour;
    if (colour_set(desc->row_colour)) node->flags |= UI_GNODE_FULL_ROW;
  }
  if ((a & UI_GDESC_COLOUR_STRIP) != 0) node->colour_strip = desc->colour_strip;
  if ((a & UI_GDESC_FONT_STYLE) != 0) node->font_style = desc->font_style;
  if ((a & UI_GDESC_SPARE) != 0) node->spare = desc->spare != 0 ? 1 : 0;
  if ((a & UI_GDESC_DRAGGABLE) != 0) set_flag(node, UI_GNODE_DRAGGABLE, desc->draggable != 0);
  if ((a & UI_GDESC_EXPANDER) != 0) set_flag(node, UI_GNODE_EXPANDER, desc->expander != 0);
  if ((a & UI_GDESC_IMAGE) != 0) {
    node->image = desc->image;
    _ui_graph_watch_node_image(graph, node);
  }
  for (int i = 0; i < 3; ++i) {
    // The shift needs the three mask bits to be adjacent and in the order of the array: unchecked,
    // checked, mixed.
    if ((a & (UI_GDESC_UNCHECKED_IMAGE << i)) != 0) node->check_images[i] = desc->check_images[i];
  }
  // The flag has the opposite sense of the field: fixed_height 0 sets UI_GNODE_HEIGHT_FREE.
  if ((a & UI_GDESC_FIXED_HEIGHT) != 0) set_flag(node, UI_GNODE_HEIGHT_FREE, desc->fixed_height == 0);
  if ((b & UI_GDESC_B_HIGHLIGHT) != 0) {
    if (desc->highlight == 0) node->flags |= UI_GNODE_HIGHLIGHT_OFF | UI_GNODE_FULL_ROW;
    else node->flags &= ~UI_GNODE_HIGHLIGHT_OFF;
  }
  if ((b & UI_GDESC_B_STYLE) != 0) {
    // Name and style are stored together or not at all, so a node with a style name has a style
    // that resolved.
    if (const int style = node_style(graph, desc->style_name); style != -1) {
      node->style_name = btk_strdup(desc->style_name);
      node->style = static_cast<DBHandle>(style);
      if (style_fills_row(node)) node->flags |= UI_GNODE_FULL_ROW;
    }
  }
  // Here a label that is not null is enough and no mask bit is read; in _ui_graph_modify_node the
  // mask bit decides, and a null label removes the old one.
  if (desc->label != nullptr) node->label = btk_wcsdup(desc->label);
  // Comes after the fields are filled in, so the layout sees the label, images and style. A node
  // that is not visible takes no room and needs no new layout.
  if ((node->flags & UI_GNODE_VISIBLE) != 0) _ui_graph_relayout(graph);
  // Makes the first node of a graph the active one, and also replaces an active node that is
  // hidden.
  if (graph->active == nullptr || (graph->active->flags & UI_GNODE_HIDDEN) != 0) {
    _ui_graph_set_active_node(graph, node, 1, 0);
  }
  return node;
}

// Applies the fields whose mask bits are set and draws the node once at the end. The return value
// starts at 1 and is that of the last step asked for among type, visible, expanded and selected,
// in this order; the expanded step gives 1.
int _ui_graph_modify_node(uiGraphTop* graph, uiGraphNode* node, const uiGraphNodeDesc* desc) {
  const unsigned a = desc->mask_a;
  const unsigned b = desc->mask_b;
  int result = 1;
  bool redraw = false;
  bool full_row = false;
  // Re-measuring: the measured width is stale and the node is redrawn.
  auto remeasure = [&] {
    node->label_width = 0;
    // The hook is optional and runs at once, not at the end, so one call can reach it more than
    // once, for instance when both label and image change.
    if (graph->node_changed != nullptr) graph->node_changed(graph, node);
    redraw = true;
  };
  if ((a & UI_GDESC_LABEL) != 0) {
    replace_w(&node->label, desc->label);
    remeasure();
  }
  if ((a & UI_GDESC_IMAGE) != 0 && desc->image != node->image) {
    // The order is fixed: the old watch is found through the old handle, and the new one through
    // the new handle. An unchanged image skips all this and keeps its watch.
    graph_forget_node_image(graph, node);
    node->image = desc->image;
    _ui_graph_watch_node_image(graph, node);
    // The image matters for the measurements when the height may follow it: because the node is
    // free already, because this description makes it so, or because the component has no fixed
    // height.
    if ((node->flags & UI_GNODE_HEIGHT_FREE) != 0 ||
        ((a & UI_GDESC_FIXED_HEIGHT) != 0 && desc->fixed_height == 0) ||
        graph_component_int(graph, UI_fixed_height_Attr) == 0) {
      remeasure();
    }
  }
  for (int i = 0; i < 3; ++i) {
    if ((a & (UI_GDESC_UNCHECKED_IMAGE << i)) == 0 || desc->check_images[i] == node->check_images[i]) continue;
    node->check_images[i] = desc->check_images[i];
    const bool checked = (node->flags & UI_GNODE_CHECKED) != 0;
    const bool mixed = (node->flags & UI_GNODE_MIXED) != 0;
    // Only the image for the current state is on show, and mixed goes before checked: a new
    // checked image (i = 1) on a node with both bits set is stored without a redraw.
    const bool in_state = i == 0 ? (!checked && !mixed) : i == 1 ? (checked && !mixed) : mixed;
    if ((node->flags & UI_GNODE_CHECK_SHOWN) != 0 && in_state) redraw = true;
  }
  if ((a & UI_GDESC_TYPE) != 0) {
    uiGraphNodeType* type = resolve_type(graph, desc);
    // An unknown type is reported but does not stop the call: the node keeps its type and the
    // remaining fields are still applied.
    if (type == nullptr) {
      _ui_msg_info(UI_MSG_APPLICATION, "_ui_graph_modify_node: NodeType <%s> unknown",
                   desc->type_name != nullptr ? desc->type_name : "");
      result = 0;
    } else {
      result = _ui_graph_set_node_type(node, type);
    }
  }
  if ((a & UI_GDESC_VISIBLE) != 0) result = _ui_graph_set_node_visible(node, desc->visible);
  if ((a & UI_GDESC_EXPANDED) != 0) {
    if (((node->flags & UI_GNODE_EXPANDED) != 0) != (desc->expanded != 0)) {
      _ui_graph_set_node_expanded(node, desc->expanded);
    }
    result = 1;
  }
  if ((a & UI_GDESC_SELECTED) != 0) result = _ui_graph_select_node(graph, node, desc->selected, 0);
  if ((a & UI_GDESC_HELP) != 0) replace_w(&node->help, desc->help);
  if ((a & UI_GDESC_USER) != 0) node->user_value = desc->user_value;
  auto flag_change = [&](unsigned bit, int flag, int value) {
    // Both sides are compared as true or false, so a value of 5 equals a set flag. Past this test
    // they differ, and the exclusive or below therefore gives the flag the wanted value.
    if ((a & bit) == 0 || ((node->flags & flag) != 0) == (value != 0)) return false;
    node->flags ^= flag;
    return true;
  };
  if (flag_change(UI_GDESC_SENSITIVE, UI_GNODE_SENSITIVE, desc->sensitive)) redraw = true;
  if (flag_change(UI_GDESC_CHECK_SENSITIVE, UI_GNODE_CHECK_SENSITIVE, desc->check_sensitive)) redraw = true;
  if (flag_change(UI_GDESC_CHECK_SHOWN, UI_GNODE_CHECK_SHOWN, desc->check_shown)) remeasure();
  auto colour = [&](unsigned bit, int* slot, int value) {
    if ((a & bit) == 0) return false;
    // A redraw needs a real colour on at least one side: from 3 to -1 redraws, from -1 to 255 does
    // not. The new value is stored either way.
    const bool changed = *slot != value && (colour_set(*slot) || colour_set(value));
    *slot = value;
    return changed;
  };
  if (colour(UI_GDESC_FOREGROUND, &node->foreground, desc->foreground)) redraw = true;
  if (colour(UI_GDESC_BACKGROUND, &node->background, desc->background)) redraw = true;
  if (colour(UI_GDESC_COLOUR_STRIP, &node->colour_strip, desc->colour_strip)) redraw = true;
  if (colour(UI_GDESC_ROW_COLOUR, &node->row_colour, desc->row_colour)) redraw = full_row = true;
  if ((a & UI_GDESC_FONT_STYLE) != 0 && desc->font_style != node->font_style) {
    // The exclusive or leaves the bits that changed, and a change in 2, 4 or 8 calls for a new
    // measurement. From 1 to 3 leaves 2 and measures again; from 0 to 1 just redraws.
    if (((desc->font_style ^ node->font_style) & (2 | 4 | 8)) != 0) remeasure();
    node->font_style = desc->font_style;
    redraw = true;
  }
  if ((a & UI_GDESC_SPARE) != 0) node->spare = desc->spare != 0 ? 1 : 0;
  if ((a & UI_GDESC_DRAGGABLE) != 0) set_flag(node, UI_GNODE_DRAGGABLE, desc->draggable != 0);
  if ((a & UI_GDESC_POPUP) != 0) node->popup_menu = desc->popup_menu;
  if (flag_change(UI_GDESC_EXPANDER, UI_GNODE_EXPANDER, desc->expander)) {
    remeasure();
    redraw = true;
  }
  if ((a & UI_GDESC_CHECK_STATE) != 0) {
    const bool checked = (node->flags & UI_GNODE_CHECKED) != 0;
    const bool mixed = (node->flags & UI_GNODE_MIXED) != 0;
    const int s = desc->check_state;
    // Acts on a real change only. State 1 on a node with both bits set is one, since mixed has to
    // go; values other than 0, 1 and 2 match nothing and are ignored.
    if ((s == 2 && !mixed) || (s == 1 && (mixed || !checked)) || (s == 0 && (checked || mixed))) {
      if (graph_component_int(graph, UI_auto_check_Attr) == 0) {
        apply_check_state(node, s);
        redraw = true;
      } else {
        // The state spreads to the descendants, then up the ancestors.
        ++graph->hold;
        // This path does not set redraw, so the node is queued here by hand. The hold taken before
        // it must be matched by the release after the two walks.
        _ui_graph_queue_node(graph, node);
        tree_check_node_down(graph, node, s);
        tree_check_node_up(graph, node);
        _ui_graph_release_hold(graph);
      }
    }
  }
  // Flag and field have opposite senses, so they disagree when the two tests differ: fixed_height
  // 1 on a node whose height is free flips the flag, while 0 leaves it.
  if ((a & UI_GDESC_FIXED_HEIGHT) != 0 &&
      ((node->flags & UI_GNODE_HEIGHT_FREE) != 0) != (desc->fixed_height == 0)) {
    node->flags ^= UI_GNODE_HEIGHT_FREE;
    remeasure();
  }
  if ((b & UI_GDESC_B_HIGHLIGHT) != 0 &&
      ((node->flags & UI_GNODE_HIGHLIGHT_OFF) != 0) != (desc->highlight == 0)) {
    node->flags ^= UI_GNODE_HIGHLIGHT_OFF;
    redraw = full_row = true;
  }
  if ((b & UI_GDESC_B_STYLE) != 0) {
    const int style = node_style(graph, desc->style_name);
    // An unresolved name keeps the old style. A name that resolves to the style already set
    // changes nothing, not even the stored name.
    if (style != -1 && (node->style_name == nullptr || static_cast<DBHandle>(style) != node->style)) {
      freemem(node->style_name);
      node->style_name = btk_strdup(desc->style_name);
      node->style = static_cast<DBHandle>(style);
      remeasure();
      full_row = true;
    }
  }
  // full_row is looked at only in here, which works because the places that set it also set
  // redraw.
  if (redraw) {
    if (full_row) {
      node->flags |= UI_GNODE_ROW_CHANGED;
      // Worked out anew from its three reasons instead of just cleared, as one of them is enough:
      // a node that loses its row colour keeps the flag while its highlight is off. It must follow
      // the field changes, since it reads the new values.
      set_flag(node, UI_GNODE_FULL_ROW,
               colour_set(node->row_colour) || (node->flags & UI_GNODE_HIGHLIGHT_OFF) != 0 || style_fills_row(node));
    }
    _ui_graph_draw_node(graph, node);
  }
  return result;
}

// Fills in the fields whose bits are set in mask_a. The result is 0 only when an array of names
// could not be made; that array is then null and the other fields are still filled. Strings and
// arrays stay owned by g_inquired.
int _ui_graph_inquire_node(uiGraphNode* node, uiGraphNodeDesc* desc) {
  const unsigned a = desc->mask_a;
  int result = 1;
  if ((a & UI_GDESC_LABEL) != 0) {
    replace_w(&g_inquired.label, node->label);
    desc->label = g_inquired.label;
  }
  if ((a & UI_GDESC_TYPE) != 0) {
    freemem(g_inquired.type);
    g_inquired.type = btk_strdup(node->type->name);
    desc->type_name = g_inquired.type;
  }
  if ((a & UI_GDESC_SELECTED) != 0) desc->selected = (node->flags & UI_GNODE_SELECTED) != 0 ? 1 : 0;
  if ((a & UI_GDESC_CHILD_COUNT) != 0) desc->child_count = node->children;
  if ((a & UI_GDESC_CHILDREN) != 0) {
    bool ok = true;
    freemem(g_inquired.children);
    g_inquired.children = offspring(node, true, node->children, &ok);
    desc->children = g_inquired.children;
    if (!ok) result = 0;
  }
  if ((a & UI_GDESC_PARENTS) != 0) {
    bool ok = true;
    freemem(g_inquired.parents);
    g_inquired.parents = offspring(node, false, node->parents, &ok);
    desc->parents = g_inquired.parents;
    if (!ok) result = 0;
  }
  if ((a & UI_GDESC_VISIBLE) != 0) desc->visible = (node->flags & UI_GNODE_VISIBLE) != 0 ? 1 : 0;
  if ((a & UI_GDESC_EXPANDED) != 0) desc->expanded = (node->flags & UI_GNODE_EXPANDED) != 0 ? 1 : 0;
  if ((a & UI_GDESC_HELP) != 0) {
    // Gives the help that applies, not just the node's own: a node without help answers with that
    // of its type or of the default type.
    replace_w(&g_inquired.help, _ui_graph_get_node_helptext(node));
    desc->help = g_inquired.help;
  }
  if ((a & UI_GDESC_USER) != 0) desc->user_value = node->user_value;
  if ((a & UI_GDESC_SENSITIVE) != 0) desc->sensitive = (node->flags & UI_GNODE_SENSITIVE) != 0 ? 1 : 0;
  if ((a & UI_GDESC_SPARE) != 0) desc->spare = node->spare;
  if ((a & UI_GDESC_EXPANDER) != 0) desc->expander = (node->flags & UI_GNODE_EXPANDER) != 0 ? 1 : 0;
  return result;
}

// Looks at the node, then its type, then the default type. The string returned belongs to
// whichever of them had it, so the caller must not free it.
const WCHAR* _ui_graph_get_node_helptext(uiGraphNode* node) {
  if (node->help != nullptr) return node->help;
  if (node->type->help != nullptr) return node->type->help;
  uiGraphTop* graph = node->type->graph;
  if (graph->types == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_get_node_helptext: Bad Nodetype queue");
    return nullptr;
  }
  if ((graph->types->flags & UI_GTYPE_DEFAULT) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_get_node_helptext: First NodeType not default");
    return nullptr;
  }
  return graph->types->help;
}

// One pool for the process, holding text buffers for reuse. The address is handed out because the
// array itself is first made when a buffer is released.
void** _ui_graph_text_pool() {
  static void* pool = nullptr;
  return &pool;
}

void _ui_graph_get_node_text(uiGraphTop* graph, uiGraphNode* node, WCHAR** out) {
  void** pool = _ui_graph_text_pool();
  WCHAR* buffer = nullptr;
  if (*pool != nullptr && xar_count(pool) > 0) {
    // Takes the last buffer and shortens the pool by one, so a buffer is either in the pool or
    // with a caller, not both.
    buffer = static_cast<WCHAR**>(*pool)[xar_count(pool) - 1];
    xar_resize(pool, xar_count(pool) - 1);
  } else {
    buffer = static_cast<WCHAR*>(xar_alloc(0, sizeof(WCHAR), 81));
  }
  *out = nullptr;
  if (buffer == nullptr) return;
  // A buffer from the pool still has its old text; setting the count to 0 drops the text and keeps
  // the memory.
  xar_resize(&buffer, 0);
  const WCHAR* prefix = type_text(graph, node, true);
  if (prefix != nullptr && prefix[0] != 0) {
    static const WCHAR kHtml[] = {'<', 'H', 'T', 'M', 'L', '>', 0};
    if (node->label != nullptr && graph_component_int(graph, UI_rich_text_Attr) == 2 &&
        std::memcmp(node->label, kHtml, 6 * sizeof(WCHAR)) == 0) {
      // The tag goes in front of the prefix so that the whole text starts with it. The label is
      // still added in full: prefix "[" and label "<HTML>x" give "<HTML>[<HTML>x".
      put(&buffer, node->label, 6);
    }
    put(&buffer, prefix, wlen(prefix));
  }
  if (node->label != nullptr) {
    put(&buffer, node->label, wlen(node->label));
  } else {
    // Names are taken byte for byte.
    for (const char* p = node->name; *p != '\0'; ++p) {
      // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
      // 0x00E9, not 0xFFE9.
      const WCHAR c = static_cast<unsigned char>(*p);
      xar_append(&buffer, 1, &c);
    }
  }
  const WCHAR* append = type_text(graph, node, false);
  if (append != nullptr) put(&buffer, append, wlen(append));
  if (graph_shows_indicator(graph, node)) put(&buffer, graph->indicator, wlen(graph->indicator));
  const WCHAR zero = 0;
  // The closing zero is an element of the array and is counted: "[label" with nothing after it
  // makes a count of 7.
  xar_append(&buffer, 1, &zero);
  *out = buffer;
}

// With a pool the buffer is kept for the next _ui_graph_get_node_text; without one, or when the
// pool cannot be made, it is freed. The caller's pointer is set to null, so releasing it twice
// does nothing the second time.
void _ui_graph_release_text(void** pool, WCHAR** buffer) {
  if (buffer == nullptr || *buffer == nullptr) return;
  if (pool == nullptr) {
    xar_free(buffer);
  } else {
    if (*pool == nullptr) *pool = xar_alloc(0, sizeof(WCHAR*), 4);
    if (*pool != nullptr) xar_append(pool, 1, buffer);
    else xar_free(buffer);
  }
  *buffer = nullptr;
}

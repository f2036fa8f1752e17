// The node graph's records: the top record, pooled node and link blocks,
// the name hashes and the node types.
#include <cstring>

#include "graph_internal.h"
#include "uitree/tree_window.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "rtlcore/wstr.h"
#include "rtlcore/xar.h"
#include "uikernel/devices.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uitree/graph.h"

namespace {

// Nodes and links are cut from pooled blocks, handed out from free lists and pushed back on their
// heads, while the blocks are freed with the whole graph. A node in use sits in three structures
// at once: the ring headed by graph->all, a bucket of the name hash and the queue of its node
// type. _ui_graph_alloc_top must run first, since it sets up the ring, both hash tables and the
// default type that later calls fall back on. The hash tables grow along the primes below, judged
// by the counts kept in the top record.
constexpr int kPrimes[] = {53,     97,     193,     389,     769,     1543,    3079,    6151,     12289,    24593,
                           49157,  98317,  196613,  393241,  786433,  1572869, 3145739, 6291469,  12582917, 25165843};
// Growth stops at this size; beyond it the chains just get longer.
constexpr int kLargestPrime = 25165843;

const char16_t kIndicator[] = u"...";

// One of eight bits, from the whole hash (its top four bits are always
// clear, and nearby names differ only in its low bits).
unsigned char hash_tag(unsigned hash) {
  // The product's top three bits choose the bit, 0 to 7. Hash 1 gives 0x9E3779B1, top bits 100, so
  // the tag is 1 << 4 = 16; hash 2 gives 0x3C6EF362, top bits 001, so the tag is 2.
  return static_cast<unsigned char>(1u << ((hash * 0x9E3779B1u) >> 29));
}

unsigned char* new_tags(int size) {
  // One byte for each bucket. Callers accept null: lookups then walk the chain without the filter.
  return static_cast<unsigned char*>(getmem_null(static_cast<size_t>(size)));
}

// One block of records chained into a free list in address order; the last
// record points at the previous head. Null after the message on no memory.
uiGraphBlock* add_block(uiGraphBlock** list, uiGraphBlock** last, int* blocks, int kind, int count, int size) {
  // Header and records share one allocation, so freeing the block frees its records too. The
  // block's next is not set here, so the end of the list depends on getmem_null handing back
  // cleared memory.
  auto* block = static_cast<uiGraphBlock*>(getmem_null(sizeof(uiGraphBlock) + static_cast<size_t>(count) * size));
  if (block == nullptr) return nullptr;
  block->kind = kind;
  block->sequence = ++*blocks;
  block->count = count;
  block->size = size;
  // Appended through the kept last block: walking thousands of block
  // headers per block made adding nodes quadratic.
  if (*last != nullptr) {
    (*last)->next = block;
  } else {
    *list = block;
  }
  *last = block;
  return block;
}

// The records start right behind the header, matching the size asked for in add_block.
char* records_of(uiGraphBlock* block) { return reinterpret_cast<char*>(block + 1); }

// Called when the free list is empty. The first block has its own size: a graph made for 200 nodes
// starts with a block of 200 and then adds node_block_increment at a time.
bool grow_nodes(uiGraphTop* graph) {
  int count = graph->node_blocks == 0 ? graph->node_block_first : graph->node_block_increment;
  // An increment below 1 would make empty blocks forever.
  if (count < 1) count = 50;
  uiGraphBlock* block = add_block(&graph->node_block_list, &graph->node_block_last, &graph->node_blocks,
                                  UI_GBLOCK_NODES, count, static_cast<int>(sizeof(uiGraphNode)));
  if (block == nullptr) return false;
  auto* nodes = reinterpret_cast<uiGraphNode*>(records_of(block));
  for (int i = 0; i < count; ++i) {
    nodes[i].next = i + 1 < count ? &nodes[i + 1] : graph->node_free;
    // The empty ring points back into the node itself, so it has to be built at each node's own
    // address.
    graph_empty_queue(&nodes[i]);
  }
  graph->node_free = nodes;
  graph->nodes_allocated += count;
  return true;
}

// A free link has no next field to use, so parent_next carries the free list until
// _ui_graph_alloc_link clears the record.
bool grow_links(uiGraphTop* graph) {
  const int count = graph->link_blocks == 0 ? graph->link_block_first : graph->link_block_increment;
  uiGraphBlock* block = add_block(&graph->link_block_list, &graph->link_block_last, &graph->link_blocks,
                                  UI_GBLOCK_LINKS, count, static_cast<int>(sizeof(uiGraphLink)));
  if (block == nullptr) return false;
  auto* links = reinterpret_cast<uiGraphLink*>(records_of(block));
  for (int i = 0; i < count; ++i) links[i].parent_next = i + 1 < count ? &links[i + 1] : graph->link_free;
  graph->link_free = links;
  graph->links_allocated += count;
  return true;
}

// The node hash grows before the entry that would outnumber its buckets.
void grow_node_hash(uiGraphTop* graph) {
  // nodes_in_use does not yet include the node being added. With 769 buckets and 769 nodes in use,
  // the 770th insert moves the table to 1543 buckets.
  if (graph->node_hash_size >= kLargestPrime || graph->node_hash_size > graph->nodes_in_use) return;
  const int size = graph_next_prime(graph->node_hash_size);
  auto** table = static_cast<uiGraphNode**>(getmem_null(sizeof(uiGraphNode*) * static_cast<size_t>(size)));
  if (table == nullptr) return;  // the old table keeps working, only slower
  unsigned char* tags = new_tags(size);
  for (int b = 0; b < graph->node_hash_size; ++b) {
    for (uiGraphNode* n = graph->node_hash[b]; n != nullptr;) {
      // Read before the push below overwrites hash_next.
      uiGraphNode* next = n->hash_next;
      // The kept hash spares reading every name again.
      const unsigned bucket = n->name_hash % static_cast<unsigned>(size);
      n->hash_next = table[bucket];
      table[bucket] = n;
      if (tags != nullptr) tags[bucket] |= hash_tag(n->name_hash);
      n = next;
    }
  }
  // Table and tags are replaced together, because the tags are indexed by bucket and mean nothing
  // for another size. If the new tags could not be allocated, null is stored and lookups go
  // unfiltered.
  freemem(graph->node_hash);
  freemem(graph->node_hash_tags);
  graph->node_hash = table;
  graph->node_hash_tags = tags;
  graph->node_hash_size = size;
}

// Follows the node hash's growth rule, but a type keeps no hash value, so each name is hashed
// again. With 53 buckets, adding the 54th type grows the table to 97.
void grow_type_hash(uiGraphTop* graph) {
  if (graph->type_hash_size >= kLargestPrime || graph->type_hash_size > graph->type_count) return;
  const int size = graph_next_prime(graph->type_hash_size);
  auto** table = static_cast<uiGraphNodeType**>(getmem_null(sizeof(uiGraphNodeType*) * static_cast<size_t>(size)));
  if (table == nullptr) return;
  for (int b = 0; b < graph->type_hash_size; ++b) {
    for (uiGraphNodeType* t = graph->type_hash[b]; t != nullptr;) {
      uiGraphNodeType* next = t->hash_next;
      const unsigned bucket = _ui_graph_hash_bucket(t->name, static_cast<unsigned>(size));
      t->hash_next = table[bucket];
      table[bucket] = t;
      t = next;
    }
  }
  freemem(graph->type_hash);
  graph->type_hash = table;
  graph->type_hash_size = size;
}

// The name selects the chain, so it must still be allocated here. A type that is not in the chain
// leaves the chain as it was.
void unhash_type(uiGraphTop* graph, uiGraphNodeType* type) {
  if (graph->type_hash == nullptr) return;
  uiGraphNodeType** at = &graph->type_hash[_ui_graph_hash_bucket(type->name, graph->type_hash_size)];
  while (*at != nullptr && *at != type) at = &(*at)->hash_next;
  if (*at != nullptr) *at = type->hash_next;
  type->hash_next = nullptr;
}

// The node must be on this queue. A null neighbour is taken to mean an end of the queue, so a node
// already removed would set first and last to null and still lower the count.
void type_queue_remove(uiGraphNodeType* type, uiGraphNode* node) {
  if (node->type_prev != nullptr) node->type_prev->type_next = node->type_next;
  else type->first = node->type_next;
  if (node->type_next != nullptr) node->type_next->type_prev = node->type_prev;
  else type->last = node->type_prev;
  node->type_next = node->type_prev = nullptr;
  --type->count;
}

void type_queue_append(uiGraphNodeType* type, uiGraphNode* node) {
  // Queue and type pointer change together here, while type_queue_remove leaves node->type alone.
  node->type = type;
  node->type_next = nullptr;
  node->type_prev = type->last;
  if (type->last != nullptr) type->last->type_next = node;
  else type->first = node;
  type->last = node;
  ++type->count;
}

// The list is singly linked, so the entry before the type has to be searched for. The head has
// none and is handled apart; type_count drops only when something was really unlinked.
void unlink_node_type(uiGraphTop* graph, uiGraphNodeType* type) {
  if (graph->types == nullptr) {
    _ui_msg_info(UI_MSG_INTERNAL, "unlink_node_type: queue already empty");
    return;
  }
  if (graph->types == type) {
    _ui_msg_info(UI_MSG_INTERNAL, "unlink_node_type: Unlinking default node type");
    graph->types = type->next;
    --graph->type_count;
    return;
  }
  for (uiGraphNodeType* t = graph->types; t->next != nullptr; t = t->next) {
    if (t->next == type) {
      t->next = type->next;
      --graph->type_count;
      return;
    }
  }
  _ui_msg_info(UI_MSG_INTERNAL, "unlink_node_type: uiGraphNodeType %%x%x not on queue",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(type)));
}

// Touches neither the type list nor the hash, so the caller takes the type out of both first,
// unless the whole graph is being discarded.
void free_type(uiGraphNodeType* type) {
  freemem(type->name);
  freemem(type->help);
  freemem(type->prefix);
  freemem(type->append);
  freemem(type->expanded_image);
  freemem(type->collapsed_image);
  freemem(type);
}

// Null stays null, so a text missing from a request leaves the field empty.
WCHAR* wdup(const WCHAR* text) { return text != nullptr ? btk_wcsdup(text) : nullptr; }

}  // namespace

// Each byte moves the hash up four bits: "ab" gives 97, then 97 * 16 + 98 = 1650, which falls in
// bucket 112 of 769.
unsigned _ui_graph_name_hash(const char* name) {
  uint32_t h = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    // The bytes count as signed characters; unsigned arithmetic wraps.
    h = h * 16u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    const uint32_t g = h & 0xF0000000u;
    // Folds the top four bits into bits 4 to 7 and clears them, so the result stays below 2^28 and
    // the next multiplication by 16 fits in 32 bits.
    if (g != 0) h = h ^ (g >> 24) ^ g;
  }
  return h;
}

unsigned _ui_graph_hash_bucket(const char* name, unsigned size) {
  // A remainder by zero is undefined, so a table without buckets yields 0.
  return size == 0 ? 0 : _ui_graph_name_hash(name) % size;
}

// The comparison is strict, so a size that is itself in the list moves on: 53 gives 97. The
// largest prime gives itself, which is why the growing functions test for it first.
int graph_next_prime(int size) {
  for (int p : kPrimes) {
    if (p > size) return p;
  }
  return kLargestPrime;
}

// The ring runs through parent_next and parent_prev with the node's embedded link as header, so an
// empty queue points at itself. The header flag tells it from real links, which start out with
// UI_GLINK_VISIBLE.
void graph_empty_queue(uiGraphNode* node) {
  node->links.parent_next = node->links.parent_prev = &node->links;
  node->links.child_next = node->links.child_prev = nullptr;
  node->links.parent = node;
  node->links.child = nullptr;
  node->links.flags = UI_GLINK_HEADER;
}

uiGraphTop* _ui_graph_alloc_top(int initial_nodes) {
  auto* graph = static_cast<uiGraphTop*>(getmem_null(sizeof(uiGraphTop)));
  if (graph == nullptr) return nullptr;
  graph->component = DB_HANDLE_ERROR;
  graph->node_block_first = initial_nodes > 50 ? initial_nodes : 50;
  graph->node_block_increment = 50;
  graph->link_block_first = 100;
  graph->link_block_increment = 50;
  graph->type_hash_size = 53;
  // The default type is hashed into this table further down. If the allocation fails, that step is
  // skipped and the shared failure branch cleans up.
  graph->type_hash = static_cast<uiGraphNodeType**>(getmem_null(sizeof(uiGraphNodeType*) * 53));
  // The ring's header is a sentinel: with both ends pointing at itself, _ui_graph_alloc_node can
  // append without testing for an empty ring.
  graph->all.next = graph->all.prev = &graph->all;
  graph->all.flags = UI_GNODE_HEADER;
  graph_empty_queue(&graph->all);
  graph->selection_policy = 3;
  graph->link_insert = _ui_graph_link_link_end;
  graph->node_redraw_hook = _ui_graph_default_node_redraw;
  graph->link_redraw_hook = _ui_graph_default_link_redraw;
  graph->layout = _ui_graph_default_layout;
  graph->node_at = _ui_graph_default_node_loc;
  graph->link_at = _ui_graph_default_link_loc;
  graph->link_in_rect = _ui_graph_default_link_in_rect;
  graph->node_changed = _ui_graph_default_node_changed;
  graph->expose = _ui_graph_default_expose;
  // These defaults report no nodes in view; _ui_graph_process_v_scroll then falls back on the
  // amount it was given.
  graph->first_node = [](uiGraphTop*) -> uiGraphNode* { return nullptr; };
  graph->last_node = [](uiGraphTop*) -> uiGraphNode* { return nullptr; };
  graph->indent_step = graph->row_height = -1;
  graph->check_images[0] = graph->check_images[1] = graph->check_images[2] = DB_HANDLE_ERROR;
  graph->link_style = 2;
  graph->style_id = DB_HANDLE_ERROR;
  graph->indicator = wdup(reinterpret_cast<const WCHAR*>(kIndicator));
  // Sizes the hash for the first block: up to 768 nodes get 769 buckets, 1000 get 1543 and 2000
  // get 3079. The largest prime is preset in case no listed prime exceeds the request.
  if (graph->node_block_first < 769) {
    graph->node_hash_size = 769;
  } else {
    graph->node_hash_size = kLargestPrime;
    for (int p : kPrimes) {
      if (p >= 1543 && p > graph->node_block_first) {
        graph->node_hash_size = p;
        break;
      }
    }
  }
  graph->node_hash = static_cast<uiGraphNode**>(getmem_null(sizeof(uiGraphNode*) * graph->node_hash_size));
  graph->node_hash_tags = new_tags(graph->node_hash_size);
  uiGraphNodeType* def = graph->type_hash != nullptr ? _ui_graph_alloc_node_type(graph, "Default") : nullptr;
  // The tags are not tested, because the graph works without them. Anything else missing undoes
  // the half-built record and returns null.
  if (graph->node_hash == nullptr || graph->indicator == nullptr || def == nullptr) {
    _ui_graph_free_top(&graph);
    return nullptr;
  }
  // From here on the type cannot be deleted by _ui_graph_delete_node_type, and
  // _ui_graph_add_node_type changes it in place.
  def->flags |= UI_GTYPE_DEFAULT;
  return graph;
}

// Takes the address of the caller's pointer so that it can be cleared, which turns a second call
// through the same pointer into a no-op. Node and link records live inside the blocks and go with
// them.
void _ui_graph_free_top(uiGraphTop** address) {
  if (address == nullptr || *address == nullptr) return;
  uiGraphTop* graph = *address;
  _ui_graph_stop_drag_scroll(graph);
  if (graph->visible_cache != nullptr) xar_free(&graph->visible_cache);
  freemem(graph->node_hash);
  freemem(graph->node_hash_tags);
  for (uiGraphBlock* b = graph->node_block_list; b != nullptr;) {
    uiGraphBlock* next = b->next;
    if (b->kind != UI_GBLOCK_NODES) _ui_msg_error(UI_MSG_INTERNAL, "free_node_block: Block not of type Node");
    else freemem(b);
    b = next;
  }
  for (uiGraphBlock* b = graph->link_block_list; b != nullptr;) {
    uiGraphBlock* next = b->next;
    if (b->kind != UI_GBLOCK_LINKS) _ui_msg_error(UI_MSG_INTERNAL, "free_link_block: Block not of type Link");
    else freemem(b);
    b = next;
  }
  for (uiGraphNodeType* t = graph->types; t != nullptr;) {
    uiGraphNodeType* next = t->next;
    free_type(t);
    t = next;
  }
  freemem(graph->type_hash);
  freemem(graph->indicator);
  freemem(graph);
  *address = nullptr;
}

uiGraphNode* _ui_graph_find_node(uiGraphTop* graph, const char* name) {
  if (graph == nullptr || name == nullptr || graph->node_hash == nullptr) return nullptr;
  // One hash serves for the bucket, the tag and the comparison. A clear tag bit proves the name
  // absent; a set bit proves nothing, since removals leave the bits standing.
  const unsigned hash = _ui_graph_name_hash(name);
  const unsigned bucket = hash % static_cast<unsigned>(graph->node_hash_size);
  // A new name's look-up (every insert makes one) would otherwise read a
  // node of a large Tree's chain from memory for each entry it passes.
  if (graph->node_hash_tags != nullptr && (graph->node_hash_tags[bucket] & hash_tag(hash)) == 0)
    return nullptr;
  for (uiGraphNode* n = graph->node_hash[bucket]; n != nullptr; n = n->hash_next) {
    // Comparing the kept hashes first limits strcmp to names with the same full hash, not merely
    // the same bucket.
    if (n->name_hash == hash && std::strcmp(n->name, name) == 0) return n;
  }
  return nullptr;
}

uiGraphNodeType* _ui_graph_find_node_type(uiGraphTop* graph, const char* name) {
  if (graph == nullptr || name == nullptr || graph->type_hash == nullptr) return nullptr;
  for (uiGraphNodeType* t = graph->type_hash[_ui_graph_hash_bucket(name, graph->type_hash_size)]; t != nullptr;
       t = t->hash_next) {
    if (std::strcmp(t->name, name) == 0) return t;
  }
  return nullptr;
}

// node->name must be set. Growth comes first because the bucket depends on the table size. A
// duplicate name is not refused here; the newcomer goes to the head of its chain.
void _ui_graph_add_node_hash(uiGraphTop* graph, uiGraphNode* node) {
  grow_node_hash(graph);
  node->name_hash = _ui_graph_name_hash(node->name);
  const unsigned bucket = node->name_hash % static_cast<unsigned>(graph->node_hash_size);
  node->hash_next = graph->node_hash[bucket];
  graph->node_hash[bucket] = node;
  if (graph->node_hash_tags != nullptr) graph->node_hash_tags[bucket] |= hash_tag(node->name_hash);
}

// The kept hash finds the chain without reading the name. The tag is left alone because another
// node in the bucket may share the bit; a stale bit costs a chain walk and disappears when the
// table next grows.
void _ui_graph_remove_node_hash(uiGraphTop* graph, uiGraphNode* node) {
  graph_order_forget(node);
  uiGraphNode** at = &graph->node_hash[node->name_hash % static_cast<unsigned>(graph->node_hash_size)];
  while (*at != nullptr && *at != node) at = &(*at)->hash_next;
  if (*at != nullptr) *at = node->hash_next;
  node->hash_next = nullptr;
}

// The caller raises type_count afterwards, so growth is judged by the types already present.
void graph_hash_type(uiGraphTop* graph, uiGraphNodeType* type) {
  grow_type_hash(graph);
  const unsigned bucket = _ui_graph_hash_bucket(type->name, graph->type_hash_size);
  type->hash_next = graph->type_hash[bucket];
  graph->type_hash[bucket] = type;
}

uiGraphNodeType* _ui_graph_alloc_node_type(uiGraphTop* graph, const char* name) {
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_graph_alloc_node_type: name is NULL");
    return nullptr;
  }
  auto* type = static_cast<uiGraphNodeType*>(getmem_null(sizeof(uiGraphNodeType)));
  char* copy = btk_strdup(name);
  // Both allocations are tried before this test, so one branch can release whichever succeeded.
  if (type == nullptr || copy == nullptr) {
    freemem(type);
    freemem(copy);
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_alloc_node_type: memory allocation failed");
    return nullptr;
  }
  type->graph = graph;
  type->name = copy;
  if (graph->types == nullptr) {
    graph->types = type;
  } else {
    // New types go in behind the head, which keeps the default type at graph->types: adding A and
    // then B gives Default, B, A.
    type->next = graph->types->next;
    graph->types->next = type;
  }
  graph_hash_type(graph, type);
  ++graph->type_count;
  return type;
}

uiGraphNodeType* _ui_graph_add_node_type(uiGraphTop* graph, const ui_tree_ntype_t* request) {
  if (request == nullptr || request->name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_graph_add_node_type: No name for node type");
    return nullptr;
  }
  uiGraphNodeType* type = _ui_graph_find_node_type(graph, request->name);
  // A name in use is refused, except that the default type may be redefined.
  if (type != nullptr && (type->flags & UI_GTYPE_DEFAULT) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Node type of name <%s> already exists", "_ui_graph_add_node_type",
                  request->name);
    return nullptr;
  }
  if (type == nullptr) {
    type = _ui_graph_alloc_node_type(graph, request->name);
    if (type == nullptr) return nullptr;
  } else {
    _ui_msg_info(UI_MSG_APPLICATION, "%s: Modifying default NodeType \"%s\"", "_ui_graph_add_node_type",
                 request->name);
  }
  // Each old text is freed before its replacement is copied, so the request must not point at the
  // type's own texts. Help, prefix or append left null in the request replaces the old value
  // instead of keeping it.
  freemem(type->help);
  type->help = wdup(request->help);
  freemem(type->prefix);
  type->prefix = wdup(request->prefix);
  freemem(type->append);
  type->append = wdup(request->append);
  freemem(type->expanded_image);
  type->expanded_image = btk_strdup(request->expanded_image);
  freemem(type->collapsed_image);
  type->collapsed_image = btk_strdup(request->collapsed_image);
  // Every node of the type shows its new prefix, append and images.
  tree_node_type_changed(type);
  return type;
}

// Returns 1 once the type is deleted and 0 when refused. With force set, nodes still using the
// type are moved to the default.
int _ui_graph_delete_node_type(uiGraphNodeType* type, int force) {
  if ((type->flags & UI_GTYPE_DEFAULT) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_graph_delete_node_type: May not delete default");
    return 0;
  }
  if (type->count > 0 && force == 0) {
    _ui_msg_info(UI_MSG_APPLICATION, "%s: There are node on Node type queue - Node type not deleted",
                 "_ui_graph_delete_node_type");
    return 0;
  }
  _ui_graph_release_node_type(type, force);
  return 1;
}

void _ui_graph_release_node_type(uiGraphNodeType* type, int force) {
  uiGraphTop* graph = type->graph;
  const bool is_default = (type->flags & UI_GTYPE_DEFAULT) != 0;
  // Nodes fall back on the default type, so it can be released only when none are in use.
  if (is_default && graph->nodes_in_use > 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot delete default Node Type: Nodes are in use");
    return;
  }
  if (type->count > 0 && !is_default) {
    if (force == 0) _ui_msg_info(UI_MSG_APPLICATION, "_ui_graph_release_node_type: node queue not empty. Moving to default");
    uiGraphNodeType* def = graph->types;
    // Removal clears type_next, so the loop takes the new first node each time. The nodes keep
    // their order at the tail of the default's queue.
    while (type->first != nullptr) {
      uiGraphNode* n = type->first;
      type_queue_remove(type, n);
      type_queue_append(def, n);
    }
  }
  // The free comes last because unlinking compares the type's address and unhashing reads its
  // name.
  unlink_node_type(graph, type);
  unhash_type(graph, type);
  free_type(type);
}

// Passing null or the current type changes nothing and still returns 1.
int _ui_graph_set_node_type(uiGraphNode* node, uiGraphNodeType* type) {
  if (node->type == type || type == nullptr) return 1;
  type_queue_remove(node->type, node);
  type_queue_append(type, node);
  graph_remeasure(type->graph, node);
  return 1;
}

// An unknown type name is not fatal: the resolver gets a chance to define it, and failing that the
// node takes the default type. Null is returned for a missing name or when memory runs out.
uiGraphNode* _ui_graph_alloc_node(uiGraphTop* graph, const char* name, const char* type_name,
                                  uiGraphTypeResolver resolver) {
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_graph_alloc_node: bad name (Null)");
    return nullptr;
  }
  if (graph->node_free == nullptr && !grow_nodes(graph)) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_alloc_node: Node allocation failed");
    return nullptr;
  }
  // Copied while the record is still on the free list, so a failure here has nothing to give back.
  char* copy = btk_strdup(name);
  if (copy == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_alloc_node: Node allocation failed");
    return nullptr;
  }
  uiGraphNodeType* type = graph->types;
  if (type_name != nullptr) {
    type = _ui_graph_find_node_type(graph, type_name);
    if (type == nullptr && resolver != nullptr) {
      char device[256] = "";
      const char* component = "";
      if (graph->component != DB_HANDLE_ERROR && graph->component != 0) {
        if (_ui_krn_get_device_name(graph->component, device, sizeof device) == nullptr) device[0] = '\0';
        component = _ui_krn_component_name(graph->component);
        if (component == nullptr) component = "";
      }
      ui_tree_ntype_t request{};
      request.name = type_name;
      // Zero means the resolver has filled in the request.
      if (resolver(device, component, &request) == 0) {
        _ui_graph_add_node_type(graph, &request);
        // Looked up by the wanted name instead of using the result above, which is null if the
        // type already exists, for example because the resolver added it itself.
        type = _ui_graph_find_node_type(graph, type_name);
      }
    }
    if (type == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Unknown NodeType <%s> for node <%s>", type_name, name);
      type = graph->types;
    }
  }
  uiGraphNode* node = graph->node_free;
  // Must come before the memset, which wipes the free-list pointer held in next.
  graph->node_free = node->next;
  uiGraphLink header = node->links;
  std::memset(static_cast<void*>(node), 0, sizeof *node);
  node->links = header;
  graph_empty_queue(node);
  node->name = copy;
  _ui_graph_add_node_hash(graph, node);
  // Inserted just before the sentinel, at the tail. For the first node graph->all.prev is the
  // sentinel itself, so no special case is needed.
  node->prev = graph->all.prev;
  node->next = &graph->all;
  graph->all.prev->next = node;
  graph->all.prev = node;
  type_queue_append(type, node);
  node->style = DB_HANDLE_ERROR;
  node->image = DB_HANDLE_ERROR;
  node->check_images[0] = node->check_images[1] = node->check_images[2] = DB_HANDLE_ERROR;
  node->popup_menu = DB_HANDLE_ERROR;
  node->foreground = node->background = node->row_colour = node->colour_strip = -1;
  node->spare = 1;
  // The coordinates start at -1, the value _ui_graph_set_node_visible also writes when it hides a
  // node.
  node->x = node->y = node->new_x = node->new_y = node->height = -1;
  node->flags = UI_GNODE_INITIAL;
  ++graph->nodes_in_use;
  return node;
}

// The link is returned visible but not attached to any node. A null name is allowed and stays
// null.
uiGraphLink* _ui_graph_alloc_link(uiGraphTop* graph, const char* name) {
  if (graph->link_free == nullptr && !grow_links(graph)) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_alloc_link: Link allocation failed");
    return nullptr;
  }
  char* copy = nullptr;
  if (name != nullptr && (copy = btk_strdup(name)) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_alloc_link: Link allocation failed");
    return nullptr;
  }
  uiGraphLink* link = graph->link_free;
  graph->link_free = link->parent_next;
  std::memset(static_cast<void*>(link), 0, sizeof *link);
  link->flags = UI_GLINK_VISIBLE;
  link->name = copy;
  ++graph->links_in_use;
  return link;
}

// Freed records go back on the head of their free list: the last one
// released is the next one handed out.
void graph_push_free_node(uiGraphTop* graph, uiGraphNode* node) {
  // This field is also the ring pointer, so the node must already be out of graph->all, the name
  // hash and its type queue. The name is not freed here, and the next allocation wipes the pointer
  // to it.
  node->next = graph->node_free;
  graph->node_free = node;
  --graph->nodes_in_use;
}

void graph_push_free_link(uiGraphTop* graph, uiGraphLink* link) {
  // While in use, parent_next holds the link's place in a node's queue, so the link must be
  // unhooked before this overwrites it.
  link->parent_next = graph->link_free;
  graph->link_free = link;
  --graph->links_in_use;
}

// node->type still names the old type afterwards. Call this once for a node being retired, as a
// second call would spoil the queue's ends and count.
void graph_type_leave(uiGraphNode* node) { type_queue_remove(node->type, node); }

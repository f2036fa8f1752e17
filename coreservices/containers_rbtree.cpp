// Red-black tree over caller records, with its nodes in a pooled slot store.
#include <cstdint>
#include <cstring>

#include "coreservices/containers.h"
#include "coreservices/dbg.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"

namespace {

constexpr int kRed = 0;
constexpr int kBlack = 1;

unsigned char* slot_at(const pool_slot_block& b, int index, int slot_size) {
  return static_cast<unsigned char*>(b.memory) + static_cast<size_t>(index) * slot_size;
}

// A free slot keeps the index of the next free one in its first bytes, which is why slots smaller
// than an int are refused.
int next_free_of(const void* slot) {
  int next;
  std::memcpy(&next, slot, sizeof next);
  return next;
}

// A null child counts as black, so callers need no separate test for missing nodes.
bool is_red(const rbt_node* n) { return n != nullptr && n->colour == kRed; }

// Lifts x's right child into x's place; that child must exist. The in-order sequence is unchanged,
// and colours are left to the caller.
void rotate_left(rbt_tree* t, rbt_node* x) {
  rbt_node* y = x->right;
  x->right = y->left;
  if (y->left != nullptr) y->left->parent = x;
  y->parent = x->parent;
  if (x->parent == nullptr) {
    t->root = y;
  } else if (x == x->parent->left) {
    x->parent->left = y;
  } else {
    x->parent->right = y;
  }
  y->left = x;
  x->parent = y;
}

// Mirror image of rotate_left: x's left child must exist.
void rotate_right(rbt_tree* t, rbt_node* x) {
  rbt_node* y = x->left;
  x->left = y->right;
  if (y->right != nullptr) y->right->parent = x;
  y->parent = x->parent;
  if (x->parent == nullptr) {
    t->root = y;
  } else if (x == x->parent->right) {
    x->parent->right = y;
  } else {
    x->parent->left = y;
  }
  y->right = x;
  x->parent = y;
}

void insert_fixup(rbt_tree* t, rbt_node* z) {
  // On each round z is red, and the one rule that may be broken is a red parent above it. The root
  // is black between calls, so a red parent is not the root and the grandparent exists.
  while (is_red(z->parent)) {
    rbt_node* p = z->parent;
    rbt_node* g = p->parent;
    if (p == g->left) {
      rbt_node* uncle = g->right;
      // With a red uncle, recolouring is enough: the grandparent hands its black to both children.
      // It may now clash with its own parent, so the loop goes on from there.
      if (is_red(uncle)) {
        p->colour = kBlack;
        uncle->colour = kBlack;
        g->colour = kRed;
        z = g;
        continue;
      }
      // An inner grandchild is first turned into an outer one, because the rotation about g
      // repairs only the straight shape.
      if (z == p->right) {
        z = p;
        rotate_left(t, z);
        p = z->parent;
      }
      p->colour = kBlack;
      g->colour = kRed;
      rotate_right(t, g);
    } else {
      rbt_node* uncle = g->left;
      if (is_red(uncle)) {
        p->colour = kBlack;
        uncle->colour = kBlack;
        g->colour = kRed;
        z = g;
        continue;
      }
      if (z == p->left) {
        z = p;
        rotate_right(t, z);
        p = z->parent;
      }
      p->colour = kBlack;
      g->colour = kRed;
      rotate_left(t, g);
    }
  }
  // Recolouring may have reached the root. Making it black adds one black node to every path
  // alike, so the balance holds.
  t->root->colour = kBlack;
}

// Deletion fix-up where x (possibly null, standing for a black leaf) has
// taken the removed black node's place under parent.
void delete_fixup(rbt_tree* t, rbt_node* x, rbt_node* parent) {
  // Paths through x are one black node short. The parent is passed along because x may be null,
  // and for the same reason the sibling w cannot be null: its side still has the extra black node.
  while (x != t->root && !is_red(x)) {
    if (x == parent->left) {
      rbt_node* w = parent->right;
      // A red sibling is rotated up so that x gets a black one, which the cases below need.
      if (is_red(w)) {
        w->colour = kBlack;
        parent->colour = kRed;
        rotate_left(t, parent);
        w = parent->right;
      }
      // With no red nephew, the sibling turns red. Both sides are then equally short, and the
      // problem moves up to the parent.
      if (!is_red(w->left) && !is_red(w->right)) {
        w->colour = kRed;
        x = parent;
        parent = x->parent;
      } else {
        // Only the near nephew is red: this rotation moves the red to the far side, where the
        // final step needs it.
        if (!is_red(w->right)) {
          w->left->colour = kBlack;
          w->colour = kRed;
          rotate_right(t, w);
          w = parent->right;
        }
        // The sibling takes the parent's place and colour, and the parent supplies the missing
        // black on x's side. Setting x to the root ends the loop.
        w->colour = parent->colour;
        parent->colour = kBlack;
        if (w->right != nullptr) w->right->colour = kBlack;
        rotate_left(t, parent);
        x = t->root;
      }
    } else {
      rbt_node* w = parent->left;
      if (is_red(w)) {
        w->colour = kBlack;
        parent->colour = kRed;
        rotate_right(t, parent);
        w = parent->left;
      }
      if (!is_red(w->left) && !is_red(w->right)) {
        w->colour = kRed;
        x = parent;
        parent = x->parent;
      } else {
        if (!is_red(w->left)) {
          w->right->colour = kBlack;
          w->colour = kRed;
          rotate_left(t, w);
          w = parent->left;
        }
        w->colour = parent->colour;
        parent->colour = kBlack;
        if (w->left != nullptr) w->left->colour = kBlack;
        rotate_right(t, parent);
        x = t->root;
      }
    }
  }
  // A red x makes up for the missing node simply by turning black.
  if (x != nullptr) x->colour = kBlack;
}

rbt_node* leftmost(rbt_node* n) {
  while (n != nullptr && n->left != nullptr) n = n->left;
  return n;
}

}  // namespace

// ---- Node store -------------------------------------------------------------

void* pool_slot_alloc(pool_slot_store* store, int max_capacity, int slot_size) {
  if (store == nullptr || slot_size < static_cast<int>(sizeof(int))) return nullptr;
  int n = xar_count(&store->blocks);
  // The flag saves a scan of the blocks while no slot has been freed. Freed slots are used up
  // before a block is added.
  if (store->freed) {
    for (int i = n - 1; i >= 0; --i) {
      pool_slot_block& b = store->blocks[i];
      if (b.free_head < 0) continue;
      unsigned char* slot = slot_at(b, b.free_head, slot_size);
      b.free_head = next_free_of(slot);
      std::memset(slot, 0, static_cast<size_t>(slot_size));
      return slot;
    }
    store->freed = 0;  // every free list is empty again
  }
  // Only the last block can have slots not yet handed out, since a new one is added just when that
  // block is full.
  if (n == 0 || store->blocks[n - 1].used == store->blocks[n - 1].capacity) {
    int capacity = store->first_capacity > 0 ? store->first_capacity : 1;
    if (n > 0) {
      // Each block doubles the one before, up to the limit: a first capacity of 8 and a limit of
      // 20 give 8, 16, 20, 20. The 64-bit product keeps the doubling from overflowing.
      int64_t doubled = 2 * static_cast<int64_t>(store->blocks[n - 1].capacity);
      capacity = static_cast<int>(doubled < max_capacity ? doubled : max_capacity);
    }
    if (capacity < 1) capacity = 1;
    void* memory = getmem_null(static_cast<size_t>(capacity) * static_cast<size_t>(slot_size));
    if (memory == nullptr) return nullptr;
    // The -1 marks an empty free list, because 0 is a valid slot index.
    pool_slot_block block{capacity, 0, memory, -1};
    if (xar_alloc_or_append(&store->blocks, 1, sizeof(pool_slot_block), 4, &block) == nullptr) {
      freemem(memory);
      return nullptr;
    }
    ++n;
  }
  // Taken after the append, which may have moved the block array. The slots lie in separate memory
  // that stays put, so the tree can link its nodes by pointer.
  pool_slot_block& last = store->blocks[n - 1];
  return slot_at(last, last.used++, slot_size);
}

// Returns 1 when the slot is taken back, and 0 for a pointer outside the blocks, between slot
// boundaries or at a slot not yet handed out. With 40-byte slots, offset 80 is index 2 and offset
// 84 is refused.
int pool_slot_free(pool_slot_store* store, void* slot, int slot_size) {
  if (store == nullptr || slot == nullptr || slot_size < static_cast<int>(sizeof(int))) return 0;
  auto* p = static_cast<unsigned char*>(slot);
  for (int i = xar_count(&store->blocks) - 1; i >= 0; --i) {
    pool_slot_block& b = store->blocks[i];
    auto* begin = static_cast<unsigned char*>(b.memory);
    if (p < begin || p >= begin + static_cast<size_t>(b.capacity) * slot_size) continue;
    size_t offset = static_cast<size_t>(p - begin);
    if (offset % static_cast<size_t>(slot_size) != 0) return 0;
    int index = static_cast<int>(offset / static_cast<size_t>(slot_size));
    if (index >= b.used) return 0;
    // Pushes the slot on the front of the block's list, overwriting its first bytes, so nothing
    // may read the old contents afterwards.
    std::memcpy(p, &b.free_head, sizeof b.free_head);
    b.free_head = index;
    store->freed = 1;
    return 1;
  }
  return 0;
}

void pool_slot_release(pool_slot_store* store) {
  if (store == nullptr) return;
  int n = xar_count(&store->blocks);
  for (int i = 0; i < n; ++i) freemem(store->blocks[i].memory);
  xar_free(&store->blocks);
  store->freed = 0;
}

// ---- Tree -------------------------------------------------------------------

rbt_tree* rbt_create(int first_block_slots) {
  auto* t = static_cast<rbt_tree*>(getmem_null(sizeof(rbt_tree)));
  if (t == nullptr) return nullptr;
  // The root is not set here, so an empty tree depends on getmem_null returning zeroed memory.
  t->store.first_capacity = first_block_slots > 0 ? first_block_slots : 1;
  return t;
}

rbt_node* rbt_find(const rbt_tree* tree, const void* key, rbt_compare_fn compare) {
  rbt_node* n = tree != nullptr ? tree->root : nullptr;
  while (n != nullptr) {
    // The key comes first here, while rbt_insert passes the node's data first. That is why a
    // negative result goes left in this search and right in that one.
    int c = compare(key, n->data);
    if (c == 0) return n;
    n = c < 0 ? n->left : n->right;
  }
  return nullptr;
}

rbt_node* rbt_insert(rbt_tree* tree, void* data, rbt_compare_fn compare) {
  if (tree == nullptr) return nullptr;
  rbt_node* parent = nullptr;
  rbt_node* n = tree->root;
  int c = 0;
  while (n != nullptr) {
    c = compare(n->data, data);
    // An equal record is refused with null, the same answer as when memory runs out.
    if (c == 0) return nullptr;
    parent = n;
    n = c < 0 ? n->right : n->left;
  }
  auto* z = static_cast<rbt_node*>(pool_slot_alloc(&tree->store, RBT_MAX_BLOCK, sizeof(rbt_node)));
  if (z == nullptr) return nullptr;
  z->parent = parent;
  z->data = data;
  z->colour = kRed;
  if (parent == nullptr) {
    tree->root = z;
  } else if (c < 0) {
    parent->right = z;
  } else {
    parent->left = z;
  }
  insert_fixup(tree, z);
  return z;
}

void rbt_delete(rbt_tree* tree, rbt_node* node) {
  if (tree == nullptr || node == nullptr) return;
  rbt_node* y = node;
  if (node->left != nullptr && node->right != nullptr) {
    // The successor's data moves into node; the successor's slot goes.
    y = leftmost(node->right);
    // The node passed in stays in the tree with its successor's data, while the successor's own
    // node is freed. A caller holding a pointer to that successor must drop it.
    node->data = y->data;
  }
  // y has at most one child at this point, so that child can simply take its place.
  rbt_node* x = y->left != nullptr ? y->left : y->right;
  rbt_node* parent = y->parent;
  if (x != nullptr) x->parent = parent;
  if (parent == nullptr) {
    tree->root = x;
  } else if (y == parent->left) {
    parent->left = x;
  } else {
    parent->right = x;
  }
  // Removing a red node leaves the black count of every path as it was, so only a black one needs
  // repair.
  if (y->colour == kBlack) delete_fixup(tree, x, parent);
  pool_slot_free(&tree->store, y, sizeof(rbt_node));
}

// Start with a null node to get the smallest record; null comes back after the largest.
rbt_node* rbt_next(const rbt_tree* tree, const rbt_node* node) {
  if (tree == nullptr) return nullptr;
  if (node == nullptr) return leftmost(tree->root);
  if (node->right != nullptr) return leftmost(node->right);
  const rbt_node* n = node;
  rbt_node* p = n->parent;
  // Climbs while coming from a right child, since those ancestors have already been visited.
  while (p != nullptr && n == p->right) {
    n = p;
    p = p->parent;
  }
  return p;
}

// Prints the right subtree first, so the tree appears turned on its side with the largest record
// on top, indented three spaces per level.
void rbt_dump(rbt_print_fn print, const rbt_node* node, int depth) {
  if (node == nullptr) return;
  rbt_dump(print, node->right, depth + 1);
  stdio_redirect_printf("%*s [%c] ", 3 * depth, "", node->colour == kBlack ? 'B' : 'R');
  if (print != nullptr) print(node->data);
  stdio_redirect_printf("\n");
  rbt_dump(print, node->left, depth + 1);
}

void rbt_destroy(rbt_tree* tree) {
  if (tree == nullptr) return;
  // The nodes live in the pool's blocks and go with them, without a walk over the tree. The
  // records they point to are left to the caller.
  pool_slot_release(&tree->store);
  freemem(tree);
}

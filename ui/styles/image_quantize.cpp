// The octree palette quantizer: colours are sorted into a tree by their
// high bits, the deepest nodes are merged until few enough leaves remain,
// and every pixel takes the average colour of its leaf.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "uistyles/image_pixels.h"

namespace {

// Rewrites a picture's colours in place and fills its palette, in two passes over the pixels. The
// first pass adds each pixel to the tree, merging at once when the leaf limit is passed; numbering
// the leaves then fixes the indices that the second pass looks up. That order matters, since a
// merge after numbering would leave indices stale. Merged nodes stay allocated as long as the
// tree, so they are detached but not freed.
struct octree_node {
  octree_node* child[8] = {};
  octree_node* next_reducible = nullptr;
  bool leaf = false;
  uint64_t count = 0;
  uint64_t sum[3] = {};
  int index = 0;
};

class octree {
 public:
  octree(int max_colors, int levels, int keep_transparent)
      : levels_(levels), limit_(keep_transparent != 0 ? max_colors : max_colors - 1) {
    reducible_[0] = &root_;
  }

  int limit() const { return limit_; }

  // Adds one colour, then merges the deepest nodes while there are too many leaves.
  void add(const uint8_t* rgb) {
    const uint32_t key = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    // The null test is needed because key 0 is also a real colour, black.
    if (cached_ == nullptr || key != cached_key_) {
      cached_ = descend_creating(rgb);
      cached_key_ = key;
    }
    ++cached_->count;
    for (int c = 0; c < 3; ++c) cached_->sum[c] += rgb[c];
    // One merge may not be enough: a node with a single child becomes a leaf without lowering the
    // count.
    while (leaves_ > limit_ && reduce()) {
    }
  }

  // Numbers the leaves depth-first in child order; palette gets their colours.
  int palette(uint8_t* out) {
    int next = 0;
    number(&root_, out, &next);
    return next;
  }

  // The palette index of a colour added before.
  int lookup(const uint8_t* rgb) const {
    const octree_node* n = &root_;
    for (int level = 0; !n->leaf && level < levels_; ++level) {
      const octree_node* c = n->child[branch(rgb, level)];
      if (c == nullptr) break;
      n = c;
    }
    return n->leaf ? n->index : 0;
  }

 private:
  // Level 0 takes the top bit of each channel, and level must stay within 0 to 7. For (200, 100,
  // 50), level 0 gives 4 and level 1 gives 4 + 2 = 6.
  static int branch(const uint8_t* rgb, int level) {
    const int bit = 7 - level;
    return (((rgb[0] >> bit) & 1) << 2) | (((rgb[1] >> bit) & 1) << 1) | ((rgb[2] >> bit) & 1);
  }

  octree_node* make(int level) {
    nodes_.push_back(std::make_unique<octree_node>());
    octree_node* n = nodes_.back().get();
    if (level == levels_) {
      n->leaf = true;
      ++leaves_;
    } else {
      n->next_reducible = reducible_[level];
      reducible_[level] = n;
    }
    return n;
  }

  octree_node* descend_creating(const uint8_t* rgb) {
    octree_node* n = &root_;
    for (int level = 0; !n->leaf && level < levels_; ++level) {
      octree_node*& c = n->child[branch(rgb, level)];
      // Growing nodes_ moves only the owning pointers, so the reference c into n->child stays
      // valid.
      if (c == nullptr) c = make(level + 1);
      n = c;
    }
    return n;
  }

  bool reduce() {
    // Deeper lists are empty once a level is chosen, so the children merged below are all leaves
    // with complete totals.
    int level = levels_ - 1;
    while (level > 0 && reducible_[level] == nullptr) --level;
    octree_node* n = reducible_[level];
    if (n == nullptr) return false;
    reducible_[level] = n->next_reducible;
    int children = 0;
    for (octree_node*& c : n->child) {
      if (c == nullptr) continue;
      n->count += c->count;
      for (int k = 0; k < 3; ++k) n->sum[k] += c->sum[k];
      c = nullptr;
      ++children;
    }
    n->leaf = true;
    // Three merged children become one leaf, so the count drops by two.
    leaves_ -= children - 1;
    // The cached leaf may have just been detached, and pixels added to it would be lost.
    cached_ = nullptr;
    return true;
  }

  void number(octree_node* n, uint8_t* out, int* next) {
    if (n->leaf) {
      n->index = *next;
      uint8_t* p = out + 4 * static_cast<size_t>(*next);
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(n->count == 0 ? 0 : n->sum[k] / n->count);
      p[3] = 255;
      ++*next;
      return;
    }
    for (octree_node* c : n->child) {
      if (c != nullptr) number(c, out, next);
    }
  }

  int levels_;
  int limit_;
  int leaves_ = 0;
  octree_node root_;
  octree_node* reducible_[8] = {};
  std::vector<std::unique_ptr<octree_node>> nodes_;
  octree_node* cached_ = nullptr;
  uint32_t cached_key_ = 0;
};

}  // namespace

int _ui_image_quantize(ui_image_quantize_t* q) {
  if (q == nullptr || q->pixels == nullptr || q->palette == nullptr || q->width <= 0 || q->height <= 0 ||
      q->max_colors < 2 || q->max_colors > 256 || q->levels < 1 || q->levels > 8) {
    return -1;
  }
  octree tree(q->max_colors, q->levels, q->keep_transparent);
  const size_t n = static_cast<size_t>(q->width) * static_cast<size_t>(q->height);
  for (size_t i = 0; i < n; ++i) tree.add(q->pixels + 4 * i);
  std::memset(q->palette, 0, 4 * 256);
  int entries = tree.palette(q->palette);
  int reserved = -1;
  if (q->keep_transparent == 0) {
    // Leaf indices stay below the limit, so this slot is free. With max_colors 16 and 5 leaves,
    // entries 5 to 14 stay zero, 15 is reserved and the result is 16.
    reserved = tree.limit();
    std::memset(q->palette + 4 * reserved, 0, 4);
    entries = reserved + 1;
  }
  for (size_t i = 0; i < n; ++i) {
    uint8_t* p = q->pixels + 4 * i;
    const bool looked_up = q->keep_transparent != 0 || p[3] != 0;
    const uint8_t* c = q->palette + 4 * (looked_up ? tree.lookup(p) : reserved);
    // Three bytes are copied, so the pixel keeps its alpha.
    std::memcpy(p, c, 3);
  }
  return entries;
}

// Singly linked bucket list: one record per hash-table bucket, each node a
// next pointer followed by a fixed-size payload. Nodes come from btk_alloc.
#pragma once

#include <cstddef>

#include "btkxarray.h"

struct btk_slist_node {
  btk_slist_node* next;
  // payload bytes follow
};

struct btk_slist {
  size_t payload_size;
  btk_slist_node* head;
};

/// Address of a node's payload.
inline void* btk_slist_payload(btk_slist_node* node) { return node + 1; }

/// Copies the payload into a new node at the head; false when no memory.
bool btk_slist_push(btk_slist* list, const void* payload);
/// Frees every node; the list is empty afterwards.
void btk_slist_clear(btk_slist* list);

/// Walks the list from the head; nothing can be removed through it.
class btkSListIter : public virtual btkIterator {
 public:
  explicit btkSListIter(btk_slist* list) : list_(list) { First(); }
  void First() override { node_ = list_ != nullptr ? list_->head : nullptr; }
  bool AtEnd() override { return node_ == nullptr; }
  void Next() override { node_ = node_->next; }
  void* Current() override { return btk_slist_payload(node_); }
  void* Key() override { return nullptr; }
  void RemoveCurrent() override {}

 private:
  btk_slist* list_;
  btk_slist_node* node_ = nullptr;
};

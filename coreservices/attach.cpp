// Typed attachments: the process's type table and the per-object lists.
#include "coreservices/attach.h"
#include "rtlcore/xar.h"

namespace {

// A callback may be null: the copy and free loops test each one before calling it.
struct AttachmentType {
  zel_attachment_free_fn free_fn;
  zel_attachment_copy_fn copy_fn;
  zel_attachment_fixup_fn fixup_fn;
};

// Created on the first registration; a type's id is its index.
AttachmentType* g_types = nullptr;

// Null for an id outside the table, including the -1 of a type not yet registered, so the loops
// below can skip such entries.
const AttachmentType* type_of(int id) {
  if (id < 0 || id >= xar_count(&g_types)) return nullptr;
  return &g_types[id];
}

}  // namespace

int zel_attachment_register(zel_attachment_free_fn free_fn, zel_attachment_copy_fn copy_fn,
                            zel_attachment_fixup_fn fixup_fn, int* id) {
  if (id == nullptr) return 0;
  // The caller's id must start at -1. Another value counts as already registered, so a repeated
  // call adds no second row.
  if (*id != -1) return 1;
  AttachmentType type{free_fn, copy_fn, fixup_fn};
  int index = xar_count(&g_types);
  // The id is stored only after the append has worked; on failure it is still -1 and a later call
  // tries again.
  if (xar_alloc_or_append(&g_types, 1, sizeof(AttachmentType), 1, &type) != nullptr) *id = index;
  return 1;
}

int once_init_check(zel_attachment_free_fn free_fn, zel_attachment_copy_fn copy_fn,
                    zel_attachment_fixup_fn fixup_fn, int* id) {
  if (id != nullptr && *id == -1) return zel_attachment_register(free_fn, copy_fn, fixup_fn, id);
  return 1;
}

// Searches linearly and appends only on a miss, so a list built here holds one entry per type. The
// result points into the array itself, which a later append may move, so use it before creating
// another slot.
void** zel_attachment_slot(zel_attachment** list, int type, int create) {
  if (list == nullptr) return nullptr;
  int n = xar_count(list);
  for (int i = 0; i < n; ++i)
    if ((*list)[i].type == type) return &(*list)[i].value;
  if (!create) return nullptr;
  zel_attachment entry{type, nullptr};
  auto* added = static_cast<zel_attachment*>(
      xar_alloc_or_append(list, 1, sizeof(zel_attachment), 1, &entry));
  return added != nullptr ? &added->value : nullptr;
}

void zel_attachment_copy_all(zel_attachment** source, zel_attachment** destination,
                             void* context) {
  if (source == nullptr || destination == nullptr) return;
  // The destination usually holds a byte copy of the source's pointer: it
  // is dropped, never freed.
  *destination = nullptr;
  int n = xar_count(source);
  if (n == 0) return;
  bool fixups = false;
  for (int i = 0; i < n; ++i) {
    const AttachmentType* t = type_of((*source)[i].type);
    if (t == nullptr) continue;
    if (t->fixup_fn != nullptr) fixups = true;
    if (t->copy_fn == nullptr) continue;
    int type = (*source)[i].type;
    void** slot = zel_attachment_slot(destination, type, 1);
    if (slot != nullptr) t->copy_fn((*source)[i].value, slot);
  }
  if (!fixups) return;
  // This pass waits until the copy loop has finished, so a fixup finds the other copied values in
  // place. A type with a fixup but no copy function gets its slot here, starting as null.
  for (int i = 0; i < n; ++i) {
    const AttachmentType* t = type_of((*source)[i].type);
    if (t == nullptr || t->fixup_fn == nullptr) continue;
    int type = (*source)[i].type;
    void** slot = zel_attachment_slot(destination, type, 1);
    if (slot != nullptr) t->fixup_fn((*source)[i].value, slot, context);
  }
}

void zel_attachment_free_all(zel_attachment** list) {
  if (list == nullptr || *list == nullptr) return;
  int n = xar_count(list);
  for (int i = 0; i < n; ++i) {
    const AttachmentType* t = type_of((*list)[i].type);
    if (t != nullptr && t->free_fn != nullptr) t->free_fn((*list)[i].value);
  }
  xar_free(list);
}

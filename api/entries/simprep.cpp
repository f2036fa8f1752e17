// Simplified-representation records: a name, two settings and an API array
// of items, each naming a component path (or an id) and an action.
#include <cstring>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_local.h"
#include "zelmarshal/zel_xdr_composite.h"

namespace {

constexpr int kSimprepNameChars = 32;

void copy_name(char16_t* field, const char16_t* name) {
  std::memset(field, 0, kSimprepNameChars * sizeof(char16_t));
  for (int n = 0; n < kSimprepNameChars - 1 && name[n] != 0; ++n) field[n] = name[n];
}

bool same_item(const ZelSimprepItem& stored, const ZelSimprepItem& wanted) {
  if (wanted.path_size == -1) return stored.id == wanted.id;
  if (stored.path_size != wanted.path_size) return false;
  if (wanted.path_size < 0 || wanted.path_size > ZEL_SIMPREP_PATH_MAX) return false;
  return std::memcmp(stored.path, wanted.path, sizeof(int32_t) * wanted.path_size) == 0;
}

}  // namespace

int ZelSimprepActionBuild(int type, const void* data, ZelSimprepAction* out) {
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  std::memset(out, 0, sizeof *out);
  out->type = type;
  if (data != nullptr) std::memcpy(out->data, data, sizeof out->data);
  return ZEL_TK_NO_ERROR;
}

int ZelSimprepItemBuild(const int32_t* path, int path_size, int id, const ZelSimprepAction* action,
                        ZelSimprepItem* out) {
  bool valid = path_size == -1 ? id != -1 : path_size >= 0 && path_size <= ZEL_SIMPREP_PATH_MAX;
  if (!valid || action == nullptr) return ZEL_TK_BAD_INPUTS;
  if (out == nullptr) return ZEL_TK_NO_ERROR;
  if (path != nullptr) {
    // Only the path_size ids the caller vouches for are read.
    out->path_size = path_size;
    std::memset(out->path, 0, sizeof out->path);
    if (path_size > 0) std::memcpy(out->path, path, sizeof(int32_t) * static_cast<size_t>(path_size));
  } else {
    out->path_size = path_size == -1 ? -1 : 0;
  }
  out->id = id;
  out->action = *action;
  return ZEL_TK_NO_ERROR;
}

int zel_tagvalue_init(int type, const void* source, int size, ZelTagvalue* out) {
  if (source == nullptr || size == 0) return ZEL_TK_BAD_INPUTS;
  if (size < 0 || size > static_cast<int>(sizeof out->value)) return ZEL_TK_BAD_INPUTS;
  if (out != nullptr) {
    out->type = type;
    std::memcpy(out->value, source, static_cast<size_t>(size));
  }
  return ZEL_TK_NO_ERROR;
}

int zel_tagvalue_name_init(const char16_t* name, ZelTagvalue* out) {
  if (name == nullptr) return ZEL_TK_BAD_INPUTS;
  int length = 0;
  while (length < kSimprepNameChars && name[length] != 0) ++length;
  if (length >= kSimprepNameChars) return ZEL_TK_BAD_INPUTS;
  return zel_tagvalue_init(1, name, length * 2 + 2, out);
}

int zel_tagvalue_int_init(int value, ZelTagvalue* out) { return zel_tagvalue_init(3, &value, 4, out); }
int zel_tagvalue_point_init(const void* value, ZelTagvalue* out) {
  return zel_tagvalue_init(4, value, 24, out);
}
int zel_tagvalue_block_init(const void* value, ZelTagvalue* out) {
  return zel_tagvalue_init(5, value, 40, out);
}

int zel_simprepdata_alloc(const char16_t* name, int flag_a, int flag_b, ZelSimprepdata** out) {
  if (name == nullptr || out == nullptr) return ZEL_TK_BAD_INPUTS;
  auto* record = static_cast<ZelSimprepdata*>(getmem_null(sizeof(ZelSimprepdata)));
  if (record == nullptr) return ZEL_TK_OUT_OF_MEMORY;
  ZelArray items = nullptr;
  int status = ZelArrayAlloc(0, sizeof(ZelSimprepItem), 1, &items);
  if (status != ZEL_TK_NO_ERROR) {
    freemem(record);
    *out = nullptr;
    return status;
  }
  record->items = static_cast<ZelSimprepItem*>(items);
  copy_name(record->name, name);
  *out = record;
  record->flag_a = flag_a;
  record->flag_b = flag_b;
  return ZEL_TK_NO_ERROR;
}

int ZelSimprepdataNameGet(const ZelSimprepdata* record, char16_t* name) {
  if (record == nullptr || name == nullptr) return ZEL_TK_BAD_INPUTS;
  int n = 0;
  for (; n < kSimprepNameChars - 1 && record->name[n] != 0; ++n) name[n] = record->name[n];
  name[n] = 0;
  return ZEL_TK_NO_ERROR;
}

int zel_simprepdata_name_set(ZelSimprepdata* record, const char16_t* name) {
  if (record == nullptr || name == nullptr) return ZEL_TK_BAD_INPUTS;
  copy_name(record->name, name);
  return ZEL_TK_NO_ERROR;
}

int zel_simprepdata_flag_a_get(const ZelSimprepdata* record, int* value) {
  if (value != nullptr) *value = -1;
  if (record == nullptr || value == nullptr) return ZEL_TK_BAD_INPUTS;
  *value = record->flag_a;
  return ZEL_TK_NO_ERROR;
}

int zel_simprepdata_flag_a_set(ZelSimprepdata* record, int value) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  record->flag_a = value;
  return ZEL_TK_NO_ERROR;
}

int zel_simprepdata_flag_b_get(const ZelSimprepdata* record, int* value) {
  if (value != nullptr) *value = 0;
  if (record == nullptr || value == nullptr) return ZEL_TK_BAD_INPUTS;
  *value = record->flag_b;
  return ZEL_TK_NO_ERROR;
}

int zel_simprepdata_flag_b_set(ZelSimprepdata* record, int value) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  record->flag_b = value;
  return ZEL_TK_NO_ERROR;
}

int zel_simprepdata_item_find(const ZelSimprepdata* record, const ZelSimprepItem* item, int* index) {
  if (index != nullptr) *index = -1;
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  if (item == nullptr) return ZEL_TK_E_NOT_FOUND;
  int count = 0;
  int status = ZelArraySizeGet(record->items, &count);
  if (status != ZEL_TK_NO_ERROR) return status;
  for (int i = 0; i < count; ++i) {
    if (same_item(record->items[i], *item)) {
      if (index != nullptr) *index = i;
      return ZEL_TK_E_FOUND;
    }
  }
  return ZEL_TK_E_NOT_FOUND;
}

int zel_simprepdata_item_put(ZelSimprepdata* record, const ZelSimprepItem* item) {
  if (record == nullptr || item == nullptr) return ZEL_TK_BAD_INPUTS;
  int count = 0;
  if (ZelArraySizeGet(record->items, &count) != ZEL_TK_NO_ERROR) return ZEL_TK_BAD_INPUTS;
  if (count >= xar_max_count(sizeof(ZelSimprepItem)) - 1) return ZEL_TK_OUT_OF_MEMORY;
  int index = -1;
  int status = zel_simprepdata_item_find(record, item, &index);
  if (status == ZEL_TK_E_FOUND) {
    record->items[index].action = item->action;
    return ZEL_TK_NO_ERROR;
  }
  if (status != ZEL_TK_E_NOT_FOUND) return status;
  ZelArray items = record->items;
  status = zel_array_object_add(&items, -1, 1, item);
  record->items = static_cast<ZelSimprepItem*>(items);
  return status;
}

int zel_simprepdata_item_delete(ZelSimprepdata* record, const ZelSimprepItem* item) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  int index = -1;
  int status = zel_simprepdata_item_find(record, item, &index);
  if (status != ZEL_TK_E_FOUND) return status;
  ZelArray items = record->items;
  xar_remove(&items, index, 1);
  record->items = static_cast<ZelSimprepItem*>(items);
  return ZEL_TK_NO_ERROR;
}

int ZelSimprepdataItemsWalk(ZelSimprepdata* record, ZelSimprepFilter filter,
                            ZelSimprepVisit action, void* data) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  int count = 0;
  int status = ZelArraySizeGet(record->items, &count);
  for (int i = 0; i < count && status == ZEL_TK_NO_ERROR; ++i) {
    ZelSimprepItem* item = &record->items[i];
    if (filter != nullptr) {
      status = filter(item, data);
      if (status == ZEL_TK_CONTINUE) {
        status = ZEL_TK_NO_ERROR;
        continue;
      }
    }
    if (action != nullptr) status = action(item, status, data);
  }
  return status;
}

int ZelSimprepdataFree(ZelSimprepdata** record) {
  if (record == nullptr || *record == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelArray items = (*record)->items;
  xar_free(&items);
  freemem(*record);
  *record = nullptr;
  return ZEL_TK_NO_ERROR;
}

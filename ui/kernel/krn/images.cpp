// The image registry.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "uikernel/images.h"
#include "uikernel/name_hash.h"

namespace {

enum : int {
  kFlags = 0, kName = 1, kWidth = 2, kHeight = 3, kDepth = 4, kFormat = 5, kData = 6,
  kObjects = 7,  // 7 to 10
  kPixels = 11, kDelays = 12, kFrame = 13, kTimer = 14,
};
constexpr int kBuckets = 131;

DBHandle g_image_key = DB_HANDLE_ERROR;
// The hash of the registry in use; the next start-up frees it.
ui_name_hash* g_image_hash = nullptr;
int g_image_counter = 0;

const void* image_int(int v) { return reinterpret_cast<const void*>(static_cast<intptr_t>(v)); }

DBHandle image_value(DBHandle image, int number) {
  return db_key_is_valid(image) != 0 ? db_value_by_name(image, number) : DB_HANDLE_ERROR;
}
int image_read_int(DBHandle image, int number) {
  int out = 0;
  db_read_value(image, number, &out);
  return out;
}
void* image_read_word(DBHandle image, int number) {
  void* out = nullptr;
  db_read_value(image, number, &out);
  return out;
}
void image_write(DBHandle image, int number, const void* data) {
  const DBHandle v = image_value(image, number);
  if (v != DB_HANDLE_ERROR) db_modify_value(v, data, 0);
}
void image_write_word(DBHandle image, int number, void* word) { image_write(image, number, &word); }

ui_name_hash* registry_hash() {
  if (db_key_is_valid(g_image_key) == 0) return nullptr;
  return static_cast<ui_name_hash*>(image_read_word(g_image_key, 0));
}

// Value number of a direct key must come in order: adds the array at its
// number (making the ones before it empty when the layer skipped them).
DBHandle image_array(DBHandle image, int number) {
  DBHandle v = image_value(image, number);
  for (int n = kPixels; v == DB_HANDLE_ERROR && n <= number; ++n) {
    if (image_value(image, n) == DB_HANDLE_ERROR) {
      const DBHandle added = n == kFrame   ? db_add_value(image, n, DB_TYPE_INT32, nullptr, 0)
                             : n == kTimer ? db_add_value(image, n, DB_TYPE_VOID, nullptr, 0)
                                           : db_add_value(image, n, DB_TYPE_INT_ARRAY, nullptr, 0);
      if (n == number) v = added;
    }
  }
  return v;
}

}  // namespace

int _ui_krn_init_image_db(DBHandle parent) {
  const DBHandle key = db_add_subkey(parent, "UI_IMAGE", DB_STORAGE_DIRECT);
  if (key == DB_HANDLE_ERROR) return -1;
  // Names of the old registry lay in a database that is gone: nothing reads them.
  _ui_name_hash_delete(&g_image_hash, 0);
  g_image_hash = _ui_name_hash_create(kBuckets);
  void* word = g_image_hash;
  if (g_image_hash == nullptr || db_add_value(key, 0, DB_TYPE_VOID, &word, 0) == DB_HANDLE_ERROR) return -1;
  g_image_key = key;
  g_image_counter = 0;
  return 0;
}

DBHandle _ui_krn_image_find(const char* name) {
  ui_name_hash* hash = registry_hash();
  if (hash == nullptr || name == nullptr) return DB_HANDLE_ERROR;
  return static_cast<DBHandle>(_ui_name_hash_lookup(hash, name));
}

DBHandle _ui_krn_image_add(const char* name, int first_flag) {
  ui_name_hash* hash = registry_hash();
  if (hash == nullptr || name == nullptr) return DB_HANDLE_ERROR;
  const DBHandle found = static_cast<DBHandle>(_ui_name_hash_lookup(hash, name));
  if (found != DB_HANDLE_ERROR) return found;
  char key_name[16];
  std::snprintf(key_name, sizeof key_name, "%d", g_image_counter++);
  const DBHandle image = db_add_subkey(g_image_key, key_name, DB_STORAGE_DIRECT);
  if (image == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  db_add_value(image, kFlags, DB_TYPE_INT32, image_int(first_flag != 0 ? 1 : 0), 0);
  db_add_value(image, kName, DB_TYPE_ASCII, name, 0);
  for (int n = kWidth; n <= kFormat; ++n) db_add_value(image, n, DB_TYPE_INT32, nullptr, 0);
  void* none = nullptr;
  for (int n = kData; n < kPixels; ++n) db_add_value(image, n, DB_TYPE_VOID, &none, 0);
  // The hash keeps the stored copy of the name, which lives as long as the key.
  _ui_name_hash_put(hash, _ui_krn_image_name(image), static_cast<int>(image));
  return image;
}

const char* _ui_krn_image_name(DBHandle image) {
  const DBHandle v = image_value(image, kName);
  const char* name = nullptr;
  if (v != DB_HANDLE_ERROR) db_retrieve_value(v, &name);
  return name;
}

int _ui_krn_image_flags(DBHandle image) { return image_read_int(image, kFlags); }

int _ui_krn_image_set_flags(DBHandle image, int flags) {
  image_write(image, kFlags, image_int(flags));
  return 0;
}

int _ui_krn_image_get_info(DBHandle image, int* width, int* height, int* depth, int* format, void** data) {
  if (width != nullptr) *width = image_read_int(image, kWidth);
  if (height != nullptr) *height = image_read_int(image, kHeight);
  if (depth != nullptr) *depth = image_read_int(image, kDepth);
  if (format != nullptr) *format = image_read_int(image, kFormat);
  if (data != nullptr) *data = image_read_word(image, kData);
  return 0;
}

int _ui_krn_image_set_info(DBHandle image, int width, int height, int depth, int format, void* data) {
  image_write(image, kWidth, image_int(width));
  image_write(image, kHeight, image_int(height));
  image_write(image, kDepth, image_int(depth));
  image_write(image, kFormat, image_int(format));
  // A size change without new pixels keeps the layer's word; an empty image has none.
  if (data != nullptr || width <= 0 || height <= 0) image_write_word(image, kData, data);
  return 0;
}

int _ui_krn_image_get_handles(DBHandle image, void** w7, void** w8, void** w9, void** w10) {
  void** outs[] = {w7, w8, w9, w10};
  for (int i = 0; i < 4; ++i) {
    if (outs[i] != nullptr) *outs[i] = image_read_word(image, kObjects + i);
  }
  return 0;
}

int _ui_krn_image_set_handles(DBHandle image, void* const* w7, void* const* w8, void* const* w9,
                              void* const* w10) {
  void* const* words[] = {w7, w8, w9, w10};
  for (int i = 0; i < 4; ++i) {
    if (words[i] != nullptr) image_write_word(image, kObjects + i, *words[i]);
  }
  return 0;
}

int _ui_krn_image_get_data(DBHandle image, int** data, int** delays) {
  const int flags = _ui_krn_image_flags(image);
  int count = 0;
  auto read = [&](int number, int flag, int** out) {
    *out = nullptr;
    count = 0;
    const DBHandle v = (flags & flag) != 0 ? image_value(image, number) : DB_HANDLE_ERROR;
    if (v == DB_HANDLE_ERROR) return;
    db_retrieve_value(v, out);
    db_value_info_count(v, &count);
  };
  if (data != nullptr) read(kPixels, UI_IMAGE_HAS_DATA, data);
  if (delays != nullptr) read(kDelays, UI_IMAGE_ANIMATED, delays);
  return count;
}

int _ui_krn_image_set_data(DBHandle image, int count, const int* data, const int* delays) {
  if (db_key_is_valid(image) == 0) return 0;
  int flags = _ui_krn_image_flags(image);
  if (count > 0 || (flags & UI_IMAGE_HAS_DATA) != 0) {
    const DBHandle pixels = image_array(image, kPixels);
    db_modify_value_array(pixels, data, count > 0 ? count : 0);
    flags |= count > 0 ? UI_IMAGE_HAS_DATA : 0;
  }
  if (delays != nullptr || (flags & UI_IMAGE_ANIMATED) != 0) {
    const DBHandle frames = image_array(image, kDelays);
    db_modify_value_array(frames, delays, delays != nullptr && count > 0 ? count : 0);
    image_array(image, kTimer);
    image_write(image, kFrame, image_int(0));
    image_write_word(image, kTimer, nullptr);
    if (delays != nullptr) flags |= UI_IMAGE_ANIMATED;
  }
  _ui_krn_image_set_flags(image, flags);
  return 0;
}

int _ui_krn_image_frame(DBHandle image) { return image_read_int(image, kFrame); }

int _ui_krn_image_set_frame(DBHandle image, int index) {
  image_write(image, kFrame, image_int(index));
  return 0;
}

void* _ui_krn_image_timer(DBHandle image) { return image_read_word(image, kTimer); }

int _ui_krn_image_set_timer(DBHandle image, void* timer) {
  image_write_word(image, kTimer, timer);
  return 0;
}

int _ui_krn_image_list(int* count, DBHandle** keys, char*** names) {
  const int n = db_key_is_valid(g_image_key) != 0 ? db_num_subkeys(g_image_key) : 0;
  if (count != nullptr) *count = n;
  if (keys != nullptr) *keys = nullptr;
  if (names != nullptr) *names = nullptr;
  if (n == 0) return 0;
  if (keys != nullptr) *keys = static_cast<DBHandle*>(getmem(static_cast<size_t>(n) * sizeof(DBHandle)));
  if (names != nullptr) *names = static_cast<char**>(getmem(static_cast<size_t>(n) * sizeof(char*)));
  for (int i = 0; i < n; ++i) {
    const DBHandle image = db_subkey_by_index(g_image_key, i);
    if (keys != nullptr && *keys != nullptr) (*keys)[i] = image;
    if (names != nullptr && *names != nullptr) {
      const char* name = _ui_krn_image_name(image);
      const size_t length = name != nullptr ? std::strlen(name) : 0;
      char* copy = static_cast<char*>(getmem(length + 1));
      if (copy != nullptr && length > 0) std::memcpy(copy, name, length);
      (*names)[i] = copy;
    }
  }
  return 0;
}

int _ui_krn_image_remove(DBHandle image) {
  ui_name_hash* hash = registry_hash();
  const char* name = _ui_krn_image_name(image);
  const int result = hash != nullptr && name != nullptr
                         ? _ui_name_hash_remove(hash, name, static_cast<int>(image))
                         : -1;
  db_del_key(image);
  return result;
}

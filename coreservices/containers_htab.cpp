// Bucket hash tables of fixed-size entries with an 8-bit Pearson hash.
#include <array>
#include <cstdint>
#include <cstring>

#include "coreservices/containers.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/xar.h"

namespace {

constexpr int kFoldMax = 259;  // characters of a folded string key

// Any permutation of 0..255 serves; this one is a fixed shuffle.
constexpr std::array<uint8_t, 256> make_pearson_table() {
  // Starts from the identity and only swaps entries, so each byte value appears exactly once
  // whatever the generator yields.
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  uint32_t state = 0x2437u;
  for (int i = 255; i > 0; --i) {
    state = state * 1664525u + 1013904223u;
    // The low eight bits of the state are dropped before the remainder, and j falls in 0..i, as a
    // Fisher-Yates shuffle needs.
    int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
    uint8_t swap = t[i];
    t[i] = t[j];
    t[j] = swap;
  }
  return t;
}
constexpr std::array<uint8_t, 256> kPearson = make_pearson_table();

size_t wide_length(const WCHAR* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// The key as it is hashed, compared and stored: folded when the table folds.
// False when the key cannot be used (too long for the key area or to fold).
struct Key {
  // Points at the caller's key or into the fold buffers of this same Key. Copying a folded Key
  // would leave the copy pointing into the original, so it is filled in place and passed by
  // reference.
  const void* bytes;  // the key (or its folded copy)
  size_t length;      // characters for strings, bytes otherwise
  WCHAR wide_fold[kFoldMax + 1];
  char narrow_fold[kFoldMax + 1];
};

// Works out the one form of the key that hashing, comparing and storing share. Folding has to
// happen before all three, or keys differing only in case would land in different buckets.
bool prepare_key(const htab_table* t, const void* key, int kind, Key* k) {
  if (key == nullptr) return false;
  bool fold = (t->flags & HTAB_FOLD_CASE) != 0;
  switch (kind) {
    case HTAB_KEY_WSTRING: {
      auto* s = static_cast<const WCHAR*>(key);
      size_t n = wide_length(s);
      if ((n + 1) * sizeof(WCHAR) > static_cast<size_t>(t->key_size)) return false;
      k->bytes = s;
      k->length = n;
      if (fold) {
        if (n > kFoldMax) return false;
        for (size_t i = 0; i < n; ++i) k->wide_fold[i] = btk_towupper(s[i]);
        k->wide_fold[n] = 0;
        k->bytes = k->wide_fold;
      }
      return true;
    }
    case HTAB_KEY_STRING: {
      auto* s = static_cast<const char*>(key);
      size_t n = std::strlen(s);
      // The terminator must fit as well: a key area of 16 bytes takes strings of up to 15. A
      // longer key is refused, not cut, so two long keys cannot merge into one.
      if (n + 1 > static_cast<size_t>(t->key_size)) return false;
      k->bytes = s;
      k->length = n;
      if (fold) {
        if (n > kFoldMax) return false;
        std::memcpy(k->narrow_fold, s, n + 1);
        btk_mbsupr(k->narrow_fold);
        k->bytes = k->narrow_fold;
      }
      return true;
    }
    case HTAB_KEY_INT:
    case HTAB_KEY_FLOAT:
      k->bytes = key;
      k->length = 4;
      return true;
    case HTAB_KEY_BYTES:
      k->bytes = key;
      // The caller's buffer must hold at least key_size bytes, as all of them are read.
      k->length = static_cast<size_t>(t->key_size);
      return true;
    default:
      return false;
  }
}

int bucket_index(const htab_table* t, const Key& k, int kind) {
  unsigned h = 0;
  if (kind == HTAB_KEY_WSTRING) {
    auto* s = static_cast<const WCHAR*>(k.bytes);
    // Only the low byte of each character is hashed. Characters that differ in the high byte may
    // share a bucket, and key_equal then tells them apart.
    for (size_t i = 0; i < k.length; ++i) h = kPearson[h ^ (s[i] & 0xFFu)];
  } else {
    auto* b = static_cast<const unsigned char*>(k.bytes);
    for (size_t i = 0; i < k.length; ++i) h = kPearson[h ^ b[i]];
  }
  // The hash is at most 255, so buckets beyond the first 256 stay empty. With 100 buckets, a hash
  // of 230 selects bucket 30.
  return static_cast<int>(h % static_cast<unsigned>(t->bucket_count));
}

bool key_equal(const unsigned char* entry, const Key& k, int kind) {
  switch (kind) {
    case HTAB_KEY_WSTRING: {
      auto* a = static_cast<const WCHAR*>(k.bytes);
      // Runs through the terminator, so a key does not match a longer stored key that begins with
      // it. The memcpy is there because an entry may sit at an odd address.
      for (size_t i = 0; i <= k.length; ++i) {
        WCHAR stored;
        std::memcpy(&stored, entry + i * sizeof(WCHAR), sizeof stored);
        if (stored != a[i]) return false;
      }
      return true;
    }
    case HTAB_KEY_STRING:
      return std::strcmp(reinterpret_cast<const char*>(entry),
                         static_cast<const char*>(k.bytes)) == 0;
    case HTAB_KEY_INT: {
      int32_t a, b;
      std::memcpy(&a, entry, 4);
      std::memcpy(&b, k.bytes, 4);
      return a == b;
    }
    case HTAB_KEY_FLOAT: {
      float a, b;
      std::memcpy(&a, entry, 4);
      std::memcpy(&b, k.bytes, 4);
      return a == b;
    }
    default:
      return std::memcmp(entry, k.bytes, k.length) == 0;
  }
}

void store_key(unsigned char* entry, const Key& k, int kind) {
  // Strings are stored with their terminator, which key_equal relies on. The rest of the key area
  // keeps the zeros set by htab_access.
  size_t bytes = kind == HTAB_KEY_WSTRING ? (k.length + 1) * sizeof(WCHAR)
                 : kind == HTAB_KEY_STRING ? k.length + 1
                                           : k.length;
  std::memcpy(entry, k.bytes, bytes);
}

}  // namespace

// One function serves both directions: with remove 0 it appends an entry and returns it, otherwise
// it removes the one at position and returns the bucket merely as a non-null sign of success. A
// replacement allocator must keep bucket->count right too, since lookups loop over it.
void* htab_default_entry_alloc(int entry_size, htab_bucket* bucket, int remove, int position) {
  if (remove == 0) {
    void* entry = xar_alloc_or_extend(&bucket->entries, 1, entry_size, 4);
    if (entry != nullptr) bucket->count = static_cast<uint32_t>(xar_count(&bucket->entries));
    return entry;
  }
  if (position < 0 || position >= xar_count(&bucket->entries)) return nullptr;
  xar_remove(&bucket->entries, position, 1);
  bucket->count = static_cast<uint32_t>(xar_count(&bucket->entries));
  if (bucket->count == 0) xar_free(&bucket->entries);
  return bucket;
}

htab_table* htab_create(int data_size, int bucket_count, int key_kind,
                        htab_entry_alloc_fn allocator, int key_length, int return_entries,
                        int flags) {
  if (bucket_count < 1 || data_size < 0) return nullptr;
  int key_size;
  switch (key_kind) {
    case HTAB_KEY_WSTRING: key_size = key_length * 2; break;
    case HTAB_KEY_STRING:
    case HTAB_KEY_BYTES: key_size = key_length; break;
    case HTAB_KEY_INT:
    case HTAB_KEY_FLOAT: key_size = 4; break;
    default: return nullptr;
  }
  // Integer and float keys ignore key_length for their size, but the upper limit here still
  // applies to it.
  if (key_size < 1 || key_length > 65535) return nullptr;
  // Added in 64 bits, so a large data_size cannot overflow before the limit is tested.
  int64_t entry_size = static_cast<int64_t>(data_size) + key_size;
  if (entry_size > 65535) return nullptr;  // an array element's size is 16 bits
  auto* t = static_cast<htab_table*>(getmem_null(sizeof(htab_table)));
  if (t == nullptr) return nullptr;
  // The buckets' entries and counts are not set here; the table depends on this memory arriving
  // zeroed.
  t->buckets = static_cast<htab_bucket*>(
      getmem_null(sizeof(htab_bucket) * static_cast<size_t>(bucket_count)));
  if (t->buckets == nullptr) {
    freemem(t);
    return nullptr;
  }
  t->bucket_count = bucket_count;
  t->allocator = allocator != nullptr ? allocator : htab_default_entry_alloc;
  t->key_size = key_size;
  t->entry_size = static_cast<int>(entry_size);
  t->return_entries = return_entries;
  t->flags = flags;
  return t;
}

// The table does not remember its key kind, so pass the kind it was created with on each call.
// Returned pointers lead into a bucket's array, and a later add or remove in that bucket may make
// them stale.
void* htab_access(htab_table* table, const void* key, int key_kind, int operation) {
  if (table == nullptr || operation < HTAB_FIND || operation > HTAB_REMOVE) return nullptr;
  Key k;
  if (!prepare_key(table, key, key_kind, &k)) return nullptr;
  htab_bucket* bucket = &table->buckets[bucket_index(table, k, key_kind)];
  auto* entries = static_cast<unsigned char*>(bucket->entries);
  // HTAB_ADD skips the search and appends even if the key exists; a later find then returns the
  // earliest match.
  if (operation != HTAB_ADD) {
    int n = static_cast<int>(bucket->count);
    for (int i = 0; i < n; ++i) {
      unsigned char* entry = entries + static_cast<size_t>(i) * table->entry_size;
      if (!key_equal(entry, k, key_kind)) continue;
      if (operation == HTAB_REMOVE) return table->allocator(table->entry_size, bucket, 1, i);
      return table->return_entries ? entry : entry + table->key_size;
    }
    // An operation that is neither find nor remove goes on to add the missing key.
    if (operation == HTAB_FIND || operation == HTAB_REMOVE) return nullptr;
  }
  auto* entry = static_cast<unsigned char*>(table->allocator(table->entry_size, bucket, 0, 0));
  if (entry == nullptr) return nullptr;
  // Clears the data part as well, so a new entry's data starts as zeros.
  std::memset(entry, 0, static_cast<size_t>(table->entry_size));
  store_key(entry, k, key_kind);
  return table->return_entries ? entry : entry + table->key_size;
}

void htab_destroy(htab_table* table) {
  if (table == nullptr) return;
  // Entries are freed as extensible arrays, without going through the allocator. Memory that the
  // entry data points to is not released.
  for (int i = 0; i < table->bucket_count; ++i) xar_free(&table->buckets[i].entries);
  freemem(table->buckets);
  freemem(table);
}

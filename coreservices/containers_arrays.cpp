// In-place reordering of record arrays and small operations over extensible
// arrays.
#include <cstdint>
#include <cstring>

#include "coreservices/containers.h"
#include "coreservices/dbg.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/strutil.h"
#include "rtlcore/status.h"
#include "rtlcore/xar.h"

namespace {

// Strictly below: 12 pointers still fit the stack path, while 13 go to the heap.
constexpr int kStackPointers = 13;    // pointer arrays below this count stay on the stack
constexpr int kStackRecordBytes = 512;

}  // namespace

// Sorts an array of pointers to the records first and then moves the records to match, so large
// records are not shuffled during the sort. If memory runs out, it returns with the records in
// their old order.
void ORDER_ARRAY(void* records, int count, order_compare_fn compare, int record_size) {
  if (count < 0 || record_size < 1) {
    dbg_print_name_text("ORDER_ARRAY", "invalid input");
    return;
  }
  if (count < 2) return;
  auto* base = static_cast<unsigned char*>(records);
  const size_t size = static_cast<size_t>(record_size);

  void* stack_pointers[kStackPointers];
  void** order = stack_pointers;
  if (count >= kStackPointers) {
    order = static_cast<void**>(getmem_null(sizeof(void*) * static_cast<size_t>(count)));
    if (order == nullptr) return;
  }
  unsigned char stack_record[kStackRecordBytes];
  unsigned char* hold = stack_record;
  if (record_size > kStackRecordBytes) {
    hold = static_cast<unsigned char*>(getmem_null(size));
    if (hold == nullptr) {
      if (order != stack_pointers) freemem(order);
      return;
    }
  }

  for (int i = 0; i < count; ++i) order[i] = base + static_cast<size_t>(i) * size;
  sort_pointer_array(count, compare, order);

  // Every pointer must name a record of the array before a single record moves.
  auto index_of = [&](const void* p) {
    // Truncating division: the result is meaningful only for pointers that have passed the check
    // below.
    return static_cast<int>((static_cast<const unsigned char*>(p) - base) / record_size);
  };
  bool valid = true;
  for (int i = 0; valid && i < count; ++i) {
    auto* p = static_cast<unsigned char*>(order[i]);
    valid = p >= base && p < base + static_cast<size_t>(count) * size &&
            static_cast<size_t>(p - base) % size == 0;
  }
  if (!valid) {
    dbg_print_name_text("ORDER_ARRAY", "invalid data");
  } else {
    // Cycle by cycle with one record held aside: position j receives the
    // record that order[j] names.
    for (int i = 0; i < count; ++i) {
      unsigned char* own = base + static_cast<size_t>(i) * size;
      // Skips records already in place, including those that an earlier cycle has settled.
      if (order[i] == own) continue;
      std::memcpy(hold, own, size);
      int j = i;
      for (;;) {
        unsigned char* at = base + static_cast<size_t>(j) * size;
        int from = index_of(order[j]);
        // Marks position j as done, which is what makes the outer loop pass over it later. The
        // source index must be read first, as this overwrites it.
        order[j] = at;
        // The cycle closes when it asks for the record at i, which was overwritten at the start
        // and now exists only in hold. With C A B, C is held, A moves to 0, B to 1, and C returns
        // at 2.
        if (from == i) {
          std::memcpy(at, hold, size);
          break;
        }
        std::memcpy(at, base + static_cast<size_t>(from) * size, size);
        j = from;
      }
    }
  }

  if (hold != stack_record) freemem(hold);
  if (order != stack_pointers) freemem(order);
}

// Takes the address of the array pointer, not the array itself. The elements are copied byte for
// byte, so pointers inside them end up shared by both arrays. A null array gives a null result,
// which is also written to copy.
void* xar_dup(const void* array, int element_size, int growth, void* copy) {
  void* result = nullptr;
  const void* elements = array != nullptr ? *static_cast<const void* const*>(array) : nullptr;
  if (elements != nullptr) {
    int n = xar_count(array);
    result = xar_alloc(n, element_size, growth);
    if (result != nullptr && n > 0)
      std::memcpy(result, elements, static_cast<size_t>(n) * static_cast<size_t>(element_size));
  }
  if (copy != nullptr) *static_cast<void**>(copy) = result;
  return result;
}

void xar_ptr_free_all(void* array) {
  if (array == nullptr) return;
  auto* elements = *static_cast<void***>(array);
  int n = xar_count(array);
  for (int i = 0; i < n; ++i) freemem(elements[i]);
  xar_free(array);
}

void xar_ptr_release(void* array, void (*release)(void* element_address)) {
  if (array == nullptr || *static_cast<void**>(array) == nullptr) return;
  int n = xar_count(array);
  for (int i = 0; i < n; ++i) {
    // Re-read: a release function may touch the array.
    void** element = *static_cast<void***>(array) + i;
    if (*element != nullptr && release != nullptr) release(element);
  }
  // Only the length drops to zero here; xar_ptr_release_free also gives up the array.
  xar_resize(array, 0);
}

void xar_ptr_release_free(void* array, void (*release)(void* element_address)) {
  xar_ptr_release(array, release);
  if (array != nullptr) xar_free(array);
}

// Replaces the contents with copies of argv. Null entries are kept as null elements, so positions
// still match argv. On failure the array is left empty, and the old strings are gone too.
int xar_str_fill(char*** array, int argc, const char* const* argv) {
  if (array == nullptr || argc < 0) return BTK_E_INVALID_ARG;
  if (*array != nullptr) {
    int n = xar_count(array);
    for (int i = 0; i < n; ++i) freemem((*array)[i]);
    xar_resize(array, 0);
  }
  for (int i = 0; i < argc; ++i) {
    char* copy = nullptr;
    if (argv[i] != nullptr) {
      copy = btk_strdup(argv[i]);
      if (copy == nullptr) {
        // A call with argc 0 only runs the emptying step above, so it serves as the cleanup and
        // frees the copies made so far.
        xar_str_fill(array, 0, nullptr);
        return BTK_E_NO_MEMORY;
      }
    }
    if (xar_alloc_or_append(array, 1, sizeof(char*), 4, &copy) == nullptr) {
      // This copy never reached the array, so the cleanup call would not find it.
      freemem(copy);
      xar_str_fill(array, 0, nullptr);
      return BTK_E_NO_MEMORY;
    }
  }
  return BTK_E_OK;
}

void* mem_move(void* destination, const void* source, size_t bytes) {
  if (bytes != 0) std::memmove(destination, source, bytes);
  return destination;
}

// API arrays (the run time's extensible arrays) and client memory blocks.
#include <cstdint>
#include <cstring>

#include "coreservices/dbg.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_local.h"
#include "zelmarshal/zel_xdr_older.h"
#include "entries_arrays.h"

namespace {

// Puts status codes and argument checks around the run time's extensible arrays, and offers the
// matching calls for plain memory blocks. Arguments are checked before the run time sees them,
// because it may stop the process on bad ones. An array is handed over by the address of its
// handle where a call may change it. The free functions differ in what the elements own: nothing,
// one block each, or further arrays, and owned memory goes before the array that points to it.
int checked_count(ZelArray array) { return zelent::array_count(array); }

// An array passes when it is one and, under the pooled manager, nothing
// was written behind its last element.
bool passes_tail_check(ZelArray* array) {
  // The count is asked first, so the tail is looked at only for a real array. Despite its name,
  // xar_is_tail_clear reports a good tail with 0.
  return checked_count(*array) >= 0 && xar_is_tail_clear(array) == 0;
}

// Element sizes run from 1 to 65,535 bytes.
bool valid_element_size(int size) { return size > 0 && size <= UINT16_MAX; }

// The run time takes growth steps from 1 (1..127 linear, 128..137
// proportional, larger ones its default) and stops the process on others.
bool valid_growth(int growth) { return growth > 0; }

int element_size(ZelArray* array) {
  int size = 0;
  xar_params(array, &size, nullptr, nullptr, nullptr);
  return size;
}

}  // namespace

int ZelArrayAlloc(int count, int size, int growth, ZelArray* out) {
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  if (count < 0 || !valid_element_size(size) || !valid_growth(growth)) return ZEL_TK_BAD_INPUTS;
  // An oversized request is turned away here as out of memory, so a null from xar_alloc below is
  // reported as a general error.
  if (count > xar_max_count(size)) return ZEL_TK_OUT_OF_MEMORY;
  *out = xar_alloc(count, size, growth);
  return *out != nullptr ? ZEL_TK_NO_ERROR : ZEL_TK_GENERAL_ERROR;
}

int ZelArrayFree(ZelArray* array) {
  if (array == nullptr) return ZEL_TK_BAD_INPUTS;
  // Nothing to free counts as success, so freeing an already cleared handle is harmless.
  if (*array == nullptr) return ZEL_TK_NO_ERROR;
  if (!passes_tail_check(array)) return ZEL_TK_BAD_INPUTS;
  xar_free(array);
  return ZEL_TK_NO_ERROR;
}

// A null array sets the count to 0 but still returns an error, unlike zel_objarray_size_get, which
// takes it as a valid empty array. Something that is no array gives a negative count.
int ZelArraySizeGet(ZelArray array, int* count) {
  if (count != nullptr) *count = -1;
  if (array == nullptr) {
    if (count != nullptr) *count = 0;
    return ZEL_TK_BAD_INPUTS;
  }
  int n = checked_count(array);
  if (count != nullptr) *count = n;
  return n < 0 ? ZEL_TK_BAD_INPUTS : ZEL_TK_NO_ERROR;
}

// A negative index appends; an index from 0 to the current count inserts before that element, the
// count itself meaning the end. A larger index is refused, so no gap can arise.
int zel_array_object_add(ZelArray* array, int index, int count, const void* objects) {
  if (objects == nullptr || array == nullptr || *array == nullptr) return ZEL_TK_BAD_INPUTS;
  int current = checked_count(*array);
  if (current < 0 || count < 0) return ZEL_TK_BAD_INPUTS;
  // Added in 64 bits: two counts of 2,000,000,000 would overflow an int and slip past the limit.
  if (static_cast<int64_t>(current) + count > xar_max_count(element_size(array)))
    return ZEL_TK_OUT_OF_MEMORY;
  // Adding nothing leaves the array alone, but the index is still checked.
  if (count == 0) return index <= current ? ZEL_TK_NO_ERROR : ZEL_TK_BAD_INPUTS;
  if (index < 0) {
    if (xar_append(array, count, objects) == nullptr) return ZEL_TK_OUT_OF_MEMORY;
  } else if (index <= current) {
    if (xar_insert(array, index, count, objects) == nullptr) return ZEL_TK_OUT_OF_MEMORY;
  } else {
    return ZEL_TK_BAD_INPUTS;
  }
  return ZEL_TK_NO_ERROR;
}

int ZelStringFree(void* text) {
  // This clears only the local parameter. The caller's own pointer keeps its old value and must
  // not be used again.
  freemem_clear(&text);
  return ZEL_TK_NO_ERROR;
}

int ZelWstringFree(void* text) { return ZelStringFree(text); }

// Stores pointers to fresh copies, so the caller keeps its strings. The array must have
// pointer-sized elements, and zel_ptrarray_free is the call that frees the copies with it.
int ZelWstringArrayObjectAdd(ZelArray* array, int index, int count, char16_t* const* strings) {
  if (array == nullptr || count < 1 || strings == nullptr) return ZEL_TK_BAD_INPUTS;
  // The whole list is checked before the first allocation, so a null string in it leaves nothing
  // to undo.
  for (int i = 0; i < count; ++i)
    if (strings[i] == nullptr) return ZEL_TK_BAD_INPUTS;
  auto** copies = static_cast<char16_t**>(getmem_null(sizeof(char16_t*) * static_cast<size_t>(count)));
  if (copies == nullptr) return ZEL_TK_OUT_OF_MEMORY;
  int made = 0;
  int status = ZEL_TK_NO_ERROR;
  // made counts finished copies. If the third allocation fails it is 2, and copies 0 and 1 are
  // freed below.
  for (; made < count; ++made) {
    size_t length = 0;
    while (strings[made][length] != 0) ++length;
    // Two bytes a character plus the terminator: a string of 3 takes 8 bytes.
    copies[made] = static_cast<char16_t*>(getmem_null(2 * length + 2));
    if (copies[made] == nullptr) {
      status = ZEL_TK_OUT_OF_MEMORY;
      break;
    }
    std::memcpy(copies[made], strings[made], 2 * length + 2);
  }
  if (status == ZEL_TK_NO_ERROR) status = zel_array_object_add(array, index, count, copies);
  // The array owns the copies it took; the others would be lost.
  if (status != ZEL_TK_NO_ERROR)
    for (int i = 0; i < made; ++i) freemem(copies[i]);
  // Only the temporary list goes; after a success the strings it pointed to live on in the array.
  freemem(copies);
  return status;
}

int zel_objarray_alloc(int count, int size, ZelArray* out) {
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  if (count < 0 || !valid_element_size(size)) return ZEL_TK_BAD_INPUTS;
  if (count > xar_max_count(size)) return ZEL_TK_OUT_OF_MEMORY;
  *out = xar_alloc(count, size, 1);
  return *out != nullptr ? ZEL_TK_NO_ERROR : ZEL_TK_GENERAL_ERROR;
}

int zel_objarray_free(ZelArray* array) { return ZelArrayFree(array); }
int zel_objarray_release(ZelArray* array) { return ZelArrayFree(array); }

int zel_objarray_size_get(ZelArray* array, int* count) {
  if (count != nullptr) *count = -1;
  if (array == nullptr) return ZEL_TK_BAD_INPUTS;
  if (*array == nullptr) {
    if (count != nullptr) *count = 0;
    return ZEL_TK_NO_ERROR;
  }
  if (!passes_tail_check(array)) return ZEL_TK_BAD_INPUTS;
  if (count != nullptr) *count = checked_count(*array);
  return ZEL_TK_NO_ERROR;
}

// The index must name an existing element, or be negative to append. With 3 elements, 2 inserts
// before the last and 3 is refused, although zel_array_object_add would take it.
int zel_objarray_object_add(ZelArray* array, int index, const void* object) {
  int count = 0;
  if (zel_objarray_size_get(array, &count) != ZEL_TK_NO_ERROR || object == nullptr)
    return ZEL_TK_BAD_INPUTS;
  // A null array is empty, but knows no element size to grow by.
  if (*array == nullptr) return ZEL_TK_BAD_INPUTS;
  if (index >= count) return ZEL_TK_BAD_INPUTS;
  return zel_array_object_add(array, index < 0 ? -1 : index, 1, object);
}

int zel_objarray_object_remove(ZelArray* array, int index) {
  int count = 0;
  int status = zel_objarray_size_get(array, &count);
  if (status != ZEL_TK_NO_ERROR) return status;
  // A negative index removes the last element.
  if (index < 0) {
    if (count == 0) return ZEL_TK_BAD_INPUTS;
    xar_shrink(array, 1);
  } else if (index < count) {
    xar_remove(array, index, 1);
  } else {
    return ZEL_TK_BAD_INPUTS;
  }
  return ZEL_TK_NO_ERROR;
}

int zel_objarray_objects_remove(ZelArray* array, int index, int count) {
  if (array == nullptr) return ZEL_TK_BAD_INPUTS;
  int current = 0;
  int status = ZelArraySizeGet(*array, &current);
  if (status != ZEL_TK_NO_ERROR) return status;
  if (count < 0) return ZEL_TK_BAD_INPUTS;
  // With -1 the last count elements go, but at least one must remain. Of 5 elements, -1 with 5 is
  // refused, while index 0 with 5 empties the array.
  if (index == -1 && count < current) {
    xar_shrink(array, count);
  } else if (index >= 0 && static_cast<int64_t>(index) + count <= current) {
    xar_remove(array, index, count);
  } else {
    return ZEL_TK_BAD_INPUTS;
  }
  return ZEL_TK_NO_ERROR;
}

int zel_ptrarray_free(ZelArray* array) {
  if (array == nullptr) return ZEL_TK_BAD_INPUTS;
  int count = 0;
  int status = ZelArraySizeGet(*array, &count);
  if (status != ZEL_TK_NO_ERROR) return status;
  auto** strings = static_cast<void**>(*array);
  // The array holds the only list of these blocks, so they are freed before it.
  for (int i = 0; i < count; ++i) freemem(strings[i]);
  xar_free(array);
  return ZEL_TK_NO_ERROR;
}

int zel_ptrarray_size_set(ZelArray* array, int count) {
  if (count < 0) return ZEL_TK_BAD_INPUTS;
  if (array == nullptr || *array == nullptr) return ZEL_TK_INVALID_PTR;
  int current = 0;
  int status = ZelArraySizeGet(*array, &current);
  if (status != ZEL_TK_NO_ERROR) return status;
  // The elements are treated as owned pointers below, which makes sense only at pointer size.
  if (element_size(array) != static_cast<int>(sizeof(void*))) return ZEL_TK_BAD_INPUTS;
  if (count < current) {
    auto** strings = static_cast<void**>(*array);
    // Cutting 5 elements to 3 frees the blocks of elements 3 and 4, which the resize would
    // otherwise lose.
    for (int i = count; i < current; ++i) freemem(strings[i]);
  }
  return xar_resize_w_check(array, count) == 0 ? ZEL_TK_NO_ERROR : ZEL_TK_OUT_OF_MEMORY;
}

int zel_block_free(void* block) { return ZelStringFree(block); }

int zel_block_release(void** block) {
  // A null address is let pass as success here; zel_block_free_checked reports it as an error.
  if (block != nullptr) {
    freemem(*block);
    *block = nullptr;
  }
  return ZEL_TK_NO_ERROR;
}

int zel_block_free_checked(void** block) {
  if (block == nullptr) return ZEL_TK_COMM_ERROR;
  freemem_clear(block);
  return ZEL_TK_NO_ERROR;
}

void* ZelMemoryAllocate(size_t size) {
  if (size == 0) {
    dbg_info_msg("ZelMemoryAllocate", "size 0");
    return nullptr;
  }
  void* block = getmem_null(size);
  if (block == nullptr) dbg_info_msg("ZelMemoryAllocate", "Couldn't allocate %zud", size);
  return block;
}

void* ZelMemoryResize(void* block, size_t size) { return relocmem(block, size); }

int ZelMemoryRelease(void** block) {
  if (block == nullptr)
    dbg_info_msg("ZelMemoryAllocate", "NULL input");
  else
    freemem_clear(block);
  return ZEL_TK_NO_ERROR;
}

int zel_recarray_free(ZelArray* records) {
  if (records == nullptr) return ZEL_TK_BAD_INPUTS;
  int count = checked_count(*records);
  if (count < 0) return ZEL_TK_BAD_INPUTS;
  auto* rows = static_cast<ZelRecarrayRecord*>(*records);
  // The three inner arrays hang on fields inside the records, so they must go before the records'
  // own memory.
  for (int i = 0; i < count; ++i) {
    xar_free(&rows[i].array_a);
    xar_free(&rows[i].array_b);
    xar_free(&rows[i].array_c);
  }
  xar_free(records);
  return ZEL_TK_NO_ERROR;
}

// The feature-information result: each text of the first list, the list,
// then the selection list (whose elements own nothing).
int zeldb_feature_info_free(ZelFeatureInfo* info) {
  if (info == nullptr) return ZEL_TK_BAD_INPUTS;
  if (info->texts != nullptr) {
    for (int i = 0, n = xar_count_checked(&info->texts); i < n; ++i) freemem_clear(&info->texts[i]);
    xar_free(&info->texts);
  }
  xar_free(&info->selections);
  // The structure itself stays with the caller, and its null fields show that nothing is held any
  // more.
  info->texts = nullptr;
  info->selections = nullptr;
  return ZEL_TK_NO_ERROR;
}

// Arrays on the API wire: counted arrays beside their count, extensible
// arrays (count in the header), huge arrays, arrays of optional objects and
// single optional objects, all allocating through the memory manager so
// that the API's free functions and the free direction can release them.
// A count from the wire sizes an allocation only after overflow-checked
// arithmetic and the extensible array's limit have accepted it.
#include <cstdio>
#include <cstring>

#include "coreservices/dbg.h"
#include "coreservices/zelfunc.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "xdr_internal.h"
#include "zelmarshal/zel_xdr.h"

using namespace zelxdr;

namespace {

// Compared with a strict greater-than: a release equal to this number still leaves the caller's
// pointer untouched when a count of 0 arrives.
constexpr int kEmptyArrayAbove = 302009450;

using byte = unsigned char;

// Element bytes of count elements, or -1 when they overflow or pass the limit.
int64_t array_bytes(int64_t count, int64_t size) {
  // A count of 0 is accepted and yields 0 bytes, so callers must treat only a negative result as a
  // refusal.
  if (count < 0 || size <= 0) return -1;
  // Dividing the limit instead of multiplying first keeps the test itself from overflowing. With
  // size 8, the largest accepted count is the limit divided by 8, rounded down.
  if (count > ZEL_XDR_ARRAY_MAX_BYTES / size) return -1;
  return count * size;
}

// The count-from-header rule: 0 for a null array, a pointer with low bits
// 0001, or one whose header lacks the mark.
int header_count(void* array) {
  if (array == nullptr) return 0;
  // Tested before the header is read. An address ending in hex 1 counts as 0 at once, while one
  // ending in hex 0 or 8 goes on to the mark check.
  if ((reinterpret_cast<uintptr_t>(array) & 0xF) == 1) return 0;
  int count = xar_count_checked(&array);
  return count < 0 ? 0 : count;
}

bool run_elements(XDR* x, void* base, int64_t count, int64_t size, zel_xdr_proc element) {
  return xdr_run(x, base, count, size, element);
}

// The registered release, looked up once for the whole process; a failed
// lookup stays failed.
int core_release() {
  using int_fn = int (*)();
  static bool looked = false;
  static int_fn bound = nullptr;
  if (!looked) {
    looked = true;
    if (zel_is_bound("get_cur_frnpgm_version")) {
      bound = reinterpret_cast<int_fn>(zel_call("get_cur_frnpgm_version"));
    }
  }
  // Without a bound function the release is 0, which is below kEmptyArrayAbove, so a decoded count
  // of 0 then allocates nothing.
  return bound != nullptr ? bound() : 0;
}

// Count of the tagged and pointer families: the header's, or the given one.
int tagged_count(void* array, int given) {
  // A negative given count asks for the header's own. Any other is taken without consulting the
  // header, so the caller must really hold that many elements; one above ZEL_XDR_GIVEN_MAX, or
  // beside a null array, travels as 0.
  if (given < 0) return header_count(array);
  return given <= ZEL_XDR_GIVEN_MAX && array != nullptr ? given : 0;
}

// Slots of optional objects: the slot count again, then each slot.
bool optional_slots(XDR* x, void** slots, int64_t count, int size, zel_xdr_proc element) {
  if (!freeing(x)) {
    // Starts as the known count, so encoding sends it and decoding overwrites it with the wire's
    // value. A 64-bit count that doesn't fit an int changes in the cast and fails the comparison
    // below.
    int again = static_cast<int>(count);
    if (!xdr_int(x, &again)) return false;
    if (again != count) return false;  // must match the count that sized the array
  }
  for (int64_t i = 0; i < count; ++i) {
    if (!xdr_opt_ref(x, &slots[i], size, element)) return false;
  }
  return true;
}

}  // namespace

// ---- counted arrays -------------------------------------------------------------

int xdr_array_vrq(XDR* xdrs, void** array, void* count, int size, zel_xdr_proc count_proc,
                  zel_xdr_proc element) {
  uint32_t n = 0;
  // The count is copied as four raw bytes because its type is known only to count_proc; the field
  // behind the pointer must be at least that wide.
  std::memcpy(&n, count, sizeof n);
  if (encoding(xdrs) && *array == nullptr && n > 0 && n <= INT32_MAX) {
    dbg_err_crash("xdr_array_vrq", "received null array while number of elements is greater than zero");
    // the record's count follows what travels: a count sent again later sends 0 too
    std::memset(count, 0, sizeof n);
    return count_proc(xdrs, count);
  }
  if (!count_proc(xdrs, count)) return 0;
  // Read again because decoding has just replaced the record's count with the one from the wire.
  std::memcpy(&n, count, sizeof n);
  if (*array == nullptr) {
    // A null array has no elements to send or release, so outside decoding the work ends once the
    // count has travelled. A decoded count of 0 likewise leaves the pointer null.
    if (!decoding(xdrs) || n == 0) return 1;
    int64_t bytes = array_bytes(n, size);
    if (bytes < 0) return 0;
    *array = getmem(static_cast<size_t>(bytes));
    if (*array == nullptr) return 0;
  } else if (decoding(xdrs)) {
    // A buffer the record already holds must be large enough.
    int64_t bytes = array_bytes(n, size);
    // The block is reused, not regrown: with elements of 8 bytes, a 64-byte block takes a count of
    // 8 and refuses 9.
    if (bytes < 0 || static_cast<size_t>(bytes) > memmgr_block_size(*array)) return 0;
  }
  // The result is kept before the array is released, so the free direction gives the block back
  // even when an element fails and still reports that failure.
  int ok = run_elements(xdrs, *array, n, size, element) ? 1 : 0;
  if (freeing(xdrs)) freemem_clear(array);
  return ok;
}

int xdr_array_vrq_counted(XDR* xdrs, void** array, uint32_t* count, int size,
                          zel_xdr_proc element) {
  return xdr_array_vrq(xdrs, array, count, size, zel_xdr_u_int, element);
}

// ---- extensible arrays ----------------------------------------------------------

int xdr_dyn_array_core(XDR* xdrs, void** array, int rows, int size, zel_xdr_proc count_proc,
                       zel_xdr_proc element, int given, int release_rule, int pointer_slots,
                       int in_place) {
  // Shared body of the five xdr_dyn_ forms below. given below 0 means the header's count;
  // release_rule lets the peer release decide about empty arrays; pointer_slots marks slots of
  // optional objects; in_place hands each slot itself to the element procedure.
  if (rows <= 0 || size <= 0) return 0;
  int release = release_rule ? core_release() : 0;
  // Separate objects leave only a pointer in the array. With size 40 on a 64-bit platform the
  // stride is 8, and the 40 is used later to allocate each object.
  int64_t stride = pointer_slots && !in_place ? static_cast<int64_t>(sizeof(void*)) : size;
  int count = 0;
  if (encoding(xdrs) || (freeing(xdrs) && pointer_slots)) {
    if (given < 0) {
      // A null array travels as -1, which keeps it distinct from an existing array of 0 elements.
      count = *array == nullptr ? -1 : xar_count_checked(array);
    } else {
      count = given <= ZEL_XDR_GIVEN_MAX && *array != nullptr ? given : -1;
    }
  }
  if (freeing(xdrs)) {
    if (*array == nullptr) return 1;
    if (pointer_slots && count > 0) {
      int64_t slots = static_cast<int64_t>(rows) * count;
      if (in_place) {
        // Element results are ignored while freeing, so one failure doesn't keep the array itself
        // from being released.
        run_elements(xdrs, *array, slots, stride, element);
      } else {
        optional_slots(xdrs, static_cast<void**>(*array), slots, size, element);
      }
    } else if (!pointer_slots) {
      // Elements that own memory (texts, lists) release it with the array.
      const int held = xar_count_checked(array);
      if (held > 0) run_elements(xdrs, *array, static_cast<int64_t>(rows) * held, stride, element);
    }
    // Checked once more because an array whose header isn't recognised must not be passed to
    // xar_free; it is left as it is and the call still succeeds.
    if (xar_count_checked(array) >= 0) xar_free(array);
    return 1;
  }
  if (!count_proc(xdrs, &count)) return 0;
  // For a count of 0, release 302009451 allocates an empty array, while 302009450 leaves *array as
  // the caller set it. A negative count allocates nothing for either.
  if (decoding(xdrs) && (count > 0 || (count == 0 && release > kEmptyArrayAbove))) {
    // All rows of one index form a single array element: 3 rows with a stride of 8 give elements
    // of 24 bytes. The sum is done in 64 bits and must fit 16 bits before it is narrowed for
    // xar_alloc.
    int64_t element_size = stride * rows;
    if (element_size > UINT16_MAX) return 0;
    if (array_bytes(count, element_size) < 0) return 0;
    *array = xar_alloc(count, static_cast<int>(element_size), 1);
    if (*array == nullptr) return 0;
  }
  if (count <= 0) return 1;
  // The rows are walked as one flat run, so 3 rows with a count of 5 move 15 slots.
  int64_t slots = static_cast<int64_t>(rows) * count;
  if (pointer_slots && !in_place) {
    return optional_slots(xdrs, static_cast<void**>(*array), slots, size, element) ? 1 : 0;
  }
  return run_elements(xdrs, *array, slots, stride, element) ? 1 : 0;
}

int xdr_dyn_array(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given) {
  return xdr_dyn_array_core(xdrs, array, 1, size, zel_xdr_int, element, given, 1, 0, 0);
}

int xdr_dyn_array2(XDR* xdrs, void** array, int rows, int size, zel_xdr_proc element,
                   int given) {
  return xdr_dyn_array_core(xdrs, array, rows, size, zel_xdr_int, element, given, 1, 0, 0);
}

// Runs without the release rule, so a decoded count of 0 leaves the pointer alone whatever the
// peer release is.
int xdr_dyn_array_plain(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given) {
  return xdr_dyn_array_core(xdrs, array, 1, size, zel_xdr_int, element, given, 0, 0, 0);
}

// size is that of the object behind each pointer, not of the slot.
int xdr_dyn_ptr_array(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given) {
  return xdr_dyn_array_core(xdrs, array, 1, size, zel_xdr_int, element, given, 1, 1, 0);
}

// slot_size is the width of the slot itself, and element receives the slot's address rather than
// what it points to.
int xdr_dyn_ref_array(XDR* xdrs, void** array, int slot_size, zel_xdr_proc element, int given) {
  return xdr_dyn_array_core(xdrs, array, 1, slot_size, zel_xdr_int, element, given, 1, 1, 1);
}

// ---- tagged and pointer arrays -----------------------------------------------------

namespace {

int tagged(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given, bool extend) {
  if (size <= 0 || size > UINT16_MAX) return 0;
  int count = 0;
  // Unlike the xdr_dyn_ forms, a null array travels as 0 here, so the receiver can't tell it from
  // an empty one.
  if (!decoding(xdrs)) count = tagged_count(*array, given);
  if (!xdr_int(xdrs, &count)) return 0;
  if (freeing(xdrs)) {
    // For an array without the header mark, header_count gives 0 but the checked count is
    // negative. The two differ and the array is left alone; a marked empty array gives 0 on both
    // sides and is released.
    if (*array == nullptr || header_count(*array) != xar_count_checked(array)) return 1;
    if (!extend) run_elements(xdrs, *array, xar_count(array), size, element);
    xar_free(array);
    return 1;
  }
  if (count <= 0) return 1;
  void* first = *array;
  if (decoding(xdrs)) {
    if (array_bytes(count, size) < 0) return 0;
    if (extend && *array != nullptr) {
      int old_size = 0;
      int old_count = 0;
      xar_params(array, &old_size, nullptr, &old_count, nullptr);
      // The existing elements must have the same width, and the total is limited as well as the
      // new part: 10 held and 5 arriving at size 8 are checked as 120 bytes. Widening old_count
      // first keeps the sum from overflowing an int.
      if (old_size != size || array_bytes(int64_t{old_count} + count, size) < 0) return 0;
      first = xar_extend(array, count);
    } else {
      *array = xar_alloc(count, size, 1);
      first = *array;
    }
    if (first == nullptr) return 0;
  }
  // When extending, first is what xar_extend returned, so only the count arriving elements are run
  // and not the whole array.
  return run_elements(xdrs, first, count, size, element) ? 1 : 0;
}

int pointer_array(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given,
                  bool own_reference) {
  int count = 0;
  if (!decoding(xdrs)) count = tagged_count(*array, given);
  // The free direction releases every slot the array holds: a count given
  // by the record may differ from the one the wire sized it with.
  if (freeing(xdrs)) count = header_count(*array);
  if (!xdr_int(xdrs, &count)) return 0;
  if (decoding(xdrs) && count > 0) {
    if (array_bytes(count, sizeof(void*)) < 0) return 0;
    *array = xar_alloc(count, sizeof(void*), 1);
    if (*array == nullptr) return 0;
  }
  // *array can be null here only with a count of 0 or less, and then the loop doesn't run.
  auto** slots = static_cast<void**>(*array);
  bool ok = true;
  for (int i = 0; ok && i < count; ++i) {
    ok = own_reference ? xdr_pointer_zeroed(xdrs, &slots[i], size, element) != 0
                       : xdr_pointer(xdrs, reinterpret_cast<char**>(&slots[i]),
                                     static_cast<u_int>(size),
                                     reinterpret_cast<xdrproc_t>(element)) != 0;
  }
  // Reached even when a slot failed, so the slot array is still released; ok carries the failure
  // to the caller.
  if (freeing(xdrs) && *array != nullptr && xar_count_checked(array) >= 0) xar_free(array);
  return ok ? 1 : 0;
}

}  // namespace

int xdr_tagged_array(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given) {
  return tagged(xdrs, array, size, element, given, false);
}

// Appends to whatever *array holds when decoding; with a null *array it allocates as
// xdr_tagged_array does.
int xdr_tagged_array_extend(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given) {
  return tagged(xdrs, array, size, element, given, true);
}

int xdr_ptr_array(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given) {
  return pointer_array(xdrs, array, size, element, given, false);
}

int xdr_ref_ptr_array(XDR* xdrs, void** array, int size, zel_xdr_proc element, int given) {
  return pointer_array(xdrs, array, size, element, given, true);
}

int xdr_growable_array(XDR* xdrs, void** har, int size, zel_xdr_proc element, int given) {
  if (size <= 0 || size > UINT16_MAX) return 0;
  int count = 0;
  if (!decoding(xdrs) && *har != nullptr) count = given < 0 ? har_count(har) : given;
  if (!xdr_int(xdrs, &count)) return 0;
  if (freeing(xdrs)) {
    if (*har == nullptr) return 1;
    // Releases as many elements as the array holds, regardless of a given count.
    for (int i = 0, n = har_count(har); i < n; ++i) {
      element(xdrs, har_access(har, i, nullptr, nullptr));
    }
    har_free(har);
    *har = nullptr;
    return 1;
  }
  if (count <= 0) return 1;
  if (encoding(xdrs)) {
    // A given count may be smaller than the array, but a larger one would read past its end. The
    // count has already travelled by the time this refuses.
    if (count > har_count(har)) return 0;
    for (int i = 0; i < count; ++i) {
      if (!element(xdrs, har_access(har, i, nullptr, nullptr))) return 0;
    }
    return 1;
  }
  *har = har_alloc(size, 1);
  if (*har == nullptr) return 0;
  // Grown one element at a time: memory follows the data that arrives.
  for (int i = 0; i < count; ++i) {
    har_append(har, 1, nullptr);
    // Growth is judged by the new count instead of the append's result: after the append for index
    // 3 the array must hold 4. On failure the partly filled array stays in *har.
    if (har_count(har) != i + 1) return 0;
    if (!element(xdrs, har_access(har, i, nullptr, nullptr))) return 0;
  }
  return 1;
}

// ---- optional objects ------------------------------------------------------------

int xdr_opt_ref_ex(XDR* xdrs, void** slot, int size, int in_place, zel_xdr_proc object) {
  if (slot == nullptr) return 0;
  if (freeing(xdrs)) {
    if (*slot == nullptr) return 1;
    // In-place objects receive the slot's address and manage the pointer themselves, so nothing is
    // freed here.
    if (in_place) return object(xdrs, slot);
    if (object != nullptr) object(xdrs, *slot);
    freemem_clear(slot);
    return 1;
  }
  bool_t present = encoding(xdrs) && *slot != nullptr;
  if (!xdr_bool(xdrs, &present)) return 0;
  if (!present) {
    if (decoding(xdrs)) *slot = nullptr;
    return 1;
  }
  if (in_place) return object(xdrs, slot);
  if (decoding(xdrs)) {
    if (size <= 0 || size > ZEL_XDR_ARRAY_MAX_BYTES) return 0;
    *slot = getmem(static_cast<size_t>(size));
    if (*slot == nullptr) return 0;
  }
  if (object != nullptr) return object(xdrs, *slot);
  // Without an object procedure the object travels as counted bytes. The pointer is already set,
  // so xdr_bytes fills that block instead of allocating, and size caps the length it accepts.
  char* bytes = static_cast<char*>(*slot);
  u_int length = static_cast<u_int>(size);
  return xdr_bytes(xdrs, &bytes, &length, static_cast<u_int>(size));
}

int xdr_opt_ref(XDR* xdrs, void** slot, int size, zel_xdr_proc object) {
  return xdr_opt_ref_ex(xdrs, slot, size, 0, object);
}

int xdr_ref2vector(XDR* xdrs, void** pointer, int count, int size, zel_xdr_proc element) {
  if (*pointer == nullptr) {
    if (freeing(xdrs)) return 1;
    if (decoding(xdrs)) {
      int64_t bytes = array_bytes(count, size);
      if (bytes < 0) return 0;
      *pointer = getmem_null(static_cast<size_t>(bytes > 0 ? bytes : 1));
      if (*pointer == nullptr) {
        stdio_redirect_fprintf(stderr, "xdr_ref2vector: out of memory\n");
        return 0;
      }
    } else if (count > 0) {
      // No presence flag travels in this form, so a null pointer can't be expressed once elements
      // are expected; xdr_opt_ref2vector sends the flag first.
      return 0;
    }
  }
  bool ok = run_elements(xdrs, *pointer, count, size, element);
  if (freeing(xdrs)) freemem_clear(pointer);
  return ok ? 1 : 0;
}

int xdr_opt_ref2vector(XDR* xdrs, void** pointer, int count, int size, zel_xdr_proc element) {
  bool_t present = !decoding(xdrs) && *pointer != nullptr;
  if (!xdr_bool(xdrs, &present)) return 0;
  if (!present) {
    if (decoding(xdrs)) *pointer = nullptr;
    return 1;
  }
  return xdr_ref2vector(xdrs, pointer, count, size, element);
}

int xdr_reference_zeroed(XDR* xdrs, void** pointer, int size, zel_xdr_proc object) {
  if (*pointer == nullptr) {
    if (freeing(xdrs)) return 1;
    // Only decoding can fill a null pointer; encoding one fails because the wire has no way to say
    // it is absent. xdr_pointer_zeroed handles that case with its flag.
    if (!decoding(xdrs) || size <= 0 || size > ZEL_XDR_ARRAY_MAX_BYTES) return 0;
    *pointer = getmem_null(static_cast<size_t>(size));
    if (*pointer == nullptr) {
      stdio_redirect_fprintf(stderr, "xdr_reference: out of memory\n");
      return 0;
    }
  }
  int ok = object(xdrs, *pointer);
  if (freeing(xdrs)) freemem_clear(pointer);
  return ok;
}

int xdr_pointer_zeroed(XDR* xdrs, void** pointer, int size, zel_xdr_proc object) {
  bool_t present = !decoding(xdrs) && *pointer != nullptr;
  if (!xdr_bool(xdrs, &present)) return 0;
  if (!present) {
    if (decoding(xdrs)) *pointer = nullptr;
    return 1;
  }
  return xdr_reference_zeroed(xdrs, pointer, size, object);
}

// Row routines of the older API's records that the interface table's
// notation cannot say, and the sequence forms the record interpreter runs
// for them: arrays with their own u_int count, elements counted by an int
// sent before them, and sentinel-terminated lists.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_older.h"

/// Where a sequence's elements live, and so how decode allocates and the
/// free direction releases them.
enum zel_run_style : int {
  ZEL_RUN_BLOCK = 0,            // one memory manager block
  ZEL_RUN_XAR1 = 1,             // extensible arrays of growth step 1, 5, 10
  ZEL_RUN_XAR5 = 5,
  ZEL_RUN_XAR10 = 10,
  ZEL_RUN_STRLIST = 100,        // extensible array (step 5) of wide strings
  ZEL_RUN_SENTINEL_M1 = 101,    // block; ends at the element whose first word is -1
  ZEL_RUN_SENTINEL_EMPTY = 102, // block; ends at the first empty wide text
  ZEL_RUN_CALLOC = 103,         // the C library, as xdr_array allocates
};

/// Elements a sentinel list may hold, its terminator included.
constexpr int ZEL_SENTINEL_MAX = 1000;

/// xdr_array of the older records: u_int count, then the elements. A count
/// above maximum (-1: none) fails in both directions; every count is
/// bounded by the arrays' byte limit before it sizes an allocation.
int xdr_older_array(XDR* xdrs, void** array, uint32_t* count, int maximum, int size,
                    zel_xdr_proc element, int style);
/// count elements with no count of their own (it travelled before as an int
/// field). count <= 0: nothing, the storage stays as given. Decoding into an
/// extensible array the record already holds resizes it.
int xdr_older_run(XDR* xdrs, void** storage, int count, int size, zel_xdr_proc element,
                  int style);
/// The count of a sentinel list: the sender counts the elements of storage
/// up to its terminator and sends that count plus one (the terminator
/// travels too); the receiver reads it.
int xdr_older_sentinel_count(XDR* xdrs, int32_t* count, const void* storage, int size,
                             int style);

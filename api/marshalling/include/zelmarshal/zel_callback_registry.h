// The client's callback registries: a function of the application (with its
// data) is registered and the peer is sent the entry's index instead, which
// it sends back with every callback. Two tables: the persistent one, whose
// entries live as long as the process, and the counted one, whose entries
// carry a use count and are reused once released. Main thread only.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"

/// One registration: the use count (counted table only), the function, the
/// argument and result routines with their sizes (xdr_void and 0 in every
/// registration), the user data and five further data words.
struct callback_registry_entry {
  int32_t use_count;
  void* function;
  zel_xdr_proc argument_routine;
  int32_t argument_size;
  zel_xdr_proc result_routine;
  int32_t result_size;
  void* user_data;
  intptr_t more_data[5];
};

/// An entry of the function and data (xdr_void routines, the rest 0).
callback_registry_entry callback_registry_make(void* function, void* user_data);

/// Persistent registration: the index of the first stored entry equal to
/// this one in every field, use count included, or of the entry appended.
int callback_registry_index(const callback_registry_entry* entry);
/// Counted registration: sets the caller's use count to 1; one use more of
/// the first slot equal in every field but the use count, else the first
/// free slot or a new one takes the entry. Its index.
int callback_registry_add_ref(callback_registry_entry* entry);
/// The function of a counted slot (a free slot keeps its old one); null
/// for an index outside the table.
void* callback_registry_function(int index);
/// One use less of a counted slot; -1 and indices outside do nothing.
void callback_registry_release(int index);
/// The use count of a counted slot, -1 outside the table.
int callback_registry_use_count(int index);
/// The counted slot of an index (a free slot keeps its old contents), null
/// outside the table.
const callback_registry_entry* callback_registry_counted(int index);
/// The persistent entry of an index, null outside the table.
const callback_registry_entry* callback_registry_persistent(int index);

/// A stub's per-call registration of fn with data in the counted table:
/// its index through index_out, or -1 (nothing registered) for a null fn.
void register_call_callback(void* fn, int* index_out, void* data);

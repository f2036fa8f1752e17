// Generic containers and algorithms of the core services: bucket hash tables
// with string, integer or byte keys, binary search with an insertion point,
// sorted integer arrays, a red-black tree over caller records with a pooled
// node store, in-place reordering of record arrays and small operations over
// extensible arrays (rtlcore/xar.h).
//
// All are plain functions over plain records with comparison functions
// passed as pointers. None of them locks: callers serialise access.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plat/types.h"

// ---- Hash tables ------------------------------------------------------------

/// Key kinds.
constexpr int HTAB_KEY_WSTRING = 0;  // wide string, terminated, shorter than the key area
constexpr int HTAB_KEY_STRING = 1;   // native narrow string, likewise
constexpr int HTAB_KEY_INT = 2;      // 32-bit int
constexpr int HTAB_KEY_FLOAT = 3;    // 32-bit float
constexpr int HTAB_KEY_BYTES = 4;    // the key size's bytes

/// Operations of htab_access.
constexpr int HTAB_FIND = 0;
constexpr int HTAB_FIND_OR_ADD = 1;
constexpr int HTAB_ADD = 2;  // without searching first
constexpr int HTAB_REMOVE = 3;

/// Table flags: fold string keys to upper case before hashing, comparing and
/// storing (folded keys are at most 259 characters).
constexpr int HTAB_FOLD_CASE = 0x1;

/// One bucket: its entry count and an extensible array of entries.
struct htab_bucket {
  uint32_t count;
  void* entries;
};

/// Entry allocator: adds (remove 0) a zeroed entry at the end of the bucket
/// and gives its address, or removes (remove 1) the entry at position and
/// gives a non-null value; null when it cannot.
using htab_entry_alloc_fn = void* (*)(int entry_size, htab_bucket* bucket, int remove,
                                      int position);

/// An entry is the key area followed by the data area (not padded: choose a
/// key length that keeps the data aligned, or copy the data in and out).
struct htab_table {
  int bucket_count;
  htab_entry_alloc_fn allocator;
  int key_size;    // bytes of the key area
  int entry_size;  // data size + key size
  htab_bucket* buckets;
  int return_entries;  // lookups give the entry (its key area), else the data area
  int flags;
};

/// A new table, or null for bad arguments (no buckets, a key length below 1
/// for string and byte keys, an entry of more than 65,535 bytes) or no
/// memory. key_length counts characters for string keys (the terminator
/// included) and bytes for byte keys; int and float keys ignore it.
htab_table* htab_create(int data_size, int bucket_count, int key_kind,
                        htab_entry_alloc_fn allocator, int key_length, int return_entries,
                        int flags);
/// Finds, adds or removes the entry of key. Gives the entry or its data area
/// (new entries are zeroed except for the key), null when not found (find,
/// remove), for bad arguments (a string key that does not fit the key area)
/// or when no entry can be added; remove gives a non-null value when the
/// entry was removed. An entry's address stays valid until the next add or
/// remove in its bucket.
void* htab_access(htab_table* table, const void* key, int key_kind, int operation);
/// Frees every bucket array and the table, for tables with the built-in
/// entry allocator (the system's tables live as long as the process; this is
/// for short-lived ones).
void htab_destroy(htab_table* table);
/// The built-in entry allocator.
void* htab_default_entry_alloc(int entry_size, htab_bucket* bucket, int remove, int position);

// ---- Binary search ----------------------------------------------------------

/// Comparison of the wanted value with an element: negative, zero, positive.
using bsearch_compare_fn = int (*)(const void* wanted, const void* element);

/// Searches count elements of element_size bytes. 1 when an element compares
/// equal (position = its index), else 0 (position = where wanted would be
/// inserted). position may be null.
int bin_search(int count, bsearch_compare_fn compare, const void* wanted, const void* array,
               int element_size, int* position);
/// The same over an array of pointers; the comparison gets the pointers.
int ptr_bin_search(int count, bsearch_compare_fn compare, const void* wanted,
                   void* const* array, int* position);
/// Index of an equal element of a pointer array, or -1.
int ptr_bsearch_index(int count, bsearch_compare_fn compare, const void* wanted,
                      void* const* array);

// ---- Integer arrays ---------------------------------------------------------

/// Index of value in count sorted ints, or -1.
int int_bsearch(int count, const int* ints, int value);
/// Sorts count ints in place, increasing (Shell sort, gaps halving).
void int_shell_sort(int* ints, int count);
/// Index of the first element equal to value in an extensible int array, or -1.
int int_xar_find(int value, const int* array);
/// Sorted extensible int arrays (increasing, no duplicates; element size 4,
/// growth step 2), taken by the address of the array pointer.
/// Creates the array when null; inserts value unless present. 1 when it was
/// present, 0 when inserted (also 0, with nothing inserted, when out of memory).
int xar_sorted_int_insert(int** array, int value);
/// 1 when value was present (and is removed), else 0.
int xar_sorted_int_remove(int** array, int value);
/// 1 when value is present.
int xar_sorted_int_contains(const int* array, int value);
/// Unsigned order; inserts unless present and gives value's position, or -1
/// when the array cannot grow.
int xar_sorted_uint_insert(unsigned** array, unsigned value);

// ---- Node store -------------------------------------------------------------

/// One block of slots; a freed slot holds the index of the next free slot.
struct pool_slot_block {
  int capacity;
  int used;  // slots ever handed out from this block
  void* memory;
  int free_head;  // -1 when the free list is empty
};

/// Blocks of fixed-size slots (an extensible array of pool_slot_block).
struct pool_slot_store {
  pool_slot_block* blocks;
  int first_capacity;  // slots of the first block
  int freed;           // slots were freed since the last allocation from a free list
};

/// A slot of slot_size bytes (at least 4), zeroed; blocks double in capacity
/// up to max_capacity. Null when no memory.
void* pool_slot_alloc(pool_slot_store* store, int max_capacity, int slot_size);
/// 1, or 0 when the address is not a used slot of the store.
int pool_slot_free(pool_slot_store* store, void* slot, int slot_size);
/// Frees every block.
void pool_slot_release(pool_slot_store* store);

// ---- Red-black tree ---------------------------------------------------------

struct rbt_node {
  rbt_node* parent;
  rbt_node* left;
  rbt_node* right;
  void* data;
  int colour;  // 0 red, 1 black
};

struct rbt_tree {
  rbt_node* root;
  pool_slot_store store;
};

/// Node slots per block at most.
constexpr int RBT_MAX_BLOCK = 6553;

/// find: (key, node data); insert: (node data, new data).
using rbt_compare_fn = int (*)(const void* a, const void* b);
using rbt_print_fn = void (*)(void* data);

/// A new empty tree whose first block holds first_block_slots nodes; null
/// when no memory.
rbt_tree* rbt_create(int first_block_slots);
/// The node whose data compares equal to key, or null.
rbt_node* rbt_find(const rbt_tree* tree, const void* key, rbt_compare_fn compare);
/// Inserts data; the new node, or null when an equal node exists (nothing
/// is inserted) or no memory.
rbt_node* rbt_insert(rbt_tree* tree, void* data, rbt_compare_fn compare);
/// Removes node. A node with two children takes its in-order successor's
/// data and the successor's node is released instead: other node pointers
/// into the tree may then hold different data or be gone.
void rbt_delete(rbt_tree* tree, rbt_node* node);
/// In-order successor of node, or the first node when node is null; null at the end.
rbt_node* rbt_next(const rbt_tree* tree, const rbt_node* node);
/// Prints the subtree, right first, one node a line: "%*s [%c] " (three
/// blanks per depth, 'B' or 'R'), the data through print, "\n".
void rbt_dump(rbt_print_fn print, const rbt_node* node, int depth);
/// Releases the node store and the tree record (not the data).
void rbt_destroy(rbt_tree* tree);

// ---- Arrays of records ------------------------------------------------------

using order_compare_fn = int (*)(const void* a, const void* b);

/// Sorts count records of record_size bytes in place by compare (given the
/// records' addresses). A negative count or a size below 1 prints
/// "invalid input" under "ORDER_ARRAY" and moves nothing.
void ORDER_ARRAY(void* records, int count, order_compare_fn compare, int record_size);

// ---- Extensible arrays ------------------------------------------------------

/// A new extensible array with the same count and bytes as *array (null for
/// a null array), also stored in *copy when copy is given.
void* xar_dup(const void* array, int element_size, int growth, void* copy);
/// Frees every element (freemem) of an array of pointers, then the array.
void xar_ptr_free_all(void* array);
/// Calls release with the address of every non-null element, then empties
/// the array (its storage kept).
void xar_ptr_release(void* array, void (*release)(void* element_address));
/// The same, then frees the array.
void xar_ptr_release_free(void* array, void (*release)(void* element_address));
/// Frees the array's old strings and fills it with copies of argc native
/// strings (a null string stays null); creates the array when null. 0, or
/// BTK_E_NO_MEMORY with the array emptied.
int xar_str_fill(char*** array, int argc, const char* const* argv);

/// Copies possibly overlapping bytes; gives destination.
void* mem_move(void* destination, const void* source, size_t bytes);

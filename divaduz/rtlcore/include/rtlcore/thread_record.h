// Run-time thread records: every thread that uses the base toolkit has one,
// reached through the one thread-local slot that all modules of the process
// share. It carries the thread's identity for the toolkit and, per module, a
// block of per-thread data holding that module's thread-exit handlers. A
// thread may lend its block of a module to another thread for a while
// (substitution): the thread pool runs a task in the data of the thread that
// queued it.
//
// Records, blocks and tables come from the private-heap allocator.
#pragma once

#include <cstdint>

#include "plat/types.h"

struct btk_libs_ctx;

/// An exit handler and its argument.
struct btk_handler {
  void (*handler)(void* arg);
  void* arg;
};

/// A module's handlers, run last to first.
struct btk_handler_stack {
  int count;
  int capacity;
  btk_handler* items;
};

/// One entry of a handler list: the base address of the module that
/// registered the handlers, and their stack.
struct btk_handler_entry {
  void* owner;
  btk_handler_stack* stack;
};

/// Vectors {count, capacity, entries}; capacity grows to the next multiple
/// of 8 that holds the request, new entries cleared.
struct btk_entryvec {
  int count;
  int capacity;
  btk_handler_entry* entries;
};
struct btk_ptrvec {
  int count;
  int capacity;
  void** entries;
};

/// Per-module tables of a record: one entry per module slot index.
struct btk_block_table {
  int count;
  void** entries;
};

struct btk_thread_blk;
using btk_block_cleanup = void (*)(btk_thread_blk* block);

/// A module's block of per-thread data (btk_thread_block() answers the
/// calling thread's block of the calling module).
struct btk_thread_blk {
  void* reserved[2];
  btk_libs_ctx* ctx;
  void* layer[4];  // for other layers, cleared here
  btk_entryvec handlers;
  btk_block_cleanup cleanup;  // called when the list is emptied or cleaned, then cleared
  int table_capacity;         // 4
  uint64_t* table;            // 4 entries for other layers, cleared
};

/// A saved-table entry of a substitution that replaced an empty entry.
inline void* const BTK_BLOCK_NONE = reinterpret_cast<void*>(~uintptr_t{0});

/// A thread's run-time record (btk_thread_record() answers the calling
/// thread's).
struct btk_thread_rec {
  void* reserved;
  btk_thread_rec* self;
  btk_libs_ctx* ctx;  // the context of the module that created the record
  void* layer[4];     // for other layers, cleared here
  btk_thread_rec* parent;
  btk_entryvec main_list;  // thread-exit handlers of the root module without the per-module flag
  btk_block_table blocks;  // current block per module slot index
  btk_block_table saved;   // 0 no substitution, BTK_BLOCK_NONE one that replaced an empty entry
  // For other layers (the thread library, the record-and-replay sandbox):
  int one;  // starts at 1: the thread library's asynchronous-call switch
  int sandbox_level;
  uint64_t wide;  // starts at 0: the thread library's held-back delivery
  uint32_t sequence[2];
  btk_handler thread_handler;
  const char* name;  // "0" until the thread library names the thread
  void* layer2[4];
};

/// A new record as the calling thread's slot value (null, and a null slot
/// value, when memory is out).
btk_thread_rec* btk_thread_record_create(btk_thread_rec* parent);
/// The calling thread's record, or null.
btk_thread_rec* btk_thread_record();
/// The calling thread's current block for the calling module, or null.
btk_thread_blk* btk_thread_block();
/// The block at the calling module's index; with own during a substitution,
/// the thread's own block kept aside (created when there was none).
btk_thread_blk* btk_thread_block_get(btk_thread_rec* record, bool own);
/// Makes block current at the index (-1: the calling module's).
btk_thread_blk* btk_thread_block_substitute(btk_thread_rec* record, btk_thread_blk* block, int index);
/// Ends a substitution; the block that was current, or null.
btk_thread_blk* btk_thread_block_restore(btk_thread_rec* record, int index);
/// Ends any substitution, then cleans and frees the current block.
void btk_thread_block_drop(btk_thread_rec* record, int index);
/// Runs the block's handler list last to first and empties it.
void btk_thread_block_clean(btk_thread_blk* block);
/// Releases every block (running the handlers of modules still loaded);
/// keep_table keeps the tables for the record's next use.
void btk_thread_record_cleanup(btk_thread_rec* record, bool keep_table);
/// Cleans up, runs the main list's handlers and frees the record. Null is ignored.
void btk_thread_record_destroy(btk_thread_rec* record);

/// Runs and removes the last entry of that owner; an emptied list calls the
/// block's clean-up callback.
void btk_thread_list_drop_owner(btk_thread_blk* block, void* owner);
/// Pushes {handler, argument} on the owner's stack; 0 or -1.
int btk_thread_list_push(btk_entryvec* list, void* owner, void (*handler)(void*), void* arg);
btk_handler_stack* btk_thread_list_find(btk_entryvec* list, void* owner);

bool btk_ptrvec_reserve(btk_ptrvec* vector, int count);
bool btk_entryvec_reserve(btk_entryvec* vector, int count);
/// Inserts at the index, moving later elements up (an index beyond the
/// count first extends it).
bool btk_ptrvec_insert(btk_ptrvec* vector, int index, void* pointer);
/// Binary search; compare(element, key) is negative when the key lies above
/// the element. The index is the match or the insertion point.
bool btk_ptrvec_search(const btk_ptrvec* vector, const void* key, int (*compare)(const void* element, const void* key),
                       int* index);

/// The thread-local slot that holds each thread's record. Without an index
/// it allocates one and owns it; with one it uses it and owns it as told.
class btkTlsSlot {
 public:
  btkTlsSlot();
  btkTlsSlot(DWORD index, bool owned);
  ~btkTlsSlot();
  btkTlsSlot(const btkTlsSlot&) = delete;
  btkTlsSlot& operator=(const btkTlsSlot&) = delete;

  /// From the private heap; null when memory is out.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  DWORD index() const { return index_; }
  bool owned() const { return owned_ != 0; }
  void set_owned(bool owned) { owned_ = owned ? 1 : 0; }

 private:
  unsigned char owned_;
  DWORD index_;
};

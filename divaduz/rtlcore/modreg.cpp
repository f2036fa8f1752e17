// The module registry (module records and notification callbacks by key and
// name), the deferred commands of a running dispatch, and the module and
// thread exit handlers.
//
// A key (1 to 16,382) selects a block (bits 8-13) and an entry (bits 0-7)
// of two block tables in the root library context. An identifier is the
// entry's sequence counter (0x8000 more per registration), the local bit
// 0x4000 and the key. Everything runs under the run-time mutex; while a
// dispatch runs (the root's dispatch bit) registrations and removals are
// queued and carried out, in order, when it ends.
#include <cstring>
#include <new>

#include "modreg_internal.h"
#include "plat/module.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "rtlcore_internal.h"

namespace {

// A record's flags word holds the high bits of its identifier together with two state bits. The
// state bits overlap the key's bits, which works because records store only the part under kIdHigh
// and the key is supplied separately.
constexpr uint32_t kLocal = 0x4000;
constexpr uint32_t kActive = 0x2000;
constexpr uint32_t kRemoving = 0x1000;
constexpr uint32_t kIdHigh = 0xFFFFC000u;  // sequence bits and the local bit
constexpr uint32_t kSeqStep = 0x8000;
constexpr int kEntriesPerBlock = 256;
constexpr int kBlockGrowth = 8;

// Returns null when the heap is out of memory; the records, tables and blocks built on it rely on
// starting as zeros.
void* pvt_zalloc(size_t size) {
  void* p = btk_pvtheap_alloc(size);
  if (p != nullptr) std::memset(p, 0, size);
  return p;
}

char* pvt_strdup(const char* s) {
  if (s == nullptr) return nullptr;
  size_t n = std::strlen(s) + 1;
  auto* p = static_cast<char*>(btk_pvtheap_alloc(n));
  if (p != nullptr) std::memcpy(p, s, n);
  return p;
}

}  // namespace

// ---- records ----------------------------------------------------------------
// Each class has one virtual operation, its deleting destructor, which
// returns the record to the private heap.

class btkDlmNtfInfo {
 public:
  virtual ~btkDlmNtfInfo() { btk_pvtheap_free(name); }
  // Being noexcept, this operator may return null, and the new expression then yields null without
  // running the constructor. That is why callers test the result of new.
  static void* operator new(size_t size) noexcept { return pvt_zalloc(size); }
  static void operator delete(void* p) { btk_pvtheap_free(p); }

  uint32_t flags = 0;
  btkDlmNtfInfo* next = nullptr;
  // The registering context, not the root; scope_allows compares it for local records.
  btk_libs_ctx* ctx = nullptr;
  void* module = nullptr;
  char* name = nullptr;
  void* data = nullptr;
  // Kept with the record only; call passes the name, module and data to callbacks, but not this.
  void* extra = nullptr;
};

class btkDlmNtfCbInfo {
 public:
  virtual ~btkDlmNtfCbInfo() {
    // The user data is released with the record, and only when both the data and a free function
    // were given.
    if (free_fn != nullptr && user != nullptr) free_fn(user);
    btk_pvtheap_free(filter);
  }
  static void* operator new(size_t size) noexcept { return pvt_zalloc(size); }
  static void operator delete(void* p) { btk_pvtheap_free(p); }

  uint32_t flags = 0;
  // Arrivals walk the list through prev and departures through next, so both links must be kept
  // right.
  btkDlmNtfCbInfo* prev = nullptr;  // newer
  btkDlmNtfCbInfo* next = nullptr;  // older
  btk_libs_ctx* ctx = nullptr;
  btk_dlm_callback callback = nullptr;
  void* user = nullptr;
  char* filter = nullptr;
  btk_dlm_free_fn free_fn = nullptr;
};

class btkDlmNtfCmd {
 public:
  enum Type { kDeliver, kRemoveCallback, kAnnounce, kRemoveModule };
  virtual ~btkDlmNtfCmd() = default;
  static void* operator new(size_t size) noexcept { return pvt_zalloc(size); }
  static void operator delete(void* p) { btk_pvtheap_free(p); }

  int type = kDeliver;
  btkDlmNtfCmd* next = nullptr;
  int key = 0;
  // A btkDlmNtfInfo or a btkDlmNtfCbInfo, depending on the type. Deleting the command leaves the
  // record alone; it stays linked in its key's list until a removal command runs.
  void* record = nullptr;
};

namespace {

struct module_entry {
  // The counter belongs to the key and is not reset when records go, so an identifier does not
  // return until the counter wraps.
  uint32_t seq;
  btkDlmNtfInfo* list;  // newest first
};

struct callback_entry {
  uint32_t seq;
  btkDlmNtfCbInfo* newest;
  btkDlmNtfCbInfo* oldest;
};

struct block_table {
  int count;
  // One pointer per block, null until a key of that block is first registered.
  void** blocks;
};

class run_time_lock {
 public:
  // Callbacks run with this lock held, and one_shot_callback unregisters itself from inside one,
  // so rtl_lock has to let the owning thread enter again.
  run_time_lock() { rtl_lock(); }
  ~run_time_lock() { rtl_unlock(); }
  run_time_lock(const run_time_lock&) = delete;
  run_time_lock& operator=(const run_time_lock&) = delete;
};

void set_status(int* status, int value) {
  if (status != nullptr) *status = value;
}

bool key_valid(int key) { return key >= 1 && key <= BTK_DLM_KEY_MAX; }

bool id_valid(int id) {
  uint32_t u = static_cast<uint32_t>(id);
  uint32_t key = u & 0x3FFF;
  // The last test rejects -1, the failure value of the registration calls, along with other values
  // that next_id does not produce.
  return key != 0 && key != 0x3FFF && u < kIdHigh;
}

// Tables, queue and dispatch bit are shared through the root; a context without a root pointer is
// its own root.
btk_libs_ctx* root_of(btk_libs_ctx* ctx) { return ctx->root != nullptr ? ctx->root : ctx; }

// The entry of a key in a table, creating table growth and the block when
// asked; null when it does not exist or memory is out.
template <typename Entry>
Entry* entry_of(void** table_word, int key, bool create) {
  auto* t = static_cast<block_table*>(*table_word);
  // Key 0x1234 selects block 0x12 (18) and entry 0x34 (52).
  int block = (key >> 8) & 0x3F;
  if (t == nullptr) {
    if (!create) return nullptr;
    t = static_cast<block_table*>(pvt_zalloc(sizeof(block_table)));
    if (t == nullptr) return nullptr;
    *table_word = t;
  }
  if (block >= t->count) {
    if (!create) return nullptr;
    // Rounds up to a multiple of 8 that includes the block: block 18 gives (18 / 8 + 1) * 8 = 24
    // pointers.
    int count = (block / kBlockGrowth + 1) * kBlockGrowth;
    auto* grown = static_cast<void**>(btk_pvtheap_realloc(t->blocks, sizeof(void*) * static_cast<size_t>(count)));
    // The table still has its old pointers and count here, so a failed growth leaves existing
    // entries reachable.
    if (grown == nullptr) return nullptr;
    std::memset(grown + t->count, 0, sizeof(void*) * static_cast<size_t>(count - t->count));
    t->blocks = grown;
    t->count = count;
  }
  if (t->blocks[block] == nullptr) {
    if (!create) return nullptr;
    // Blocks are allocated apart from the pointer array and do not move when it grows. Entry
    // pointers held during a dispatch therefore stay valid even if a callback registers under a
    // new key.
    t->blocks[block] = pvt_zalloc(sizeof(Entry) * kEntriesPerBlock);
    if (t->blocks[block] == nullptr) return nullptr;
  }
  return &static_cast<Entry*>(t->blocks[block])[key & 0xFF];
}

uint32_t next_id(uint32_t* seq, int key, bool local) {
  *seq += kSeqStep;
  // With the local bit, 0xFFFF8000 would give 0xFFFFC000 plus the key, which id_valid refuses. The
  // first identifiers of key 5 are 0x8005 when global and 0xC005 when local.
  if (local && *seq == 0xFFFF8000u) *seq = 0;  // keeps every identifier below 0xFFFFC000
  return *seq | (local ? kLocal : 0) | static_cast<uint32_t>(key);
}

// Records of the same context always see each other; across contexts, neither may be local.
bool scope_allows(btk_libs_ctx* a_ctx, uint32_t a_flags, btk_libs_ctx* b_ctx, uint32_t b_flags) {
  return a_ctx == b_ctx || (!(a_flags & kLocal) && !(b_flags & kLocal));
}

// Without a filter every name matches, otherwise the comparison is exact and case-sensitive.
bool filter_allows(const btkDlmNtfCbInfo* cb, const char* name) {
  return cb->filter == nullptr || (name != nullptr && std::strcmp(cb->filter, name) == 0);
}

// A record is linked before it becomes active and stays linked while its removal is queued; walks
// must skip it in both states.
bool live(uint32_t flags) { return (flags & kActive) && !(flags & kRemoving); }

int id_of(uint32_t flags, int key) { return static_cast<int>((flags & kIdHigh) | static_cast<uint32_t>(key)); }

void call(btkDlmNtfCbInfo* cb, int key, btkDlmNtfInfo* m, int event) {
  try {
    // The callback receives its own identifier and can unregister itself with it.
    cb->callback(id_of(cb->flags, key), key, m->name, m->module, m->data, cb->user, event);
  } catch (...) {
    // A callback's failure is its own; the dispatch goes on.
  }
}

void notify_arrival(callback_entry* ce, int key, btkDlmNtfInfo* m) {
  if (ce == nullptr) return;
  // Oldest first. A callback registered during the walk is linked at the newest end but is not
  // active, so it is passed over; removals are queued, so the current record's links remain
  // usable.
  for (btkDlmNtfCbInfo* cb = ce->oldest; cb != nullptr; cb = cb->prev)
    if (live(cb->flags) && scope_allows(cb->ctx, cb->flags, m->ctx, m->flags) && filter_allows(cb, m->name))
      call(cb, key, m, BTK_DLM_ARRIVAL);
}

void notify_departure(callback_entry* ce, int key, btkDlmNtfInfo* m) {
  if (ce == nullptr) return;
  // Newest first, the reverse of arrivals. The module itself is not tested with live, because a
  // queued removal has already marked it as going.
  for (btkDlmNtfCbInfo* cb = ce->newest; cb != nullptr; cb = cb->next)
    if (live(cb->flags) && scope_allows(cb->ctx, cb->flags, m->ctx, m->flags) && filter_allows(cb, m->name))
      call(cb, key, m, BTK_DLM_DEPARTURE);
}

void deliver_existing(module_entry* me, int key, btkDlmNtfCbInfo* cb) {
  if (me == nullptr) return;
  // The removing mark is tested before each module, so a callback that unregisters itself gets no
  // further modules.
  for (btkDlmNtfInfo* m = me->list; m != nullptr && !(cb->flags & kRemoving); m = m->next)
    if (live(m->flags) && scope_allows(cb->ctx, cb->flags, m->ctx, m->flags) && filter_allows(cb, m->name))
      call(cb, key, m, BTK_DLM_ARRIVAL);
}

void unlink_module(module_entry* me, btkDlmNtfInfo* m) {
  // Walking the address of each link handles the head and later records alike; a record that is
  // not in the list changes nothing.
  for (btkDlmNtfInfo** p = &me->list; *p != nullptr; p = &(*p)->next) {
    if (*p == m) {
      *p = m->next;
      return;
    }
  }
}

void unlink_callback(callback_entry* ce, btkDlmNtfCbInfo* cb) {
  if (cb->prev != nullptr) cb->prev->next = cb->next;
  else ce->newest = cb->next;
  if (cb->next != nullptr) cb->next->prev = cb->prev;
  else ce->oldest = cb->prev;
}

// On false nothing was queued, and the caller has to undo its own step.
bool enqueue(btk_libs_ctx* root, int type, int key, void* record) {
  auto* cmd = new btkDlmNtfCmd;
  if (cmd == nullptr) return false;
  cmd->type = type;
  cmd->key = key;
  cmd->record = record;
  auto* tail = static_cast<btkDlmNtfCmd*>(root->dlm_cmd_tail);
  if (tail != nullptr) tail->next = cmd;
  else root->dlm_cmd_head = cmd;
  root->dlm_cmd_tail = cmd;
  return true;
}

void remove_module_now(btk_libs_ctx* root, int key, btkDlmNtfInfo* m) {
  module_entry* me = entry_of<module_entry>(&root->dlm_modules, key, false);
  // Unlinking comes before the notifications, so callbacks run with the module already out of the
  // list, while its name and data stay valid until the delete.
  if (me != nullptr) unlink_module(me, m);
  // A module removed before its queued announcement ran was never active, so no departure is sent
  // for an arrival nobody saw.
  if (m->flags & kActive) notify_departure(entry_of<callback_entry>(&root->dlm_callbacks, key, false), key, m);
  delete m;
}

void remove_callback_now(btk_libs_ctx* root, int key, btkDlmNtfCbInfo* cb) {
  callback_entry* ce = entry_of<callback_entry>(&root->dlm_callbacks, key, false);
  if (ce != nullptr) unlink_callback(ce, cb);
  // The delete also runs the free function of the user data.
  delete cb;
}

// Runs the queued commands in order; commands queued meanwhile run in the
// same pass.
void run_commands(btk_libs_ctx* root) {
  while (auto* cmd = static_cast<btkDlmNtfCmd*>(root->dlm_cmd_head)) {
    // The command leaves the queue before it runs, so callbacks can append to a consistent head
    // and tail.
    root->dlm_cmd_head = cmd->next;
    if (root->dlm_cmd_head == nullptr) root->dlm_cmd_tail = nullptr;
    switch (cmd->type) {
      case btkDlmNtfCmd::kDeliver: {
        auto* cb = static_cast<btkDlmNtfCbInfo*>(cmd->record);
        if (!(cb->flags & kRemoving)) {
          // Activation at this point in the queue gives one arrival per pair. If the callback was
          // queued before a module, the module is still inactive now and its later announcement
          // reaches the callback; if the module came first, its announcement skipped the callback
          // and this delivery finds it.
          cb->flags |= kActive;
          deliver_existing(entry_of<module_entry>(&root->dlm_modules, cmd->key, false), cmd->key, cb);
        }
        break;
      }
      case btkDlmNtfCmd::kRemoveCallback:
        remove_callback_now(root, cmd->key, static_cast<btkDlmNtfCbInfo*>(cmd->record));
        break;
      case btkDlmNtfCmd::kAnnounce: {
        auto* m = static_cast<btkDlmNtfInfo*>(cmd->record);
        // A removal queued behind this announcement has marked the module already; it stays
        // inactive and the later command deletes it.
        if (!(m->flags & kRemoving)) {
          m->flags |= kActive;
          notify_arrival(entry_of<callback_entry>(&root->dlm_callbacks, cmd->key, false), cmd->key, m);
        }
        break;
      }
      case btkDlmNtfCmd::kRemoveModule:
        remove_module_now(root, cmd->key, static_cast<btkDlmNtfInfo*>(cmd->record));
        break;
    }
    delete cmd;
  }
}

bool dispatching(btk_libs_ctx* root) { return (root->flags & BTK_CTX_DISPATCHING) != 0; }
void dispatch_begin(btk_libs_ctx* root) { root->flags |= BTK_CTX_DISPATCHING; }
void dispatch_end(btk_libs_ctx* root) {
  // The dispatch bit stays set while the queue runs, so requests from those callbacks are appended
  // too instead of changing the lists under a walk.
  run_commands(root);
  root->flags &= ~BTK_CTX_DISPATCHING;
}

// Removes the module or callback record of an identifier from the list of
// its key (head: the entry's first record): at once through remove_now, or,
// while a dispatch runs, marked and queued as the command.
template <typename Entry, typename Record, typename Remove>
int unregister_record(int id, void* btk_libs_ctx::*table, Record* Entry::*head, int command, Remove remove_now) {
  if (!id_valid(id)) return BTK_E_INVALID_ARG;
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  if (ctx == nullptr) return BTK_E_INTERNAL_ERROR;
  run_time_lock lock;
  btk_libs_ctx* root = root_of(ctx);
  // The key picks the entry; the sequence and local bits then tell apart the records registered
  // under it.
  int key = id & 0x3FFF;
  Entry* entry = entry_of<Entry>(&(root->*table), key, false);
  Record* r = entry != nullptr ? entry->*head : nullptr;
  while (r != nullptr && (r->flags & kIdHigh) != (static_cast<uint32_t>(id) & kIdHigh)) r = r->next;
  // A record already marked counts as not found, which keeps a second removal command for the same
  // record out of the queue.
  if (r == nullptr || (r->flags & kRemoving)) return BTK_E_NOT_FOUND;
  if (dispatching(root)) {
    // Queued before it is marked: if memory runs out, the record stays registered and live.
    if (!enqueue(root, command, key, r)) return BTK_E_NO_MEMORY;
    r->flags |= kRemoving;
    return BTK_E_OK;
  }
  remove_now(root, key, r);
  return BTK_E_OK;
}

// ---- one-shot notifications -------------------------------------------------

struct one_shot {
  btk_dlm_notify_fn function;
  void* user;
  btk_dlm_free_fn free_fn;
  int event;
  bool fired;
};

void one_shot_release(void* p) { btk_pvtheap_free(p); }

void one_shot_callback(int id, int, const char* name, void* module, void* data, void* user, int event) {
  auto* o = static_cast<one_shot*>(user);
  // The callback sees both arrivals and departures and reacts only to its own event. The fired
  // flag holds it to one call even if the removal could not be queued.
  if (o->fired || event != o->event) return;
  o->fired = true;
  // Removal is deferred by the running dispatch, so o stays valid below.
  btk_dlm_ntf_unregister(id);
  o->function(name, module, data, o->user);
  // The caller's free function runs here, after the notification has used the data.
  if (o->free_fn != nullptr && o->user != nullptr) o->free_fn(o->user);
}

int one_shot_register(const char* name, btk_dlm_notify_fn function, void* user, btk_dlm_free_fn free_fn,
                      int event, int* status) {
  if (name == nullptr || *name == 0 || function == nullptr) {
    set_status(status, BTK_E_INVALID_ARG);
    return -1;
  }
  auto* o = static_cast<one_shot*>(pvt_zalloc(sizeof(one_shot)));
  if (o == nullptr) {
    set_status(status, BTK_E_NO_MEMORY);
    return -1;
  }
  *o = one_shot{function, user, free_fn, event, false};
  int st = 0;
  int id = btk_dlm_ntf_add(BTK_DLM_KEY, name, one_shot_callback, o, one_shot_release, BTK_DLM_LOCAL, &st);
  // On failure the callback record has not taken over o, so it is freed here. On success o must
  // not be touched: if the module is already present, the notification may have fired and the
  // record and o may be gone before the add returns.
  if (id == -1) btk_pvtheap_free(o);
  set_status(status, st);
  return id;
}

}  // namespace

// ---- registration -----------------------------------------------------------

int btk_dlm_module_add(int key, void* module, const char* name, void* data, void* extra, int scope, int* status) {
  if (!key_valid(key) || module == nullptr || name == nullptr || *name == 0) {
    set_status(status, BTK_E_INVALID_ARG);
    return -1;
  }
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  if (ctx == nullptr) {
    set_status(status, BTK_E_INTERNAL_ERROR);
    return -1;
  }
  run_time_lock lock;
  btk_libs_ctx* root = root_of(ctx);
  // The entry is created before the record so that the sequence counter exists; an entry left
  // without records is simply an empty list.
  module_entry* me = entry_of<module_entry>(&root->dlm_modules, key, true);
  auto* m = me != nullptr ? new btkDlmNtfInfo : nullptr;
  if (m != nullptr) {
    m->name = pvt_strdup(name);
    if (m->name == nullptr) {
      // The record is not linked yet, so deleting it is enough.
      delete m;
      m = nullptr;
    }
  }
  if (m == nullptr) {
    set_status(status, BTK_E_NO_MEMORY);
    return -1;
  }
  uint32_t id = next_id(&me->seq, key, scope == BTK_DLM_LOCAL);
  // Only the identifier's high bits are stored, leaving the module inactive until it is announced.
  m->flags = id & kIdHigh;
  m->ctx = ctx;
  m->module = module;
  m->data = data;
  m->extra = extra;
  m->next = me->list;
  me->list = m;
  if (dispatching(root)) {
    if (!enqueue(root, btkDlmNtfCmd::kAnnounce, key, m)) {
      // The new record is still the head, because the lock has been held since it was linked.
      me->list = m->next;
      delete m;
      set_status(status, BTK_E_NO_MEMORY);
      return -1;
    }
  } else {
    // It must be active before the dispatch starts: a callback registered during that dispatch
    // gets its delivery from the queue and has to find this module live.
    m->flags |= kActive;
    dispatch_begin(root);
    notify_arrival(entry_of<callback_entry>(&root->dlm_callbacks, key, false), key, m);
    dispatch_end(root);
  }
  set_status(status, BTK_E_OK);
  return static_cast<int>(id);
}

int btk_dlm_module_register(const char* name, void* module, void* data, void* extra, int* status) {
  return btk_dlm_module_add(BTK_DLM_KEY, module, name, data, extra, BTK_DLM_LOCAL, status);
}

int btk_dlm_module_unregister(int id) {
  // Its departure is a dispatch: what the callbacks ask meanwhile is queued.
  return unregister_record(id, &btk_libs_ctx::dlm_modules, &module_entry::list, btkDlmNtfCmd::kRemoveModule,
                           [](btk_libs_ctx* root, int key, btkDlmNtfInfo* m) {
                             dispatch_begin(root);
                             remove_module_now(root, key, m);
                             dispatch_end(root);
                           });
}

// Registers a callback and reports modules already present under the key as arrivals, before
// returning when no dispatch runs and otherwise from the queue. On failure the caller keeps
// ownership of the user data.
int btk_dlm_ntf_add(int key, const char* filter, btk_dlm_callback callback, void* user, btk_dlm_free_fn free_fn,
                    int scope, int* status) {
  if (!key_valid(key) || callback == nullptr) {
    set_status(status, BTK_E_INVALID_ARG);
    return -1;
  }
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  if (ctx == nullptr) {
    set_status(status, BTK_E_INTERNAL_ERROR);
    return -1;
  }
  run_time_lock lock;
  btk_libs_ctx* root = root_of(ctx);
  callback_entry* ce = entry_of<callback_entry>(&root->dlm_callbacks, key, true);
  auto* cb = ce != nullptr ? new btkDlmNtfCbInfo : nullptr;
  if (cb != nullptr && filter != nullptr) {
    cb->filter = pvt_strdup(filter);
    if (cb->filter == nullptr) {
      delete cb;
      cb = nullptr;
    }
  }
  // Covers a missing entry, record or filter copy alike; nothing has been linked and no sequence
  // number used.
  if (cb == nullptr) {
    set_status(status, BTK_E_NO_MEMORY);
    return -1;
  }
  uint32_t id = next_id(&ce->seq, key, scope == BTK_DLM_LOCAL);
  cb->flags = id & kIdHigh;
  cb->ctx = ctx;
  cb->callback = callback;
  cb->next = ce->newest;
  if (ce->newest != nullptr) ce->newest->prev = cb;
  else ce->oldest = cb;
  ce->newest = cb;
  if (dispatching(root)) {
    if (!enqueue(root, btkDlmNtfCmd::kDeliver, key, cb)) {
      unlink_callback(ce, cb);
      delete cb;  // user and free function not yet taken over
      set_status(status, BTK_E_NO_MEMORY);
      return -1;
    }
  } else {
    cb->flags |= kActive;
  }
  // The record owns the user data from here on.
  cb->user = user;
  cb->free_fn = free_fn;
  // The lock is still held, so this test gives the same answer as the one above. Delivery has to
  // wait until here because callbacks receive the user pointer just stored.
  if (!dispatching(root)) {
    dispatch_begin(root);
    deliver_existing(entry_of<module_entry>(&root->dlm_modules, key, false), key, cb);
    dispatch_end(root);
  }
  set_status(status, BTK_E_OK);
  return static_cast<int>(id);
}

int btk_dlm_ntf_register(const char* name, btk_dlm_notify_fn function, void* user, btk_dlm_free_fn free_fn,
                         int* status) {
  return one_shot_register(name, function, user, free_fn, BTK_DLM_ARRIVAL, status);
}

int btk_dlm_ntf_register_fini(const char* name, btk_dlm_notify_fn function, void* user, btk_dlm_free_fn free_fn,
                              int* status) {
  return one_shot_register(name, function, user, free_fn, BTK_DLM_DEPARTURE, status);
}

int btk_dlm_ntf_unregister(int id) {
  return unregister_record(id, &btk_libs_ctx::dlm_callbacks, &callback_entry::newest, btkDlmNtfCmd::kRemoveCallback,
                           remove_callback_now);
}

// Frees the queue and both tables without sending notifications. Deleting callback records still
// runs their free functions.
void btk_dlm_tables_free(btk_libs_ctx* root) {
  if (root == nullptr) return;
  // Queued commands are discarded unrun; the records they point to are still linked in the tables
  // and are freed from there.
  while (auto* cmd = static_cast<btkDlmNtfCmd*>(root->dlm_cmd_head)) {
    root->dlm_cmd_head = cmd->next;
    delete cmd;
  }
  root->dlm_cmd_tail = nullptr;
  if (auto* t = static_cast<block_table*>(root->dlm_modules)) {
    for (int b = 0; b < t->count; ++b) {
      auto* block = static_cast<module_entry*>(t->blocks[b]);
      for (int e = 0; block != nullptr && e < kEntriesPerBlock; ++e)
        while (btkDlmNtfInfo* m = block[e].list) {
          block[e].list = m->next;
          delete m;
        }
      btk_pvtheap_free(block);
    }
    btk_pvtheap_free(t->blocks);
    btk_pvtheap_free(t);
    root->dlm_modules = nullptr;
  }
  if (auto* t = static_cast<block_table*>(root->dlm_callbacks)) {
    for (int b = 0; b < t->count; ++b) {
      auto* block = static_cast<callback_entry*>(t->blocks[b]);
      for (int e = 0; block != nullptr && e < kEntriesPerBlock; ++e)
        while (btkDlmNtfCbInfo* cb = block[e].newest) {
          block[e].newest = cb->next;
          delete cb;
        }
      btk_pvtheap_free(block);
    }
    btk_pvtheap_free(t->blocks);
    btk_pvtheap_free(t);
    root->dlm_callbacks = nullptr;
  }
}

// ---- exit handlers ----------------------------------------------------------

namespace {

class module_lock {
 public:
  // A context without a critical section is used without locking.
  explicit module_lock(btk_libs_ctx* ctx) : cs_(ctx->module_lock) {
    if (cs_ != nullptr) EnterCriticalSection(cs_);
  }
  ~module_lock() {
    if (cs_ != nullptr) LeaveCriticalSection(cs_);
  }
  module_lock(const module_lock&) = delete;
  module_lock& operator=(const module_lock&) = delete;

 private:
  CRITICAL_SECTION* cs_;
};

// The registry is made on first use. Null means nothing was registered yet when create is false,
// and out of memory when it is true.
btk_exit_registry* registry_of(btk_libs_ctx* ctx, bool create) {
  auto* reg = static_cast<btk_exit_registry*>(ctx->exit_registry);
  if (reg == nullptr && create) {
    reg = static_cast<btk_exit_registry*>(pvt_zalloc(sizeof(btk_exit_registry)));
    ctx->exit_registry = reg;
  }
  return reg;
}

// Binary search by base; the index of the match or of the insertion point.
bool find_entry(btk_exit_registry* reg, void* base, int* index) {
  // Searches the half-open range from lo to hi. With bases 0x1000, 0x3000 and 0x5000, looking for
  // 0x4000 ends at index 2, where inserting keeps the order.
  int lo = 0, hi = reg->count;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    // Addresses are compared as integers because the language defines no order between unrelated
    // pointers.
    auto b = reinterpret_cast<uintptr_t>(reg->entries[mid].base);
    if (b == reinterpret_cast<uintptr_t>(base)) {
      *index = mid;
      return true;
    }
    if (b < reinterpret_cast<uintptr_t>(base)) lo = mid + 1;
    else hi = mid;
  }
  *index = lo;
  return false;
}

// Entries are moved by insertion, growth and removal, so the returned pointer holds only until the
// next of these.
btk_exit_entry* insert_entry(btk_exit_registry* reg, int index, void* base) {
  if (reg->count + 1 > reg->capacity) {
    // Rounds up to a multiple of 8: the ninth entry gives (8 + 1 + 7) / 8 * 8 = 16.
    int cap = (reg->count + 1 + 7) / 8 * 8;
    auto* grown =
        static_cast<btk_exit_entry*>(btk_pvtheap_realloc(reg->entries, sizeof(btk_exit_entry) * static_cast<size_t>(cap)));
    if (grown == nullptr) return nullptr;
    reg->entries = grown;
    reg->capacity = cap;
  }
  std::memmove(&reg->entries[index + 1], &reg->entries[index],
               sizeof(btk_exit_entry) * static_cast<size_t>(reg->count - index));
  reg->entries[index] = btk_exit_entry{base, {}, {}};
  ++reg->count;
  return &reg->entries[index];
}

// Only closes the gap. The lists of the entry must have been freed or copied out before.
void erase_entry(btk_exit_registry* reg, int index) {
  std::memmove(&reg->entries[index], &reg->entries[index + 1],
               sizeof(btk_exit_entry) * static_cast<size_t>(reg->count - index - 1));
  --reg->count;
}

// The entry of the module with that base, created when missing (*created).
btk_exit_entry* entry_for(btk_libs_ctx* ctx, void* base, bool* created) {
  *created = false;
  // The created flag tells the caller to take one rtlcore reference per entry, which
  // btk_module_unload gives back.
  btk_exit_registry* reg = registry_of(ctx, true);
  if (reg == nullptr) return nullptr;
  int index = 0;
  if (find_entry(reg, base, &index)) return &reg->entries[index];
  btk_exit_entry* e = insert_entry(reg, index, base);
  *created = e != nullptr;
  return e;
}

// Undoes an entry made by the same call when the handler could not be stored, including a thread
// list begun for it.
void drop_new_entry(btk_libs_ctx* ctx, void* base) {
  btk_exit_registry* reg = registry_of(ctx, false);
  int index = 0;
  if (reg == nullptr || !find_entry(reg, base, &index)) return;
  rtl_handler_stack_free(&reg->entries[index].handlers);
  btk_pvtheap_free(reg->entries[index].threads.entries);
  erase_entry(reg, index);
}

int compare_pointers(const void* element, const void* key) {
  // The arguments are the pointers to be ordered, not addresses of them, so they are not
  // dereferenced.
  auto a = reinterpret_cast<uintptr_t>(element), b = reinterpret_cast<uintptr_t>(key);
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool is_root(btk_libs_ctx* ctx) { return (ctx->flags & BTK_CTX_ROOT) != 0; }

// The handler list of the calling module in a thread record: the main list
// for the root module without the flag, else the module's own block.
btk_entryvec* thread_list(btk_libs_ctx* ctx, btk_thread_rec* record, int flag, bool create) {
  if (is_root(ctx) && flag == 0) return &record->main_list;
  // A lookup must not create a block; a slot beyond the record's blocks simply means that no
  // handlers exist.
  if (!create && (ctx->slot >= record->blocks.count || record->blocks.entries[ctx->slot] == nullptr)) return nullptr;
  btk_thread_blk* block = btk_thread_block_get(record, true);
  return block != nullptr ? &block->handlers : nullptr;
}

}  // namespace

// Gives the address that identifies a module in the exit registry, so any address inside one image
// leads to the same entry.
int btk_module_base(void** base, const void* address) {
  if (base == nullptr || address == nullptr) return BTK_E_INVALID_ARG;
  // An image's base comes from the loader's list; only other memory needs
  // the region list VirtualQuery reads from /proc.
  if (HMODULE image = plat::image_base(address)) {
    *base = image;
    return BTK_E_OK;
  }
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(address, &info, sizeof info) == 0 || info.AllocationBase == nullptr) return BTK_E_MODULE_NOT_FOUND;
  *base = info.AllocationBase;
  return BTK_E_OK;
}

// Returns 1 when this is the module's first entry, 0 when one existed and -1 on failure.
int btk_atexit_module(const void* address, btk_exit_handler handler, void* arg) {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  void* base = nullptr;
  if (ctx == nullptr || handler == nullptr || btk_module_base(&base, address) != BTK_E_OK) return -1;
  bool created = false;
  {
    module_lock lock(ctx);
    btk_exit_entry* e = entry_for(ctx, base, &created);
    if (e == nullptr) return -1;
    if (!rtl_handler_stack_push(&e->handlers, handler, arg)) {
      // An empty entry left behind would make the next registration see created as false and skip
      // its rtlcore_acquire.
      if (created) drop_new_entry(ctx, base);
      return -1;
    }
  }
  if (!created) return 0;
  rtlcore_acquire();
  return 1;
}

// Forgets the module's handlers in the threads that registered any, then runs its module handlers.
// A module without an entry returns early and releases no reference.
void btk_module_unload(const void* address) {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  void* base = nullptr;
  if (ctx == nullptr || btk_module_base(&base, address) != BTK_E_OK) return;
  {
    // The run-time mutex is taken before the module lock, and both stay held while the handlers
    // run.
    run_time_lock rlock;
    module_lock mlock(ctx);
    btk_exit_registry* reg = registry_of(ctx, false);
    int index = 0;
    if (reg == nullptr || !find_entry(reg, base, &index)) return;
    // The copy takes over the lists, because erasing shifts the array and a handler that registers
    // something may reallocate it.
    btk_exit_entry entry = reg->entries[index];
    erase_entry(reg, index);
    for (int i = entry.threads.count - 1; i >= 0; --i) {
      auto* record = static_cast<btk_thread_rec*>(entry.threads.entries[i]);
      // The main list belongs to the root module alone; handlers of other modules are in the block
      // of their slot.
      if (is_root(ctx)) rtl_list_drop_owner(&record->main_list, base);
      if (ctx->slot < record->blocks.count)
        btk_thread_list_drop_owner(static_cast<btk_thread_blk*>(record->blocks.entries[ctx->slot]), base);
    }
    btk_pvtheap_free(entry.threads.entries);
    rtl_handler_stack_run(&entry.handlers);
  }
  // Matches the acquire made when the entry was created, and comes after both locks are released.
  rtlcore_release();
}

int btk_thread_atexit_add(const void* address, btk_exit_handler handler, void* arg, int flag) {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  btk_thread_rec* record = btk_thread_record();
  void* base = nullptr;
  if (ctx == nullptr || record == nullptr || handler == nullptr || btk_module_base(&base, address) != BTK_E_OK)
    return -1;
  bool created = false;
  {
    module_lock lock(ctx);
    btk_exit_entry* e = entry_for(ctx, base, &created);
    if (e == nullptr) return -1;
    int pos = 0;
    // The search also yields the insertion position, so the vector stays sorted and holds each
    // thread once.
    bool ok = btk_ptrvec_search(&e->threads, record, compare_pointers, &pos) ||
              btk_ptrvec_insert(&e->threads, pos, record);
    btk_entryvec* list = ok ? thread_list(ctx, record, flag, true) : nullptr;
    if (list == nullptr || btk_thread_list_push(list, base, handler, arg) != 0) {
      if (created) drop_new_entry(ctx, base);
      return -1;
    }
  }
  if (!created) return 0;
  rtlcore_acquire();
  return 1;
}

// Takes a handler of the calling thread off its list without running it. Returns 1 when one was
// removed; otherwise 0, with *arg left as it was.
int btk_thread_atexit_remove(const void* address, btk_exit_handler handler, void** arg, int flag) {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  btk_thread_rec* record = btk_thread_record();
  void* base = nullptr;
  if (ctx == nullptr || record == nullptr || btk_module_base(&base, address) != BTK_E_OK) return 0;
  module_lock lock(ctx);
  btk_entryvec* list = thread_list(ctx, record, flag, false);
  btk_handler_stack* stack = list != nullptr ? btk_thread_list_find(list, base) : nullptr;
  if (stack == nullptr) return 0;
  // Searches from the newest, so a handler registered twice loses its later registration first.
  for (int i = stack->count - 1; i >= 0; --i) {
    if (stack->items[i].handler != handler) continue;
    if (arg != nullptr) *arg = stack->items[i].arg;
    std::memmove(&stack->items[i], &stack->items[i + 1], sizeof(btk_handler) * static_cast<size_t>(stack->count - i - 1));
    --stack->count;
    return 1;
  }
  return 0;
}

// Takes a thread record out of every module's thread list, so that a later btk_module_unload does
// not reach it.
void rtl_exit_registry_forget_thread(btk_libs_ctx* ctx, btk_thread_rec* record) {
  btk_exit_registry* reg = ctx != nullptr ? registry_of(ctx, false) : nullptr;
  if (reg == nullptr) return;
  for (int e = 0; e < reg->count; ++e) {
    btk_ptrvec& threads = reg->entries[e].threads;
    for (int i = threads.count - 1; i >= 0; --i) {
      if (threads.entries[i] != record) continue;
      // Closing the gap keeps the vector in the order btk_ptrvec_search needs.
      std::memmove(&threads.entries[i], &threads.entries[i + 1], sizeof(void*) * static_cast<size_t>(threads.count - i - 1));
      --threads.count;
      break;
    }
  }
}

// Frees the registry without running handlers or releasing rtlcore references; the cleared pointer
// lets registry_of make a new one.
void btk_exit_registry_free(btk_libs_ctx* ctx) {
  btk_exit_registry* reg = ctx != nullptr ? registry_of(ctx, false) : nullptr;
  if (reg == nullptr) return;
  for (int e = 0; e < reg->count; ++e) {
    rtl_handler_stack_free(&reg->entries[e].handlers);
    btk_pvtheap_free(reg->entries[e].threads.entries);
  }
  btk_pvtheap_free(reg->entries);
  btk_pvtheap_free(reg);
  ctx->exit_registry = nullptr;
}

// The function's own address lies in the module that contains this code, which is how that
// module's entry is found.
void rtlcore_module_exit() { btk_module_unload(reinterpret_cast<const void*>(&rtlcore_module_exit)); }

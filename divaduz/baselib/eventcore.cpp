// The event core's module context: how a module joins the process-wide
// records and locks at its start and leaves them at its stop.
//
// The root module's context record is published in the library context;
// every other module's record names it as parent and shares its inner
// record. The two event-core mutexes of each module are handles over the
// same two critical sections: the root context's shared lock and the inner
// record's lock. Records and locks come from the private heap, so the last
// user frees them whichever module that is.
#include <cstring>

#include "baselib/eventcore.h"
#include "baselib/procutil.h"
#include "rtlcore/modreg.h"
#include "rtlcore/status.h"

namespace {

// Options of the module's own new mutexes: a separate section that the
// context, not the handle, owns.
constexpr int kNewMutex = 0x30040;

// This module's own record, null while the module is not started. Start and stop use it as their
// guard against a repeated call, and the callbacks ignore events while it is null.
btk_ec_context* g_context = nullptr;
btkMutexHandle* g_mutex[2] = {nullptr, nullptr};
// -1 marks a notification that is not registered; only a module whose library context is the root
// one registers them.
int g_ntf_arrival = -1;
int g_ntf_departure = -1;

// Gives raw zeroed memory; no constructor runs. The records rely on the zeros for null locks,
// empty vectors and clear flags.
template <class T>
T* pvt_new() {
  auto* p = static_cast<T*>(btk_pvtheap_alloc(sizeof(T)));
  if (p != nullptr) std::memset(p, 0, sizeof(T));
  return p;
}

// Takes the address of the owner's pointer so that the slot is nulled too: a second call, or one
// for a lock never made, does nothing.
void delete_lock(CRITICAL_SECTION** lock) {
  if (*lock == nullptr) return;
  DeleteCriticalSection(*lock);
  btk_pvtheap_free(*lock);
  *lock = nullptr;
}

btk_ec_inner* inner_create() {
  auto* inner = pvt_new<btk_ec_inner>();
  if (inner == nullptr) return nullptr;
  inner->users = 1;
  auto* table = pvt_new<btk_ec_table>();
  // Index 0 of the first vector is a null placeholder, so its real items start at 1, as the loop
  // in inner_release expects. The other two vectors get the same table pointer, yet the table must
  // be freed once.
  if (table == nullptr || !btk_vec_push(&inner->vectors[0], nullptr) || !btk_vec_push(&inner->vectors[1], table) ||
      !btk_vec_push(&inner->vectors[2], table)) {
    for (auto& v : inner->vectors) btk_vec_release(&v);
    btk_pvtheap_free(table);
    btk_pvtheap_free(inner);
    return nullptr;
  }
  return inner;
}

void table_release(btk_ec_table* table) {
  btk_pvtheap_free(table->text);
  for (btk_ec_node* node = table->nodes; node != nullptr;) {
    btk_ec_node* next = node->next;
    btk_pvtheap_free(node->buffers[0]);
    btk_pvtheap_free(node->buffers[1]);
    for (auto& list : node->lists) btk_vec_release(&list);
    btk_pvtheap_free(node);
    node = next;
  }
  btk_pvtheap_free(table);
}

// users counts the context records that point here: 1 for a root record alone, 2 once another
// module's record shares it.
void inner_release(btk_ec_inner* inner) {
  if (InterlockedDecrement(&inner->users) != 0) return;
  delete_lock(&inner->lock);
  btk_vec_holder& first = inner->vectors[0];
  for (int i = first.count - 1; i >= 1; --i) btk_pvtheap_free(first.items[i]);
  // The table records: the second and third vectors share theirs.
  btk_ec_table* released[64];
  int n_released = 0;
  for (int v = 1; v <= 2; ++v) {
    for (int i = 0; i < inner->vectors[v].count; ++i) {
      auto* table = static_cast<btk_ec_table*>(inner->vectors[v].items[i]);
      // A null entry counts as seen. With the vectors as inner_create leaves them, the second one
      // releases the table and the third finds its address already in released.
      bool seen = table == nullptr;
      for (int k = 0; k < n_released && !seen; ++k) seen = released[k] == table;
      if (seen) continue;
      table_release(table);
      if (n_released < 64) released[n_released++] = table;
    }
  }
  for (auto& v : inner->further) {
    for (int i = 0; i < v.count; ++i) btk_pvtheap_free(v.items[i]);
  }
  btk_callback_release(&inner->attached);
  for (auto& v : inner->vectors) btk_vec_release(&v);
  for (auto& v : inner->further) btk_vec_release(&v);
  btk_pvtheap_free(inner);
}

void shared_release(btk_ec_shared* shared) {
  if (shared == nullptr || InterlockedDecrement(&shared->users) != 0) return;
  btk_pvtheap_free(shared->buffers[0]);
  btk_pvtheap_free(shared->buffers[1]);
  delete_lock(&shared->lock);
  btk_callback_release(&shared->attached);
  btk_pvtheap_free(shared);
}

// The new record starts with one user, the caller. It takes a use of the parent's inner record but
// none of the parent itself: the caller must already hold that one. A null parent makes a root
// record, marked by being its own parent.
btk_ec_context* context_create(btk_libs_ctx* libs, btk_ec_context* parent) {
  auto* c = pvt_new<btk_ec_context>();
  if (c == nullptr) return nullptr;
  c->users = 1;
  c->libs = libs;
  c->parent = parent != nullptr ? parent : c;
  if (parent != nullptr) {
    c->inner = parent->inner;
    InterlockedIncrement(&c->inner->users);
  } else {
    c->inner = inner_create();
    if (c->inner == nullptr) {
      btk_pvtheap_free(c);
      return nullptr;
    }
  }
  libs->reserved[BTK_CTX_WORD_EVENTCORE] = c;
  btk_libs_ctx_addref(libs);
  return c;
}

void context_destroy(btk_ec_context* c) {
  for (int i = 0; i < c->vectors[0].count; ++i) {
    auto* entry = static_cast<btk_ec_entry*>(c->vectors[0].items[i]);
    // An entry that still has users stays alive for them; only this record's use is dropped.
    if (entry == nullptr || InterlockedDecrement(&entry->users) != 0) continue;
    btk_pvtheap_free(entry->buffers[0]);
    btk_pvtheap_free(entry->buffers[1]);
    shared_release(entry->shared);
    btk_pvtheap_free(entry);
  }
  for (int i = 0; i < c->vectors[1].count; ++i) {
    auto* entry = static_cast<btk_ec_buffer*>(c->vectors[1].items[i]);
    if (entry == nullptr) continue;
    btk_pvtheap_free(entry->buffer);
    btk_pvtheap_free(entry);
  }
  btk_callback_release(&c->attached);
  inner_release(c->inner);
  c->inner = nullptr;
  if (c->libs != nullptr) {
    // Cleared only while the word still names this record, so that another record published there
    // survives.
    if (c->libs->reserved[BTK_CTX_WORD_EVENTCORE] == c) c->libs->reserved[BTK_CTX_WORD_EVENTCORE] = nullptr;
    // The use that the creation added to the library context.
    InterlockedDecrement(&c->libs->users);
  }
  btk_vec_release(&c->vectors[0]);
  btk_vec_release(&c->vectors[1]);
}

// Drops a user; the last destroys and frees the record (and, for a root
// context, its shared lock).
void context_release(btk_ec_context* c) {
  if (InterlockedDecrement(&c->users) != 0) return;
  // Other records hold a mere copy of the shared lock's pointer, so the root record alone deletes
  // the section.
  if (c->parent == c) delete_lock(&c->shared_lock);
  context_destroy(c);
  btk_pvtheap_free(c);
}

btkMutexHandle* new_mutex() {
  auto* h = pvt_new<btkMutexHandle>();
  if (h != nullptr) btk_mutex_init(h, kNewMutex);
  return h;
}

// The handle only borrows the section, which handles of other modules may use as well.
btkMutexHandle* mutex_over(CRITICAL_SECTION* section) {
  auto* h = pvt_new<btkMutexHandle>();
  if (h != nullptr) btk_mutex_adopt(h, section, nullptr, BTK_LOCK_OPT_NOT_OWNED);
  return h;
}

void free_mutex(btkMutexHandle** h) {
  if (*h == nullptr) return;
  btk_mutex_destroy(*h);
  btk_pvtheap_free(*h);
  *h = nullptr;
}

// The event core's own callbacks: the arriving module's record is what the
// core reads its services from.
void on_arrival(int, int, const char*, void*, void* data, void*, int event) {
  if ((event & BTK_DLM_ARRIVAL) && g_context != nullptr) g_context->arrived = data;
}

void on_departure(int, int, const char*, void*, void*, void*, int event) {
  if ((event & BTK_DLM_DEPARTURE) && g_context != nullptr) g_context->arrived = nullptr;
}

}  // namespace

// ---- holders ----------------------------------------------------------------

bool btk_vec_grow(btk_vec_holder* vec, int n) {
  if (n <= vec->capacity) return true;
  // Rounds up to an even capacity: 3 gives 4 and 4 stays 4, so pushing one at a time reallocates
  // at every second item.
  int capacity = (n + 1) & ~1;
  auto* items = static_cast<void**>(btk_pvtheap_alloc(static_cast<size_t>(capacity) * sizeof(void*)));
  // The old array is still in place, so a failed growth leaves the vector unchanged.
  if (items == nullptr) return false;
  for (int i = 0; i < capacity; ++i) items[i] = i < vec->count ? vec->items[i] : nullptr;
  btk_pvtheap_free(vec->items);
  vec->items = items;
  vec->capacity = capacity;
  return true;
}

bool btk_vec_push(btk_vec_holder* vec, void* item) {
  if (!btk_vec_grow(vec, vec->count + 1)) return false;
  vec->items[vec->count++] = item;
  return true;
}

// Frees the pointer array only; whoever owns the items must release them first, while their
// addresses are still here.
void btk_vec_release(btk_vec_holder* vec) {
  btk_pvtheap_free(vec->items);
  vec->items = nullptr;
  vec->count = vec->capacity = 0;
}

void btk_callback_release(btk_callback_holder* holder) {
  if (holder->function != nullptr && holder->arg != nullptr) holder->function(holder->arg);
  holder->arg = nullptr;
}

// ---- module start and stop --------------------------------------------------

int btk_eventcore_module_start() {
  // A repeated start succeeds without taking another use of the core, so a single stop undoes it.
  // Past this line, each failure return gives the use back.
  if (g_context != nullptr) return BTK_E_OK;
  btkEventCoreAcquire();
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  btk_libs_ctx* root = ctx != nullptr ? ctx->root : nullptr;
  if (root == nullptr) {
    btkEventCoreReleaseUse();
    return BTK_E_INTERNAL_ERROR;
  }
  if (ctx->flags & BTK_CTX_ROOT) {
    auto* existing = static_cast<btk_ec_context*>(root->reserved[BTK_CTX_WORD_EVENTCORE]);
    if (existing == nullptr) {
      g_context = context_create(ctx, nullptr);
      if (g_context == nullptr) {
        btkEventCoreReleaseUse();
        return BTK_E_NO_MEMORY;
      }
      g_mutex[0] = new_mutex();
      g_mutex[1] = new_mutex();
    } else {
      // A module that started earlier has already made the root record, so this one joins it and
      // wraps its sections.
      g_context = existing;
      InterlockedIncrement(&existing->users);
      btk_libs_ctx_addref(ctx);
      g_mutex[0] = mutex_over(existing->shared_lock);
      g_mutex[1] = mutex_over(existing->inner->lock);
    }
    // For a fresh record this stores the new sections where modules that start later look for
    // them.
    g_context->shared_lock = btk_mutex_native_lock(g_mutex[0]);
    g_context->inner->lock = btk_mutex_native_lock(g_mutex[1]);
    int status = 0;
    g_ntf_arrival = btk_dlm_ntf_add(BTK_DLM_KEY, "asyncore", on_arrival, nullptr, nullptr, BTK_DLM_LOCAL, &status);
    g_ntf_departure = btk_dlm_ntf_add(BTK_DLM_KEY, "asyncore", on_departure, nullptr, nullptr, BTK_DLM_LOCAL, &status);
  } else {
    auto* parent = static_cast<btk_ec_context*>(root->reserved[BTK_CTX_WORD_EVENTCORE]);
    // The root record may not exist yet if this module starts first; it is then made here on the
    // root's behalf. Either way this module ends up holding one use of the parent.
    if (parent == nullptr) parent = context_create(root, nullptr);
    else InterlockedIncrement(&parent->users);
    g_context = parent != nullptr ? context_create(ctx, parent) : nullptr;
    if (g_context == nullptr) {
      if (parent != nullptr) context_release(parent);
      btkEventCoreReleaseUse();
      return BTK_E_NO_MEMORY;
    }
    if (parent->shared_lock != nullptr) {
      g_mutex[0] = mutex_over(parent->shared_lock);
    } else {
      g_mutex[0] = new_mutex();
      parent->shared_lock = btk_mutex_native_lock(g_mutex[0]);
    }
    // Null only until some module has made the inner section; the first to get here makes it and
    // stores it for the rest.
    if (g_context->inner->lock != nullptr) {
      g_mutex[1] = mutex_over(g_context->inner->lock);
    } else {
      g_mutex[1] = new_mutex();
      g_context->inner->lock = btk_mutex_native_lock(g_mutex[1]);
    }
    g_context->shared_lock = parent->shared_lock;
  }
  const char* src = nullptr;
  // A variable that is set but empty counts as not set.
  if (btk_getenv_value("VRQSRC", &src) && src[0] != 0) g_context->flags |= BTK_EC_VRQSRC;
  return BTK_E_OK;
}

void btk_eventcore_module_stop() {
  if (g_context == nullptr) return;
  if (g_ntf_arrival != -1) btk_dlm_ntf_unregister(g_ntf_arrival);
  if (g_ntf_departure != -1) btk_dlm_ntf_unregister(g_ntf_departure);
  g_ntf_arrival = g_ntf_departure = -1;
  btk_ec_context* own = g_context;
  btk_ec_context* parent = own->parent;
  // Cleared before the records go, so that the callbacks and a second stop no longer reach them.
  g_context = nullptr;
  // This may free the parent, whose address is only compared afterwards. The inner record outlives
  // it when own is a separate record, because own still holds a use: its count goes from 2 to 1
  // here and to 0 with own.
  context_release(parent);
  free_mutex(&g_mutex[0]);
  if (own != parent) context_release(own);
  free_mutex(&g_mutex[1]);
  btkEventCoreReleaseUse();
}

btk_ec_context* btk_eventcore_context() { return g_context; }

// Any index other than 0 or 1 gives null, as do both valid ones before the start and after the
// stop.
btkMutexHandle* btk_eventcore_mutex(int which) { return which == 0 || which == 1 ? g_mutex[which] : nullptr; }

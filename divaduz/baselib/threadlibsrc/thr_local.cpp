// Thread-local value slots. All indexed slots share one TLS index whose
// value in each thread is that thread's array of slot values; a slot is an
// index into those arrays, and freed indexes are handed out again.
#include <mutex>
#include <new>

#include "thr_internal.h"

namespace {

struct Registry {
  DWORD tls = TLS_OUT_OF_INDEXES;
  CRITICAL_SECTION lock;
  int next = 0;                          // the next fresh index
  int live = 0;                          // slots alive
  btkXArray<int> freed;                  // indexes to hand out again, newest last
  btkXArray<btkXArray<void*>*> arrays;   // every thread's slot array
};

Registry* registry() {
  // Lives as long as the process: threads may still end after the last slot.
  static Registry* r = [] {
    auto* reg = new Registry();
    reg->tls = TlsAlloc();
    InitializeCriticalSection(&reg->lock);
    return reg;
  }();
  return r;
}

struct RegistryLock {
  explicit RegistryLock(Registry* r) : r_(r) { EnterCriticalSection(&r_->lock); }
  ~RegistryLock() { LeaveCriticalSection(&r_->lock); }
  Registry* r_;
};

// Every live slot object.
std::mutex g_objects_lock;
btkXArray<thrLocalObject*>* g_objects = nullptr;

void objects_add(thrLocalObject* o) {
  std::lock_guard<std::mutex> guard(g_objects_lock);
  if (g_objects == nullptr) g_objects = new btkXArray<thrLocalObject*>();
  g_objects->Append(o);
}

void objects_remove(thrLocalObject* o) {
  std::lock_guard<std::mutex> guard(g_objects_lock);
  if (g_objects == nullptr) return;
  for (int i = 0; i < g_objects->Count(); ++i) {
    if ((*g_objects)[i] == o) {
      g_objects->RemoveAt(i);
      break;
    }
  }
  if (g_objects->IsEmpty()) {
    delete g_objects;
    g_objects = nullptr;
  }
}

}  // namespace

thrLocalObject::thrLocalObject(bool own_index) {
  Registry* r = registry();
  registry_ = r;
  if (own_index) {
    indexed_ = nullptr;
    index_ = static_cast<int>(TlsAlloc());
  } else {
    indexed_ = r;
    RegistryLock lock(r);
    if (!r->freed.IsEmpty()) {
      index_ = r->freed[r->freed.Count() - 1];
      r->freed.RemoveAt(r->freed.Count() - 1);
    } else {
      index_ = r->next++;
    }
    ++r->live;
  }
  objects_add(this);
}

thrLocalObject::~thrLocalObject() {
  auto* r = static_cast<Registry*>(registry_);
  if (indexed_ == nullptr) {
    if (static_cast<DWORD>(index_) != TLS_OUT_OF_INDEXES) TlsFree(static_cast<DWORD>(index_));
  } else {
    RegistryLock lock(r);
    // A later slot with this index starts empty in every thread.
    for (int i = 0; i < r->arrays.Count(); ++i) {
      btkXArray<void*>* values = r->arrays[i];
      if (index_ < values->Count()) (*values)[index_] = nullptr;
    }
    if (--r->live == 0) {
      r->next = 0;
      r->freed.Clear();
    } else if (index_ + 1 == r->next) {
      --r->next;
    } else {
      r->freed.Append(index_);
    }
  }
  objects_remove(this);
}

void* thrLocalObject::Get() const {
  auto* r = static_cast<Registry*>(registry_);
  if (indexed_ == nullptr) return TlsGetValue(static_cast<DWORD>(index_));
  auto* values = static_cast<btkXArray<void*>*>(TlsGetValue(r->tls));
  if (values == nullptr || values->Count() < index_ + 1) return nullptr;
  return (*values)[index_];
}

bool thrLocalObject::Set(void* value) {
  auto* r = static_cast<Registry*>(registry_);
  if (indexed_ == nullptr) return TlsSetValue(static_cast<DWORD>(index_), value) != 0;
  auto* values = static_cast<btkXArray<void*>*>(TlsGetValue(r->tls));
  if (values == nullptr) {
    values = new (std::nothrow) btkXArray<void*>();
    if (values == nullptr) return false;
    values->Grow(index_ + 1);
    {
      RegistryLock lock(r);
      r->arrays.Append(values);
    }
    TlsSetValue(r->tls, values);
  }
  RegistryLock lock(r);
  while (values->Count() < index_ + 1) {
    if (!values->Append(nullptr)) return false;
  }
  (*values)[index_] = value;
  return true;
}

void thr_local_thread_end() {
  std::lock_guard<std::mutex> guard(g_objects_lock);
  Registry* r = registry();
  auto* values = static_cast<btkXArray<void*>*>(TlsGetValue(r->tls));
  if (values == nullptr) return;
  {
    RegistryLock lock(r);
    for (int i = 0; i < r->arrays.Count(); ++i) {
      if (r->arrays[i] == values) {
        r->arrays.RemoveAt(i);
        break;
      }
    }
  }
  delete values;
  TlsSetValue(r->tls, nullptr);
}

int thr_local_next_index() {
  Registry* r = registry();
  RegistryLock lock(r);
  return r->next;
}

int thr_local_freed(int* indexes, int capacity) {
  Registry* r = registry();
  RegistryLock lock(r);
  int n = r->freed.Count();
  for (int i = 0; i < n && i < capacity; ++i) indexes[i] = r->freed[i];
  return n;
}

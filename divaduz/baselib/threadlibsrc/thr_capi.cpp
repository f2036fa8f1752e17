// The plain-function interface: thin calls on handles whose kind the casts
// of thrBaseObject check.
#include <new>

#include "thr_internal.h"

// Wraps the thread library's mutexes, thread-local slots, C threads and semaphores as plain
// functions on one handle type. The constructors allocate without throwing, so a null handle means
// that memory ran out. Calls on a handle accept null, then ask the object for the kind they need;
// a handle of another kind makes the call do nothing or answer zero or null. The caller owns each
// new handle and ends it with one of the delete functions.
thr_handle thr_mutex_new() { return new (std::nothrow) thrMutex(false); }

thr_handle thr_mutex_new_recursive() { return new (std::nothrow) thrMutex(true); }

void thr_mutex_holder_init(void* holder) {
  // Overwrites the holder without deleting what it held, and stores null if the allocation fails.
  if (holder != nullptr) *static_cast<thr_handle*>(holder) = thr_mutex_new();
}

void thr_mutex_holder_init_recursive(void* holder) {
  if (holder != nullptr) *static_cast<thr_handle*>(holder) = thr_mutex_new_recursive();
}

void thr_mutex_lock(thr_handle mutex) {
  if (mutex == nullptr) return;
  if (thrMutex* m = mutex->AsMutex(); m != nullptr) m->Lock();
}

void thr_mutex_unlock(thr_handle mutex) {
  if (mutex == nullptr) return;
  if (thrMutex* m = mutex->AsMutex(); m != nullptr) m->Unlock();
}

// Locking and unlocking both test the global mutex first, so with an invalid mutex both do
// nothing.
void thr_global_lock() {
  thrMutex* m = thr_global_mutex();
  if (m->IsValid()) m->Lock();
}

void thr_global_unlock() {
  thrMutex* m = thr_global_mutex();
  if (m->IsValid()) m->Unlock();
}

// Deleting a null handle has no effect.
void thr_object_delete(thr_handle object) { delete object; }

void thr_object_delete_held(thr_handle* holder) {
  if (holder == nullptr) return;
  // The holder is cleared after the delete, so a second call finds null and does no harm.
  delete *holder;
  *holder = nullptr;
}

thr_handle thr_local_object_new() { return new (std::nothrow) thrLocalObject(); }

void* thr_local_object_get(thr_handle slot) {
  if (slot == nullptr) return nullptr;
  thrLocalObject* l = slot->AsLocal();
  return l != nullptr ? l->Get() : nullptr;
}

void thr_local_object_set(thr_handle slot, void* value) {
  if (slot == nullptr) return;
  if (thrLocalObject* l = slot->AsLocal(); l != nullptr) l->Set(value);
}

thr_handle thr_c_thread_new() { return new (std::nothrow) thrCThread(); }

thr_c_run_fn thr_c_thread_set(thr_handle thread, thr_c_run_fn run) {
  if (thread == nullptr) return nullptr;
  thrCThread* t = thread->AsCThread();
  return t != nullptr ? t->SetCRun(run) : nullptr;
}

// 0 also answers a null handle or one that is not a C thread.
int thr_thread_start(thr_handle thread, int mode) {
  if (thread == nullptr) return 0;
  thrCThread* t = thread->AsCThread();
  return t != nullptr ? t->Start(mode, 0, 0) : 0;
}

void thr_thread_wait(thr_handle thread) {
  if (thread == nullptr) return;
  if (thrCThread* t = thread->AsCThread(); t != nullptr) t->Wait();
}

// 0 is ambiguous: it may be the stored value, or mean that the handle was null or of another kind.
intptr_t thr_thread_data(thr_handle thread) {
  if (thread == nullptr) return 0;
  thrCThread* t = thread->AsCThread();
  return t != nullptr ? t->UserData() : 0;
}

// Hands back the handle it was given, even when its kind does not match and nothing was stored.
thr_handle thr_thread_set_data(thr_handle thread, intptr_t data) {
  if (thread == nullptr) return nullptr;
  if (thrCThread* t = thread->AsCThread(); t != nullptr) t->SetUserData(data);
  return thread;
}

thr_handle thr_semaphore_new() { return new (std::nothrow) thrSemaphore(); }

void thr_semaphore_wait(thr_handle semaphore) {
  if (semaphore == nullptr) return;
  // Waits without a time limit, and the caller gets no result.
  if (thrSemaphore* s = semaphore->AsSemaphore(); s != nullptr) s->SemDecrement(btkTimeVal::Forever());
}

void thr_semaphore_signal(thr_handle semaphore) {
  if (semaphore == nullptr) return;
  if (thrSemaphore* s = semaphore->AsSemaphore(); s != nullptr) s->SemIncrement();
}

// The main-thread callback queue and the wake-up of the main thread.
#include "uikernel/main_thread.h"

#include <atomic>
#include <vector>

#include "baselib/thr.h"
#include "coreservices/dbg.h"

namespace {

// Made on first use; lives as long as the process.
thrMutex& queue_lock() {
  static auto* lock = new thrMutex(true);
  return *lock;
}

class QueueHold {
 public:
  explicit QueueHold(thrMutex& m) : m_(m) { m_.Lock(); }
  ~QueueHold() { m_.Unlock(); }
  QueueHold(const QueueHold&) = delete;
  QueueHold& operator=(const QueueHold&) = delete;

 private:
  thrMutex& m_;
};

std::atomic<tc_wakeup_fn> g_wakeup{nullptr};

struct QueuedCall {
  tc_main_thread_fn function;
  void* data;
  void* key;
  unsigned sequence;
};

std::vector<QueuedCall> g_queue;
unsigned g_sequence = 0;
bool g_running_calls = false;

}  // namespace

int main_thread_add_callback(tc_main_thread_fn function, void* data, void* key) {
  if (function == nullptr) return 0;
  QueueHold hold(queue_lock());
  g_queue.push_back(QueuedCall{function, data, key, ++g_sequence});
  main_thread_wake();
  return 1;
}

int main_thread_remove_callback(tc_main_thread_fn function, void* data, void* key) {
  QueueHold hold(queue_lock());
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
    if (it->function == function && it->data == data && it->key == key) {
      g_queue.erase(it);
      return 1;
    }
  }
  return 0;
}

int main_thread_count_callbacks() {
  QueueHold hold(queue_lock());
  return static_cast<int>(g_queue.size());
}

int _main_thread_call_callbacks() {
  if (g_running_calls) {
    dbg_err_crash("_main_thread_call_callbacks", "Illegal event loop started from callback");
    return 0;
  }
  if (dbg_crash_blocked() != 0) return 0;
  std::vector<QueuedCall> snapshot;
  {
    QueueHold hold(queue_lock());
    if (g_queue.empty()) return 0;
    snapshot = g_queue;
    g_queue.erase(g_queue.begin());
  }
  g_running_calls = true;
  size_t at = 0;
  for (;;) {
    snapshot[at].function(snapshot[at].data, snapshot[at].key);
    QueueHold hold(queue_lock());
    if (g_queue.empty()) break;
    size_t next = at + 1;
    while (next < snapshot.size() && snapshot[next].sequence != g_queue.front().sequence) ++next;
    if (next >= snapshot.size()) break;
    g_queue.erase(g_queue.begin());
    at = next;
  }
  g_running_calls = false;
  return 1;
}

void main_thread_set_wakeup(tc_wakeup_fn function) {
  tc_wakeup_fn none = nullptr;
  g_wakeup.compare_exchange_strong(none, function);
}

void main_thread_wake() {
  if (tc_wakeup_fn wake = g_wakeup.load(); wake != nullptr) wake();
}

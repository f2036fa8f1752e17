// Messages and message handlers. A message costs no allocation in steady
// state: each thread recycles released messages through its own list, and
// threads trade the overflow in batches.
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>

#include "asyncore/btkevent.h"
#include "asyncore/btkevpump.h"
#include "plat/thread.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "srcaevents/mpscqueue.h"

struct btkEvFilter {
  btkEvFilter* previous;
  btkEvFilter* next;
  uint64_t lowest;
  uint64_t highest;
  void* source;  // null matches any source
  btkEvFilterCallback callback;
  void* user;
  btkEvFilterDestructor destructor;
};

// A dispatch in progress on this thread: the handler, and the matched
// filter's range and source (all zero without a filter).
struct btkEvDispatchFrame {
  btkEvDispatchFrame* previous;
  uint64_t lowest;
  uint64_t highest;
  void* source;
  void* user;
  btkEvHandler* handler;
};

namespace {

thread_local btkEvDispatchFrame* t_frame = nullptr;

struct FrameScope {
  btkEvDispatchFrame frame;
  FrameScope(btkEvHandler* handler, uint64_t lowest, uint64_t highest, void* source, void* user)
      : frame{t_frame, lowest, highest, source, user, handler} {
    t_frame = &frame;
  }
  ~FrameScope() { t_frame = frame.previous; }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;
};

// What the thread's list lets go of waits in a larger chain of the thread's
// before it goes back to the heap, and chains trade batches with a store the
// threads share: a reader posts a burst of messages (every envelope of a
// record) and another thread dispatches and releases them, so the one that
// makes messages is seldom the one that frees them. The address checker's
// build frees them for good, so that it sees a late use.
#if defined(__SANITIZE_ADDRESS__)
void free_message(void* record) { btk_pvtheap_free(record); }
void* spare_message() { return nullptr; }
#else
constexpr int kSpareMost = 256;
constexpr int kSpareBatch = 64;
constexpr int kSharedMost = 8192;

// The store keeps the batches whole, linked through their first records
// (the word after the queue link), and hands one out whole: walking a
// batch another processor has just written would wait for each record.
static_assert(sizeof(btkEvMessage) >= sizeof(btkQueueNode) + sizeof(btkQueueNode*), "room for the batch link");
struct SharedMessages {
  std::mutex lock;
  btkQueueNode* top = nullptr;  // the first record of the newest batch
  int count = 0;
};
btkQueueNode* batch_after(btkQueueNode* first) {
  btkQueueNode* next = nullptr;
  std::memcpy(&next, reinterpret_cast<char*>(first) + sizeof(btkQueueNode), sizeof next);
  return next;
}
void set_batch_after(btkQueueNode* first, btkQueueNode* next) {
  std::memcpy(reinterpret_cast<char*>(first) + sizeof(btkQueueNode), &next, sizeof next);
}
SharedMessages& shared_messages() {
  static auto* shared = new SharedMessages;  // never destroyed: threads may end after static destruction
  return *shared;
}

btkQueueNode* next_of(btkQueueNode* node) { return node->next.load(std::memory_order_relaxed); }

thread_local bool t_spare_gone = false;
struct SpareMessages {
  btkQueueNode* top = nullptr;
  int count = 0;
  SpareMessages() = default;
  SpareMessages(const SpareMessages&) = delete;
  SpareMessages& operator=(const SpareMessages&) = delete;
  ~SpareMessages() {
    t_spare_gone = true;
    while (top != nullptr) {
      btkQueueNode* next = next_of(top);
      btk_pvtheap_free(top);
      top = next;
    }
  }
};
thread_local SpareMessages t_spare;

void free_message(void* record) {
  if (t_spare_gone) return btk_pvtheap_free(record);
  SpareMessages& spare = t_spare;
  auto* node = static_cast<btkQueueNode*>(record);
  node->next.store(spare.top, std::memory_order_relaxed);
  spare.top = node;
  if (++spare.count <= kSpareMost) return;
  // A batch to the shared store; what it has no room for goes to the heap.
  btkQueueNode* batch = spare.top;
  btkQueueNode* last = batch;
  for (int i = 1; i < kSpareBatch; ++i) last = next_of(last);
  spare.top = next_of(last);
  spare.count -= kSpareBatch;
  last->next.store(nullptr, std::memory_order_relaxed);
  SharedMessages& shared = shared_messages();
  {
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.count + kSpareBatch <= kSharedMost) {
      set_batch_after(batch, shared.top);
      shared.top = batch;
      shared.count += kSpareBatch;
      return;
    }
  }
  while (batch != nullptr) {
    btkQueueNode* next = next_of(batch);
    btk_pvtheap_free(batch);
    batch = next;
  }
}

void* spare_message() {
  if (t_spare_gone) return nullptr;
  SpareMessages& spare = t_spare;
  if (spare.top == nullptr) {
    SharedMessages& shared = shared_messages();
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.top == nullptr) return nullptr;
    spare.top = shared.top;
    spare.count = kSpareBatch;
    shared.top = batch_after(spare.top);
    shared.count -= kSpareBatch;
  }
  btkQueueNode* node = spare.top;
  spare.top = next_of(node);
  --spare.count;
  // The next record is fetched for writing while this one is used.
  if (spare.top != nullptr)
    for (size_t at = 0; at < sizeof(btkEvMessage); at += 64) __builtin_prefetch(reinterpret_cast<char*>(spare.top) + at, 1);
  return node;
}
#endif

// A thread's list goes before the process's exit handlers run (the main
// thread's), and those may still make and release messages: afterwards
// messages come from and go to the heap directly.
thread_local bool t_free_messages_gone = false;
struct FreeMessages {
  btkMemStackList list{free_message};
  FreeMessages() = default;
  FreeMessages(const FreeMessages&) = delete;
  FreeMessages& operator=(const FreeMessages&) = delete;
  ~FreeMessages() { t_free_messages_gone = true; }
};
thread_local FreeMessages t_free_messages;

void* kind_or_user(const EvEventT* e, const btkEvMessage* m) {
  return m->kind != -1 ? reinterpret_cast<void*>(static_cast<intptr_t>(m->kind)) : e->user;
}

}  // namespace

btkEvMessage* btkEvMessageNew() {
  void* record = t_free_messages_gone ? nullptr : t_free_messages.list.GetItem();
  if (record == nullptr) record = spare_message();
  if (record == nullptr) record = btk_pvtheap_alloc(sizeof(btkEvMessage));
  if (record == nullptr) return nullptr;
  auto* m = new (record) btkEvMessage{};
  m->owner = m;
  m->flags.store(1);
  m->kind = -1;
  return m;
}

void btkEvMessageAddRef(btkEvMessage* message) { message->flags.fetch_add(1); }

void btkEvMessageRelease(btkEvMessage* message) {
  uint32_t flags = message->flags.fetch_sub(1) - 1;
  if ((flags & 0xFFFFF) != 0) return;
  if ((flags & BTK_EV_MSG_CLEAR_USER) != 0) message->user = nullptr;
  if (message->destructor != nullptr) {
    if (message->user != nullptr) message->destructor(message->user, message->arg);
    else if (message->arg != nullptr && (flags & BTK_EV_MSG_ALWAYS_DESTROY) != 0) message->destructor(nullptr, message->arg);
  }
  btkEvMessage* origin = message->origin;
  if (message->owner == message) {
    if (t_free_messages_gone) {
      btk_pvtheap_free(message);
    } else {
      t_free_messages.list.PutItem(message);
    }
  }
  if (origin != nullptr) btkEvMessageRelease(origin);
}

bool btkEvHandlerCreate(btkEvHandler** out, btkEvMessageCallback callback, void* user,
                        btkEvUserDestructor destructor, uint32_t options, bool asynchronous) {
  if (out == nullptr || *out != nullptr) return false;
  auto* h = new btkEvHandler;
  if (h == nullptr) return false;
  if (!btkEvHandlerInit(h, callback, user, destructor, options, asynchronous)) {
    h->Release();
    return false;
  }
  *out = h;
  return true;
}

bool btkEvHandlerInit(btkEvHandler* h, btkEvMessageCallback callback, void* user, btkEvUserDestructor destructor,
                      uint32_t options, bool asynchronous) {
  uint32_t own = options & ~0x87Fu;
  if (!asynchronous) own &= ~BTK_EV_OPT_PASSIVE;
  EvEventT* e = h->Event();
  e->handler = h;
  e->options = static_cast<uint16_t>((own & 0xFFFF) | BTK_EV_OPT_MESSAGE);
  e->mode = static_cast<uint16_t>((options >> 16) | 0x7 | (1u << 13));
  e->user = user;
  e->user_destructor = destructor;
  e->queue = new (std::nothrow) btkNtfSignalQueue(e);
  h->callback_ = callback;
  return e->queue != nullptr && (!asynchronous || h->OnBound());
}

btkEvHandler::~btkEvHandler() {
  if (event_.held_back != nullptr) btkEvMessageRelease(event_.held_back);
  event_.held_back = nullptr;
  if (event_.queue != nullptr) {
    btkQueueNode* node = nullptr;
    while (event_.queue->Pop(&node)) btkEvMessageRelease(reinterpret_cast<btkEvMessage*>(node));
    delete event_.queue;
    event_.queue = nullptr;
  }
  btkEvFilter* f = filters_;
  filters_ = filters_tail_ = nullptr;
  while (f != nullptr) {
    btkEvFilter* next = f->next;
    if (f->destructor != nullptr) f->destructor(f->user, f->source);
    btk_pvtheap_free(f);
    f = next;
  }
}

bool btkEvHandler::DeliverMsg(btkEvMessage* message) {
  if ((event_.options & BTK_EV_OPT_SYNC_DELIVERY) != 0) {
    btkEvPump* pump = btkEvBoundPump(this);
    if (pump != nullptr && pump->ThreadId() == GetCurrentThreadId()) {
      // On the bound thread the message is handled at once.
      Handle(message);
      return true;
    }
  }
  event_.queue->Push(&message->link);
  return true;
}

void btkEvHandler::Handle(btkEvMessage* m) {
  try {
    if (callback_ != nullptr) {
      FrameScope scope(this, 0, 0, nullptr, nullptr);
      callback_(this, 4, m, kind_or_user(&event_, m));
    } else {
      HandleMessage(4, m);
    }
  } catch (...) {
  }
  btkEvMessageRelease(m);
}

void btkEvHandler::Dispatch() {
  for (;;) {
    // A message peeked at, or not taken, comes first.
    // The slot is written only when it held one: posters read the line it
    // shares with the queue's address, and each write would take it from them.
    btkEvMessage* m = event_.held_back;
    if (m != nullptr) {
      event_.held_back = nullptr;
    } else {
      btkQueueNode* node = nullptr;
      if (!event_.queue->Pop(&node)) return;
      m = reinterpret_cast<btkEvMessage*>(node);
    }
    Handle(m);
  }
}

void btkEvHandler::HandleMessage(int flags, btkEvMessage* m) {
  auto low = static_cast<uint32_t>(m->code);
  auto high = static_cast<uint32_t>(m->code >> 32);
  if (m->code != 0) {
    std::unique_lock<std::mutex> lock(filter_lock_);
    for (btkEvFilter* f = filters_; f != nullptr; f = f->next) {
      if (f->source != nullptr && f->source != m->arg) continue;
      if (m->code < f->lowest || m->code > f->highest) continue;
      btkEvFilterCallback callback = f->callback;
      FrameScope scope(this, f->lowest, f->highest, f->source, f->user);
      lock.unlock();
      callback(this, flags, low, high, m->user, m->arg, scope.frame.user);
      return;
    }
  }
  FrameScope scope(this, 0, 0, nullptr, nullptr);
  OnMessage(flags, low, high, m->user, m->arg, kind_or_user(&event_, m));
}

namespace {

// The next message within a dispatch of this handler on this thread, when it
// fits the current frame's source and range; one that does not is held back.
btkEvMessage* next_in_frame(btkEvHandler* handler) {
  btkEvDispatchFrame* f = t_frame;
  if (f == nullptr || f->handler != handler) return nullptr;
  EvEventT* e = handler->Event();
  btkEvMessage* m = e->held_back;
  if (m != nullptr) {
    e->held_back = nullptr;  // see btkEvHandler::Dispatch
  } else {
    btkQueueNode* node = nullptr;
    if (!e->queue->Pop(&node)) return nullptr;
    m = reinterpret_cast<btkEvMessage*>(node);
  }
  bool source_fits = f->source == nullptr || f->source == m->arg;
  bool range_fits = (f->lowest == 0 && f->highest == 0) || (m->code >= f->lowest && m->code <= f->highest);
  if (!source_fits || !range_fits) {
    e->held_back = m;
    return nullptr;
  }
  return m;
}

}  // namespace

bool btkEvTakeMessage(btkEvHandler* handler, btkEvMessage** kept) {
  btkEvMessage* m = next_in_frame(handler);
  if (m == nullptr) return false;
  if (kept != nullptr) *kept = m;
  else btkEvMessageRelease(m);
  return true;
}

bool btkEvTakeMessageIf(btkEvHandler* handler, uint64_t code, void* arg, btkEvMessage** kept) {
  btkEvMessage* m = next_in_frame(handler);
  if (m == nullptr) return false;
  if (m->code != code || m->arg != arg) {
    handler->Event()->held_back = m;
    return false;
  }
  *kept = m;
  return true;
}

bool btkEvPeekMessage(btkEvHandler* handler, void** arg, void** kind, void** user, uint64_t* code) {
  btkEvMessage* m = next_in_frame(handler);
  if (m == nullptr) return false;
  if (code != nullptr) *code = m->code;
  *arg = m->arg;
  *kind = kind_or_user(handler->Event(), m);
  *user = m->user;
  handler->Event()->held_back = m;
  return true;
}

int btkEvFilterAdd(btkEvHandler* handler, uint64_t lowest, uint64_t highest, void* source,
                   btkEvFilterCallback callback, void* user, btkEvFilterDestructor destructor) {
  if (lowest > highest || callback == nullptr) return BTK_E_INVALID_ARG;
  auto* f = static_cast<btkEvFilter*>(btk_pvtheap_alloc(sizeof(btkEvFilter)));
  if (f == nullptr) return BTK_E_NO_MEMORY;
  *f = btkEvFilter{nullptr, nullptr, lowest, highest, source, callback, user, destructor};
  std::lock_guard<std::mutex> lock(handler->filter_lock_);
  f->previous = handler->filters_tail_;
  if (handler->filters_tail_ != nullptr) handler->filters_tail_->next = f;
  else handler->filters_ = f;
  handler->filters_tail_ = f;
  return 0;
}

int btkEvFilterRemove(btkEvHandler* handler, uint64_t lowest, uint64_t highest, void* source) {
  btkEvFilter* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(handler->filter_lock_);
    for (btkEvFilter* f = handler->filters_; f != nullptr; f = f->next) {
      if (f->lowest == lowest && f->highest == highest && f->source == source) {
        found = f;
        break;
      }
    }
    if (found == nullptr) return BTK_E_NOT_FOUND;
    if (found->previous != nullptr) found->previous->next = found->next;
    else handler->filters_ = found->next;
    if (found->next != nullptr) found->next->previous = found->previous;
    else handler->filters_tail_ = found->previous;
  }
  if (found->destructor != nullptr) found->destructor(found->user, found->source);
  btk_pvtheap_free(found);
  return 0;
}

bool btkEvPost(btkEvHandler* handler, btkEvMessage* message, uint32_t code_low, uint32_t code_high, void* user,
               void (*destructor)(void* user, void* arg), uint32_t options, void* arg) {
  if (message == nullptr) message = btkEvMessageNew();
  if (message == nullptr) return false;
  message->code = (static_cast<uint64_t>(code_high) << 32) | code_low;
  message->user = user;
  message->destructor = destructor;
  message->arg = arg;
  message->kind = -1;
  message->flags.fetch_or(options & (BTK_EV_MSG_CLEAR_USER | BTK_EV_MSG_ALWAYS_DESTROY));
  return handler->DeliverMsg(message);
}

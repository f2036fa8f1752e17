// The event bus. Its requests are messages for one handler dispatched on
// the pool; a handler's dispatches never overlap, so the subscriptions need
// no lock. Only the converter table is shared, under a re-entrant lock so
// that a converter or the remote dispatcher may post again.
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "asyncore/asyncore.h"
#include "asyncore/btkevbus.h"
#include "asyncore/btkevent.h"
#include "rtlcore/status.h"
#include "srcaevents/asyncore_internal.h"

namespace {

constexpr uint32_t kRequest = 1u << 31;

struct Converter {
  void* word;
  btkEvBusConverter convert;
  btkEvBusDataDestructor destructor;
};

struct Subscription {
  btkEvHandler* handler;  // one reference held
  void* source;
  int kind;
  void* word;
};

class btkEvBusImpl final : public btkEvBus {
 public:
  btkEvBusImpl() = default;
  ~btkEvBusImpl() override;
  bool Start();

  bool Post(uint32_t code_low, uint32_t code_high, void* data, btkEvBusDataDestructor destructor, void* arg,
            uint32_t options) override;
  bool Notify(uint32_t code_low, uint32_t code_high, void* user, void* arg) override;
  bool Subscribe(btkEvHandler* handler, uint32_t code_low, uint32_t code_high, void* source, int kind,
                 void* word) override;
  bool Unsubscribe(btkEvHandler* handler, uint32_t code_low, uint32_t code_high, void* source) override;
  int RegisterConverter(uint64_t code, void* word, btkEvBusConverter converter,
                        btkEvBusDataDestructor destructor) override;
  bool UnregisterConverter(uint64_t code) override;
  int Publish(uint32_t code_low, uint32_t code_high, void* data, uint32_t options) override;
  bool NotifyCode(uint32_t code_low, uint32_t code_high) override;

  btkEvRemoteDispatcher* remote = nullptr;

 private:
  static void Process(btkEvHandler* handler, int flags, btkEvMessage* request, void* self);
  bool Queue(uint64_t code, void* user, void* arg, EvEventT* subscriber, int kind, uint32_t flags);

  std::recursive_mutex lock_;
  std::map<uint64_t, Converter> converters_;
  btkEvHandler* handler_ = nullptr;
  std::map<uint64_t, std::vector<Subscription>> subscriptions_;  // the bus handler's only
};

uint64_t code_of(uint32_t low, uint32_t high) { return (static_cast<uint64_t>(high) << 32) | low; }

btkEvBusImpl::~btkEvBusImpl() {
  for (auto& [code, list] : subscriptions_) {
    for (Subscription& s : list) s.handler->Release();
  }
  if (handler_ != nullptr) handler_->Release();
}

bool btkEvBusImpl::Start() {
  return btkEvHandlerCreate(&handler_, Process, this, nullptr, btkEvModeOption(2), true);
}

bool btkEvBusImpl::Queue(uint64_t code, void* user, void* arg, EvEventT* subscriber, int kind, uint32_t flags) {
  btkEvMessage* m = btkEvMessageNew();
  if (m == nullptr) return false;
  m->code = code;
  m->user = user;
  m->arg = arg;
  m->subscriber = subscriber;
  m->kind = kind;
  m->flags.store(flags);
  return handler_->DeliverMsg(m);
}

bool btkEvBusImpl::Post(uint32_t code_low, uint32_t code_high, void* data, btkEvBusDataDestructor destructor,
                        void* arg, uint32_t options) {
  if ((options & BTK_BUS_REMOTE_ONLY) != 0 && (options & BTK_BUS_ALSO_REMOTE) == 0) {
    if (destructor != nullptr && data != nullptr) destructor(data, arg);
    return true;
  }
  btkEvMessage* m = btkEvMessageNew();
  if (m == nullptr) return false;
  const uint64_t code = code_of(code_low, code_high);
  m->code = code;
  m->user = data;
  m->destructor = destructor;
  m->arg = arg;
  options &= ~(BTK_EV_MSG_CLEAR_USER | BTK_EV_MSG_ALWAYS_DESTROY);
  if ((options & BTK_BUS_KEEP_CLASS) == 0) options &= ~(1u << 29);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  btkEvRemoteDispatcher* dispatcher = nullptr;
  const Converter* entry = nullptr;
  if ((options & BTK_BUS_ALSO_REMOTE) != 0) {
    auto it = converters_.find(code);
    if (it != converters_.end()) entry = &it->second;
    if (remote != nullptr && (data == nullptr || entry != nullptr)) {
      dispatcher = remote;
      if ((options & BTK_BUS_KEEP_CLASS) == 0) options |= BTK_BUS_BUS_MESSAGE;
    } else if ((options & BTK_BUS_REMOTE_ONLY) != 0) {
      btkEvMessageRelease(m);  // destroys the data
      return true;
    }
  }
  const bool local = (options & BTK_BUS_REMOTE_ONLY) == 0;
  m->flags.store(((dispatcher != nullptr ? 1u : 0u) + (local ? 1u : 0u)) | (options & 0x7FF00000u));
  if (local) handler_->DeliverMsg(m);
  if (dispatcher != nullptr) {
    dispatcher->Send(code_low, code_high, data, (options >> 27) & 7, data != nullptr ? entry->word : nullptr);
    btkEvMessageRelease(m);
  }
  return true;
}

bool btkEvBusImpl::Notify(uint32_t code_low, uint32_t code_high, void* user, void* arg) {
  return Queue(code_of(code_low, code_high), user, arg, nullptr, -1, 1 | kRequest);
}

bool btkEvBusImpl::NotifyCode(uint32_t code_low, uint32_t code_high) {
  return Queue(code_of(code_low, code_high), nullptr, nullptr, nullptr, -1, 1 | kRequest | BTK_BUS_BUS_MESSAGE);
}

bool btkEvBusImpl::Subscribe(btkEvHandler* handler, uint32_t code_low, uint32_t code_high, void* source, int kind,
                             void* word) {
  handler->AddRef();
  if (Queue(code_of(code_low, code_high), word, source, handler->Event(), kind, 1)) return true;
  handler->Release();
  return false;
}

bool btkEvBusImpl::Unsubscribe(btkEvHandler* handler, uint32_t code_low, uint32_t code_high, void* source) {
  return Queue(code_of(code_low, code_high), nullptr, source, handler->Event(), -1, 1 | kRequest);
}

int btkEvBusImpl::RegisterConverter(uint64_t code, void* word, btkEvBusConverter converter,
                                    btkEvBusDataDestructor destructor) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  try {
    if (!converters_.emplace(code, Converter{word, converter, destructor}).second) return BTK_E_ALREADY_EXISTS;
  } catch (const std::bad_alloc&) {
    return BTK_E_NO_MEMORY;
  }
  return 0;
}

bool btkEvBusImpl::UnregisterConverter(uint64_t code) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return converters_.erase(code) != 0;
}

int btkEvBusImpl::Publish(uint32_t code_low, uint32_t code_high, void* data, uint32_t options) {
  options |= BTK_BUS_BUS_MESSAGE;
  if (data == nullptr) return Post(code_low, code_high, nullptr, nullptr, nullptr, options) ? 0 : BTK_E_NO_MEMORY;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto it = converters_.find(code_of(code_low, code_high));
  if (it == converters_.end() || it->second.convert == nullptr) return BTK_E_NOT_FOUND;
  void* converted = nullptr;
  if (!it->second.convert(code_low, code_high, data, &converted)) return BTK_E_ERROR;
  btkEvBusDataDestructor destructor = it->second.destructor;
  if (Post(code_low, code_high, converted, destructor, nullptr, options)) return 0;
  if (destructor != nullptr && converted != nullptr) destructor(converted, nullptr);
  return BTK_E_NO_MEMORY;
}

// On the pool: one request at a time.
void btkEvBusImpl::Process(btkEvHandler*, int, btkEvMessage* request, void* self_arg) {
  auto* self = static_cast<btkEvBusImpl*>(self_arg);
  const uint32_t flags = request->flags.load();
  if (request->subscriber != nullptr) {
    auto* handler = static_cast<btkEvHandler*>(request->subscriber->handler);
    if ((flags & kRequest) == 0) {
      self->subscriptions_[request->code].push_back(Subscription{handler, request->arg, request->kind, request->user});
      return;
    }
    auto it = self->subscriptions_.find(request->code);
    if (it == self->subscriptions_.end()) return;
    for (auto s = it->second.begin(); s != it->second.end(); ++s) {
      if (s->handler == handler && s->source == request->arg) {
        s->handler->Release();
        it->second.erase(s);
        break;
      }
    }
    return;
  }
  auto it = self->subscriptions_.find(request->code);
  if (it == self->subscriptions_.end()) return;
  for (const Subscription& s : it->second) {
    if (s.source != nullptr && s.source != request->arg) continue;
    btkEvMessage* m = btkEvMessageNew();
    if (m == nullptr) continue;
    // Every delivery keeps the request, and so its data, alive.
    btkEvMessageAddRef(request);
    m->code = request->code;
    m->user = request->user;
    m->arg = request->arg;
    m->kind = s.kind;
    m->origin = request;
    s.handler->DeliverMsg(m);
  }
}

}  // namespace

btkEvBus* btk_ev_bus_create() {
  auto* bus = new (std::nothrow) btkEvBusImpl;
  if (bus != nullptr && !bus->Start()) {
    delete bus;
    return nullptr;
  }
  return bus;
}

btkEvBus* btkEvBusGet() {
  btkAsyncoreCore* core = btkAsyncoreCurrent();
  return core != nullptr ? static_cast<btkEvBus*>(core->bus) : nullptr;
}

void btkEvBusSetRemoteDispatcher(btkEvRemoteDispatcher* dispatcher) {
  btkAsyncoreCore* core = btkAsyncoreCurrent();
  if (core == nullptr) return;
  core->remote_dispatcher = dispatcher;
  if (core->bus != nullptr) static_cast<btkEvBusImpl*>(static_cast<btkEvBus*>(core->bus))->remote = dispatcher;
}

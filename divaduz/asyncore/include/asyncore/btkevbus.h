// The process's event bus: handlers subscribe to 64-bit codes (optionally
// from one source), anybody notifies or publishes. Nothing is delivered on
// the caller's thread: each request becomes a message for the bus's own
// handler on the job pool, which keeps the subscriptions and posts to the
// subscribers, each of which runs it on its own dispatch thread.
// Publications of codes with a converter may also go to the core's remote
// dispatcher for other processes.
#pragma once

#include <cstdint>

class btkEvHandler;

// Post options.
constexpr uint32_t BTK_BUS_BUS_MESSAGE = 1u << 20;
constexpr uint32_t BTK_BUS_KEEP_CLASS = 1u << 27;
constexpr uint32_t BTK_BUS_REMOTE_ONLY = 1u << 30;
constexpr uint32_t BTK_BUS_ALSO_REMOTE = 1u << 31;

using btkEvBusDataDestructor = void (*)(void* data, void* arg);
/// Converts published data for other processes; true on success.
using btkEvBusConverter = bool (*)(uint32_t code_low, uint32_t code_high, void* data, void** converted);

/// The outside component that carries publications to other processes.
class btkEvRemoteDispatcher {
 public:
  virtual ~btkEvRemoteDispatcher() = default;
  virtual void Send(uint32_t code_low, uint32_t code_high, void* data, uint32_t class_bits, void* word) = 0;
};

class btkEvBus {
 public:
  virtual ~btkEvBus() = default;
  virtual bool Post(uint32_t code_low, uint32_t code_high, void* data, btkEvBusDataDestructor destructor, void* arg,
                    uint32_t options) = 0;
  virtual bool Notify(uint32_t code_low, uint32_t code_high, void* user, void* arg) = 0;
  /// kind -1: the subscriber's own user data reaches its callback.
  virtual bool Subscribe(btkEvHandler* handler, uint32_t code_low, uint32_t code_high, void* source, int kind,
                         void* word) = 0;
  virtual bool Unsubscribe(btkEvHandler* handler, uint32_t code_low, uint32_t code_high, void* source) = 0;
  /// 0, 261 when the code has a converter, 112 without memory.
  virtual int RegisterConverter(uint64_t code, void* word, btkEvBusConverter converter,
                                btkEvBusDataDestructor destructor) = 0;
  virtual bool UnregisterConverter(uint64_t code) = 0;
  /// 0; 43 without a converter (the data stays the caller's), 1 when it
  /// failed, 112 when posting failed.
  virtual int Publish(uint32_t code_low, uint32_t code_high, void* data, uint32_t options) = 0;
  virtual bool NotifyCode(uint32_t code_low, uint32_t code_high) = 0;
};

/// The bus of the current core, or null.
btkEvBus* btkEvBusGet();
/// Installs the dispatcher for other processes (null: none); the caller keeps it.
void btkEvBusSetRemoteDispatcher(btkEvRemoteDispatcher* dispatcher);

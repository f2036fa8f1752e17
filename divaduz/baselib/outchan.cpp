// Output channels: the channel table, writing and delivery.
#include "baselib/outchan.h"

#include <new>
#include <sstream>

#include "baselib/thr.h"
#include "rtlcore/rtlcore.h"

struct btk_outchan {
  uint8_t open = 0;                  // 1 while a function is installed
  btk_outchan_fn function = nullptr;  // receives the collected text
  std::ostringstream stream;          // the message being collected
};

namespace {

btk_outchan** table = nullptr;  // 32 entries, made on first use
uint32_t closed_mask = 0;       // bit i: channel i was closed

// Made on first use rather than as a namespace-scope object, so that it
// exists whichever static initialiser writes first.
thrMutex& channel_lock() {
  static thrMutex lock(false);
  return lock;
}

btk_outchan** table_made() {
  if (table == nullptr) {
    void* block = btk_alloc(sizeof(btk_outchan*) * BTK_OUTCHAN_COUNT);
    if (block == nullptr) return nullptr;
    table = static_cast<btk_outchan**>(block);
    for (int i = 0; i < BTK_OUTCHAN_COUNT; ++i) table[i] = nullptr;
  }
  return table;
}

btk_outchan* record_new() {
  void* block = btk_alloc(sizeof(btk_outchan));
  return block != nullptr ? new (block) btk_outchan : nullptr;
}

void record_delete(btk_outchan* channel) {
  channel->~btk_outchan();
  btk_free(channel);
}

void set_function_locked(int index, btk_outchan_fn function) {
  if (index < 0 || index >= BTK_OUTCHAN_COUNT) return;
  const uint32_t bit = 1u << index;
  if (function == nullptr) {
    if (table != nullptr && table[index] != nullptr) table[index]->open = 0;
    closed_mask |= bit;
    return;
  }
  btk_outchan** t = table_made();
  if (t == nullptr) return;
  if (t[index] == nullptr) t[index] = record_new();
  if (t[index] == nullptr) return;
  t[index]->function = function;
  t[index]->open = 1;
  closed_mask &= ~bit;
}

}  // namespace

void btk_outchan_set_function(int index, btk_outchan_fn function) {
  thrMutexLock hold(&channel_lock());
  set_function_locked(index, function);
}

uint32_t btk_outchan_set_functions(int n, btk_outchan_fn function) {
  thrMutexLock hold(&channel_lock());
  const uint32_t before = closed_mask;
  if (n >= BTK_OUTCHAN_COUNT) n = BTK_OUTCHAN_COUNT - 1;
  for (int i = 0; i <= n; ++i) set_function_locked(i, function);
  return before;
}

uint32_t btk_outchan_closed_mask() {
  thrMutexLock hold(&channel_lock());
  return closed_mask;
}

btk_outchan* btk_outchan_get(int index) {
  if (index < 0 || index >= BTK_OUTCHAN_COUNT) return nullptr;
  thrMutexLock hold(&channel_lock());
  if (table == nullptr) return nullptr;
  btk_outchan* channel = table[index];
  return channel != nullptr && channel->open != 0 ? channel : nullptr;
}

btk_outchan* btk_outchan_write(btk_outchan* channel, const char* text) {
  thrMutexLock hold(&channel_lock());
  if (channel != nullptr && text != nullptr) channel->stream << text;
  return channel;
}

btk_outchan* btk_outchan_write_number(btk_outchan* channel, int value) {
  thrMutexLock hold(&channel_lock());
  if (channel != nullptr) channel->stream << value;
  return channel;
}

btk_outchan* btk_outchan_apply(btk_outchan* channel, btk_outchan_manip manipulator) {
  thrMutexLock hold(&channel_lock());
  if (channel != nullptr && manipulator != nullptr) manipulator(channel->stream);
  return channel;
}

int btk_outchan_call(btk_outchan* channel, btk_outchan_op operation) {
  if (channel == nullptr || operation == nullptr) return 0;
  return operation(channel);
}

int btk_outchan_flush(btk_outchan* channel) {
  thrMutexLock hold(&channel_lock());
  if (channel == nullptr) return 0;
  std::ostringstream& s = channel->stream;
  s.clear();
  // The terminator ends this message; the buffer keeps its size and the
  // next message is written over the old one from the start.
  s.put('\0');
  if (channel->function != nullptr) channel->function(s.view().data());
  s.seekp(0);
  return 0;
}

std::ostream& btk_endl(std::ostream& stream) {
  stream.put('\n');
  return stream.flush();
}

void btk_outchan_release_all() {
  thrMutexLock hold(&channel_lock());
  if (table == nullptr) return;
  for (int i = 0; i < BTK_OUTCHAN_COUNT; ++i) {
    if (table[i] != nullptr) record_delete(table[i]);
  }
  btk_free(table);
  table = nullptr;
}

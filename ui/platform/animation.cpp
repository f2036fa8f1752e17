// Tweens: a fixed table of slots, each driven by a toolkit timer. The clock
// is the timers' own (the tick count), so tweens follow the virtual clock.
#include <cmath>
#include <cstdlib>

#include "options.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/timers.h"

namespace {

// Runs tweens from a static table: a start claims a free slot and gives its address to a repeating
// timer, and each tick works out an offset from the elapsed time and hands start plus offset to
// the callback. A slot is free again once its tween has ended or been stopped, so a tween pointer
// is good only until then. With all 256 slots in use, a start returns null.
constexpr int kSlots = 256;
ui_animation_t g_slots[kSlots];
double g_pi = 0.0;
// -1 means the option has not been read; after the first call the answer is kept, so later changes
// of the option have no effect.
int g_resize_animation = -1;

int64_t now_ms() {
  ui_timeval t{};
  _ui_timer_now(&t);
  return static_cast<int64_t>(t.seconds) * 1000 + t.microseconds / 1000;
}

}  // namespace

int _ui_use_resize_animation() {
  if (g_resize_animation == -1) {
    const char* option = _ui_getenv_hidden(kOptResizeAnimation);
    g_resize_animation = option != nullptr && (*option == 't' || *option == 'T') ? 1 : 0;
    if (g_resize_animation != 0) _ui_msg_info(UI_MSG_INTERNAL, "Using animation for component resizing");
  }
  return g_resize_animation;
}

ui_animation_t* _ui_animation_start(int kind, int start, int end, int duration, int rate,
                                    ui_animation_callback callback, void* data) {
  // A rate above 1000 a second would make frames of 0 ms.
  if (duration <= 0 || rate <= 0 || rate > 1000 || callback == nullptr) return nullptr;
  // Both divisions drop the remainder: 200 ms at a rate of 60 gives 1000 / 60 = 16 ms and 200 / 16
  // = 12 frames, so the timer runs every 200 / 12 = 16 ms.
  const int frames = duration / (1000 / rate);
  if (frames <= 1) return nullptr;
  ui_animation_t* slot = nullptr;
  for (int i = kSlots - 1; i >= 0 && slot == nullptr; --i) {
    if (g_slots[i].active == 0) slot = &g_slots[i];
  }
  if (slot == nullptr) return nullptr;
  *slot = ui_animation_t{1, kind, start, end - start, 0, now_ms(), duration, callback, data, nullptr};
  if (kind != 0 && g_pi == 0.0) g_pi = std::acos(-1.0);
  slot->timer = _ui_timer_add(duration / frames, _ui_animation_tick, slot, nullptr);
  return slot;
}

int _ui_animation_stop(ui_animation_t* tween) {
  if (tween == nullptr || tween->active == 0) return -1;
  if (tween->timer != nullptr) _ui_timer_kill(tween->timer);
  tween->timer = nullptr;
  tween->active = 0;
  return 0;
}

int _ui_animation_tick(void* data, void* /*argument*/) {
  auto* tween = static_cast<ui_animation_t*>(data);
  if (tween->active == 0) return 0;
  const int64_t now = now_ms();
  // If the clock has gone back, the tween starts again from now, which keeps the elapsed time from
  // being negative.
  if (now < tween->start_time) tween->start_time = now;
  const int64_t elapsed = now - tween->start_time;
  double t = static_cast<double>(elapsed) / tween->duration;
  if (t > 1.0) t = 1.0;
  int offset = 0;
  switch (tween->kind) {
    case 0:
      // Linear, multiplied in 64 bits before the division: 100 of 400 ms with a delta of 200 gives
      // 50. It can run past the delta on a late tick; the test for the last frame below cuts it
      // back.
      offset = static_cast<int>(static_cast<int64_t>(static_cast<uint32_t>(elapsed)) * tween->delta /
                                tween->duration);
      break;
    // Slow at both ends: t = 0 gives cos(pi) = -1 and offset 0, t = 0.5 gives half the delta, and
    // t = 1 gives all of it.
    case 1: offset = static_cast<int>((std::cos(g_pi * t + g_pi) + 1.0) * 0.5 * tween->delta); break;
    // Fast first, then slowing: t = 0.5 already gives about 0.71 of the delta.
    default: offset = static_cast<int>(std::sin(0.5 * g_pi * t) * tween->delta); break;
  }
  // The end is judged by distance, not time, and by absolute values so that falling tweens work
  // too. A delta of 0 ends on the first tick.
  const bool last = std::llabs(offset) >= std::llabs(static_cast<int64_t>(tween->delta));
  if (last) offset = tween->delta;
  tween->offset = offset;
  const int go_on = tween->callback(tween->start + offset, tween->data);
  if (go_on == 0 || last) {
    tween->timer = nullptr;
    tween->active = 0;
  }
  return last ? 0 : 1;
}

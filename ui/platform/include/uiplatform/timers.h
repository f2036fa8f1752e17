// Toolkit timers and tweens. A timer is a record with a callback that the
// Windows back end drives with a window timer on the application window;
// timers set while a trail is read wait until _ui_timer_restart_timers.
// Tweens drive an integer from a start to an end value, one step per timer
// tick. Toolkit thread only.
#pragma once

#include <cstdint>

/// Keeps the timer while it answers non-zero.
using ui_timer_callback = int (*)(void* data, void* argument);

/// Flags of a timer's id word (the serial id is in bits 8-31).
constexpr uint32_t UI_TIMER_STARTED = 1, UI_TIMER_ARMED = 2, UI_TIMER_APPLICATION = 4;

struct ui_timer_t {
  uintptr_t native_id;  // the back end's; 0 when not armed
  uint32_t id_flags;
  int duration;  // ms, above 0
  ui_timer_callback callback;
  void* data;
  void* argument;
};

/// {seconds, microseconds}.
struct ui_timeval {
  long seconds;
  long microseconds;
};

/// The period of the auto-scroll of a selection dragged past a view's edge.
constexpr int UI_AUTO_SCROLL_PERIOD = 50;

/// A new timer, started unless a trail is read; null on failure (logged).
ui_timer_t* _ui_timer_set(uint32_t flags, int duration, ui_timer_callback callback, void* data, void* argument);
ui_timer_t* _ui_timer_add(int duration, ui_timer_callback callback, void* data, void* argument);
/// An application timer: traced, followed by the flush of pending state.
ui_timer_t* _ui_timer_add_traced(int duration, ui_timer_callback callback, void* data, void* argument);
/// -1 for null; 0 for a timer already gone; else the back end's stop.
int _ui_timer_kill(ui_timer_t* timer);
/// Stops and frees every timer; the back end's shut-down.
int _ui_timer_kill_all();
/// Starts every timer held back; -1 while a trail is still read.
int _ui_timer_restart_timers();
/// Reads the tracing switch (UI_TIMER_TRACE) and initialises the back end.
int _ui_timer_set_tracing();
/// One expiry: the result keeps (non-zero) or ended (0) the timer.
int _ui_timer_fire(ui_timer_t* timer);
/// The back end's clock (the tick count); -1 for null.
int _ui_timer_now(ui_timeval* out);
/// Milliseconds from start to the clock's now (negative when it went back).
long long _ui_timer_elapsed_ms(const ui_timeval& start);
/// The number of live timers, and the next serial id (tests).
int _ui_timer_count();
void _ui_timer_set_next_serial(uint32_t serial);

// ---- Tweens -------------------------------------------------------------------------------

/// Easing: 0 linear, 1 cosine (slow at both ends), 2 sine (slow end).
using ui_animation_callback = int (*)(int value, void* data);

struct ui_animation_t {
  int active;
  int kind;
  int start;
  int delta;
  int offset;
  int64_t start_time;
  int duration;
  ui_animation_callback callback;
  void* data;
  ui_timer_t* timer;
};

/// The resize-animation switch (UI_RESIZE_ANIMATION), decided once.
int _ui_use_resize_animation();
/// A running tween, or null when it would not animate (too short, no slot,
/// a bad rate or duration, no callback).
ui_animation_t* _ui_animation_start(int kind, int start, int end, int duration, int rate,
                                    ui_animation_callback callback, void* data);
/// -1 for null or a free slot; else stopped, 0.
int _ui_animation_stop(ui_animation_t* tween);
/// The timer's callback: one step; 1 to keep the timer.
int _ui_animation_tick(void* tween, void* argument);

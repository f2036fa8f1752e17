// Between the core's start and the job pool.
#pragma once

/// Makes the calling thread a pool thread (its deque and victim order) and
/// registers it; a thread already registered is left as it is. False
/// without memory.
bool btk_thr_pool_join_calling_thread();

/// Whether the pool was started: only then does anything take its events.
bool btk_thr_pool_running();

struct EvEventT;
/// The pool's event queue: a worker runs the event's dispatch.
void btk_thr_pool_queue_event(EvEventT* event);
/// The pool's timed events: when the event's due time comes (at once for
/// 0; a due time before 1970 counts from now), its schedule runs.
void btk_thr_pool_timed_event(EvEventT* event);
/// Wakes the thread that waits for the events with a handle (kind), so
/// that it lets a stopped one go.
void btk_thr_pool_wake_waits();
/// Runs a due event's schedule: on the pool (mode 2) or a thread of its own.
void btk_ev_schedule_due(EvEventT* event);

class btkEvBus;
/// A new bus with its handler, or null.
btkEvBus* btk_ev_bus_create();

// What the value components share: firing their actions with the delayed
// Update (queued while another dialog blocks theirs), their timers held in
// attributes and the clamp of computed positions. Main thread only.
#pragma once

#include <cstdint>

#include "uikernel/action_ids.h"
#include "uikernel/db.h"
#include "uiplatform/timers.h"

/// Codes of _ui_value_fire_action besides the actions: 0 fires a pending
/// Update; schedule starts the delayed Update (fires it at once without a
/// delay).
constexpr int UI_VALUE_PENDING = 0, UI_VALUE_SCHEDULE = 85;
/// The Update action.
constexpr int UI_VALUE_UPDATE = UI_Update_Action;

/// Fires code for a value component: 0 or Update (7) fire the pending
/// Update (Update fires one anyway); UI_VALUE_SCHEDULE starts _UpdateTimer
/// for UpdateDelay ms with timer and the argument UI_VALUE_SCHEDULE; any
/// other action fires the pending Update first. 1 when a delayed Update was
/// started, else 0.
int _ui_value_fire_action(DBHandle component, int code, ui_timer_callback timer);
/// Fires an action at once, or queues it while another dialog blocks the
/// component's.
void _ui_value_deliver(DBHandle component, int action);
/// Whether the timer held in attribute runs; stopping it (the attribute
/// cleared).
bool _ui_value_timer_runs(DBHandle component, int attribute);
void _ui_value_kill_timer(DBHandle component, int attribute);
/// Starts a timer of duration ms with the component and argument, held in
/// attribute.
void _ui_value_start_timer(DBHandle component, int attribute, int duration, ui_timer_callback timer,
                           int argument);
/// UpdateDelay in ms (negative: the double-click time).
int _ui_value_update_delay(DBHandle component);
/// A computed position within the range of int.
int _ui_clamp_to_int_range(int64_t value);

// The value components' shared protocol: Arm when an interaction begins,
// Update when the value settles (at once or after UpdateDelay), Disarm when
// it ends; the pending Update is a toolkit timer held in _UpdateTimer.
#include "value_common.h"

#include <cstdint>
#include <limits>

#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/services.h"

namespace {

// The value classes keep the delayed Update's timer under one id.
constexpr int kUpdateTimer = UI_slider_update_timer_Attr;
static_assert(kUpdateTimer == UI_spin_box_update_timer_Attr && kUpdateTimer == UI_scroll_bar_update_timer_Attr);
// What the blocking stack answers for a device another dialog blocks.
constexpr int kBlocked = 2;

}  // namespace

void _ui_value_deliver(DBHandle c, int action) {
  if (_ui_dlg_can_get_user_input(_ui_krn_get_device(c)) == kBlocked) {
    _ui_krn_queue_action(c, action);
  } else {
    _ui_krn_do_action(c, action);
  }
}

bool _ui_value_timer_runs(DBHandle c, int attribute) {
  return db_value_by_name(c, attribute) != DB_HANDLE_ERROR &&
         _ui_attr_retrieve_ptr(c, attribute) != nullptr;
}

void _ui_value_kill_timer(DBHandle c, int attribute) {
  if (!_ui_value_timer_runs(c, attribute)) return;
  _ui_timer_kill(static_cast<ui_timer_t*>(_ui_attr_retrieve_ptr(c, attribute)));
  _ui_attr_modify_value(c, attribute, static_cast<void*>(nullptr));
}

void _ui_value_start_timer(DBHandle c, int attribute, int duration, ui_timer_callback timer,
                           int argument) {
  _ui_value_kill_timer(c, attribute);
  void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(c));
  void* arg = reinterpret_cast<void*>(static_cast<intptr_t>(argument));
  _ui_attr_modify_value(c, attribute,
                        static_cast<void*>(_ui_timer_add(duration, timer, data, arg)));
}

int _ui_value_update_delay(DBHandle c) {
  const int delay = _ui_attr_retrieve_int(c, UI_update_delay_Attr);
  return delay < 0 ? _ui_get_double_click_time() : delay;
}

int _ui_value_fire_action(DBHandle c, int code, ui_timer_callback timer) {
  if (code == UI_VALUE_PENDING || code == UI_VALUE_UPDATE) {
    if (_ui_value_timer_runs(c, kUpdateTimer)) {
      _ui_value_kill_timer(c, kUpdateTimer);
      _ui_value_deliver(c, UI_VALUE_UPDATE);
    } else if (code == UI_VALUE_UPDATE) {
      _ui_value_deliver(c, UI_VALUE_UPDATE);
    }
    return 0;
  }
  if (code == UI_VALUE_SCHEDULE) {
    _ui_value_kill_timer(c, kUpdateTimer);
    const int delay = _ui_value_update_delay(c);
    if (delay > 0) {
      _ui_value_start_timer(c, kUpdateTimer, delay, timer, UI_VALUE_SCHEDULE);
      return 1;
    }
    _ui_value_deliver(c, UI_VALUE_UPDATE);
    return 0;
  }
  _ui_value_fire_action(c, UI_VALUE_PENDING, timer);
  if (db_key_is_valid(c) != 0) _ui_value_deliver(c, code);
  return 0;
}

int _ui_clamp_to_int_range(int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

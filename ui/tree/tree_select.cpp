// The Tree's Select dispatch: a Select fired now, one that waits for
// SelectDelay (so that a double click can still become an Activate), and
// the delivery of a pending one.
#include <cstdint>

#include "graph_internal.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/user_class.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uitree/tree_select.h"

namespace {

ui_timer_t* pending(DBHandle component) {
  return static_cast<ui_timer_t*>(_ui_attr_retrieve_ptr(component, UI_TREE_ATTR_SELECT_TIMER));
}

// Forgets the pending delayed Select; whether there was one.
bool cancel(DBHandle component) {
  ui_timer_t* timer = pending(component);
  if (timer == nullptr) return false;
  _ui_timer_kill(timer);
  _ui_attr_modify_value(component, UI_TREE_ATTR_SELECT_TIMER, static_cast<void*>(nullptr));
  return true;
}

int fire_delayed(DBHandle component) {
  cancel(component);
  int delay = _ui_attr_retrieve_int(component, UI_select_delay_Attr);
  if (delay < 0) delay = _ui_get_double_click_time();
  // Without graphics no clock runs the timer: the Select is not lost but
  // delivered at once, as when a timer cannot be started.
  if (delay > 0 && _ui_display_type() != 0) {
    if (ui_timer_t* timer = _ui_timer_add(delay, tree_select_timer_expired, reinterpret_cast<void*>(static_cast<uintptr_t>(component)),
                                          nullptr);
        timer != nullptr) {
      _ui_attr_modify_value(component, UI_TREE_ATTR_SELECT_TIMER, static_cast<void*>(timer));
      return 0;
    }
  }
  return _ui_krn_do_action(component, UI_TREE_SELECT);
}

}  // namespace

const ui_class_attr_name ui_tree_private_attrs[] = {
    {UI_TREE_ATTR_DRAGGING, "_TreeDragging"},
    {UI_TREE_ATTR_FOCUS_COLUMN, "_FocusColumn"},
    {UI_TREE_ATTR_TREE, "_Tree"},
    {UI_TREE_ATTR_SELECT_TIMER, "_TreeSelectTimer"},
    {UI_TREE_ATTR_DEPENDENT, "_DependentData"},
    {UI_TREE_ATTR_INIT_SEL_COLUMNS, "_InitSelectedColumns"},
    {UI_ATTR_LIST_END, nullptr},
};

int _ui_tree_fire_select(DBHandle component, int code) {
  switch (code) {
    case UI_TREE_REASON_LEFT_PRESS:
    case UI_TREE_REASON_RIGHT_PRESS:
    case UI_TREE_REASON_KEY:
      graph_put_int(component, UI_closing_Attr, code == UI_TREE_REASON_LEFT_PRESS ? 1 : 0);
      [[fallthrough]];
    case 0:
    case UI_TREE_SELECT:
      cancel(component);
      return code == 0 ? 0 : _ui_krn_do_action(component, UI_TREE_SELECT);
    case UI_TREE_REASON_LEFT_DELAYED:
    case UI_TREE_REASON_RIGHT_DELAYED:
    case UI_TREE_REASON_KEY_DELAYED:
      graph_put_int(component, UI_closing_Attr, code == UI_TREE_REASON_LEFT_DELAYED ? 1 : 0);
      [[fallthrough]];
    case UI_TREE_REASON_DELAYED:
      return fire_delayed(component);
    default:
      cancel(component);
      return _ui_krn_do_action(component, code);
  }
}

int tree_action_notify(DBHandle component) {
  if (cancel(component)) _ui_krn_do_action(component, UI_TREE_SELECT);
  return 0;
}

int tree_select_timer_expired(void* component, void*) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(component));
  // The timer ends with this call: forget it before the Select runs.
  _ui_attr_modify_value(c, UI_TREE_ATTR_SELECT_TIMER, static_cast<void*>(nullptr));
  _ui_krn_do_action(c, UI_TREE_SELECT);
  return 0;
}

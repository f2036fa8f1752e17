// The TextArea and the trails: what marks it changed for the Update that
// a trail records.
#include "textarea_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"
#include "uiplatform/focus.h"
#include "uiresources/trail.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

int textarea_trail_mode(DBHandle c) {
  return _ui_trail_output_enabled(c) != 0 && get(c, UI_trail_output_Attr) == 2 ? 2 : 0;
}

int textarea_mark_changed(DBHandle c) {
  if (get(c, UI_editable_Attr) == 0 || get(c, UI_user_input_Attr) != 0) return 0;
  const bool focused = _ui_focus_get_deferred() == c;
  if (!focused && textarea_trail_mode(c) != 2 && _ui_krn_is_accessible(c) == 0) return 0;
  put(c, UI_changed_Attr, 1);
  put(c, UI_text_changed_Attr, 1);
  // With the focus the Update follows when the focus leaves.
  if (focused || textarea_trail_mode(c) == 2 || _ui_is_reading_trail() != 0) return 0;
  textarea_raise_action(c, kActionUpdate);
  return 1;
}

// The scroll bars ScrollBarPosition gives, shared by the scrolling text
// components.
#include "uitextcomponents/scrollbar_sides.h"

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"

int _ui_comp_scroll_bar_sides(DBHandle component, bool* horizontal, bool* vertical) {
  int p = _ui_attr_retrieve_int(component, UI_scroll_bar_position_Attr);
  // Right to left swaps the left and right columns of the keypad.
  if (p >= 1 && p <= 9 && _ui_krn_has_attr(component, UI_reading_order_Attr) != 0 &&
      _ui_attr_retrieve_int(component, UI_reading_order_Attr) == 1)
    p = (p - 1) / 3 * 3 - (p - 1) % 3 + 3;
  const bool valid = p >= 1 && p <= 9;
  // The middle row has no horizontal bar, the middle column no vertical one.
  if (horizontal != nullptr) *horizontal = valid && (p - 1) / 3 != 1;
  if (vertical != nullptr) *vertical = valid && (p - 1) % 3 != 1;
  return p;
}

// What the value components share.
#include "uicomponents/value_helpers.h"

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"

double _ui_clamp_to_range(DBHandle c, double x) {
  const double a = _ui_attr_retrieve_double(c, UI_min_double_Attr);
  const double b = _ui_attr_retrieve_double(c, UI_max_double_Attr);
  if (a == b) return x;
  const double low = a < b ? a : b, high = a < b ? b : a;
  return x < low ? low : x > high ? high : x;
}

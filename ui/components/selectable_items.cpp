// The two forms of the selectable items, each rebuilt from the other.
#include "uicomponents/selectable_items.h"

#include <algorithm>
#include <vector>

#include "rtlcore/xar.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"

int _ui_names_to_selectable_items(DBHandle component) {
  void* p = nullptr;
  const int n = _ui_attr_retrieve(component, UI_selectable_names_Attr, &p);
  if (n < 0) return -1;
  int* indices = nullptr;
  const int count = _ui_genclass_indices_from_names(component, UI_names_Attr, n,
                                                    static_cast<const char* const*>(p), &indices);
  const int result =
      _ui_attr_modify(component, UI_selectable_items_Attr, indices, std::max(count, 0));
  if (indices != nullptr) xar_free(&indices);
  return result;
}

int _ui_selectable_items_to_names(DBHandle component) {
  void* p = nullptr;
  const int n = _ui_attr_retrieve(component, UI_selectable_items_Attr, &p);
  if (n < 0) return -1;
  void* q = nullptr;
  const int items = _ui_attr_retrieve(component, UI_names_Attr, &q);
  const auto* indices = static_cast<const int*>(p);
  const auto* names = static_cast<const char* const*>(q);
  std::vector<const char*> selectable;
  for (int i = 0; i < n; ++i) {
    if (indices[i] >= 0 && indices[i] < items) selectable.push_back(names[indices[i]]);
  }
  return _ui_attr_modify(component, UI_selectable_names_Attr,
                         selectable.empty() ? nullptr : selectable.data(),
                         static_cast<int>(selectable.size()));
}

// The mnemonics of a row of labelled titles.
#include "uicomponents/tab_mnemonics.h"

#include "uicomponents/comp_attrs.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uiplatform/textutil.h"
#include "uiresources/key_table.h"

// Adds the mnemonics of a component's labels, or removes them when add is 0, working from the last
// label to the first. Null labels and those without a mnemonic are skipped; one failure makes the
// result -1 but the rest are still handled.
int _ui_tab_set_mnemonics(DBHandle component, int add) {
  if (!comp::has(component, UI_labels_Attr)) return 0;
  void* p = nullptr;
  const int count = _ui_attr_retrieve(component, UI_labels_Attr, &p);
  const auto* labels = static_cast<const char16_t* const*>(p);
  int result = 0;
  for (int i = count - 1; i >= 0 && labels != nullptr; --i) {
    char16_t ch = 0;
    if (labels[i] == nullptr || _ui_mnemonic_index(labels[i], &ch) < 0 || ch == 0) continue;
    const int done = add != 0 ? _ui_krn_add_mnemonic(component, ch) : _ui_krn_remove_mnemonic(component, ch);
    if (done != 0) result = -1;
  }
  return result;
}

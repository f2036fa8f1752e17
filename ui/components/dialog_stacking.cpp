// The stacking list of the Dialog class.
#include "uicomponents/dialog_stacking.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "dialog_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/dialog_blocking.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"

namespace {

std::optional<std::vector<DBHandle>>& g_list() {
  static std::optional<std::vector<DBHandle>> l;
  return l;
}
std::vector<DBHandle>& list() {
  if (!g_list()) g_list().emplace();
  return *g_list();
}

using dlg::blocked;
// An attribute of a key the database still holds, else fallback.
int held_int_attr(DBHandle d, int id, int fallback) {
  return dlg::held(d) ? dlg::int_attr(d, id, fallback) : fallback;
}
DBHandle associate_of(DBHandle d) {
  return static_cast<DBHandle>(
      held_int_attr(d, UI_associate_Attr, static_cast<int>(DB_HANDLE_ERROR)));
}

// Takes d out where it stands at from or behind (searching from the end);
// true when it was there.
bool take_out(DBHandle d, int from) {
  auto& l = list();
  for (int i = static_cast<int>(l.size()) - 1; i >= from; --i) {
    if (l[static_cast<size_t>(i)] == d) {
      l.erase(l.begin() + i);
      return true;
    }
  }
  return false;
}
void to_front(DBHandle d, int from) {
  take_out(d, from);
  list().insert(list().begin(), d);
}

// The deepest blocking dialog that the dialog opened, directly or through
// other blocking dialogs.
DBHandle raise_root(DBHandle dialog) {
  DBHandle* stack = nullptr;
  const int depth = _ui_block_dialog_list(&stack);
  DBHandle current = dialog;
  // Each step goes one blocking dialog up; the depth bounds the walk.
  for (int steps = 0; steps <= depth; ++steps) {
    DBHandle next = DB_HANDLE_ERROR;
    for (int i = depth - 1; i >= 0 && next == DB_HANDLE_ERROR; --i) {
      if (stack[i] != current && _ui_dialog_mapped_ancestor(stack[i]) == current) next = stack[i];
    }
    if (next == DB_HANDLE_ERROR) break;
    current = next;
  }
  freemem(stack);
  return current;
}

bool keeps_in_front(DBHandle d) {
  if (held_int_attr(d, UI_always_on_top_Attr, 0) != 0) return true;
  const int style = held_int_attr(d, UI_dialog_style_Attr, 0);
  if (style == 3 || style == 6) return true;
  const DBHandle a = associate_of(d);
  return dlg::held(a) && _ui_krn_is_managed(a) == 1 &&
         held_int_attr(a, UI_always_on_top_Attr, 0) != 0;
}

int pull(DBHandle q, int* group_length) {
  auto& l = list();
  std::vector<DBHandle> moved;
  for (int i = static_cast<int>(l.size()) - 1; i >= *group_length;) {
    const DBHandle e = l[static_cast<size_t>(i)];
    if (e != q && associate_of(e) == q) {
      l.erase(l.begin() + i);
      l.insert(l.begin(), e);
      ++*group_length;
      moved.push_back(e);
    } else {
      --i;
    }
  }
  int count = static_cast<int>(moved.size());
  for (DBHandle m : moved) count += pull(m, group_length);
  return count;
}

}  // namespace

int _ui_stack_pull_associates(int index, int* group_length) {
  if (index < 0 || index >= static_cast<int>(list().size())) return 0;
  return pull(list()[static_cast<size_t>(index)], group_length);
}

int _ui_stack_raise(DBHandle dialog, int raise, int respect_auto_raise, const DBHandle** out) {
  auto& l = list();
  if (out != nullptr) *out = l.data();
  if (raise == 0 && respect_auto_raise == 0) {
    take_out(raise_root(dialog), 0);
    if (out != nullptr) *out = l.data();
    return 0;
  }
  if (!dlg::held(dialog) || blocked(dialog)) return 0;
  if (raise == 0 && held_int_attr(dialog, UI_auto_raise_Attr, 1) == 0) return 0;
  // The group: the root and its parent-modal ancestors, the farthest first.
  std::vector<DBHandle> group;
  for (DBHandle current = raise_root(dialog); dlg::held(current);) {
    if (std::find(group.begin(), group.end(), current) != group.end()) break;
    to_front(current, static_cast<int>(group.size()));
    group.push_back(current);
    const int style = held_int_attr(current, UI_dialog_style_Attr, 0);
    if (style != 0 && style != 2) break;
    current = _ui_dialog_mapped_ancestor(current);
  }
  std::reverse(group.begin(), group.end());
  int length = static_cast<int>(group.size());
  for (DBHandle g : group) {
    to_front(g, 0);
    _ui_stack_pull_associates(0, &length);
  }
  // Always-on-top dialogs behind the group come back in front of it, behind
  // the group's own front-keeping entries.
  int last_on_top = -1;
  for (int i = static_cast<int>(l.size()) - 1; i >= length && last_on_top < 0; --i) {
    if (held_int_attr(l[static_cast<size_t>(i)], UI_always_on_top_Attr, 0) != 0) last_on_top = i;
  }
  if (last_on_top >= 0) {
    int p = 0;
    for (int i = length - 1; i >= 0; --i) {
      if (keeps_in_front(l[static_cast<size_t>(i)])) {
        p = i + 1;
        break;
      }
    }
    std::vector<DBHandle> moving(l.begin() + length, l.begin() + last_on_top + 1);
    l.erase(l.begin() + length, l.begin() + last_on_top + 1);
    l.insert(l.begin() + p, moving.begin(), moving.end());
    length += static_cast<int>(moving.size());
  }
  if (out != nullptr) *out = l.data();
  return length;
}

int _ui_stack_index(DBHandle dialog, const DBHandle** out) {
  const auto& l = list();
  if (out != nullptr) *out = l.data();
  if (dialog == DB_HANDLE_ERROR) return static_cast<int>(l.size());
  for (int i = static_cast<int>(l.size()) - 1; i >= 0; --i) {
    if (l[static_cast<size_t>(i)] == dialog) return i + 1;
  }
  return 0;
}

void _ui_stack_reset() { g_list().reset(); }

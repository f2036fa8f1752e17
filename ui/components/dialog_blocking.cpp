// The blocking stack and the modeless list of the Dialog class. The lists
// come into being on first use; removing from a list that never existed
// answers -1.
#include "uicomponents/dialog_blocking.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "dialog_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/dialog_stacking.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uiplatform/dialog_input.h"
#include "uiplatform/focus.h"

namespace {

// The blocked-state notification (an internal action without a name).
constexpr int kBlockedAction = UI_BlockedChanged_Action;
// Snapshots of up to this many listed dialogs stay on the call's stack.
constexpr int kSnapshotOnStack = 32;

std::optional<std::vector<DBHandle>>& stack() {
  static std::optional<std::vector<DBHandle>> s;
  return s;
}
std::optional<std::vector<DBHandle>>& modeless() {
  static std::optional<std::vector<DBHandle>> s;
  return s;
}
std::vector<DBHandle>& made(std::optional<std::vector<DBHandle>>& list) {
  if (!list) list.emplace();
  return *list;
}

using dlg::blocked;
using dlg::int_attr;
DBHandle parent_attr(DBHandle d) {
  return static_cast<DBHandle>(int_attr(d, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
}
bool takes_input(DBHandle d) { return _ui_env_dlg_can_get_user_input(d) == 0; }
DBHandle top() { return stack() && !stack()->empty() ? stack()->back() : DB_HANDLE_ERROR; }

}  // namespace

int _ui_block_stack_append(DBHandle dialog) {
  if (dlg::held(dialog)) made(stack()).push_back(dialog);
  return 0;
}

int _ui_block_stack_remove(DBHandle dialog) {
  if (!stack()) return 0;
  auto& s = *stack();
  const auto it = std::find(s.rbegin(), s.rend(), dialog);
  if (it != s.rend()) s.erase(std::next(it).base());
  return 0;
}

int _ui_block_needs_notify(int action) {
  for (const auto* list : {&modeless(), &stack()}) {
    if (!*list) continue;
    for (auto it = (*list)->rbegin(); it != (*list)->rend(); ++it) {
      if (dlg::held(*it) && _ui_krn_action_is_set(*it, action) == 1) return 1;
    }
  }
  return 0;
}

int _ui_block_notify_changes(int (*fn)(DBHandle), DBHandle dialog) {
  const int m = modeless() ? static_cast<int>(modeless()->size()) : 0;
  const int s = stack() ? static_cast<int>(stack()->size()) : 0;
  std::array<char, kSnapshotOnStack> small{};
  std::unique_ptr<char[]> large;
  char* was = small.data();
  if (m + s > kSnapshotOnStack) {
    large = std::make_unique<char[]>(static_cast<size_t>(m + s));
    was = large.get();
  }
  std::memset(was, 0, static_cast<size_t>(m + s));
  const auto watched = [](DBHandle d) {
    return dlg::held(d) && _ui_krn_action_is_set(d, kBlockedAction) == 1;
  };
  for (int i = 0; i < m; ++i) {
    if (watched((*modeless())[i])) was[i] = blocked((*modeless())[i]) ? 1 : 0;
  }
  for (int j = 0; j < s; ++j) {
    if (watched((*stack())[j])) was[m + j] = blocked((*stack())[j]) ? 1 : 0;
  }
  const int result = fn(dialog);
  // Each list is read afresh: a notified dialog may change them.
  for (int i = 0; modeless() && i < std::min(m, static_cast<int>(modeless()->size())); ++i) {
    const DBHandle d = (*modeless())[i];
    if (watched(d) && (blocked(d) ? 1 : 0) != was[i]) _ui_krn_call_action(d, kBlockedAction);
  }
  for (int j = 0; stack() && j < std::min(s, static_cast<int>(stack()->size())); ++j) {
    const DBHandle d = (*stack())[j];
    if (watched(d) && (blocked(d) ? 1 : 0) != was[m + j]) _ui_krn_call_action(d, kBlockedAction);
  }
  return result;
}

void _ui_block_stack_push(DBHandle dialog) {
  made(stack());
  if (_ui_block_needs_notify(kBlockedAction) == 1) {
    _ui_block_notify_changes(_ui_block_stack_append, dialog);
  } else {
    _ui_block_stack_append(dialog);
  }
  _ui_stack_raise(dialog, 0, 1, nullptr);
}

int _ui_block_dialog_remove(DBHandle dialog) {
  if (!stack()) return -1;
  if (dialog == DB_HANDLE_ERROR) dialog = top();
  if (dialog != DB_HANDLE_ERROR) {
    _ui_stack_raise(dialog, 0, 0, nullptr);
    if (_ui_block_needs_notify(kBlockedAction) == 1) {
      _ui_block_notify_changes(_ui_block_stack_remove, dialog);
    } else {
      _ui_block_stack_remove(dialog);
    }
  }
  return static_cast<int>(stack()->size());
}

void _ui_modeless_dialog_add(DBHandle dialog) {
  auto& list = made(modeless());
  if (std::find(list.begin(), list.end(), dialog) == list.end()) list.push_back(dialog);
  _ui_stack_raise(dialog, 0, 1, nullptr);
}

int _ui_modeless_dialog_remove(DBHandle dialog) {
  if (!modeless()) return -1;
  _ui_stack_raise(dialog, 0, 0, nullptr);
  auto& list = *modeless();
  list.erase(std::remove(list.begin(), list.end(), dialog), list.end());
  return static_cast<int>(list.size());
}

int _ui_get_blocking_dialog(DBHandle* out) {
  if (out != nullptr) *out = top();
  return stack() ? static_cast<int>(stack()->size()) : 0;
}

int _ui_block_dialog_below_top(DBHandle* out) {
  const int depth = stack() ? static_cast<int>(stack()->size()) : 0;
  if (out != nullptr) *out = depth >= 2 ? (*stack())[static_cast<size_t>(depth - 2)] : DB_HANDLE_ERROR;
  return depth;
}

int _ui_block_dialog_contains(DBHandle dialog) {
  return stack() && std::find(stack()->begin(), stack()->end(), dialog) != stack()->end() ? 1 : 0;
}

int _ui_block_dialog_list(DBHandle** out) {
  const int depth = stack() ? static_cast<int>(stack()->size()) : 0;
  if (out == nullptr) return depth;
  *out = nullptr;
  if (depth == 0) return 0;
  *out = static_cast<DBHandle*>(getmem(sizeof(DBHandle) * static_cast<size_t>(depth)));
  if (*out == nullptr) return -1;
  std::copy(stack()->begin(), stack()->end(), *out);
  return depth;
}

DBHandle _ui_block_find_blocker(DBHandle dialog) {
  // The dialog of the focus holder, not the one that merely has the focus:
  // else a free dialog that is given the focus hands it straight back.
  const DBHandle holder = _ui_focus_get();
  const DBHandle focus = dlg::held(holder) ? _ui_krn_get_device(holder) : DB_HANDLE_ERROR;
  const bool focus_free = dlg::held(focus) && takes_input(focus);
  if (dialog == DB_HANDLE_ERROR) {
    if (focus_free) return focus;
    const DBHandle t = top();
    if (!dlg::held(t)) return DB_HANDLE_ERROR;
    const int style = int_attr(t, UI_dialog_style_Attr, 0);
    return style == 3 || style == 6 ? t : DB_HANDLE_ERROR;
  }
  DBHandle candidate = DB_HANDLE_ERROR;
  if (focus_free) {
    candidate = focus;
  } else if (takes_input(dialog)) {
    return DB_HANDLE_ERROR;
  } else {
    candidate = top();
  }
  if (candidate == DB_HANDLE_ERROR || candidate == dialog) return DB_HANDLE_ERROR;
  for (DBHandle p = parent_attr(dialog); dlg::held(p); p = parent_attr(p)) {
    if (p == candidate) return DB_HANDLE_ERROR;
    if (parent_attr(p) == p) break;
  }
  return candidate;
}

DBHandle _ui_dialog_mapped_ancestor(DBHandle component) {
  for (DBHandle p = parent_attr(component); dlg::held(p); p = parent_attr(p)) {
    if (_ui_krn_is_managed(p) == 1 && int_attr(p, UI_mapped_Attr, 0) != 0) return p;
    if (parent_attr(p) == p) break;
  }
  return DB_HANDLE_ERROR;
}

void _ui_block_lists_reset() {
  stack().reset();
  modeless().reset();
}

ui_window_upcalls _ui_dialog_window_rows() {
  ui_window_upcalls rows{};
  rows.dialog_on_blocking_stack = _ui_block_dialog_contains;
  rows.dialog_blocking_top = [] { return top(); };
  rows.dialog_push_blocking = [](DBHandle dialog) {
    _ui_block_stack_push(dialog);
    return 0;
  };
  rows.dialog_remove_blocking = _ui_block_dialog_remove;
  rows.dialog_modeless_add = [](DBHandle dialog) {
    _ui_modeless_dialog_add(dialog);
    return 0;
  };
  rows.dialog_modeless_remove = _ui_modeless_dialog_remove;
  rows.dialog_activation_target = _ui_block_find_blocker;
  return rows;
}

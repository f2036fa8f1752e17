// The windowless display mode for the component suites: the suite's dialog
// becomes a root view in a window object, as the windowless Dialog makes
// it, and the mode is switched off again at the end.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "uikernel/attr.h"
#include "uikernel/event_loop.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"

namespace comp_tests {

class ViewRoot {
 public:
  void start(DBHandle dialog, int parts_id) {
    _ui_set_windowless(1);
    host_ = _ui_winobj_create(sizeof(ui_winobj_t), nullptr, UI_WINOBJ_ORDINARY, nullptr);
    ASSERT_NE(host_, nullptr);
    _ui_winobj_set_position(host_, {100, 100, 300, 200});
    root_ = _ui_view_create(sizeof(ui_view_t), nullptr);
    root_->base.component = dialog;
    _ui_view_set_rect(root_, {100, 100, 300, 200});
    _ui_view_set_host(root_, host_);
    _ui_view_show(root_, 0);
    _ui_winobj_show(host_, 0);
    parts_ = {root_, root_, root_};
    ASSERT_EQ(_ui_attr_modify_value(dialog, parts_id, static_cast<void*>(parts_.data())), 0);
  }
  // Before the suite's own end: the components go while the root lives.
  void stop(DBHandle dialog, int parts_id) {
    const DBHandle root = _ui_mgr_get_instance_db();
    if (dialog != DB_HANDLE_ERROR) _ui_attr_modify_value(dialog, parts_id, static_cast<void*>(nullptr));
    while (db_num_subkeys(root) > 0) ASSERT_EQ(_ui_krn_destroy_tree(db_last_subkey(root)), 0);
    _ui_view_destroy(&root_);
  }
  void end() { _ui_set_windowless(0); }
  ui_view_t* root() const { return root_; }

 private:
  ui_winobj_t* host_ = nullptr;
  ui_view_t* root_ = nullptr;
  std::array<ui_view_t*, 3> parts_{};
};

}  // namespace comp_tests

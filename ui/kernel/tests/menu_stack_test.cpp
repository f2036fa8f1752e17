// The host's menu-stack functions, bound before the toolkit first asks for
// them, take the records of the global operations that save and restore
// the queued actions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "uik_test_support.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/global.h"
#include "uikernel/global_names.h"

namespace {

std::vector<void*> g_backed_up;
std::vector<void*> g_restored;
int host_backup(void* record) {
  g_backed_up.push_back(record);
  return 0;
}
int host_restore(void* record) {
  g_restored.push_back(record);
  return -1;
}

int global_op(int id, void* record) {
  std::vector<intptr_t> words{reinterpret_cast<intptr_t>(record), 0};
  ui_arg_cursor cursor(words.data());
  return _ui_krn_global_do_voperation(id, &cursor);
}

}  // namespace

TEST(MenuStackHooks, BoundHostFunctionsTakeTheRecords) {
  ASSERT_EQ(zel_bind("zelmenu_backup_stack", reinterpret_cast<zel_function>(host_backup)), 1);
  ASSERT_EQ(zel_bind("zelmenu_restore_stack", reinterpret_cast<zel_function>(host_restore)), 1);
  int record = 0;
  EXPECT_EQ(global_op(UI_global_backup_actions_Op, &record), 0);
  EXPECT_EQ(global_op(UI_global_restore_actions_Op, &record), -1) << "the host's answer";
  EXPECT_EQ(zelmenu_backup_stack(&g_restored), 0);
  EXPECT_EQ(g_backed_up, (std::vector<void*>{&record, &g_restored}));
  EXPECT_EQ(g_restored, (std::vector<void*>{&record}));
  // A null record never reaches the host.
  const std::string err = uik_stderr_of([] { EXPECT_EQ(global_op(UI_global_backup_actions_Op, nullptr), -1); });
  EXPECT_NE(err.find("UI_global_backup_actions_Op: NULL action pointer specified"), std::string::npos) << err;
  EXPECT_EQ(g_backed_up.size(), 2u);
}

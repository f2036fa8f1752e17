// Rows of the registered handlers: file dialogs, asynchronous actions and
// the access solver, whose last two indexes travel from release 272005091.
// Registrations stay whatever the outcome, also before a refused output.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace handlerrows {

int solver_hook(int) { return 0; }
void* hook() { return reinterpret_cast<void*>(solver_hook); }

// The solver's five functions: registered before the output's check, the
// last two indexes sent from release 272005091 on, the handle written back.
TEST(HandlerRows, AccessSolverRegistersFirstAndGatesTwoIndexes) {
  int data = 0;
  const int before = scripted::counted_uses();
  EXPECT_EQ(scripted::carry("-", [&] {
              return ZelAccesssolverRegister_clnt(hook(), hook(), nullptr, hook(), hook(), &data, nullptr);
            }),
            std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
  EXPECT_EQ(scripted::counted_uses() - before, 4);  // the null third function registers nothing
  const int index = scripted::counted_slot(hook(), &data);
  ASSERT_GE(index, 0);
  const std::string i = std::to_string(index);
  for (const int release : {272005090, 272005091}) {
    SCOPED_TRACE(release);
    scripted::AtRelease at(release);
    const bool all = release >= 272005091;
    const std::vector<std::string> bytes = scripted::oracle(
        {{all ? "int, int, int, int, int, handle" : "int, int, int, handle",
          "[" + i + ", " + i + ", -1, " + (all ? i + ", " + i + ", " : std::string()) + "0]"},
         {"status, handle", "[-4, 31]"}});
    int32_t solver = 0;
    EXPECT_EQ(scripted::carry(bytes[1], [&] {
                return ZelAccesssolverRegister_clnt(hook(), hook(), nullptr, hook(), hook(), &data, &solver);
              }),
              std::make_pair(bytes[0], -4));
    EXPECT_EQ(solver, 31);
  }
}

TEST(HandlerRows, FileHandlersAndItems) {
  int data = 0;
  const std::vector<std::string> status = scripted::oracle({{"status", "[0]"}});
  EXPECT_EQ(scripted::carry(status[0], [&] { return ZelFileOpenRegister_clnt(u"*.prt", u"Parts", hook(), nullptr, &data); })
                .second,
            0);
  const std::string i = std::to_string(scripted::counted_slot(hook(), &data));
  const ZelModelitem item = {2, 3, 4};
  const std::vector<std::string> bytes = scripted::oracle(
      {{"wstr, wstr, int, int, handle", R"(["*.asm", null, )" + i + ", -1, 0]"},
       {"handle, item, int", "[5, [2, 3, 4], 9]"},
       {"int, handle", "[-1, 0]"}});
  EXPECT_EQ(scripted::carry(status[0], [&] { return ZelFileSaveRegister_clnt(u"*.asm", nullptr, hook(), nullptr, &data); }),
            std::make_pair(bytes[0], 0));
  EXPECT_EQ(scripted::carry(status[0], [&] { return ZelAccesssolverItemCodeSet_clnt(5, &item, 9); }),
            std::make_pair(bytes[1], 0));
  EXPECT_EQ(scripted::carry(status[0], [] { return ZelAccesssolverItemCodeSet_clnt(5, nullptr, 9); }),
            std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
  EXPECT_EQ(scripted::carry(status[0], [] { return ZelAsyncActionExecute_clnt(nullptr, nullptr); }),
            std::make_pair(bytes[2], 0));
}

}  // namespace handlerrows

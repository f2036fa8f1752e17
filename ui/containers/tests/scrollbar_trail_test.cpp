// Trail lines replayed on a ScrollBar: Update and Disarm carry the
// position, which goes through the class's checks, so an out-of-range one
// is refused with the class's message and changes nothing.
#include <string>

#include "sbar_fixture.h"
#include "uiresources/trail.h"

namespace sbar_tests {
namespace {

struct TrailCase {
  const char* action;
  const char* value;
  int integer;          // Integer after the line
  const char* message;  // said on standard error, "" for nothing
  std::vector<std::string> fired;
};

TEST_P(ScrollBarTest, TrailLinesCarryThePositionThroughTheClassesChecks) {
  const DBHandle sb =
      bar("(sb.MinInteger 0) (sb.MaxInteger 100) (sb.Intervals 100) (sb.PageIntervals 20) "
          "(sb.Integer 40)");
  ASSERT_NE(sb, DB_HANDLE_ERROR);
  bind(sb, {2, 7});
  const std::string device = db_key_name(_ui_krn_get_device(sb));
  const TrailCase cases[] = {
      {"Update", "60", 60, "", {"Update=60"}},
      {"Disarm", "10", 10, "", {"Disarm=10"}},
      // Snapped to the page as any position is.
      {"Update", "95", 80, "", {"Update=80"}},
      {"Update",
       "500",
       80,
       "integer value specified is outside of the current range for scrollbar",
       {"Update=80"}},
      {"Disarm",
       "-3",
       80,
       "integer value specified is outside of the current range for scrollbar",
       {"Disarm=80"}},
      // The largest int is the bar's mark of no position: no line sets it.
      {"Update",
       "2147483647",
       80,
       "integer value specified is outside of the current range for scrollbar",
       {"Update=80"}},
  };
  for (const TrailCase& t : cases) {
    SCOPED_TRACE(std::string(t.action) + " " + t.value);
    seen().clear();
    const std::string line =
        std::string("~ ") + t.action + " `" + device + "` `sb` " + t.value + "\n";
    const std::u16string wide(line.begin(), line.end());
    zvt::CaptureStd capture(2);
    _ui_trail_replay_line(wide.c_str());
    pump();
    const std::string said = capture.text();
    EXPECT_EQ(get(sb, UI_integer_Attr), t.integer);
    if (*t.message == 0) {
      EXPECT_EQ(said.find("scrollbar"), std::string::npos) << said;
    } else {
      EXPECT_NE(said.find(t.message), std::string::npos) << said;
    }
    EXPECT_EQ(seen(), t.fired);
  }
}

}  // namespace
}  // namespace sbar_tests

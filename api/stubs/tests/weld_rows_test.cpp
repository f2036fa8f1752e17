// Rows of simulation welds, judged by the oracle's bytes: thickness and
// diameter texts copied up to their terminator, never past a caller's
// shorter buffer (AddressSanitizer watches), and cut to 80 characters.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace weldrows {

// A text in a heap block of exactly its characters and terminator.
std::unique_ptr<char16_t[]> exact(const std::u16string& text) {
  auto block = std::make_unique<char16_t[]>(text.size() + 1);
  std::memcpy(block.get(), text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return block;
}

TEST(WeldRows, TextsStopAtTheirTerminator) {
  const std::u16string long_text(100, u't');
  const auto short_text = exact(u"2.5");
  const auto full_text = exact(long_text);
  const std::vector<std::string> bytes = scripted::oracle(
      {{"handle, wtext[81]", R"([4, "2.5"])"},
       {"handle, wtext[81]", "[4, \"" + std::string(80, 't') + "\"]"},
       {"status", "[-4]"}});
  // a 4-character block read no further than its terminator, by each kind of setter
  EXPECT_EQ(scripted::carry(bytes[2], [&] { return ZelStrnweldedgeThicknessSet_clnt(4, short_text.get()); }),
            std::make_pair(bytes[0], -4));
  EXPECT_EQ(scripted::carry(bytes[2], [&] { return ZelStrnweldspotDiameterSet_clnt(4, short_text.get()); }),
            std::make_pair(bytes[0], -4));
  EXPECT_EQ(scripted::carry(bytes[2], [&] { return ZelStrnweldfeatureThicknessSet_clnt(4, short_text.get()); }),
            std::make_pair(bytes[0], -4));
  // 100 characters: the buffer's 80 travel
  EXPECT_EQ(scripted::carry(bytes[2], [&] { return ZelStrnweldfeatureThicknessSet_clnt(4, full_text.get()); }),
            std::make_pair(bytes[1], -4));
  EXPECT_EQ(scripted::carry(bytes[2], [] { return ZelStrnweldspotDiameterSet_clnt(4, nullptr); }),
            std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
}

TEST(WeldRows, ItemsAndDataObjects) {
  const ZelModelitem weld = {9, 90, 3};
  const std::vector<std::string> bytes = scripted::oracle(
      {{"item", "[[9, 90, 3]]"}, {"status, handle", "[-2, 17]"}, {"handle", "[17]"}, {"status, wtext[81]", R"([0, "1.25"])"}});
  int32_t end = 0;
  EXPECT_EQ(scripted::carry(bytes[1], [&] { return ZelStrnweldEnddataGet_clnt(&weld, &end); }),
            std::make_pair(bytes[0], -2));
  EXPECT_EQ(end, 17);
  EXPECT_EQ(scripted::carry(bytes[1], [&] { return ZelStrnweldEnddataGet_clnt(nullptr, &end); }),
            std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
  char16_t thickness[82];
  std::memset(thickness, 0x5a, sizeof thickness);
  EXPECT_EQ(scripted::carry(bytes[3], [&] { return ZelStrnweldfeatureThicknessGet_clnt(17, thickness); }),
            std::make_pair(bytes[2], 0));
  EXPECT_EQ(std::u16string(thickness), u"1.25");
  EXPECT_EQ(thickness[81], 0x5a5a);
}

}  // namespace weldrows

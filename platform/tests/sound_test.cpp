// PlaySoundW records what it is asked to play.
#include <gtest/gtest.h>

#include "plat/sound.h"

namespace {

TEST(Sound, RequestsAreRecordedInOrder) {
  const size_t before = plat::sounds().size();
  EXPECT_TRUE(PlaySoundW(u"MenuCommand", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
  EXPECT_TRUE(PlaySoundW(reinterpret_cast<LPCWSTR>(uintptr_t{0x4B}), nullptr, SND_ALIAS_ID));
  const std::vector<plat::SoundRequest> all = plat::sounds();
  ASSERT_EQ(all.size(), before + 3);
  EXPECT_EQ(all[before].name, u"MenuCommand");
  EXPECT_EQ(all[before].flags, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
  EXPECT_EQ(all[before + 1].name, u"") << "null stops what plays";
  EXPECT_EQ(all[before + 2].name, u"#75") << "an id is not read as text";
}

}  // namespace

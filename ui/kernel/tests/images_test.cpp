// The image registry: one record per name, key names from a counter that
// only grows, sizes, back-end words, pixel data and animation frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/images.h"
#include "uikernel/name_hash.h"

namespace {

class ImageRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_image_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
  }
  void TearDown() override { db_terminate(); }

  static std::vector<int> data_of(DBHandle image) {
    int* data = nullptr;
    const int n = _ui_krn_image_get_data(image, &data, nullptr);
    return data != nullptr ? std::vector<int>(data, data + n) : std::vector<int>{};
  }
  static std::vector<int> delays_of(DBHandle image) {
    int* delays = nullptr;
    const int n = _ui_krn_image_get_data(image, nullptr, &delays);
    return delays != nullptr ? std::vector<int>(delays, delays + n) : std::vector<int>{};
  }
};

TEST_F(ImageRegistry, TheRegistryKeyHoldsTheNameHash) {
  const DBHandle key = db_key_by_name("/UI/UI_KERNEL/UI_IMAGE");
  ASSERT_NE(key, DB_HANDLE_ERROR);
  void* word = nullptr;
  ASSERT_NE(db_retrieve_value(db_value_by_name(key, 0), &word), nullptr);
  const auto* hash = static_cast<ui_name_hash*>(word);
  ASSERT_NE(hash, nullptr);
  EXPECT_EQ(hash->buckets, 131);
  const DBHandle icon = _ui_krn_image_add("icon", 0);
  EXPECT_EQ(static_cast<DBHandle>(_ui_name_hash_lookup(const_cast<ui_name_hash*>(hash), "icon")), icon);
}

TEST_F(ImageRegistry, OneRecordPerNameWithKeyNamesNeverReused) {
  int n = -1;
  DBHandle* keys = reinterpret_cast<DBHandle*>(1);
  char** names = reinterpret_cast<char**>(1);
  EXPECT_EQ(_ui_krn_image_list(&n, &keys, &names), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(keys, nullptr);
  EXPECT_EQ(names, nullptr);

  const DBHandle icon = _ui_krn_image_add("icon", 1);
  EXPECT_STREQ(db_key_name(icon), "0");
  EXPECT_EQ(_ui_krn_image_add("icon", 0), icon);
  EXPECT_EQ(_ui_krn_image_flags(icon), 1);
  const DBHandle arrow = _ui_krn_image_add("arrow", 0);
  EXPECT_STREQ(db_key_name(arrow), "1");
  EXPECT_EQ(_ui_krn_image_flags(arrow), 0);
  EXPECT_EQ(_ui_krn_image_find("arrow"), arrow);
  EXPECT_EQ(_ui_krn_image_find("Arrow"), DB_HANDLE_ERROR);
  EXPECT_STREQ(_ui_krn_image_name(arrow), "arrow");

  EXPECT_EQ(_ui_krn_image_remove(icon), 0);
  EXPECT_EQ(_ui_krn_image_find("icon"), DB_HANDLE_ERROR);
  const DBHandle again = _ui_krn_image_add("icon", 0);
  EXPECT_STREQ(db_key_name(again), "2");
  EXPECT_EQ(_ui_krn_image_find("icon"), again);

  EXPECT_EQ(_ui_krn_image_list(&n, &keys, &names), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(keys[0], arrow);
  EXPECT_EQ(keys[1], again);
  EXPECT_STREQ(names[0], "arrow");
  EXPECT_STREQ(names[1], "icon");
  EXPECT_NE(names[1], _ui_krn_image_name(again));  // copies
  for (int i = 0; i < n; ++i) freemem(names[i]);
  freemem(names);
  freemem(keys);
  EXPECT_EQ(_ui_krn_image_list(&n, nullptr, nullptr), 0);
  EXPECT_EQ(n, 2);
}

TEST_F(ImageRegistry, InfoKeepsTheDataWordUnlessTheSizeIsEmpty) {
  const DBHandle image = _ui_krn_image_add("icon", 0);
  int pixels = 0;
  const struct {
    int width, height;
    void* data;
    void* stored;
  } rows[] = {
      {32, 32, &pixels, &pixels},
      {16, 16, nullptr, &pixels},  // a size change without new pixels keeps the word
      {0, 0, nullptr, nullptr},    // an empty image has none
      {16, 16, &pixels, &pixels},
      {16, 0, nullptr, nullptr},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(_ui_krn_image_set_info(image, row.width, row.height, 24, -1, row.data), 0);
    int w = -9, h = -9, depth = -9, format = -9;
    void* data = reinterpret_cast<void*>(1);
    EXPECT_EQ(_ui_krn_image_get_info(image, &w, &h, &depth, &format, &data), 0);
    EXPECT_EQ(w, row.width);
    EXPECT_EQ(h, row.height);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(format, -1);
    EXPECT_EQ(data, row.stored) << row.width << "x" << row.height;
  }
  EXPECT_EQ(_ui_krn_image_get_info(image, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(ImageRegistry, BackEndWordsAreStoredWhereGiven) {
  const DBHandle image = _ui_krn_image_add("icon", 0);
  void* words[4] = {};
  EXPECT_EQ(_ui_krn_image_get_handles(image, &words[0], &words[1], &words[2], &words[3]), 0);
  for (void* w : words) EXPECT_EQ(w, nullptr);
  void* const native = reinterpret_cast<void*>(uintptr_t{0xABCDEF0123456789u});
  void* const mask = reinterpret_cast<void*>(uintptr_t{0x42});
  EXPECT_EQ(_ui_krn_image_set_handles(image, &native, nullptr, &mask, nullptr), 0);
  EXPECT_EQ(_ui_krn_image_get_handles(image, &words[0], &words[1], &words[2], &words[3]), 0);
  EXPECT_EQ(words[0], native);
  EXPECT_EQ(words[1], nullptr);
  EXPECT_EQ(words[2], mask);
  EXPECT_EQ(words[3], nullptr);
  EXPECT_EQ(_ui_krn_image_set_handles(image, nullptr, &mask, nullptr, &native), 0);
  EXPECT_EQ(_ui_krn_image_get_handles(image, nullptr, &words[1], nullptr, &words[3]), 0);
  EXPECT_EQ(words[1], mask);
  EXPECT_EQ(words[3], native);
}

TEST_F(ImageRegistry, StillDataIsReplacedAndEmptiedInPlace) {
  const DBHandle image = _ui_krn_image_add("still", 1);
  EXPECT_EQ(data_of(image), std::vector<int>{});
  const int first[] = {1, 2, 3};
  const int second[] = {7, 8};
  EXPECT_EQ(_ui_krn_image_set_data(image, 3, first, nullptr), 0);
  EXPECT_EQ(_ui_krn_image_flags(image), 1 | UI_IMAGE_HAS_DATA);
  EXPECT_EQ(data_of(image), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(_ui_krn_image_set_data(image, 2, second, nullptr), 0);
  EXPECT_EQ(data_of(image), (std::vector<int>{7, 8}));
  EXPECT_EQ(db_num_values(image), 12);  // one data value, replaced in place
  EXPECT_EQ(_ui_krn_image_set_data(image, 0, nullptr, nullptr), 0);
  EXPECT_EQ(data_of(image), std::vector<int>{});
  EXPECT_EQ(_ui_krn_image_flags(image), 1 | UI_IMAGE_HAS_DATA);
  EXPECT_EQ(delays_of(image), std::vector<int>{});
}

TEST_F(ImageRegistry, DelaysMakeAnAnimationThatStartsAtFrameZero) {
  const DBHandle image = _ui_krn_image_add("spinner", 0);
  const int frames[] = {11, 12, 13};
  const int delays[] = {100, 50, 75};
  EXPECT_EQ(_ui_krn_image_set_data(image, 3, frames, delays), 0);
  EXPECT_EQ(_ui_krn_image_flags(image), UI_IMAGE_HAS_DATA | UI_IMAGE_ANIMATED);
  int* only_delays = nullptr;
  EXPECT_EQ(_ui_krn_image_get_data(image, nullptr, &only_delays), 3);
  EXPECT_EQ(delays_of(image), (std::vector<int>{100, 50, 75}));
  EXPECT_EQ(data_of(image), (std::vector<int>{11, 12, 13}));
  EXPECT_EQ(_ui_krn_image_frame(image), 0);
  EXPECT_EQ(_ui_krn_image_timer(image), nullptr);

  int timer = 0;
  EXPECT_EQ(_ui_krn_image_set_frame(image, 2), 0);
  EXPECT_EQ(_ui_krn_image_set_timer(image, &timer), 0);
  EXPECT_EQ(_ui_krn_image_frame(image), 2);
  EXPECT_EQ(_ui_krn_image_timer(image), &timer);
  // New data start again at frame 0 without a timer.
  const int two[] = {5, 6};
  EXPECT_EQ(_ui_krn_image_set_data(image, 2, two, delays), 0);
  EXPECT_EQ(delays_of(image), (std::vector<int>{100, 50}));
  EXPECT_EQ(_ui_krn_image_frame(image), 0);
  EXPECT_EQ(_ui_krn_image_timer(image), nullptr);
  // Still data again: the frames go, the flag stays.
  _ui_krn_image_set_frame(image, 1);
  EXPECT_EQ(_ui_krn_image_set_data(image, 2, two, nullptr), 0);
  EXPECT_EQ(delays_of(image), std::vector<int>{});
  EXPECT_EQ(_ui_krn_image_frame(image), 0);
  EXPECT_EQ(_ui_krn_image_flags(image) & UI_IMAGE_ANIMATED, UI_IMAGE_ANIMATED);
  // Reads of an image without animation values leave defaults.
  const DBHandle still = _ui_krn_image_add("still", 0);
  EXPECT_EQ(_ui_krn_image_frame(still), 0);
  EXPECT_EQ(_ui_krn_image_timer(still), nullptr);
  EXPECT_EQ(_ui_krn_image_get_data(still, nullptr, &only_delays), 0);
  EXPECT_EQ(only_delays, nullptr);
}

TEST_F(ImageRegistry, ANewDatabaseStartsANewRegistry) {
  _ui_krn_image_add("icon", 0);
  _ui_krn_image_add("arrow", 0);
  db_terminate();
  ASSERT_EQ(db_initialize(29), 1);
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  ASSERT_EQ(_ui_krn_init_image_db(db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN)), 0);
  EXPECT_EQ(_ui_krn_image_find("icon"), DB_HANDLE_ERROR);
  EXPECT_STREQ(db_key_name(_ui_krn_image_add("icon", 0)), "0");
}

}  // namespace

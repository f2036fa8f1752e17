#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coreservices/attach.h"
#include "rtlcore/xar.h"

namespace {

std::vector<std::string> g_log;

void free_a(void* v) { g_log.push_back("free a " + std::to_string(reinterpret_cast<intptr_t>(v))); }
void copy_a(void* src, void** dst) {
  g_log.push_back("copy a");
  *dst = reinterpret_cast<void*>(reinterpret_cast<intptr_t>(src) * 10);
}
void fix_b(void* src, void** dst, void* context) {
  g_log.push_back("fix b " + std::string(static_cast<const char*>(context)));
  *dst = reinterpret_cast<void*>(reinterpret_cast<intptr_t>(src) + 1);
}
void copy_b(void* src, void** dst) {
  g_log.push_back("copy b");
  *dst = src;
}

TEST(Attachments, RegistrationGivesIdsOnce) {
  EXPECT_EQ(zel_attachment_register(nullptr, nullptr, nullptr, nullptr), 0);
  int a = -1, b = -1;
  EXPECT_EQ(once_init_check(free_a, copy_a, nullptr, &a), 1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(once_init_check(nullptr, nullptr, nullptr, &a), 1);
  EXPECT_EQ(a, 0) << "the first id stays";
  EXPECT_EQ(zel_attachment_register(nullptr, copy_b, fix_b, &b), 1);
  EXPECT_EQ(b, 1);
  int preset = 5;
  EXPECT_EQ(zel_attachment_register(free_a, nullptr, nullptr, &preset), 1);
  EXPECT_EQ(preset, 5);
}

TEST(Attachments, SlotsCopiesAndFrees) {
  g_log.clear();
  int a = -1, b = -1, plain = -1;
  once_init_check(free_a, copy_a, nullptr, &a);
  once_init_check(nullptr, copy_b, fix_b, &b);
  once_init_check(nullptr, nullptr, nullptr, &plain);

  zel_attachment* list = nullptr;
  EXPECT_EQ(zel_attachment_slot(&list, a, 0), nullptr);
  EXPECT_EQ(list, nullptr) << "no create: the list stays as it was";
  void** sa = zel_attachment_slot(&list, a, 1);
  ASSERT_NE(sa, nullptr);
  EXPECT_EQ(*sa, nullptr);
  *sa = reinterpret_cast<void*>(3);
  *zel_attachment_slot(&list, plain, 1) = reinterpret_cast<void*>(9);
  *zel_attachment_slot(&list, b, 1) = reinterpret_cast<void*>(4);
  EXPECT_EQ(zel_attachment_slot(&list, a, 1), zel_attachment_slot(&list, a, 0));
  ASSERT_EQ(xar_count(&list), 3);
  EXPECT_EQ(list[0].type, a);
  EXPECT_EQ(list[1].type, plain);
  EXPECT_EQ(list[2].type, b);

  // The owner's copy of an object starts as a byte copy: the same list pointer.
  zel_attachment* copy = list;
  zel_attachment_copy_all(&list, &copy, const_cast<char*>("ctx"));
  EXPECT_EQ(g_log, (std::vector<std::string>{"copy a", "copy b", "fix b ctx"}));
  ASSERT_NE(copy, list);
  ASSERT_EQ(xar_count(&copy), 2) << "a type without copy or fix-up is not copied";
  EXPECT_EQ(*zel_attachment_slot(&copy, a, 0), reinterpret_cast<void*>(30));
  EXPECT_EQ(*zel_attachment_slot(&copy, b, 0), reinterpret_cast<void*>(5));
  EXPECT_EQ(zel_attachment_slot(&copy, plain, 0), nullptr);

  g_log.clear();
  zel_attachment_free_all(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"free a 3"}));
  zel_attachment_free_all(&copy);
  EXPECT_EQ(copy, nullptr);

  // Nothing to copy: the destination ends empty.
  zel_attachment* only_plain = nullptr;
  zel_attachment_slot(&only_plain, plain, 1);
  zel_attachment* dst = only_plain;
  zel_attachment_copy_all(&only_plain, &dst, nullptr);
  EXPECT_EQ(dst, nullptr);
  zel_attachment* empty = nullptr;
  dst = only_plain;
  zel_attachment_copy_all(&empty, &dst, nullptr);
  EXPECT_EQ(dst, nullptr);
  zel_attachment_copy_all(nullptr, &dst, nullptr);
  zel_attachment_free_all(&only_plain);
  zel_attachment_free_all(nullptr);
}

}  // namespace

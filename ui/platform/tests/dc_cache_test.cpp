// The device-context cache: memory DCs given back are handed out again,
// last freed first, with the bitmap they were made with.
#include <gtest/gtest.h>

#include <string>

#include "plat/gdi.h"
#include "uip_test_support.h"
#include "uiplatform/uint.h"

TEST(DcCache, GivenBackDcsAreReusedWithTheirFirstBitmap) {
  int on = 0;
  const std::string err = uip_stderr_of([&] { on = _uint_dc_caching_on(); });
  ASSERT_EQ(on, 1);
  EXPECT_NE(err.find("Using DC caching for compatible contexts"), std::string::npos) << err;

  const HDC a = _uint_create_compatible_dc(nullptr);
  const HDC b = _uint_create_compatible_dc(nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b) << "a DC in use is not handed out twice";
  const HGDIOBJ first = GetCurrentObject(a, OBJ_BITMAP);
  const HBITMAP drawn = CreateCompatibleBitmap(a, 8, 8);
  SelectObject(a, drawn);
  EXPECT_EQ(_uint_delete_dc(b), 1);
  EXPECT_EQ(_uint_delete_dc(a), 1);
  EXPECT_EQ(GetCurrentObject(a, OBJ_BITMAP), first) << "given back with the bitmap it was made with";
  DeleteObject(drawn);
  // The last free entry goes first.
  EXPECT_EQ(_uint_create_compatible_dc(nullptr), b);
  EXPECT_EQ(_uint_create_compatible_dc(nullptr), a);
  const HDC third = _uint_create_compatible_dc(nullptr);
  EXPECT_NE(third, a);
  EXPECT_NE(third, b);
  for (HDC dc : {a, b, third}) EXPECT_EQ(_uint_delete_dc(dc), 1);
  // A DC the cache did not make is deleted; once gone it cannot be again.
  const HDC own = CreateCompatibleDC(nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(_uint_delete_dc(own), TRUE);
  EXPECT_EQ(_uint_delete_dc(own), FALSE);
}

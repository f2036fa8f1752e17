/*
 * Checks the conversion of Win32 error numbers to the library's status codes and pins the values
 * of several named codes. The table test passes each error straight to the conversion, the second
 * test goes through the calling thread's last error, and the third compares the names with literal
 * numbers.
 */
#include <gtest/gtest.h>

#include "plat/error.h"
#include "rtlcore/status.h"

TEST(Status, Win32ErrorTable) {
  const struct {
    DWORD error;
    int status;
  } cases[] = {
      {2, 273},   {3, 260},   {64, 260},   {4, 262},    {5, 193},   {6, 96},    {278, 96},
      {8, 112},   {14, 112},  {11, 154},   {216, 154},  {19, 266},  {23, 225},  {31, 225},
      {25, 250},  {132, 250}, {32, 197},   {38, 226},   {39, 249},  {112, 249}, {50, 34},
      {54, 136},  {231, 136}, {66, 270},   {267, 270},  {80, 261},  {183, 261}, {87, 35},
      {186, 35},  {89, 146},  {105, 129},  {111, 68},   {122, 68},  {120, 32},  {121, 131},
      {258, 131}, {126, 156}, {127, 153},  {155, 137},  {164, 137}, {182, 144}, {202, 144},
      {214, 155}, {254, 272}, {282, 272},  {288, 195},  {534, 65},  {1006, 252}, {1816, 248},
      {0xFFFFFFFFu, 263},
      // Not listed: the generic error.
      {0, 1},     {1, 1},     {7, 1},      {1460, 1},   {0xFFFFFFFEu, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(btk_win32_error_status(c.error), c.status) << c.error;
  // As a DWORD, -1 is 0xFFFFFFFF, the table's last listed error, so this ties the number 263 there
  // to its name.
  EXPECT_EQ(btk_win32_error_status(static_cast<DWORD>(-1)), BTK_E_FILE_TOO_BIG);
}

TEST(Status, LastErrorOfTheCallingThread) {
  // Set right before the conversion, since another Win32 call in between could replace the
  // thread's error value.
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(btk_last_error_status(), BTK_E_ACCESS_DENIED);
  SetLastError(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(btk_last_error_status(), BTK_E_FILE_NOT_FOUND);
}

TEST(Status, NamedCodes) {
  EXPECT_EQ(BTK_E_OK, 0);
  EXPECT_EQ(BTK_E_INTERNAL_ERROR, 2);
  EXPECT_EQ(BTK_E_NOT_INITIALIZED, 33);
  EXPECT_EQ(BTK_E_OVERFLOW, 65);
  EXPECT_EQ(BTK_E_BUFFER_OVERFLOW, 68);
  EXPECT_EQ(BTK_E_INVALID_HANDLE, 96);
  EXPECT_EQ(BTK_E_NO_MEMORY, 112);
  EXPECT_EQ(BTK_E_IN_PROGRESS, 162);
  EXPECT_EQ(BTK_E_INVALID_CHAR_SEQUENCE, 368);
  EXPECT_EQ(BTK_E_CRYPT_INVALID_KEY, 486);
}

// The Win32 (and COM) error map of the stream buffers: the base toolkit's
// input/output error code for a failed transport call.
#include "baselib/btkstreambuf.h"
#include "plat/error.h"

namespace {

// Turns a Win32 or COM error number into the stream buffers' small code by walking a constant
// table until a row matches. Several errors may share one code, and an error without a row gets 4.
struct ErrorCode {
  uint32_t error;
  int code;
};

// Errors are compared as whole 32-bit numbers, so 5 and 0x80070005 need a row each although both
// give 8.
constexpr ErrorCode kMap[] = {
    {38, 3},
    {2, 5},           {1751, 5},        {1761, 5},
    {995, 6},         {996, 6},         {997, 6},         {1016, 6},  {1117, 6}, {0x80028CA2u, 6},
    {80, 7},          {183, 7},         {1760, 7},
    {5, 8},           {12, 8},          {65, 8},          {994, 8},   {0x80030005u, 8}, {0x80070005u, 8},
    {1816, 9},
    {111, 11},        {154, 11},        {206, 11},        {1382, 11}, {1743, 11},
    {39, 12},         {112, 12},        {0x80030070u, 12},
    {19, 13},         {0x80030013u, 13},
    {267, 14},
    {87, 16},         {160, 16},        {0x80020007u, 16}, {0x80070057u, 16},
    {6, 17},          {9, 17},          {13, 17},         {114, 17},  {0x80004003u, 17}, {0x80030009u, 17},
    {0x80080009u, 17},
    {36, 19},         {0x80030004u, 19},
    {1344, 20},       {0x80004008u, 20}, {0x80030008u, 20}, {0x8007000Eu, 20},
    {1338, 21},       {1361, 21},
    {162, 22},        {10004, 22},
    {33, 23},         {108, 23},        {212, 23},        {1055, 23}, {0x80030021u, 23},
    {1131, 24},
    {0x80030020u, 25},
    {158, 26},
    {1307, 30},
    {148, 32},
    {145, 33},
    {3, 34},
    {1005, 35},
};

}  // namespace

int btk_win32_error_code_of(uint32_t error) {
  for (const ErrorCode& e : kMap)
    if (e.error == error) return e.code;
  // No row yields 4, so this answer means "not in the table". Error 0 ends here too.
  return 4;
}

// The last error belongs to the calling thread and later calls may overwrite it, so ask right
// after the failed call.
int btk_win32_error_code() { return btk_win32_error_code_of(GetLastError()); }

// Status codes: the Win32 error mapping.
#include "rtlcore/status.h"

#include <algorithm>
#include <iterator>

#include "plat/error.h"

namespace {

// Translates Win32 error numbers into the library's BTK_E status codes through a constant table
// ordered by error number. The lookup is a binary search over that table, and a second entry point
// feeds it the calling thread's last error. There is no mutable state, so lookups need no lock.
struct ErrorRow {
  // Unsigned, so 0xFFFFFFFF is the largest value and belongs in the last row.
  DWORD error;
  int status;
};

// Sorted by error; an error not listed is BTK_E_ERROR.
constexpr ErrorRow kErrorRows[] = {
    {2, BTK_E_FILE_NOT_FOUND},
    {3, BTK_E_PATH_NOT_FOUND},
    {4, BTK_E_TOO_MANY_FILES},
    {5, BTK_E_ACCESS_DENIED},
    {6, BTK_E_INVALID_HANDLE},
    {8, BTK_E_NO_MEMORY},
    {11, BTK_E_INVALID_MODULE_TYPE},
    {14, BTK_E_NO_MEMORY},
    {19, BTK_E_READ_ONLY_LOCATION},
    {23, BTK_E_IO_FAILURE},
    {25, BTK_E_SEEK_ERROR},
    {27, BTK_E_IO_FAILURE},
    {29, BTK_E_IO_FAILURE},
    {30, BTK_E_IO_FAILURE},
    {31, BTK_E_IO_FAILURE},
    {32, BTK_E_SHARING_VIOLATION},
    {38, BTK_E_EOF},
    {39, BTK_E_DISK_FULL},
    {50, BTK_E_UNSUPPORTED},
    {51, BTK_E_PATH_NOT_FOUND},
    {53, BTK_E_PATH_NOT_FOUND},
    {54, BTK_E_RESOURCE_IS_BUSY},
    {55, BTK_E_PATH_NOT_FOUND},
    {64, BTK_E_PATH_NOT_FOUND},
    {66, BTK_E_INVALID_PATH},
    {67, BTK_E_INVALID_PATH},
    {80, BTK_E_ALREADY_EXISTS},
    {87, BTK_E_INVALID_ARG},
    {89, BTK_E_TOO_MANY_PROCESSES},
    {105, BTK_E_ABANDONED},
    {111, BTK_E_BUFFER_OVERFLOW},
    {112, BTK_E_DISK_FULL},
    {114, BTK_E_INVALID_HANDLE},
    {120, BTK_E_NOT_IMPLEMENTED},
    {121, BTK_E_TIMEDOUT},
    {122, BTK_E_BUFFER_OVERFLOW},
    {123, BTK_E_INVALID_PATH},
    {126, BTK_E_MODULE_NOT_FOUND},
    {127, BTK_E_DLL_FUNC_LOOKUP_FAILED},
    {129, BTK_E_INVALID_MODULE_TYPE},
    {131, BTK_E_SEEK_ERROR},
    {132, BTK_E_SEEK_ERROR},
    {142, BTK_E_RESOURCE_IS_BUSY},
    {148, BTK_E_RESOURCE_IS_BUSY},
    {155, BTK_E_TOO_MANY_THREADS},
    {160, BTK_E_INVALID_ARG},
    {161, BTK_E_INVALID_PATH},
    {164, BTK_E_TOO_MANY_THREADS},
    {170, BTK_E_RESOURCE_IS_BUSY},
    {182, BTK_E_EXEC_FAILED},
    {183, BTK_E_ALREADY_EXISTS},
    {186, BTK_E_INVALID_ARG},
    {188, BTK_E_EXEC_FAILED},
    {189, BTK_E_EXEC_FAILED},
    {190, BTK_E_INVALID_MODULE_TYPE},
    {191, BTK_E_INVALID_MODULE_TYPE},
    {192, BTK_E_INVALID_MODULE_TYPE},
    {193, BTK_E_INVALID_MODULE_TYPE},
    {194, BTK_E_EXEC_FAILED},
    {195, BTK_E_EXEC_FAILED},
    {196, BTK_E_EXEC_FAILED},
    {198, BTK_E_EXEC_FAILED},
    {199, BTK_E_EXEC_FAILED},
    {201, BTK_E_EXEC_FAILED},
    {202, BTK_E_EXEC_FAILED},
    {214, BTK_E_TOO_MANY_MODULES},
    {216, BTK_E_INVALID_MODULE_TYPE},
    {231, BTK_E_RESOURCE_IS_BUSY},
    {254, BTK_E_FILE_SYSTEM_ERROR},
    {255, BTK_E_FILE_SYSTEM_ERROR},
    {258, BTK_E_TIMEDOUT},
    {267, BTK_E_INVALID_PATH},
    {275, BTK_E_FILE_SYSTEM_ERROR},
    {276, BTK_E_FILE_SYSTEM_ERROR},
    {277, BTK_E_FILE_SYSTEM_ERROR},
    {278, BTK_E_INVALID_HANDLE},
    {282, BTK_E_FILE_SYSTEM_ERROR},
    {288, BTK_E_NOT_OWNER},
    {534, BTK_E_OVERFLOW},
    {1006, BTK_E_INVALID_FILE},
    {1816, BTK_E_QUOTA_EXHOSTED},
    {0xFFFFFFFF, BTK_E_FILE_TOO_BIG},
};
// The binary search needs ascending order, so a row added in the wrong place stops the build. Two
// equal neighbours still pass this check, and the lookup would then use the first of them.
static_assert(std::is_sorted(std::begin(kErrorRows), std::end(kErrorRows),
                             [](const ErrorRow& a, const ErrorRow& b) { return a.error < b.error; }));

}  // namespace

// Error 5 finds its own row and gives BTK_E_ACCESS_DENIED. Error 7 has no row: the search stops at
// 8, the numbers differ, and the result is BTK_E_ERROR. Zero is not listed either, so it also
// gives BTK_E_ERROR, not a success code.
int btk_win32_error_status(DWORD error) {
  const ErrorRow* row = std::lower_bound(std::begin(kErrorRows), std::end(kErrorRows), error,
                                         [](const ErrorRow& r, DWORD e) { return r.error < e; });
  // lower_bound returns the first row not below the error, which may be a larger one, hence the
  // equality test; the end test comes first so that no row past the table is read.
  return row != std::end(kErrorRows) && row->error == error ? row->status : BTK_E_ERROR;
}

// Call this right after the failing call, since a later system call may overwrite the thread's
// last error.
int btk_last_error_status() { return btk_win32_error_status(GetLastError()); }

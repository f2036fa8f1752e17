// Written by hand in the form the API generator emits: the records of the
// session start callback.
#include <cstdlib>

#include "xdr_internal.h"
#include "zelmarshal/zel_callback_records.h"

namespace {

constexpr int kStartMaxArguments = 100;
constexpr int kStartVersionChars = 10;
constexpr int kStartResultChars = 80;

}  // namespace

int xdr_user_initialize_in(XDR* xdrs, void* record) {
  auto* r = static_cast<user_initialize_args*>(record);
  if (!xdr_int(xdrs, &r->count)) return xdr_zeldev_fail();
  // Checked in each direction before the count sizes or walks the vector: 0 and 100 pass, -1 and
  // 101 fail.
  if (r->count < 0 || r->count > kStartMaxArguments) return xdr_zeldev_fail();
  if (r->count != 0) {
    if (xdrs->x_op == XDR_DECODE && r->arguments == nullptr) {
      // Zeroed memory makes every argument pointer null before xdr_char_str_any reaches it. This
      // vector comes from calloc, so it must go back through std::free and not the memory manager.
      r->arguments = static_cast<char**>(std::calloc(static_cast<size_t>(r->count), sizeof(char*)));
      if (r->arguments == nullptr) return xdr_zeldev_fail();
    }
    if (r->arguments != nullptr) {
      for (int i = 0; i < r->count; ++i) {
        if (!xdr_char_str_any(xdrs, &r->arguments[i])) return xdr_zeldev_fail();
      }
      if (xdrs->x_op == XDR_FREE) {
        // The loop above has already run the free direction on each argument, so only the vector
        // remains.
        std::free(r->arguments);
        r->arguments = nullptr;
      }
    }
  }
  if (!xdr_char_str_alloc(xdrs, &r->version, kStartVersionChars) || !xdr_char_str_alloc(xdrs, &r->build, kStartVersionChars) ||
      !xdr_int(xdrs, &r->unused)) {
    return xdr_zeldev_fail();
  }
  return 1;
}

int xdr_user_initialize_out(XDR* xdrs, void* record) {
  auto* r = static_cast<user_initialize_result*>(record);
  // The text sits inside the record with room for kStartResultChars, so nothing is allocated for
  // it.
  if (!xdr_int(xdrs, &r->status) || !xdr_wchar_buf(xdrs, r->text, kStartResultChars)) return xdr_zeldev_fail();
  return 1;
}


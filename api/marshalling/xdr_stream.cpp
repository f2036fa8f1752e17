// The stream as the folders above the RPC ones hold it: its direction, its
// room in their records, memory streams and the free pass, over libtirpc.
#include <new>

#include "xdr_internal.h"
#include "zelmarshal/zel_xdr_stream.h"

static_assert(sizeof(XDR) == sizeof(ZelXdrRoom::bytes) && alignof(XDR) <= alignof(ZelXdrRoom),
              "the room must hold libtirpc's stream");
static_assert(ZEL_XDR_ENCODE == static_cast<int>(XDR_ENCODE) && ZEL_XDR_DECODE == static_cast<int>(XDR_DECODE) &&
              ZEL_XDR_FREE == static_cast<int>(XDR_FREE));

zel_xdr_dir zel_xdr_direction(const XDR* xdrs) { return static_cast<zel_xdr_dir>(xdrs->x_op); }

XDR* zel_xdr_free_stream() {
  thread_local XDR pass = [] {
    XDR x{};
    x.x_op = XDR_FREE;
    return x;
  }();
  return &pass;
}

XDR* ZelXdrRoom::stream() { return std::launder(reinterpret_cast<XDR*>(bytes)); }
const XDR* ZelXdrRoom::stream() const { return std::launder(reinterpret_cast<const XDR*>(bytes)); }
bool ZelXdrRoom::made() const { return stream()->x_ops != nullptr; }

ZelXdrMemory::ZelXdrMemory(void* buffer, uint32_t size, zel_xdr_dir direction) {
  xdrmem_create(stream(), static_cast<char*>(buffer), size, static_cast<xdr_op>(direction));
}

ZelXdrMemory::~ZelXdrMemory() { xdr_destroy(stream()); }

uint32_t ZelXdrMemory::position() const {
  XDR* x = const_cast<XDR*>(room_.stream());  // libtirpc's getpos takes the stream unqualified
  return xdr_getpos(x);
}

bool ZelXdrMemory::set_position(uint32_t position) { return xdr_setpos(stream(), position) != 0; }

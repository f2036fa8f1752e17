// The calling thread's stack and the names of code addresses.
#pragma once

namespace plat {

/// The deepest walk capture_stack makes, its own, the skipped and the
/// unwinder's frames included.
constexpr int kStackWalkLimit = 1024;

/// Stores at most max return addresses of the calling thread, innermost
/// first, leaving out capture_stack's own frame and `skip` frames of its
/// callers; returns how many it stored. No allocation once it has run once
/// (the first call loads the unwinder), so a signal handler may call it.
/// Does not walk other threads.
int capture_stack(void** frames, int max, int skip);

/// What the dynamic linker knows of a code address.
struct AddressInfo {
  const char* module_path;     // the path the module was loaded by
  const void* module_base;     // where its image is mapped
  const char* symbol_name;     // null when no dynamic symbol lies below
  const void* symbol_address;  // null with it
};

/// Names the module that holds `address` and the nearest dynamic symbol at
/// or below it; false when no loaded module holds it. The texts live as
/// long as the module. Does not read debug information: a program's own
/// functions are named only when they are exported.
bool describe_address(const void* address, AddressInfo* info);

}  // namespace plat

// Named-function registry: modules that must not depend on each other at
// link time reach each other's optional functions by name. A name that
// nobody bound gives a harmless function that returns 0, so callers call the
// result of zel_call without testing it:
//
//   using stop_fn = int (*)(int);
//   int r = reinterpret_cast<stop_fn>(zel_call("stop_action"))(3);
//
// Names are native text compared over their first 40 characters. The
// registry is not locked: bindings are made during single-threaded start-up.
#pragma once

/// The registry's function type; callers cast it to the binder's type.
using zel_function = void (*)();

/// Longest significant name.
constexpr int ZEL_FUNC_NAME_MAX = 40;

/// Binds function to name: 1, or 0 when the name is already bound (the
/// first binding stays), the name is null or the registry cannot grow. In a
/// run mode a second binding prints a warning.
int zel_bind(const char* name, zel_function function);
/// The function bound to name, or zel_unbound_function() when the name has
/// no entry or its function is null (in run mode 4321 with a warning).
zel_function zel_call(const char* name);
/// 1 when name has been bound.
int zel_is_bound(const char* name);
/// The shared function that returns 0 (a null pointer or 0) whatever it is
/// called with.
zel_function zel_unbound_function();

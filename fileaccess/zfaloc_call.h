// Calling a location method by its signature (private to the layer).
#pragma once

#include "coreservices/dbg.h"
#include "fileaccess/zfaloc.h"
#include "zfa_internal.h"

/// Calls a method that takes no stream record: -1 when the object's type
/// lacks it (or the object is invalid).
template <int Signature, typename... Args>
int zfaloc_invoke(Zfa* z, int slot, Args... args) {
  zfa_loc_fn fn = nullptr;
  int found = zfaloc_get_func(&z, slot, Signature, &fn);
  if (found == ZFA_ERR_NO_STREAM) return found;
  if (found != 1) return ZFA_NO_METHOD;
  return reinterpret_cast<typename zfa_plm<Signature>::type>(fn)(z, args...);
}

/// Calls a stream method with the receiving object's stream record; 21 and
/// "zfa_stream missing" under the caller's name when it has none.
template <int Signature, typename... Args>
int zfaloc_invoke_stream(const char* caller, Zfa* z, int slot, Args... args) {
  zfa_loc_fn fn = nullptr;
  int found = zfaloc_get_func(&z, slot, Signature, &fn);
  if (found == ZFA_ERR_NO_STREAM) return found;
  if (found != 1) return ZFA_NO_METHOD;
  if (z->stream == nullptr) {
    dbg_err_crash(caller, "zfa_stream missing");
    return ZFA_ERR_NO_STREAM;
  }
  return reinterpret_cast<typename zfa_plm<Signature>::type>(fn)(z, z->stream, args...);
}

// The records of the session start callback (callback 2), shared by the
// callback service and by the peers that call it.
#pragma once

#include "zelmarshal/zel_xdr.h"

/// Argument record: the start's arguments, the peer's version and build
/// texts (at most 10 characters each) and a word not used here.
struct user_initialize_args {
  int count;
  char** arguments;  // up to 100
  char* version;
  char* build;
  int unused;
};

/// Result record: the status and a text of 80 wide characters (two texts
/// when the version check fails, empty otherwise).
struct user_initialize_result {
  int status;
  char16_t text[80];
};

/// The count, then (unless 0) that many narrow strings (at most 100), the
/// two texts and the word; the status and the 80 wide characters.
int xdr_user_initialize_in(XDR* xdrs, void* record);
int xdr_user_initialize_out(XDR* xdrs, void* record);

// The message-file stubs: looking a message's format up in the session and
// registering a message file with it. Called by other stubs only.
#pragma once

#include <cstdint>

/// The caller's message argument table: a count and ten {type, value} pairs
/// (types 1 int, 2 double, 3 wide text, 4 narrow text).
struct zel_msg_arg_table {
  int32_t count;
  struct {
    int32_t type;
    int32_t value;
  } args[10];
};

/// Registers the message file (function 215): 0, or -4, -24, -5 (the file
/// is registered already), -1 for the session's other codes; -11 when the
/// call is not carried. The name is not checked.
int msg_addfile_clnt(const char16_t* file);

/// Asks the session for the format of key (function 200), registering file
/// and asking once more when no format comes back, and fills table from the
/// format: 0, -28 (still no format), -29 (an empty one), -30 (a format the
/// scan refuses), the registration's status, or -11. No pointer is checked.
int msg_find(const char16_t* file, const char* key, zel_msg_arg_table* table);

/// Function 7282: the message's text with the caller's values, allocated for
/// the caller (wide). The lookup fixes how many of the ten values travel and
/// as what (types 1 and 2 by address, 3 and 4 strings); its code comes back
/// before any call of this function's own. -2 without an output address.
int ZelMessageWstringbufferAlloc_clnt(char16_t** text, const char16_t* file, const char* key, void* v1, void* v2,
                                      void* v3, void* v4, void* v5, void* v6, void* v7, void* v8, void* v9,
                                      void* v10);

// The name-server search of the session connection, kept apart: the
// name-server client's socket names collide with the ONC RPC headers.
#pragma once

#include <string>
#include <utility>
#include <vector>

using session_entries = std::vector<std::pair<std::string, std::string>>;

/// The value of key in entries, or null.
const char* session_entry(const session_entries& entries, const char* key);

/// Asks this machine's name server for the records that hold every entry
/// of pattern, in the server's order, into *found. 1, or 0 when there is no
/// name server, it fails or nothing matches.
int session_name_server_search(const session_entries& pattern, std::vector<session_entries>* found);

// Splitting URL texts such as "net://host:4000" or
// "http://user:secret@host/a/b/" into their parts. Nothing here connects.
//
// Fields are cut the base library's way: a run of separators counts as one
// and a leading separator is skipped, so "//host/x" has "host" as its first
// "/"-field.
#pragma once

#include "baselib/btkstring.h"

/// Scheme (empty for a text starting with "/"), host, port (-1: none),
/// user, password and path ("/" and the segments after the host, a closing
/// "/" kept; empty without host and user). False when nothing follows the
/// scheme; the outputs set so far stay set.
bool btk_url_split(const btkString& text, btkString& scheme, btkString& host, int& port, btkString& user,
                   btkString& password, btkString& path);
/// btk_url_split, then the default port of "http" (80), "https" (443) or
/// "ftp" (21) in any case; another scheme without a port, or port 0, is
/// refused. A user goes in front of the host: "user:password@host" or
/// "user@host".
bool btk_url_parse(const btkString& text, btkString& scheme, btkString& host, int& port, btkString& path);

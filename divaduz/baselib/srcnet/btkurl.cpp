// URL texts split into scheme, user, password, host, port and path.
#include "baselib/btkurl.h"

#include <cstdlib>

namespace {

// Cuts a URL into parts by picking fields between separators. btk_url_split does the cutting and
// reports an absent port as -1; btk_url_parse builds on it, takes a missing port from the scheme
// and folds any login back into the host. Results go straight into the caller's arguments, so some
// may already be changed when false comes back.
btkString field(const btkString& text, int index, const char* separator) {
  btkString out;
  text.Field(out, index, separator, 0);
  return out;
}

}  // namespace

bool btk_url_split(const btkString& text, btkString& scheme, btkString& host, int& port, btkString& user,
                   btkString& password, btkString& path) {
  btkString rest;
  if (text.StartsWith("/")) {
    scheme = "";
    rest = text;
  } else {
    scheme = field(text, 0, ":");
    const int colon = text.FindChar(':');
    if (colon >= 0) rest = text.Substring(colon + 1, -1);
  }
  // Text with neither a leading slash nor a colon leaves rest empty and fails here.
  if (rest.IsEmpty()) return false;

  btkString hostpart = field(rest, 0, "/");
  user = "";
  password = "";
  if (hostpart.CountFields("@", 0) > 1 || hostpart.EndsWith("@")) {
    // The last @ divides, so u@v@h gives login u@v and host h.
    const int at = hostpart.FindLast("@");
    btkString info = hostpart.Substring(0, at - 1);
    hostpart = hostpart.Substring(at + 1, -1);
    if (info.CountFields(":", 0) >= 2) {
      user = field(info, 0, ":");
      password = field(info, 1, ":");
    } else {
      user = info;
    }
  }

  if (hostpart.CountFields(":", 0) < 2) {
    port = -1;
    host = hostpart;
  } else {
    // atoi yields 0 for text that is not a number, and btk_url_parse refuses port 0.
    port = std::atoi(field(hostpart, 1, ":").Text());
    host = field(hostpart, 0, ":");
  }

  path = "";
  if (!host.IsEmpty() || !user.IsEmpty()) {
    path = "/";
    const int segments = rest.CountFields("/", 0);
    // Field 0 was the host part, so the path starts at field 1.
    for (int i = 1; i < segments; ++i) {
      if (i > 1) path += "/";
      path += field(rest, i, "/");
    }
    if (rest.EndsWith("/") && !path.EndsWith("/")) path += "/";
  }
  return true;
}

bool btk_url_parse(const btkString& text, btkString& scheme, btkString& host, int& port, btkString& path) {
  btkString user, password;
  if (!btk_url_split(text, scheme, host, port, user, password, path)) return false;
  if (port == -1) {
    const btkString lower = scheme.Lowered();
    if (lower == "http")
      port = 80;
    else if (lower == "https")
      port = 443;
    else if (lower == "ftp")
      port = 21;
    else
      return false;
  }
  if (port == 0) return false;
  // User u, password p and host h come back as host u:p@h.
  if (!user.IsEmpty()) {
    btkString full = user;
    if (!password.IsEmpty()) {
      full += ":";
      full += password;
    }
    full += "@";
    full += host;
    host = full;
  }
  return true;
}

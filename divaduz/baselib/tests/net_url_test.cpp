// URL texts split into their parts, and the default ports of the parse.
#include <gtest/gtest.h>

#include "baselib/btkurl.h"

namespace {

TEST(UrlSplit, Parts) {
  struct Row {
    const char* text;
    bool ok;
    const char* scheme;
    const char* host;
    int port;
    const char* user;
    const char* password;
    const char* path;
  } rows[] = {
      {"ftp://anna:secret@files:4000/pub/", true, "ftp", "files", 4000, "anna", "secret", "/pub/"},
      {"net://host:4000", true, "net", "host", 4000, "", "", "/"},
      {"http://host/a/b", true, "http", "host", -1, "", "", "/a/b"},
      {"http://host//a//b//", true, "http", "host", -1, "", "", "/a/b/"},  // runs of '/' count once
      {"http://anna@host/x", true, "http", "host", -1, "anna", "", "/x"},
      {"http://a@b@host/x", true, "http", "host", -1, "a@b", "", "/x"},   // the last '@' ends the user
      {"http://anna@/x", true, "http", "", -1, "anna", "", "/x"},         // "@" last: no host
      {"/local/file", true, "", "local", -1, "", "", "/file"},
      {"mailto:someone", true, "mailto", "someone", -1, "", "", "/"},
      {"http:", false, "http", "", -1, "", "", ""},
      {"nothing", false, "nothing", "", -1, "", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    btkString scheme, host, user, password, path;
    int port = -1;
    ASSERT_EQ(btk_url_split(btkString(r.text), scheme, host, port, user, password, path), r.ok);
    EXPECT_STREQ(scheme.Text(), r.scheme);
    EXPECT_STREQ(host.Text(), r.host);
    EXPECT_EQ(port, r.port);
    EXPECT_STREQ(user.Text(), r.user);
    EXPECT_STREQ(password.Text(), r.password);
    EXPECT_STREQ(path.Text(), r.path);
  }
}

TEST(UrlSplit, RefusalLeavesThePortAlone) {
  btkString scheme, host, user, password, path;
  int port = 1234;
  EXPECT_FALSE(btk_url_split(btkString("net:"), scheme, host, port, user, password, path));
  EXPECT_EQ(port, 1234);
}

TEST(UrlParse, DefaultPortsAndUserInTheHost) {
  struct Row {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } rows[] = {
      {"http://www.example.org/x", true, "www.example.org", 80},
      {"HTTPS://secure/", true, "secure", 443},
      {"ftp://files", true, "files", 21},
      {"net://host", false, "host", -1},  // no default for this scheme
      {"http://host:0/", false, "host", 0},
      {"net://host:4000", true, "host", 4000},
      {"ftp://anna:secret@files:2121/pub", true, "anna:secret@files", 2121},
      {"http://anna@host", true, "anna@host", 80},
      {"http:", false, "", -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    btkString scheme, host, path;
    int port = -1;
    EXPECT_EQ(btk_url_parse(btkString(r.text), scheme, host, port, path), r.ok);
    EXPECT_STREQ(host.Text(), r.host);
    EXPECT_EQ(port, r.port);
  }
}

}  // namespace

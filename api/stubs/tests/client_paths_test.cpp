// The client program's paths answered locally: empty before any session,
// then what the session start stored, copied whole into the caller's buffer
// of 260 characters and never past it.
#include <gtest/gtest.h>

#include <string>

#include "zelapi/zel_launcher_api.h"
#include "zelstubs/zel_client_paths.h"
#include "zelstubs/zel_session_start.h"

namespace {

using Getter = int (*)(char16_t*);

const struct {
  const char* name;
  Getter get;
} kGetters[] = {{"ZelClientExecpathGet", ZelClientExecpathGet},
                {"ZelClientTextrootGet", ZelClientTextrootGet}};

// Runs in a process of its own: no session start has stored a path there.
TEST(ClientPaths, BeforeAnySession) {
  for (const auto& g : kGetters) {
    SCOPED_TRACE(g.name);
    std::u16string buffer(260, u'x');
    EXPECT_EQ(g.get(buffer.data()), 0);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(g.get(nullptr), ZEL_TK_BAD_INPUTS);
  }
}

TEST(ClientPaths, WhatTheSessionStartStored) {
  const std::u16string longest = u"/" + std::u16string(258, u'r');  // 259 characters
  const struct {
    std::u16string exe, root;
  } cases[] = {{u"/opt/zelvo/bin/zelvo", u"/opt/zelvo/text-root"}, {u"/x", longest}, {u"", u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root.size());
    set_frnpgm_text_paths(c.exe.c_str(), c.root.c_str(), -2);
    // a guard past the caller's 260 characters stays untouched
    std::u16string exe(261, u'#'), root(261, u'#');
    EXPECT_EQ(ZelClientExecpathGet(exe.data()), 0);
    EXPECT_EQ(ZelClientTextrootGet(root.data()), 0);
    EXPECT_EQ(std::u16string(exe.c_str()), c.exe);
    EXPECT_EQ(std::u16string(root.c_str()), c.root);
    EXPECT_EQ(exe[260], u'#');
    EXPECT_EQ(root[260], u'#');
  }
  set_frnpgm_text_paths(u"", u"", -2);
}

}  // namespace

// Hand-over files: splitting lines into keys and values, the blanks that
// "display_url" tolerates, repeated keys, CR LF and unreadable files.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "intl/i18n.h"
#include "launcher/qsvhnd.h"
#include "qsv_test_support.h"

namespace {

using namespace qsv_test;

// key, values (at most one here), in set order.
using Props = std::vector<std::pair<std::string, std::vector<std::string>>>;

Props props_of(const EzPropSet& set) {
  Props out;
  for (int i = 0; i < set.Count(); ++i) {
    std::vector<std::string> values;
    for (int v = 0; v < set[i].values.Count(); ++v) values.emplace_back(set[i].values[v].Text());
    out.emplace_back(set[i].key.Text(), values);
  }
  return out;
}

TEST(HandOverFile, LinesBecomeProperties) {
  i18n_static_start();
  struct Row {
    const char* what;
    std::vector<std::string> lines;
    Props want;
  };
  const Row rows[] = {
      {"key and value", {"hnd_type=viewer.cfg"}, {{"hnd_type", {"viewer.cfg"}}}},
      {"split at the first '='", {"a=b=c"}, {{"a", {"b=c"}}}},
      {"no '=' gives a key without value", {"just text"}, {{"just text", {}}}},
      {"an empty line gives the empty key", {""}, {{"", {}}}},
      {"the last of a repeated key", {"kcf_filename=one", "kcf_filename=two"}, {{"kcf_filename", {"two"}}}},
      {"an empty value replaces", {"k=v", "k="}, {{"k", {""}}}},
      {"lines are not trimmed", {" hnd_type = zelvo.hnd "}, {{" hnd_type ", {" zelvo.hnd "}}}},
      {"display_url = x", {"display_url = https://a.example/x"}, {{"display_url", {"https://a.example/x"}}}},
      {"display_url =x", {"display_url =https://a.example/x"}, {{"display_url", {"https://a.example/x"}}}},
      {"display_url= x", {"display_url= https://a.example/x"}, {{"display_url", {"https://a.example/x"}}}},
      {"display_url=  x", {"display_url=  x"}, {{"display_url", {"x"}}}},
      {"two blanks before '=' leave one in the key", {"display_url  =  x"}, {{"display_url ", {"  x"}}}},
      {"a blank in the key goes", {"display_url_a b=x y"}, {{"display_url_ab", {"x y"}}}},
      // The Windows reader removed this blank; the URL check is to see it.
      {"a blank inside the value stays", {"display_url=https://a.example/a b"},
       {{"display_url", {"https://a.example/a b"}}}},
      {"also after a second '='", {"display_url=x =y"}, {{"display_url", {"x =y"}}}},
      {"a longer key beginning alike", {"display_urls = x"}, {{"display_urls", {" x"}}}},
      {"other keys keep their blanks", {"url = x"}, {{"url ", {" x"}}}},
  };
  TempDir dir;
  for (const Row& r : rows) {
    for (const char* end : {"\n", "\r\n"}) {
      std::string text;
      for (const auto& l : r.lines) text += l + end;
      write_file(dir_path(dir) / "x.hnd", text);
      EzPropSet set;
      ASSERT_TRUE(qsvReadHndFile((dir_path(dir) / "x.hnd").c_str(), set)) << r.what;
      EXPECT_EQ(props_of(set), r.want) << r.what << (end[1] != 0 ? " (CR LF)" : "");
    }
  }
}

TEST(HandOverFile, AnUnreadableFileLeavesTheSetAlone) {
  i18n_static_start();
  TempDir dir;
  EzPropSet set;
  set.Set("kept", "1");
  EXPECT_FALSE(qsvReadHndFile((dir_path(dir) / "missing.hnd").c_str(), set));
  EXPECT_FALSE(qsvReadHndFile("", set));
  EXPECT_FALSE(qsvReadHndFile(nullptr, set));
  EXPECT_EQ(props_of(set), (Props{{"kept", {"1"}}}));
  // A file adds to what the set holds.
  write_file(dir_path(dir) / "a.hnd", "kept=2\nnew=3");
  EXPECT_TRUE(qsvReadHndFile((dir_path(dir) / "a.hnd").c_str(), set));
  EXPECT_EQ(props_of(set), (Props{{"kept", {"2"}}, {"new", {"3"}}}));
}

}  // namespace

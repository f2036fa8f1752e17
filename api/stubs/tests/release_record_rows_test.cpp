// The newest functions whose records travel by the client's release: at each
// side of every release bound the stub's request, or the reply it decodes,
// is the oracle's for that release; what a reply allocated is released at
// the same release (AddressSanitizer sees a block freed in the wrong form).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_gen2_rows.h"
#include "zelstubs/zel_command_stubs.h"
#include "zelstubs/zel_session_start.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace releaserows {

using scripted::AtRelease;

void release_result(int number, void* record) {
  api_result_dispatch(zel_xdr_free_stream(), record, number);
}

// A view's children: an array in the listed windows, a single optional
// handle outside them.
TEST(ReleaseRecordRows, ViewChildrenByRelease) {
  const struct {
    int release;
    bool array;
  } cases[] = {{292012200, false}, {292012201, true},  {299999999, true},  {300000000, false},
               {302012070, false}, {302012071, true},  {312012231, true},  {319999999, true},
               {322012290, false}, {329999999, true},  {332012280, false}, {332012281, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.release);
    AtRelease at(c.release);
    const std::vector<std::string> bytes = scripted::oracle(
        {{"handle, handle", "[3, 4]"},
         c.array ? std::make_pair(std::string("status, array(handle), int"), std::string("[-2, [7, 8], 2]"))
                 : std::make_pair(std::string("status, pointer(handle), int"), std::string("[-2, 7, 1]"))});
    uint32_t* children = nullptr;
    int32_t count = -1;
    EXPECT_EQ(scripted::carry(bytes[1], [&] { return ZelDrawingViewChildrenGet_clnt(3, 4, &children, &count); }),
              std::make_pair(bytes[0], -2));
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(count, c.array ? 2 : 1);
    EXPECT_EQ(children[0], 7u);
    if (c.array) {
      EXPECT_EQ(children[1], 8u);
    }
    ZelDrawingViewChildrenGet_out record{0, children, count};
    release_result(6239, &record);
  }
}

// The table's save flag travels from 292008361 on; a path of 300
// characters arrives cut to 259.
TEST(ReleaseRecordRows, TableSaveFlagByRelease) {
  const ZelModelitem table = {5, 6, 7};
  const std::u16string long_path(300, u'p');
  const std::string cut(259, 'p');
  for (const int release : {292008360, 292008361}) {
    SCOPED_TRACE(release);
    AtRelease at(release);
    const bool flag = release >= 292008361;
    const std::vector<std::string> bytes = scripted::oracle(
        {{flag ? "item, wtext[260], enum, int" : "item, wtext[260], enum",
          "[[5, 6, 7], \"" + cut + "\", 2" + (flag ? ", 9]" : "]")},
         {"status", "[-4]"}});
    EXPECT_EQ(scripted::carry(bytes[1], [&] { return ZelDwgtableSave_clnt(&table, long_path.c_str(), 2, 9); }),
              std::make_pair(bytes[0], -4));
  }
  EXPECT_EQ(scripted::carry("-", [&] { return ZelDwgtableSave_clnt(&table, nullptr, 2, 9); }),
            std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
}

using scripted::counting_loader;
using scripted::g_load_answer;
using scripted::g_loaded;
using scripted::g_loads;
using scripted::resource_dir;

// The navigator pane's entries: the named resource file loaded first (kind
// 7), the load status and resource directory sent above 302011130 and from
// 292010481 to 299999999 only; a null file sends a null name and status 0;
// a failed load gives -1 with nothing sent.
TEST(ReleaseRecordRows, NavigatorPaneResourcesByRelease) {
  const zel_text_file_loader old = zel_set_text_file_loader(counting_loader);
  const struct {
    int release;
    bool resources;
  } releases[] = {{292010480, false}, {292010481, true},  {299999999, true},
                  {300000000, false}, {302011130, false}, {302011131, true}};
  const std::string dir = resource_dir();
  for (const auto& r : releases) {
    for (const char* file : {"pane.res", static_cast<const char*>(nullptr)}) {
      for (const bool browser : {true, false}) {
        SCOPED_TRACE(std::to_string(r.release) + (file != nullptr ? " file" : " no file") +
                     (browser ? " browser" : " holder"));
        AtRelease at(r.release);
        const std::string name = "\"" + std::string(31, 'n') + "\"";
        std::string values = "[" + name + ", " + (file != nullptr ? "\"pane.res\"" : "null") +
                             (browser ? ", \"https://x/\"" : ", \"grid\"");
        std::string record = browser ? "charbuf[32], cstr, wstr" : "charbuf[32], cstr, cstr";
        if (r.resources) record += ", bool, wtext[260]", values += ", 0, \"" + dir + "\"";
        const std::vector<std::string> bytes = scripted::oracle({{record, values + "]"}, {"status", "[-5]"}});
        const int loads = g_loads;
        // a name of 40 characters: 31 travel
        const std::string long_name(40, 'n');
        const auto got = scripted::carry(bytes[1], [&] {
          return browser ? ZelNavigatorpaneBrowserAdd_clnt(long_name.c_str(), file, u"https://x/")
                         : ZelNavigatorpanePHolderAdd_clnt(long_name.c_str(), file, "grid");
        });
        EXPECT_EQ(got, std::make_pair(bytes[0], -5));
        EXPECT_EQ(g_loads - loads, file != nullptr ? 1 : 0);
      }
    }
  }
  EXPECT_EQ(g_loaded, u"pane.res#7");
  g_load_answer = 3;
  const int loads = g_loads;
  EXPECT_EQ(scripted::carry("-", [] { return ZelNavigatorpanePHolderAdd_clnt("p", "pane.res", "grid"); }),
            std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_GENERAL_ERROR)));
  EXPECT_EQ(scripted::carry("-", [] { return ZelNavigatorpaneBrowserAdd_clnt(nullptr, "pane.res", u"u"); }),
            std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
  EXPECT_EQ(g_loads - loads, 1);  // the refused name loads nothing
  zel_set_text_file_loader(old);
  g_load_answer = 0;
}

// Layer items: an extensible array below 292010021 and from 300000001 to
// 302010070, a block counted again by the int behind it otherwise. The
// reply is released in the form it arrived in.
TEST(ReleaseRecordRows, LayerItemsByRelease) {
  const struct {
    int release;
    bool array;
  } cases[] = {{292010020, true},  {292010021, false}, {300000000, false},
               {300000001, true},  {302010070, true},  {302010071, false}};
  const ZelModelitem layer = {1, 2, 3};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.release);
    AtRelease at(c.release);
    // a layer item owned by a handle, and one by a component path {owner, length, 25 ids}
    std::string ids = "10, 11";
    for (int k = 2; k < 25; ++k) ids += ", 0";
    const std::string items = "[[4, 41, [0, 9]], [5, 51, [1, [7, 2, [" + ids + "]]]]]";
    const std::vector<std::string> bytes = scripted::oracle(
        {{"pointer(item)", "[[1, 2, 3]]"},
         {c.array ? "status, array(xdr_ZelLayerItem), int" : "status, counted(xdr_ZelLayerItem, n=3), int",
          "[-3, " + items + ", 2]"},
         // the other form's reply: a null array (-1) the counted form cannot take
         {c.array ? "status, counted(xdr_ZelLayerItem, n=3), int" : "status, array(xdr_ZelLayerItem), int",
          "[0, null, 0]"}});
    ZelLayerItem* got = nullptr;
    int32_t count = -1;
    EXPECT_EQ(scripted::carry(bytes[1], [&] { return ZelLayerItemsPopulate_clnt(&layer, &got, &count); }),
              std::make_pair(bytes[0], -3));
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::make_pair(got[1].id, got[1].owner.who.path.comp_id_table[1]), std::make_pair(51, 11));
    ZelLayerItemsPopulate_out record{0, got, count};
    release_result(6507, &record);
    // a null array is the dynamic form's only: the counted form fails it
    got = nullptr;
    count = -1;
    const int other = scripted::carry(bytes[2], [&] { return ZelLayerItemsPopulate_clnt(&layer, &got, &count); }).second;
    EXPECT_EQ(other, c.array ? 0 : ZEL_TK_COMM_ERROR);
    ZelLayerItemsPopulate_out empty{0, got, count};
    release_result(6507, &empty);
  }
}

// A counted reply whose int behind the block says more than the block holds
// fails: the caller never gets a count past its elements.
TEST(ReleaseRecordRows, LayerItemsCountsMustAgree) {
  AtRelease at(292010021);
  const std::vector<std::string> bytes =
      scripted::oracle({{"status, counted(xdr_ZelLayerItem), int", "[0, [[4, 41, [0, 9]]], 5]"}});
  ZelLayerItem* got = nullptr;
  int32_t count = -1;
  EXPECT_EQ(scripted::carry(bytes[0], [&] { return ZelLayerItemsPopulate_clnt(nullptr, &got, &count); }).second,
            ZEL_TK_COMM_ERROR);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(count, -1);
}

}  // namespace releaserows

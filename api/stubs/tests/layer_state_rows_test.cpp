// Rows of layer states and a model's layers, judged by the oracle's bytes:
// states and layer items sent absent when null, the five arrays of a state's
// content each way (layer items owned by a handle or a component path), and
// the content's outputs written only where the caller asked for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace layerstaterows {

const ZelModelitem kState = {45, 3, 9};
const ZelModelitem kLayer = {41, 7, 9};

// A layer item owned by the handle 9, and one owned by the path {7, 2, [10, 11, 0...]}.
ZelLayerItem by_handle() {
  ZelLayerItem it;
  std::memset(&it, 0, sizeof it);
  it.type = 4;
  it.id = 41;
  it.owner.who.handle = 9;
  return it;
}
ZelLayerItem by_path() {
  ZelLayerItem it;
  std::memset(&it, 0, sizeof it);
  it.type = 5;
  it.id = 51;
  it.owner.type = 1;
  it.owner.who.path.owner = 7;
  it.owner.who.path.table_num = 2;
  it.owner.who.path.comp_id_table[0] = 10;
  it.owner.who.path.comp_id_table[1] = 11;
  return it;
}
std::string path_value() {
  std::string ids = "10, 11";
  for (int k = 2; k < 25; ++k) ids += ", 0";
  return "[1, [7, 2, [" + ids + "]]]";
}
const std::string kItems = "[[4, 41, [0, 9]], [5, 51, " + path_value() + "]]";

// Outputs and inputs of one case; the arrays are released at its end. The
// content's arrays run layers, statuses, layer items, annotations, flags.
struct Vars {
  Vars() {
    for (char16_t& c : name) c = 0x5a5a;
  }
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    for (void** a : out)
      if (*a != nullptr) xar_free(a);
    for (void*& a : in)
      if (a != nullptr) xar_free(&a);
  }
  ZelModelitem item = {kUntouched, kUntouched, 0};
  char16_t name[34];
  int32_t word = kUntouched;
  void* layers = nullptr;
  void* statuses = nullptr;
  void* layer_items = nullptr;
  void* annotations = nullptr;
  void* flags = nullptr;
  void** out[5] = {&layers, &statuses, &layer_items, &annotations, &flags};
  void* in[5] = {};

  bool nothing_written() const {
    for (void* const* a : out)
      if (*a != nullptr) return false;
    return name[0] == 0x5a5a && word == kUntouched && item.id == kUntouched;
  }
};

void nothing(Vars&) {}
void untouched(Vars& v) { EXPECT_TRUE(v.nothing_written()); }

// The caller's content: one layer shown (status 1), the two layer items,
// one annotation with flag 8.
void content(Vars& v) {
  const ZelModelitem layer[] = {kLayer};
  const int32_t status[] = {1};
  const ZelLayerItem items[] = {by_handle(), by_path()};
  const ZelModelitem note[] = {{60, 5, 9}};
  const int32_t flag[] = {8};
  const struct {
    const void* data;
    int count;
    int size;
  } parts[] = {{layer, 1, sizeof(ZelModelitem)},
               {status, 1, sizeof(int32_t)},
               {items, 2, sizeof(ZelLayerItem)},
               {note, 1, sizeof(ZelModelitem)},
               {flag, 1, sizeof(int32_t)}};
  for (int k = 0; k < 5; ++k) {
    v.in[k] = xar_alloc(0, parts[k].size, 1);
    xar_append(&v.in[k], parts[k].count, parts[k].data);
  }
}

int count_of(void* a) { return a == nullptr ? -1 : xar_count_checked(&a); }

using Case = scripted::RowCase<Vars>;

TEST(LayerStateRows, RecordsAndOutputs) {
  const std::string content_values = "[[41, 7, 9]], [1], " + kItems + ", [[60, 5, 9]], [8]";
  const std::vector<Case> cases = {
      {"a model's layers", [](Vars& v) { return ZelMdlLayersCollect_clnt(9, &v.layers); }, "handle", "[9]",
       "status, array(item)", "[0, [[41, 1, 9], [41, 2, 9]]]", 0,
       [](Vars& v) { EXPECT_EQ(count_of(v.layers), 2); }},
      {"a model's layers without an output: -2", [](Vars&) { return ZelMdlLayersCollect_clnt(9, nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"a model's states not carried: -11, nothing stored",
       [](Vars& v) { return ZelLayerstatesGet_clnt(9, &v.layers); }, "handle", "[9]", "-", "", ZEL_TK_COMM_ERROR,
       untouched},
      {"a model's states", [](Vars& v) { return ZelLayerstatesGet_clnt(9, &v.layers); }, "handle", "[9]",
       "status, array(item)", "[-4, [[45, 1, 9]]]", -4, [](Vars& v) { EXPECT_EQ(count_of(v.layers), 1); }},
      {"activate without a state: sent absent", [](Vars&) { return ZelLayerstateActivate_clnt(nullptr); },
       "pointer(item)", "[null]", "status", "[0]", 0, nothing},
      {"delete: the state behind its flag", [](Vars&) { return ZelLayerstateDelete_clnt(&kState); },
       "pointer(item)", "[[45, 3, 9]]", "status", "[-3]", -3, nothing},
      {"active state", [](Vars& v) { return ZelLayerstateActiveGet_clnt(9, &v.item); }, "handle", "[9]",
       "status, item", "[0, [45, 6, 9]]", 0, [](Vars& v) { EXPECT_EQ(v.item.id, 6); }},
      {"active state without an output: -2", [](Vars&) { return ZelLayerstateActiveGet_clnt(9, nullptr); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"create: five arrays in order, the new state written",
       [](Vars& v) {
         content(v);
         return ZelLayerstateCreate_clnt(9, u"ls1", v.in[0], v.in[1], v.in[2], v.in[3], v.in[4], &v.item);
       },
       "handle, wstr, array(item), array(enum), array(xdr_ZelLayerItem), array(item), array(int)",
       "[9, \"ls1\", " + content_values + "]", "status, item", "[0, [45, 8, 9]]", 0,
       [](Vars& v) { EXPECT_EQ(v.item.id, 8); }},
      {"create with empty content: null arrays sent as such",
       [](Vars& v) {
         return ZelLayerstateCreate_clnt(9, u"ls2", nullptr, nullptr, nullptr, nullptr, nullptr, &v.item);
       },
       "handle, wstr, array(item), array(enum), array(xdr_ZelLayerItem), array(item), array(int)",
       R"([9, "ls2", null, null, null, null, null])", "status, item", "[-4, [45, 9, 9]]", -4,
       [](Vars& v) { EXPECT_EQ(v.item.id, 9); }},
      {"create without an output: -2",
       [](Vars&) { return ZelLayerstateCreate_clnt(9, u"ls1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"content read: name and five arrays handed over",
       [](Vars& v) {
         return ZelLayerstateLayersGet_clnt(&kState, v.name, &v.layers, &v.statuses, &v.layer_items, &v.annotations,
                                            &v.flags);
       },
       "pointer(item)", "[[45, 3, 9]]",
       "status, wtext[32], array(item), array(int), array(xdr_ZelLayerItem), array(item), array(int)",
       "[0, \"" + std::string(31, 'q') + "\", " + content_values + "]", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.name), std::u16string(31, u'q'));
         EXPECT_EQ(v.name[32], 0x5a5a);  // past the 32 characters
         const int want[] = {1, 1, 2, 1, 1};
         for (int k = 0; k < 5; ++k) EXPECT_EQ(count_of(*v.out[k]), want[k]) << k;
         ASSERT_EQ(count_of(v.layer_items), 2);
         const auto* items = static_cast<const ZelLayerItem*>(v.layer_items);
         const ZelLayerItem want_items[] = {by_handle(), by_path()};
         for (int k = 0; k < 2; ++k) {
           EXPECT_EQ(items[k].id, want_items[k].id);
           EXPECT_EQ(items[k].owner.type, want_items[k].owner.type);
         }
         EXPECT_EQ(items[0].owner.who.handle, 9u);
         EXPECT_EQ(std::memcmp(&items[1].owner.who.path, &want_items[1].owner.who.path, sizeof(ZelAsmcomppath)), 0);
         EXPECT_EQ(static_cast<const int32_t*>(v.flags)[0], 8);
       }},
      {"content read with every output null: called, nothing written",
       [](Vars&) {
         return ZelLayerstateLayersGet_clnt(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       },
       "pointer(item)", "[null]",
       "status, wtext[32], array(item), array(int), array(xdr_ZelLayerItem), array(item), array(int)",
       "[-4, \"ls1\", " + content_values + "]", -4, nothing},
      {"content read for the layer items alone: the rest left alone",
       [](Vars& v) {
         return ZelLayerstateLayersGet_clnt(&kState, nullptr, nullptr, nullptr, &v.layer_items, nullptr, nullptr);
       },
       "pointer(item)", "[[45, 3, 9]]",
       "status, wtext[32], array(item), array(int), array(xdr_ZelLayerItem), array(item), array(int)",
       "[0, \"ls1\", " + content_values + "]", 0,
       [](Vars& v) {
         ASSERT_EQ(count_of(v.layer_items), 2);
         xar_free(&v.layer_items);
         EXPECT_TRUE(v.nothing_written());
       }},
      {"content not carried: -11, nothing written",
       [](Vars& v) {
         return ZelLayerstateLayersGet_clnt(&kState, v.name, &v.layers, &v.statuses, &v.layer_items, &v.annotations,
                                            &v.flags);
       },
       "pointer(item)", "[[45, 3, 9]]", "-", "", ZEL_TK_COMM_ERROR, untouched},
      {"annotations added: items and flags",
       [](Vars& v) {
         content(v);
         return ZelLayerstateAnnotationsAdd_clnt(&kState, v.in[3], v.in[4]);
       },
       "pointer(item), array(item), array(int)", "[[45, 3, 9], [[60, 5, 9]], [8]]", "status", "[0]", 0, nothing},
      {"annotations removed without an output: called, the flags dropped",
       [](Vars& v) {
         content(v);
         return ZelLayerstateAnnotationsRemove_clnt(&kState, v.in[3], nullptr);
       },
       "pointer(item), array(item)", "[[45, 3, 9], [[60, 5, 9]]]", "status, array(int)", "[-1, [7, 8]]", -1,
       nothing},
      {"annotations removed: the flags handed over",
       [](Vars& v) {
         content(v);
         return ZelLayerstateAnnotationsRemove_clnt(&kState, v.in[3], &v.flags);
       },
       "pointer(item), array(item)", "[[45, 3, 9], [[60, 5, 9]]]", "status, array(int)", "[0, [7]]", 0,
       [](Vars& v) { EXPECT_EQ(count_of(v.flags), 1); }},
      {"layer added: state, layer and status", [](Vars&) { return ZelLayerstateLayerAdd_clnt(&kState, &kLayer, 2); },
       "pointer(item), pointer(item), int", "[[45, 3, 9], [41, 7, 9], 2]", "status", "[0]", 0, nothing},
      {"layer removed without a layer: sent absent",
       [](Vars&) { return ZelLayerstateLayerRemove_clnt(&kState, nullptr); }, "pointer(item), pointer(item)",
       "[[45, 3, 9], null]", "status", "[-2]", -2, nothing},
      {"item hidden: a path-owned layer item whole",
       [](Vars&) {
         const ZelLayerItem it = by_path();
         return ZelLayerstateModelitemHide_clnt(&kState, &it);
       },
       "pointer(item), pointer(xdr_ZelLayerItem)", "[[45, 3, 9], [5, 51, " + path_value() + "]]", "status", "[0]",
       0, nothing},
      {"item unhidden without an item: sent absent",
       [](Vars&) { return ZelLayerstateModelitemUnhide_clnt(&kState, nullptr); },
       "pointer(item), pointer(xdr_ZelLayerItem)", "[[45, 3, 9], null]", "status", "[0]", 0, nothing},
      {"item hidden or not",
       [](Vars& v) {
         const ZelLayerItem it = by_handle();
         return ZelLayerstateModelitemIsHidden_clnt(&kState, &it, &v.word);
       },
       "pointer(item), pointer(xdr_ZelLayerItem)", "[[45, 3, 9], [4, 41, [0, 9]]]", "status, int", "[0, 1]", 0,
       [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"item hidden or not without an output: -2",
       [](Vars&) {
         const ZelLayerItem it = by_handle();
         return ZelLayerstateModelitemIsHidden_clnt(&kState, &it, nullptr);
       },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"state's name: 31 characters and the terminator written, the next kept",
       [](Vars& v) { return ZelLayerstateNameGet_clnt(&kState, v.name); }, "pointer(item)", "[[45, 3, 9]]",
       "status, wtext[32]", "[0, \"" + std::string(31, 'n') + "\"]", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.name), std::u16string(31, u'n'));
         EXPECT_EQ(v.name[32], 0x5a5a);
       }},
      {"state's name of 32 characters: no room for its terminator, refused",
       [](Vars& v) { return ZelLayerstateNameGet_clnt(&kState, v.name); }, "pointer(item)", "[[45, 3, 9]]",
       "status, wtext[32]", "[0, \"" + std::string(32, 'n') + "\"]", ZEL_TK_COMM_ERROR, untouched},
      {"state's name without an output: -2", [](Vars&) { return ZelLayerstateNameGet_clnt(&kState, nullptr); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace layerstaterows

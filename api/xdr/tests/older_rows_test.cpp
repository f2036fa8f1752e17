// The older family's rows by function number, through the API's tables as a
// call takes them: what the receiver takes when an older release sends
// nothing, texts and sizes held to the record's own buffers, the counts a
// sender works out, the storage a decode reuses and what a sender gives up
// once it has sent it. Bytes come from the oracle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "xdr_check_support.h"
#include "zel_gen_stubs.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_older_rows.h"

namespace {

// (record notation, JSON values, release) packed by the oracle in one run.
const std::vector<std::vector<std::string>> older_asks = {
    {"handle, int", "[5, 3]", "209751"},                                         // 0
    {"int", "[3]", "209751"},                                                    // 1
    {"inplace(wstr, 81), int", "[\"" + std::string(80, 'x') + "\", 4]", "332013180"},  // 2
    {"inplace(wstr, 81), int", "[\"" + std::string(81, 'x') + "\", 4]", "332013180"},  // 3
    {"wtext, int", "[\"" + std::string(31, 'n') + "\", 4]", "332013180"},        // 4
    {"wtext, int", "[\"" + std::string(32, 'n') + "\", 4]", "332013180"},        // 5
    {"xdr_zeldb_write_object_data_in", "[[1001, \"nm\", 8, \"abcdefg\"]]", "332013180"},  // 6
    {"xdr_zeldb_read_object_data_out", "[[8, \"abcdefg\", 0]]", "332013180"},    // 7
    {"int, xarray(int, max=1000), xarray(pnt3, max=1000)",
     "[2, [1, 1], [[1, 2, 3], [4, 5, 6], [7, 8, 9]]]", "332013180"},            // 8
    {"handle, wstr, int, run(xdr_ZelUdfElement, n=3, style=sentinel_m1), handle, int",
     "[7, \"u\", 2, [[3, \"a\", 1.5, 4, null, 9], [-1, \"b\", 2.5, 4, null, 9]], 8, 6]",
     "129328"},  // 9
    {"handle, int, run(wchar[80], n=2, style=sentinel_empty), wstr, int, pnt3",
     "[7, 3, [\"a\", \"b\", \"\"], \"s\", 2, [1, 2, 3]]", "332013180"},            // 10
    {"wstr, string(max=80), xdr_var_arg_list", "[\"t\", \"s\", [0, []]]", "332013180"},  // 11
    {"xdr_menupoint_union, xdr_menupoint_id_union, int", "[[0], [0], 7]", "332013180"},  // 12
    {"int, run(pnt3, n=1, style=xar1)", "[0]", "332013180"},                     // 13
    {"int, run(pnt3, n=1, style=xar1)", "[2, [[1, 2, 3], [4, 5, 6]]]", "332013180"},  // 14
    {"inplace(wstr, 32), int", "[\"" + std::string(31, 'n') + "\", 4]", "159514"},  // 15
    {"inplace(wstr, 32), int", "[\"" + std::string(32, 'n') + "\", 4]", "159514"},  // 16
};

const std::string& older_bytes(size_t i) {
  static const std::vector<std::string> lines = [] {
    std::string input;
    for (const auto& a : older_asks) input += a[0] + "\t" + a[1] + "\t" + a[2] + "\n";
    auto out = xdrcheck::oracle_lines({"../../marshalling/tests/oracle_batch.py"}, input);
    EXPECT_EQ(out.size(), older_asks.size());
    out.resize(older_asks.size());
    return out;
  }();
  return lines[i];
}

int older_function = 0;
int older_args(XDR* x, void* r) { return api_args_dispatch(x, r, older_function); }
int older_results(XDR* x, void* r) { return api_result_dispatch(x, r, older_function); }

// The row of function n on one side, as a record routine.
zel_xdr_proc row_of(int n, bool result) {
  zel_gen_register_rows();
  older_function = n;
  return result ? older_results : older_args;
}

int decode_hex(zel_xdr_proc routine, void* record, const std::string& hex) {
  std::vector<char> bytes = xdrcheck::unhex(hex);
  uint32_t used = 0;
  int ok = xdrcheck::run(routine, record, ZEL_XDR_DECODE, bytes.data(), bytes.size(), &used);
  return ok != 0 && used == bytes.size() ? 1 : 0;
}

// A release that sends nothing leaves the receiver its default: 104 takes 1
// for its last field, 105 takes handle 0 and 1.
TEST(OlderRows, OlderReleasesSendNothingAndTheReceiverTakesItsDefaults) {
  xdrcheck::Release at(209751);
  zeldrw_delete_table_in deleted;
  std::memset(&deleted, 0x5a, sizeof deleted);
  ASSERT_EQ(decode_hex(row_of(104, false), &deleted, older_bytes(0)), 1);
  EXPECT_EQ(deleted.f1, 5u);
  EXPECT_EQ(deleted.f2, 3);
  EXPECT_EQ(deleted.f3, 1);
  EXPECT_EQ(xdrcheck::encode(row_of(104, false), &deleted), older_bytes(0));

  zeldrw_display_table_in shown;
  std::memset(&shown, 0x5a, sizeof shown);
  ASSERT_EQ(decode_hex(row_of(105, false), &shown, older_bytes(1)), 1);
  EXPECT_EQ(shown.f1, 3);
  EXPECT_EQ(shown.f2, 0u);
  EXPECT_EQ(shown.f3, 1);

  zeldrw_retrieve_tableR20_in table;
  std::memset(&table, 0, sizeof table);
  table.sheet = 9;
  std::string sent = xdrcheck::encode(row_of(525, false), &table);
  ASSERT_NE(sent, "ERR");
  std::memset(&table, 0x5a, sizeof table);
  ASSERT_EQ(decode_hex(row_of(525, false), &table, sent), 1);
  EXPECT_EQ(table.sheet, 1);
}

// In-place texts take their length from the wire: a text that leaves no room
// for its terminator in the record's buffer fails the record and writes
// nothing past it.
TEST(OlderRows, InPlaceTextsLongerThanTheirBufferFail) {
  struct Case {
    int function;
    size_t ask;  // below 159515 the names of 136 travel as allocated texts
    int ok;
  } cases[] = {{7, 2, 1}, {7, 3, 0}, {136, 4, 1}, {136, 5, 0}, {136, 15, 1}, {136, 16, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(older_asks[c.ask][0] + " at " + older_asks[c.ask][2]);
    xdrcheck::Release at(std::stoi(older_asks[c.ask][2]));
    std::vector<char> record(4096, '#');
    EXPECT_EQ(decode_hex(row_of(c.function, true), record.data(), older_bytes(c.ask)), c.ok);
  }
}

// Object data lands in the buffer the record points to: a size above it
// fails before anything is written.
TEST(OlderRows, ObjectDataStaysInsideTheReceiversBuffer) {
  xdrcheck::Release at(xdrcheck::kNewest);
  for (uint32_t capacity : {8u, 7u}) {
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    zeldb_write_object_data_in written{};
    written.data = buffer;
    written.capacity = capacity;
    EXPECT_EQ(decode_hex(row_of(462, false), &written, older_bytes(6)), capacity >= 8 ? 1 : 0);
    EXPECT_EQ(buffer[8], '#');
    if (capacity >= 8) {
      EXPECT_STREQ(buffer, "abcdefg");
    }

    std::memset(buffer, '#', sizeof buffer);
    zeldb_read_object_data_out read{};
    read.data = buffer;
    read.capacity = capacity;
    EXPECT_EQ(decode_hex(row_of(463, true), &read, older_bytes(7)), capacity >= 8 ? 1 : 0);
    EXPECT_EQ(buffer[8], '#');
    xdrcheck::release(row_of(463, true), &read);
  }
}

// Function 222: the points travel as one array of the sum of the counts;
// a sum above 1000, or points of another count, fail the record.
TEST(OlderRows, PolylinePointsAreTheSumOfTheCounts) {
  xdrcheck::Release at(xdrcheck::kNewest);
  int32_t counts[] = {1, 2};
  double points[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  zelgr_put_multi_polylines_in lines{2, counts, 99, points};
  zel_xdr_proc row = row_of(222, false);
  std::string sent = xdrcheck::encode(row, &lines);
  EXPECT_EQ(lines.point_count, 3u);
  zelgr_put_multi_polylines_in back{};
  ASSERT_EQ(decode_hex(row, &back, sent), 1);
  EXPECT_EQ(back.point_count, 3u);
  EXPECT_EQ(back.points[2][1], 8.0);
  xdrcheck::release(row, &back);
  // the oracle's record counts two polylines of one point but sends three
  zelgr_put_multi_polylines_in lying{};
  EXPECT_EQ(decode_hex(row, &lying, older_bytes(8)), 0);
  xdrcheck::release(row, &lying);

  int32_t many[] = {600, 401};
  std::vector<double> room(1001 * 3);
  zelgr_put_multi_polylines_in too_many{2, many, 0, reinterpret_cast<double(*)[3]>(room.data())};
  EXPECT_EQ(xdrcheck::encode(row, &too_many), "ERR");
}

// Sentinel lists: the sender counts up to and including the terminator (a
// first word of -1 before 129329 for 148; the first empty text for 280).
TEST(OlderRows, SentinelListsEndWithTheirTerminator) {
  xdrcheck::Release at(129328);
  ZelUdfElement elements[3]{};
  elements[0] = {3, u"a", 1.5, 4, nullptr, 9, 0, 0, nullptr, 0};
  elements[1] = {-1, u"b", 2.5, 4, nullptr, 9, 0, 0, nullptr, 0};
  elements[2] = {5, u"c", 3.5, 4, nullptr, 9, 0, 0, nullptr, 0};  // after the terminator
  char16_t udf[] = u"u";
  zeldb_place_udf_in placed{7, udf, 0, elements, 8, 6};
  EXPECT_EQ(xdrcheck::encode(row_of(148, false), &placed), older_bytes(9));
  EXPECT_EQ(placed.f3, 2);

  xdrcheck::Release now(xdrcheck::kNewest);
  char16_t texts[4][80] = {u"a", u"b", u"", u"zz"};
  char16_t name[] = u"s";
  zelsymbol_define_in defined{7, 0, texts, name, 2, {1, 2, 3}};
  EXPECT_EQ(xdrcheck::encode(row_of(280, false), &defined), older_bytes(10));
  EXPECT_EQ(defined.f2, 3);
}

// Small rows: 5 without message arguments, 185's flags of 0, and 1276,
// 1277 sharing the argument records of 8 and 9.
TEST(OlderRows, RowsSendWhatTheirTablesSay) {
  xdrcheck::Release at(xdrcheck::kNewest);
  char16_t text[] = u"t";
  char narrow[] = "s";
  zelmsg_print_in printed{text, narrow, {}};
  EXPECT_EQ(xdrcheck::encode(row_of(5, false), &printed), older_bytes(11));

  zelmenu_get_pick_out pick{};
  pick.f1.flag = 0;
  pick.f1.point[0] = 9;  // no point travels with a flag of 0
  pick.f3 = 7;
  EXPECT_EQ(xdrcheck::encode(row_of(185, true), &pick), older_bytes(12));

  struct Pair {
    int32_t lower, upper;
  } ints{2, 9};
  struct {
    double lower, upper;
  } doubles{0.5, 2.5};
  const void* int_record[] = {&ints};
  const void* double_record[] = {&doubles};
  EXPECT_EQ(xdrcheck::encode(row_of(1276, false), int_record),
            xdrcheck::encode(row_of(8, false), int_record));
  EXPECT_EQ(xdrcheck::encode(row_of(1277, false), double_record),
            xdrcheck::encode(row_of(9, false), double_record));
  EXPECT_NE(xdrcheck::encode(row_of(8, false), int_record), "ERR");
}

// A counted list of 0 leaves the record's storage as given; a list decoded
// into a record that holds an extensible array resizes that array.
TEST(OlderRows, CountedListsReuseTheRecordsArray) {
  xdrcheck::Release at(xdrcheck::kNewest);
  zel_xdr_proc row = row_of(90, true);
  zeldb_edge_tesselation_out edge{};
  auto* held = static_cast<double(*)[3]>(xar_alloc(5, sizeof(double[3]), 1));
  edge.f2 = held;
  ASSERT_EQ(decode_hex(row, &edge, older_bytes(13)), 1);
  EXPECT_EQ(edge.f2, held);
  EXPECT_EQ(xar_count(&edge.f2), 5);
  ASSERT_EQ(decode_hex(row, &edge, older_bytes(14)), 1);
  ASSERT_NE(edge.f2, nullptr);
  EXPECT_EQ(xar_count(&edge.f2), 2);
  EXPECT_EQ(edge.f2[1][2], 6.0);
  EXPECT_EQ(xdrcheck::encode(row, &edge), older_bytes(14));
  xdrcheck::release(row, &edge);
  EXPECT_EQ(edge.f2, nullptr);
}

// What a result gives up once sent: 235 both coordinate arrays, 937 its
// items, 940 every list and both arrays, 1001 the whole geometry.
TEST(OlderRows, SendersGiveTheirListsUpOnceSent) {
  xdrcheck::Release at(xdrcheck::kNewest);
  zelsymbol_readpolygon_2d_out polygon{};
  polygon.f1 = 2;
  polygon.f2 = static_cast<double*>(std::calloc(2, sizeof(double)));
  polygon.f2_count = 2;
  polygon.f3 = static_cast<double*>(std::calloc(2, sizeof(double)));
  polygon.f3_count = 2;
  ASSERT_NE(xdrcheck::encode(row_of(235, true), &polygon), "ERR");
  EXPECT_EQ(polygon.f2, nullptr);
  EXPECT_EQ(polygon.f3, nullptr);

  zel_compute_interference_out items{};
  items.f1 = 2;
  items.f2 = static_cast<uint32_t*>(xar_alloc(2, 4, 1));
  ASSERT_NE(xdrcheck::encode(row_of(937, true), &items), "ERR");
  EXPECT_EQ(items.f2, nullptr);

  zel_compute_global_interference_out global{};
  global.count = 1;
  global.pairs = static_cast<ZelSelection(*)[2]>(getmem(sizeof(ZelSelection[2])));
  global.counts = static_cast<int32_t*>(xar_alloc(1, 4, 1));
  global.counts[0] = 2;
  global.items = static_cast<uint32_t**>(getmem(sizeof(uint32_t*)));
  global.items[0] = static_cast<uint32_t*>(xar_alloc(2, 4, 1));
  ASSERT_NE(xdrcheck::encode(row_of(940, true), &global), "ERR");
  EXPECT_EQ(global.pairs, nullptr);
  EXPECT_EQ(global.counts, nullptr);
  EXPECT_EQ(global.items, nullptr);

  zeldb_get_model_goemetry_out geometry{};
  // behind an optional pointer: the C library's block, as the decode makes it
  geometry.f1 = static_cast<ZelModelGeometry*>(std::calloc(1, sizeof(ZelModelGeometry)));
  ASSERT_NE(xdrcheck::encode(row_of(1001, true), &geometry), "ERR");
  EXPECT_EQ(geometry.f1, nullptr);
}

}  // namespace

// libFuzzer target for the API records: decodes arbitrary bytes as the
// argument or result record of a function through the API's dispatch (the
// generated rows handed over as a call hands them) and frees the result.
//
// Input: two bytes of function number (big-endian; a number without a row
// on that side takes the next one that has one), a byte of switches (bit 0:
// the result side, bit 1: transcoded text, bit 2: lenient strings), a byte
// choosing the client release the gates compare (0: the newest), then the
// message.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "coreservices/zelfunc.h"
#include "rtlcore/xar.h"
#include "zel_gen_records.h"
#include "zel_gen_stubs.h"
#include "zelmarshal/zel_xdr_dispatch.h"

namespace {

// A hand-written row has no size of its own here: its record gets a block
// larger than any record of the API.
constexpr size_t kUnsizedRecord = 64 * 1024;
constexpr int kNewestRelease = 332013180;
// The hand-written argument record whose free direction hands its array
// (the first member) to the function: the decoder here releases it.
constexpr int kHandedArrayRow = 2562;

struct fuzz_row {
  int number;
  int result;
  size_t size;
  const zel_record_desc* desc;  // null for a hand-written row
};

std::vector<fuzz_row> g_rows;
std::vector<int> g_releases;

bool has_row(int n, int result) {
  const zel_api_tables& t = zel_api_marshal_tables();
  const xdr_table_row& own = result != 0 ? t.results[n] : t.arguments[n];
  return own.routine != nullptr || zel_gen_row_lookup(n, result) != nullptr;
}

const zel_gen_row* generated(int n, int result) {
  const char direction = result != 0 ? 'B' : 'A';
  for (int i = 0; i < zel_gen_row_count; ++i) {
    if (zel_gen_rows[i].number == n && zel_gen_rows[i].direction == direction) {
      return &zel_gen_rows[i];
    }
  }
  return nullptr;
}

// Every release on either side of each gate of the generated records.
void collect_releases() {
  g_releases.push_back(kNewestRelease);
  for (int i = 0; i < zel_gen_row_count; ++i) {
    const zel_record_desc* d = zel_gen_rows[i].desc;
    for (uint32_t k = 0; k < d->count; ++k) {
      if (d->fields[k].op != ZEL_F_GATE) continue;
      for (uint32_t t = k + 1; t <= k + d->fields[k].terms && t < d->count; ++t) {
        for (int delta = -1; delta <= 1; ++delta) g_releases.push_back(d->fields[t].n + delta);
      }
    }
  }
  std::sort(g_releases.begin() + 1, g_releases.end());
  g_releases.erase(std::unique(g_releases.begin() + 1, g_releases.end()), g_releases.end());
}

void collect_rows() {
  const zel_api_tables& t = zel_api_marshal_tables();
  for (int n = 0; n < t.count; ++n) {
    for (int result = 0; result <= 1; ++result) {
      if (!has_row(n, result)) continue;
      const zel_gen_row* g = generated(n, result);
      // The table's own row wins over a generated one of the same number.
      const xdr_table_row& own = result != 0 ? t.results[n] : t.arguments[n];
      const bool own_row = own.routine != nullptr && (g == nullptr || own.routine != g->routine);
      g_rows.push_back({n, result, own_row || g == nullptr ? kUnsizedRecord : g->size,
                        own_row || g == nullptr ? nullptr : g->desc});
    }
  }
}

const fuzz_row& pick(int n, int result) {
  auto at = std::lower_bound(g_rows.begin(), g_rows.end(), n,
                             [](const fuzz_row& r, int v) { return r.number < v; });
  for (size_t k = 0; k < g_rows.size(); ++k, ++at) {
    if (at == g_rows.end()) at = g_rows.begin();
    if (at->result == result) return *at;
  }
  return g_rows.front();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zel_gen_register_rows();
  if (!zel_is_bound("get_cur_frnpgm_version")) {
    zel_bind("get_cur_frnpgm_version", reinterpret_cast<zel_function>(&get_cur_frnpgm_version));
  }
  collect_rows();
  collect_releases();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || g_rows.empty()) return 0;
  const int number = ((data[0] << 8) | data[1]) % ZEL_API_FUNCTION_COUNT;
  const fuzz_row& row = pick(number, data[2] & 1);
  set_cur_frnpgm_transcode((data[2] >> 1) & 1);
  set_xdr_lenient_strings((data[2] >> 2) & 1);
  set_cur_frnpgm_version(g_releases[data[3] % g_releases.size()]);

  // Exactly the record's size, so that a field past its end is caught.
  void* record = std::calloc(1, row.size);
  std::vector<char> message(data + 4, data + size);
  char spare[4] = {};
  ZelXdrMemory x(message.empty() ? spare : message.data(),
                static_cast<uint32_t>(message.size()), ZEL_XDR_DECODE);
  if (row.result != 0) {
    api_result_dispatch(x.stream(), record, row.number);
  } else {
    api_args_dispatch(x.stream(), record, row.number);
  }

  if (row.result != 0) {
    api_result_dispatch(zel_xdr_free_stream(), record, row.number);
  } else {
    api_args_dispatch(zel_xdr_free_stream(), record, row.number);
  }
  // A record left alone by the free direction belongs to whoever decoded it.
  if (row.desc != nullptr && (row.desc->flags & ZEL_RF_NO_FREE) != 0) {
    zel_xdr_record_free(record, row.desc);
  }
  if (row.desc == nullptr && row.result == 0 && row.number == kHandedArrayRow) {
    auto** array = static_cast<void**>(record);
    if (*array != nullptr) xar_free(array);
  }
  std::free(record);
  return 0;
}

// The analysis type's argument record: the name, then one registered index
// per function, -1 in the places of the null ones; the record encodes as
// the oracle packs it. It registers: a process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "testkit/child.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelstubs/zel_analysis_type.h"

namespace {

void fa() {}
void fb() {}
void fc() {}

std::string hex(const char* bytes, unsigned n) {
  std::string out;
  char two[3];
  for (unsigned i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(bytes[i]));
    out += two;
  }
  return out;
}

// The oracle's bytes of the record: wide text, then 13 handles.
std::string oracle_bytes(const std::string& name, const uint32_t* callbacks) {
  std::string values = "[\"" + name + "\"";
  for (int i = 0; i < 13; ++i) values += ", " + std::to_string(callbacks[i]);
  values += "]";
  std::string record = "wtext";
  for (int i = 0; i < 13; ++i) record += ", handle";
  const zvt::ChildResult run =
      zvt::run_child({ZELSTUBS_PYTHON, "-B", std::string(ZELSTUBS_TOOLS) + "/oracle.py", record, values});
  std::string out = run.exit_code == 0 ? run.out : "oracle: " + run.err;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(AnalysisType, NameAndOneIndexPerFunction) {
  auto f = [](void (*fn)()) { return reinterpret_cast<void*>(fn); };
  const std::u16string full(32, u'n');  // fills the block's name
  const struct {
    std::u16string name;
    std::string sent;  // the name as it travels
    void* functions[13];
  } cases[] = {
      {u"stress", "stress", {f(fa), nullptr, f(fb), nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, f(fc)}},
      {full, std::string(32, 'n'), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    ZelAnalysisTypeBlock block{};
    c.name.copy(block.name, c.name.size());
    for (int i = 0; i < 13; ++i) block.functions[i] = c.functions[i];
    ZelAnalysisTypeDef record;
    std::memset(&record, 0x5a, sizeof record);  // the argument area is not cleared
    fill_analysis_type_args(&block, &record);
    EXPECT_EQ(std::u16string(record.name), c.name.substr(0, 32));
    for (int i = 0; i < 13; ++i) {
      SCOPED_TRACE(i);
      if (c.functions[i] == nullptr) {
        EXPECT_EQ(record.callbacks[i], 0xffffffffu);
        continue;
      }
      const int index = static_cast<int>(record.callbacks[i]);
      ASSERT_GE(index, 0);
      EXPECT_EQ(callback_registry_function(index), c.functions[i]);
    }
    char bytes[2048];
    ZelXdrMemory x(bytes, sizeof bytes, ZEL_XDR_ENCODE);
    ASSERT_EQ(xdr_ZelAnalysisTypeDef(x.stream(), &record), 1);
    EXPECT_EQ(hex(bytes, x.position()), oracle_bytes(c.sent, record.callbacks));
  }
}

}  // namespace

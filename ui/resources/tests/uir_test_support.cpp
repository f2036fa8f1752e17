// The shared helpers of the resources' tests.
#include "uir_test_support.h"

#include "intl/utf8.h"

[[maybe_unused]] static const auto* const kUirEnvironment =
    ::testing::AddGlobalTestEnvironment(new UirEnvironment);

std::u16string uir_w(const std::string& utf8) {
  std::u16string out(utf8.size() + 1, u'\0');
  int used = 0;
  btk_native_to_wide(out.data(), static_cast<int>(out.size()), &used, utf8.c_str(), -1);
  out.resize(static_cast<size_t>(used));
  return out;
}

std::string uir_n(const std::u16string& wide) {
  std::string out(wide.size() * 3 + 1, '\0');
  int used = 0;
  btk_wide_to_native(out.data(), static_cast<int>(out.size()), &used, wide.c_str(), -1);
  out.resize(static_cast<size_t>(used));
  return out;
}

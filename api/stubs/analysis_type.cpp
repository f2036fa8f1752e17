// The analysis type's functions stay registered: the session calls them back
// for as long as it runs.
#include "zelstubs/zel_analysis_type.h"

#include <cstring>

#include "zelmarshal/zel_callback_registry.h"

void fill_analysis_type_args(const ZelAnalysisTypeBlock* block, ZelAnalysisTypeDef* record) {
  constexpr int kNameChars = 32;
  static_assert(sizeof record->name >= sizeof block->name + sizeof(char16_t));
  std::memcpy(record->name, block->name, sizeof block->name);
  // a name that fills its 32 characters still ends inside the record
  record->name[kNameChars] = 0;
  for (int i = 0; i < 13; ++i) {
    int index = -1;
    register_call_callback(block->functions[i], &index, nullptr);
    record->callbacks[i] = static_cast<uint32_t>(index);
  }
}

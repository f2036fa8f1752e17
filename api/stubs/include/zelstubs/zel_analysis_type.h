// The argument record of the analysis type registration: the caller's
// analysis-type block turned into a name and 13 callback indices.
#pragma once

#include "zelmarshal/zel_xdr_composite.h"

/// The caller's analysis-type block: a wide name of 32 characters, then the
/// type's 13 functions (any may be null).
struct ZelAnalysisTypeBlock {
  char16_t name[32];
  void* functions[13];
};

/// Copies the block's name into the record (ending it after its 32
/// characters) and registers each function for the session in order, the
/// record holding its index (-1 for a null function).
void fill_analysis_type_args(const ZelAnalysisTypeBlock* block, ZelAnalysisTypeDef* record);

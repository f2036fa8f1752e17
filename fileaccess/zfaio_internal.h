// The open-stream record's life and the append-mode encoding test, shared
// by opening and transcoding (private to the layer).
#pragma once

#include "fileaccess/zfa.h"

/// A zeroed stream record, neutral and undecided; null without memory.
ZfaStream* zfa_stream_new();
/// Frees the record with its converters and pivot; clears *s.
void zfa_stream_free(ZfaStream** s);
/// For a text append: detects the encoding of an existing file and sets the
/// stream up for writing it without a mark.
void zfa_detect_append_encoding(Zfa* z, char* name);

// Private to asyncore: the memory of the transport's small objects (the
// envelope, the message and its buffer), kept when they go and handed to
// the next one. A busy connection makes and drops some of each per message,
// usually on different threads: each thread keeps a few blocks of its own
// and trades them in batches with a shared store, so that a block costs
// neither the allocator's locks nor a lock of its own most of the time.
#pragma once

#include <cstddef>

namespace btk_mtp_kept {

enum Kind { kEnvelope, kMessage, kBuffer, kKinds };

/// A block of size bytes, zeroed: a kept one when size is the kind's own,
/// else from the toolkit allocator. Null when memory is out.
void* Take(Kind kind, size_t size, size_t own);
/// Keeps a block that Take gave for the same kind and size, or frees it.
void Give(Kind kind, void* block, size_t size, size_t own);

}  // namespace btk_mtp_kept

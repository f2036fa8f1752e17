// Between the core's start and the job pool.
#pragma once

/// Makes the calling thread a pool thread (its deque and victim order) and
/// registers it; a thread already registered is left as it is. False
/// without memory.
bool btk_thr_pool_join_calling_thread();

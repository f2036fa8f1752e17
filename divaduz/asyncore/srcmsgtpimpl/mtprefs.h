// Private to asyncore: releases of the objects that envelopes on several
// threads share (peers, a message's data, a channel), gathered while a
// thread lets go of a run of envelopes and done together when the run
// ends. A count's line moves to the thread that changes it: changed once
// per envelope it travels between the sender's thread and the writer's
// with every message, changed together once per run.
#pragma once

#include "rtlcore/refcount.h"

namespace btk_mtp_refs {

/// Drops one reference of o (nothing for null): at once, or when the run
/// open on this thread ends.
void Release(btkRefCountable* o);

/// A run open on this thread for the object's life; one opened inside
/// another adds to the outer.
class Run {
 public:
  Run();
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
};

}  // namespace btk_mtp_refs

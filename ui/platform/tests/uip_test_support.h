// Helpers of the back end's tests: native text in Unicode mode and every
// toolkit message printed (for the whole program), captured error output,
// and an instance root for the components a test makes, in place of the
// resource manager's.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testkit/capture.h"
#include "uikernel/db.h"

/// The error output of body.
template <typename F>
std::string uip_stderr_of(F&& body) {
  zvt::CaptureStd capture(2);
  body();
  return capture.text();
}

/// Adds "_UI_INSTANCE_DB" under top and installs it as the kernel's
/// instance root; the root.
DBHandle uip_instance_root_start(DBHandle top);
/// Withdraws the instance root again (before the database ends).
void uip_instance_root_stop();
/// Stands in for the resource manager in the kernel's start (the resource
/// layer is not linked here): its databases are the instance root alone.
void uip_manager_stand_in();

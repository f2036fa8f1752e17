// Helpers of the back end's tests: native text in Unicode mode and every
// toolkit message printed (for the whole program), captured error output,
// and an instance root for the components a test makes, in place of the
// resource manager's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

/// The start the window tests share: this thread as the toolkit's, the
/// application window, traced timers, and a database whose "UI" key (put in
/// *ui) holds the attribute table. Call under ASSERT_NO_FATAL_FAILURE.
void uip_start_window_db(DBHandle* ui);

/// Stores a word as the attribute id of key, adding the value first when
/// the key has none; false when either step fails.
bool uip_set_attr(DBHandle key, int id, intptr_t value);
/// A kernel component named name under parent with its class id, its
/// device (itself when parent is root, the instance root) and its
/// relations record; a dialog's child is entered in its device's name hash.
DBHandle uip_add_component(DBHandle root, DBHandle parent, const char* name, int class_id);
/// A dialog (class 4) under root with its name hash.
DBHandle uip_add_device(DBHandle root, const char* name);
/// Frees the name hash of each key that holds one (before the database
/// ends).
void uip_free_name_hashes(const std::vector<DBHandle>& keys);

// Output channels: 32 numbered channels through which code writes text that
// another part of the program collects.
//
// A writer streams texts and numbers into a channel; when its message is
// complete it flushes the channel, which hands the collected text to the
// function the channel's owner installed and starts empty again. A channel
// without a function is closed: its handle is null and writes through a
// null handle are ignored, so writers never test for an owner.
//
//   btk_outchan* ch = btk_outchan_get(0);
//   btk_outchan_write(ch, "argc = ");
//   btk_outchan_write_number(ch, argc);
//   btk_outchan_apply(ch, btk_endl);
//   btk_outchan_call(ch, btk_outchan_flush);
//
// One process-wide, non-recursive lock is held around every write and every
// delivery, so a channel function must not write to a channel itself.
#pragma once

#include <cstdint>
#include <ostream>

/// A channel record; writers hold it as an opaque handle.
struct btk_outchan;

/// Receives the collected text of a channel, zero-terminated.
using btk_outchan_fn = void (*)(const char* text);
/// A stream manipulator applied to a channel's stream.
using btk_outchan_manip = std::ostream& (*)(std::ostream& stream);
/// An operation called on a handle (btk_outchan_flush is one).
using btk_outchan_op = int (*)(btk_outchan* channel);

constexpr int BTK_OUTCHAN_COUNT = 32;

/// With a function: makes the channel when missing, installs the function
/// and opens the channel. With null: closes it (the record and any text
/// collected stay, and reopening reuses them). Indexes outside 0..31 are
/// ignored.
void btk_outchan_set_function(int index, btk_outchan_fn function);
/// btk_outchan_set_function for channels 0 to n (at most 31); returns the
/// closed-channel mask as it was before.
uint32_t btk_outchan_set_functions(int n, btk_outchan_fn function);
/// The same operation under the name its callers know it by.
inline uint32_t btk_outchan_set_sink(int n, btk_outchan_fn function) { return btk_outchan_set_functions(n, function); }
/// The closed-channel mask: bit i set when channel i was closed.
uint32_t btk_outchan_closed_mask();

/// The channel when it exists and is open, else null.
btk_outchan* btk_outchan_get(int index);
/// Appends text (null text is ignored); returns the handle.
btk_outchan* btk_outchan_write(btk_outchan* channel, const char* text);
/// Appends value in decimal; returns the handle.
btk_outchan* btk_outchan_write_number(btk_outchan* channel, int value);
/// Applies a manipulator to the channel's stream; returns the handle.
btk_outchan* btk_outchan_apply(btk_outchan* channel, btk_outchan_manip manipulator);
/// The operation's result, or 0 for a null handle.
int btk_outchan_call(btk_outchan* channel, btk_outchan_op operation);
/// Hands the collected text to the channel's function and empties the
/// channel; 0.
int btk_outchan_flush(btk_outchan* channel);
/// Ends the line and flushes the stream (not the channel).
std::ostream& btk_endl(std::ostream& stream);

/// Destroys every channel record and the table (at shut-down).
void btk_outchan_release_all();

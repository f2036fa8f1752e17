// The stand-in session's byte mode: any function a byte file names is
// answered with the bytes the file gives, and its request body is kept as
// it arrived, whatever its records are. The stand-in knows nothing of the
// interface table here: the test that writes the file has the bytes from
// the table's oracle.
#pragma once

#include <string>
#include <vector>

// libtirpc's XDR stream, declared by the includer.
struct __rpc_xdr;

/// A knob line "bytes=PATH" reads the byte file (one line per function:
/// "N HEX", HEX the result record's bytes in whole words, "-" for none;
/// '#' starts a comment line). false when the line is no byte knob; a file that cannot
/// be read or holds a bad line leaves byte mode off and says so on
/// standard error.
bool byte_mode_knob(const std::string& name, const std::string& value);
/// Byte mode off (the knobs are read again).
void byte_mode_reset();
/// Whether function is answered from the byte file.
bool byte_mode_serves(int function);
/// The request body: decoding keeps the rest of the call's record as it
/// came; freeing releases it.
int byte_mode_args(__rpc_xdr* x, void* record, int function);
/// The result record: sent as the bytes byte_mode_answer put there.
int byte_mode_result(__rpc_xdr* x, void* record, int function);
/// The request body in hex.
std::string byte_mode_body_hex(const void* record);
/// An allocated result record holding the function's bytes.
void* byte_mode_answer(int function);

/// A record of bytes both ways, for callbacks the stand-in sends as bytes:
/// made holding bytes (encoding sends them), decoding keeps the rest of the
/// call's record as it came; freed with byte_record_free.
void* byte_record_make(const std::string& bytes);
int byte_record_xdr(__rpc_xdr* x, void* record);
std::string byte_record_hex(const void* record);
void byte_record_free(void* record);

/// A callback to send as bytes: its number, the registry index it names
/// and its argument record's bytes.
struct ByteCallback {
  int number;
  int index;
  std::string bytes;
};
/// A knob line "callbacks=PATH" reads the file (one line per callback:
/// "N INDEX HEX", HEX in whole words or "-" for no record) for the next
/// call; false when the line is no such knob. A bad file says so on
/// standard error and sends nothing.
bool byte_callbacks_knob(const std::string& name, const std::string& value);
/// The callbacks waiting for the next call, handed over once.
std::vector<ByteCallback> byte_callbacks_take();

// File kinds seen from outside the file-access layer: the header markers
// of native text model files, the signatures of the foreign part format
// (object type 872), the CR LF to LF conversion of "#UGC" model files, the
// media class of a removable-media type, the directory test of a narrow
// path, and the registration of versioned file names (.1, .2 ...) as one
// shell file type "zorvFile" in the registry.
//
// The tests that open files through file objects (is_ug_file and its
// answer cache, the "#UGC" header reader and copier) belong to the
// file-access layer and build on these pieces.
#pragma once

#include <cstdint>

#include "plat/registry.h"
#include "plat/types.h"

// ---- headers and signatures -------------------------------------------------

/// 1 when the line begins with a native model header marker ("#Zel/",
/// "#Zorv", "#VRQ Zorv", "#QUARZEL", "#VRQ QUARZEL", "#VR/", "#Q/VERDANT",
/// "#Tarvo Kestrovane Modeler"); 0 otherwise and for null or empty.
int zel_is_native_model_header(const char* line);

/// 1 when the first 8 bytes are a signature of the foreign part format
/// (compound document, CR 0x01 "UGII  ", 0x01 CR "UGII  "); 0 for fewer
/// than 8 bytes.
int zel_ug_signature_matches(const uint8_t* bytes, int count);

/// For a line beginning with "#UGC": field (5 bytes) receives the ninth
/// white-space separated item (at most 4 characters) and the answer is 1.
/// Otherwise field is emptied and the answer is 0.
int zel_ugc_header_field(const char* line, char* field);

/// State of a CR LF to LF copy that runs block by block.
struct zel_crlf_state {
  int held_cr;  // the previous block ended with a CR not yet written
};
/// Converts one block: every CR LF becomes LF, a lone CR stays; a CR at the
/// block's end is held back until the next block (or the flush) shows what
/// follows. out must hold count + 1 bytes. The bytes written to out.
int zel_crlf_to_lf_block(zel_crlf_state* state, const uint8_t* in, int count, uint8_t* out);
/// Writes a held-back CR at the end of the input; the bytes written (0 or 1).
int zel_crlf_to_lf_flush(zel_crlf_state* state, uint8_t* out);

// ---- drives and directories -------------------------------------------------

/// The media class of a removable-media type number: 5 for 5.25-inch, 3
/// for 3.5-inch, 8 for 8-inch media, -1 for other or unknown types.
int zfa_media_class(int type);

/// Strips one trailing delimiter in place (as strip_dir_delim with
/// keep_root), then 1 when the path is a directory, 0 otherwise.
int zel_is_directory(char* path);

// ---- shell file type of versioned files -------------------------------------

/// File types are registered under the current user's "Software\Classes"
/// (where per-user class registrations live).
///
/// Makes sure the extensions .1 to .count (not .123, .323, .386; at most
/// 999) are registered as the shell file type "zorvFile". The highest
/// number now registered, or 0 when nothing had to be done or the command
/// ("zorvmsg") and icon ("vrqicon") texts under HKEY_CURRENT_USER
/// "Software\VRQ" are not both set.
int uses_zorvFileVers(int count);

/// Reads a string value (with type_check, only REG_SZ and REG_EXPAND_SZ
/// count) of at most size bytes with its terminator into out. 1 or 0.
int zel_reg_read_string(int type_check, HKEY root, const char* key, const char* value, int size,
                        char* out);
/// Reads a DWORD value. 1 or 0.
int zel_reg_read_dword(HKEY root, const char* key, const char* value, DWORD* out);
/// Creates key when missing and writes length bytes of text (terminator
/// included) as the REG_SZ value (null: the default value). 1 or 0.
int zel_reg_write_string(HKEY root, const char* key, const char* value, int length,
                         const char* text);
/// Registers the extension .number for progid (length bytes with the
/// terminator) unless its key exists; 1 when registered or present.
int zel_reg_register_extension(int number, const char* progid, int length);
/// Writes "zorvFileVers"; the registry status.
LSTATUS zel_reg_write_file_vers(int number);

// Universally unique identifiers (RFC 4122): time-based (version 1),
// name-based with MD5 (3) or SHA-1 (5), and random (4); three text forms,
// comparison and equality.
//
// The public form is 16 bytes in network byte order. Every public function
// makes its own identifier object and frees it before returning, so nothing
// but the shared random-source record survives a call, and any thread may
// call at any time. Version-1 identifiers always carry a random multicast
// node and a random clock sequence: no hardware address is read.
//
// Statuses: 0, 35 bad argument, 37 text too short to parse, 68 text buffer
// too small, 112 no memory, 2 internal error (random source or digest),
// 3 system error.
#pragma once

#include <cstdint>

constexpr int BTK_UUID_SIZE = 16;

/// Kinds of btk_uuid_create and btk_uuid_create_named.
constexpr int BTK_UUID_TIME = 1;
constexpr int BTK_UUID_MD5 = 3;
constexpr int BTK_UUID_RANDOM = 4;
constexpr int BTK_UUID_SHA1 = 5;

/// Text forms.
constexpr int BTK_UUID_TEXT_DASHED = 0;   // 8-4-4-4-12 hexadecimal digits, 36 characters
constexpr int BTK_UUID_TEXT_DECIMAL = 1;  // one 128-bit number in decimal, up to 39 digits
constexpr int BTK_UUID_TEXT_HEX = 2;      // 32 hexadecimal digits

/// Kind 1 (the flag asks for a multicast node, which every version-1
/// identifier gets anyway) or 4; 35 for any other kind.
int btk_uuid_create(uint8_t out[BTK_UUID_SIZE], int kind, int multicast);
/// Kind 3 or 5 of name in the namespace given as "nil", "ns:DNS", "ns:URL",
/// "ns:OID", "ns:X500" or its own 36-character dashed text.
int btk_uuid_create_named(uint8_t out[BTK_UUID_SIZE], int kind, const char* name_space, const char* name);
/// Writes the text form (always terminated); length gets its length.
int btk_uuid_format(char* text, int size, int* length, const uint8_t uuid[BTK_UUID_SIZE], int form, int upper);
/// Reads a text form from at most length bytes (-1: to the terminator);
/// end gets the position after what was read.
int btk_uuid_parse(uint8_t out[BTK_UUID_SIZE], const char* text, int length, const char** end, int form);
/// -1, 0 or 1 in field order; a null identifier is the nil identifier when
/// compared with it and smaller than any other.
int btk_uuid_compare(const uint8_t* a, const uint8_t* b);
bool btk_uuid_equal(const uint8_t* a, const uint8_t* b);

/// The process-wide random-source record (kept in the library context):
/// the first start creates it, the last stop frees it. A start takes a use
/// of the run time; each stop gives one back.
int btk_uuid_module_start();
void btk_uuid_module_stop();
/// Whether the record exists and its source works; for tests.
bool btk_uuid_shared_source_ready();

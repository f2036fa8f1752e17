// Identity of the message transport: a device identifier that stays the
// same for every process of a machine, and identifier texts made at random.
//
// An identifier text is 32 lower-case hexadecimal digits and a terminator;
// its 16-byte form is the UUID it spells.
#pragma once

#include <cstdint>
#include <string>

namespace mtp {

constexpr int kIdTextSize = 33;

/// The 16 bytes of a text of exactly 32 hexadecimal digits; false (out
/// untouched) for anything else.
bool id_from_text(const char* text, uint8_t out[16]);
/// A new version-4 UUID as an identifier text; false when none can be made.
bool random_id_text(char out[kIdTextSize]);

/// The hardware address of the machine's real network adapter, as
/// "aa-bb-cc-dd-ee-ff": the smallest Ethernet address, else the smallest
/// wireless one; empty when there is none.
std::string adapter_address_text();
/// Points the adapter walk at another sysfs tree (null: /sys again). For
/// tests; not to be called while an identity is being computed.
void set_sysfs_root(const char* path);

/// The device identifier text, computed anew: the version-5 UUID of the
/// adapter address in the nil namespace, else the text stored as
/// "DeviceID" under HKCU\Software\VRQ\Zorv (a random one is stored on the
/// first run). False when neither gives a valid identifier.
bool compute_device_id_text(char out[kIdTextSize]);
/// The same, computed once per process: a later call after a success
/// formats the cached identifier.
bool device_id_text(char out[kIdTextSize]);

/// What the transport's identity set-up fills.
struct Identity {
  uint8_t device_id[16] = {};
  uint8_t instance_id[16] = {};
  char device_text[kIdTextSize] = {};
  char instance_text[kIdTextSize] = {};
  bool ready = false;
};

/// Device text, a fresh instance text and both 16-byte forms; ready stays
/// false when any of them cannot be made.
void identity_setup(Identity* identity);

}  // namespace mtp

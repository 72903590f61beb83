#pragma once
// Universally unique ids: 16 random bytes with the version-4 and variant bits
// set, in the field layout of the program's UUID record (a 32-bit, two 16-bit
// fields in the machine's byte order, then eight bytes).
#include <cstdint>

namespace plat {

// Fills the 16 bytes; false when the system's random source fails, and the
// bytes are then left as zeros.
bool CreateUuid(uint8_t* uuid);

}  // namespace plat

#include "platform/uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace plat {

bool CreateUuid(uint8_t* uuid) {
  size_t filled = 0;
  while (filled < 16) {
    const ssize_t got = getrandom(uuid + filled, 16 - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::memset(uuid, 0, 16);
      return false;
    }
    filled += static_cast<size_t>(got);
  }
  // The third field is stored little-endian, so its top nibble, the version,
  // is the high nibble of byte 7; the variant is the top two bits of byte 8.
  uuid[7] = static_cast<uint8_t>((uuid[7] & 0x0F) | 0x40);
  uuid[8] = static_cast<uint8_t>((uuid[8] & 0x3F) | 0x80);
  return true;
}

}  // namespace plat

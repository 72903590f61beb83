#pragma once
// The settings store: string and number values under a key path and a value
// name, in two hives. The user hive is a file of the user's own under the
// application-data folder ("Vantrel Design\user_settings.dat"); the machine
// hive is a file an installer may provide ("/etc/xdg/Vantrel Design/
// machine_settings.dat") and the program only reads. Key paths and names
// compare without regard to the case of A-Z.
//
// A write replaces the user file only once the new file is complete on disk
// (written to a temporary file beside it, flushed, then renamed over it), so a
// crash in the middle of a write leaves the old settings as they were. Two
// programs writing at once take turns through a lock file beside the hive.
//
// File layout, little-endian: "TNSS", version 1 (32-bit), entry count (32-bit),
// then per entry: kind (8-bit: 1 string, 2 number), key length and key, name
// length and name (16-bit lengths in UTF-16 units, then the units), and the
// value: a string as a 32-bit length in units and the units, a number as 32
// bits. A file that does not read as this is set aside as "<file>.damaged" at
// the next write, which starts a new one.
#include <cstdint>
#include <string>

namespace plat {

enum class SettingsHive : int32_t { kMachine = 0, kUser = 1 };

// False when the hive has no such value, or a value of the other kind.
bool ReadSettingString(SettingsHive hive, const char16_t* key, const char16_t* name, std::u16string& out);
bool ReadSettingNumber(SettingsHive hive, const char16_t* key, const char16_t* name, uint32_t& out);

// Creates or replaces the value (of either kind). False for the machine hive,
// for empty or over-long key paths and names, and when the file cannot be
// written; the old file then stays.
bool WriteSettingString(SettingsHive hive, const char16_t* key, const char16_t* name, const char16_t* value);
bool WriteSettingNumber(SettingsHive hive, const char16_t* key, const char16_t* name, uint32_t value);

// Makes the hives live in the given files (program-form paths) until the next
// call; null for either returns it to its usual place. For tests.
void SetSettingsFilesForTesting(const char16_t* user_file, const char16_t* machine_file);

}  // namespace plat

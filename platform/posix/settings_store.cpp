/*
 * Keeps each hive in one binary file and works on the whole file every time: a read parses it and
 * picks one entry, a write parses it, changes or adds one entry and replaces the file. Nothing is
 * cached between calls, so another process's change shows at the next read. The public functions
 * take g_mutex first, and the helpers count on it being held. Writers in different processes are
 * also kept apart by a lock file, while readers take no file lock and rely on the replacement
 * being a single rename.
 */
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/folders.h"
#include "platform/native_path.h"

namespace plat {
namespace {

constexpr char kMagic[4] = {'T', 'N', 'S', 'S'};
constexpr uint32_t kVersion = 1;
constexpr uint8_t kKindString = 1;
constexpr uint8_t kKindNumber = 2;
// Key and name lengths are stored in 16 bits, so this is the longest text whose length fits.
constexpr size_t kMaxTextUnits = 0xFFFF;
// Holds in both directions: Store refuses a longer text, and Parse rejects a file that claims one.
constexpr uint32_t kMaxValueUnits = 0x00FFFFFF;
constexpr const char* kMachineFile = "/etc/xdg/Vantrel Design/machine_settings.dat";
constexpr const char16_t* kUserFolderName = u"\\Vantrel Design";
constexpr const char16_t* kUserFileName = u"\\user_settings.dat";

// The kind decides which of text and number is written to the file and may be read back.
struct Entry {
  uint8_t kind = 0;
  std::u16string key;
  std::u16string name;
  std::u16string text;
  uint32_t number = 0;
};

std::mutex g_mutex;
std::u16string g_user_override;
std::u16string g_machine_override;
// Tells a set override from none without looking at its text, so HiveFile does not fall back to
// the usual file while one is set.
bool g_has_user_override = false;
bool g_has_machine_override = false;

// Asks for the size first, terminator included, then converts: a path of 9 bytes needs 10 and is
// cut back to 9. A failure gives an empty string, which HiveFile reports as having no file.
std::string Native(const std::u16string& path) {
  const int32_t needed = ToNativePath(path.c_str(), -1, nullptr, 0);
  if (needed <= 1) return std::string();
  std::string out(static_cast<size_t>(needed), '\0');
  const int32_t written = ToNativePath(path.c_str(), -1, out.data(), needed);
  out.resize(written > 0 ? static_cast<size_t>(written - 1) : 0);
  return out;
}

bool HiveFile(SettingsHive hive, std::string& file) {
  if (hive == SettingsHive::kMachine) {
    file = g_has_machine_override ? Native(g_machine_override) : std::string(kMachineFile);
    return !file.empty();
  }
  if (g_has_user_override) {
    file = Native(g_user_override);
    return !file.empty();
  }
  std::u16string app_data;
  if (!GetSpecialFolder(SpecialFolder::kAppData, app_data)) return false;
  file = Native(app_data + kUserFolderName + kUserFileName);
  return !file.empty();
}

// Folds A to Z only, with no regard to the locale: 'K' (75) becomes 'k' (107), while an accented
// capital stays different from its small letter.
char16_t Fold(char16_t unit) { return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + 32) : unit; }

// The test for zero comes before the comparison, so b is not read past its end. A shorter b fails
// there, a longer one at the final return.
bool SameText(const std::u16string& a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == 0 || Fold(a[i]) != Fold(b[i])) return false;
  }
  return b[i] == 0;
}

size_t Length(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// ---- reading ----

struct Reader {
  // Borrowed, so the vector must outlive the reader and keep its size.
  const std::vector<uint8_t>& bytes;
  size_t position = 0;

  bool Take(void* out, size_t count) {
    // Compares with what is left instead of adding count to position, which could overflow. As
    // position never passes the end, the subtraction cannot wrap.
    if (bytes.size() - position < count) return false;
    std::memcpy(out, bytes.data() + position, count);
    position += count;
    return true;
  }
  bool U8(uint8_t& out) { return Take(&out, 1); }
  bool U16(uint16_t& out) {
    uint8_t b[2];
    if (!Take(b, 2)) return false;
    // Low byte first whatever the machine's own order: 0x34 0x12 gives 0x1234. PutU16 writes the
    // same way.
    out = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool U32(uint32_t& out) {
    uint8_t b[4];
    if (!Take(b, 4)) return false;
    out = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
          (static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool Units(std::u16string& out, size_t count) {
    // Checked before the resize, so a false length in a damaged file cannot ask for a huge buffer.
    // With 5 bytes left, 2 units fit and 3 are refused.
    if ((bytes.size() - position) / 2 < count) return false;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
      out[i] = static_cast<char16_t>(bytes[position] | (bytes[position + 1] << 8));
      position += 2;
    }
    return true;
  }
};

// Sets missing only when the file or a folder on the way to it does not exist. Store depends on
// the difference: it may begin a new file then, but not after some other failure.
bool ReadWholeFile(const std::string& file, std::vector<uint8_t>& bytes, bool& missing) {
  missing = false;
  const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    missing = errno == ENOENT || errno == ENOTDIR;
    return false;
  }
  bytes.clear();
  uint8_t block[8192];
  for (;;) {
    const ssize_t got = read(descriptor, block, sizeof(block));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(descriptor);
      return false;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), block, block + got);
  }
  close(descriptor);
  return true;
}

// False when the bytes are not a settings file.
bool Parse(const std::vector<uint8_t>& bytes, std::vector<Entry>& entries) {
  entries.clear();
  Reader reader{bytes};
  char magic[4];
  uint32_t version = 0;
  uint32_t count = 0;
  if (!reader.Take(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return false;
  if (!reader.U32(version) || version != kVersion || !reader.U32(count)) return false;
  // The count is not used to reserve memory; one that is too high runs out of bytes and fails.
  for (uint32_t i = 0; i < count; ++i) {
    Entry entry;
    uint16_t key_length = 0;
    uint16_t name_length = 0;
    if (!reader.U8(entry.kind) || !reader.U16(key_length) || !reader.Units(entry.key, key_length) ||
        !reader.U16(name_length) || !reader.Units(entry.name, name_length)) {
      // The entries read so far stay in the vector, so a caller must drop them when the answer is
      // false.
      return false;
    }
    if (entry.kind == kKindString) {
      uint32_t text_length = 0;
      if (!reader.U32(text_length) || text_length > kMaxValueUnits || !reader.Units(entry.text, text_length))
        return false;
    } else if (entry.kind == kKindNumber) {
      if (!reader.U32(entry.number)) return false;
    } else {
      // The length of an unknown kind is unknown too, so nothing after it could be found.
      return false;
    }
    entries.push_back(std::move(entry));
  }
  // Bytes left over after the last entry also make the file invalid.
  return reader.position == bytes.size();
}

// The result points into entries and is good only while that vector lives unchanged.
const Entry* Find(const std::vector<Entry>& entries, const char16_t* key, const char16_t* name) {
  for (const Entry& entry : entries)
    if (SameText(entry.key, key) && SameText(entry.name, name)) return &entry;
  return nullptr;
}

// A missing, an unreadable and a damaged file all answer false here; Store tells them apart
// because it has to decide whether it may write.
bool Load(SettingsHive hive, std::vector<Entry>& entries) {
  std::string file;
  if (!HiveFile(hive, file)) return false;
  std::vector<uint8_t> bytes;
  bool missing = false;
  if (!ReadWholeFile(file, bytes, missing)) return false;
  return Parse(bytes, entries);
}

// ---- writing ----

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}
void PutUnits(std::vector<uint8_t>& out, const std::u16string& text) {
  for (char16_t unit : text) PutU16(out, static_cast<uint16_t>(unit));
}

// Must match Parse field by field. A number under a one-letter key and name takes 25 bytes: 12 for
// the header, then 1 + 2 + 2 + 2 + 2 + 4. Narrowing the key and name lengths loses nothing, since
// Store limits new ones and Parse cannot yield longer ones.
std::vector<uint8_t> Serialise(const std::vector<Entry>& entries) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  PutU32(out, kVersion);
  PutU32(out, static_cast<uint32_t>(entries.size()));
  for (const Entry& entry : entries) {
    out.push_back(entry.kind);
    PutU16(out, static_cast<uint16_t>(entry.key.size()));
    PutUnits(out, entry.key);
    PutU16(out, static_cast<uint16_t>(entry.name.size()));
    PutUnits(out, entry.name);
    if (entry.kind == kKindString) {
      PutU32(out, static_cast<uint32_t>(entry.text.size()));
      PutUnits(out, entry.text);
    } else {
      PutU32(out, entry.number);
    }
  }
  return out;
}

bool WriteAll(int descriptor, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    // A write may take only part of the bytes, so the next one goes on from there.
    done += static_cast<size_t>(put);
  }
  return true;
}

// "/a/b.dat" gives "/a", "/b.dat" gives "/" and "b.dat" gives ".".
std::string ParentOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : file.substr(0, slash);
}

// Syncing a file does not cover its entry in the folder, so the rename needs this as well. A
// failure is not reported, as the new file is already in place.
void SyncFolder(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  (void)fsync(descriptor);
  close(descriptor);
}

// Makes the folders above the file that are missing, top first.
bool MakeParents(const std::string& file) {
  // The search starts after the root's slash: for /a/b/f it makes /a, then /a/b, and leaves f
  // alone.
  for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
    const std::string folder = file.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// The new file goes beside the old one and takes its place in one rename,
// which either happens whole or not at all.
bool ReplaceFile(const std::string& file, const std::vector<uint8_t>& bytes) {
  std::string temporary = file + ".XXXXXX";
  // mkstemp fills in the name in place, so temporary holds the real path from here on.
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return false;
  // The content must reach the disk before the rename, or a crash could leave the hive's name on
  // an incomplete file.
  const bool written = WriteAll(descriptor, bytes) && fsync(descriptor) == 0;
  const bool closed = close(descriptor) == 0;
  if (!written || !closed || rename(temporary.c_str(), file.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  SyncFolder(ParentOf(file));
  return true;
}

// Expects g_mutex to be held. The key must not be empty, but the name may be: that is the key's
// default value.
bool Store(const char16_t* key, const char16_t* name, const Entry& value) {
  if (key == nullptr || name == nullptr) return false;
  const size_t key_length = Length(key);
  const size_t name_length = Length(name);
  if (key_length == 0 || key_length > kMaxTextUnits || name_length > kMaxTextUnits) return false;
  if (value.kind == kKindString && value.text.size() > kMaxValueUnits) return false;

  std::string file;
  if (!HiveFile(SettingsHive::kUser, file)) return false;
  if (!MakeParents(file)) return false;

  // Another copy of the program may write the same hive; the lock file keeps
  // the read, change and replace of one writer apart from the other's.
  const std::string lock_file = file + ".lock";
  // The lock has a file of its own because ReplaceFile puts a new file under the hive's name, and
  // a lock on the old one would no longer keep anyone out.
  const int lock = open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return false;
  while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }

  std::vector<Entry> entries;
  std::vector<uint8_t> bytes;
  bool missing = false;
  bool ok = true;
  if (ReadWholeFile(file, bytes, missing)) {
    if (!Parse(bytes, entries)) {
      // Kept for whoever wants to look at it; the settings start afresh.
      entries.clear();
      // If the damaged file cannot be moved away, the write is given up and the file stays.
      ok = rename(file.c_str(), (file + ".damaged").c_str()) == 0;
    }
  } else if (!missing) {
    ok = false;  // unreadable: never replaced by a file that lacks its values
  }
  if (ok) {
    Entry entry = value;
    entry.key.assign(key, key_length);
    entry.name.assign(name, name_length);
    bool replaced = false;
    for (Entry& old : entries) {
      // A match keeps the spelling of key and name it was first stored with; the value and even
      // its kind may change.
      if (SameText(old.key, key) && SameText(old.name, name)) {
        old.kind = entry.kind;
        old.text = entry.text;
        old.number = entry.number;
        replaced = true;
        break;
      }
    }
    if (!replaced) entries.push_back(std::move(entry));
    ok = ReplaceFile(file, Serialise(entries));
  }
  flock(lock, LOCK_UN);
  close(lock);
  return ok;
}

}  // namespace

bool ReadSettingString(SettingsHive hive, const char16_t* key, const char16_t* name, std::u16string& out) {
  if (key == nullptr || name == nullptr) return false;
  std::lock_guard<std::mutex> guard(g_mutex);
  std::vector<Entry> entries;
  if (!Load(hive, entries)) return false;
  const Entry* entry = Find(entries, key, name);
  // A value of the other kind counts as absent and is not converted; out is left as it was.
  if (entry == nullptr || entry->kind != kKindString) return false;
  out = entry->text;
  return true;
}

bool ReadSettingNumber(SettingsHive hive, const char16_t* key, const char16_t* name, uint32_t& out) {
  if (key == nullptr || name == nullptr) return false;
  std::lock_guard<std::mutex> guard(g_mutex);
  std::vector<Entry> entries;
  if (!Load(hive, entries)) return false;
  const Entry* entry = Find(entries, key, name);
  if (entry == nullptr || entry->kind != kKindNumber) return false;
  out = entry->number;
  return true;
}

bool WriteSettingString(SettingsHive hive, const char16_t* key, const char16_t* name, const char16_t* value) {
  if (hive != SettingsHive::kUser || value == nullptr) return false;
  std::lock_guard<std::mutex> guard(g_mutex);
  Entry entry;
  entry.kind = kKindString;
  entry.text = value;
  return Store(key, name, entry);
}

bool WriteSettingNumber(SettingsHive hive, const char16_t* key, const char16_t* name, uint32_t value) {
  if (hive != SettingsHive::kUser) return false;
  std::lock_guard<std::mutex> guard(g_mutex);
  Entry entry;
  entry.kind = kKindNumber;
  entry.number = value;
  return Store(key, name, entry);
}

void SetSettingsFilesForTesting(const char16_t* user_file, const char16_t* machine_file) {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_has_user_override = user_file != nullptr;
  g_user_override = user_file != nullptr ? user_file : u"";
  g_has_machine_override = machine_file != nullptr;
  g_machine_override = machine_file != nullptr ? machine_file : u"";
}

}  // namespace plat

#pragma once
// Test support: a string table filled with given texts, as the program's
// compiled string files would fill it. Only tests include this.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"

namespace core_test {

// Writes the texts as a string file's records (id, flags, a name line, the
// text line) and loads the table from them.
inline ResultCode LoadTestStrings(vCStringTable& table, const std::vector<std::pair<uint32_t, std::u16string>>& texts) {
  vCMemFile file;
  for (const auto& [id, text] : texts) {
    file.WriteUInt32(id);
    file.WriteUInt32(0);
    const std::u16string name = u"s\r\n";
    const std::u16string line = text + u"\r\n";
    file.WriteRaw(name.data(), static_cast<int32_t>(2 * name.size()));
    file.WriteRaw(line.data(), static_cast<int32_t>(2 * line.size()));
  }
  file.Rewind();
  return table.LoadFromStream(&file, 0);
}

}  // namespace core_test

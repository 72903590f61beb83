#pragma once
// Test support: menu items (platform/menus.h) in one line each. Only tests
// include this.
#include <cstdint>

#include "platform/menus.h"

namespace tintora_test {

inline plat::MenuItem TextItem(const char16_t* text, uint32_t id = 0, uint32_t state = 0, uint64_t data = 0) {
  plat::MenuItem item;
  item.text = text;
  item.id = id;
  item.state = state;
  item.data = data;
  return item;
}

inline plat::MenuItem SeparatorItem() {
  plat::MenuItem item;
  item.type = plat::kMenuItemSeparator;
  return item;
}

}  // namespace tintora_test

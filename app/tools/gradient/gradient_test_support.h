#pragma once
// For the gradient tests and the fuzz seeds only: bytes built field by field
// (little-endian for the program's records, big-endian for Photoshop's), and
// Photoshop gradient files of both versions made from a short description,
// so that no file of another program is needed.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/mem_file.h"

namespace gradient_test {

// Little-endian fields and tagged chunks.
class LeBytes {
 public:
  LeBytes& U16(uint16_t v) { return Raw(&v, 2); }
  LeBytes& U32(uint32_t v) { return Raw(&v, 4); }
  LeBytes& I32(int32_t v) { return Raw(&v, 4); }
  LeBytes& I64(int64_t v) { return Raw(&v, 8); }
  LeBytes& F32(float v) { return Raw(&v, 4); }
  LeBytes& Text(const std::u16string& text) {
    for (const char16_t unit : text) U16(static_cast<uint16_t>(unit));
    return *this;
  }
  LeBytes& Append(const LeBytes& other) {
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    return *this;
  }
  // A chunk: tag, 64-bit size, payload.
  LeBytes& Chunk(uint32_t tag, const LeBytes& payload) {
    U32(tag).I64(static_cast<int64_t>(payload.bytes.size()));
    return Append(payload);
  }
  LeBytes& Raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
    return *this;
  }
  std::vector<uint8_t> bytes;
};

// Big-endian fields and the pieces of Photoshop descriptors.
class BeBytes {
 public:
  BeBytes& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  BeBytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
  BeBytes& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
  BeBytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  BeBytes& F64(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    return U32(static_cast<uint32_t>(bits >> 32)).U32(static_cast<uint32_t>(bits));
  }
  BeBytes& Code(const char (&code)[5]) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(code[i]));
    return *this;
  }
  // A key or class id given as a four-character code (length 0).
  BeBytes& Key(const char (&code)[5]) { return U32(0).Code(code); }
  // A key given as text.
  BeBytes& TextKey(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()));
    for (const char c : text) U8(static_cast<uint8_t>(c));
    return *this;
  }
  BeBytes& Unicode(const std::u16string& text) {
    U32(static_cast<uint32_t>(text.size()));
    for (const char16_t unit : text) U16(static_cast<uint16_t>(unit));
    return *this;
  }
  // An item's key and type.
  BeBytes& Item(const char (&key)[5], const char (&type)[5]) { return Key(key).Code(type); }
  // A descriptor's body after its type: name, class, item count.
  BeBytes& Descriptor(const char (&class_code)[5], uint32_t items, const std::u16string& name = u"") {
    return Unicode(name).Key(class_code).U32(items);
  }
  // An 'Objc' list element or value: the type, then the body.
  BeBytes& Object(const char (&class_code)[5], uint32_t items) { return Code("Objc").Descriptor(class_code, items); }
  BeBytes& Enum(const char (&type)[5], const char (&value)[5]) { return Key(type).Key(value); }
  BeBytes& UnitDouble(const char (&unit)[5], double value) { return Code(unit).F64(value); }
  BeBytes& Append(const BeBytes& other) {
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    return *this;
  }
  std::vector<uint8_t> bytes;
};

// ---- version 3 ----

struct Stop3 {
  int32_t location;  // x 4096
  int32_t midpoint;  // x 100
  uint16_t model;
  uint16_t k[4];
  uint16_t type;
};
struct Opacity3 {
  int32_t location;
  int32_t midpoint;
  uint16_t opacity;  // x 255
};
struct Gradient3 {
  std::string name;
  std::vector<Stop3> stops;
  std::vector<Opacity3> opacities;
};

inline BeBytes PhotoshopFile3(const std::vector<Gradient3>& gradients) {
  BeBytes b;
  b.Code("8BGR").U16(3).U16(static_cast<uint16_t>(gradients.size()));
  for (const Gradient3& g : gradients) {
    b.U8(static_cast<uint8_t>(g.name.size()));
    for (const char c : g.name) b.U8(static_cast<uint8_t>(c));
    b.U16(static_cast<uint16_t>(g.stops.size()));
    for (const Stop3& s : g.stops) {
      b.I32(s.location).I32(s.midpoint).U16(s.model);
      for (const uint16_t k : s.k) b.U16(k);
      b.U16(s.type);
    }
    b.U16(static_cast<uint16_t>(g.opacities.size()));
    for (const Opacity3& o : g.opacities) b.I32(o.location).I32(o.midpoint).U16(o.opacity);
    b.U32(0).U16(0);
  }
  return b;
}

// ---- version 5 ----

// One component of a colour object: its key and value ('doub', or 'UntF'
// with a unit for the hue).
struct Component5 {
  const char* key;
  double value;
  const char* unit = nullptr;
};
struct Stop5 {
  const char* colourClass;
  std::vector<Component5> components;
  const char* type;  // 'UsrS', 'FrgC', 'BckC'
  uint32_t location;  // x 4096
  uint32_t midpoint;  // x 100
};
struct Opacity5 {
  double opacity;
  const char* unit;
  uint32_t location;
  uint32_t midpoint;
};
struct Gradient5 {
  const char* form = "CstS";
  bool named = true;
  std::u16string name;
  double smoothness = 4096;  // x 4096
  std::vector<Stop5> stops;
  std::vector<Opacity5> opacities;
  // Items of a noise gradient the import has no use for.
  bool noiseItems = false;
};

inline void Code4(BeBytes& b, const char* code) {
  for (int i = 0; i < 4; ++i) b.U8(static_cast<uint8_t>(code[i]));
}
inline void Key4(BeBytes& b, const char* code) {
  b.U32(0);
  Code4(b, code);
}

inline BeBytes GradientObject5(const Gradient5& g) {
  BeBytes b;
  uint32_t items = 4 + (g.named ? 1 : 0) + (g.noiseItems ? 3 : 0);
  b.Object("Grdn", items);
  if (g.named) b.Item("Nm  ", "TEXT").Unicode(g.name);
  b.Item("GrdF", "enum").Key("GrdF");
  Key4(b, g.form);
  b.Item("Intr", "doub").F64(g.smoothness);
  if (g.noiseItems) {
    b.Item("ShTr", "bool").U8(1);
    b.Item("RndS", "long").U32(12345);
    b.Item("Mnm ", "VlLs").U32(2).Code("long").U32(0).Code("long").U32(100);
  }
  b.Item("Clrs", "VlLs").U32(static_cast<uint32_t>(g.stops.size()));
  for (const Stop5& s : g.stops) {
    b.Object("Clrt", 4);
    // The colour object: its name, class and components.
    b.Item("Clr ", "Objc").Unicode(u"");
    Key4(b, s.colourClass);
    b.U32(static_cast<uint32_t>(s.components.size()));
    for (const Component5& c : s.components) {
      Key4(b, c.key);
      if (c.unit != nullptr) {
        b.Code("UntF");
        Code4(b, c.unit);
        b.F64(c.value);
      } else {
        b.Code("doub").F64(c.value);
      }
    }
    b.Item("Type", "enum").Key("Clry");
    Key4(b, s.type);
    b.Item("Lctn", "long").U32(s.location);
    b.Item("Mdpn", "long").U32(s.midpoint);
  }
  b.Item("Trns", "VlLs").U32(static_cast<uint32_t>(g.opacities.size()));
  for (const Opacity5& o : g.opacities) {
    b.Object("TrnS", 3);
    b.Item("Opct", "UntF");
    Code4(b, o.unit);
    b.F64(o.opacity);
    b.Item("Lctn", "long").U32(o.location);
    b.Item("Mdpn", "long").U32(o.midpoint);
  }
  return b;
}

// The file: one "GrdL" list with a "Grdn" holder of one "Grad" per gradient.
inline BeBytes PhotoshopFile5(const std::vector<Gradient5>& gradients) {
  BeBytes b;
  b.Code("8BGR").U16(5).U32(16).Descriptor("null", 1).Item("GrdL", "VlLs").U32(static_cast<uint32_t>(gradients.size()));
  for (const Gradient5& g : gradients) {
    b.Object("Grdn", 1).Key("Grad");
    b.Append(GradientObject5(g));
  }
  return b;
}

// A memory stream holding the bytes, at its start.
inline void Load(vCMemFile& stream, const std::vector<uint8_t>& bytes) {
  stream.Reset();
  if (!bytes.empty()) stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.Rewind();
}

}  // namespace gradient_test

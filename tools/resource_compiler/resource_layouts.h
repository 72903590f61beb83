#pragma once
// What the program's readers expect inside resource entries: the chunk set of
// every widget class with the payload of each chunk, and the field order of
// the effect descriptions. The compiler writes by these tables and the dumper
// reads by them, so a class or chunk added here is known to both.
#include <cstdint>
#include <string_view>
#include <vector>

namespace rc {

constexpr uint32_t Tag(const char (&letters)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(letters[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(letters[2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(letters[3]));
}

// Entry tags of the resource kinds other than widgets.
inline constexpr uint32_t kTagVersion = Tag("vers");
inline constexpr uint32_t kTagText = Tag("text");
inline constexpr uint32_t kTagTextList = Tag("txlt");
inline constexpr uint32_t kTagGradient = Tag("grad");
inline constexpr uint32_t kTagImage = Tag("imag");
inline constexpr uint32_t kTagImageList = Tag("imlt");
inline constexpr uint32_t kTagImageList8 = Tag("iml8");
inline constexpr uint32_t kTagSound = Tag("audi");
inline constexpr uint32_t kTagFont = Tag("font");

enum class Payload {
  kReal,   // 32-bit float
  kInt,    // 32-bit integer (flags too: on exactly when 1)
  kIntPair,  // two 32-bit integers (a string id and its entry)
  kName,   // string stored with one trailing unit the reader drops
  kText,   // string taken whole
  kHier,   // count, then (name, type tag) pairs: the children
  kEffect  // an effect description, see EffectLayout
};

struct ChunkLayout {
  uint32_t tag;
  Payload payload;
};

struct WidgetClass {
  uint32_t tag;
  uint32_t parent;  // 0 for the base class
  std::vector<ChunkLayout> chunks;
  // Only the base of other classes: the program reads no entry of this tag.
  bool base_only = false;
};

// The class of a widget tag, or null when the tools know no such class.
const WidgetClass* FindWidgetClass(uint32_t tag);
// Every widget class tag the program knows, whether or not the tools know its
// chunks: a child of another tag is a typing mistake.
bool IsWidgetTag(uint32_t tag);
// The classes the program's widget factory builds children of; a child of
// any other class fails its parent's load.
bool IsFactoryTag(uint32_t tag);
// The chunk of the class or of one of its bases (own chunks first), or null.
const ChunkLayout* FindChunk(const WidgetClass& widget_class, uint32_t tag);

enum class FieldKind { kU32, kI32, kFloat };

struct EffectField {
  std::string_view name;  // its keyword in the source
  FieldKind kind;
};

// An effect description: the fields before the point list, whether a point
// list (count, then colour and location per point) follows, and the fields
// after it.
struct EffectLayout {
  uint32_t tag;
  std::vector<EffectField> before;
  bool has_points = false;
  std::vector<EffectField> after;
};

const EffectLayout* FindEffect(uint32_t tag);

}  // namespace rc

#pragma once
// For the tests of damaged paintings and the damage survey: where the chunks
// of a painting's bytes lie, top-level and nested, and the damaged copies a
// painting can be made into (cut short, a byte or a bit flipped).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace painting_damage {

// One chunk of the bytes: its header's offset, its payload's and its end.
struct Span {
  size_t header = 0;
  size_t payload = 0;
  size_t end = 0;
  uint32_t tag = 0;
  int32_t depth = 0;      // 0 top level
  uint32_t outer = 0;     // the tag of the top-level chunk it stands in
};

inline uint32_t ReadWord(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
inline int64_t ReadSize(const std::vector<uint8_t>& bytes, size_t at) {
  int64_t v = 0;
  std::memcpy(&v, bytes.data() + at, 8);
  return v;
}

// The chunks that tile [from, to) exactly, or none when they do not.
inline std::vector<Span> ChunkList(const std::vector<uint8_t>& bytes, size_t from, size_t to, int32_t depth,
                                   uint32_t outer) {
  std::vector<Span> out;
  size_t at = from;
  while (at < to) {
    if (to - at < 12) return {};
    const uint32_t tag = ReadWord(bytes, at);
    const int64_t size = ReadSize(bytes, at + 4);
    // Nested lists of this format carry the program's own tags only.
    if ((tag >> 16) != 0xFF00u || size < 0 || static_cast<uint64_t>(size) > to - at - 12) return {};
    out.push_back({at, at + 12, at + 12 + static_cast<size_t>(size), tag, depth, depth == 0 ? tag : outer});
    at += 12 + static_cast<size_t>(size);
  }
  return out;
}

// Every chunk from the offset to the end, each followed by those nested in
// it (a payload counts as nested chunks when they tile it exactly).
inline void AddNested(const std::vector<uint8_t>& bytes, const Span& span, std::vector<Span>* out) {
  out->push_back(span);
  if (span.end - span.payload < 12) return;
  for (const Span& inner : ChunkList(bytes, span.payload, span.end, span.depth + 1, span.outer)) {
    AddNested(bytes, inner, out);
  }
}
inline std::vector<Span> AllChunks(const std::vector<uint8_t>& bytes, size_t head) {
  std::vector<Span> out;
  for (const Span& top : ChunkList(bytes, head, bytes.size(), 0, 0)) AddNested(bytes, top, &out);
  return out;
}

// What a damaged byte of the painting belonged to.
enum class Region { kHead, kHeader, kNestedHeader, kCells, kPayload, kCut };
inline const char* RegionName(Region region) {
  switch (region) {
    case Region::kHead: return "head";
    case Region::kHeader: return "chunk header";
    case Region::kNestedHeader: return "nested chunk header";
    case Region::kCells: return "cell payload";
    case Region::kPayload: return "other payload";
    case Region::kCut: return "cut";
  }
  return "?";
}

// The head of a painting file on disk: two lines with CR LF and the version.
inline constexpr size_t kFileHead = 29 + 2 + 9 + 2 + 4;

// The cell planes of a paint layer: the payload the format cannot check.
inline constexpr uint32_t kCellPlaneTag = 0xFF00308Au;

inline Region RegionOf(const std::vector<Span>& spans, size_t head, size_t at) {
  if (at < head) return Region::kHead;
  const Span* innermost = nullptr;
  for (const Span& span : spans) {
    if (at < span.header || at >= span.end) continue;
    if (innermost == nullptr || span.depth > innermost->depth) innermost = &span;
  }
  if (innermost == nullptr) return Region::kPayload;
  if (at < innermost->payload) return innermost->depth == 0 ? Region::kHeader : Region::kNestedHeader;
  return innermost->tag == kCellPlaneTag ? Region::kCells : Region::kPayload;
}

// The chunks around an offset, outermost first, as "tag/tag+offset".
inline std::string WhereOf(const std::vector<Span>& spans, size_t at) {
  std::string out;
  size_t from = 0;
  char text[32];
  for (const Span& span : spans) {
    if (at < span.header || at >= span.end) continue;
    std::snprintf(text, sizeof(text), "%s%08X", out.empty() ? "" : "/", span.tag);
    out += text;
    from = span.payload;
  }
  std::snprintf(text, sizeof(text), "%+ld", static_cast<long>(at) - static_cast<long>(from));
  return out + text;
}

struct Copy {
  std::string what;
  Region region = Region::kCut;
  size_t at = 0;
  std::vector<uint8_t> bytes;
};

inline Copy CutAt(const std::vector<uint8_t>& bytes, size_t length, const std::string& what) {
  Copy copy{what + " " + std::to_string(length), Region::kCut, length, bytes};
  copy.bytes.resize(length);
  return copy;
}
inline Copy Flipped(const std::vector<uint8_t>& bytes, size_t at, uint8_t mask, Region region) {
  Copy copy{"flip " + std::to_string(mask) + " at " + std::to_string(at), region, at, bytes};
  copy.bytes[at] = static_cast<uint8_t>(copy.bytes[at] ^ mask);
  return copy;
}
// A byte's damage: the whole byte at even offsets, one of its bits at odd ones.
inline uint8_t FlipMask(size_t at) { return (at & 1u) == 0 ? uint8_t{0xFF} : static_cast<uint8_t>(1u << (at / 2 % 8)); }

// The damaged copies of a painting whose head is head bytes long: cut at
// every chunk boundary (nested ones too), inside every chunk and at every
// length up to the first chunk's payload; every byte of the head and of
// every top-level chunk header flipped; and payloads bytes spread over the
// payloads (nested headers included).
inline std::vector<Copy> DamagedCopies(const std::vector<uint8_t>& bytes, size_t head, size_t payloads) {
  const std::vector<Span> spans = AllChunks(bytes, head);
  std::vector<bool> cut(bytes.size(), false);
  std::vector<Copy> out;
  auto addCut = [&](size_t length, const char* what) {
    if (length == 0 || length >= bytes.size() || cut[length]) return;
    cut[length] = true;
    out.push_back(CutAt(bytes, length, what));
  };
  for (size_t length = 1; length <= head + 12 && length < bytes.size(); ++length) addCut(length, "cut in the head at");
  for (const Span& span : spans) {
    addCut(span.header, "cut at a chunk boundary at");
    addCut(span.end, "cut at a chunk boundary at");
  }
  for (const Span& span : spans) {
    addCut(span.header + 6, "cut in a chunk header at");
    addCut(span.payload + (span.end - span.payload) / 2, "cut inside a chunk at");
  }
  for (size_t at = 0; at < head; ++at) out.push_back(Flipped(bytes, at, FlipMask(at), Region::kHead));
  std::vector<bool> header(bytes.size(), false);
  for (const Span& span : spans) {
    if (span.depth != 0) continue;
    for (size_t at = span.header; at < span.payload; ++at) {
      out.push_back(Flipped(bytes, at, FlipMask(at), Region::kHeader));
      out.back().what += " in " + WhereOf(spans, at);
      header[at] = true;
    }
  }
  std::vector<size_t> payload;
  for (size_t at = head; at < bytes.size(); ++at)
    if (!header[at]) payload.push_back(at);
  const size_t n = payload.size() < payloads ? payload.size() : payloads;
  for (size_t i = 0; i < n; ++i) {
    const size_t at = payload[i * payload.size() / n];
    out.push_back(Flipped(bytes, at, FlipMask(at), RegionOf(spans, head, at)));
    out.back().what += " in " + WhereOf(spans, at);
  }
  return out;
}

// Every byte of every nested chunk header flipped: damage inside the
// records that other parts of the program read.
inline std::vector<Copy> NestedHeaderCopies(const std::vector<uint8_t>& bytes, size_t head) {
  std::vector<Copy> out;
  for (const Span& span : AllChunks(bytes, head)) {
    if (span.depth == 0) continue;
    for (size_t at = span.header; at < span.payload; ++at) {
      out.push_back(Flipped(bytes, at, FlipMask(at), Region::kNestedHeader));
    }
  }
  return out;
}

}  // namespace painting_damage

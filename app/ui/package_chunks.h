#pragma once
// The chunk walk and the texts shared by the resource package's file, its
// groups and its installed records. Every walk stays inside the range that
// holds it: a chunk whose size reaches past the range ends the walk, so a
// package's sizes are never trusted further than its bytes go.
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CImage;
class vCStream;

namespace package_chunks {

// The longest text read from a package: the rest of a longer one is passed
// over (texts end at their first line break anyway).
inline constexpr int64_t kLongestTextBytes = 1 << 20;
// The piece in which file bytes are copied.
inline constexpr int32_t kCopyPiece = 1 << 20;

struct Chunk {
  uint32_t tag = 0;
  int64_t payload = 0;  // the payload's first byte
  int64_t size = 0;
};

enum class ChunkStep { kChunk, kEnd, kError };

// The chunk at `at` inside [at, end): kChunk with `at` moved past it; kEnd
// when fewer than 4 bytes remain for a tag, no more than 8 for the size, the
// size cannot be read or reaches past `end`; kError with the tag's read
// failure.
ChunkStep NextChunk(vCStream* stream, int64_t& at, int64_t end, Chunk& chunk, ResultCode& error);
// The chunk's UTF-16LE text up to its first CR, LF or NUL, trimmed of tabs,
// blanks, CR and LF. 24 for a read that fails.
ResultCode ReadText(vCStream* stream, const Chunk& chunk, vCString& out);
// A text chunk: the text as UTF-16LE, CR LF and, with with_nul, a NUL
// character (the form of the records built in memory).
ResultCode WriteText(vCStream* stream, uint32_t tag, const vCString& text, int32_t with_nul);
// Copies count bytes from `at` of one stream to the other's position in
// pieces, never holding more than one piece.
ResultCode CopyBytes(vCStream* from, int64_t at, int64_t count, vCStream* to);
// The icon chunk (tag 5 unless another is given) as PNG; an icon that does
// not encode is left out.
ResultCode WriteIcon(vCStream* stream, CImage* icon, uint32_t tag = 5);
// The icon of a tag 5 chunk; 24 when it cannot be read or decoded.
ResultCode ReadIcon(vCStream* stream, const Chunk& chunk, CImage** icon);

}  // namespace package_chunks

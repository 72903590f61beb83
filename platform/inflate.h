#pragma once
// zlib's deflate undone (a zlib stream, RFC 1950), piece by piece: the
// compressed bytes are asked of the source as they are needed, and each Read
// fills as much of the caller's buffer as the data makes, so that a large
// picture is unpacked a row at a time. Data that is broken or ends early gives
// what it made up to there, and nothing after.
#include <cstdint>

namespace plat {

class Inflater {
 public:
  // Up to capacity compressed bytes into buffer; the count given, 0 when the
  // source has no more.
  using Source = int32_t (*)(void* context, uint8_t* buffer, int32_t capacity);

  Inflater(Source source, void* context);
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Bytes made into out, at most size: fewer only where the stream ends, its
  // data is broken or the source runs dry.
  int64_t Read(uint8_t* out, int64_t size);
  // The data was broken or ended before the stream did (or the inflater
  // could not be made).
  bool Failed() const;
  // The stream's end was reached.
  bool Ended() const;

 private:
  struct State;
  State* state_;
};

}  // namespace plat

/*
 * Keeps a zlib stream between calls and pulls data through it: Read asks the source for more only
 * when the last batch is used up, and inflates straight into the caller's buffer. Input left over
 * from one Read stays in State for the next. Once failed or ended is set, each later Read gives 0.
 */
#include "platform/inflate.h"

#include <zlib.h>

#include <new>

namespace plat {

struct Inflater::State {
  z_stream z{};
  Source source = nullptr;
  void* context = nullptr;
  bool ready = false;
  bool failed = false;
  bool ended = false;
  uint8_t input[16384];
};

Inflater::Inflater(Source source, void* context) : state_(new (std::nothrow) State) {
  if (state_ == nullptr) return;
  state_->source = source;
  state_->context = context;
  // Only a stream that was set up may be torn down, so the destructor tests this flag before
  // inflateEnd.
  state_->ready = inflateInit(&state_->z) == Z_OK;
  state_->failed = !state_->ready;
}

Inflater::~Inflater() {
  if (state_ != nullptr && state_->ready) inflateEnd(&state_->z);
  delete state_;
}

int64_t Inflater::Read(uint8_t* out, int64_t size) {
  if (state_ == nullptr || !state_->ready || state_->failed || state_->ended || size <= 0) return 0;
  State& s = *state_;
  int64_t made = 0;
  while (made < size) {
    if (s.z.avail_in == 0) {
      const int32_t given = s.source(s.context, s.input, static_cast<int32_t>(sizeof s.input));
      if (given <= 0) {
        // The compressed data stopped before the stream's end.
        s.failed = true;
        break;
      }
      s.z.next_in = s.input;
      s.z.avail_in = static_cast<uInt>(given);
    }
    const int64_t room = size - made;
    s.z.next_out = out + made;
    // zlib counts room in a uInt, narrower than size, so one turn offers at most 1 GiB and the
    // loop goes on.
    s.z.avail_out = static_cast<uInt>(room < (int64_t{1} << 30) ? room : (int64_t{1} << 30));
    const uInt before = s.z.avail_out;
    const uInt had = s.z.avail_in;
    const int status = inflate(&s.z, Z_NO_FLUSH);
    made += before - s.z.avail_out;
    if (status == Z_STREAM_END) {
      s.ended = true;
      break;
    }
    // Z_BUF_ERROR only says that no progress was possible with this input;
    // more input follows on the next turn.
    if ((status != Z_OK && status != Z_BUF_ERROR) || (s.z.avail_out == before && s.z.avail_in == had)) {
      // A turn that neither took input nor made output would repeat forever, so it ends here too.
      s.failed = true;
      break;
    }
  }
  return made;
}

bool Inflater::Failed() const { return state_ == nullptr || state_->failed; }

bool Inflater::Ended() const { return state_ != nullptr && state_->ended; }

}  // namespace plat

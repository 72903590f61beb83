#pragma once
// The output side of the code-page conversions: every conversion writes
// through one of these, so all of them share one answer contract.
#include <cstdint>

namespace plat::posix {

// Collects output units, or only counts them when there is no output.
template <typename Unit>
class Sink {
 public:
  Sink(Unit* out, int32_t size) : out_(size > 0 ? out : nullptr), size_(size) {}

  void Put(Unit unit) {
    if (out_ != nullptr) {
      if (written_ >= size_) {
        overflow_ = true;
        return;
      }
      out_[written_] = unit;
    }
    ++written_;
  }
  // The answer of the conversion contract.
  int32_t Result() const { return overflow_ ? 0 : written_; }

 private:
  Unit* out_;
  int32_t size_;
  int32_t written_ = 0;
  bool overflow_ = false;
};

}  // namespace plat::posix

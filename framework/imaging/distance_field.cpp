#include "framework/imaging/distance_field.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "framework/core/job_group.h"
#include "framework/core/memory_hooks.h"
#include "framework/imaging/bands.h"

namespace {

constexpr uint32_t kHalfMax = 0xFFFF;
// One pixel in the field's distance unit.
constexpr int32_t kPixel = 16;
// A pass splits its lines only when there are more than this many.
constexpr int32_t kMostUnbandedLines = 15;
constexpr int32_t kMinBandLines = 8;
constexpr uint32_t kNoItemLimit = 0xFFFFFFFF;

// The two 16-bit halves of a field word: Shift 0 the low half, 16 the high half.
template <int Shift>
inline uint32_t GetHalf(uint32_t word) {
  return (word >> Shift) & kHalfMax;
}

template <int Shift>
inline void SetHalf(uint32_t& word, uint32_t value) {
  word = (word & ~(kHalfMax << Shift)) | (value << Shift);
}

template <int Shift>
inline void RaiseHalf(uint32_t& word, uint32_t value) {
  if (value > GetHalf<Shift>(word)) SetHalf<Shift>(word, value);
}

// P and Q are adjacent along the pass, with mask values v and w. A P on the
// contour is marked 0xFFFF; a threshold crossing between them seeds both with
// their distance to it. w equal to the threshold counts as above it, so the
// crossing lands on Q itself.
template <int Shift>
inline void CrossingTest(uint32_t& p, uint32_t& q, int32_t v, int32_t w, int32_t threshold) {
  if (v == threshold) {
    SetHalf<Shift>(p, kHalfMax);
    return;
  }
  if (((v - threshold) ^ (w - threshold)) < 0) {
    const int32_t e = ((threshold - v) * kPixel) / (w - v);
    RaiseHalf<Shift>(p, kHalfMax - static_cast<uint32_t>(e));
    RaiseHalf<Shift>(q, kHalfMax - static_cast<uint32_t>(kPixel - e));
  }
}

// A seed one pixel further on is 16 less; 0 (no seed) never spreads.
template <int Shift>
inline void Spread(uint32_t& word, uint32_t neighbour) {
  const uint32_t from = GetHalf<Shift>(neighbour);
  if (from > GetHalf<Shift>(word) + kPixel) SetHalf<Shift>(word, from - kPixel);
}

bool IsWorkable(const CImNav* navigator) {
  return navigator != nullptr && navigator->IsValid() != 0 && navigator->GetWidth() > 0 &&
         navigator->GetHeight() > 0 && navigator->GetWidth() <= kDistanceFieldMaxSide &&
         navigator->GetHeight() <= kDistanceFieldMaxSide;
}

// ---------------------------------------------------------------------------
// Crossing passes

// Columns first to end. The columns are independent, so the pairs of rows are
// walked across the whole band row by row, which keeps the reads sequential.
void MarkColumnCrossingsOver(const CImNav& nav, int32_t threshold, int32_t first, int32_t end) {
  const int32_t height = nav.GetHeight();
  for (int32_t y = 0; y + 1 < height; ++y) {
    uint32_t* above = nav.GetRow(y);
    uint32_t* below = nav.GetRow(y + 1);
    for (int32_t x = first; x < end; ++x) {
      CrossingTest<0>(above[x], below[x], static_cast<int32_t>(above[x] >> 16), static_cast<int32_t>(below[x] >> 16),
                      threshold);
    }
  }
  uint32_t* last = nav.GetRow(height - 1);
  for (int32_t x = first; x < end; ++x) {
    if (static_cast<int32_t>(last[x] >> 16) == threshold) SetHalf<0>(last[x], kHalfMax);
  }
  for (int32_t y = 1; y < height; ++y) {
    const uint32_t* above = nav.GetRow(y - 1);
    uint32_t* row = nav.GetRow(y);
    for (int32_t x = first; x < end; ++x) Spread<0>(row[x], above[x]);
  }
  for (int32_t y = height - 2; y >= 0; --y) {
    const uint32_t* below = nav.GetRow(y + 1);
    uint32_t* row = nav.GetRow(y);
    for (int32_t x = first; x < end; ++x) Spread<0>(row[x], below[x]);
  }
}

// Rows first to end. The mask of a row is taken out of the high halves before
// they are cleared and receive the seeds.
void MarkRowCrossingsOver(const CImNav& nav, int32_t threshold, int32_t first, int32_t end) {
  const int32_t width = nav.GetWidth();
  int32_t mask[kDistanceFieldMaxSide];
  for (int32_t y = first; y < end; ++y) {
    uint32_t* row = nav.GetRow(y);
    for (int32_t x = 0; x < width; ++x) {
      mask[x] = static_cast<int32_t>(row[x] >> 16);
      row[x] &= kHalfMax;
    }
    for (int32_t x = 0; x + 1 < width; ++x) CrossingTest<16>(row[x], row[x + 1], mask[x], mask[x + 1], threshold);
    if (mask[width - 1] == threshold) SetHalf<16>(row[width - 1], kHalfMax);
    for (int32_t x = 1; x < width; ++x) Spread<16>(row[x], row[x - 1]);
    for (int32_t x = width - 2; x >= 0; --x) Spread<16>(row[x], row[x + 1]);
  }
}

// ---------------------------------------------------------------------------
// Distance passes: the lower envelope of the parabolas y^2 + (q - p)^2 that
// the seeds of a line span, evaluated at every pixel of it.

struct LineScratch {
  // Where the next seed in the list becomes nearer than this one.
  int32_t boundary[kDistanceFieldMaxSide];
  // Position along the line and offset from it, both in 1/16 pixel.
  int32_t seed[kDistanceFieldMaxSide][2];
  int32_t link[kDistanceFieldMaxSide];
  // The seed before each one in the list, for stepping back.
  int32_t previous[kDistanceFieldMaxSide];
  // The halves of one line, taken out of the field and put back.
  uint16_t line[kDistanceFieldMaxSide];
};

// Columns are taken out of the field this many at a time, so that walking
// down them reads one run of neighbouring pixels a row instead of a pixel
// from another page for every row.
constexpr int32_t kColumnBlock = 16;

struct ColumnBlock {
  uint16_t lines[kColumnBlock][kDistanceFieldMaxSide];
};

// Where seeds k and n (k before n) are equally far, clamped to the line. With
// sides of at most 2048 pixels every term stays inside 32 bits.
inline int32_t SeedBoundary(const LineScratch& s, int32_t k, int32_t n, int32_t lineEnd) {
  const int32_t pk = s.seed[k][0];
  const int32_t yk = s.seed[k][1];
  const int32_t pn = s.seed[n][0];
  const int32_t yn = s.seed[n][1];
  const int32_t dp = pk - pn;
  const int32_t b = (yk * yk - yn * yn + dp * dp) / (2 * dp) + pn;
  return std::clamp(b, 0, lineEnd);
}

// The square root of the float nearest the integer, taken in double
// precision and rounded back to float, then to the nearest integer with ties
// to even. Adding and taking away 2^23 rounds a float below 2^22 that way in
// the default rounding mode, without a library call.
inline uint32_t RoundedDistance(int32_t squared) {
  constexpr float kRounder = 8388608.0f;
  const float root = static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(squared))));
  return static_cast<uint32_t>((root + kRounder) - kRounder);
}

// The n halves of a line. Answers the largest distance written; a line
// without seeds is left as it is and answers -1.
int32_t DistanceLine(uint16_t* line, int32_t n, LineScratch& s) {
  int32_t count = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (line[k] != 0) {
      s.seed[count][0] = k * kPixel;
      s.seed[count][1] = static_cast<int32_t>(kHalfMax - line[k]);
      ++count;
    }
  }
  if (count == 0) return -1;

  const int32_t lineEnd = n * kPixel;
  const int32_t last = count - 1;
  for (int32_t k = 0; k < last; ++k) {
    s.link[k] = k + 1;
    s.boundary[k] = SeedBoundary(s, k, k + 1, lineEnd);
  }
  s.link[last] = last;
  s.boundary[last] = lineEnd + 1;

  // A seed whose boundary does not lie beyond its predecessor's is nearest
  // nowhere; it leaves the list together with the run of such seeds after it,
  // and the seed before the run is linked past it. A relinked seed's new
  // boundary can fall back to its predecessor's, which then loses it in turn:
  // the walk steps back instead of leaving that to another pass, so one walk
  // ends with the boundaries strictly increasing along the list.
  s.previous[0] = 0;
  int32_t current = 0;
  while (current != last) {
    const int32_t next = s.link[current];
    if (s.boundary[next] > s.boundary[current]) {
      s.previous[next] = current;
      current = next;
      continue;
    }
    int32_t before = next;
    int32_t after = s.link[next];
    while (after != last && s.boundary[after] <= s.boundary[before]) {
      before = after;
      after = s.link[after];
    }
    s.link[current] = after;
    s.boundary[current] = SeedBoundary(s, current, after, lineEnd);
    if (current != 0 && s.boundary[current] <= s.boundary[s.previous[current]]) current = s.previous[current];
  }

  current = 0;
  uint32_t largest = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t q = k * kPixel;
    while (q >= s.boundary[current]) current = s.link[current];
    const int32_t dq = q - s.seed[current][0];
    const int32_t dy = s.seed[current][1];
    const uint32_t distance = RoundedDistance(dy * dy + dq * dq);
    line[k] = static_cast<uint16_t>(distance);
    largest = std::max(largest, distance);
  }
  return static_cast<int32_t>(largest);
}

// Low halves, rows first to end.
int32_t DistanceAlongRowsOver(const CImNav& nav, int32_t first, int32_t end, LineScratch& s) {
  const int32_t width = nav.GetWidth();
  int32_t largest = 0;
  for (int32_t y = first; y < end; ++y) {
    uint32_t* row = nav.GetRow(y);
    for (int32_t x = 0; x < width; ++x) s.line[x] = static_cast<uint16_t>(row[x]);
    const int32_t found = DistanceLine(s.line, width, s);
    if (found < 0) continue;
    largest = std::max(largest, found);
    for (int32_t x = 0; x < width; ++x) SetHalf<0>(row[x], s.line[x]);
  }
  return largest;
}

// High halves, columns first to end, a block of them at a time; one at a
// time through the line scratch without a block.
int32_t DistanceAlongColumnsOver(const CImNav& nav, int32_t first, int32_t end, LineScratch& s,
                                 ColumnBlock* block) {
  const int32_t height = nav.GetHeight();
  const int32_t step = block != nullptr ? kColumnBlock : 1;
  const auto lineOf = [&](int32_t i) { return block != nullptr ? block->lines[i] : s.line; };
  int32_t largest = 0;
  for (int32_t x0 = first; x0 < end; x0 += step) {
    const int32_t n = std::min(step, end - x0);
    for (int32_t y = 0; y < height; ++y) {
      const uint32_t* row = nav.GetRow(y) + x0;
      for (int32_t i = 0; i < n; ++i) lineOf(i)[y] = static_cast<uint16_t>(row[i] >> 16);
    }
    int32_t found = -1;
    for (int32_t i = 0; i < n; ++i) found = std::max(found, DistanceLine(lineOf(i), height, s));
    if (found < 0) continue;
    largest = std::max(largest, found);
    for (int32_t y = 0; y < height; ++y) {
      uint32_t* row = nav.GetRow(y) + x0;
      for (int32_t i = 0; i < n; ++i) SetHalf<16>(row[i], lineOf(i)[y]);
    }
  }
  return largest;
}

// A field in which no distance was found at all gets 0xFFFF in the half.
template <int Shift>
void FillHalfOfRows(const CImNav& nav, int32_t first, int32_t end) {
  for (int32_t y = first; y < end; ++y) {
    uint32_t* row = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) SetHalf<Shift>(row[x], kHalfMax);
  }
}

template <int Shift>
void FillHalfOfColumns(const CImNav& nav, int32_t first, int32_t end) {
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    uint32_t* row = nav.GetRow(y);
    for (int32_t x = first; x < end; ++x) SetHalf<Shift>(row[x], kHalfMax);
  }
}

// ---------------------------------------------------------------------------
// Bands

enum class Pass { kColumnCrossings, kRowsDistance, kRowCrossings, kColumnsDistance, kFillLow, kFillHigh };

struct BandRecord {
  const CImNav* navigator;
  int32_t first;
  int32_t end;
  int32_t threshold;
  int32_t largest;
  Pass pass;
  LineScratch* scratch;  // the distance passes only
  ColumnBlock* block;    // the distance along columns only
};

ResultCode RunBand(void* argument) {
  auto* band = static_cast<BandRecord*>(argument);
  const CImNav& nav = *band->navigator;
  switch (band->pass) {
    case Pass::kColumnCrossings:
      MarkColumnCrossingsOver(nav, band->threshold, band->first, band->end);
      break;
    case Pass::kRowCrossings:
      MarkRowCrossingsOver(nav, band->threshold, band->first, band->end);
      break;
    case Pass::kRowsDistance:
      band->largest = DistanceAlongRowsOver(nav, band->first, band->end, *band->scratch);
      break;
    case Pass::kColumnsDistance:
      band->largest = DistanceAlongColumnsOver(nav, band->first, band->end, *band->scratch, band->block);
      break;
    case Pass::kFillLow:
      FillHalfOfRows<0>(nav, band->first, band->end);
      break;
    case Pass::kFillHigh:
      FillHalfOfColumns<16>(nav, band->first, band->end);
      break;
  }
  return kResultSuccess;
}

enum class BandStorage { kNone, kLine, kLineAndColumns };

// The records of one banded pass and, for the distance passes, one scratch
// block each. Empty (count 0) when banding is not worth it or the storage
// cannot be had; the caller then runs the pass on its own thread.
class Bands {
 public:
  Bands(const CImNav* navigator, int32_t lines, BandStorage storage) {
    if (!BandingAvailable() || lines <= kMostUnbandedLines) return;
    const int32_t jobs = BandJobCount();
    const int32_t size = BandLines(lines, jobs, kMinBandLines);
    const int32_t count = (lines + size - 1) / size;
    void* block = MemAlloc(static_cast<uint32_t>(sizeof(BandRecord)) * static_cast<uint32_t>(count));
    if (block == nullptr) return;
    records_ = static_cast<BandRecord*>(block);
    for (int32_t i = 0; i < count; ++i) {
      new (&records_[i]) BandRecord{navigator, i * size, std::min((i + 1) * size, lines), 0, 0,
                                    Pass::kColumnCrossings, nullptr, nullptr};
    }
    if (storage != BandStorage::kNone) {
      const bool columns = storage == BandStorage::kLineAndColumns;
      const auto bytes = static_cast<uint32_t>(sizeof(LineScratch) + (columns ? sizeof(ColumnBlock) : 0));
      for (int32_t i = 0; i < count; ++i) {
        auto* scratch = static_cast<uint8_t*>(MemAlloc(bytes));
        if (scratch == nullptr) {
          for (int32_t j = 0; j < i; ++j) MemFree(records_[j].scratch);
          Free();
          return;
        }
        records_[i].scratch = reinterpret_cast<LineScratch*>(scratch);
        if (columns) records_[i].block = reinterpret_cast<ColumnBlock*>(scratch + sizeof(LineScratch));
      }
    }
    count_ = count;
  }

  ~Bands() {
    for (int32_t i = 0; i < count_; ++i) MemFree(records_[i].scratch);
    Free();
  }

  Bands(const Bands&) = delete;
  Bands& operator=(const Bands&) = delete;

  int32_t Count() const { return count_; }

  // Runs every band through the pass and waits for all of them. Answers the
  // largest distance the bands found.
  int32_t Run(Pass pass, int32_t threshold) {
    WorkJob job(kNoItemLimit);
    for (int32_t i = 0; i < count_; ++i) {
      records_[i].pass = pass;
      records_[i].threshold = threshold;
      records_[i].largest = 0;
      // A band the job group cannot take still has to be done.
      if (job.QueueCall(RunBand, &records_[i]) != kResultSuccess) RunBand(&records_[i]);
    }
    job.Wait();
    job.Close();
    int32_t largest = 0;
    for (int32_t i = 0; i < count_; ++i) largest = std::max(largest, records_[i].largest);
    return largest;
  }

 private:
  void Free() {
    MemFree(records_);
    records_ = nullptr;
  }

  BandRecord* records_ = nullptr;
  int32_t count_ = 0;
};

}  // namespace

void MarkColumnCrossings(CImNav* navigator, int32_t threshold) {
  if (!IsWorkable(navigator)) return;
  MarkColumnCrossingsOver(*navigator, threshold, 0, navigator->GetWidth());
}

void MarkColumnCrossingsMT(CImNav* navigator, int32_t threshold) {
  if (!IsWorkable(navigator)) return;
  Bands bands(navigator, navigator->GetWidth(), BandStorage::kNone);
  if (bands.Count() == 0) {
    MarkColumnCrossingsOver(*navigator, threshold, 0, navigator->GetWidth());
    return;
  }
  bands.Run(Pass::kColumnCrossings, threshold);
}

void DistanceAlongRows(CImNav* navigator) {
  if (!IsWorkable(navigator)) return;
  LineScratch scratch;
  if (DistanceAlongRowsOver(*navigator, 0, navigator->GetHeight(), scratch) == 0) {
    FillHalfOfRows<0>(*navigator, 0, navigator->GetHeight());
  }
}

void DistanceAlongRowsMT(CImNav* navigator) {
  if (!IsWorkable(navigator)) return;
  Bands bands(navigator, navigator->GetHeight(), BandStorage::kLine);
  if (bands.Count() == 0) {
    DistanceAlongRows(navigator);
    return;
  }
  if (bands.Run(Pass::kRowsDistance, 0) == 0) bands.Run(Pass::kFillLow, 0);
}

void MarkRowCrossings(CImNav* navigator, int32_t threshold) {
  if (!IsWorkable(navigator)) return;
  MarkRowCrossingsOver(*navigator, threshold, 0, navigator->GetHeight());
}

void MarkRowCrossingsMT(CImNav* navigator, int32_t threshold) {
  if (!IsWorkable(navigator)) return;
  Bands bands(navigator, navigator->GetHeight(), BandStorage::kNone);
  if (bands.Count() == 0) {
    MarkRowCrossingsOver(*navigator, threshold, 0, navigator->GetHeight());
    return;
  }
  bands.Run(Pass::kRowCrossings, threshold);
}

void DistanceAlongColumns(CImNav* navigator) {
  if (!IsWorkable(navigator)) return;
  LineScratch scratch;
  // Without the block the columns are walked one at a time.
  auto* block = static_cast<ColumnBlock*>(MemAlloc(sizeof(ColumnBlock)));
  const int32_t largest = DistanceAlongColumnsOver(*navigator, 0, navigator->GetWidth(), scratch, block);
  MemFree(block);
  if (largest == 0) FillHalfOfColumns<16>(*navigator, 0, navigator->GetWidth());
}

void DistanceAlongColumnsMT(CImNav* navigator) {
  if (!IsWorkable(navigator)) return;
  Bands bands(navigator, navigator->GetWidth(), BandStorage::kLineAndColumns);
  if (bands.Count() == 0) {
    DistanceAlongColumns(navigator);
    return;
  }
  if (bands.Run(Pass::kColumnsDistance, 0) == 0) bands.Run(Pass::kFillHigh, 0);
}

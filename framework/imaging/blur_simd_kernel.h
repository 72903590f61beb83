// The body of the vector blur passes, included by blur_simd.cpp once per
// instruction set with O naming that set's operations on 16-bit lanes and
// TINTORA_KERNEL (TINTORA_KERNEL_OUTLINE for a function not inlined) the
// attributes that compile a function for it. No include guard, on purpose.

using V = typename O::V;

// [1, 2, 1] / 4 with the rounding of rows (+2) or of columns (+0), exactly:
// (p + 2c + q + 2) >> 2 is the rounded-up mean of floor((p + q) / 2) and c,
// (p + 2c + q) >> 2 the rounded-down one.
template <bool kRows>
TINTORA_KERNEL V Smooth(V p, V c, V q) {
  const V pq = O::MeanDown(p, q);
  if constexpr (kRows) {
    return O::MeanUp(pq, c);
  } else {
    return O::MeanDown(pq, c);
  }
}

// The weighted stage of a pass: (side x (p + q) + middle x c) >> 16.
struct Weights {
  V side;
  V middle;
};

template <bool kWeighted, bool kRows>
TINTORA_KERNEL V Combine(V p, V c, V q, const Weights& w) {
  if constexpr (kWeighted) {
    return O::Weighted(p, c, q, w.side, w.middle);
  } else {
    return Smooth<kRows>(p, c, q);
  }
}

// ---- Rows: a padded scratch copy of the lane ----

// One stage from `from` into `to`, both padded by at least `spacing` values
// of the line's first and last samples on either side.
template <bool kWeighted>
TINTORA_KERNEL void RowStage(const uint16_t* from, uint16_t* to, int32_t n, int32_t spacing, const Weights& w,
                             uint32_t side, uint32_t middle) {
  int32_t i = 0;
  for (; i + O::kLanes <= n; i += O::kLanes) {
    O::Store(to + i, Combine<kWeighted, true>(O::Load(from + i - spacing), O::Load(from + i),
                                              O::Load(from + i + spacing), w));
  }
  for (; i < n; ++i) {
    const uint32_t p = from[i - spacing], c = from[i], q = from[i + spacing];
    to[i] = static_cast<uint16_t>(kWeighted ? (side * (p + q) + middle * c) >> 16 : (p + 2 * c + q + 2) >> 2);
  }
}

// The whole line filter over a padded lane of n samples; the result is left
// in the buffer answered (a or b).
TINTORA_KERNEL uint16_t* RowLine(uint16_t* a, uint16_t* b, int32_t n, int32_t pad, BlurSpacing spacing) {
  uint32_t top = spacing.top;
  uint32_t weight = spacing.weight;
  while (top > static_cast<uint32_t>(n)) {
    top >>= 1;
    weight = 0x10000;
  }
  const uint16_t first = a[0], last = a[n - 1];
  for (int32_t k = 1; k <= pad; ++k) {
    a[-k] = b[-k] = first;
    a[n - 1 + k] = b[n - 1 + k] = last;
  }
  const uint32_t side = weight >> 2;
  const uint32_t middle = 0x10000 - 2 * side;
  const Weights w{O::Set(static_cast<uint16_t>(side)), O::Set(static_cast<uint16_t>(middle))};
  if (side != 0) {
    RowStage<true>(a, b, n, static_cast<int32_t>(top), w, side, middle);
    uint16_t* t = a;
    a = b;
    b = t;
  }
  for (uint32_t s = top >> 1; s >= 1; s >>= 1) {
    RowStage<false>(a, b, n, static_cast<int32_t>(s), w, side, middle);
    uint16_t* t = a;
    a = b;
    b = t;
  }
  return a;
}

TINTORA_KERNEL_OUTLINE bool Rows(BlurLanes lanes, void* origin, intptr_t stride, int32_t width, int32_t first,
                                 int32_t end, BlurSpacing spacing) {
  if (width <= 0 || first >= end) return true;
  // Padding for the widest spacing a line of this width keeps.
  uint32_t top = spacing.top;
  while (top > static_cast<uint32_t>(width)) top >>= 1;
  const int32_t pad = static_cast<int32_t>(top);
  const int64_t line = static_cast<int64_t>(width) + 2 * pad + O::kLanes;
  const int64_t bytes = line * 4 * static_cast<int64_t>(sizeof(uint16_t));
  if (bytes > 0x7FFFFFFF) return false;
  auto* block = static_cast<uint16_t*>(MemAlloc(static_cast<uint32_t>(bytes)));
  if (block == nullptr) return false;
  // Two lanes, each with the buffers a stage reads and writes.
  uint16_t* buffers[2][2] = {{block + pad, block + line + pad}, {block + 2 * line + pad, block + 3 * line + pad}};
  // A lane that holds one value along the whole row (the empty rows around
  // a shadow's text) comes out of every stage as it went in: it is left as it is.
  for (int32_t y = first; y < end; ++y) {
    if (lanes == BlurLanes::kSamples16) {
      uint16_t* row = static_cast<uint16_t*>(origin) + y * stride;
      uint16_t differs = 0;
      for (int32_t x = 0; x < width; ++x) {
        buffers[0][0][x] = row[x];
        differs |= static_cast<uint16_t>(row[x] ^ row[0]);
      }
      if (differs == 0) continue;
      const uint16_t* done = RowLine(buffers[0][0], buffers[0][1], width, pad, spacing);
      for (int32_t x = 0; x < width; ++x) row[x] = done[x];
      continue;
    }
    uint32_t* row = static_cast<uint32_t*>(origin) + y * stride;
    const bool low = lanes != BlurLanes::kHighHalf32;
    const bool high = lanes != BlurLanes::kLowHalf32;
    if (low) {
      uint16_t differs = 0;
      for (int32_t x = 0; x < width; ++x) {
        buffers[0][0][x] = static_cast<uint16_t>(row[x]);
        differs |= static_cast<uint16_t>(row[x] ^ row[0]);
      }
      if (differs != 0) {
        const uint16_t* done = RowLine(buffers[0][0], buffers[0][1], width, pad, spacing);
        for (int32_t x = 0; x < width; ++x) row[x] = (row[x] & 0xFFFF0000u) | done[x];
      }
    }
    if (high) {
      uint16_t differs = 0;
      for (int32_t x = 0; x < width; ++x) {
        buffers[1][0][x] = static_cast<uint16_t>(row[x] >> 16);
        differs |= static_cast<uint16_t>((row[x] ^ row[0]) >> 16);
      }
      if (differs != 0) {
        const uint16_t* done = RowLine(buffers[1][0], buffers[1][1], width, pad, spacing);
        for (int32_t x = 0; x < width; ++x) row[x] = (row[x] & 0xFFFFu) | (static_cast<uint32_t>(done[x]) << 16);
      }
    }
  }
  MemFree(block);
  return true;
}

// ---- Columns: a vector of adjacent columns filtered in place ----

// One stage down a group of columns, in spacing interleaved runs as the
// scalar pass walks them, one vector held back per run. kKeep: the lanes of
// the other half of 32-bit pixels, written back as read. kCount vectors side
// by side: walked down the columns, each row's step is another cache line,
// read from the second-level cache, and the walk waits on those reads more
// than it computes; several whole lines at a time keep more of them in
// flight (eight vectors, about the registers the walk has, blurred 32-bit
// pictures 2.5 to 5 times as fast as one AVX2 vector, half a line, at a
// time, and 2.3 to 3.5 times as fast as one AVX-512 vector; sixteen AVX2
// vectors spill and were slower).
template <bool kWeighted, int kKeep, int kCount>
TINTORA_KERNEL void ColumnStage(uint8_t* base, intptr_t step, int32_t n, int32_t spacing, const V (&first)[kCount],
                                const V (&last)[kCount], const Weights& w) {
  constexpr intptr_t kBytes = O::kLanes * sizeof(uint16_t);
  for (int32_t start = 0; start < spacing; ++start) {
    V before[kCount];
    V centre[kCount];
    for (int32_t k = 0; k < kCount; ++k) {
      before[k] = first[k];
      centre[k] = O::Load(reinterpret_cast<const uint16_t*>(base + start * step + k * kBytes));
    }
    int32_t i = start;
    while (spacing < n - i) {
      for (int32_t k = 0; k < kCount; ++k) {
        const V after = O::Load(reinterpret_cast<const uint16_t*>(base + (i + spacing) * step + k * kBytes));
        O::Store(reinterpret_cast<uint16_t*>(base + i * step + k * kBytes),
                 O::template Keep<kKeep>(Combine<kWeighted, false>(before[k], centre[k], after, w), centre[k]));
        before[k] = centre[k];
        centre[k] = after;
      }
      i += spacing;
    }
    for (int32_t k = 0; k < kCount; ++k) {
      O::Store(reinterpret_cast<uint16_t*>(base + i * step + k * kBytes),
               O::template Keep<kKeep>(Combine<kWeighted, false>(before[k], centre[k], last[k], w), centre[k]));
    }
  }
}

template <int kKeep, int kCount>
TINTORA_KERNEL void ColumnGroup(uint8_t* base, intptr_t step, int32_t n, BlurSpacing spacing) {
  constexpr intptr_t kBytes = O::kLanes * sizeof(uint16_t);
  uint32_t top = spacing.top;
  uint32_t weight = spacing.weight;
  while (top > static_cast<uint32_t>(n)) {
    top >>= 1;
    weight = 0x10000;
  }
  V first[kCount];
  V last[kCount];
  for (int32_t k = 0; k < kCount; ++k) {
    first[k] = O::Load(reinterpret_cast<const uint16_t*>(base + k * kBytes));
    last[k] = O::Load(reinterpret_cast<const uint16_t*>(base + (n - 1) * step + k * kBytes));
  }
  const uint32_t side = weight >> 2;
  const Weights w{O::Set(static_cast<uint16_t>(side)), O::Set(static_cast<uint16_t>(0x10000 - 2 * side))};
  if (side != 0) ColumnStage<true, kKeep, kCount>(base, step, n, static_cast<int32_t>(top), first, last, w);
  for (uint32_t s = top >> 1; s >= 1; s >>= 1)
    ColumnStage<false, kKeep, kCount>(base, step, n, static_cast<int32_t>(s), first, last, w);
}

template <int kCount>
TINTORA_KERNEL void ColumnGroupOf(BlurLanes lanes, uint8_t* base, intptr_t step, int32_t n, BlurSpacing spacing) {
  switch (lanes) {
    case BlurLanes::kLowHalf32: ColumnGroup<1, kCount>(base, step, n, spacing); break;
    case BlurLanes::kHighHalf32: ColumnGroup<2, kCount>(base, step, n, spacing); break;
    default: ColumnGroup<0, kCount>(base, step, n, spacing); break;
  }
}

// Groups of kCount vectors of columns from x while they fit before end;
// answers where they stop.
template <int kCount>
TINTORA_KERNEL int32_t ColumnGroups(BlurLanes lanes, uint8_t* origin, int32_t pixel_bytes, int32_t per_vector,
                                    intptr_t step, int32_t height, int32_t x, int32_t end, BlurSpacing spacing) {
  for (; end - x >= kCount * per_vector; x += kCount * per_vector)
    ColumnGroupOf<kCount>(lanes, origin + static_cast<intptr_t>(x) * pixel_bytes, step, height, spacing);
  return x;
}

TINTORA_KERNEL_OUTLINE int32_t Columns(BlurLanes lanes, void* origin, intptr_t stride, int32_t height,
                                       int32_t first, int32_t end, BlurSpacing spacing) {
  if (height <= 0) return first;
  const bool wide = lanes != BlurLanes::kSamples16;
  const int32_t pixel_bytes = wide ? 4 : 2;
  const int32_t per_vector = wide ? O::kLanes / 2 : O::kLanes;
  const intptr_t step = stride * pixel_bytes;
  auto* base = static_cast<uint8_t*>(origin);
  int32_t x = ColumnGroups<8>(lanes, base, pixel_bytes, per_vector, step, height, first, end, spacing);
  x = ColumnGroups<2>(lanes, base, pixel_bytes, per_vector, step, height, x, end, spacing);
  return ColumnGroups<1>(lanes, base, pixel_bytes, per_vector, step, height, x, end, spacing);
}

// The shading of a row in lanes, ShinyShadePixel's steps for a run of
// vectors, included by shiny_shading_simd.cpp once per instruction set with
// O naming that set's operations and TINTORA_KERNEL the attributes that
// compile a function for it: each function here must carry them, since a
// function compiled for the plain target may not take in the set's
// operations. What the lane width changes (loads, masks, the reflection's
// texels and the pixels' assembly) is the set's own. No include guard, on
// purpose.

using D = typename O::D;  // doubles, a lane each
using I = typename O::I;  // 32-bit integers, a lane each
using M = typename O::M;  // a mask of lanes

struct Normal {
  D x, y, z;
};

// ShinyNormalFromGradient, operation for operation in double precision.
TINTORA_KERNEL Normal FromGradient(I a, I b, D f) {
  const D af = O::Mul(O::FromInt(a), f);
  const D bf = O::Mul(O::FromInt(b), f);
  const D length = O::Sqrt(O::Add(O::Add(O::Mul(af, af), O::Mul(bf, bf)), O::Set(25000000.0)));
  const D e = O::Div(O::Set(16383.0), length);
  Normal n{O::Nearest(O::Mul(e, af)), O::Nearest(O::Mul(e, bf)), O::Nearest(O::Mul(e, O::Set(5000.0)))};
  // Flat: straight up, as the pixel form has it.
  const M flat = O::BothZero(a, b);
  n.x = O::Select(flat, O::Zero(), n.x);
  n.y = O::Select(flat, O::Zero(), n.y);
  n.z = O::Select(flat, O::Set(16384.0), n.z);
  return n;
}

// Scaling by a power of two is exact, so x >> 8 of a product is the floor of
// the product with the other factor taken / 256 beforehand, and (n . v) >> 14
// the floor of the dot product with v / 16384. Its products and sums are
// whole numbers (times 2^-14) below 2^53, which doubles hold exactly, so that
// a set that fuses a multiply and an add rounds nothing the two steps would
// not.
TINTORA_KERNEL D Dot(const Normal& n, const double* v) {
  return O::MulAdd(n.z, O::Set(v[2]), O::MulAdd(n.y, O::Set(v[1]), O::Mul(n.x, O::Set(v[0]))));
}

// ShinyShadePixel for a run of vectors, in steps that each walk the run: a
// pixel's chain of dependent operations is long (two square roots and up to
// three divisions), and taken vector by vector it would leave the processor
// waiting; step by step the vectors of a run overlap.
struct Run {
  int32_t count = 0;
  I source[O::kRun];
  Normal lighting[O::kRun];
  Normal reflection[O::kRun];
  D sum[3][O::kRun];
  D factor[3][O::kRun];
};

TINTORA_KERNEL void BaseAndEnvironment(const ShinyVectorSetup& s, Run& run) {
  for (int32_t q = 0; q < run.count; ++q) {
    for (int c = 0; c < 3; ++c) {
      const D channel = O::FromInt(O::ChannelOf(run.source[q], 16 - 8 * c));
      run.sum[c][q] = O::Mul(channel, O::Set(s.base[c]));
      run.factor[c][q] = channel;
    }
  }
  if (s.environment == nullptr) return;
  const double ew = s.environment_width - 1, eh = s.environment_height - 1;
  const double c16 = s.c16 / 65536, s16 = s.s16 / 65536;
  for (int32_t q = 0; q < run.count; ++q) {
    const Normal& reflection = run.reflection[q];
    // The shifts by 16 and by 6 taken into the factors beforehand (exact),
    // and whole numbers (times powers of two) throughout.
    const D rx = O::Floor(O::SubProducts(reflection.x, O::Set(c16), reflection.y, O::Set(s16)));
    const D ry = O::Floor(O::Sub(O::Zero(), O::AddProducts(reflection.x, O::Set(s16), reflection.y, O::Set(c16))));
    D u = O::Floor(O::MulAdd(rx, O::Set(std::floor(ew / 2) / 64), O::Set(ew * 128)));
    D v = O::Floor(O::MulAdd(ry, O::Set(std::floor(eh / 2) / 64), O::Set(eh * 128)));
    // Far-off reflection points only ever read the edge.
    u = O::Min(O::Max(u, O::Set(-256)), O::Set((ew + 1) * 256));
    v = O::Min(O::Max(v, O::Set(-256)), O::Set((eh + 1) * 256));
    // The colour times the source's channels, each below 2^16, in words.
    const auto products = O::EnvironmentProducts(s, O::ToInt(u), O::ToInt(v), run.source[q]);
    for (int c = 0; c < 3; ++c) {
      const D product = O::FromInt(O::ProductWord(products, 2 - c));  // red is word 2
      run.sum[c][q] = O::MulAdd(product, O::Set(s.environment_strength), run.sum[c][q]);
    }
  }
}

// Each multiply and add here takes whole numbers whose product and sum stay
// below 2^53 (ShinyVectorSetupFor), which doubles hold exactly: fused or not,
// it gives what the pixel form's two steps give.
TINTORA_KERNEL void Light(const ShinyVectorSetup::Light& light, Run& run) {
  const double half[3] = {light.half[0] / 16384, light.half[1] / 16384, light.half[2] / 16384};
  const double scaled[3] = {light.scaled[0] / 16384, light.scaled[1] / 16384, light.scaled[2] / 16384};
  const double share[3] = {light.channels[0] / 256, light.channels[1] / 256, light.channels[2] / 256};
  for (int32_t q = 0; q < run.count; ++q) {
    const Normal& lighting = run.lighting[q];
    D factor[3];
    for (int c = 0; c < 3; ++c) {
      factor[c] = O::Add(O::Floor(O::Mul(run.factor[c][q], O::Set(share[c]))), O::Set(1.0));
      run.factor[c][q] = factor[c];
    }
    if (light.specular != 0) {
      const D v = O::Floor(Dot(lighting, half));
      // v x t / (v + (65536 - v) x k), truncated; only where v is above 0
      // and the denominator is not 0 (elsewhere the quotient is cleared).
      const D denominator = O::MulAdd(O::Sub(O::Set(65536.0), v), O::Set(light.exponent), v);
      const M positive = O::Both(O::Greater(v, O::Zero()), O::NotEqual(denominator, O::Zero()));
      D w = O::Keep(positive, O::Trunc(O::Div(O::Mul(v, O::Set(light.specular)), denominator)));
      if (light.negative) w = O::Sub(O::Zero(), w);
      for (int c = 0; c < 3; ++c)
        run.sum[c][q] = O::MulAdd(w, light.metallic ? factor[c] : O::Set(light.channels[c]), run.sum[c][q]);
    }
    D d = O::Max(O::Floor(Dot(lighting, scaled)), O::Zero());
    if (light.negative) d = O::Sub(O::Zero(), d);
    const M lit = O::NotEqual(d, O::Set(-1.0));
    const D d1 = O::Add(d, O::Set(1.0));
    // Unlit lanes add nothing.
    for (int c = 0; c < 3; ++c)
      run.sum[c][q] = O::AddLitTerm(run.sum[c][q], factor[c], O::Floor(O::Mul(d1, O::Set(share[c]))), lit);
  }
}

// x >> n of a 64-bit integer: the floor of x / 2^n.
TINTORA_KERNEL D Shr(D v, double scale) { return O::Floor(O::Mul(v, O::Set(scale))); }

// The sums into a pixel: bit 28, white, the overflow spread, bits 16 to 23.
TINTORA_KERNEL I Finish(I source, D r, D g, D b) {
  D sum[3] = {r, g, b};
  // A sum with bit 28 set counts as 0; sums from 0 to 2^28 - 1, nearly all,
  // have it clear.
  const D low = O::Set(0.0), high = O::Set(268435455.0);
  M outside = O::None();
  for (const D& v : sum) outside = O::Either(outside, O::Either(O::Greater(low, v), O::Greater(v, high)));
  if (O::Any(outside)) {
    for (D& v : sum) v = O::Keep(O::Bit28Clear(v), v);
  }
  r = sum[0];
  g = sum[1];
  b = sum[2];
  const M white = O::AtLeast(O::Add(O::Add(r, g), b), O::Set(3.0 * 16777216.0));
  // The overflow spread of the pixel form, each step where it applies. A
  // channel stays at or below full once spread, so that clamping it is the
  // step's own "becomes full".
  const D full = O::Set(16777215.0);
  // Most pixels have no channel past full: nothing spreads.
  if (O::Any(O::Either(O::Either(O::Greater(r, full), O::Greater(g, full)), O::Greater(b, full)))) {
    {
      const D half = O::Keep(O::Greater(r, full), Shr(O::Sub(r, full), 0.5));
      g = O::Add(g, half);
      b = O::Add(b, half);
      r = O::Min(r, full);
    }
    {
      const D half = O::Keep(O::Greater(b, full), Shr(O::Sub(b, full), 0.5));
      r = O::Add(r, half);
      g = O::Add(g, half);
      b = O::Min(b, full);
      // Red passes full only where blue spilled.
      g = O::Add(g, O::Keep(O::Greater(r, full), O::Sub(r, full)));
      r = O::Min(r, full);
    }
    {
      const M over = O::Greater(g, full);
      const D half = O::Keep(over, Shr(O::Sub(g, full), 0.5));
      r = O::Add(r, half);
      b = O::Add(b, half);
      g = O::Min(g, full);
      const M red_over = O::Greater(r, full);  // only where green spilled
      const M blue_over = O::Without(red_over, O::Both(over, O::Greater(b, full)));
      b = O::Add(b, O::Keep(red_over, O::Sub(r, full)));
      r = O::Min(r, full);
      r = O::Add(r, O::Keep(blue_over, O::Sub(b, full)));
      b = O::Select(blue_over, full, b);
    }
  }
  return O::Pixels(source, r, g, b, white);
}

// The shading of pixels first to end of row y (from 1), a vector at a time;
// where the next one would pass end: that pixel's x, for the pixel form.
TINTORA_KERNEL int32_t ShadeRow(const ShinyVectorSetup& setup, const CPixel* source, const CPixel* up,
                                const CPixel* here, const CPixel* down, int32_t y, int32_t width, int32_t height,
                                int32_t first, int32_t end, CPixel* out) {
  const D f = O::Set(setup.slope_factor);
  const I k = O::SetInt(setup.curvature);
  const I ex = O::SetInt(setup.reflection_x);
  const I ey = O::SetInt(setup.reflection_y);
  const I cy = O::SetInt(y - height / 2);
  const I lanes = O::LaneIndices();
  Run run;
  int32_t at[O::kRun];
  int32_t x = first < 1 ? 1 : first;
  while (x + O::kLanes <= end) {
    // Gather a run of vectors that hold a pixel of the shape, with their normals.
    run.count = 0;
    for (; x + O::kLanes <= end && run.count < O::kRun; x += O::kLanes) {
      const I p = O::Load(source + x);
      if (O::AllClear(p)) {
        O::Store(out + x, O::ZeroInt());
        continue;
      }
      const I gx = O::SubInt(O::Heights(here + x - 1), O::Heights(here + x + 1));
      const I gy = O::SubInt(O::Heights(down + x), O::Heights(up + x));
      const I cx = O::AddInt(O::SetInt(x - width / 2), lanes);
      const int32_t q = run.count++;
      at[q] = x;
      run.source[q] = p;
      run.lighting[q] = FromGradient(O::AddInt(gx, O::MulInt(cx, k)), O::SubInt(gy, O::MulInt(cy, k)), f);
      if (setup.environment != nullptr) {
        run.reflection[q] = FromGradient(O::AddInt(gx, O::MulInt(cx, ex)), O::SubInt(gy, O::MulInt(cy, ey)), f);
      }
    }
    BaseAndEnvironment(setup, run);
    for (int32_t i = 0; i < setup.light_count; ++i) Light(setup.lights[i], run);
    // Pixels with a clear source stay clear.
    for (int32_t q = 0; q < run.count; ++q)
      O::Store(out + at[q],
               O::DrawnOnly(run.source[q], Finish(run.source[q], run.sum[0][q], run.sum[1][q], run.sum[2][q])));
  }
  return x;
}

// The lanes' steps in double precision, as the pixel form works them: each
// half of the lanes is widened to doubles, worked and rounded back. Included
// in the body of each lanes struct of region_lanes.h with
// TINTORA_LANES_INLINE the attributes that compile its members, over the
// struct's own halves (D, HalfF, HalfI, Half, Widen, Join and the double
// operations); only those change with the width. No include guard, on
// purpose.

// The normal exactly as ReliefNormal gives it for differences a[i] - (column + i) x k and
// b[i] - shift: the same double operations, each rounded as the pixel form rounds it.
TINTORA_LANES_INLINE static void ExactNormal(I a, I b, int32_t column, double k, double shift, F* nx, F* ny, F* nz) {
  const I columns = Columns(column);
  const D kk = SetD(k);
  const D ss = SetD(shift);
  const D zero = ZeroD();
  const D depth = SetD(112680.0 * 112680.0);
  HalfF out[3][2];
  for (int32_t h = 0; h < 2; ++h) {
    const D dx = SubD(Widen(Half(a, h)), MulD(Widen(Half(columns, h)), kk));
    const D dy = SubD(Widen(Half(b, h)), ss);
    const D sum = AddD(AddD(MulD(dx, dx), MulD(dy, dy)), depth);
    const D inverse = DivD(SetD(1.0), SqrtD(sum));
    const DM flat = BothZeroD(dx, dy);
    out[0][h] = Narrow(SelectD(flat, zero, MulD(dx, inverse)));
    out[1][h] = Narrow(SelectD(flat, zero, MulD(dy, inverse)));
    out[2][h] = Narrow(SelectD(flat, SetD(-1.0), MulD(SetD(-112680.0), inverse)));
  }
  *nx = Join(out[0][0], out[0][1]);
  *ny = Join(out[1][0], out[1][1]);
  *nz = Join(out[2][0], out[2][1]);
}

// Lane i: (n[i] + 1) x 32768 x scale + 0.5, truncated, in doubles (below 2^31).
TINTORA_LANES_INLINE static I TexelCoordinate(F n, double scale) {
  const D one = SetD(1.0);
  const D unit = SetD(32768.0);
  const D ss = SetD(scale);
  const D half = SetD(0.5);
  HalfI out[2];
  for (int32_t h = 0; h < 2; ++h) {
    const D v = MulD(MulD(AddD(Widen(Half(n, h)), one), unit), ss);
    out[h] = TruncateD(AddD(v, half));
  }
  return Join(out[0], out[1]);
}

// Lane i: the float of a[i] - bend[i], worked in doubles as the pixel form works it.
TINTORA_LANES_INLINE static F LessBend(I a, const double* bend) {
  return Join(Narrow(SubD(Widen(Half(a, 0)), LoadD(bend))), Narrow(SubD(Widen(Half(a, 1)), LoadD(bend + kWidth / 2))));
}

// Lane i: the float of a[i] - shift, worked in doubles as the pixel form works it.
TINTORA_LANES_INLINE static F Shifted(I a, double shift) {
  const D ss = SetD(shift);
  return Join(Narrow(SubD(Widen(Half(a, 0)), ss)), Narrow(SubD(Widen(Half(a, 1)), ss)));
}

// Lane i: the float of a[i] - (offset + i) x k - shift, worked in doubles
// as the pixel form works it.
TINTORA_LANES_INLINE static F Bend(I a, int32_t offset, double k, double shift) {
  const I columns = Columns(offset);
  const D kk = SetD(k);
  const D ss = SetD(shift);
  const D lowBent = SubD(Widen(Half(a, 0)), MulD(Widen(Half(columns, 0)), kk));
  const D highBent = SubD(Widen(Half(a, 1)), MulD(Widen(Half(columns, 1)), kk));
  return Join(Narrow(SubD(lowBent, ss)), Narrow(SubD(highBent, ss)));
}

#pragma once
// The ring test of the brush outline's ellipse, as its marking and drawing
// use it: the squared distance of (dx, dy) from the centre against the band
// of half-width w around the ellipse of half-axes a and h turned by the angle.
//
// The band's radii in a direction come from that direction's angle through
// the sine table (ContainsByAngle). Most points of the outline's box lie well
// off the band, which the direction vector itself shows without an angle: a
// point that is outside the band, or inside it when no offset is asked for,
// by a margin far beyond what the angle's rounding and the table could move
// the radii, is answered at once. The answer is always ContainsByAngle's.
#include <algorithm>
#include <cmath>

#include "framework/imaging/raster.h"

struct OutlineEllipse {
  OutlineEllipse(float a, float h, float angle) : a(a), h(h), angle(angle) {
    const double beta = static_cast<double>(angle) - 3.14159265358979;
    cosBeta = static_cast<float>(std::cos(beta));
    sinBeta = static_cast<float>(std::sin(beta));
    // The radii are means of (h -+ w)^2 and (a -+ w)^2 weighed by the
    // direction; rounding of the angle and of the table moves the weights by
    // a few millionths, times at most (a / h)^2 + 1.
    quick = a > 0.0f && h > 0.0f && a <= 8.0f * h && h <= 8.0f * a && std::isfinite(a) && std::isfinite(h) &&
            std::isfinite(angle);
  }

  float a;
  float h;
  float angle;

  // Whether (dx, dy) lies in the band; the offset from the ellipse's outline
  // comes back in *diff when it does.
  bool Contains(float dx, float dy, float w, float* diff) const {
    const float r2 = dx * dx + dy * dy;
    if (OffTheRing(r2, w)) return false;
    if (quick) {
      const float outer = std::max(a, h) + w;
      // (c, s) of the direction, times the distance, which cancels.
      const float c = dy * cosBeta + dx * sinBeta;
      const float s = dy * sinBeta - dx * cosBeta;
      const float wa = (a * c) * (a * c);
      const float wh = (h * s) * (h * s);
      const float sum = wa + wh;
      if (sum > 0.0f && std::isfinite(sum)) {
        const float margin = 1e-3f * outer * outer;
        const float lo = wa * (h - w) * (h - w) + wh * (a - w) * (a - w);
        const float hi = wa * (h + w) * (h + w) + wh * (a + w) * (a + w);
        if (std::isfinite(hi)) {
          if ((r2 + margin) * sum < lo || (r2 - margin) * sum > hi) return false;
          if (diff == nullptr && (r2 - margin) * sum >= lo && (r2 + margin) * sum <= hi) return true;
        }
      }
    }
    return ContainsByAngle(dx, dy, w, diff);
  }

  // The same through the direction's angle, for every point.
  bool ContainsByAngle(float dx, float dy, float w, float* diff) const {
    if (OffTheRing(dx * dx + dy * dy, w)) return false;
    const float phi = std::atan2(-dx, dy) + angle - 3.14159265358979f;
    const SinCosPair sc = SinCosAt(phi);
    const float wa = (a * sc.cosine) * (a * sc.cosine);
    const float wh = (h * sc.sine) * (h * sc.sine);
    const float sum = wa + wh;
    if (sum <= 0.0f) return false;
    const float d2 = dx * dx + dy * dy;
    const float lo = (wa * (h - w) * (h - w) + wh * (a - w) * (a - w)) / sum;
    const float hi = (wa * (h + w) * (h + w) + wh * (a + w) * (a + w)) / sum;
    if (d2 < lo || d2 > hi) return false;
    if (diff != nullptr) *diff = std::sqrt(d2) - std::sqrt((wh * a * a + wa * h * h) / sum);
    return true;
  }

 private:
  // Outside the band of the larger half-axis or inside that of the smaller
  // one, no direction is needed.
  bool OffTheRing(float r2, float w) const {
    const float outer = std::max(a, h) + w;
    const float inner = std::min(a, h) - w;
    return r2 > outer * outer || (inner > 0.0f && r2 < inner * inner);
  }

  float cosBeta = 1.0f;
  float sinBeta = 0.0f;
  bool quick = false;
};

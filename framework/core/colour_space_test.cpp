#include "framework/core/colour_space.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Triple {
  float a, b, c;
};

constexpr float kTight = 1e-6f;

void ExpectTriple(Triple expected, float a, float b, float c, float tolerance) {
  EXPECT_NEAR(a, expected.a, tolerance);
  EXPECT_NEAR(b, expected.b, tolerance);
  EXPECT_NEAR(c, expected.c, tolerance);
}

}  // namespace

TEST(ColourSpace, RgbToHlsKnownColours) {
  struct Case {
    Triple rgb, hls;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 0.5f, 1}},                // red
      {{0, 1, 0}, {1.0f / 3, 0.5f, 1}},         // green
      {{0, 0, 1}, {2.0f / 3, 0.5f, 1}},         // blue
      {{1, 0, 1}, {5.0f / 6, 0.5f, 1}},         // magenta: negative hue wraps
      {{1, 1, 0}, {1.0f / 6, 0.5f, 1}},         // red and green tie: red decides
      {{0, 1, 1}, {0.5f, 0.5f, 1}},             // green and blue tie: green decides
      {{1, 0.5f, 0.5f}, {0, 0.75f, 1}},         // light: d / (2 - max - min)
      {{0.5f, 0.25f, 0.25f}, {0, 0.375f, 1.0f / 3}},  // dark: d / (max + min)
      {{0.3f, 0.3f, 0.3f}, {0, 0.3f, 0}},       // grey
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rgb.a << ' ' << c.rgb.b << ' ' << c.rgb.c);
    float h, l, s;
    RGBToHLS(c.rgb.a, c.rgb.b, c.rgb.c, &h, &l, &s);
    ExpectTriple(c.hls, h, l, s, kTight);
  }
}

TEST(ColourSpace, HlsToRgbKnownColoursAndHueWrap) {
  float r, g, b;
  HLSToRGB(1.0f / 3, 0.5f, 1, &r, &g, &b);
  ExpectTriple({0, 1, 0}, r, g, b, kTight);

  HLSToRGB(0.7f, 0.42f, 0, &r, &g, &b);  // no saturation: the grey of the lightness
  EXPECT_EQ(r, 0.42f);
  EXPECT_EQ(g, 0.42f);
  EXPECT_EQ(b, 0.42f);

  // A full turn is the same colour as none.
  float r0, g0, b0;
  HLSToRGB(0, 0.6f, 0.8f, &r0, &g0, &b0);
  HLSToRGB(1, 0.6f, 0.8f, &r, &g, &b);
  ExpectTriple({r0, g0, b0}, r, g, b, kTight);
  ExpectTriple({0.92f, 0.28f, 0.28f}, r0, g0, b0, 1e-6f);
}

TEST(ColourSpace, HlsRoundTripsOverTheRgbCube) {
  for (int ri = 0; ri <= 10; ++ri) {
    for (int gi = 0; gi <= 10; ++gi) {
      for (int bi = 0; bi <= 10; ++bi) {
        const float r = ri / 10.0f, g = gi / 10.0f, b = bi / 10.0f;
        float h, l, s, r2, g2, b2;
        RGBToHLS(r, g, b, &h, &l, &s);
        ASSERT_GE(h, 0.0f);
        ASSERT_LT(h, 1.0f);
        HLSToRGB(h, l, s, &r2, &g2, &b2);
        ASSERT_NEAR(r2, r, 1e-5f) << r << ' ' << g << ' ' << b;
        ASSERT_NEAR(g2, g, 1e-5f) << r << ' ' << g << ' ' << b;
        ASSERT_NEAR(b2, b, 1e-5f) << r << ' ' << g << ' ' << b;
      }
    }
  }
}

TEST(ColourSpace, HsvToRgbSectors) {
  struct Case {
    float h;
    Triple rgb;
  };
  // s 1 and v 1: p = 0, and q, t run through the sector.
  const Case cases[] = {
      {0, {1, 0, 0}},         {1, {1, 0, 0}},        // a full turn is red again
      {1.0f / 12, {1, 0.5f, 0}}, {0.25f, {0.5f, 1, 0}}, {0.5f, {0, 1, 1}},
      {0.625f, {0, 0.25f, 1}}, {0.75f, {0.5f, 0, 1}}, {11.0f / 12, {1, 0, 0.5f}},
      {-0.1f, {1, -0.6f, 0}},   // truncation toward zero keeps a small negative hue in sector 0
      {-0.25f, {1, 0, 1.5f}},   // below one sector it falls into the last one: (v, p, q)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    float r, g, b;
    HSVToRGB(c.h, 1, 1, &r, &g, &b);
    ExpectTriple(c.rgb, r, g, b, 1e-6f);
  }

  float r, g, b;
  HSVToRGB(0.3f, 0, 0.65f, &r, &g, &b);  // no saturation: the grey of the value
  ExpectTriple({0.65f, 0.65f, 0.65f}, r, g, b, 0);
  HSVToRGB(1.0f / 6, 0.5f, 0.8f, &r, &g, &b);  // p = 0.4, t = 0.8 at the start of sector 1
  ExpectTriple({0.8f, 0.8f, 0.4f}, r, g, b, 1e-6f);
}

TEST(ColourSpace, HsvToRgbSurvivesHuesFarOutOfRange) {
  for (float h : {1e20f, -1e20f, INFINITY, NAN}) {
    float r = -1, g = -1, b = -1;
    HSVToRGB(h, 0.5f, 0.5f, &r, &g, &b);
    EXPECT_EQ(r, 0.5f) << h;  // last sector: red is the value
  }
}

TEST(ColourSpace, CmykToRgbIsNotLimited) {
  float r, g, b;
  CMYKToRGB(0.25f, 0.5f, 0, 0.25f, &r, &g, &b);
  ExpectTriple({0.5f, 0.25f, 0.75f}, r, g, b, kTight);
  CMYKToRGB(0.8f, 0, 0, 0.5f, &r, &g, &b);
  EXPECT_NEAR(r, -0.3f, kTight);
}

TEST(ColourSpace, LabOfWhiteBlackAndPrimaries) {
  struct Case {
    Triple rgb, lab;  // lab in the program's scaling: L* / 100, a* / 500, b* / 200
  };
  const Case cases[] = {
      {{1, 1, 1}, {1, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{1, 0, 0}, {0.53241f, 80.092f / 500, 67.203f / 200}},
      {{0, 1, 0}, {0.87735f, -86.183f / 500, 83.179f / 200}},
      {{0, 0, 1}, {0.32297f, 79.188f / 500, -107.86f / 200}},
      {{0.5f, 0.5f, 0.5f}, {0.53389f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rgb.a << ' ' << c.rgb.b << ' ' << c.rgb.c);
    float l, a, b;
    RGBToLab(c.rgb.a, c.rgb.b, c.rgb.c, &l, &a, &b);
    ExpectTriple(c.lab, l, a, b, 2e-4f);
  }

  float r, g, b;
  LabToRGB(1, 0, 0, &r, &g, &b);
  ExpectTriple({1, 1, 1}, r, g, b, 2e-4f);
  EXPECT_LE(r, 1.0f);
  EXPECT_LE(g, 1.0f);
  EXPECT_LE(b, 1.0f);
}

TEST(ColourSpace, LabRoundTripsOverTheRgbCube) {
  for (int ri = 0; ri <= 8; ++ri) {
    for (int gi = 0; gi <= 8; ++gi) {
      for (int bi = 0; bi <= 8; ++bi) {
        const float r = ri / 8.0f, g = gi / 8.0f, b = bi / 8.0f;
        float l, a, lb, r2, g2, b2;
        RGBToLab(r, g, b, &l, &a, &lb);
        LabToRGB(l, a, lb, &r2, &g2, &b2);
        // The matrices carry four digits, so the round trip is close, not exact.
        ASSERT_NEAR(r2, r, 1e-3f) << r << ' ' << g << ' ' << b;
        ASSERT_NEAR(g2, g, 1e-3f) << r << ' ' << g << ' ' << b;
        ASSERT_NEAR(b2, b, 1e-3f) << r << ' ' << g << ' ' << b;
      }
    }
  }
}

TEST(ColourSpace, XyzOutOfGamutIsLimitedOnlyOnTheWayToRgb) {
  float r, g, b;
  XYZToRGB(XYZColour{0.1f, 0.8f, -0.2f}, &r, &g, &b);  // far beyond green
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(g, 1.0f);
  EXPECT_EQ(b, 0.0f);
  LabToRGB(0.5f, 0.3f, 0, &r, &g, &b);  // a* of 150: red over 1, green below 0
  EXPECT_EQ(r, 1.0f);
  EXPECT_EQ(g, 0.0f);

  const XYZColour bright = RGBToXYZ(2, 2, 2);
  EXPECT_GT(bright.y, 1.0f);
  const XYZColour negative = RGBToXYZ(-0.5f, 0, 0);  // the linear part of the curve
  EXPECT_NEAR(negative.x, 0.4124f * -0.5f / 12.92f, kTight);
}

TEST(ColourSpace, LabAndXyzMeetAtTheWhitePoint) {
  const XYZColour white = LabToXYZ(1, 0, 0);
  EXPECT_NEAR(white.x, 0.95047f, 1e-6f);
  EXPECT_NEAR(white.y, 1.0f, 1e-6f);
  EXPECT_NEAR(white.z, 1.08883f, 1e-6f);

  // Below the knee both directions use the linear segment and still invert.
  float l, a, b;
  XYZToLab(XYZColour{0.004f, 0.005f, 0.006f}, &l, &a, &b);
  EXPECT_NEAR(l, 1.16f * (7.787f * 0.005f + 0.13793103f) - 0.16f, kTight);
  const XYZColour back = LabToXYZ(l, a, b);
  ExpectTriple({0.004f, 0.005f, 0.006f}, back.x, back.y, back.z, 1e-6f);
}

#pragma once
// Conversions of one colour between RGB and the other colour models the program
// deals with. Every value is a single-precision float; the colour models:
//   RGB   red, green, blue, 0 to 1
//   HLS   hue 0 to 1 (one turn: red 0, green 1/3, blue 2/3), lightness, saturation 0 to 1
//   HSV   hue 0 to 1, saturation, value 0 to 1
//   CMYK  cyan, magenta, yellow, black, 0 to 1
//   Lab   CIE L* / 100, a* / 500, b* / 200, so that fx = fy + a and fz = fy - b
//   XYZ   CIE XYZ with white at Y = 1, D65 white point (X 0.95047, Z 1.08883)
// Only the conversions into RGB from XYZ (and so from Lab) limit their results
// to 0..1; the others pass out-of-range values through.

// CIE XYZ tristimulus values.
struct XYZColour {
  float x;
  float y;
  float z;
};

void CMYKToRGB(float c, float m, float y, float k, float* r, float* g, float* b);

void HLSToRGB(float h, float l, float s, float* r, float* g, float* b);
void RGBToHLS(float r, float g, float b, float* h, float* l, float* s);

void HSVToRGB(float h, float s, float v, float* r, float* g, float* b);

void LabToRGB(float lightness, float a, float b, float* red, float* green, float* blue);
void RGBToLab(float red, float green, float blue, float* lightness, float* a, float* b);

XYZColour LabToXYZ(float lightness, float a, float b);
void XYZToLab(XYZColour xyz, float* lightness, float* a, float* b);

XYZColour RGBToXYZ(float r, float g, float b);
void XYZToRGB(XYZColour xyz, float* r, float* g, float* b);

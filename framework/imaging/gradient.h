#pragma once
// CGradient: the framework's colour ramp. An ordered list of points, each an
// ARGB colour at a position from 0.0 to 1.0, turned into a table of 4,096
// entries that drawing code indexes directly. Every change only marks the table
// out of date; it is rebuilt on the next use.
//
// In grey mode each table entry holds the alpha in its top byte and a 16-bit
// grey level (0 to 65535) in its low half, bits 16 to 23 clear; otherwise the
// entries are ARGB colours.
//
// A ramp is stored in two forms:
//   resource data (ReadPoints)   point count, then per point colour, position
//   record (Read, Write)         'grad', version 1, grey mode, interpolation
//                                mode, point count, then per point position,
//                                colour
// all 32-bit, in the stream's byte order. Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class vCStream;
class ResourceFileIndex;

struct GradientPoint {
  uint32_t colour;  // ARGB
  float position;
};

class CGradient : public vCResourceObject {
 public:
  static constexpr uint32_t kTypeTag = 0x67726164;  // 'grad'
  static constexpr int32_t kRecordVersion = 1;
  static constexpr int32_t kTableSize = 4096;

  // Interpolation modes; any other value leaves the table alone between points.
  static constexpr int32_t kInterpolationSmooth = -1;
  static constexpr int32_t kInterpolationLinear = 0;
  static constexpr int32_t kInterpolationSpline = 1;

  // The first colour at 0.0 and the second at 1.0; linear, not grey; the
  // table is zeroed and out of date.
  CGradient(uint32_t first_colour, uint32_t second_colour);
  ~CGradient() override;
  CGradient(const CGradient&) = delete;
  CGradient& operator=(const CGradient&) = delete;

  uint32_t GetTypeTag() const { return kTypeTag; }

  // A new black-to-white ramp loaded from a resource file by name; null when
  // memory runs out or the load fails.
  static CGradient* NewByName(const vCString& name, vCStream* source, ResourceFileIndex* index);

  // Find the 'grad' resource of that name or id in the source (null, or the
  // main resource file itself: the main resource file with the application's
  // index) and read its points with ReadPoints. An index that knows the name
  // or id moves the source to that entry first; the walk of the resource file
  // then takes the first 'grad' entry from there. 6 when there is no source to
  // search, the walk's code (22: none) when it finds no entry.
  virtual ResultCode LoadByName(const vCString& name, vCStream* source, ResourceFileIndex* index);
  virtual ResultCode LoadById(int32_t id, vCStream* source, ResourceFileIndex* index);
  // The record. Read refuses another tag or version with 6 and a point count
  // that the rest of the stream cannot hold with 16; in both cases, and when a
  // read fails, the ramp stays as it was. Otherwise the points, the grey mode
  // and the interpolation mode are replaced as stored (in the stored order).
  virtual ResultCode Read(vCStream* stream);
  virtual ResultCode Write(vCStream* stream);
  // Resource data: the points are added one by one with AddPoint, so they
  // merge with those already there. Each failure is reported with the error
  // report (23 and a detail) and ends the read; points added before it stay.
  virtual ResultCode ReadPoints(vCStream* stream);

  // Position exactly 0.0 replaces the first point; 1.0 <= position < 2.0
  // replaces the last one. Any other position replaces the first point at
  // that position or is inserted before the first point beyond it. Answers
  // the point's index, or -1 when no point lies at or beyond the position (or
  // memory runs out) and nothing changed.
  int32_t AddPoint(uint32_t colour, float position);
  // Index clamped into the list; answers the colour stored.
  uint32_t SetPointColour(int32_t index, uint32_t colour);
  // Index clamped into the list; an empty list gives opaque black at 0.0.
  GradientPoint GetPoint(int32_t index) const;
  int32_t GetPointCount() const { return points_.count; }

  int32_t GetGreyMode() const { return grey_mode_; }
  void SetGreyMode(int32_t grey_mode);
  int32_t GetInterpolation() const { return interpolation_; }
  void SetInterpolation(int32_t mode);
  int32_t IsTableOutOfDate() const { return out_of_date_; }

  // The 4,096 entries (and a 4,097th that stays 0, so that a blend of two
  // neighbours may read one past the last), rebuilt first when out of date.
  const uint32_t* GetTable();
  // x is a table index times 256 plus a fraction; the two neighbouring
  // entries are blended by the fraction. Indexes outside the table are taken
  // at its nearest end.
  void LookupInterpolated(uint32_t& out, int32_t x);
  // The colour at y of a run of length entries: blended between entries for
  // runs longer than 2,047, else the entry y * 4096 / length. A length of 0 or
  // less gives the first entry.
  void ColourAt(uint32_t& out, int32_t y, int32_t length);
  // Rebuilds the table from the points and clears the out-of-date flag.
  void RenderTable();

 private:
  uint32_t PointValue(const GradientPoint& point) const;
  void Fill(int32_t start, int32_t count, uint32_t from, uint32_t to, uint32_t after);

  uint32_t table_[kTableSize + 1];
  vCArray<GradientPoint> points_;
  int32_t out_of_date_ = 1;
  int32_t grey_mode_ = 0;
  int32_t interpolation_ = kInterpolationLinear;
};

// The airbrush: its sizes and tilt, the spray's footprint, its soft rows in
// bands, the spatter droplets, its properties and its settings block.
#include "app/tools/painting/airbrush/airbrush.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_helpers.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/tools/base/dab_rendering.h"
#include "app/tools/base/settings_block.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/base/tool_property_rows.h"
#include "app/tools/painting/airbrush/spray_tables.h"
#include "framework/core/stream.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

constexpr float kTwoPi = 6.2831853071795864769f;
constexpr float kSpatterCutOff = 0.003921569f;  // 1/255
// sqrt(39999): the spray's radius in the falloff table's units.
const float kTableRadius = std::sqrt(39999.0f);

// The hardness's bias and gain of a falloff value: harder sprays keep their
// middle full and drop off steeply at the rim; fully hard, a step at half.
float Hardened(float y, float h) {
  // Written as a negated test so that a NaN hardness also returns the falloff unchanged.
  if (!(h > 0.0f)) return y;
  // The factor 0.495 keeps z under 0.5, so 1 / (0.5 - z) stays finite: at h = 1 it is 200.
  const float z = 0.495f * h;
  // The bias lifts the values: at h = 1 a y of 0.5 becomes about 0.995. The step at half therefore
  // falls at an incoming value of about 0.005, and a fully hard spray stays full almost to its
  // rim.
  y = y / ((1.0f / (z + 0.5f) - 2.0f) * (1.0f - y) + 1.0f);
  const float q = (1.0f - 2.0f * y) * (1.0f / (0.5f - z) - 2.0f);
  // The gain leaves 0, 0.5 and 1 where they are and steepens what lies between. In the second
  // branch q is 0 or less, so q - 1 cannot reach 0.
  y = y < 0.5f ? y / (q + 1.0f) : (q - y) / (q - 1.0f);
  if (h == 1.0f) y = y < 0.5f ? 0.0f : 1.0f;
  return y;
}

}  // namespace

CAirBrushNew::CAirBrushNew() { toolId = kToolAirbrushId; }

CAirBrushNew::~CAirBrushNew() { bandRecords.Free(); }

void CAirBrushNew::ResetDefaults() {
  fadeLength = 0.0f;
  forcedTilt = 0.0f;
  hardnessSetting = 0.0f;
  spatterSetting = 0.0f;
  CToolBase::ResetDefaults();
  // Set after the base class has reset its own state, so build-up ends switched on whatever that
  // call does; 0 means on.
  buildUpOff = 0;
}

// At first pen pressure drives only the strength and the wheel only the spatter. An amount of 0
// for pressure on strength does not mean a constant strength: StrokeContinue then takes the
// strength from BiasCurve.
ResultCode CAirBrushNew::InitModulationRows() {
  const ModulationEntry pressure[] = {{kPropertyPressure, 1.0f},
                                      {kPropertyToolSize, 0.0f},
                                      {kPropertyHardness, 0.0f},
                                      {kPropertyAirbrushSpatter, 0.0f}};
  const ModulationEntry wheel[] = {{kPropertyPressure, 0.0f},
                                   {kPropertyToolSize, 0.0f},
                                   {kPropertyHardness, 0.0f},
                                   {kPropertyAirbrushSpatter, 1.0f}};
  const ModulationEntry tilt[] = {{kPropertyAirbrushForcedTilt, 1.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 4);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 4);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationTilt, tilt, 1);
  return code;
}

// Starts from the stored settings each time, not from the last hardness and spatter, so the effect
// of pressure does not pile up from call to call.
void CAirBrushNew::ApplyPressureModulation() {
  const float p = currentState.point.pressure;
  hardness = PressureModulated(kPropertyHardness, hardnessSetting, p);
  spatter = PressureModulated(kPropertyAirbrushSpatter, spatterSetting, p);
  // Exactly 0 is what lets StrokeContinue leave out the droplet pass.
  if (spatter < kSpatterCutOff) spatter = 0.0f;
}

float CAirBrushNew::GetSizeInPixels(const StrokeSample* sample) {
  float f = 1.0f;
  if (fadeLength > 0.001f) {
    // The spray has faded out at a strokeLength of (fadeLength + 0.015) * size * 4000: with a
    // fadeLength of 0.5 and a size of 0.1 that is 206.
    const float c = std::clamp(strokeLength / ((fadeLength + 0.015f) * size * 4000.0f), 0.0f, 1.0f);
    f = 1.0f - c;
    // Without this return a faded spray would go on painting at GetMinSize. The radius of 0 makes
    // both SprayRows and SpatterDroplets return at once; lastSpraySize keeps its former value.
    if (f == 0.0f) return 0.0f;
  }
  f = PressureModulated(kPropertyToolSize, f, sample->pressure);
  const float pixels = GetMinSize() + (GetMaxSize() - GetMinSize()) * f * size;
  // Stored before the floor of 3 pixels is applied, because StrokeContinue makes up for the floor
  // by thinning the paint: 1.5 pixels are sprayed 3 wide at half the strength.
  lastSpraySize = pixels;
  return std::max(pixels, 3.0f);
}

// Blends between 1 + size / 16 for soft or spattered sprays and 1 for a hard one without spatter,
// whose edge would show wider steps. At 32 pixels that is 3 when soft, 2 at hardness 0.5 and 1
// when fully hard.
float CAirBrushNew::GetDabSpacing(float sizeInPixels) {
  const float x = 1.0f + sizeInPixels / 16.0f;
  const float k = (1.0f - spatter) * hardness;
  return x + k * (1.0f - x);
}

float CAirBrushNew::GetStylusDirection(float /*unused*/) { return SprayStylusDirection(this); }

float CAirBrushNew::GetSampleTilt(const StrokeSample* sample) {
  return ShapedSprayTilt(this, DivisibleTilt(sample->tilt), forcedTilt);
}

void CAirBrushNew::PrepareSprayTables() { PrepareAirbrushSprayTables(hardness, spatter, toolId); }

// ---- the stroke ----

ResultCode CAirBrushNew::StrokeBegin(CanvasOpRecord* target, Rect* rect) {
  UseTransitCoverage(target);
  return BeginSprayStroke(this, rect);
}

// The last sample is painted as one more ordinary step.
ResultCode CAirBrushNew::StrokeEnd(CanvasOpRecord* target, Rect* rect) { return StrokeContinue(target, rect); }

// Paints one dab at currentMidpoint. Pressure and tilt are the means of the previous and the
// current sample, in keeping with that place between them. A completed step returns kResultHandled
// even when it painted nothing.
ResultCode CAirBrushNew::StrokeContinue(CanvasOpRecord* target, Rect* rect) {
  // Cleared first, so a step that misses the canvas or fails reports an empty rectangle.
  if (rect != nullptr) *rect = Rect{};
  // Must come before the rows, which read the tables; hardness and spatter can change with
  // pressure from step to step.
  PrepareSprayTables();
  BeginSprayStep(this);

  const float p = std::max((currentState.point.pressure + previousState.point.pressure) / 2.0f, 0.0f);
  const float meanTilt = (DivisibleTilt(currentState.point.tilt) + DivisibleTilt(previousState.point.tilt)) / 2.0f;
  StrokeSample sized = currentState.point;
  sized.pressure = std::min(p, 1.0f);
  const float r = GetSizeInPixels(&sized) / 2.0f;
  if (currentState.point.corner != 0) bristleOrder = bristleOrder != 0 ? 0 : 1;
  const float theta = SprayAngle(this, meanTilt);
  const float s = std::sin(theta);
  const float c = std::cos(theta);

  // The strength: pressure through the gain row, or the pressure curve's
  // bias when the row's amount is 0.
  float h = 1.0f;
  // Three cases: 0 takes the curve, an amount above kNoModulation scales the pressure, and
  // anything else leaves h at 1. A negative amount works in reverse: -1 at a pressure of 0.25
  // gives 0.75.
  const float g = LookupModulation(kModulationPressure, kPropertyPressure);
  if (g == 0.0f) {
    const float l = BiasCurve();
    // The two pieces meet at l = 0.5, where both give 0.65; the ends are 0.05 and 1.
    h = l < 0.5f ? 1.2f * l + 0.05f : std::min(1.0f, 0.35f * (2.0f * l - 1.0f) + 0.65f);
  } else if (g > kNoModulation) {
    h = g * p;
    if (g < 0.0f) h += 1.0f;
  }
  // Squaring makes light pressure much fainter: h = 0.5 gives 16500. The cap is reached just
  // before full pressure, at an h of about 0.9965.
  float strength = std::min(66000.0f * h * h, 65535.0f);
  if (lastSpraySize < 3.0f) strength *= std::max(lastSpraySize, 0.0f) / 3.0f;

  const float t = ShapedSprayTilt(this, meanTilt, forcedTilt);
  Rect area = SprayFootprint(currentMidpoint, r, s, c, t);
  // The margin of 4 matches the 4 columns by which SprayRows widens a clone's dirty span; that
  // span is clamped to this rectangle.
  if (toolId == kToolCloneBrushId) area = Rect{area.left - 4, area.top - 4, area.right + 4, area.bottom + 4};
  area = ClipToCanvasBounds(canvas, target, area);

  if (SprayReachesArea(target, area)) {
    const SprayBandRecord step{
        .target = target, .rect = area, .radius = r, .sine = s, .cosine = c, .tilt = t, .strength = strength};
    const ResultCode code = SprayStepRows(this, &bandRecords, step, &SprayRowsItem);
    if (code != kResultSuccess) return code;
    if (spatter > 0.0f) SpatterDroplets(step);
    if (rect != nullptr) *rect = area;
  }
  EndSprayStep(this);
  return kResultHandled;
}

// The casts hold only while SprayStepRows is given a CAirBrushNew and an array of SprayBandRecord,
// as StrokeContinue does.
ResultCode CAirBrushNew::SprayRowsItem(void* tool, void* record) {
  static_cast<CAirBrushNew*>(tool)->SprayRows(*static_cast<SprayBandRecord*>(record));
  return kResultSuccess;
}

// Paints the rows from firstRow up to but not including endRow, both counted from the top of the
// step's rectangle. Each pixel's place in the tilted spray gives a falloff, which is biased toward
// one side, hardened, scaled by the strength and handed to Raise.
void CAirBrushNew::SprayRows(const SprayBandRecord& band) {
  // At full spatter the droplets are the only paint.
  if (spatter >= 1.0f || band.radius <= 0.0f) return;
  CPaintCellMap* map = band.target->cells->GetMap();
  const CImNav16* protection = SprayProtection(band.target);
  const Rect& rect = band.rect;
  // Scales pixels to table units, so one table serves every size: at a radius of 50, k is about 4
  // and a pixel at the rim lies about 200 units out.
  const float k = kTableRadius / band.radius;
  const float cx = currentMidpoint.x;
  const float cy = currentMidpoint.y;
  const float s = band.sine;
  const float c = band.cosine;
  const float t = band.tilt;
  const float t2 = t * t;
  const float floor = SprayFalloffFloor;
  const float h = hardness;
  const float strength = band.strength;
  const bool clone = toolId == kToolCloneBrushId;
  // A hard or small clone marks every cell it reaches, so that the copied
  // paint under it is drawn even where the coverage was already full.
  const bool marksReach = clone && (hardnessSetting > 0.9f || (size < 0.2f && hardnessSetting > 0.5f));

  SprayDirtyRows dirty(this, rect.top + band.firstRow, band.endRow - band.firstRow);
  for (int32_t row = band.firstRow; row < band.endRow; ++row) {
    const int32_t y = rect.top + row;
    SprayRowCells cells(map, protection, y);
    int32_t first = INT_MAX;
    int32_t last = -1;
    const float v = (cy - static_cast<float>(y)) * k;
    int32_t from = rect.left;
    int32_t to = rect.right;
    // Narrows the row to the columns worth visiting; the test of each pixel below uses the same
    // limit and has the last word.
    SprayRowReach(v, k, cx, s, c, t, 39999.5f, rect.left, rect.right, &from, &to);
    for (int32_t x = from; x < to; ++x) {
      const SprayPlace place = SprayPlaceOf((cx - static_cast<float>(x)) * k, v, s, c, t);
      // Values under 39999.5 round to 39999 at most, and the negated form also drops a NaN before
      // it can become an index.
      if (!(place.reach < 39999.5f)) continue;
      const int32_t i = RoundSmallToEven(place.reach);
      if (i > kSprayFalloffEntries - 1) continue;
      if (cells.Protected(x)) continue;
      // Comes after the protection test, so a protected cell is not marked, and before the
      // coverage tests, which could skip the cell.
      if (marksReach) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
      const float value = SprayFalloffTable[i] - floor;
      const float a = place.along / (2.0f * kTableRadius);
      // At t = 1, a round spray, b is 0.5 everywhere and favours no side. The smaller t is, the
      // more b follows a: with t = 0.5, an a of 0.25 gives 0.3125 and an a of -0.25 is clamped to
      // 0.
      const float b = std::clamp((0.5f - a) * t2 + a, 0.0f, 1.0f);
      const float cover = Hardened(SprayBias(value, b), h);
      const float scaled = cover * strength;
      if (!(scaled > 0.5f)) continue;
      if (cells.Raise(x, RoundSmallToEven(std::min(scaled, 65536.0f))) < 0) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
    // With nothing marked, last is still -1 and first INT_MAX.
    if (last < first) continue;
    if (clone) {
      first = std::max(first - 4, rect.left);
      last = std::min(last + 4, rect.right - 1);
    }
    dirty.Mark(y, first, last);
  }
}

// Scatters small rotated stamps over the spray's area. Each droplet gets a random place, is kept
// or dropped by the spatter profile, and is then drawn through the same Raise and protection
// checks as the soft rows.
void CAirBrushNew::SpatterDroplets(const SprayBandRecord& step) {
  const float r = step.radius;
  if (!(r > 0.0f)) return;
  CPaintCellMap* map = step.target->cells->GetMap();
  const CImNav16* protection = SprayProtection(step.target);
  const Rect canvasRect = ClipToCanvasBounds(canvas, step.target, Rect{0, 0, INT_MAX, INT_MAX});
  const Rect& rect = step.rect;
  const float l = std::max(r / 30.0f, 1.0f);
  // The droplet radius l is r / 30 but at least 1, so the count grows up to r = 30 and then stays
  // at about 900: r = 10 gives 100, r = 60 gives 3600 / 4 = 900.
  const int32_t count = SprayRound(r * r / (l * l));
  const float s = step.sine;
  const float c = step.cosine;
  const float t = step.tilt;
  const float strength = step.strength;
  const Vec2 centre = currentMidpoint;
  const int32_t side = SprayRound(l + 1.0f) - SprayRound(-l - 1.0f);
  SprayDirtyRows dirty(this, rect.top, rect.bottom - rect.top);

  for (int32_t n = 0; n < count; ++n) {
    CImage16& stamp = DropletStamps[std::clamp(SprayRound(random.NextFloat() * 7.0f), 0, kDropletStampCount - 1)];
    if (stamp.GetPixels() == nullptr) return;
    // The square root spreads the places evenly over the disc; a plain random radius would crowd
    // them at the centre. Scaling by r - l below keeps a whole droplet inside the rim.
    const float rho = std::sqrt(random.NextFloat());
    float sinPhi = 0.0f;
    float cosPhi = 0.0f;
    SinCosFromTable(random.NextFloat() * kTwoPi, &sinPhi, &cosPhi);
    const float dx = sinPhi * rho * (r - l);
    const float dy = cosPhi * rho * (r - l);
    const Vec2 at{centre.x + dx, centre.y + dy};

    // Fewer droplets toward the rim, and toward the side the pen leans from.
    const float k = 199.0f / r;
    const float along = -(dy * c + dx * s) * k;
    const float across = (dx * c - dy * s) * k;
    // The same lean as in SprayRows. At t = 1, b is 0.5, the factor in q's divisor becomes 0, and
    // q is simply the distance from the centre, 199 at the rim.
    const float b = std::max(t * t * (0.5f - along / 398.0f) + along / 398.0f, 0.0f);
    const float x = (along * along * t + across * across) / (199.0f * 199.0f);
    const float q = std::sqrt(199.0f * 199.0f * x / ((1.0f / (1.0f - b) - 2.0f) * (1.0f - x) + 1.0f));
    // The root of a negative value is NaN, which fails this test and drops the droplet.
    if (!(q >= 0.0f)) continue;
    const int32_t qi = std::min(SprayRound(q), kSpatterProfileEntries - 1);
    // The profile value is the chance of keeping the droplet: 0.3 keeps about three in ten.
    if (SpatterProfileTable[qi] < random.NextFloat()) continue;

    const int32_t left = SprayRound(at.x) - side / 2;
    const int32_t top = SprayRound(at.y) - side / 2;
    const Rect box{std::max(left, canvasRect.left), std::max(top, canvasRect.top),
                   std::min(left + side, canvasRect.right), std::min(top + side, canvasRect.bottom)};
    // A droplet cut by the canvas edge is still drawn, but one reaching outside the step's
    // rectangle is dropped whole, since the dirty rows and the area reported to the caller cover
    // only that rectangle.
    if (box.right <= box.left || box.bottom <= box.top || box.left < rect.left || box.top < rect.top ||
        box.right > rect.right || box.bottom > rect.bottom)
      continue;

    float sinPsi = 0.0f;
    float cosPsi = 0.0f;
    SinCosFromTable(random.NextFloat() * kTwoPi, &sinPsi, &cosPsi);
    // Half the stamp's width in 65536ths of a pixel: a stamp 33 wide gives 16 * 65536.
    const float m = (static_cast<float>(stamp.GetWidth()) - 1.0f) / 2.0f * 65536.0f;
    CImNav16 nav(&stamp);
    for (int32_t yy = box.top; yy < box.bottom; ++yy) {
      SprayRowCells cells(map, protection, yy);
      int32_t first = INT_MAX;
      int32_t last = -1;
      const float v = (static_cast<float>(yy) - at.y) / l;
      for (int32_t xx = box.left; xx < box.right; ++xx) {
        const float u = (static_cast<float>(xx) - at.x) / l;
        // u and v count in droplet radii. Staying inside the unit circle keeps the rotated
        // position within a square stamp at any angle.
        if (!(u * u + v * v < 1.0f)) continue;
        const int32_t sx = SprayRound(m + u * m * cosPsi - v * m * sinPsi);
        const int32_t sy = SprayRound(m + u * m * sinPsi + v * m * cosPsi);
        const uint32_t w = nav.Sample16(sx, sy);
        if (w == 0) continue;
        if (cells.Protected(xx)) continue;
        int32_t amount = 0;
        // A fully hard spray gets hard droplets too: the stamp is cut at half and the strength is
        // left out.
        if (hardness == 1.0f)
          amount = w >= 32768u ? 65536 : 0;
        else
          amount = SprayRound(strength / 65535.0f * static_cast<float>(w));
        amount = std::clamp(amount, 0, 65536);
        if (amount == 0 || cells.Raise(xx, amount) < 0) continue;
        first = std::min(first, xx);
        last = std::max(last, xx);
      }
      if (last >= first) dirty.Mark(yy, first, last);
    }
  }
}

// ---- properties ----

namespace {

// GetProperty and SetProperty share this table. Its hardness and spatter rows point to the stored
// settings, not to the values changed by pressure.
constexpr ToolFieldRow<CAirBrushNew> kAirbrushFields[] = {
    {kPropertyBlendOpacity, &CAirBrushNew::blendOpacity},
    {kPropertyAirbrushForcedTilt, &CAirBrushNew::forcedTilt},
    {kPropertyAirbrushFadeLength, &CAirBrushNew::fadeLength},
    {kPropertyHardness, &CAirBrushNew::hardnessSetting},
    {kPropertyAirbrushSpatter, &CAirBrushNew::spatterSetting},
};

using AirbrushField = SettingsFieldRow<CAirBrushNew>;
// Writing and reading share this one table, which keeps them in step; changing its rows changes
// the stored block for both.
constexpr AirbrushField kAirbrushSettings[] = {
    AirbrushField::Fraction(&CAirBrushNew::forcedTilt),
    AirbrushField::Fraction(&CAirBrushNew::fadeLength),
    AirbrushField::Switch(&CAirBrushNew::buildUpOff),
    AirbrushField::BlendMode(&CAirBrushNew::blendMode, kNewGroup),
    AirbrushField::Fraction(&CAirBrushNew::blendOpacity),
    AirbrushField::Fraction(&CAirBrushNew::hardnessSetting, kNewGroup),
    AirbrushField::Fraction(&CAirBrushNew::spatterSetting),
};

}  // namespace

ResultCode CAirBrushNew::ListProperties(ToolPropertyList* list) {
  static constexpr ToolPropertyRow kEntries[] = {
      {kPropertyBlendOpacity, kToolPropertySlider},        {kPropertySeparator, kToolPropertySeparator},
      {kPropertyPressure, kToolPropertySlider},            {kPropertySeparator, kToolPropertySeparator},
      {kPropertyAirbrushForcedTilt, kToolPropertySlider},  {kPropertyAirbrushFadeLength, kToolPropertySlider},
      {kPropertySeparator, kToolPropertySeparator},        {kPropertyHardness, kToolPropertySlider},
      {kPropertyAirbrushSpatter, kToolPropertySlider},     {kPropertySeparator, kToolPropertySeparator},
      {kPropertyAirbrushBuildUp, kToolPropertyToggle},     {kPropertyToolSize, kToolPropertySize},
  };
  return AddBlendModeAndProperties(list, kEntries);
}

ResultCode CAirBrushNew::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertyBlendMode:
      return SetBlendModeFromList(value);
    case kPropertyToolSize:
      return SetSize(value);
    case kPropertyAirbrushBuildUp:
      // The field holds the opposite of the property, and only exactly 1 switches build-up on:
      // 0.99 switches it off.
      buildUpOff = value == 1.0f ? 0 : 1;
      break;
    // The result is dropped, so an id the table does not hold still returns kResultSuccess.
    default:
      (void)SetToolField(this, kAirbrushFields, id, value);
      break;
  }
  return kResultSuccess;
}

float CAirBrushNew::GetProperty(uint32_t id) {
  if (id == kPropertyBlendMode) return GetBlendModeListIndex();
  if (id == kPropertyAirbrushBuildUp) return buildUpOff == 0 ? 1.0f : 0.0f;
  return GetToolField(this, kAirbrushFields, id);
}

// ---- the settings block ----

ResultCode CAirBrushNew::WriteToolSettings(vCStream* stream) {
  return WriteSettingsFields(stream, this, kAirbrushSettings);
}

// Restores the settings only; hardness and spatter follow from them at the next
// ApplyPressureModulation.
ResultCode CAirBrushNew::ReadToolSettings(vCStream* stream, int64_t length) {
  return ReadSettingsFields(stream, length, this, kAirbrushSettings);
}

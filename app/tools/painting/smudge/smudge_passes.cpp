// The smudge engine's dabs and their passes over the layer's cells: the smear
// with its travelling buffer, the blur through premultiplied channel pairs,
// and the scatter of stamped particles.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/canvas/canvas.h"
#include "app/canvas/soft_falloff_table.h"
#include "app/cells/paint_mixing.h"
#include "app/tools/base/cell_pass.h"
#include "app/tools/painting/smudge/smudge.h"
#include "framework/core/job_group.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/blur.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
// Passes over fewer rows than this (or fewer cells than bands pay for) are
// not split.
constexpr int32_t kLeastSplitRows = 12;
constexpr int32_t kLeastBandRows = 4;
constexpr int32_t kLeastScatterBandRows = 12;
// Particles smaller than this are moved on the main thread.
constexpr int32_t kLeastBandedParticle = 40;

// Nearest, ties to even; far-off positions stay far off.
int32_t RoundCell(double v) {
  // NaN fails this comparison too and comes out as the far negative position. The two limits keep
  // the conversion to a 32-bit integer from overflowing and leave room for the small offsets that
  // callers add afterwards.
  if (!(v > -1e9)) return -1000000000;
  if (v > 1e9) return 1000000000;
  return RoundToEven(v);
}

// The soft falloff at a squared normalised distance below 1.
float Falloff(float d2) {
  // The table is indexed by the squared distance, so callers need no square root: 0.25 gives
  // 2499.75, entry 2500. The clamp keeps a distance of exactly 1, which the softness formulas can
  // come close to, inside the table.
  const int32_t i = std::clamp(RoundCell(9999.0 * static_cast<double>(d2)), 0, kSoftFalloffEntries - 1);
  return SoftFalloffTable[i];
}

// Both words have to match. The unset colour has zero alpha, so alpha alone would not tell a
// buffer cell that holds nothing from one that picked up bare canvas, and the second of these does
// get laid down.
bool IsUnset(const CPaintCell& cell) {
  return cell.colour == kSmudgeUnsetColour && cell.GetSecondWord() == kSmudgeUnsetSecond;
}

CPaintCell UnsetCell() {
  CPaintCell cell{};
  cell.colour = kSmudgeUnsetColour;
  cell.SetSecondWord(kSmudgeUnsetSecond);
  return cell;
}

Rect Intersect(const Rect& a, const Rect& b) {
  Rect out{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (out.right < out.left) out.right = out.left;
  if (out.bottom < out.top) out.bottom = out.top;
  return out;
}

// Each dab calls this before its first pass, while the region's cells are still as the dab found
// them. Moved after a pass, it would see paint that the dab itself had changed.
void Snapshot(CCanvas* canvas, const Rect& rect) {
  if (canvas != nullptr && !rect.IsEmpty()) canvas->SnapshotRegion(rect);
}

// Adapts a member pass to the plain function with two untyped pointers that the job group runs.
// The cast is unchecked, so the queued pointer must point to the same Job type that the template
// was given.
template <typename Job, ResultCode (CSmudgeNew::*Pass)(const Job&)>
ResultCode PassItem(void* tool, void* job) {
  return (static_cast<CSmudgeNew*>(tool)->*Pass)(*static_cast<const Job*>(job));
}

// The pass over `rows` rows: in bands of BandLines rows on a job group of its
// own when threaded (waited for here), else at once over all of them.
// Threaded results are not collected: a band that fails leaves its rows.
template <typename Job, ResultCode (CSmudgeNew::*Pass)(const Job&)>
ResultCode RunRows(CSmudgeNew* tool, vCArray<Job>* jobs, const Job& whole, int32_t rows, int32_t least,
                   bool threaded) {
  // Run inline, the pass's own result goes back to the dab, which stops on a failure. The copy is
  // needed because `whole` is shared and carries no row range of its own.
  if (!threaded) {
    Job job = whole;
    job.firstRow = 0;
    job.rowCount = rows;
    return (tool->*Pass)(job);
  }
  const int32_t bands = BandJobCount();
  // The array is sized before a band's address is queued and must not be resized until the group
  // has finished, because the queued items point straight into it.
  if (jobs->SetCount(bands) != kResultSuccess) return kResultOutOfMemory;
  const int32_t perBand = BandLines(rows, bands, least);
  WorkJob group(0xFFFFFFFFu);
  // The loop ends when either the bands or the rows run out. With 30 rows, 4 bands and 12 rows per
  // band, bands start at 0, 12 and 24, the last has 6 rows and the fourth is unused. For full
  // cover, BandLines has to return at least rows / bands rounded up.
  for (int32_t k = 0; k < bands && k * perBand < rows; ++k) {
    Job& band = jobs->data[k];
    band = whole;
    band.firstRow = k * perBand;
    band.rowCount = std::min(perBand, rows - k * perBand);
    // A band that cannot be queued is painted here on the calling thread, so its rows are not
    // lost.
    if (group.Queue(PassItem<Job, Pass>, tool, &band) != kResultSuccess) (tool->*Pass)(band);
  }
  // The items read the jobs array and objects on the dab's stack, such as the uniformity record
  // and the particle, so nothing may return before they are done. The wait also makes sure that a
  // pick-up or gather is complete before the pass that relies on it starts.
  group.Wait();
  group.Close();
  return kResultSuccess;
}

// A 32-bit image's pixel at (x, y) of a heap image (rows without padding).
uint32_t* Pixel32(const CImage& image, int32_t x, int32_t y) {
  return reinterpret_cast<uint32_t*>(image.GetPixels()) + static_cast<intptr_t>(y) * image.GetWidth() + x;
}
uint16_t* Pixel16(const CImage16& image, int32_t x, int32_t y) {
  return reinterpret_cast<uint16_t*>(image.GetPixels()) + static_cast<intptr_t>(y) * image.GetWidth() + x;
}

// A 16-bit premultiplied channel: 8-bit channel times alpha, stretched to 16 bits.
uint32_t Premultiplied(uint32_t channel, uint32_t alpha) {
  // The largest product, 255 * 255 * 66050, still fits in 32 bits and gives 65534. At full alpha a
  // channel of 128 becomes 32895, whose high byte is 128 again, so opaque colours survive the
  // round trip exactly.
  return static_cast<uint32_t>((uint64_t{channel} * alpha * 66050u) >> 16);
}

// The first value a band saw of one quantity, and whether another followed.
struct Seen {
  // The noted channels are unsigned, so -1 cannot be a real value and can mean that nothing was
  // seen.
  int32_t first = -1;
  int32_t varies = 0;
  void Note(int32_t v) {
    if (first < 0)
      first = v;
    else if (v != first)
      varies = 1;
  }
  // Call with the tool's lock held, since bands share the targets. Two bands that are each uniform
  // can still differ: one that saw only 10 and one that saw only 20 set `varies` here. A band that
  // noted nothing leaves the result alone.
  void MergeInto(int32_t* value, int32_t* varies) const {
    if (first < 0) return;
    if (*value < 0)
      *value = first;
    else if (*value != first)
      *varies = 1;
    if (this->varies != 0) *varies = 1;
  }
};

}  // namespace

// ---- smear ----

ResultCode CSmudgeNew::SmearDab(CanvasOpRecord* target, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  const float length = segmentLength;
  // No distance to smear along (a resting pen, an end cap on the last point).
  if (!(length > 0.0f)) return kResultSuccess;
  StrokeSample here = currentState.point;
  // The size is never below 3, so the passes can divide by the radius. Size and mean pressure are
  // stored in the tool because the bands read them from there; both must be set before a pass
  // runs.
  dabSize_ = GetSizeInPixels(&here);
  meanPressure_ = inputs.MeanPressure();
  const float radius = dabSize_ / 2.0f;
  const Vec2 current = currentMidpoint;
  const Vec2 previous = previousMidpoint;
  const Vec2 step = SubtractVec2(current, previous);
  // The length test above keeps this from dividing by zero, and it turns away NaN as well.
  const Vec2 unit{step.x / length, step.y / length};
  const Rect bounds = CanvasBoundsOf(this, target);

  // The sub-steps run back to the previous point: what they change is
  // snapshotted and redrawn, not only the disc at the current point.
  // A sub-step writes up to a cell behind its disc.
  const Rect reach{RoundCell(std::min(current.x, previous.x) - radius) - 1,
                   RoundCell(std::min(current.y, previous.y) - radius) - 1,
                   RoundCell(std::max(current.x, previous.x) + radius) + 2,
                   RoundCell(std::max(current.y, previous.y) + radius) + 2};
  const Rect dab = Intersect(reach, bounds);
  if (rect != nullptr) *rect = dab;
  if (dab.IsEmpty()) return kResultSuccess;
  Snapshot(canvas, dab);

  // The sub-steps run from the far end towards the current point. A length of 3.4 gives n = 3,
  // with centres two thirds back, one third back and at the current point; the previous point
  // itself is not visited. A length of 0.3 would round to none, so one is forced.
  const int32_t n = std::max(RoundCell(length), 1);
  for (int32_t j = n - 1; j >= 0; --j) {
    const float back = static_cast<float>(j) / static_cast<float>(n);
    const Vec2 centre{current.x - step.x * back, current.y - step.y * back};
    // The buffer is addressed relative to this box, so carried paint keeps its place under the
    // disc while the box moves over the canvas. The unclipped box is used for that, or paint would
    // shift within the buffer at the canvas edge.
    const Rect box{RoundCell(centre.x - radius) - 1, RoundCell(centre.y - radius) - 1,
                   RoundCell(centre.x + radius) + 1, RoundCell(centre.y + radius) + 1};
    const int32_t width = box.right - box.left;
    const int32_t height = box.bottom - box.top;
    // A larger buffer is kept for a smaller box, as its rows are addressed by the buffer's own
    // width. One that is too small is replaced, and the paint it carried is dropped.
    if (smearBuffer.GetWidth() < width || smearBuffer.GetHeight() < height || smearBuffer.HasCells() == 0) {
      const ResultCode resized = smearBuffer.Resize(width, height);
      if (resized != kResultSuccess) return resized;
      smearBuffer.FillUnset(width, height);
    } else if (freshBuffer != 0) {
      smearBuffer.FillUnset(width, height);
    }
    // Cleared after the first sub-step, so that later sub-steps and dabs go on with the paint
    // already picked up.
    freshBuffer = 0;

    const Rect clipped = Intersect(box, bounds);
    // A sub-step wholly off the canvas moves nothing, but the buffer keeps its paint for a later
    // one that comes back on.
    if (clipped.IsEmpty()) continue;
    SmearBandJob job;
    job.target = target;
    job.box = clipped;
    job.bufferLeft = box.left;
    job.bufferTop = box.top;
    // The column shift is rounded once for the whole box, the row shift separately for each row.
    // With left at 100, a unit x of 0.6 gives 99.4 and so column 99, while 0.4 gives 99.6 and
    // stays at column 100.
    job.sourceLeft = RoundCell(clipped.left - unit.x);
    job.sourceUp = unit.y;
    job.centre = centre;
    job.radius = radius;
    const int32_t rows = clipped.bottom - clipped.top;
    const bool threaded =
        BandsPayFor(int64_t{rows} * (clipped.right - clipped.left)) && rows >= kLeastSplitRows;
    // Every band picks up before any lays down.
    ResultCode code =
        RunRows<SmearBandJob, &CSmudgeNew::SmearPickUp>(this, &smearJobs, job, rows, kLeastBandRows, threaded);
    if (code == kResultSuccess)
      code = RunRows<SmearBandJob, &CSmudgeNew::SmearLayDown>(this, &smearJobs, job, rows, kLeastBandRows, threaded);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// Mixes the canvas paint one step back into the buffer and leaves the canvas unchanged. Bands can
// share the buffer without a lock because each writes just its own buffer rows.
ResultCode CSmudgeNew::SmearPickUp(const SmearBandJob& job) {
  CLayerCellPass cells(this, job.target);
  if (cells.IsValid() == 0) return kResultSuccess;
  // The strength is what the buffer keeps of the paint it carries.
  const float toward = 1.0f - inputs.smear;
  for (int32_t j = job.firstRow; j < job.firstRow + job.rowCount; ++j) {
    const int32_t y = job.box.top + j;
    const int32_t sy = RoundCell(static_cast<double>(y) - job.sourceUp);
    // Shifting the pointer by the box's left edge lets the loop index it by canvas x. With a
    // buffer left of 95 and a clipped left of 100, buffer[100] is column 5 of the row.
    CPaintCell* buffer = smearBuffer.Row(y - job.bufferTop) - job.bufferLeft;
    for (int32_t x = job.box.left; x < job.box.right; ++x) {
      const int32_t sx = job.sourceLeft + (x - job.box.left);
      // Where the source is off the canvas or hidden, the buffer cell stays as it is: it keeps
      // older paint, or stays unset and is not laid down.
      if (cells.Contains(sx, sy) == 0 || cells.HidesFromReading(sx, sy) != 0) continue;
      const CPaintCell* cell = cells.Find(sx, sy);
      // Canvas without a cell counts as empty paint and not as nothing, so crossing bare canvas
      // thins the paint being carried.
      const CPaintCell from = cell != nullptr ? *cell : CPaintCell{};
      CPaintCell& carried = buffer[x];
      // The first pick-up is taken whole, since blending would mix the marker's values into the
      // paint. Later ones move the carried cell part of the way: a smear strength of 0.2 takes 0.8
      // of the canvas paint and keeps 0.2 of the old.
      if (IsUnset(carried))
        carried = from;
      else
        LerpColourRecord(&carried, from, toward);
    }
  }
  return kResultSuccess;
}

// Writes to the same cells one step back that SmearPickUp read, while the disc's weight is taken
// at (x, y). The paint is dragged because the buffer has moved on with the box by the next
// sub-step, so the same buffer cell then meets a cell further along.
ResultCode CSmudgeNew::SmearLayDown(const SmearBandJob& job) {
  CLayerCellPass cells(this, job.target);
  if (cells.IsValid() == 0) return kResultSuccess;
  // Larger dabs lay paint down more weakly. At full pressure this is about 47 / size: 0.31 at 150
  // px, and above 1 below 47 px, where the minimum further down caps the weight.
  const float k = meanPressure_ * 80.0f / dabSize_ * 150.0f / 255.0f;
  for (int32_t j = job.firstRow; j < job.firstRow + job.rowCount; ++j) {
    const int32_t y = job.box.top + j;
    const int32_t sy = RoundCell(static_cast<double>(y) - job.sourceUp);
    const CPaintCell* buffer = smearBuffer.Row(y - job.bufferTop) - job.bufferLeft;
    const float dy = (static_cast<float>(y) - job.centre.y) / job.radius;
    for (int32_t x = job.box.left; x < job.box.right; ++x) {
      const int32_t sx = job.sourceLeft + (x - job.box.left);
      if (cells.Contains(sx, sy) == 0) continue;
      const float dx = (static_cast<float>(x) - job.centre.x) / job.radius;
      const float d2 = dx * dx + dy * dy;
      if (!(d2 < 1.0f)) continue;
      const CPaintCell& carried = buffer[x];
      const float w = std::min(Falloff(d2) * k, 1.0f);
      // Tested before Make, so that a cell with nothing to receive is not created.
      if (!(w > 0.0f) || IsUnset(carried)) continue;
      CPaintCell* cell = cells.Make(sx, sy);
      if (cell == nullptr || cells.KeepsOut(sx, sy) != 0) continue;
      // The earlier value is copied before the blend overwrites the cell, because Wrote is handed
      // both.
      const CPaintCell old = *cell;
      LerpColourRecord(cell, carried, w);
      cells.Wrote(cell, old, sx, sy);
    }
  }
  return kResultSuccess;
}

// ---- blur ----

ResultCode CSmudgeNew::BlurDab(CanvasOpRecord* target, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  StrokeSample here = currentState.point;
  dabSize_ = GetSizeInPixels(&here);
  meanPressure_ = inputs.MeanPressure();
  const float half = dabSize_ / 2.0f;
  const Vec2 centre = currentMidpoint;
  // The images cover just this box, so paint beyond it has no part in the blur.
  const Rect box = Intersect(Rect{RoundCell(centre.x - half), RoundCell(centre.y - half), RoundCell(centre.x + half),
                                  RoundCell(centre.y + half)},
                             CanvasBoundsOf(this, target));
  if (rect != nullptr) *rect = box;
  if (box.IsEmpty()) return kResultSuccess;
  Snapshot(canvas, box);

  const int32_t width = box.right - box.left;
  const int32_t height = box.bottom - box.top;
  // The bands write through raw pixel pointers without checking them, so all four images must have
  // the box's size and memory before the gather starts.
  for (CImageBase* image : {static_cast<CImageBase*>(&blurA), static_cast<CImageBase*>(&blurB),
                            static_cast<CImageBase*>(&blurC), static_cast<CImageBase*>(&blurD)}) {
    const ResultCode resized = image->Resize(width, height);
    if (resized != kResultSuccess) return resized;
    if (image->GetPixels() == nullptr) return kResultOutOfMemory;
  }
  // The added 0.1 leaves some blur at strength 0. A 100 px dab at full pressure and strength 0.1
  // gets 100 / 20 * 0.2 = 1; a 10 px dab at half pressure works out at 0.05 and is raised to 0.25.
  const float radius = std::max(dabSize_ * meanPressure_ / 20.0f * (inputs.blur + 0.1f), 0.25f);

  BlurUniformity uniformity;
  BlurBandJob job;
  job.target = target;
  job.box = box;
  job.uniformity = &uniformity;
  const bool threaded =
      BandsPayFor(int64_t{width} * height) && width >= kLeastSplitRows && height >= kLeastSplitRows;
  ResultCode code =
      RunRows<BlurBandJob, &CSmudgeNew::BlurGather>(this, &blurJobs, job, height, kLeastBandRows, threaded);
  if (code != kResultSuccess) return code;
  // With no paint in the box there is nothing to spread, and stopping here also keeps the
  // write-back from making cells on bare canvas.
  if (uniformity.somePaint == 0) return kResultSuccess;

  // Halves that hold one value everywhere are left as they are.
  CImNav a(&blurA);
  CImNav b(&blurB);
  CImNav c(&blurC);
  CImNav16 d(&blurD);
  if (a.IsValid() == 0 || b.IsValid() == 0 || c.IsValid() == 0 || d.IsValid() == 0) return kResultOutOfMemory;
  // When the whole box is opaque, the alpha half is 65535 throughout and just the low half, red,
  // needs blurring. The last argument picks the half: 0 the low one, 1 the high one, matching how
  // BlurGather packs them.
  if (uniformity.notOpaque != 0)
    BlurNav32Both(&a, radius);
  else
    BlurNav32(&a, radius, 0);
  BlurNav32Both(&b, radius);
  if (uniformity.valueVaries != 0 && uniformity.flagVaries != 0)
    BlurNav32Both(&c, radius);
  else if (uniformity.valueVaries != 0)
    BlurNav32(&c, radius, 1);
  else if (uniformity.flagVaries != 0)
    BlurNav32(&c, radius, 0);
  if (uniformity.lastVaries != 0) BlurNav16(&d, radius);

  return RunRows<BlurBandJob, &CSmudgeNew::BlurWriteBack>(this, &blurJobs, job, height, kLeastBandRows, threaded);
}

// Fills the four images and finds out which channels vary. Findings are kept in locals and merged
// once at the end, so the bands take the lock once each and not for every cell.
ResultCode CSmudgeNew::BlurGather(const BlurBandJob& job) {
  CLayerCellPass cells(this, job.target);
  if (cells.IsValid() == 0) return kResultSuccess;
  int32_t notOpaque = 0;
  int32_t somePaint = 0;
  Seen value;
  Seen flag;
  Seen last;
  for (int32_t j = job.firstRow; j < job.firstRow + job.rowCount; ++j) {
    const int32_t y = job.box.top + j;
    uint32_t* a = Pixel32(blurA, 0, j);
    uint32_t* b = Pixel32(blurB, 0, j);
    uint32_t* c = Pixel32(blurC, 0, j);
    uint16_t* d = Pixel16(blurD, 0, j);
    for (int32_t x = job.box.left; x < job.box.right; ++x) {
      const int32_t i = x - job.box.left;
      const CPaintCell* cell = cells.Find(x, y);
      // A missing cell is written as zeros but not noted in the three records. Paint of one height
      // beside bare canvas therefore counts as uniform, and keeps its height instead of sinking
      // towards zero at the edge.
      if (cell == nullptr) {
        a[i] = b[i] = c[i] = 0;
        d[i] = 0;
        notOpaque = 1;
        continue;
      }
      const uint32_t alpha = cell->colour >> 24;
      if (alpha != 255) notOpaque = 1;
      if (alpha != 0) somePaint = 1;
      // Colour is multiplied by alpha so that clear cells add no colour of their own to their
      // neighbours. Alpha times 257 stretches 255 to exactly 65535.
      a[i] = (alpha * 257u) << 16 | Premultiplied((cell->colour >> 16) & 0xFFu, alpha);
      b[i] = Premultiplied((cell->colour >> 8) & 0xFFu, alpha) << 16 | Premultiplied(cell->colour & 0xFFu, alpha);
      // Height already has 16 bits. Gloss loses its lowest bit: 101 becomes 50 * 514 = 25700,
      // which BlurWriteBack reads back as 100.
      c[i] = uint32_t{cell->height} << 16 | (uint32_t{cell->gloss} >> 1) * 514u;
      d[i] = static_cast<uint16_t>(cell->metal * 257u);
      value.Note(cell->height);
      flag.Note(cell->gloss);
      last.Note(cell->metal);
    }
  }
  plat::SrwLockGuard guard(lock);
  BlurUniformity& u = *job.uniformity;
  value.MergeInto(&u.value, &u.valueVaries);
  flag.MergeInto(&u.flag, &u.flagVaries);
  last.MergeInto(&u.last, &u.lastVaries);
  if (notOpaque != 0) u.notOpaque = 1;
  if (somePaint != 0) u.somePaint = 1;
  return kResultSuccess;
}

// Blends each cell under the disc towards its blurred value. It needs the finished images and the
// merged uniformity record, so it can start only after all gather bands and the blurs are done.
ResultCode CSmudgeNew::BlurWriteBack(const BlurBandJob& job) {
  CLayerCellPass cells(this, job.target);
  if (cells.IsValid() == 0) return kResultSuccess;
  const BlurUniformity& u = *job.uniformity;
  const float half = dabSize_ / 2.0f;
  const Vec2 centre = currentMidpoint;
  for (int32_t j = job.firstRow; j < job.firstRow + job.rowCount; ++j) {
    const int32_t y = job.box.top + j;
    const float dy = (static_cast<float>(y) - centre.y) / half;
    for (int32_t x = job.box.left; x < job.box.right; ++x) {
      const float dx = (static_cast<float>(x) - centre.x) / half;
      const float d2 = dx * dx + dy * dy;
      if (!(d2 < 1.0f)) continue;
      // Make is used and not Find because the blur can carry paint out to places that had no cell.
      CPaintCell* cell = cells.Make(x, y);
      if (cell == nullptr || cells.KeepsOut(x, y) != 0) continue;
      const float w = Falloff(d2);
      const int32_t i = x - job.box.left;
      const uint32_t a = *Pixel32(blurA, i, j);
      const uint32_t a16 = a >> 16;
      const CPaintCell old = *cell;
      // Guards the divisions below, and keeps colour from being read where no alpha is left.
      if (a16 != 0) {
        const uint32_t b = *Pixel32(blurB, i, j);
        const uint32_t c = *Pixel32(blurC, i, j);
        uint32_t red, green, blue;
        // Dividing by alpha undoes the multiplication: a red half of 16448 under an alpha of 32896
        // gives 128. A channel equal to its alpha would give 256, hence the cap at 255. In an
        // opaque box the high byte is already the answer.
        if (u.notOpaque != 0) {
          red = std::min((a & 0xFFFFu) * 256u / a16, 255u);
          green = std::min((b >> 16) * 256u / a16, 255u);
          blue = std::min((b & 0xFFFFu) * 256u / a16, 255u);
        } else {
          red = (a & 0xFFFFu) >> 8;
          green = b >> 24;
          blue = (b & 0xFFFFu) >> 8;
        }
        CPaintCell blurred{};
        blurred.colour = (a16 >> 8) << 24 | red << 16 | green << 8 | blue;
        // A uniform channel was not blurred, so its value comes from the record. That cannot still
        // be -1 here, because the dab goes on only if a painted cell was found, and such a cell
        // was noted.
        blurred.height = static_cast<uint16_t>(u.valueVaries != 0 ? c >> 16 : static_cast<uint32_t>(u.value));
        blurred.gloss = static_cast<uint8_t>(u.flagVaries != 0 ? ((c & 0xFFFFu) >> 8) & 0xFEu
                                                               : static_cast<uint32_t>(u.flag));
        blurred.metal = static_cast<uint8_t>(u.lastVaries != 0 ? *Pixel16(blurD, i, j) >> 8
                                                               : static_cast<uint32_t>(u.last));
        LerpColourRecord(cell, blurred, w);
      } else if ((cell->colour >> 24) != 0) {
        // The blurred alpha is zero but the cell still has paint, so it fades towards empty by the
        // disc's weight.
        LerpColourRecord(cell, CPaintCell{}, w);
      } else {
        continue;
      }
      cells.Wrote(cell, old, x, y);
    }
  }
  return kResultSuccess;
}

// ---- scatter ----

ResultCode CSmudgeNew::BuildScatterStamp() {
  const float g = inputs.particleShape;
  const float h = inputs.particleSoftness;
  // The stamp depends on these two settings alone, so dabs that share them reuse it. Position,
  // size and rotation are applied when ScatterLayDown samples it.
  if (stampShape == g && stampSoftness == h && stamp.GetWidth() == kScatterStampSide &&
      stamp.GetHeight() == kScatterStampSide && stamp.GetPixels() != nullptr)
    return kResultSuccess;
  stampShape = g;
  stampSoftness = h;
  const ResultCode resized = stamp.Resize(kScatterStampSide, kScatterStampSide);
  if (resized != kResultSuccess) return resized;
  if (stamp.GetPixels() == nullptr) return kResultOutOfMemory;
  constexpr float kThird = kPi / 3.0f;
  constexpr float kSector = 2.0f * kPi / 3.0f;
  for (int32_t i = 0; i < kScatterStampSide; ++i) {
    // Maps pixels 0..49 to -1..1, with the centre between pixels 24 and 25. ScatterLayDown's 24.5
    // offsets and scale are the inverse of this and must change together with the side.
    const float v = 2.0f * static_cast<float>(i) / 49.0f - 1.0f;
    for (int32_t j = 0; j < kScatterStampSide; ++j) {
      const float u = 2.0f * static_cast<float>(j) / 49.0f - 1.0f;
      float e = u * u + v * v;
      uint16_t value = 0;
      if (e < 1.0f) {
        bool inside = true;
        if (g != 0.0f) {
          // The radius toward this pixel's angle: a triangle at 0.5 (the
          // distance to its side over its inradius), a star of three points
          // at 1, rounder shapes between.
          float m = std::fmod(std::atan2(v, u), kSector);
          // The remainder keeps the sign of the angle, so negative ones are moved up a sector: -30
          // degrees becomes 90, and `o` is then -30.
          if (m < 0.0f) m += kSector;
          const float o = kThird - m;  // -60..60 degrees from a corner's bisector
          const float cs = SinCosAt(o).cosine;
          // This is 0.5 in the middle of a side, where o is 0, and 1 at the corners, where o is 60
          // degrees either way, so the triangle just touches the unit circle.
          const float side = 0.5f / cs;
          float z = 0.0f;
          if (g <= 0.5f) {
            // Goes from the circle to the triangle: at g = 0.25 the middle of a side lies at 0.75.
            // At g = 0.5 both branches give `side`, so the shape does not jump.
            z = (side - 1.0f) * 2.0f * g + 1.0f;
          } else {
            // Symmetric about the bisector, so the star's points match.
            const float dd = (std::fabs(o) / kThird + 0.2f) / 1.2f;
            z = (g - 0.5f) * 2.0f * (dd * dd - side) + side;
          }
          // Rescales the squared distance so that the outline falls at 1 in every direction. z
          // stays above zero: its least value, between the star's points, is (0.2 / 1.2) squared,
          // about 0.028.
          e /= z * z;
          inside = e < 1.0f;
        }
        if (inside) {
          // With h = 0.5, e = 0.75 is halfway through the fade and gives 0.5. With h = 0 every e
          // inside the shape takes the first branch, so there is no division by zero.
          const float soft = e <= 1.0f - h ? 0.0f : (e - (1.0f - h)) / h;
          value = static_cast<uint16_t>(std::clamp(RoundCell(65535.0 * Falloff(soft)), 0, 65535));
        }
      }
      *Pixel16(stamp, j, i) = value;
    }
  }
  return kResultSuccess;
}

ResultCode CSmudgeNew::ScatterDab(CanvasOpRecord* target, Rect* rect) {
  if (rect != nullptr) *rect = Rect{};
  StrokeSample here = currentState.point;
  dabSize_ = GetSizeInPixels(&here);
  meanPressure_ = inputs.MeanPressure();
  const float s = dabSize_;
  const float radius = s / 2.0f;
  const Vec2 centre = currentMidpoint;
  const Rect bounds = CanvasBoundsOf(this, target);
  const Rect dab = Intersect(Rect{RoundCell(centre.x - radius - 1.0f), RoundCell(centre.y - radius - 1.0f),
                                  RoundCell(centre.x + radius + 1.0f), RoundCell(centre.y + radius + 1.0f)},
                             bounds);
  if (rect != nullptr) *rect = dab;
  if (dab.IsEmpty()) return kResultHandled;

  // A 60 px dab with particle size 0.5 gets a radius of 10 + 1.5 = 11.5. The count below is then
  // 900 / 132.25, rounded to 7 for a disc, and 20 for a star, which triples the number before
  // rounding.
  const float o = std::max(inputs.particleSize * s / 3.0f + s / 40.0f, 2.0f);
  const int32_t count =
      RoundCell((2.0f * inputs.particleShape + 1.0f) * (radius * radius) / (o * o));
  const int32_t side = RoundCell(2.0f * o + 2.0f);
  const bool threaded = BandsPayFor(int64_t{side} * side) && WorkerCount > 2 &&
                        RoundCell(2.0f * o + 3.0f) >= kLeastBandedParticle;

  Snapshot(canvas, dab);
  const ResultCode built = BuildScatterStamp();
  if (built != kResultSuccess) return built;
  if (particleCells.GetWidth() != side || particleCells.GetHeight() != side || particleCells.HasCells() == 0) {
    const ResultCode resized = particleCells.Resize(side, side);
    if (resized != kResultSuccess) return resized;
  }
  particleRadius_ = o;

  for (int32_t k = 0; k < count; ++k) {
    // Drawn here, in the particles' order, whatever runs the cells: the same
    // stroke scatters the same way inline and at any worker count.
    const float r1 = random.NextFloat() * (radius - o);
    // All five numbers are drawn before a particle can be skipped, so a skipped one does not shift
    // the draws of those after it. Keeping centres within radius - o lets a particle of 11.5 in a
    // dab of radius 30 reach the rim but not cross it.
    const float a1 = random.NextFloat() * kTwoPi;
    const float r2 = random.NextFloat() * (radius - o);
    const float a2 = random.NextFloat() * kTwoPi;
    const float a3 = random.NextFloat() * kTwoPi;
    const SinCosPair first = SinCosAt(a1);
    const SinCosPair second = SinCosAt(a2);
    ScatterParticle particle;
    particle.source = Vec2{centre.x + r1 * first.sine, centre.y + r1 * first.cosine};
    const Vec2 toward{centre.x + r2 * second.sine, centre.y + r2 * second.cosine};
    // The particle travels at least a fifth of the way to its target: a move fraction of 0 gives
    // 0.2, 0.5 gives 0.6 and 1 the full distance.
    const float moved = 0.2f + 0.8f * inputs.moveFraction;
    particle.destination = Vec2{particle.source.x + (toward.x - particle.source.x) * moved,
                                particle.source.y + (toward.y - particle.source.y) * moved};
    particle.rotation = a3;
    // A particle that would move less than two cells on both axes is dropped.
    if (std::fabs(particle.destination.x - particle.source.x) < 2.0f &&
        std::fabs(particle.destination.y - particle.source.y) < 2.0f)
      continue;
    Rect from{RoundCell(particle.source.x - o - 1.0f), RoundCell(particle.source.y - o - 1.0f), 0, 0};
    Rect to{RoundCell(particle.destination.x - o - 1.0f), RoundCell(particle.destination.y - o - 1.0f), 0, 0};
    from.right = from.left + side;
    from.bottom = from.top + side;
    to.right = to.left + side;
    to.bottom = to.top + side;
    // Both boxes lose the same amount on each side, so that cell (i, j) of
    // one still moves to cell (i, j) of the other.
    const int32_t cutLeft = std::max({bounds.left - from.left, bounds.left - to.left, 0});
    // If the source box starts 3 rows above the canvas and the destination box 5 rows below its
    // top, both lose 3 rows, and they start at rows 0 and 8.
    const int32_t cutTop = std::max({bounds.top - from.top, bounds.top - to.top, 0});
    const int32_t cutRight = std::max({from.right - bounds.right, to.right - bounds.right, 0});
    const int32_t cutBottom = std::max({from.bottom - bounds.bottom, to.bottom - bounds.bottom, 0});
    from = Rect{from.left + cutLeft, from.top + cutTop, from.right - cutRight, from.bottom - cutBottom};
    to = Rect{to.left + cutLeft, to.top + cutTop, to.right - cutRight, to.bottom - cutBottom};
    if (from.right <= from.left || from.bottom <= from.top) continue;
    particle.from = from;
    particle.to = to;

    ScatterBandJob job;
    job.target = target;
    // The particle lives in this loop iteration; the pointer stays good because RunRows waits for
    // its bands.
    job.particle = &particle;
    const int32_t rows = from.bottom - from.top;
    // The particle's cells are all copied aside before any is laid down, so
    // a particle that overlaps its own source reads nothing it wrote.
    ResultCode code = RunRows<ScatterBandJob, &CSmudgeNew::ScatterPickUp>(this, &scatterJobs, job, rows,
                                                                         kLeastScatterBandRows, threaded);
    if (code == kResultSuccess)
      code = RunRows<ScatterBandJob, &CSmudgeNew::ScatterLayDown>(this, &scatterJobs, job, rows,
                                                                 kLeastScatterBandRows, threaded);
    if (code != kResultSuccess) return code;
  }
  return kResultHandled;
}

ResultCode CSmudgeNew::ScatterPickUp(const ScatterBandJob& job) {
  CLayerCellPass cells(this, job.target);
  if (cells.IsValid() == 0) return kResultSuccess;
  const ScatterParticle& p = *job.particle;
  const Vec2 centre = currentMidpoint;
  const float radius = dabSize_ / 2.0f;
  const float o = particleRadius_;
  const CPaintCell unset = UnsetCell();
  for (int32_t j = job.firstRow; j < job.firstRow + job.rowCount; ++j) {
    const int32_t y = p.from.top + j;
    CPaintCell* copy = particleCells.Row(j);
    const float py = (static_cast<float>(y) - p.source.y) / o;
    const float ey = (static_cast<float>(y) - centre.y) / radius;
    for (int32_t x = p.from.left; x < p.from.right; ++x) {
      const int32_t i = x - p.from.left;
      const float px = (static_cast<float>(x) - p.source.x) / o;
      const float ex = (static_cast<float>(x) - centre.x) / radius;
      // Cells outside the particle or the dab are marked unset, not empty, so that ScatterLayDown
      // skips them. Writing the marker also clears what the previous particle left in the shared
      // copy.
      if (!(px * px + py * py < 1.0f) || !(ex * ex + ey * ey < 1.0f)) {
        copy[i] = unset;
        continue;
      }
      // Hidden and missing cells are copied as empty paint, and unlike unset ones they do take
      // part in the lay-down.
      const CPaintCell* cell = cells.HidesFromReading(x, y) != 0 ? nullptr : cells.Find(x, y);
      copy[i] = cell != nullptr ? *cell : CPaintCell{};
    }
  }
  return kResultSuccess;
}

ResultCode CSmudgeNew::ScatterLayDown(const ScatterBandJob& job) {
  CLayerCellPass cells(this, job.target);
  if (cells.IsValid() == 0) return kResultSuccess;
  CImNav16 shape(&stamp);
  if (shape.IsValid() == 0) return kResultOutOfMemory;
  const ScatterParticle& p = *job.particle;
  const Vec2 centre = currentMidpoint;
  const float radius = dabSize_ / 2.0f;
  const float o = particleRadius_;
  const float softness = inputs.edgeSoftness;
  // A full stamp value of 65535 at full pressure gives a weight of about 0.31, and at half
  // pressure about 0.08, as pressure counts squared.
  const float strength = meanPressure_ * meanPressure_ / 209715.2f;
  const SinCosPair turn = SinCosAt(p.rotation);
  for (int32_t j = job.firstRow; j < job.firstRow + job.rowCount; ++j) {
    const int32_t y = p.to.top + j;
    const CPaintCell* copy = particleCells.Row(j);
    const float py = (static_cast<float>(y) - p.destination.y) / o;
    const float ey = (static_cast<float>(y) - centre.y) / radius;
    for (int32_t x = p.to.left; x < p.to.right; ++x) {
      const int32_t i = x - p.to.left;
      const CPaintCell& carried = copy[i];
      if (IsUnset(carried)) continue;
      const float px = (static_cast<float>(x) - p.destination.x) / o;
      const float ex = (static_cast<float>(x) - centre.x) / radius;
      const float e2 = ex * ex + ey * ey;
      // The pick-up tested the source position; the destination has its own fractional centre and
      // its own place in the dab, so both circles are tested again here.
      if (!(px * px + py * py < 1.0f) || !(e2 < 1.0f)) continue;
      // Turns the offset by the particle's rotation and maps -1..1 onto stamp pixels 0..49. The
      // circle test above keeps the turned point within the stamp.
      const float sx = 24.5f + 24.5f * (px * turn.cosine - py * turn.sine);
      const float sy = 24.5f + 24.5f * (px * turn.sine + py * turn.cosine);
      // Sample16 is given positions in 16.16 fixed point, so the centre 24.5 is passed as 1605632.
      const uint32_t t = shape.Sample16(RoundCell(sx * 65536.0), RoundCell(sy * 65536.0));
      if (t == 0) continue;
      // With softness 0.5 paint is at full strength up to a squared distance of 0.5 and halfway
      // through the fade at 0.75. Softness 0 takes the first branch for each cell inside the dab,
      // which avoids dividing by zero.
      const float rim = e2 <= 1.0f - softness ? 0.0f : (e2 - (1.0f - softness)) / softness;
      const float w = std::min(static_cast<float>(t) * strength * Falloff(rim), 1.0f);
      if (!(w > 0.0f)) continue;
      CPaintCell* cell = cells.Make(x, y);
      if (cell == nullptr || cells.KeepsOut(x, y) != 0) continue;
      const CPaintCell old = *cell;
      BlendCellsByThickness(cell, carried, w);
      cells.Wrote(cell, old, x, y);
    }
  }
  return kResultSuccess;
}

/*
 * Repeats the strokes painted on one canvas around a centre point: each further stroke is painted
 * by a copy of the current tool, which receives the pen samples rotated or mirrored. Settings come
 * in through messages, a stored record, a script line or a drag of the axes, and a change that
 * affects the stroke count rebuilds the copies while symmetry is active. Code that moves the axis
 * lines calls UpdateControl before and after the change, so that both the old and the new lines
 * are repainted. The drag state and the host pointer are shared by the whole program.
 */
#include "app/document/paint_symmetry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_services.h"
#include "framework/core/float_math.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/raster.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"

// Indexed by the type value, so the order has to follow the type numbers 0 to 4 that ClampType
// lets through.
const char16_t* const kSymmetryTypeNames[5] = {u"MirrorH", u"MirrorV", u"MirrorHV", u"Rotate", u"Mirror"};

namespace {

// Write and Read both depend on these values. Read steps over a tag it doesn't know, so a changed
// value makes existing records lose that setting without an error.
enum : uint32_t {
  kTagActive = 0xFF004301,
  kTagType = 0xFF004302,
  kTagSegments = 0xFF004303,
  kTagRotation = 0xFF004304,
  kTagCentre = 0xFF004305,
  kTagAxisDragging = 0xFF004306,
  kTagControlsShown = 0xFF004307,
};

// Most of these are handled in HandleMessage. kMsgCentreInView is sent from UpdateControl, and
// kMsgActive goes both ways, since Read sends it after loading an active record.
enum : uint32_t {
  kMsgWindowCreated = 0xFF000001u,
  kMsgReset = 0xFF000002u,
  kMsgStrokeEnded = 0xFF000011u,
  kMsgToolEnabled = 0xFF000012u,
  kMsgToolChanged = 0xFF000013u,
  kMsgSecondParameter = 0xFF000029u,
  kMsgToolSelected = 0xFF000039u,
  kMsgNoTool = 0xFF00003Au,
  kMsgToolSettingsChanged = 0xFF00110Du,
  kMsgActive = 0xFF00117Eu,
  kMsgType = 0xFF00117Fu,
  kMsgSegments = 0xFF001180u,
  kMsgRotation = 0xFF001181u,
  kMsgCentre = 0xFF001182u,
  kMsgAxisDragging = 0xFF001183u,
  kMsgControlsShown = 0xFF001184u,
  kMsgCentreInView = 0xFF001185u,
  kMsgDocumentToFront = 0xFF00120Au,
};

// One clamp wherever segments come from (messages, files, undo, scripts):
// beyond 100 a stroke would paint more copies than anyone can tell apart,
// and an unchecked count from a file or script builds that many tools.
constexpr int32_t kMinSegments = 2;
// Also sizes the line arrays, which hold kMaxSegments + 1 entries: one for each stroke and one for
// the short cross line that AxisLines adds for two strokes.
constexpr int32_t kMaxSegments = 100;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kAxisLength = 100000.0f;
constexpr float kTickHalfLength = 31.0f;
// Half the side of the square around the centre that counts as a hit. The comparison is strict, so
// an offset of 11 hits and 12 misses.
constexpr int32_t kCentreHitHalf = 12;
// A squared distance, which saves a square root: the cursor has to be closer than 6 to an axis.
constexpr float kAxisHitSquared = 36.0f;

// GetSymmetryHost falls back to this object while no host is set, so its callers can use the
// result without a null check.
class AbsentSymmetryHost final : public CSymmetryHost {};
AbsentSymmetryHost g_absentHost;
// Borrowed, not owned: nothing here deletes the host, so whoever sets it must keep it alive or set
// null first.
CSymmetryHost* g_host = nullptr;

// One drag at a time, program-wide.
struct DragState {
  // The HitTest result while a drag runs, and 0 otherwise.
  int32_t kind = 0;
  Vec2 startCentre;
  // In turns, unlike startAngle, which is in radians. DragMove converts when it combines the two.
  float startRotation = 0.0f;
  float startAngle = 0.0f;
  Point last;
  // Set at the first real movement, so a whole drag makes one undo step and a press without
  // movement makes none.
  int32_t undoRecorded = 0;
};
DragState g_drag;

int32_t ClampSegments(int32_t value) {
  if (value < kMinSegments) return kMinSegments;
  return value > kMaxSegments ? kMaxSegments : value;
}

int32_t ClampType(int32_t value) { return value < 0 ? 0 : (value > 4 ? 4 : value); }

float ClampUnit(float value) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also ends up
  // as 0.
  if (!(value >= 0.0f)) return 0.0f;
  return value > 1.0f ? 1.0f : value;
}

float WrapRadians(float value) {
  float r = std::fmod(value, kTwoPi);
  // fmod keeps the sign of its input, so -1 stays -1 and needs a full circle added, giving about
  // 5.28.
  if (r < 0.0f) r += kTwoPi;
  return r;
}

// The angle is in turns, not radians: 0.25 takes a point at offset (1, 0) from o to offset (0, 1).
Vec2 RotateAbout(Vec2 p, float turns, Vec2 o) {
  const float c = std::cos(kTwoPi * turns);
  const float s = std::sin(kTwoPi * turns);
  const float dx = p.x - o.x;
  const float dy = p.y - o.y;
  return Vec2{dx * c - dy * s + o.x, dx * s + dy * c + o.y};
}

// Only the address is packed, so the record must stay alive until the message or command that
// carries it has returned.
template <typename T>
int64_t Param(T* record) {
  return ParamFromPointer(record);
}

}  // namespace

CSymmetryHost* GetSymmetryHost() { return g_host != nullptr ? g_host : &g_absentHost; }
void SetSymmetryHost(CSymmetryHost* host) { g_host = host; }

// Reset also sends the hide command, so creating a manager already calls the host.
CPaintSymmetryManager::CPaintSymmetryManager() { Reset(); }

CPaintSymmetryManager::~CPaintSymmetryManager() {
  // The control outlives the manager and may by now draw for another one. The handlers are removed
  // only while they still point here, otherwise the other manager would lose its lines.
  if (control_ != nullptr &&
      control_->GetHandlerFunction(kEventDraw) == reinterpret_cast<WidgetHandlerFunction>(&DrawAxes) &&
      control_->GetHandlerContext(kEventDraw) == this) {
    control_->SetDrawHandler(nullptr, nullptr);
    control_->SetLeftDownHandler(nullptr, nullptr);
  }
  DropCopies();
  copies_.Free();
}

// ---- settings ----

void CPaintSymmetryManager::Reset() {
  active_ = 0;
  type = kSymmetryMirror;
  // The centre is kept as fractions of the canvas size, so it keeps its relative place at any
  // size: 0.5 on a width of 800 is 400.
  centreX = 0.5f;
  centreY = 0.5f;
  rotation = 0.0f;
  segments = 4;
  lineOpacity = 0.5f;
  lineColour = 0xFFB0B070u;
  axisDragging = 0;
  controlsShown = 1;
  DropCopies();
  // Hidden although controlsShown is 1, because that flag takes effect only while symmetry is
  // active.
  RunVisibilityCommand(0);
}

// Destroys the tools held in copies_. Slots can be null when a rebuild stopped halfway, hence the
// check.
void CPaintSymmetryManager::DropCopies() {
  for (int32_t i = 0; i < copies_.count; ++i) {
    if (copies_.data[i] != nullptr) copies_.data[i]->destroy(1);
  }
  copies_.SetCount(0);
  // The count includes the user's own stroke, so it is 1 and not 0 when there are no copies.
  SymmetryCopyCount = 1;
  DwellCounter = 0;
}

void CPaintSymmetryManager::RunVisibilityCommand(int32_t shown) {
  // The host gets the address of this local, so the value can be read only while the command runs.
  int32_t value = shown;
  (void)GetSymmetryHost()->RunCommand(kCommandSymmetryUIVisibility, Param(&value), this);
}

void CPaintSymmetryManager::SetActive(int32_t on, int32_t refresh) {
  (void)FindControl();
  // Runs before active_ changes, because UpdateControl marks lines only while active. After
  // switching off, the old lines could no longer be marked for repainting.
  UpdateControl(0);
  active_ = on != 0 ? 1 : 0;
  if (active_ != 0) {
    if (control_ != nullptr) control_->SetDrawHandler(&DrawAxes, this);
    (void)RebuildCopies(0);
    RunVisibilityCommand(controlsShown);
    ApplyAxisDragging(axisDragging);
  } else {
    DropCopies();
    RunVisibilityCommand(0);
    // Only the control's behaviour is switched off. The axisDragging setting stays, so the next
    // SetActive(1, ...) restores it.
    ApplyAxisDragging(0);
  }
  UpdateControl(refresh);
}

void CPaintSymmetryManager::SetType(int32_t value) {
  UpdateControl(0);
  type = ClampType(value);
  // The number of strokes depends on the type.
  if (active_ != 0) (void)RebuildCopies(0);
  UpdateControl(1);
}

void CPaintSymmetryManager::SetSegments(int32_t count) {
  UpdateControl(0);
  // An odd count is kept even for the mirror types, where GetGeometry rounds it down. With 7
  // segments a kSymmetryMirror setting paints 6 strokes, and a change to kSymmetryRotate brings
  // back 7.
  segments = ClampSegments(count);
  if (active_ != 0) (void)RebuildCopies(0);
  UpdateControl(1);
}

// No rebuild is needed here: the copies don't store the centre, which is worked out again for each
// sample.
void CPaintSymmetryManager::SetCentre(Vec2 fractions, int32_t refresh) {
  UpdateControl(0);
  centreX = ClampUnit(fractions.x);
  centreY = ClampUnit(fractions.y);
  UpdateControl(refresh);
}

void CPaintSymmetryManager::SetAxisDragging(int32_t on) {
  axisDragging = on != 0 ? 1 : 0;
  ApplyAxisDragging(axisDragging);
}

// Works on the control alone and leaves the axisDragging setting as it is, so SetActive and
// SuspendControl can pass 0 for a while and the setting later.
void CPaintSymmetryManager::ApplyAxisDragging(int32_t on) {
  if (control_ == nullptr) return;
  if (on != 0) {
    control_->SetDrawHandler(&DrawAxes, this);
    // Threshold 0: the control takes every press over it.
    control_->SetHitOpacity(0);
    control_->SetLeftDownHandler(&PressAxes, this);
  } else {
    if (CWidget* root = control_->GetRootBackdrop()) root->SetFocus(0);
    // The press handler stays attached; what changes is the threshold, from 0 to 256.
    control_->SetHitOpacity(256);
  }
}

void CPaintSymmetryManager::SetControlsShown(int32_t on) {
  controlsShown = on != 0 ? 1 : 0;
  if (active_ != 0) RunVisibilityCommand(controlsShown);
}

// Hides or brings back the control for a time. The stored settings aren't touched, so the call
// with visible 1 returns to exactly what the user had chosen.
void CPaintSymmetryManager::SuspendControl(int32_t visible, int32_t refresh) {
  UpdateControl(0);
  if (visible == 0) {
    if (active_ != 0) RunVisibilityCommand(0);
    ApplyAxisDragging(0);
  } else {
    if (active_ != 0) RunVisibilityCommand(controlsShown);
    ApplyAxisDragging(axisDragging);
  }
  UpdateControl(refresh);
}

// The lookup result is cached, and a failed lookup is tried again on the next call. A cached
// control is returned without setting the draw handler again, so code that takes the control back
// from another manager must set it itself.
CWidget* CPaintSymmetryManager::FindControl() {
  if (control_ != nullptr) return control_;
  CWidget* backdrop = GetDocumentHost()->GetMainBackdrop();
  control_ = backdrop != nullptr ? backdrop->FindById(kSymmetryControlId) : nullptr;
  if (control_ != nullptr) control_->SetDrawHandler(&DrawAxes, this);
  return control_;
}

// ---- geometry ----

SymmetryGeometry CPaintSymmetryManager::GetGeometry() const {
  SymmetryGeometry g;
  // The stroke count includes the user's own stroke, so there is one copy fewer than strokes.
  int32_t n = segments;
  if (type == kSymmetryMirrorH || type == kSymmetryMirrorV) n = 2;
  if (type == kSymmetryMirrorHV) n = 4;
  // Mirrored strokes come in pairs, so the count must be even: 5 becomes 4. The lowest setting, 2,
  // is even already, so the result can't fall to 0.
  if (type != kSymmetryRotate) n &= ~1;
  g.strokes = n;
  float a = -rotation;
  if (type == kSymmetryMirrorV) a += 0.25f;
  if (canvas_ != nullptr) {
    // The angle is meant for lines drawn in the view, so the canvas rotation is taken off.
    // TransformSample works in canvas coordinates and adds it back: with rotation 0.1 and canvas
    // rotation 0.2 the angle is -0.3, and -0.3 + 0.2 gives -0.1 again.
    a -= canvas_->rotation;
    g.centre = Vec2{centreX * static_cast<float>(canvas_->width), centreY * static_cast<float>(canvas_->height)};
  }
  g.angle = a;
  return g;
}

// Here i counts from 0 as in copies_, while symmetryIndex counts from 1. For a mirror type with 4
// strokes, i = 0 is the plain reflection, i = 1 a half turn, and i = 2 the reflection with a half
// turn added. For kSymmetryRotate with 4 strokes, i = 0, 1, 2 give 1/4, 2/4 and 3/4 of a turn.
void CPaintSymmetryManager::TransformSample(int32_t i, const SymmetryGeometry& g, StrokeSample* sample) const {
  const int32_t n = g.strokes;
  const Vec2 o = g.centre;
  const float v = canvas_ != nullptr ? canvas_->rotation : 0.0f;
  const Vec2 p{sample->x, sample->y};
  Vec2 q;
  if (type == kSymmetryRotate || (i & 1) != 0) {
    const float t = type == kSymmetryRotate ? static_cast<float>(i + 1) / static_cast<float>(n)
                                            : static_cast<float>((i >> 1) + 1) / static_cast<float>(n >> 1);
    q = RotateAbout(p, t, o);
    sample->azimuth = std::fmod(sample->azimuth + t, 1.0f);
  } else {
    const float t = static_cast<float>((i + 1) >> 1) / static_cast<float>(n >> 1);
    // Turns the mirror axis upright, flips x about the centre and turns back, with t added on the
    // way. Without rotation and with the centre at x = 400, a sample at 350 lands at 450. The
    // quarter turn that GetGeometry adds for kSymmetryMirrorV makes the same steps flip y instead.
    q = RotateAbout(p, v + g.angle, o);
    q.x = 2.0f * o.x - q.x;
    q = RotateAbout(q, t - (v + g.angle), o);
    // A reflection reverses the direction of the azimuth, hence the minus sign, and the axis angle
    // counts twice. With t and the axis angle at 0, 0.1 becomes -0.1 before it is wrapped.
    sample->azimuth = WrapTurn(t - sample->azimuth - 2.0f * (g.angle + v));
  }
  sample->x = q.x;
  sample->y = q.y;
}

// Here k is a copy's symmetryIndex, counted from 1, so odd values are the reflections. Index 0 is
// the user's own tool, whose angle and point stay as they are.
void CPaintSymmetryManager::TransformForCopy(int32_t k, float* angle, Vec2* point) const {
  if (active_ == 0 || k == 0 || angle == nullptr || point == nullptr) return;
  const SymmetryGeometry g = GetGeometry();
  if (g.strokes <= 0) return;
  const float n = static_cast<float>(g.strokes);
  const float v = canvas_ != nullptr ? canvas_->rotation : 0.0f;
  if (type != kSymmetryRotate && (k & 1) != 0) {
    // The same t that TransformSample derives for i = k - 1, needed again for the angle: k = 3 of
    // 4 strokes gives 0.5 in both. The angle runs against the azimuth, so t is subtracted here and
    // added there.
    const float t = static_cast<float>(k - 1) / n;
    StrokeSample s;
    s.x = point->x;
    s.y = point->y;
    TransformSample(k - 1, g, &s);
    *point = Vec2{s.x, s.y};
    *angle = WrapTurn(-t - *angle - 2.0f * (g.angle + v));
  } else {
    const float t = static_cast<float>(k) / n;
    *point = RotateAbout(*point, t, g.centre);
    *angle = WrapTurn(*angle - t);
  }
}

// Makes one new tool per further stroke and loads it with the settings of the current one, which
// are written to memory once and read back for each copy. Without a canvas it returns before
// DropCopies, so existing copies stay.
ResultCode CPaintSymmetryManager::RebuildCopies(int32_t fromCanvasTool) {
  if (canvas_ == nullptr) return kResultSuccess;
  DropCopies();
  if (active_ == 0) return kResultSuccess;
  CToolBase* tool = fromCanvasTool != 0 ? canvas_->currentTool : GetSymmetryHost()->GetCurrentTool();
  if (tool == nullptr) return kResultSuccess;
  const int32_t id = tool->GetToolId();
  vCMemFile settings;
  ResultCode code = tool->WriteSettings(&settings);
  if (code != kResultSuccess) return code;
  const SymmetryGeometry g = GetGeometry();
  if (g.strokes < 2) return kResultBadParameter;
  if (copies_.SetCount(g.strokes - 1) != kResultSuccess) return kResultOutOfMemory;
  // A failure in the loop below returns with slots still unfilled. They have to be null, because
  // DropCopies and the ForEach helpers tell them apart only by that.
  for (int32_t k = 0; k < copies_.count; ++k) copies_.data[k] = nullptr;
  for (int32_t k = 1; k < g.strokes; ++k) {
    // The host numbers tools from 0 where tool ids start at 4900, so id 4919 asks for tool 19.
    CToolBase* copy = GetSymmetryHost()->NewTool(id - 4900);
    if (copy == nullptr) return kResultOutOfMemory;
    copies_.data[k - 1] = copy;
    // Each ReadSettings moves the stream position, so the next copy has to start from the
    // beginning again.
    settings.Rewind();
    // The text tool's copies keep their defaults: its settings carry the
    // text being typed.
    if (id != 4919) {
      code = copy->ReadSettings(&settings, 1);
      if (code != kResultSuccess) return code;
    }
    copy->symmetryIndex = k;
  }
  // Set after the loop, so a failed rebuild leaves the count at the 1 that DropCopies gave it.
  SymmetryCopyCount = g.strokes;
  return kResultSuccess;
}

// ---- strokes ----

bool CPaintSymmetryManager::PaintsOn(const CCanvas* canvas) const {
  // The canvas must be the one this manager belongs to; a stroke on another canvas isn't repeated.
  return active_ != 0 && canvas != nullptr && canvas == canvas_;
}

template <typename Call>
void CPaintSymmetryManager::ForEachCopy(Call call) const {
  for (int32_t i = 0; i < copies_.count; ++i) {
    if (copies_.data[i] != nullptr) call(copies_.data[i]);
  }
}

// Every copy is handed the sample as it paints it.
template <typename Call>
void CPaintSymmetryManager::ForEachCopySample(const StrokeSample& sample, Call call) const {
  const SymmetryGeometry g = GetGeometry();
  for (int32_t i = 0; i < copies_.count; ++i) {
    if (copies_.data[i] == nullptr) continue;
    // Starts from the untouched sample for each copy, otherwise the rotations would add up from
    // one copy to the next.
    StrokeSample s = sample;
    TransformSample(i, g, &s);
    call(copies_.data[i], &s);
  }
}

// Reaches the copies alone; the user's own tool is not called here. The same holds for StrokeMove,
// ProcessSample and StrokeHelper, but not for StrokeEnd.
void CPaintSymmetryManager::StrokeBegin(CCanvas* canvas, CanvasOpRecord* target, const StrokeSample& sample) {
  if (!PaintsOn(canvas)) return;
  DwellCounter = 0;
  ForEachCopySample(sample, [&](CToolBase* copy, StrokeSample* s) { (void)copy->PenDown(canvas, target, s); });
}

void CPaintSymmetryManager::StrokeMove(CCanvas* canvas, CanvasOpRecord* target, const StrokeSample& sample) {
  if (!PaintsOn(canvas)) return;
  ForEachCopySample(sample, [&](CToolBase* copy, StrokeSample* s) { (void)copy->PenMove(canvas, target, s, 0); });
}

// Returns the shortest rest that the caller or one of the copies asks for: a rest of 40 with
// copies wanting 25 and 60 gives 25.
uint32_t CPaintSymmetryManager::StrokeRestMs(const CCanvas* canvas, uint32_t rest) const {
  if (!PaintsOn(canvas)) return rest;
  ForEachCopy([&](CToolBase* copy) { rest = std::min(rest, copy->StrokeRestMs()); });
  return rest;
}

// Repeats for the copies the samples that the tool has gathered in polledSamples. The list is
// emptied even when symmetry is off, so no sample is repeated twice or left over for a later
// stroke.
void CPaintSymmetryManager::FollowPolledSamples(CToolBase* tool, CCanvas* canvas, CanvasOpRecord* target) {
  if (tool == nullptr) return;
  for (int32_t i = 0; i < tool->polledSamples.count; ++i) StrokeMove(canvas, target, tool->polledSamples.data[i]);
  tool->polledSamples.SetCount(0);
}

ResultCode CPaintSymmetryManager::StrokeEnd(CToolBase* tool, CCanvas* canvas, CanvasOpRecord* target,
                                            StrokeSample* sample) {
  if (tool == nullptr) return kResultBadParameter;
  // Has to come first: the copies must catch up with the gathered samples before they get the
  // final one.
  FollowPolledSamples(tool, canvas, target);
  if (!PaintsOn(canvas)) return tool->PenUp(canvas, target, sample);
  // Ends the user's stroke too, with ProcessStroke and NewStroke in place of PenUp. The final
  // sample goes to the copies and the tool before the first NewStroke, so no tool starts afresh
  // while another still has its last piece to paint.
  ForEachCopySample(*sample, [&](CToolBase* copy, StrokeSample* s) { (void)copy->ProcessStroke(canvas, target, s); });
  (void)tool->ProcessStroke(canvas, target, sample);
  ForEachCopy([&](CToolBase* copy) { (void)copy->NewStroke(canvas, target); });
  (void)tool->NewStroke(canvas, target);
  return kResultSuccess;
}

void CPaintSymmetryManager::ProcessSample(CCanvas* canvas, const StrokeSample& sample) {
  if (!PaintsOn(canvas)) return;
  ForEachCopySample(sample, [&](CToolBase* copy, StrokeSample* s) { (void)copy->ProcessSample(canvas, s); });
}

void CPaintSymmetryManager::StrokeHelper(CCanvas* canvas, CanvasOpRecord* target, const StrokeSample& sample,
                                         int32_t value) {
  if (!PaintsOn(canvas)) return;
  ForEachCopySample(sample,
                    [&](CToolBase* copy, StrokeSample* s) { (void)copy->StrokeHelper(canvas, target, s, value); });
}

ResultCode CPaintSymmetryManager::ApplyWheelModulation(float value) {
  if (active_ == 0) return kResultSuccess;
  ForEachCopy([&](CToolBase* copy) { (void)copy->ApplyWheelModulation(value); });
  return kResultSuccess;
}

// ---- the record ----

ResultCode CPaintSymmetryManager::Write(vCStream* stream, int32_t bare) const {
  if (stream == nullptr) return kResultBadParameter;
  int64_t start = 0;
  // The bare form leaves out the enclosing chunk and holds just the settings. RecordUndoStep uses
  // it, and it is the layout that Read walks through.
  ResultCode code = bare != 0 ? kResultSuccess : BeginChunk(stream, kTagSymmetryRecord, &start);
  // From here on each write runs only if the ones before it succeeded, so the first error is the
  // one returned.
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagActive, active_ != 0 ? 1 : 0);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagType, type);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagSegments, segments);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, kTagRotation, rotation);
  if (code == kResultSuccess) code = WriteChunkFloatPair(stream, kTagCentre, centreX, centreY);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagAxisDragging, axisDragging != 0 ? 1 : 0);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, kTagControlsShown, controlsShown != 0 ? 1 : 0);
  if (code == kResultSuccess && bare == 0) code = EndChunk(stream, start);
  return code;
}

// Reads size bytes of setting chunks from the current position. A setting whose chunk is absent or
// too short keeps its present value, except active, which then becomes 0. After an error symmetry
// stays off, and the settings read so far remain.
ResultCode CPaintSymmetryManager::Read(vCStream* stream, int64_t size) {
  if (stream == nullptr) return kResultBadParameter;
  // Switched off first, so the old lines are marked and the copies dropped while the old settings
  // still hold.
  SetActive(0, 0);
  const int64_t start = stream->GetPosition();
  const int64_t length = stream->GetLength();
  if (size < 0 || size > length - start) {
    // A range claimed past the stream's end must not grow a memory stream.
    (void)stream->Seek(length);
    return kResultFileReadWriteError;
  }
  const int64_t end = start + size;
  int64_t at = start;
  int32_t active = 0;
  ResultCode code = kResultSuccess;
  while (code == kResultSuccess && at < end) {
    uint32_t tag = 0;
    int64_t payload = 0;
    if (end - at < kChunkHeaderSize) {
      code = kResultFileReadWriteError;
      break;
    }
    code = stream->Seek(at);
    if (code == kResultSuccess) code = stream->ReadUInt32(tag);
    if (code == kResultSuccess) code = stream->ReadInt64(payload);
    if (code != kResultSuccess) break;
    // Compared by subtraction, because at + payload could overflow for a huge payload. The header
    // is known to fit by now, so the right side isn't negative.
    if (payload < 0 || payload > end - at - kChunkHeaderSize) {
      code = kResultFileReadWriteError;
      break;
    }
    int32_t word = 0;
    float value = 0.0f;
    const bool wordChunk = tag == kTagActive || tag == kTagType || tag == kTagSegments || tag == kTagAxisDragging ||
                           tag == kTagControlsShown;
    if (wordChunk && payload >= 4) {
      code = stream->ReadInt32(word);
      if (code != kResultSuccess) break;
    }
    switch (tag) {
      case kTagActive:
        if (payload >= 4) active = word != 0 ? 1 : 0;
        break;
      case kTagType:
        if (payload >= 4) type = ClampType(word);
        break;
      case kTagSegments:
        if (payload >= 4) segments = ClampSegments(word);
        break;
      case kTagRotation:
        if (payload >= 4) {
          code = stream->ReadFloat(value);
          if (code == kResultSuccess) rotation = WrapTurn(value);
        }
        break;
      case kTagCentre:
        if (payload >= 8) {
          float y = 0.0f;
          code = stream->ReadFloat(value);
          if (code == kResultSuccess) code = stream->ReadFloat(y);
          if (code == kResultSuccess) {
            centreX = ClampUnit(value);
            centreY = ClampUnit(y);
          }
        }
        break;
      case kTagAxisDragging:
        if (payload >= 4) SetAxisDragging(word);
        break;
      case kTagControlsShown:
        if (payload >= 4) controlsShown = word != 0 ? 1 : 0;
        break;
      default:
        break;
    }
    // Moves on by the stated length, whatever was read. Unknown tags and extra bytes after a value
    // are skipped this way, since each round seeks to at first.
    at += kChunkHeaderSize + payload;
  }
  // Leaves the stream at the end of the record even after a bad chunk, so the caller can go on
  // with what follows.
  const ResultCode sought = stream->Seek(end);
  if (code == kResultSuccess) code = sought;
  if (code != kResultSuccess) return code;
  active_ = active;
  if (active_ != 0) {
    (void)RebuildCopies(0);
    UpdateControl(0);
    SendToBackboneFlagged(kMsgActive, this, ParamLow(Param(&active_)), ParamHigh(Param(&active_)));
    if (controlsShown != 0) RunVisibilityCommand(controlsShown);
  }
  return kResultSuccess;
}

// ---- messages ----

void CPaintSymmetryManager::PassToCopies(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                         int32_t set) {
  ForEachCopy([&](CToolBase* copy) { (void)copy->HandleMessage(message, sender, low, high, set); });
}

// A setting's message sets it (one undo step when recorded, and a script
// line) or, with set 0, answers it into the record.
template <typename T, typename Apply>
void CPaintSymmetryManager::SetOrAnswer(void* record, int32_t set, bool recorded, T now, Apply apply) {
  T* value = static_cast<T*>(record);
  // Any value of set other than 1 counts as a question and overwrites the caller's record with the
  // current setting.
  if (set != 1) {
    *value = now;
    return;
  }
  // The step has to be recorded before apply runs, because it stores the state to go back to.
  if (recorded) RecordUndoStep();
  apply(*value);
  WriteScriptLine();
}

// Stores the whole set of settings, not just the one about to change. Without a canvas, a document
// or a successful write no step is made, and the caller's change goes ahead regardless.
void CPaintSymmetryManager::RecordUndoStep() {
  CDocument* document = canvas_ != nullptr ? canvas_->document : nullptr;
  if (document == nullptr) return;
  vCMemFile earlier;
  if (Write(&earlier, 1) != kResultSuccess) return;
  (void)document->undoManager.RecordSymmetryChange(earlier);
}

ResultCode CPaintSymmetryManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                                int32_t set) {
  void* record = PointerFromParam<void>(low, high);
  // Decides whether the copies get the message at the end. Questions stay here unless a case
  // passes them on itself, and a case that deals with the copies clears the flag so that they
  // aren't told twice.
  bool pass = set == 1;
  switch (message) {
    case kMsgWindowCreated:
      (void)FindControl();
      break;
    case kMsgReset:
      Reset();
      break;
    case kMsgStrokeEnded:
      // The enabled copies get kMsgToolChanged in place of the message that came in.
      ForEachCopy([&](CToolBase* copy) {
        if (copy->IsEnabled() != 0) (void)copy->HandleMessage(kMsgToolChanged, this, 0, 0, 1);
      });
      pass = false;
      break;
    case kMsgToolEnabled:
      if (set == 1 && record != nullptr) {
        const int32_t flag = *static_cast<int32_t*>(record);
        ForEachCopy([&](CToolBase* copy) { (void)copy->SetEnabled(flag); });
      }
      pass = false;
      break;
    case kMsgToolChanged:
    case 0xFF001079u:
    case 0xFF0010FFu:
    case 0xFF00110Eu:
    case 0xFF001164u:
      // Passed on with set as it came, so these messages reach the copies even when set isn't 1.
      PassToCopies(message, sender, low, high, set);
      pass = false;
      break;
    case 0xFF000015u:
    case 0xFF000016u:
    case 0xFF00002Bu:
    case 0xFF001075u:
    case 0xFF001107u:
      // Kept from the copies; without these cases the default branch would hand them on whenever
      // set is 1.
      pass = false;
      break;
    case kMsgSecondParameter:
      if (set == 1 && record != nullptr) {
        const float value = *static_cast<float*>(record);
        ForEachCopy([&](CToolBase* copy) { copy->SetSecondParameter(value); });
      }
      pass = false;
      break;
    case kMsgToolSelected:
    case kMsgToolSettingsChanged:
      // The copies are made anew from the host's current tool, which gives them its new settings,
      // so the message itself needn't reach them.
      if (active_ != 0) (void)RebuildCopies(0);
      pass = false;
      break;
    case kMsgNoTool:
      DropCopies();
      pass = false;
      break;
    case kMsgActive:
      if (record == nullptr) return kResultSuccess;
      if (set == 1) {
        CDocument* document = canvas_ != nullptr ? canvas_->document : nullptr;
        // While the undo manager applies a step, this message neither changes nor records
        // anything. Read sends the same message after loading a record, and a step recorded in
        // answer to it would disturb the history being replayed.
        if (document == nullptr || document->undoManager.IsApplying() == 0) {
          RecordUndoStep();
          SetActive(*static_cast<int32_t*>(record), 1);
          WriteScriptLine();
        }
      } else {
        *static_cast<int32_t*>(record) = active_;
      }
      break;
    case kMsgType:
      if (record == nullptr) return kResultSuccess;
      SetOrAnswer(record, set, true, type, [&](int32_t value) { SetType(value); });
      break;
    case kMsgSegments:
      if (record == nullptr) return kResultSuccess;
      SetOrAnswer(record, set, true, segments, [&](int32_t value) { SetSegments(value); });
      break;
    case kMsgRotation:
      if (record == nullptr) return kResultSuccess;
      SetOrAnswer(record, set, true, rotation, [&](float value) {
        UpdateControl(0);
        rotation = value;
        UpdateControl(1);
      });
      break;
    case kMsgCentre:
      if (record == nullptr) return kResultSuccess;
      // Handled apart from SetOrAnswer, which moves a single value, because this record is a pair
      // of floats.
      if (set == 1) {
        RecordUndoStep();
        const float* pair = static_cast<float*>(record);
        SetCentre(Vec2{pair[0], pair[1]}, 1);
        WriteScriptLine();
      } else {
        float* pair = static_cast<float*>(record);
        pair[0] = centreX;
        pair[1] = centreY;
      }
      break;
    case kMsgAxisDragging:
      if (record == nullptr) return kResultSuccess;
      SetOrAnswer(record, set, true, axisDragging, [&](int32_t value) { SetAxisDragging(value); });
      break;
    case kMsgControlsShown:
      if (record == nullptr) return kResultSuccess;
      // Not recorded for undo, but still written to the script.
      SetOrAnswer(record, set, false, controlsShown, [&](int32_t value) { SetControlsShown(value); });
      break;
    case kMsgDocumentToFront: {
      auto* document = dynamic_cast<CDocument*>(sender);
      if (document != nullptr && canvas_ != nullptr && document->canvas == canvas_) {
        // Sets the unchanged value again for its effects: the control is shared between documents
        // and may still show the state of the one that was in front before.
        SetActive(active_, 1);
        // SetActive attaches the handler only when symmetry is on. With it off, the control would
        // go on drawing through the previous manager.
        if (control_ != nullptr) control_->SetDrawHandler(&DrawAxes, this);
      }
      break;
    }
    default:
      break;
  }
  if (pass) PassToCopies(message, sender, low, high, set);
  return kResultSuccess;
}

// ---- the control ----

Vec2 CPaintSymmetryManager::CentreInView() const {
  Vec2 o = GetGeometry().centre;
  if (canvas_ != nullptr) canvas_->CanvasToView(&o);
  return o;
}

// Fills from and to with one half line per stroke, starting at the centre. Both arrays need room
// for kMaxSegments + 1 entries.
int32_t CPaintSymmetryManager::AxisLines(Vec2* from, Vec2* to) const {
  const SymmetryGeometry g = GetGeometry();
  const Vec2 ov = CentreInView();
  int32_t count = 0;
  for (int32_t i = 0; i < g.strokes && count < kMaxSegments; ++i) {
    const float theta = WrapRadians((static_cast<float>(i) / static_cast<float>(g.strokes) + g.angle) * kTwoPi);
    from[count] = ov;
    // Sine goes with x and cosine with y, so angle 0 points along +y. Four strokes at angle 0 give
    // lines toward +y, +x, -y and -x.
    to[count] = Vec2{ov.x + std::sin(theta) * kAxisLength, ov.y + std::cos(theta) * kAxisLength};
    ++count;
  }
  // Two strokes give a single straight line through the centre, so a short line across it, 31 to
  // each side, marks where the centre is. It comes last, which lets HitTest leave it out.
  if (g.strokes == 2) {
    const float theta = WrapRadians((g.angle + 0.25f) * kTwoPi);
    const Vec2 d{std::sin(theta) * kTickHalfLength, std::cos(theta) * kTickHalfLength};
    from[count] = Vec2{ov.x - d.x, ov.y - d.y};
    to[count] = Vec2{ov.x + d.x, ov.y + d.y};
    ++count;
  }
  return count;
}

// Marks the area of the current lines for repainting, and refreshes the control if asked. Callers
// use 0 before a change and usually 1 after it, so one refresh covers both places. With symmetry
// off no area is marked, but the refresh still runs.
void CPaintSymmetryManager::UpdateControl(int32_t refresh) {
  if (canvas_ == nullptr || control_ == nullptr) return;
  if (active_ != 0) {
    Vec2 from[kMaxSegments + 1];
    Vec2 to[kMaxSegments + 1];
    const int32_t count = AxisLines(from, to);
    for (int32_t i = 0; i < count; ++i) InvalidateLineArea(from[i], to[i], 3.0f, control_, 0);
    Vec2 ov = CentreInView();
    SendToUIManagerFlagged(kMsgCentreInView, this, ParamLow(Param(&ov)), ParamHigh(Param(&ov)));
  }
  if (refresh != 0) (void)control_->Refresh();
}

ResultCode CPaintSymmetryManager::DrawAxes(void* context, CWidget*, const Rect& clip, CImage* image, int32_t) {
  auto* self = static_cast<CPaintSymmetryManager*>(context);
  if (self == nullptr || self->active_ == 0 || self->canvas_ == nullptr || self->control_ == nullptr ||
      image == nullptr)
    return kResultSuccess;
  const uint32_t a = static_cast<uint32_t>(std::lround(self->lineOpacity * 255.0f));
  // Scales the colour's top byte by the opacity. Shifting the colour right by 8 first keeps the
  // product within 32 bits: at full opacity 256 * 0xFFB0B0 is 0xFFB0B000, whose top byte is 255.
  // At opacity 0.5, a is 128 and the result is 128.
  const uint32_t light = (self->lineColour & 0x00FFFFFFu) | ((((a + 1) * (self->lineColour >> 8)) >> 24) << 24);
  const uint32_t dark = (((a + 1) * 0xFF0000u) >> 24) << 24;
  Vec2 from[kMaxSegments + 1];
  Vec2 to[kMaxSegments + 1];
  const int32_t count = self->AxisLines(from, to);
  for (int32_t i = 0; i < count; ++i) (void)DrawTwoToneLine(light, dark, from[i], to[i], clip, image);
  return kResultSuccess;
}

int32_t CPaintSymmetryManager::HitTest() {
  if (active_ == 0 || axisDragging == 0 || canvas_ == nullptr || control_ == nullptr || canvas_->strokeActive != 0)
    return kSymmetryHitNone;
  Point cursor = GetSymmetryHost()->GetScreenCursor();
  control_->ScreenToLocal(&cursor);
  const Vec2 ov = CentreInView();
  // Tested before the axes, because they all meet at the centre and would win there.
  if (std::abs(cursor.x - static_cast<int32_t>(ov.x)) < kCentreHitHalf &&
      std::abs(cursor.y - static_cast<int32_t>(ov.y)) < kCentreHitHalf)
    return kSymmetryHitCentre;
  Vec2 from[kMaxSegments + 1];
  Vec2 to[kMaxSegments + 1];
  // Limits the search to the real axes; for two strokes AxisLines returns a third line, the cross
  // mark, which can't be grabbed.
  const int32_t axes = GetGeometry().strokes;
  const int32_t count = AxisLines(from, to);
  const Vec2 p{static_cast<float>(cursor.x), static_cast<float>(cursor.y)};
  for (int32_t i = 0; i < axes && i < count; ++i) {
    if (DistanceToLineSquared(from[i], to[i], p) < kAxisHitSquared) return kSymmetryHitAxis;
  }
  return kSymmetryHitNone;
}

// A press that hits neither the centre nor an axis returns 0 and leaves out untouched.
int32_t CPaintSymmetryManager::PressAxes(void* context, CWidget* widget, CWidget** out, Point point) {
  auto* self = static_cast<CPaintSymmetryManager*>(context);
  if (self == nullptr) return 0;
  const int32_t taken = self->Drag(widget, point);
  if (taken != 0 && out != nullptr) *out = widget;
  return taken;
}

// Runs the whole drag in its own loop and returns when the button is up or PumpStep reports an
// error. The press point is local to the control, while the start values are kept in canvas
// coordinates.
int32_t CPaintSymmetryManager::Drag(CWidget* widget, Point point) {
  const int32_t kind = HitTest();
  if (kind == kSymmetryHitNone || widget == nullptr) return 0;
  g_drag = DragState{};
  g_drag.kind = kind;
  Vec2 p{static_cast<float>(point.x), static_cast<float>(point.y)};
  canvas_->ViewToCanvas(&p);
  g_drag.startCentre = Vec2{centreX * static_cast<float>(canvas_->width), centreY * static_cast<float>(canvas_->height)};
  g_drag.startRotation = rotation;
  // Taken from the pointer toward the centre, the same way round as in DragMove. Only the
  // difference of the two angles is used, so the direction cancels out.
  g_drag.startAngle = std::atan2(g_drag.startCentre.y - p.y, g_drag.startCentre.x - p.x);
  auto* root = dynamic_cast<CBackdrop*>(widget->GetRootBackdrop());
  if (root != nullptr) root->PushModal(widget);
  UpdateControl(0);
  lineOpacity = 1.0f;
  UpdateControl(1);
  // Starting from the pressed pixel makes a press without movement change nothing.
  g_drag.last = Point{static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))};

  CSymmetryHost* host = GetSymmetryHost();
  while (host->IsPrimaryButtonDown() != 0) {
    Point cursor = host->GetScreenCursor();
    if (root != nullptr) root->ScreenToLocal(&cursor);
    DragMove(Vec2{static_cast<float>(cursor.x), static_cast<float>(cursor.y)});
    if (host->PumpStep() != kResultSuccess) break;
    // A pump step may have taken the document, and this manager, away.
    if (g_drag.kind == 0) return 1;
  }
  (void)host->GetScreenCursor();
  g_drag.kind = 0;
  // Popped only if this widget is still on top, since something opened during the loop may have
  // changed the modal stack.
  if (root != nullptr && TopModalWidget() == widget) (void)root->PopModal();
  UpdateControl(0);
  lineOpacity = 0.5f;
  UpdateControl(1);
  // One line for the whole drag with its final settings, and none if nothing moved.
  if (g_drag.undoRecorded != 0) WriteScriptLine();
  return 1;
}

void CPaintSymmetryManager::DragMove(Vec2 rootPoint) {
  if (canvas_ == nullptr || control_ == nullptr) return;
  Point local{static_cast<int32_t>(rootPoint.x), static_cast<int32_t>(rootPoint.y)};
  if (CWidget* root = control_->GetRootBackdrop()) {
    // The point comes in the root's coordinates and goes through screen coordinates to reach the
    // control's own.
    root->LocalToScreen(&local);
    control_->ScreenToLocal(&local);
  }
  Vec2 p{static_cast<float>(local.x), static_cast<float>(local.y)};
  canvas_->ViewToCanvas(&p);
  const Point rounded{static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))};
  // Movement within the same canvas pixel is ignored, which spares repainting and keeps a still
  // pointer from recording an undo step.
  if (rounded.x == g_drag.last.x && rounded.y == g_drag.last.y) return;
  if (g_drag.undoRecorded == 0) {
    RecordUndoStep();
    g_drag.undoRecorded = 1;
  }
  const int32_t shift = GetSymmetryHost()->IsShiftDown();
  if (g_drag.kind == kSymmetryHitCentre) {
    if (shift != 0) {
      const float dx = p.x - g_drag.startCentre.x;
      const float dy = p.y - g_drag.startCentre.y;
      // With shift the centre moves along one direction only, the one with the larger offset from
      // the start: for dx 3 and dy 10, x stays where it was.
      if (std::fabs(dx) < std::fabs(dy))
        p.x = g_drag.startCentre.x;
      else
        p.y = g_drag.startCentre.y;
    }
    // An empty canvas would otherwise mean a division by zero.
    const float w = canvas_->width > 0 ? static_cast<float>(canvas_->width) : 1.0f;
    const float h = canvas_->height > 0 ? static_cast<float>(canvas_->height) : 1.0f;
    SetCentre(Vec2{p.x / w, p.y / h}, 1);
  } else if (g_drag.kind == kSymmetryHitAxis) {
    const Vec2 c{centreX * static_cast<float>(canvas_->width), centreY * static_cast<float>(canvas_->height)};
    // Worked out from the start of the drag each time, so rounding doesn't build up. A quarter
    // turn from rotation 0.1 gives 0.35. Where atan2 jumps by a full circle, r changes by 1, which
    // yields the same axes.
    float r = (std::atan2(c.y - p.y, c.x - p.x) - g_drag.startAngle) / kTwoPi + g_drag.startRotation;
    // Snaps to steps of 1/24 turn, or 15 degrees: 0.35 * 24 is 8.4, which rounds to 8 and gives
    // 0.333.
    if (shift != 0) r = std::round(r * 24.0f) / 24.0f;
    UpdateControl(0);
    rotation = r;
    UpdateControl(1);
  }
  g_drag.last = rounded;
}

// ---- the script line ----

void CPaintSymmetryManager::WriteScriptLine() {
  CDocument* document = canvas_ != nullptr ? canvas_->document : nullptr;
  CScriptManager* script = document != nullptr ? document->scriptManager : nullptr;
  if (script == nullptr || script->GetState() != kScriptRecording) return;
  auto yesNo = [](int32_t flag) { return vCString(flag != 0 ? u"YES" : u"NO"); };
  vCString line;
  script->MakeEventPrefix(line);
  // Fields are separated by tabs, and PlayScriptLine finds them by these exact key words, so a key
  // has to be changed in both places.
  line += vCString(u"\tCommandID: SymmetryChange");
  line += vCString(u"\tType: ") + vCString(static_cast<int>(type)) + vCString(u" (") +
          vCString(kSymmetryTypeNames[ClampType(type)]) + vCString(u")");
  line += vCString(u"\tActive: ") + yesNo(active_);
  line += vCString(u"\tShowControl: ") + yesNo(controlsShown);
  line += vCString(u"\tSeg: ") + vCString(static_cast<int>(segments));
  line += vCString(u"\tLoc: (") + vCString(centreX) + vCString(u", ") + vCString(centreY) + vCString(u")");
  line += vCString(u"\tRot: ") + vCString(rotation);
  line += vCString(u"\tEdit: ") + yesNo(axisDragging);
  (void)script->WriteEventLine(line);
}

ResultCode CPaintSymmetryManager::PlayScriptLine(const vCString& line) {
  CDocument* document = canvas_ != nullptr ? canvas_->document : nullptr;
  CScriptManager* script = document != nullptr ? document->scriptManager : nullptr;
  if (script == nullptr) return kResultBadParameter;
  UpdateControl(0);
  // Starts from the defaults, so a field the line lacks gets its default and not the previous
  // value: without "Seg:" there are 4 segments. The old lines were marked just before, while their
  // settings were still there.
  Reset();
  const std::u16string_view text(line.c_str(), static_cast<size_t>(line.GetLength()));
  // The index right after the key, -1 when the line lacks it. A key counts
  // only at the start of a field: "Type:" also ends the prefix's "EvType:".
  auto after = [&text](std::u16string_view key) -> int32_t {
    for (size_t at = text.find(key); at != std::u16string_view::npos; at = text.find(key, at + 1)) {
      if (at == 0 || text[at - 1] == u'\t' || text[at - 1] == u' ')
        return static_cast<int32_t>(at + key.size());
    }
    return -1;
  };
  ResultCode code = kResultSuccess;
  int32_t index = -1;
  if ((index = after(u"Type:")) >= 0) {
    int32_t value = 0;
    // A field that can't be read ends the replay at once. The fields before it stay set, the later
    // ones keep their defaults, and no copies are built.
    if ((code = script->ReadIntField(&value, line, index)) != kResultSuccess) return code;
    type = ClampType(value);
  }
  if ((index = after(u"Active:")) >= 0) {
    float value = 0.0f;
    if ((code = script->ReadExpressionField(&value, line, index)) != kResultSuccess) return code;
    active_ = value != 0.0f ? 1 : 0;
  }
  if ((index = after(u"ShowControl:")) >= 0) {
    float value = 0.0f;
    if ((code = script->ReadExpressionField(&value, line, index)) != kResultSuccess) return code;
    controlsShown = value != 0.0f ? 1 : 0;
  }
  if ((index = after(u"Seg:")) >= 0) {
    int32_t value = 0;
    if ((code = script->ReadIntField(&value, line, index)) != kResultSuccess) return code;
    segments = ClampSegments(value);
  }
  if ((index = after(u"Loc:")) >= 0) {
    Vec2 value;
    if ((code = script->ReadRealPairField(&value, line, index)) != kResultSuccess) return code;
    centreX = ClampUnit(value.x);
    centreY = ClampUnit(value.y);
  }
  if ((index = after(u"Rot:")) >= 0) {
    float value = 0.0f;
    if ((code = script->ReadNumberField(&value, line, index)) != kResultSuccess) return code;
    rotation = value;
  }
  if ((index = after(u"Edit:")) >= 0) {
    float value = 0.0f;
    if ((code = script->ReadExpressionField(&value, line, index)) != kResultSuccess) return code;
    axisDragging = value != 0.0f ? 1 : 0;
  }
  // The fields were set directly, so the copies are built and the control shown here, once type
  // and segments are both known. For an inactive line, Reset has already dropped the copies and
  // sent the hide command.
  if (active_ != 0) {
    (void)RebuildCopies(0);
    RunVisibilityCommand(controlsShown);
    UpdateControl(1);
  }
  return kResultSuccess;
}

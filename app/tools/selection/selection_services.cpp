// The selection tool's services as a program without the objects above the
// tools answers them: a point trail that keeps its points and draws nothing.
#include "app/tools/selection/selection_services.h"

#include <algorithm>

namespace {

class AbsentSelectionServices final : public CSelectionServices {};

AbsentSelectionServices g_absent;
CSelectionServices* g_services = &g_absent;

}  // namespace

CSelectionServices* GetSelectionServices() { return g_services; }
void SetSelectionServices(CSelectionServices* services) { g_services = services != nullptr ? services : &g_absent; }

CSelectionServices::~CSelectionServices() { trail_.Free(); }

void CSelectionServices::BeginPointTrail(Vec2 point) {
  trail_.Free();
  trail_.Add(point);
}

void CSelectionServices::ExtendPointTrail(Vec2 point) {
  if (trail_.count == 0) {
    trail_.Add(point);
    trail_.Add(point);
    return;
  }
  if (trail_.count < 2) trail_.Add(trail_.data[0]);
  trail_.data[trail_.count - 1] = point;
}

void CSelectionServices::AddTrailPoint(Vec2 point, int32_t /*refresh*/) { trail_.Add(point); }

void CSelectionServices::SetTrailPoint(int32_t index, Vec2 point) {
  if (index >= 0 && index < trail_.count) trail_.data[index] = point;
}

void CSelectionServices::DrawPointTrail(int32_t /*refresh*/) { trail_.Free(); }

Vec2 CSelectionServices::GetTrailPoint(int32_t index) {
  if (trail_.count == 0) return Vec2{};
  return trail_.data[std::clamp(index, 0, trail_.count - 1)];
}

int32_t CSelectionServices::GetTrailPointCount() { return trail_.count; }

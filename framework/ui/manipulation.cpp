/*
 * Turns touch contacts into cumulative movement, scale and rotation, and passes them to the owner
 * window as gesture phases. Each down, move or up updates the processor, which calls its sink
 * directly. The sink decides by its own contact count, which the window must set before feeding
 * the processor, whether a two-finger gesture begins, continues or ends.
 */
#include "framework/ui/manipulation.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265359f;
constexpr float kTwoPi = 6.28318530718f;
}  // namespace

// ---- processor ----

void ManipulationProcessor::Rebase() {
  for (int32_t i = 0; i < count_; ++i) {
    contacts_[i].refX = contacts_[i].x;
    contacts_[i].refY = contacts_[i].y;
  }
}

void ManipulationProcessor::ProcessDown(int32_t id, float x, float y) {
  for (int32_t i = 0; i < count_; ++i) {
    if (contacts_[i].id == id) return;
  }
  // A contact beyond the sixteenth is dropped; its later moves and up find no match and do
  // nothing.
  if (count_ == kMaxContacts) return;
  contacts_[count_++] = Contact{id, x, y, x, y};
  // A contact joining moves the centroid without any finger moving: the
  // next step measures from here.
  Rebase();
  // Only the first contact clears the totals. A second finger keeps what one finger has already
  // moved.
  if (count_ == 1) {
    values_ = ManipulationValues{};
    lastX_ = x;
    lastY_ = y;
    if (sink_ != nullptr) sink_->ManipulationStarted(x, y);
  }
}

void ManipulationProcessor::ProcessMove(int32_t id, float x, float y) {
  int32_t at = -1;
  for (int32_t i = 0; i < count_; ++i) {
    if (contacts_[i].id == id) at = i;
  }
  if (at < 0) return;
  contacts_[at].x = x;
  contacts_[at].y = y;
  float n = static_cast<float>(count_);
  float cx = 0, cy = 0, rx = 0, ry = 0;
  for (int32_t i = 0; i < count_; ++i) {
    cx += contacts_[i].x;
    cy += contacts_[i].y;
    rx += contacts_[i].refX;
    ry += contacts_[i].refY;
  }
  cx /= n;
  cy /= n;
  rx /= n;
  ry /= n;
  // The centroid is averaged over all contacts, so one finger of two moving 100 pixels adds 50.
  values_.translationX += cx - rx;
  values_.translationY += cy - ry;
  if (count_ >= 2) {
    float radiusNow = 0, radiusBefore = 0, turn = 0;
    for (int32_t i = 0; i < count_; ++i) {
      float ax = contacts_[i].x - cx, ay = contacts_[i].y - cy;
      float bx = contacts_[i].refX - rx, by = contacts_[i].refY - ry;
      radiusNow += std::sqrt(ax * ax + ay * ay);
      radiusBefore += std::sqrt(bx * bx + by * by);
      float d = std::atan2(ay, ax) - std::atan2(by, bx);
      // Takes the short way round: from 3.1 to -3.1 radians the difference is -6.2, which becomes
      // about 0.08.
      if (d > kPi) d -= kTwoPi;
      if (d <= -kPi) d += kTwoPi;
      turn += d;
    }
    radiusNow /= n;
    radiusBefore /= n;
    // Fingers close together give unsteady angles and ratios: scale and
    // rotation follow only once the contacts are spread wide enough.
    if (radiusBefore >= minimumRadius_ && radiusNow >= minimumRadius_) {
      // Step ratios multiply: radius 100 to 150 to 200 gives 1.5 * 1.333 = 2. A positive minimum
      // radius also rules out division by zero.
      values_.scale *= radiusNow / radiusBefore;
      values_.expansion += radiusNow - radiusBefore;
      values_.rotation += turn / n;
    }
  }
  // Uses up this step; otherwise the next move would add the same distance again.
  Rebase();
  lastX_ = cx;
  lastY_ = cy;
  if (sink_ != nullptr) sink_->ManipulationDelta(cx, cy, values_);
}

void ManipulationProcessor::ProcessUp(int32_t id) {
  for (int32_t i = 0; i < count_; ++i) {
    if (contacts_[i].id != id) continue;
    // Closes the gap, since the loops expect the contacts in 0 to count_ - 1.
    for (int32_t j = i; j + 1 < count_; ++j) contacts_[j] = contacts_[j + 1];
    --count_;
    Rebase();
    // With no contact left to average, the centroid saved by the last move or first down is
    // reported.
    if (count_ == 0 && sink_ != nullptr) sink_->ManipulationCompleted(lastX_, lastY_, values_);
    return;
  }
}

// ---- sink ----

bool CManipulationEventSink::ConnectManipulationEvents(ManipulationProcessor* processor) {
  if (processor == nullptr || processor_ != nullptr) return false;
  processor->SetMinimumScaleRotateRadius(ManipulationProcessor::kDefaultMinimumRadius);
  processor->SetSink(this);
  processor_ = processor;
  return true;
}

bool CManipulationEventSink::DisconnectManipulationEvents() {
  if (processor_ != nullptr) {
    // Another sink may have been set since, and must stay connected.
    if (processor_->Sink() == this) processor_->SetSink(nullptr);
    processor_ = nullptr;
  }
  return true;
}

void CManipulationEventSink::SetPivot(float x, float y) {
  Point origin = owner_ != nullptr ? owner_->ClientOrigin() : Point{};
  pivot_ = Point{static_cast<int32_t>(std::nearbyint(x)) - origin.x, static_cast<int32_t>(std::nearbyint(y)) - origin.y};
}

void CManipulationEventSink::Send(const ManipulationValues& values, int32_t phase) {
  if (owner_ == nullptr) return;
  GestureRecord g;
  g.scale = values.scale;
  // The sign is reversed and the result wrapped to a positive part of a turn: a rotation of pi / 2
  // gives -0.25, sent as 0.75.
  float turns = std::fmod(values.rotation / -kTwoPi, 1.0f);
  if (turns < 0.0f) turns += 1.0f;
  g.rotation = turns;
  g.dx = values.translationX;
  g.dy = values.translationY;
  owner_->Gesture(g, 0.0f, 0.0f, pivot_, phase);
}

void CManipulationEventSink::ManipulationStarted(float x, float y) {
  started_ = 0;
  // The processor reports a start at its first contact, so with one finger nothing is sent and
  // ManipulationDelta begins the gesture later.
  if (contacts_ <= 1) return;
  updating_ = 1;
  started_ = 1;
  SetPivot(x, y);
  Send(ManipulationValues{}, 0);
}

void CManipulationEventSink::ManipulationDelta(float x, float y, const ManipulationValues& cumulative) {
  if (contacts_ >= 2) {
    if (started_ == 0) {
      SetPivot(x, y);
      started_ = 1;
    }
    // The first step is sent as phase 0, later ones as phase 1. After ClearInProgress the next
    // step is phase 0 again, with the old pivot.
    Send(cumulative, updating_ != 0 ? 1 : 0);
    updating_ = 1;
  } else if (started_ != 0) {
    // Down to one finger: ends the gesture now. The processor's own completion later finds
    // started_ at 0 and sends nothing.
    ManipulationCompleted(x, y, cumulative);
  }
}

void CManipulationEventSink::ManipulationCompleted(float, float, const ManipulationValues& cumulative) {
  if (started_ != 0) Send(cumulative, 2);
  started_ = 0;
  updating_ = 0;
  // The window must set the count again before another gesture can begin.
  contacts_ = 0;
}

/*
 * Turns contact samples from the input thread into records that the main thread takes one at a
 * time. StylusDown, Packets and StylusUp count the contacts, follow one of them for the pen values
 * and keep a sorted set of touch points, from which UpdateGesture adds up shift, turn and scale.
 * TakeRecord removes the oldest record and posts the pen down, ends the contact or hands the
 * gesture to the window. Taps and gestures are measured in screen pixels, while the pen values
 * stay in client pixels. StylusAdapter owns the plug-in and replaces it at each start.
 */
#include "framework/ui/stylus_plugin.h"

#include <cmath>
#include <new>

#include "platform/clock.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kTapMoveSquared = 100.0f;       // 10 pixels
constexpr float kGestureStartSquared = 2500.0f; // 50 pixels
constexpr uint32_t kTapDelayMs = 80;
// Rotation steps near half a turn come from fingers that crossed, not turned.
constexpr float kIgnoredRotationLow = 2.5132742f;
constexpr float kIgnoredRotationHigh = 3.7699115f;
constexpr float kLargestScaleStep = 2.0f;
constexpr float kSmallestScaleStep = 0.3f;

float DistanceSquared(float ax, float ay, float bx, float by) {
  float dx = ax - bx;
  float dy = ay - by;
  return dx * dx + dy * dy;
}

}  // namespace

// ---- input thread ----

void CSyncEventHandlerRTS::StylusDown(const StylusSample& s) {
  // Counted before the busy test because StylusUp lowers the count without looking at busy_; the
  // two would otherwise fall out of step.
  ++contacts_;
  if (contacts_ == 1) {
    pressure_ = 0.0f;
    trackedContact_ = s.id;
    contactLost_ = 0;
  }
  if (busy_ != 0) return;
  if (s.id == trackedContact_ && contactLost_ == 0) {
    inverted_ = s.inverted;
    x_ = s.x;
    y_ = s.y;
    pressure_ = s.pressure;
    tilt_ = s.tilt;
    azimuth_ = s.azimuth;
    wheel_ = s.wheel;
    twist_ = s.twist;
  }
  Point origin = window_ != nullptr ? window_->ClientOrigin() : Point{};
  float sx = static_cast<float>(origin.x) + s.x;
  float sy = static_cast<float>(origin.y) + s.y;
  {
    plat::SrwLockGuard guard(lock_);
    SetTouchPoint(s.id, sx, sy);
    // Both sets now hold the same ids in the same order, so the new finger causes no jump: the
    // next step is measured from here.
    for (int32_t i = 0; i < touchCount_; ++i) previousPoints_[i] = touchPoints_[i];
    previousCount_ = touchCount_;
  }
  if (contacts_ == 1) {
    gestureActive_ = 0;
    downX_ = sx;
    downY_ = sy;
    if (attached_ != 0 && tapPending_ == 0) {
      tapPending_ = 1;
      tapStart_ = plat::MillisecondClock();
    }
    return;
  }
  // The distance runs from where the first finger went down, not from where it is now. Fingers at
  // (50, 50) and (80, 90) give 900 + 1600 = 2500, which is not above the limit. A pen down already
  // under way also rules a gesture out.
  if (GestureSwitch != 0 && buttonDown_ == 0 && gestureActive_ == 0 && contacts_ == 2 &&
      DistanceSquared(downX_, downY_, sx, sy) > kGestureStartSquared) {
    downX_ = (downX_ + sx) * 0.5f;
    downY_ = (downY_ + sy) * 0.5f;
    gestureActive_ = 1;
    plat::SrwLockGuard guard(lock_);
    gestureCentreX_ = downX_;
    gestureCentreY_ = downY_;
    StylusRecord begin = gesture_;
    begin.type = 2;
    AppendRecord(begin);
  }
  // A second contact ends the wait for a tap whether or not a gesture began.
  tapPending_ = 0;
}

void CSyncEventHandlerRTS::Packets(const StylusSample& s) {
  if (busy_ != 0) return;
  Point origin = window_ != nullptr ? window_->ClientOrigin() : Point{};
  float sx = static_cast<float>(origin.x) + s.x;
  float sy = static_cast<float>(origin.y) + s.y;
  if (gestureActive_ != 0 && contacts_ >= 2 && GestureSwitch != 0) {
    {
      plat::SrwLockGuard guard(lock_);
      SetTouchPoint(s.id, sx, sy);
      UpdateGesture();
    }
    // Called after the guard above is gone, since QueueGestureRecord takes the same lock and an
    // SRW lock is not recursive.
    QueueGestureRecord(3);
  }
  // With gestures switched off there is no second finger to wait for, so the first packet ends the
  // wait even without movement.
  if (attached_ != 0 && tapPending_ != 0 && contacts_ == 1 &&
      (DistanceSquared(downX_, downY_, sx, sy) > kTapMoveSquared || GestureSwitch == 0)) {
    tapPending_ = 0;
    {
      plat::SrwLockGuard guard(lock_);
      QueueNeutral(0);
    }
    trackedContact_ = s.id;
    contactLost_ = 0;
  }
  // While contacts are down, the tracked one alone sets the pen values. With none down a hovering
  // pen gets through, but its pressure is left out below.
  if (contacts_ >= 1 && (s.id != trackedContact_ || contactLost_ != 0)) return;
  x_ = s.x;
  y_ = s.y;
  inverted_ = s.inverted;
  tilt_ = s.tilt;
  azimuth_ = s.azimuth;
  wheel_ = s.wheel;
  twist_ = s.twist;
  if (contacts_ > 0) pressure_ = s.pressure;
}

void CSyncEventHandlerRTS::StylusUp(int32_t id) {
  if (contacts_ > 0) --contacts_;
  {
    plat::SrwLockGuard guard(lock_);
    RemoveTouchPoint(id);
  }
  // The lift of another finger changes just the count and the points. The last lift goes on
  // whatever its id.
  if (contacts_ > 0 && (id != trackedContact_ || contactLost_ != 0)) return;
  if (attached_ != 0 && tapPending_ != 0) {
    tapPending_ = 0;
    plat::SrwLockGuard guard(lock_);
    QueueNeutral(0);  // a quick tap is still a pen down
  }
  // The end is queued even when no gesture began; ApplyGestureRecord drops one that has nothing
  // open. It must come before the reset of gesture_ below, or it would carry neutral values
  // instead of the final totals.
  if (GestureSwitch != 0) {
    {
      plat::SrwLockGuard guard(lock_);
      gestureCentreX_ = downX_;
      gestureCentreY_ = downY_;
    }
    QueueGestureRecord(4);
  }
  plat::SrwLockGuard guard(lock_);
  if (contacts_ == 0) touchCount_ = previousCount_ = 0;
  downX_ = downY_ = 0.0f;
  gesture_ = StylusRecord{};
  gestureActive_ = 0;
  StylusRecord up = gesture_;
  up.type = 1;
  AppendRecord(up);
  trackedContact_ = 0;
  contactLost_ = 0;
}

// ---- under the lock ----

void CSyncEventHandlerRTS::AppendRecord(const StylusRecord& record) {
  if (queueCount_ == kQueueCapacity) return;  // lost, the queue keeps what it has
  queue_[queueCount_++] = record;
}

void CSyncEventHandlerRTS::QueueNeutral(int32_t type) {
  StylusRecord r;
  r.type = type;
  AppendRecord(r);
}

// Keeps the points sorted by id, compared as unsigned, with one entry for an id. UpdateGesture
// pairs current and previous points by index and relies on this order. Once 16 points are held a
// new id is dropped, while known ids still move.
void CSyncEventHandlerRTS::SetTouchPoint(int32_t id, float x, float y) {
  int32_t at = 0;
  while (at < touchCount_ && static_cast<uint32_t>(touchPoints_[at].id) < static_cast<uint32_t>(id)) ++at;
  if (at < touchCount_ && touchPoints_[at].id == id) {
    touchPoints_[at].x = x;
    touchPoints_[at].y = y;
    return;
  }
  if (touchCount_ == kMaxTouchPoints) return;
  for (int32_t j = touchCount_; j > at; --j) touchPoints_[j] = touchPoints_[j - 1];
  touchPoints_[at] = ManipPoint{x, y, id};
  ++touchCount_;
}

void CSyncEventHandlerRTS::RemoveTouchPoint(int32_t id) {
  for (int32_t i = 0; i < touchCount_; ++i) {
    if (touchPoints_[i].id != id) continue;
    for (int32_t j = i; j + 1 < touchCount_; ++j) touchPoints_[j] = touchPoints_[j + 1];
    --touchCount_;
    return;
  }
}

// Adds one step, from the previous points to the current ones, to the totals in gesture_; the
// caller holds the lock. After a finger lifts the counts differ, and nothing is added until a
// StylusDown copies the points again.
void CSyncEventHandlerRTS::UpdateGesture() {
  int32_t n = touchCount_;
  if (n != previousCount_ || n < 2) return;
  float mx = 0, my = 0, qx = 0, qy = 0;
  for (int32_t i = 0; i < n; ++i) {
    mx += touchPoints_[i].x;
    my += touchPoints_[i].y;
    qx += previousPoints_[i].x;
    qy += previousPoints_[i].y;
  }
  mx /= static_cast<float>(n);
  my /= static_cast<float>(n);
  qx /= static_cast<float>(n);
  qy /= static_cast<float>(n);
  gesture_.dx += mx - qx;
  gesture_.dy += my - qy;
  int32_t counted = 0;
  float angles = 0, lengthsNow = 0, lengthsBefore = 0;
  for (int32_t i = 0; i < n; ++i) {
    float ax = touchPoints_[i].x - mx, ay = touchPoints_[i].y - my;
    float bx = previousPoints_[i].x - qx, by = previousPoints_[i].y - qy;
    float la = std::sqrt(ax * ax + ay * ay);
    float lb = std::sqrt(bx * bx + by * by);
    // A point on the centre has no direction, and leaving it out keeps lengthsBefore above 0 for
    // the division below. The negated tests catch NaN too.
    if (!(la > 0.0f) || !(lb > 0.0f)) continue;
    ++counted;
    // The difference is brought up to 0 or more: from 170 to -170 degrees it is -340, which
    // becomes the true step of 20.
    float d = std::atan2(ay, ax) - std::atan2(by, bx);
    while (d < 0.0f) d += kTwoPi;
    angles += d;
    lengthsNow += la;
    lengthsBefore += lb;
  }
  if (counted > 0) {
    float step = std::fmod(angles / static_cast<float>(counted), kTwoPi);
    // The limits are 144 and 216 degrees.
    if (step > kIgnoredRotationLow && step < kIgnoredRotationHigh) step = 0.0f;
    float scaleStep = lengthsNow / lengthsBefore;
    float rotation = std::fmod(gesture_.rotation + step, kTwoPi);
    if (rotation < 0.0f) rotation += kTwoPi;
    gesture_.rotation = rotation;
    if (scaleStep <= kLargestScaleStep && scaleStep >= kSmallestScaleStep) gesture_.scale *= scaleStep;
  }
  // The points move on even when a step was refused, so the jump is not measured again. From 100
  // to 300 pixels apart is refused; going on to 330 then counts as 1.1.
  for (int32_t i = 0; i < n; ++i) previousPoints_[i] = touchPoints_[i];
}

// Takes the lock itself, so it must be called without it. Only the last record may be overwritten;
// reaching further back would move an update across a begin, an end or a contact up.
void CSyncEventHandlerRTS::QueueGestureRecord(int32_t type) {
  plat::SrwLockGuard guard(lock_);
  // Updates coalesce: the one that waits takes the newest values, so the
  // window never lags behind fingers that have stopped.
  if (type == 3 && queueCount_ > 0 && queue_[queueCount_ - 1].type == 3) {
    queue_[queueCount_ - 1] = gesture_;
    queue_[queueCount_ - 1].type = 3;
    return;
  }
  gestureCentreX_ = downX_;
  gestureCentreY_ = downY_;
  StylusRecord r = gesture_;
  r.type = type;
  AppendRecord(r);
}

// ---- main thread ----

void CSyncEventHandlerRTS::TakeRecord() {
  StylusRecord record;
  bool have = false;
  {
    // The lock covers just the removal. The steps below take it again and call the window, so it
    // must be free by then.
    plat::SrwLockGuard guard(lock_);
    if (queueCount_ > 0) {
      record = queue_[0];
      for (int32_t i = 1; i < queueCount_; ++i) queue_[i - 1] = queue_[i];
      --queueCount_;
      have = true;
    }
  }
  if (have) {
    if (record.type == 0) {
      if (attached_ != 0) {
        buttonDown_ = 1;
        if (window_ != nullptr) window_->PenDownEvent();
      }
    } else if (record.type == 1) {
      tapPending_ = 0;
      EndContact();
    } else {
      ApplyGestureRecord(record);
    }
  }
  // The button counts as down from here on, but the window gets its event when a later call takes
  // the queued record.
  if (tapPending_ != 0 && attached_ != 0 && plat::MillisecondClock() - tapStart_ > kTapDelayMs) {
    tapPending_ = 0;
    buttonDown_ = 1;
    plat::SrwLockGuard guard(lock_);
    QueueNeutral(0);
  }
}

// Screen to client pixels: fingers at client (50, 50) and (150, 50) with the origin at (10, 20)
// have their centre at (110, 70), which gives the pivot (100, 50).
Point CSyncEventHandlerRTS::PivotFromCentre() {
  Point origin = window_ != nullptr ? window_->ClientOrigin() : Point{};
  return Point{static_cast<int32_t>(std::nearbyint(gestureCentreX_)) - origin.x,
               static_cast<int32_t>(std::nearbyint(gestureCentreY_)) - origin.y};
}

void CSyncEventHandlerRTS::ApplyGestureRecord(const StylusRecord& record) {
  if (GestureSwitch == 0) return;
  GestureRecord data;
  data.scale = record.scale;
  // Turns run the opposite way to the radians and are brought into 0 to 1: a quarter turn of
  // 1.5708 gives -0.25, then 0.75.
  float turns = std::fmod(record.rotation / -kTwoPi, 1.0f);
  if (turns < 0.0f) turns += 1.0f;
  data.rotation = turns;
  data.dx = record.dx;
  data.dy = record.dy;
  int32_t phase;
  if (record.type == 2) {
    gestureInProgress_ = 1;
    pivot_ = PivotFromCentre();
    phase = 0;
  } else if (record.type == 3) {
    // An update that finds no gesture open, for instance because its begin was discarded, opens
    // one itself, so the window gets phase 0 before phase 1.
    if (gestureInProgress_ == 0) pivot_ = PivotFromCentre();
    phase = gestureInProgress_ != 0 ? 1 : 0;
    gestureInProgress_ = 1;
  } else {
    if (gestureInProgress_ == 0) return;
    phase = 2;
    gestureInProgress_ = 0;
  }
  lastGesture_ = record;
  if (window_ != nullptr) window_->Gesture(data, gestureCentreX_, gestureCentreY_, pivot_, phase);
  if (record.type == 3) {
    plat::SrwLockGuard guard(lock_);
    int32_t drop = 0;
    while (drop < queueCount_ && queue_[drop].type == 3) ++drop;
    for (int32_t i = drop; i < queueCount_; ++i) queue_[i - drop] = queue_[i];
    queueCount_ -= drop;
  }
}

// Closes an open gesture with the last values applied, without going through the queue. The reset
// at the end matters while GestureSwitch is 0, when ApplyGestureRecord returns before its own.
void CSyncEventHandlerRTS::EndGesture() {
  if (gestureInProgress_ == 0) return;
  StylusRecord end = lastGesture_;
  end.type = 4;
  ApplyGestureRecord(end);
  gestureInProgress_ = 0;
}

// Can run while fingers are still down, so it leaves contacts_ alone for StylusUp to lower. A tap
// still waiting goes out as a pen down and a contact up.
void CSyncEventHandlerRTS::EndContact() {
  if (contacts_ > 0) {
    if (tapPending_ != 0) {
      tapPending_ = 0;
      plat::SrwLockGuard guard(lock_);
      QueueNeutral(0);
      QueueNeutral(1);
    }
    if (GestureSwitch != 0) QueueGestureRecord(4);
  }
  plat::SrwLockGuard guard(lock_);
  touchCount_ = previousCount_ = 0;
  downX_ = downY_ = 0.0f;
  gesture_ = StylusRecord{};
  gestureActive_ = 0;
  buttonDown_ = 0;
}

void CSyncEventHandlerRTS::DiscardStylusRecords() {
  plat::SrwLockGuard guard(lock_);
  if (queueCount_ == 0) return;
  // A run of pen downs and contact ups up to the up that closes it, then a
  // gesture from its begin to its end; other records stay in their order.
  auto discardRun = [this](int32_t opener, int32_t closer, int32_t middle) {
    int32_t i = 0;
    while (i < queueCount_ && queue_[i].type != opener) ++i;
    int32_t opened = 0;
    int32_t closed = 0;
    while (i < queueCount_) {
      int32_t t = queue_[i].type;
      if (t != opener && t != closer && t != middle) {
        ++i;
        continue;
      }
      if (t == opener) ++opened;
      if (t == closer) ++closed;
      // The next record slides into place i, so i must not advance here.
      for (int32_t j = i; j + 1 < queueCount_; ++j) queue_[j] = queue_[j + 1];
      --queueCount_;
      // Two openers need two closers before the run ends; without enough of them it goes on to the
      // end of the queue.
      if (t == closer && closed == opened) break;
    }
  };
  discardRun(0, 1, -1);
  discardRun(2, 4, 3);
}

int32_t CSyncEventHandlerRTS::GetStylusButtons() {
  if (busy_ != 0) return 0;
  // Asking for the buttons can change state: EndContact clears buttonDown_ before it is read
  // below.
  if (window_ != nullptr && window_->MouseEndWaiting()) EndContact();
  return buttonDown_;
}

// Also sets the global PenInverted, and leaves out.fromPen to the caller.
void CSyncEventHandlerRTS::GetStylusState(PenState& out) {
  out.x = x_;
  out.y = y_;
  out.pressure = pressure_;
  out.tilt = tilt_;
  out.azimuth = azimuth_;
  out.twist = twist_;
  out.wheel = wheel_;
  PenInverted = inverted_;
}

int32_t CSyncEventHandlerRTS::QueuedRecords() {
  plat::SrwLockGuard guard(lock_);
  return queueCount_;
}

bool CSyncEventHandlerRTS::PeekRecord(int32_t index, StylusRecord& out) {
  plat::SrwLockGuard guard(lock_);
  if (index < 0 || index >= queueCount_) return false;
  out = queue_[index];
  return true;
}

StylusRecord CSyncEventHandlerRTS::Gesture() {
  plat::SrwLockGuard guard(lock_);
  return gesture_;
}

// ---- adapter ----

ResultCode StylusAdapter::StartRealTimeStylus(StylusWindow* window) {
  if (plugin_ != nullptr) plugin_->SetBusy(1);
  ReleaseRealTimeStylus();
  // A new plug-in starts detached: until SetAttached(1) no tap waits and no pen down is posted. If
  // memory runs out plugin_ is null, which the adapter's methods test for.
  plugin_ = new (std::nothrow) CSyncEventHandlerRTS(window);
  return plugin_ != nullptr ? kResultSuccess : kResultOutOfMemory;
}

void StylusAdapter::ReleaseRealTimeStylus() {
  delete plugin_;
  plugin_ = nullptr;
}

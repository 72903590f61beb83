#pragma once
// Two-finger manipulation of a palette window: our own processor turns the
// window's touch contacts into cumulative translation, scale and rotation,
// and the event sink hands them to the window's gesture operation in the form
// the stylus gestures take (scale, rotation in turns, dx, dy; pivot; phase 0
// begin, 1 update, 2 end). Both run on the thread that feeds the contacts, the
// main thread.
#include <cstdint>

#include "framework/ui/stylus_plugin.h"

// Cumulative values since the manipulation started. Positions in pixels,
// rotation in radians (screen coordinates, y downwards).
struct ManipulationValues {
  float translationX = 0.0f;
  float translationY = 0.0f;
  float scale = 1.0f;
  float expansion = 0.0f;  // growth of the mean radius, pixels
  float rotation = 0.0f;
};

class CManipulationEventSink;

class ManipulationProcessor {
 public:
  static constexpr int32_t kMaxContacts = 16;
  static constexpr float kDefaultMinimumRadius = 70.0f;

  void SetMinimumScaleRotateRadius(float pixels) { minimumRadius_ = pixels; }
  float MinimumScaleRotateRadius() const { return minimumRadius_; }
  void SetSink(CManipulationEventSink* sink) { sink_ = sink; }
  CManipulationEventSink* Sink() const { return sink_; }

  // Screen pixels.
  void ProcessDown(int32_t id, float x, float y);
  void ProcessMove(int32_t id, float x, float y);
  void ProcessUp(int32_t id);
  const ManipulationValues& Values() const { return values_; }

 private:
  struct Contact {
    int32_t id;
    float x, y;        // now
    float refX, refY;  // at the previous step
  };
  void Rebase();

  Contact contacts_[kMaxContacts] = {};
  int32_t count_ = 0;
  float minimumRadius_ = kDefaultMinimumRadius;
  ManipulationValues values_;
  float lastX_ = 0.0f;
  float lastY_ = 0.0f;
  CManipulationEventSink* sink_ = nullptr;
};

class CManipulationEventSink {
 public:
  explicit CManipulationEventSink(StylusWindow* owner) : owner_(owner) {}

  // False without a processor or when connected already.
  bool ConnectManipulationEvents(ManipulationProcessor* processor);
  bool DisconnectManipulationEvents();

  // The owner window keeps the number of contacts from its touch input.
  void SetContacts(int32_t contacts) { contacts_ = contacts; }
  // A manipulation is under way (begun and not yet ended or cleared); the
  // window then leaves the emulated button presses alone.
  int32_t InProgress() const { return updating_; }
  void ClearInProgress() { updating_ = 0; }

  void ManipulationStarted(float x, float y);
  void ManipulationDelta(float x, float y, const ManipulationValues& cumulative);
  void ManipulationCompleted(float x, float y, const ManipulationValues& cumulative);

 private:
  void SetPivot(float x, float y);
  void Send(const ManipulationValues& values, int32_t phase);

  StylusWindow* owner_;
  int32_t updating_ = 0;
  int32_t started_ = 0;
  int32_t contacts_ = 0;
  Point pivot_;
  ManipulationProcessor* processor_ = nullptr;
};

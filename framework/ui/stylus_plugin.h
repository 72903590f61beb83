#pragma once
// Touch and stylus contacts of one window, turned into pen values and a small
// stream of records: pen down, contact up, two-finger gesture begin, update
// and end. The contact handlers run on the input thread; the main thread takes
// one record per tick and acts on it. A single finger becomes a pen down only
// after 80 ms, or sooner when it moves more than 10 pixels or lifts, so that a
// second finger can still make the contact a gesture.
//
// The touch points, the gesture and the record queue change only under the
// lock; the single pen values and the flags are 32-bit atomic values read
// without it (a sample may mix two packets, which the painting loops accept).
#include <atomic>
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/ui/gesture_record.h"
#include "framework/ui/tablet_manager.h"
#include "platform/locks.h"

// 0 pen down, 1 contact up, 2 gesture begin, 3 gesture update, 4 gesture end.
// A neutral record has scale 1 and every other value 0.
struct StylusRecord {
  float scale = 1.0f;
  float rotation = 0.0f;  // radians
  float dx = 0.0f;
  float dy = 0.0f;
  int32_t type = 0;
};

// One contact sample as the input thread delivers it.
struct StylusSample {
  int32_t id = 0;          // stylus or finger id
  float x = 0.0f;          // client pixels of the window
  float y = 0.0f;
  float pressure = 1.0f;   // 0..1
  float tilt = 1.0f;       // quarter turns
  float azimuth = 0.0f;    // turns
  float twist = 1.0f;      // turns; 1.0 when the device has none
  float wheel = 1.0f;
  int32_t inverted = 0;
};

// What the plug-in needs of its window; the window fills it in.
class StylusWindow {
 public:
  // Screen position of the client area's (0, 0).
  virtual Point ClientOrigin() = 0;
  // A mouse message from button up (0x202) to 0x20E waits for the window.
  virtual bool MouseEndWaiting() = 0;
  // The pen-down event (message 0x8064, wParam 1) through the application's
  // message filter.
  virtual void PenDownEvent() = 0;
  // The gesture with its centre (screen pixels), its pivot (client pixels)
  // and its phase: 0 begin, 1 update, 2 end.
  virtual void Gesture(const GestureRecord& gesture, float centreX, float centreY, Point pivot, int32_t phase) = 0;

 protected:
  ~StylusWindow() = default;
};

class CSyncEventHandlerRTS {
 public:
  static constexpr int32_t kMaxTouchPoints = 16;
  static constexpr int32_t kQueueCapacity = 64;

  explicit CSyncEventHandlerRTS(StylusWindow* window) : window_(window) {}

  // Input thread.
  void StylusDown(const StylusSample& sample);
  void Packets(const StylusSample& sample);
  void StylusUp(int32_t id);

  // Main thread.
  void TakeRecord();
  void EndContact();
  void EndGesture();
  void DiscardStylusRecords();
  int32_t GetStylusButtons();
  void GetStylusState(PenState& out);

  void SetAttached(int32_t attached) { attached_ = attached; }
  void SetBusy(int32_t busy) { busy_ = busy; }

  // Tests and benchmarks.
  int32_t QueuedRecords();
  bool PeekRecord(int32_t index, StylusRecord& out);
  int32_t Contacts() const { return contacts_; }
  int32_t ButtonDown() const { return buttonDown_; }
  int32_t TapPending() const { return tapPending_; }
  int32_t GestureActive() const { return gestureActive_; }
  StylusRecord Gesture();

 private:
  struct ManipPoint {
    float x = 0.0f;  // screen pixels
    float y = 0.0f;
    int32_t id = 0;
  };

  // Under the lock.
  void AppendRecord(const StylusRecord& record);
  void SetTouchPoint(int32_t id, float x, float y);
  void RemoveTouchPoint(int32_t id);
  void UpdateGesture();
  void QueueGestureRecord(int32_t type);
  void ApplyGestureRecord(const StylusRecord& record);
  void QueueNeutral(int32_t type);
  Point PivotFromCentre();

  StylusWindow* window_;
  std::atomic<float> x_{0.0f};
  std::atomic<float> y_{0.0f};
  std::atomic<float> pressure_{1.0f};
  std::atomic<float> tilt_{1.0f};
  std::atomic<float> azimuth_{0.0f};
  std::atomic<float> twist_{0.0f};
  std::atomic<float> wheel_{1.0f};
  std::atomic<int32_t> inverted_{0};
  std::atomic<int32_t> attached_{0};
  std::atomic<int32_t> busy_{0};
  std::atomic<int32_t> contacts_{0};
  std::atomic<int32_t> buttonDown_{0};
  plat::SrwLock lock_;
  ManipPoint touchPoints_[kMaxTouchPoints];
  int32_t touchCount_ = 0;
  ManipPoint previousPoints_[kMaxTouchPoints];
  int32_t previousCount_ = 0;
  std::atomic<float> downX_{0.0f};
  std::atomic<float> downY_{0.0f};
  StylusRecord gesture_;
  StylusRecord lastGesture_;
  float gestureCentreX_ = 0.0f;
  float gestureCentreY_ = 0.0f;
  std::atomic<int32_t> tapPending_{0};
  std::atomic<int32_t> gestureActive_{0};
  std::atomic<uint32_t> tapStart_{0};
  StylusRecord queue_[kQueueCapacity];
  int32_t queueCount_ = 0;
  int32_t gestureInProgress_ = 0;
  Point pivot_;
  std::atomic<int32_t> trackedContact_{0};
  std::atomic<int32_t> contactLost_{0};
};

// The window's pair: the contact source and the plug-in. Owned by the window.
class StylusAdapter {
 public:
  StylusAdapter() = default;
  ~StylusAdapter() { ReleaseRealTimeStylus(); }
  StylusAdapter(const StylusAdapter&) = delete;
  StylusAdapter& operator=(const StylusAdapter&) = delete;

  // Makes the plug-in for the window; kResultOutOfMemory when it cannot.
  ResultCode StartRealTimeStylus(StylusWindow* window);
  void ReleaseRealTimeStylus();
  CSyncEventHandlerRTS* Plugin() const { return plugin_; }

  int32_t GetStylusButtons() { return plugin_ != nullptr ? plugin_->GetStylusButtons() : 0; }
  // 1 while a contact is down or a pen down is under way.
  int32_t HasContact() const {
    return plugin_ != nullptr && (plugin_->Contacts() > 0 || plugin_->ButtonDown() != 0) ? 1 : 0;
  }
  void GetStylusState(PenState& out) {
    if (plugin_ != nullptr) plugin_->GetStylusState(out);
  }

 private:
  CSyncEventHandlerRTS* plugin_ = nullptr;
};

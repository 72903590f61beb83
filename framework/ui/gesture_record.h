#pragma once
// The two-finger gesture as the pen and touch input hands it to the widgets:
// the scale factor, the rotation in turns and the translation, all measured
// from the start of the gesture.
struct GestureRecord {
  float scale = 1.0f;
  float rotation = 0.0f;
  float dx = 0.0f;
  float dy = 0.0f;
};

#pragma once
// CProjectInfo: the description of a painting that the messages creating,
// saving and opening paintings carry, and that a canvas is set up from. One
// type for all of them, kept with the layer model, its lowest user: its size,
// the picture a new painting starts from, its paper, its file and its name.
#include <cstdint>

#include "app/layers/paper_settings.h"
#include "framework/core/path.h"
#include "framework/core/wide_string.h"

struct CProjectInfo {
  int32_t width = 0;
  int32_t height = 0;
  vCString imagePath;
  PaperSettings* paper = nullptr;  // null: the program-wide default record
  vCFRef file;
  vCString name;
};

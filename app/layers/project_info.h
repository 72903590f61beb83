#pragma once
// CProjectInfo: the description of a painting. Each document holds one; the
// panes, dialogs, commands and the backbone fill a temporary one to ask for a
// new painting, to open or save a file or to change a painting's settings,
// and hand it by address with the painting messages. The layers read it when
// a new painting is set up, which is why it lives with them.
//
// A plain value record: copies take every field, the canvas preset is only
// pointed at.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/path.h"
#include "framework/core/wide_string.h"

struct PaperSettings;

// The name of a painting that has not been named yet.
inline constexpr const char16_t* kUnnamedPaintingName = u"%%%";

class CProjectInfo : public vCBaseObject {
 public:
  // 800 by 600 at 72 pixels per inch, unnamed, never saved, unmodified.
  CProjectInfo();
  // Both texts are copies; the preset is pointed at as given. Everything else
  // as the default.
  CProjectInfo(int32_t width, int32_t height, vCString name, vCString secondText, PaperSettings* canvasPreset);
  CProjectInfo(const CProjectInfo& other);
  CProjectInfo& operator=(const CProjectInfo& other);
  virtual ~CProjectInfo() = default;

  int32_t width = 800;
  int32_t height = 600;
  vCString name{kUnnamedPaintingName};
  // Empty for a painting never saved.
  vCFRef file;
  // 1 while the painting has changes not yet saved.
  int32_t modified = 0;
  // The full constructor's second text: the image file a new painting starts
  // from, empty for none.
  vCString imagePath;
  // The canvas (paper and colour) settings a new painting starts from; null
  // for the program-wide default record. Not owned.
  PaperSettings* paper = nullptr;
  float resolution = 72.0f;  // pixels per inch
  // The unit the size was chosen in, numbered as the measurement controls
  // number their units.
  int32_t unit = 0;
  int32_t spare = 0;
};

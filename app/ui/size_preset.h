#pragma once
// CTN3SizePreset: a canvas size kept as a small file of its own: width and
// height in a unit, a resolution, the unit and the size entry's page. The
// size entry saves the size it shows as one and applies a chosen one.
//
// The file: a header line (the text of string 267 followed by the format
// digit "2", CR LF, UTF-16), then tagged chunks of the values; unknown tags
// are skipped, so a reader of this version takes later files too.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCFRef;
class vCStream;

namespace size_preset {
inline constexpr uint32_t kHeaderStringId = 267;
inline constexpr uint32_t kWidthTag = 0xFF003401u;
inline constexpr uint32_t kHeightTag = 0xFF003402u;
inline constexpr uint32_t kResolutionTag = 0xFF003101u;
inline constexpr uint32_t kUnitTag = 0xFF003400u;
inline constexpr uint32_t kPageTag = 0xFF003404u;
}  // namespace size_preset

class CTN3SizePreset : public vCCmdTarget {
 public:
  CTN3SizePreset() = default;
  ~CTN3SizePreset() override = default;

  // The name becomes the file's name without folder and extension. 6 for a
  // header that is not ours (or no header text in the string tables), 17 for
  // a record whose size cannot be, else the file's own failures.
  ResultCode LoadFromFile(const vCFRef& file);
  // Writes the file whole (any former content goes): 0, or the first failure.
  ResultCode SaveToFile(const vCFRef& file) const;

  float width = -1.0f;
  float height = -1.0f;
  float resolution = -1.0f;
  int32_t unit = -1;
  vCString name;
  int32_t page = 1;
};

// The stream holds a size preset's header; the stream is rewound.
bool IsSizePresetFile(vCStream* stream);

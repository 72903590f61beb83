#pragma once
// CTN3CanvasPreset: the look of a canvas surface kept as a ".cpr" file: the
// paper (colour, opacity, the grain image with its scale and depth, shine,
// reflect, the lighting switch and a name) and the surface pattern (its
// picture, scale and opacity). The canvas controls and the new-painting
// dialog edit one, the canvas preset manager (canvas_preset_manager.h) reads,
// writes and applies them.
//
// The file: a header line (the text of string 282, CR LF, written and read by
// the stream's own text-line calls, UTF-16), then tagged chunks with small
// tags: 0 the format version (2), 3 the colour, 4 the opacity, 5 the grain
// scale, 6 a placeholder (written as the int32 0, read as a float and
// dropped), 7 the depth, 8 the shine, 9 the reflect, 10 the grain and 11 the
// pattern as PNG (only when there is a picture), 12 the pattern's scale, 13
// its opacity, 14 the switch, 15 the paper's name. A reader also takes 1 (a
// text it drops) and 2 (a grain named by resource, path or grain item) and
// skips tags above 15.
//
// The preset owns its grain and pattern pictures; the records it hands out
// point at them and are valid until the preset changes or goes.
//
// Main thread only.
#include <cstdint>

#include "app/layers/paper_settings.h"
#include "app/layers/surface_settings.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CImage;
class CImage8;
class CTN3ResourceCategory;
class vCFRef;
class vCStream;

namespace canvas_preset {
inline constexpr uint32_t kHeaderStringId = 282;
inline constexpr int32_t kFormatVersion = 2;
enum : uint32_t {
  kTagVersion = 0,
  kTagDroppedText = 1,
  kTagGrainName = 2,
  kTagColour = 3,
  kTagOpacity = 4,
  kTagScale = 5,
  kTagPlaceholder = 6,
  kTagDepth = 7,
  kTagShine = 8,
  kTagReflect = 9,
  kTagGrainImage = 10,
  kTagPatternImage = 11,
  kTagPatternScale = 12,
  kTagPatternOpacity = 13,
  kTagSwitch = 14,
  kTagName = 15,
};
}  // namespace canvas_preset

class CTN3CanvasPreset : public vCCmdTarget {
 public:
  // The default paper and surface, no pictures, version -1.
  CTN3CanvasPreset();
  ~CTN3CanvasPreset() override;
  CTN3CanvasPreset(const CTN3CanvasPreset&) = delete;
  CTN3CanvasPreset& operator=(const CTN3CanvasPreset&) = delete;

  // Both records copied (no surface: the default one) and the pictures they
  // point at copied in place of the preset's (a picture that cannot be
  // copied is left out). 6 without a paper record.
  ResultCode SetFrom(const PaperSettings* paper, const SurfaceSettings* surface);
  // The same from another preset; 6 for none.
  ResultCode CopyFrom(const CTN3CanvasPreset* other);
  // The records, pointing at the preset's own pictures. The paper's surface
  // pointer is null until a caller links the preset's surface into it.
  PaperSettings* GetPaper();
  SurfaceSettings* GetSurface();
  CImage8* GetGrainImage() const { return grain_; }
  CImage* GetPatternImage() const { return pattern_; }

  // A file whose path exists (else 6), opened for reading (else 16), read
  // through LoadFromStream with its full path as the name.
  ResultCode LoadFromFile(const vCFRef& file);
  // The stream must start with the header (else 16); the records start
  // afresh, Read fills them and its answer is dropped, and a name given
  // becomes the paper's name: 0 once the header passed.
  ResultCode LoadFromStream(vCStream* stream, const vCString& name);
  // The paper afresh, then the records from the stream's start: 6 for a
  // wrong header, 17 for a record whose size cannot be, a record's failure as
  // it is; at the end 0 when a grain picture was read, else 24.
  ResultCode Read(vCStream* stream);
  // Written beside the file and moved onto its name once whole, so a failed
  // write leaves the file as it was. 6 for a reference without a path.
  ResultCode SaveToFile(const vCFRef& file);

  // The grain (8-bit) or pattern (32-bit) becomes the picture decoded from
  // the stream or file; the old one goes first in any case. 24 when nothing
  // decodes; the file forms answer 6 for a file that is not there.
  ResultCode LoadGrainFromStream(vCStream* stream);
  ResultCode LoadGrainFromFile(const vCFRef& file);
  ResultCode LoadTextureFromStream(vCStream* stream);
  ResultCode LoadTextureFromFile(const vCFRef& file);
  // Without a grain, the grain of the name: an 8-bit picture resource of
  // the name, else the first item of that name (a path's file name) in the
  // canvas preset manager's grain collection. 24 when the item found does not
  // decode.
  ResultCode LoadGrainByName(const vCString& name);

  int32_t version = -1;

 private:
  void DropGrain();
  void DropPattern();
  void LinkPictures();
  // One record at the stream's position, of the payload's size.
  ResultCode ReadRecord(vCStream* stream, uint32_t tag, int64_t size);

  PaperSettings paper_;
  SurfaceSettings surface_;
  CImage8* grain_ = nullptr;   // owned
  CImage* pattern_ = nullptr;  // owned
};

// The file's bytes at the stream's start: 6 without a stream or paper, 24
// when the header text is missing from the string tables, else the first
// failing write. A picture that does not encode leaves its record out.
ResultCode WriteCanvasPresetFile(vCStream* stream, const PaperSettings* paper, const SurfaceSettings* surface);
// The stream starts with the header line (compared exactly once trimmed);
// the stream is rewound.
bool IsCanvasPresetStream(vCStream* stream);
// The item check of the canvas preset collection: the header compared
// without regard to case; false while the string tables lack it.
int32_t IsCanvasPresetFile(vCStream* stream, CTN3ResourceCategory* category);

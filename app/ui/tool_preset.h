#pragma once
// CTN3ToolPreset: one saved configuration of a painting tool, a file of its
// tool's preset collection: the tool's settings record exactly as the tool
// wrote it, an optional icon, the tool it belongs to (as its select-tool
// command), and the colours in use when it was saved, applied with it when
// asked. A preset is a short-lived object: it is bound to a file, read (the
// header alone for lists, whole when it is applied) or filled from a tool and
// written.
//
// The tool preset file, a run of tagged chunks (32-bit tag, 64-bit payload
// size, payload; little-endian) in this order:
//   1   text   the header "Tintora3ToolPreset" (first; trimmed, case counts)
//   2   int32  the version, 2 (second; any other is refused)
//   3   bytes  the icon as a PNG file, when the preset has one
//   4   text   the name of the tool's select-tool command; a few former
//              names are read as the commands that took their place
//   5   bytes  the tool's settings record
//   6   int32  include size (a file without it applies the stored size)
//   7   int32  include colour
//   8   3 x float32  the colour: hue, lightness, saturation
//   9   3 x float32  the secondary colour, the same way
//   10  float32 the metallic amount
// A text is UTF-16 followed by CR LF (a memory stream adds a NUL), its size
// counting them all. Chunks after the version may come in any order; others
// are passed over.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CImage;
class CToolBase;
class vCMemFile;
class vCStream;

namespace tool_preset {
inline constexpr char16_t kHeader[] = u"Tintora3ToolPreset";
inline constexpr int32_t kVersion = 2;
enum : uint32_t {
  kTagHeader = 1,
  kTagVersion = 2,
  kTagIcon = 3,
  kTagToolName = 4,
  kTagSettings = 5,
  kTagIncludeSize = 6,
  kTagIncludeColour = 7,
  kTagColour = 8,
  kTagSecondaryColour = 9,
  kTagMetallic = 10,
};
// The text tool's id: its reset keeps its style but the font's name.
inline constexpr int32_t kTextToolId = 4919;
}  // namespace tool_preset

class CTN3ToolPreset : public vCCmdTarget {
 public:
  CTN3ToolPreset();
  ~CTN3ToolPreset() override;
  CTN3ToolPreset(const CTN3ToolPreset&) = delete;
  CTN3ToolPreset& operator=(const CTN3ToolPreset&) = delete;

  // Reads the file when it is not read yet, then hands the settings record
  // to the preset's tool (reset to its defaults first; the stored size only
  // with include size), the colours too with include colour. The current
  // tool's panes hear of it, and a recording script records it. 0; 6
  // without a settings record; 24 when the file cannot be read or the tool
  // cannot be had; else what the script answers.
  ResultCode ApplyToTool();
  // A 32-bit copy of the image, or none for null: 0; 24 when the copy
  // cannot be made (the preset then has no icon).
  ResultCode SetIcon(const CImage* image);
  // A copy of the reference: 0, 24 when it cannot be made.
  ResultCode SetFileRef(const vCFPath* file);
  // The file's name without folder and extension, and its full path; empty
  // without a file.
  void GetName(vCString& out) const;
  void GetFilePath(vCString& out) const;

  int32_t IsLoaded() const { return loaded_; }
  vCMemFile* GetSettings() const { return settings_; }
  const CImage* GetIcon() const { return icon_; }
  const vCFRef* GetFileRef() const { return file_; }
  // The select-tool command of the preset's tool; -1 for a name no command
  // has.
  int32_t GetTool() const { return tool_; }
  void SetTool(int32_t command) { tool_ = command; }
  int32_t GetIncludeColour() const { return include_colour_; }
  int32_t GetIncludeSize() const { return include_size_; }
  void SetIncludeColour(int32_t on) { include_colour_ = on; }
  void SetIncludeSize(int32_t on) { include_size_ = on; }
  const float* GetColour() const { return colour_; }
  const float* GetSecondaryColour() const { return secondary_; }
  float GetMetallic() const { return metallic_; }

 private:
  friend ResultCode ReadToolPreset(CTN3ToolPreset* preset, const vCFPath* file, int32_t header_only);
  friend ResultCode WriteToolPreset(CTN3ToolPreset* preset, vCStream* stream, CToolBase* tool);

  int32_t loaded_ = 0;
  vCMemFile* settings_ = nullptr;  // owned
  CImage* icon_ = nullptr;         // owned
  vCFRef* file_ = nullptr;         // owned
  int32_t tool_ = 0;
  int32_t include_colour_ = 0;
  int32_t include_size_ = 0;
  float colour_[3] = {-1.0f, -1.0f, -1.0f};
  float secondary_[3] = {-1.0f, -1.0f, -1.0f};
  float metallic_ = -1.0f;
};

// Reads the preset file into the preset (whose file becomes a copy of the
// reference given): 0; 6 for a file that is no tool preset of version 2; 16
// for a damaged file (a chunk reaching past the end, a value that cannot be
// read: what was read before stays); 24 without memory; or the open's code.
// With header_only the settings record is passed over and the preset does
// not count as read.
ResultCode ReadToolPreset(CTN3ToolPreset* preset, const vCFPath* file, int32_t header_only);
// Writes the preset file for the tool (the backbone's current tool when
// null): the preset's icon and flags, the tool's command name and settings
// record, and the application's colours as they are now. 0, 6 without a
// stream, 24 without a current tool, or the first failing write's code.
ResultCode WriteToolPreset(CTN3ToolPreset* preset, vCStream* stream, CToolBase* tool);
// The stream begins with the preset header; it is rewound either way.
bool IsToolPresetFile(vCStream* stream);
// A new preset bound to the file when the file exists (nothing read yet),
// else null. The caller deletes it.
CTN3ToolPreset* OpenToolPresetFile(const vCFPath* file);
// The select-tool command the name in a preset file stands for: the
// command table's name, letter case aside, or one of its former names; -1
// for none.
int32_t ToolCommandFromPresetName(const vCString& name);

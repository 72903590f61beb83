#pragma once
// The things the user keeps in the toolbox: tool presets, layers of the
// painting, stencils, reference images, tracing images with their settings and
// custom colour pickers. An item only names what it stands for (by name, file
// or serial) and looks it up each time it is drawn or used, so a thing that
// has gone away makes its item do nothing or report why, never crash.
//
// Every item writes and reads its fields as one record of tagged chunks inside
// the toolbox content (toolbox.h): chunk 0 the name (only when set), chunk 1
// the position in the toolbox's insertion order, 1000 and up the kind's own.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/tracing_manager.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CFrisketWidget;
class CImage;
class CTN2Reference;
class CTextList;
class CWidget;
class vCStream;

namespace toolbox {
// The item kinds; kind 1 names the panel's section of local swatches and is
// never an item.
inline constexpr int32_t kPreset = 0;
inline constexpr int32_t kSwatches = 1;
inline constexpr int32_t kLayer = 2;
inline constexpr int32_t kStencil = 3;
inline constexpr int32_t kReference = 4;
inline constexpr int32_t kTracing = 5;
inline constexpr int32_t kPicker = 6;

// The common chunks of an item record.
inline constexpr uint32_t kRecordName = 0;
inline constexpr uint32_t kRecordPosition = 1;

// A stencil item's id when its stencil was not found (no stencil has it).
inline constexpr uint32_t kNoStencil = 0xFFFFFFFFu;

// Tabs, blanks, line feeds and carriage returns: what names lose at both ends.
inline constexpr char16_t kBlanks[] = u"\t \n\r";

// The size fitted into the box keeping the aspect ratio, dividing in whole
// numbers (a 400 x 100 picture in 50 x 50 is 50 x 12); a size that already
// fits is kept, never enlarged.
Point FitWithin(int32_t width, int32_t height, int32_t box_width, int32_t box_height);

// A string chunk's text: the payload's UTF-16 units up to its NUL, stripped of
// blanks at both ends. 6 for a null stream; the read's failure.
ResultCode ReadTextPayload(vCStream* stream, int64_t size, vCString* out);

// A string-table text, empty for the tables' "%%" answer of a missing id.
vCString TextOf(uint32_t id, int32_t part = 0);
}  // namespace toolbox

// A tool command id of the older numbering to the current one; -1 for the ids
// that named no tool, and for any other.
int32_t ConvertOldToolCommand(uint32_t old_id);

// The next item serial of the program-wide counter (the first is 0).
uint32_t NextToolboxSerial();

class CTN4ToolboxObject : public vCCmdTarget {
 public:
  CTN4ToolboxObject();
  ~CTN4ToolboxObject() override = default;
  CTN4ToolboxObject(const CTN4ToolboxObject&) = delete;
  CTN4ToolboxObject& operator=(const CTN4ToolboxObject&) = delete;

  // Draws the item's preview into the picture widget's image.
  virtual ResultCode DrawPreview(CWidget* picture, int32_t refresh);
  // Sizes the picture widget for the preview inside the box (null: none).
  virtual ResultCode FitPreview(CWidget* picture, const Rect* box);
  // What the item is called when it has no name of its own.
  virtual void GetDefaultName(vCString* out) const;
  // Whether a new item asks the user for its name.
  virtual bool AsksForName() const;
  // What a click on the item's cell does; 0 also after a report.
  virtual ResultCode Use();
  // Appends the kind's own menu entries; 2 when it did.
  virtual ResultCode AddMenuEntries(CTextList* menu, vCArray<int32_t>* ticked, vCArray<int32_t>* disabled);
  // Adds the ticked and disabled command ids of the kind's entries.
  virtual ResultCode GetMenuStates(vCArray<int32_t>* ticked, vCArray<int32_t>* disabled, vCCmdTarget* thing);
  // Asked of the item already kept, with the new item of the same kind.
  virtual bool IsSame(const CTN4ToolboxObject& other) const;
  // Every kind is owned by its group.
  virtual bool IsOwned() const = 0;
  // The kind's own chunks of the record.
  virtual ResultCode WriteFields(vCStream* stream);
  // One of the kind's own chunks, the stream at its payload; tags the kind
  // does not know give 0.
  virtual ResultCode ReadField(uint32_t tag, int64_t size, vCStream* stream);

  // The item's own name, else its default name.
  void GetDisplayName(vCString* out) const;
  // Only for the kinds that ask for a name.
  void SetName(const vCString& name);
  // Appends the record as chunk 2 of the entry: 6 for no stream, else the
  // first failure (nothing is appended then).
  ResultCode WriteRecord(vCStream* entry);
  // Reads a record from the stream's position to its end: 0, 2 for a cut-off
  // chunk head, 16 for a chunk running past the end, or the kind's failure.
  ResultCode ReadRecord(vCStream* record);

  int32_t GetKind() const { return kind_; }
  uint32_t GetSerial() const { return serial_; }
  const vCString& GetName() const { return name_; }
  int32_t GetPosition() const { return position_; }
  void SetPosition(int32_t position) { position_ = position; }

 protected:
  int32_t kind_ = -1;
  uint32_t serial_ = 0;
  vCString name_;
  int32_t position_ = -1;
};

// Presets and pickers: a collection name and an item name.
class CTN4ToolboxCollectionObject : public CTN4ToolboxObject {
 public:
  void GetDefaultName(vCString* out) const override;
  bool IsSame(const CTN4ToolboxObject& other) const override;
  ResultCode WriteFields(vCStream* stream) override;
  ResultCode ReadField(uint32_t tag, int64_t size, vCStream* stream) override;

  vCString collection_name;
  vCString item_name;
};

// Items that stand for a file.
class CTN4ToolboxFileObject : public CTN4ToolboxObject {
 public:
  ~CTN4ToolboxFileObject() override;
  void GetDefaultName(vCString* out) const override;
  bool IsSame(const CTN4ToolboxObject& other) const override;
  // 6 for no file; the item keeps its own copy of the reference and then
  // takes what it needs from the file (SetFromFile).
  ResultCode SetFile(const vCFRef* file);
  virtual ResultCode SetFromFile(const vCFRef* file);
  const vCFRef* GetFile() const { return file_; }

 protected:
  vCFRef* file_ = nullptr;  // owned
};

// The picked-up data of a tool preset.
struct CTN4CreatePresetData {
  vCString category;
  vCString name;
  CImage* image = nullptr;  // stays the caller's
  int32_t include_size = 0;
  int32_t include_colour = 0;
  int32_t tool_id = -1;  // -1: the current tool
};

class CTN4ToolboxPreset : public CTN4ToolboxCollectionObject {
 public:
  CTN4ToolboxPreset();
  ~CTN4ToolboxPreset() override;
  ResultCode DrawPreview(CWidget* picture, int32_t refresh) override;
  bool AsksForName() const override { return false; }
  ResultCode Use() override;
  bool IsSame(const CTN4ToolboxObject& other) const override;
  bool IsOwned() const override { return true; }
  ResultCode WriteFields(vCStream* stream) override;
  ResultCode ReadField(uint32_t tag, int64_t size, vCStream* stream) override;
  // 6 for no record.
  ResultCode SetFromPresetData(const CTN4CreatePresetData* data, int32_t tool_command);

  int32_t tool_command = -1;
  CImage* preview = nullptr;  // owned
};

class CTN4ToolboxPicker : public CTN4ToolboxCollectionObject {
 public:
  CTN4ToolboxPicker();
  ResultCode DrawPreview(CWidget* picture, int32_t refresh) override;
  bool AsksForName() const override { return false; }
  ResultCode Use() override;
  bool IsOwned() const override { return true; }
};

class CTN4ToolboxLayer : public CTN4ToolboxObject {
 public:
  CTN4ToolboxLayer();
  ResultCode DrawPreview(CWidget* picture, int32_t refresh) override;
  ResultCode FitPreview(CWidget* picture, const Rect* box) override;
  void GetDefaultName(vCString* out) const override;
  ResultCode Use() override;
  ResultCode AddMenuEntries(CTextList* menu, vCArray<int32_t>* ticked, vCArray<int32_t>* disabled) override;
  bool IsSame(const CTN4ToolboxObject& other) const override;
  bool IsOwned() const override { return true; }
  ResultCode WriteFields(vCStream* stream) override;
  ResultCode ReadField(uint32_t tag, int64_t size, vCStream* stream) override;
  // The layer's index in the painting's list, -1 when it is gone.
  int32_t LayerIndex() const;

  int32_t layer_id = 0;
};

// A stencil of the painting, found by its id through the stencil manager.
class CTN4ToolboxStencil : public CTN4ToolboxObject {
 public:
  CTN4ToolboxStencil();
  // The stencil fitted into the picture's image; nothing when it is gone or
  // not on the current canvas.
  ResultCode DrawPreview(CWidget* picture, int32_t refresh) override;
  void GetDefaultName(vCString* out) const override;
  // Shows or hides the stencil as its own menu's entry does.
  ResultCode Use() override;
  // The stencil's own menu (a ruler's or any other's) with its states.
  ResultCode AddMenuEntries(CTextList* menu, vCArray<int32_t>* ticked, vCArray<int32_t>* disabled) override;
  // Hidden, mode, a ruler's units ticked; a ruler's invert and library
  // entries disabled. The thing is the stencil, or null to look it up.
  ResultCode GetMenuStates(vCArray<int32_t>* ticked, vCArray<int32_t>* disabled, vCCmdTarget* thing) override;
  bool IsSame(const CTN4ToolboxObject& other) const override;
  bool IsOwned() const override { return true; }
  ResultCode WriteFields(vCStream* stream) override;
  ResultCode ReadField(uint32_t tag, int64_t size, vCStream* stream) override;
  // The stencil, or null when it is gone.
  CFrisketWidget* FindStencil() const { return FindStencilOf(stencil_serial); }
  static CFrisketWidget* FindStencilOf(uint32_t serial);
  // The stencil's own menu: the ruler's or the others'.
  static int32_t MenuOf(const CFrisketWidget& stencil);

  // kNoStencil for an item read back whose stencil was not found.
  uint32_t stencil_serial = 0;
};

class CTN4ToolboxRef : public CTN4ToolboxObject {
 public:
  CTN4ToolboxRef();
  // The pane's picture, as large as its aspect allows and centred.
  ResultCode DrawPreview(CWidget* picture, int32_t refresh) override;
  void GetDefaultName(vCString* out) const override;
  // Shows the pane when it is hidden, else hides it.
  ResultCode Use() override;
  // The pane's own menu with its states.
  ResultCode AddMenuEntries(CTextList* menu, vCArray<int32_t>* ticked, vCArray<int32_t>* disabled) override;
  // The hide entry ticked while the pane is hidden. The thing is the pane,
  // or null to look it up.
  ResultCode GetMenuStates(vCArray<int32_t>* ticked, vCArray<int32_t>* disabled, vCCmdTarget* thing) override;
  bool IsSame(const CTN4ToolboxObject& other) const override;
  bool IsOwned() const override { return true; }
  ResultCode WriteFields(vCStream* stream) override;
  ResultCode ReadField(uint32_t tag, int64_t size, vCStream* stream) override;
  // The reference pane, or null when it is gone.
  CTN2Reference* FindReference() const { return FindReferenceOf(reference_serial); }
  static CTN2Reference* FindReferenceOf(uint32_t serial);

  // 0 (no pane's) for an item read back whose pane was not found.
  uint32_t reference_serial = 0;
};

class CTN4ToolboxTracing : public CTN4ToolboxFileObject {
 public:
  CTN4ToolboxTracing();
  ~CTN4ToolboxTracing() override;
  ResultCode DrawPreview(CWidget* picture, int32_t refresh) override;
  ResultCode FitPreview(CWidget* picture, const Rect* box) override;
  ResultCode Use() override;
  bool IsSame(const CTN4ToolboxObject& other) const override;
  bool IsOwned() const override { return true; }
  ResultCode WriteFields(vCStream* stream) override;
  ResultCode ReadField(uint32_t tag, int64_t size, vCStream* stream) override;
  // The settings take the file's path; the thumbnail is the file's picture
  // fitted into 50 x 50 (none when it cannot be loaded).
  ResultCode SetFromFile(const vCFRef* file) override;

  CTracingImageDef* settings = nullptr;  // owned
  CImage* thumbnail = nullptr;           // owned
};

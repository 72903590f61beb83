#pragma once
// CTN4Toolbox: the user's shelf of things to reach again quickly (tool
// presets, layers, stencils, reference images, tracing images, custom colour
// pickers; toolbox_items.h) and the painting's local colour swatches. One
// lives for the whole run; the UI manager makes it while it initialises.
//
// Items sit in one group per kind, the groups in the order kinds were first
// used; the group's order is what the panel lists and what is stored. Apart
// from that, every item may hold a place in the insertion order, its position,
// which is stored with it and rebuilt after a load.
//
// The content (chunk 0xFF004580) is a chunk list:
//   3   32-bit content version 2                       first
//   0   one entry per item: chunk 1 the kind (32-bit),
//       chunk 2 the item record                        group by group
//   5   the local swatches: one chunk 7 each, holding
//       8 the colour (0xAARRGGBB) and 9 the name        when there are any
//   11  32-bit kept value                              last
// Every list is built in a memory stream and copied whole into its parent, so
// every string in it carries the NUL a memory stream adds.
//
// A toolbox file is the header chunk (tag 4, "TINTORA 5 TOOLBOX FILE" as a
// line of UTF-16 text) followed by one content chunk without the items that
// only make sense inside one painting (layers, stencils, references). It is
// written beside its name and then put in place in one step.
//
// Messages leave through the UI manager (posted, flag set) and the backbone.
// Main thread only.
#include <cstdint>

#include "app/document/painting_toolbox_host.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/toolbox/toolbox_items.h"
#include "app/ui/ui_base_object.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/array.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"

class vCStream;
class vCMemFile;

namespace toolbox {
inline constexpr uint32_t kContentTag = 0xFF004580u;
inline constexpr uint32_t kHeaderTag = 4;
inline constexpr char16_t kHeaderText[] = u"TINTORA 5 TOOLBOX FILE";
inline constexpr char16_t kOlderHeaderText[] = u"TINTORA 4 TOOLBOX FILE";
inline constexpr int32_t kContentVersion = 2;

// Content chunks.
inline constexpr uint32_t kEntry = 0;
inline constexpr uint32_t kEntryKind = 1;
inline constexpr uint32_t kEntryRecord = 2;
inline constexpr uint32_t kVersion = 3;
inline constexpr uint32_t kSwatchList = 5;
inline constexpr uint32_t kSwatchListValue = 6;
inline constexpr uint32_t kSwatch = 7;
inline constexpr uint32_t kSwatchColour = 8;
inline constexpr uint32_t kSwatchName = 9;
inline constexpr uint32_t kSwatchValue = 10;
inline constexpr uint32_t kKeptValue = 11;

// What the toolbox posts.
inline constexpr uint32_t kItemReady = 0xFF0011B1u;
inline constexpr uint32_t kItemRemoved = 0xFF0011B2u;
inline constexpr uint32_t kToolboxChanged = 0xFF0011B4u;
inline constexpr uint32_t kItemsDeleted = 0xFF0011B5u;
inline constexpr uint32_t kOrderChanged = 0xFF0011B6u;
inline constexpr uint32_t kLocalSwatchRecorded = 0xFF0011B9u;
inline constexpr uint32_t kLayerItemKept = 0xFF0011BBu;
inline constexpr uint32_t kFileLoading = 0xFF0011BCu;
inline constexpr uint32_t kSwatchSetsChanged = 0xFF001161u;

// What it handles.
inline constexpr uint32_t kLayersChanged = 0xFF001001u;
inline constexpr uint32_t kStringConfirmed = 0xFF001063u;
inline constexpr uint32_t kStringCancelled = 0xFF001064u;
inline constexpr uint32_t kStencilDeleted = 0xFF0010A5u;
inline constexpr uint32_t kReferenceClosed = 0xFF0010BDu;
inline constexpr uint32_t kReferencesClosed = 0xFF0010BEu;
inline constexpr uint32_t kReferencesDropped = 0xFF0011BDu;

// The naming prompt's title and the key of the item it names.
inline constexpr uint32_t kNamePromptTitle = 0xB2D060D6u;
inline constexpr int32_t kItemKey = static_cast<int32_t>(0xB2DFA252u);

// The toolbox files' place in the file dialogs.
inline constexpr int32_t kFileLocation = static_cast<int32_t>(0xFF00411Bu);
}  // namespace toolbox

class CTN4ToolboxObjectHolder : public vCBaseObject {
 public:
  CTN4ToolboxObjectHolder() = default;
  virtual ~CTN4ToolboxObjectHolder();
  CTN4ToolboxObjectHolder(const CTN4ToolboxObjectHolder&) = delete;
  CTN4ToolboxObjectHolder& operator=(const CTN4ToolboxObjectHolder&) = delete;

  CTN4ToolboxObject* Find(uint32_t serial) const;
  // Deletes the item and closes the gap; 0.
  ResultCode Remove(uint32_t serial);
  // The group holds an item that calls the new one the same.
  bool ContainsSame(const CTN4ToolboxObject* item) const;
  void AppendTo(vCArray<CTN4ToolboxObject*>* out) const;
  // 2 when nothing moves (an index below 0 or past the count, an unknown
  // item, or one already there); else 0.
  ResultCode Move(uint32_t serial, int32_t target);
  int32_t IndexOf(uint32_t serial) const;

  int32_t kind = -1;
  vCArray<CTN4ToolboxObject*> items;  // owned
};

// The first toolbox made is the one paintings carry, while it lives.
class CTN4Toolbox : public CTN3UIBaseObject, public CPaintingToolboxHost {
 public:
  static constexpr int32_t kDefaultPersistedValue = 183;

  CTN4Toolbox();
  ~CTN4Toolbox() override;
  ResultCode WritePaintingToolbox(vCStream* stream) override { return WriteContent(stream, 0); }
  ResultCode ReadPaintingToolbox(vCStream* content) override { return ReadContent(content); }

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // 6 for no item or one that cannot be stored (it is then deleted); an item
  // the same as one kept is deleted and 0 answered, nothing else changing.
  ResultCode AddObject(CTN4ToolboxObject* item, int32_t loading);
  ResultCode RemoveObject(uint32_t serial, int32_t notify);
  CTN4ToolboxObject* FindObject(uint32_t serial) const;
  CTN4ToolboxObjectHolder* FindGroup(int32_t kind, int32_t create);
  int32_t CountObjects() const;
  void CollectObjects(vCArray<CTN4ToolboxObject*>* out) const;
  ResultCode AppendToOrder(CTN4ToolboxObject* item);
  int32_t IndexInOrder(const CTN4ToolboxObject* item) const;
  ResultCode RebuildOrder();
  ResultCode ClearObjects();
  ResultCode ClearToolbox();
  bool HasContent() const;
  ResultCode AddLocalSwatchId(int32_t swatch_id);
  bool HasLocalSwatchId(int32_t swatch_id) const;

  // The commands.
  ResultCode AddTracing();
  ResultCode AddLayer(int32_t layer_index);
  ResultCode AddReference(uint32_t reference_serial);
  ResultCode AddStencil(uint32_t stencil_serial);
  ResultCode AskForName(CTN4ToolboxObject* item);
  ResultCode SaveToolboxFile();
  ResultCode LoadToolboxFile();
  // The same two with the file given; the commands ask for it first.
  ResultCode SaveToolboxFileTo(const vCFRef& file);
  ResultCode LoadToolboxFileFrom(const vCFRef& file);

  // The header chunk within the first five chunks; the stream is rewound.
  static bool IsToolboxFile(vCStream* stream);
  // Writes chunk 0xFF004580: 6 for no stream, else the first write error.
  ResultCode WriteContent(vCStream* stream, int32_t toolbox_file);
  // Replaces the toolbox by the content payload the stream holds.
  ResultCode ReadContent(vCStream* stream);
  ResultCode ReadEntry(vCStream* stream);
  ResultCode ReadLocalSwatchList(vCStream* stream);
  static CTN4ToolboxObject* CreateObject(int32_t kind, vCStream* record);

  const vCArray<CTN4ToolboxObjectHolder*>& GetGroups() const { return groups_; }
  const vCArray<CTN4ToolboxObject*>& GetOrder() const { return order_; }

  // Carried in the content and the persisted record; nothing depends on it.
  int32_t persisted_value = kDefaultPersistedValue;

 private:
  void Post(uint32_t message, vCCmdTarget* sender, int64_t param);
  void TellBackbone(uint32_t message, int64_t param);
  void CheckLayerItems();
  void RemoveReferenceItems(int32_t kind, int64_t serial);
  void AnswerName(uint32_t message, const StringPromptAnswer* answer);
  void ReportFile(uint32_t text_id);
  // A file that could not be opened or read, named after what happened.
  void ReportFileNamed(uint32_t text_id, const char16_t* english, const vCFRef& file);
  ResultCode ChooseFile(int32_t mode, vCFRef* chosen);
  void EmptyLocalSwatches(int32_t announce);

  vCArray<CTN4ToolboxObjectHolder*> groups_;  // owned
  vCArray<CTN4ToolboxObject*> order_;         // not owned
  vCArray<int32_t> local_swatch_ids_;
};

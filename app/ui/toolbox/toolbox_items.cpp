/*
 * Implements the entries of a toolbox (presets, pickers, layers, stencils, references and tracing
 * images) as subclasses of one base object that can name, draw, use, compare and save themselves.
 * The base frames a record as tagged chunks and hands tags it does not know to the kind's
 * ReadField, so WriteFields and ReadField of a kind have to agree on their tags. Layer, stencil
 * and reference items hold just an id and look the live object up when they need it, doing nothing
 * when it is gone. Presets and tracing images own a small picture. A preset or tracing image that
 * cannot be used is reported through ReportError, while Use still returns success.
 */
#include "app/ui/toolbox/toolbox_items.h"

#include <algorithm>
#include <vector>

#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_transform_services.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/command_table.h"
#include "app/ui/panes/reference_pane.h"
#include "app/ui/tool_preset.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/tools/stencils/stencil_manager.h"
#include "app/tools/stencils/stencil_widget.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"

using ui_backbone::Ask;
using ui_backbone::Tell;

namespace {

// Message numbers for Ask and Tell. Each goes with one argument type here: an int32_t to fill with
// the tool id, a CTracingImageDef to send, and a CProjectInfo pointer to fill.
constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr uint32_t kTracingDefinition = 0xFF000038u;
constexpr uint32_t kFrontDescription = 0xFF000005u;

constexpr uint32_t kUnnamedText = 0xB2D06019u;
constexpr uint32_t kItemDetailText = 0xB2D060DEu;
constexpr uint32_t kNoCollectionText = 0xB2D05EEDu;
constexpr uint32_t kPresetNotReadText = 0xB2D05EECu;
constexpr uint32_t kTracingMissingText = 0xB2D060DDu;
constexpr int32_t kLayerMenuList = 100030;
constexpr int32_t kPreviewBox = 50;
constexpr uint32_t kFirstOldTool = 0xB2DFA06Fu;

// The kind's own chunks.
constexpr uint32_t kField0 = 1000;
// The same number means different things in different kinds: 1001 is the item name of a plain
// collection item, the collection name of a preset and the thumbnail of a tracing image. A record
// can therefore be read only by the kind that wrote it, and renumbering makes saved records
// unreadable.
constexpr uint32_t kField1 = 1001;
constexpr uint32_t kField2 = 1002;
constexpr uint32_t kField3 = 1003;
constexpr uint32_t kField4 = 1004;

// Shared by all items and raised by a plain increment, so items have to be created on one thread.
// The first item gets 0, which means that 0 is an ordinary serial here and not a mark for "none".
uint32_t g_next_serial = 0;

CTN3UIManager* Manager() { return GetAppUIManager(); }

// The picture widget's image, or null for a widget without one.
CImage* PictureImage(CWidget* picture) {
  // dynamic_cast of a null pointer gives null, so a null picture may be passed in. Callers have to
  // test the result in any case, since a widget of another type gives null too.
  auto* image_widget = dynamic_cast<CImWidget*>(picture);
  return image_widget != nullptr ? image_widget->GetImage() : nullptr;
}

void PictureChanged(CWidget* picture, int32_t refresh) {
  if (auto* image_widget = dynamic_cast<CImWidget*>(picture)) image_widget->UpdateAndInvalidate(refresh);
}

// The layer manager draws its thumbnail through this view of the picture.
class PictureView : public CPreviewWidget {
 public:
  // The widget is borrowed and never deleted here, so it has to outlive the view.
  explicit PictureView(CWidget* picture) : picture_(picture) {}
  CImage* GetOwnImage() override { return PictureImage(picture_); }
  void InvalidateArea(const Rect& rect, int32_t flag) override {
    if (picture_ != nullptr) picture_->InvalidateRect(rect, flag);
  }

 private:
  CWidget* picture_;
};

// Copies the source scaled (or as it is, when the sizes match) into the image.
ResultCode CopyScaled(CImage* target, CImage* source) {
  // Null on either side is an error code and not a crash, which lets the tracing image's
  // DrawPreview pass its target without a test of its own.
  if (target == nullptr || source == nullptr) return kResultBadParameter;
  const bool same = target->GetWidth() == source->GetWidth() && target->GetHeight() == source->GetHeight();
  return CopyImageInto(target, source, same ? 0 : 1);
}

// The chunk's picture as a new image; null when it cannot be decoded.
CImage* ReadImagePayload(vCStream* stream, int64_t size, ResultCode* code) {
  *code = kResultSuccess;
  // Two failures are kept apart. kResultFileReadWriteError means that the size is negative or runs
  // past the stream, and callers then keep their old picture. kResultCreateFailed means that no
  // picture could be made, and callers replace the old one with null. On success the image belongs
  // to the caller.
  const int64_t left = stream->GetLength() - stream->GetPosition();
  if (size < 0 || size > left) {
    *code = kResultFileReadWriteError;
    return nullptr;
  }
  if (size > INT32_MAX) {
    *code = kResultCreateFailed;
    return nullptr;
  }
  // The decoder gets a private copy of exactly this chunk, so it cannot read on into the next one.
  // The position it stops at does not matter to the record, because ReadRecord seeks to the
  // chunk's end itself.
  vCMemFile bytes;
  if (size > 0 && bytes.CopyFrom(*stream, stream->GetPosition(), size) != kResultSuccess) {
    *code = kResultCreateFailed;
    return nullptr;
  }
  bytes.Rewind();
  auto* image = new CImage();
  // The size test comes before the decoding, so an empty chunk is never decoded. It ends like a
  // broken picture, with the image deleted and kResultCreateFailed.
  if (image == nullptr || size == 0 || LoadImageFromStream(&bytes, image, nullptr) != kResultSuccess ||
      image->GetWidth() <= 0 || image->GetHeight() <= 0) {
    delete image;
    *code = kResultCreateFailed;
    return nullptr;
  }
  return image;
}

// Asks the layer manager about the layer of the id (or index).
LayerPropertyParam AskLayer(vCCmdTarget* asker, uint32_t message, int32_t index, int32_t layer_id) {
  // The message decides which of the two values counts: GetDefaultName passes an id and reads back
  // object, while ReadField passes an index and reads back second. An unanswered question leaves
  // second as it was passed, so ReadField passes 0 and takes 0 for "no such layer".
  LayerPropertyParam record;
  record.index = index;
  record.second = layer_id;
  Ask(asker, message, &record);
  return record;
}

// Appends the entries of the text list of the id to the menu; false without
// the list.
bool AppendListEntries(CTextList* menu, int32_t list_id) {
  CTN3UIManager* manager = Manager();
  CTextList* entries = manager != nullptr ? manager->LoadUITextList(list_id) : nullptr;
  if (menu == nullptr || entries == nullptr) return false;
  // A list that exists but is empty still gives true, so the caller answers kResultHandled
  // although nothing was added. Entries go in behind those the menu already has.
  for (int32_t i = 0; i < entries->GetCount(); ++i) {
    vCString text;
    entries->GetTextCopy(text, i);
    menu->AddEntry(text, entries->GetValue(i));
  }
  return true;
}

void AddId(vCArray<int32_t>* ids, uint32_t id) {
  if (ids != nullptr) (void)ids->Add(static_cast<int32_t>(id));
}

// The chunk's saved serial; a read error is given back.
ResultCode ReadSavedSerial(int64_t size, vCStream* stream, uint32_t* saved) {
  // Reading four bytes from a shorter chunk would take bytes of the next one. Extra bytes in a
  // longer chunk are ignored, as ReadRecord skips to its end.
  if (size < 4) return kResultFileReadWriteError;
  return stream->ReadUInt32(*saved);
}

}  // namespace

namespace toolbox {

// Shrinks a size to fit a box with its proportions kept, and never enlarges: 20 x 10 in a 50 x 50
// box stays 20 x 10. For 200 x 100, 200 * 50 = 10000 is at least 100 * 50 = 5000, so the width
// decides and the result is 50 x 25. Division rounds down, so 1000 x 5 gives 50 x 0; callers
// therefore test both sides for being above 0 before they use them. The products are 64-bit so
// that large sizes do not overflow.
Point FitWithin(int32_t width, int32_t height, int32_t box_width, int32_t box_height) {
  if (width <= 0 || height <= 0 || box_width <= 0 || box_height <= 0) return {0, 0};
  if (width <= box_width && height <= box_height) return {width, height};
  // Whichever side reaches its limit first decides the scale.
  if (static_cast<int64_t>(width) * box_height >= static_cast<int64_t>(height) * box_width) {
    return {box_width, static_cast<int32_t>(static_cast<int64_t>(height) * box_width / width)};
  }
  return {static_cast<int32_t>(static_cast<int64_t>(width) * box_height / height), box_height};
}

ResultCode ReadTextPayload(vCStream* stream, int64_t size, vCString* out) {
  if (stream == nullptr || out == nullptr) return kResultBadParameter;
  const int64_t left = stream->GetLength() - stream->GetPosition();
  // The size is cut to what the stream still holds, a negative one becomes 0, and an odd last byte
  // is dropped because a unit takes two bytes. With size 7 and 10 bytes left, 6 bytes are read
  // into 3 units, and the vector has a fourth for the terminator.
  const int64_t bytes = std::max<int64_t>(0, std::min(size, left)) & ~int64_t{1};
  std::vector<char16_t> units(static_cast<size_t>(bytes / 2) + 1, u'\0');
  if (bytes > 0) {
    const ResultCode code = stream->ReadRaw(units.data(), static_cast<int32_t>(std::min<int64_t>(bytes, INT32_MAX)));
    if (code != kResultSuccess) return code;
  }
  units.back() = u'\0';
  // Only a pointer is passed, so the text ends at the first zero unit even if the chunk goes on.
  // Trimming follows, so a name made up of nothing but characters from kBlanks comes back empty.
  out->AssignWide(units.data());
  out->TrimSet(vCString(kBlanks));
  return kResultSuccess;
}

vCString TextOf(uint32_t id, int32_t part) {
  vCString text;
  GetResourceString(text, id, part);
  // A text that starts with two percent signs counts as missing and becomes empty, so callers can
  // join the result to other text without showing it. A single leading percent sign is kept.
  if (text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%') return vCString();
  return text;
}

}  // namespace toolbox

// Both ranges move up by 3: 0xB2DFA06F becomes 0xB2DFA072. The ids 0xB2DFA080 to 0xB2DFA082
// between them have no counterpart and give -1. Converted ids are negative as int32_t too, so a
// caller has to compare with -1 and not test for a value below 0.
int32_t ConvertOldToolCommand(uint32_t old_id) {
  if (old_id >= kFirstOldTool && old_id <= 0xB2DFA07Fu) return static_cast<int32_t>(old_id + 3);
  if (old_id >= 0xB2DFA083u && old_id <= 0xB2DFA085u) return static_cast<int32_t>(old_id + 3);
  return -1;
}

uint32_t NextToolboxSerial() { return g_next_serial++; }

// ---- the base ----

CTN4ToolboxObject::CTN4ToolboxObject() : serial_(NextToolboxSerial()) {}

// The base answers with success and does nothing, so a kind overrides just the operations it
// supports and callers need not ask what kind they hold.
ResultCode CTN4ToolboxObject::DrawPreview(CWidget*, int32_t) { return kResultSuccess; }
ResultCode CTN4ToolboxObject::FitPreview(CWidget*, const Rect*) { return kResultSuccess; }
void CTN4ToolboxObject::GetDefaultName(vCString* out) const {
  if (out != nullptr) *out = vCString();
}
bool CTN4ToolboxObject::AsksForName() const { return true; }
ResultCode CTN4ToolboxObject::Use() { return kResultSuccess; }
ResultCode CTN4ToolboxObject::AddMenuEntries(CTextList*, vCArray<int32_t>*, vCArray<int32_t>*) {
  return kResultSuccess;
}
ResultCode CTN4ToolboxObject::GetMenuStates(vCArray<int32_t>*, vCArray<int32_t>*, vCCmdTarget*) {
  return kResultSuccess;
}
// The base has no data to compare and so matches anything. A kind with data of its own has to
// override this with a type check first.
bool CTN4ToolboxObject::IsSame(const CTN4ToolboxObject&) const { return true; }
ResultCode CTN4ToolboxObject::WriteFields(vCStream*) { return kResultSuccess; }
// Success for an unknown tag makes ReadRecord skip that chunk, so a record with additional chunks
// still loads.
ResultCode CTN4ToolboxObject::ReadField(uint32_t, int64_t, vCStream*) { return kResultSuccess; }

void CTN4ToolboxObject::GetDisplayName(vCString* out) const {
  if (out == nullptr) return;
  // A name given to the item wins. Without one the kind is asked each time, so a layer, stencil or
  // reference that gets a new name shows it here at once.
  if (!name_.IsEmpty()) {
    *out = name_;
    return;
  }
  GetDefaultName(out);
}

void CTN4ToolboxObject::SetName(const vCString& name) {
  // For a kind whose AsksForName gives false the name is dropped without an error, and the default
  // name stays in use.
  if (AsksForName()) name_ = name;
}

ResultCode CTN4ToolboxObject::WriteRecord(vCStream* entry) {
  if (entry == nullptr) return kResultBadParameter;
  // The record is built in memory first, so a failure in WriteFields leaves entry untouched. A
  // layer item relies on this: when its layer is gone, WriteFields fails and no half-written chunk
  // remains.
  vCMemFile record;
  ResultCode code = kResultSuccess;
  // An empty name gets no chunk, and reading such a record leaves name_ as it was, so the default
  // name applies to a new item.
  if (!name_.IsEmpty()) code = WriteChunkString(&record, toolbox::kRecordName, name_);
  if (code == kResultSuccess) code = WriteChunkInt32(&record, toolbox::kRecordPosition, position_);
  if (code == kResultSuccess) code = WriteFields(&record);
  if (code != kResultSuccess) return code;
  int64_t start = 0;
  code = BeginChunk(entry, 2, &start);
  if (code == kResultSuccess && record.GetLength() > 0) code = entry->CopyFrom(record, 0, record.GetLength());
  if (code == kResultSuccess) code = EndChunk(entry, start);
  return code;
}

// Walks the chunks, each a 4-byte tag and an 8-byte size followed by the payload. The base takes
// the name and position and passes other tags to ReadField, whose first error ends the reading.
// Fields read up to then stay set, so after an error the item may be partly filled.
ResultCode CTN4ToolboxObject::ReadRecord(vCStream* record) {
  if (record == nullptr) return kResultBadParameter;
  while (record->IsAtEnd() == 0) {
    const int64_t start = record->GetPosition();
    const int64_t left = record->GetLength() - start;
    // Too few bytes for another header end the reading with kResultHandled, not with
    // kResultSuccess. What was read before them is kept.
    if (left < kChunkHeaderSize) return kResultHandled;
    uint32_t tag = 0;
    int64_t size = 0;
    ResultCode code = record->ReadUInt32(tag);
    if (code == kResultSuccess) code = record->ReadInt64(size);
    if (code != kResultSuccess) return code;
    // A size from outside must neither loop nor reach past the record.
    if (size < 0 || size > left - kChunkHeaderSize) return kResultFileReadWriteError;
    if (tag == toolbox::kRecordName) {
      code = toolbox::ReadTextPayload(record, size, &name_);
      if (code != kResultSuccess) return code;
    } else if (tag == toolbox::kRecordPosition) {
      int32_t position = -1;
      // A short or unreadable position is passed over and the old value stays. Unlike a bad name
      // or field, it does not fail the record.
      if (size >= 4 && record->ReadInt32(position) == kResultSuccess) position_ = position;
    } else {
      code = ReadField(tag, size, record);
      if (code != kResultSuccess) return code;
    }
    // The next chunk is found from the header and not from where the reader stopped, so a
    // ReadField may read less than the payload or nothing. Even a chunk of size 0 moves on by the
    // header, so the loop comes to an end.
    code = record->Seek(start + kChunkHeaderSize + size);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// ---- presets and pickers ----

void CTN4ToolboxCollectionObject::GetDefaultName(vCString* out) const {
  if (out != nullptr) *out = item_name;
}

bool CTN4ToolboxCollectionObject::IsSame(const CTN4ToolboxObject& other) const {
  const auto* that = dynamic_cast<const CTN4ToolboxCollectionObject*>(&other);
  if (that == nullptr) return false;
  // The other item's name is taken through GetDefaultName, which gives its item name and not the
  // name a user set. Two items for the same preset therefore match even if one was renamed, and
  // letter case makes no difference.
  vCString default_name;
  that->GetDefaultName(&default_name);
  return SameTextIgnoringCase(that->collection_name, collection_name) && SameTextIgnoringCase(default_name, item_name);
}

ResultCode CTN4ToolboxCollectionObject::WriteFields(vCStream* stream) {
  ResultCode code = WriteChunkString(stream, kField0, collection_name);
  if (code == kResultSuccess) code = WriteChunkString(stream, kField1, item_name);
  return code;
}

ResultCode CTN4ToolboxCollectionObject::ReadField(uint32_t tag, int64_t size, vCStream* stream) {
  if (tag == kField0) return toolbox::ReadTextPayload(stream, size, &collection_name);
  if (tag == kField1) return toolbox::ReadTextPayload(stream, size, &item_name);
  return kResultSuccess;
}

CTN4ToolboxPreset::CTN4ToolboxPreset() { kind_ = toolbox::kPreset; }

// The item owns preview. ReadField and SetFromPresetData delete the old image before they store
// another.
CTN4ToolboxPreset::~CTN4ToolboxPreset() { delete preview; }

bool CTN4ToolboxPreset::IsSame(const CTN4ToolboxObject& other) const {
  const auto* that = dynamic_cast<const CTN4ToolboxPreset*>(&other);
  return that != nullptr && that->tool_command == tool_command && CTN4ToolboxCollectionObject::IsSame(other);
}

ResultCode CTN4ToolboxPreset::WriteFields(vCStream* stream) {
  // The collection's WriteFields cannot be called here, because a preset has its names one tag
  // higher. Tag kField0 is left for the numeric tool id, which ReadField accepts but this method
  // does not write.
  ResultCode code = WriteChunkString(stream, kField1, collection_name);
  if (code == kResultSuccess) code = WriteChunkString(stream, kField2, item_name);
  if (code == kResultSuccess) {
    // The tool is saved by command name and looked up again on reading, so the record does not
    // depend on the command's number.
    code = WriteChunkString(stream, kField4, GetCommandName(static_cast<CommandId>(tool_command)));
  }
  if (code == kResultSuccess && preview != nullptr) code = WriteChunkImage(stream, kField3, preview, vCString(u"PNG"));
  return code;
}

ResultCode CTN4ToolboxPreset::ReadField(uint32_t tag, int64_t size, vCStream* stream) {
  switch (tag) {
    case kField0: {
      if (size < 4 || size > stream->GetLength() - stream->GetPosition()) return kResultBadParameter;
      uint32_t old_id = 0;
      const ResultCode code = stream->ReadUInt32(old_id);
      if (code != kResultSuccess) return code;
      // An id without a counterpart gives -1, which Use takes as "no tool to switch to". Should a
      // record hold both this chunk and kField4, the later one in the record wins.
      tool_command = ConvertOldToolCommand(old_id);
      return kResultSuccess;
    }
    case kField1:
      return toolbox::ReadTextPayload(stream, size, &collection_name);
    case kField2:
      return toolbox::ReadTextPayload(stream, size, &item_name);
    case kField3: {
      ResultCode code = kResultSuccess;
      CImage* image = ReadImagePayload(stream, size, &code);
      // A bad size leaves the old preview alone. A picture that cannot be decoded still clears it,
      // and the error returned below ends the reading of the record.
      if (code == kResultFileReadWriteError) return code;
      delete preview;
      preview = image;
      return image != nullptr ? kResultSuccess : kResultCreateFailed;
    }
    case kField4: {
      vCString name;
      const ResultCode code = toolbox::ReadTextPayload(stream, size, &name);
      if (code != kResultSuccess) return code;
      const CommandId id = FindCommandIdByName(name);
      // An unknown command name is not an error: the item loads with -1 and keeps its collection
      // and item names.
      tool_command = id == kNoCommand ? -1 : static_cast<int32_t>(id);
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

ResultCode CTN4ToolboxPreset::SetFromPresetData(const CTN4CreatePresetData* data, int32_t command) {
  if (data == nullptr) return kResultBadParameter;
  tool_command = command;
  collection_name = data->category;
  item_name = data->name;
  delete preview;
  preview = nullptr;
  if (data->image != nullptr && data->image->GetWidth() > 0 && data->image->GetHeight() > 0) {
    // The picture is copied and never shared with data, so each side deletes its own. If the copy
    // fails, preview stays null and DrawPreview falls back to the tool's icon.
    preview = new CImage(data->image->GetWidth(), data->image->GetHeight());
    if (preview != nullptr && CopyImageInto(preview, data->image, 0) != kResultSuccess) {
      delete preview;
      preview = nullptr;
    }
  }
  return kResultSuccess;
}

ResultCode CTN4ToolboxPreset::DrawPreview(CWidget* picture, int32_t refresh) {
  CImage* target = PictureImage(picture);
  if (target == nullptr) return kResultSuccess;
  CImage* source = preview;
  if (source == nullptr) {
    const uint32_t icon = GetCommandImageId(static_cast<CommandId>(tool_command));
    // Both 0 and kNoCommand count as "no icon", and the picture then keeps what it shows.
    if (icon == 0 || icon == kNoCommand) return kResultSuccess;
    source = LoadImageResource(static_cast<int32_t>(icon), nullptr, nullptr);
    if (source == nullptr) return kResultSuccess;
  }
  if (CopyScaled(target, source) == kResultSuccess) PictureChanged(picture, refresh);
  return kResultSuccess;
}

// Switches to the item's tool if needed, finds the preset file by collection and item name, reads
// it and applies it. The names are looked up at the time of use, so a preset that was renamed or
// removed is reported and not applied.
ResultCode CTN4ToolboxPreset::Use() {
  CTN3UIManager* manager = Manager();
  if (manager == nullptr || manager->GetPresetManager() == nullptr) return kResultSuccess;
  int32_t tool_id = -1;
  Ask(this, kCurrentToolId, &tool_id);
  const int32_t index = tool_id - static_cast<int32_t>(CTN3UIManager::kFirstToolId);
  // Tool ids are turned into an index from 0 to 26 before the lookup. An unanswered question
  // leaves tool_id at -1, whose index is out of range, so current becomes -1 and the item's tool
  // is selected below.
  const int32_t current = index >= 0 && index <= 26 ? static_cast<int32_t>(ToolIndexToCommand(index)) : -1;
  if (current != tool_command && tool_command != -1) {
    manager->ExecuteCommand(static_cast<CommandId>(tool_command), 0, 0, nullptr, 0);
  }
  // Built before the lookups because all three failure messages below contain it.
  const vCString detail =
      vCString(u"\r\r") + toolbox::TextOf(kItemDetailText) + collection_name + vCString(u" / ") + item_name;
  CTN3ResourceCollection* collection =
      manager->GetPresetManager()->GetToolPresetCollection(tool_command, 1);
  if (collection == nullptr) {
    ReportError(kResultCreateFailed, detail + vCString(u"\r\r") + toolbox::TextOf(kNoCollectionText));
    return kResultSuccess;
  }
  CTN3ResourceCategory* category = collection->FindCategoryByName(collection_name);
  const int32_t item_index = category != nullptr ? category->IndexOfItem(item_name) : -1;
  // item_index can be 0 or more only if category was found, so category needs no further null test
  // here or in the SetCurrentItem call below.
  const vCFRef* file = item_index >= 0 ? category->GetItemAt(item_index) : nullptr;
  if (file == nullptr) {
    ReportError(kResultCreateFailed, detail);
    return kResultSuccess;
  }
  CTN3ToolPreset* preset = OpenToolPresetFile(file);
  // The order matters: a null preset must not be read. Deleting null does nothing, so one branch
  // serves both failures.
  if (preset == nullptr || ReadToolPreset(preset, file, 1) != kResultSuccess) {
    delete preset;
    ReportError(kResultCreateFailed, detail + vCString(u"\r\r") + toolbox::TextOf(kPresetNotReadText));
    return kResultSuccess;
  }
  if (preset->GetTool() != -1) {
    // The preset's address travels as two command parameters, a low and a high half, because one
    // alone cannot hold a 64-bit pointer. The preset has to stay alive during the command and
    // ApplyToTool, so it is deleted last.
    const int64_t param = ParamFromPointer(preset);
    manager->ExecuteCommand(static_cast<CommandId>(preset->GetTool()), ParamLow(param), ParamHigh(param), nullptr, 0);
  }
  (void)collection->SetCurrentItem(category->GetKey(), item_index);
  (void)preset->ApplyToTool();
  delete preset;
  return kResultSuccess;
}

CTN4ToolboxPicker::CTN4ToolboxPicker() { kind_ = toolbox::kPicker; }

// The custom picker manager keeps no collection yet: there is no picker file
// to show or to load.
ResultCode CTN4ToolboxPicker::DrawPreview(CWidget*, int32_t) { return kResultSuccess; }
ResultCode CTN4ToolboxPicker::Use() { return kResultSuccess; }

// ---- layers ----

CTN4ToolboxLayer::CTN4ToolboxLayer() { kind_ = toolbox::kLayer; }

// The item keeps the layer's id and asks for its index anew each time, since the index changes
// when layers are moved, added or removed. The value -1 means that the layer is gone, and callers
// test for it.
int32_t CTN4ToolboxLayer::LayerIndex() const {
  // Without a layer manager to answer, the layer counts as gone.
  LayerPropertyParam record;
  record.second = layer_id;
  record.SetInteger(-1);
  Ask(const_cast<CTN4ToolboxLayer*>(this), kMessageIndexOfLayerById, &record);
  return record.Integer();
}

void CTN4ToolboxLayer::GetDefaultName(vCString* out) const {
  if (out == nullptr) return;
  LayerPropertyParam record = AskLayer(const_cast<CTN4ToolboxLayer*>(this), kMessageLayerById, 0, layer_id);
  const auto* layer = static_cast<const CLayerBase*>(record.object);
  // An id of 0 stands for no layer, so whatever the answer holds is ignored then and the unnamed
  // text is used. A layer with an empty name gets that text too.
  if (layer_id != 0 && layer != nullptr && !layer->name.IsEmpty()) {
    *out = layer->name;
    return;
  }
  *out = toolbox::TextOf(kUnnamedText);
}

bool CTN4ToolboxLayer::IsSame(const CTN4ToolboxObject& other) const {
  const auto* that = dynamic_cast<const CTN4ToolboxLayer*>(&other);
  return that != nullptr && that->layer_id == layer_id;
}

ResultCode CTN4ToolboxLayer::DrawPreview(CWidget* picture, int32_t refresh) {
  const int32_t index = LayerIndex();
  if (index == -1 || picture == nullptr) return kResultSuccess;
  PictureView view(picture);
  PreviewDrawRequest request;
  request.widget = &view;
  request.layerIndex = index;
  // The view and the request live on this stack frame, so the drawing has to be done by the time
  // Tell returns. PictureChanged then updates the widget from the finished image.
  Tell(this, kMessageDrawThumbnail, &request);
  PictureChanged(picture, refresh);
  return kResultSuccess;
}

ResultCode CTN4ToolboxLayer::FitPreview(CWidget* picture, const Rect* box) {
  if (picture == nullptr) return kResultSuccess;
  picture->InvalidateExtent(0);
  CProjectInfo* painting = nullptr;
  Ask(this, kFrontDescription, &painting);
  if (box == nullptr || painting == nullptr) return kResultSuccess;
  // The picture takes the proportions of the whole painting, not of the layer. A painting of 4000
  // x 3000 in a 50 x 50 box gives 50 x 37, as 3000 * 50 / 4000 = 37.5 is rounded down.
  const Point fitted =
      toolbox::FitWithin(painting->width, painting->height, box->right - box->left, box->bottom - box->top);
  if (fitted.x > 0 && fitted.y > 0) picture->SetSize(fitted.x, fitted.y, 0);
  return kResultSuccess;
}

ResultCode CTN4ToolboxLayer::Use() {
  int32_t current = -1;
  Ask(this, kMessageCurrentLayerIndex, &current);
  int32_t own = LayerIndex();
  // The same message reads the current layer with Ask and sets it with Tell. Nothing is sent if
  // either index is -1 or if the layer is already current.
  if (current != -1 && own != -1 && current != own) Tell(this, kMessageCurrentLayerIndex, &own);
  return kResultSuccess;
}

ResultCode CTN4ToolboxLayer::AddMenuEntries(CTextList* menu, vCArray<int32_t>*, vCArray<int32_t>*) {
  return AppendListEntries(menu, kLayerMenuList) ? kResultHandled : kResultSuccess;
}

ResultCode CTN4ToolboxLayer::WriteFields(vCStream* stream) {
  const int32_t index = LayerIndex();
  // A layer that is gone leaves its entry out of the content.
  if (index == -1) return kResultCreateFailed;
  // The layer's index is saved and not its id. ReadField asks for the id of the layer now at that
  // index, so the layers have to be in place, in the saved order, before this record is read.
  return WriteChunkInt32(stream, kField0, index);
}

ResultCode CTN4ToolboxLayer::ReadField(uint32_t tag, int64_t size, vCStream* stream) {
  if (tag != kField0) return kResultSuccess;
  int32_t index = 0;
  if (size < 4 || stream->ReadInt32(index) != kResultSuccess) return kResultCreateFailed;
  const LayerPropertyParam record = AskLayer(this, kMessageLayerUniqueId, index, 0);
  // No layer at the saved index fails the field, and with it the record, so no item is left
  // pointing at nothing.
  if (record.second == 0) return kResultCreateFailed;
  layer_id = record.second;
  return kResultSuccess;
}

// ---- stencils and references ----

CTN4ToolboxStencil::CTN4ToolboxStencil() { kind_ = toolbox::kStencil; }

CFrisketWidget* CTN4ToolboxStencil::FindStencilOf(uint32_t serial) {
  CTN3FrisketManager* manager = GetStencilManager();
  if (manager == nullptr || serial == toolbox::kNoStencil) return nullptr;
  return manager->FindStencilById(static_cast<int32_t>(serial));
}

// Use and AddMenuEntries both choose the menu here, so a command is sent for the same menu the
// entries came from.
int32_t CTN4ToolboxStencil::MenuOf(const CFrisketWidget& stencil) {
  return stencil.kind == kStencilRuler ? kRulerMenu : kStencilMenu;
}

void CTN4ToolboxStencil::GetDefaultName(vCString* out) const {
  if (out == nullptr) return;
  const CFrisketWidget* stencil = FindStencil();
  *out = stencil != nullptr && !stencil->name.IsEmpty() ? stencil->name : toolbox::TextOf(kUnnamedText);
}

ResultCode CTN4ToolboxStencil::DrawPreview(CWidget* picture, int32_t refresh) {
  CFrisketWidget* stencil = FindStencil();
  CImage* target = PictureImage(picture);
  // A stencil that its manager does not report as current is not rendered, and the picture keeps
  // its content.
  if (stencil == nullptr || target == nullptr || stencil->manager == nullptr || stencil->manager->IsCurrent(stencil) == 0)
    return kResultSuccess;
  if (stencil->RenderToImage(target) == kResultSuccess) PictureChanged(picture, refresh);
  return kResultSuccess;
}

ResultCode CTN4ToolboxStencil::Use() {
  CFrisketWidget* stencil = FindStencil();
  if (stencil == nullptr) return kResultSuccess;
  // Goes through the stencil's own menu handler, as if the hide entry had been chosen, and passes
  // its result on. A reference item's Use, by contrast, returns success in every case.
  return stencil->OnMenuCommand(MenuOf(*stencil), static_cast<int32_t>(kStencilHideItem));
}

ResultCode CTN4ToolboxStencil::AddMenuEntries(CTextList* menu, vCArray<int32_t>* ticked, vCArray<int32_t>* disabled) {
  CFrisketWidget* stencil = FindStencil();
  // Ticks are worked out only once the entries are in the menu; otherwise both id lists stay as
  // they were.
  if (stencil == nullptr || !AppendListEntries(menu, MenuOf(*stencil))) return kResultSuccess;
  (void)GetMenuStates(ticked, disabled, stencil);
  return kResultHandled;
}

ResultCode CTN4ToolboxStencil::GetMenuStates(vCArray<int32_t>* ticked, vCArray<int32_t>* disabled,
                                             vCCmdTarget* thing) {
  // A given target is used even if it is not the item's own stencil. One of another type gives
  // null, and the item's stencil is not tried in its place.
  const CFrisketWidget* stencil = thing != nullptr ? dynamic_cast<const CFrisketWidget*>(thing) : FindStencil();
  if (stencil == nullptr) return kResultSuccess;
  // The entry says "hide", so it is ticked while the stencil is not visible.
  if (stencil->IsVisible() == 0) AddId(ticked, kStencilHideItem);
  // Mode is an index into kStencilModeItems: 1 ticks kStencilModeItems[1]. The range test keeps
  // other values from reading past the table, and they simply get no tick. The unit tables below
  // work alike with 0 to 3.
  if (stencil->Mode >= 0 && stencil->Mode <= 2) AddId(ticked, kStencilModeItems[stencil->Mode]);
  if (stencil->kind == kStencilRuler) {
    if (stencil->UnitA >= 0 && stencil->UnitA <= 3) AddId(ticked, kStencilUnitAItems[stencil->UnitA]);
    if (stencil->UnitB >= 0 && stencil->UnitB <= 3) AddId(ticked, kStencilUnitBItems[stencil->UnitB]);
    // Rulers have these two entries disabled in every state.
    AddId(disabled, kStencilInvertItem);
    AddId(disabled, kStencilAddToLibraryItem);
  }
  return kResultSuccess;
}

bool CTN4ToolboxStencil::IsSame(const CTN4ToolboxObject& other) const {
  const auto* that = dynamic_cast<const CTN4ToolboxStencil*>(&other);
  return that != nullptr && that->stencil_serial == stencil_serial;
}

ResultCode CTN4ToolboxStencil::WriteFields(vCStream* stream) {
  return WriteChunkUInt32(stream, kField0, stencil_serial);
}

// The stencil read back with the painting under the id it had when saved
// gives its id now. Ids start at 0, so an item whose stencil is not found
// takes one no stencil has rather than the first stencil's.
ResultCode CTN4ToolboxStencil::ReadField(uint32_t tag, int64_t size, vCStream* stream) {
  if (tag != kField0) return kResultSuccess;
  uint32_t saved = 0;
  const ResultCode code = ReadSavedSerial(size, stream, &saved);
  if (code != kResultSuccess) return code;
  // The stencils have to be loaded before this record, or the saved id matches nothing. A stencil
  // that is not found is no error: the rest of the item still loads.
  CTN3FrisketManager* manager = GetStencilManager();
  const CFrisketWidget* stencil =
      manager != nullptr ? manager->FindStencilByToolboxId(static_cast<int32_t>(saved)) : nullptr;
  stencil_serial = stencil != nullptr ? static_cast<uint32_t>(stencil->Idx) : toolbox::kNoStencil;
  return kResultSuccess;
}

CTN4ToolboxRef::CTN4ToolboxRef() { kind_ = toolbox::kReference; }

CTN2Reference* CTN4ToolboxRef::FindReferenceOf(uint32_t serial) {
  CTN3UIManager* manager = Manager();
  CTN3ReferenceManager* references = manager != nullptr ? manager->GetReferenceManager() : nullptr;
  // Here 0 means "no reference" and is never looked up, unlike stencils, where 0 is a real id and
  // kNoStencil marks the missing one.
  return references != nullptr && serial != 0 ? references->FindBySerial(serial) : nullptr;
}

void CTN4ToolboxRef::GetDefaultName(vCString* out) const {
  if (out == nullptr) return;
  const CTN2Reference* reference = FindReference();
  const vCString name = reference != nullptr ? reference->GetReferenceName() : vCString();
  *out = !name.IsEmpty() ? name : toolbox::TextOf(kUnnamedText);
}

ResultCode CTN4ToolboxRef::DrawPreview(CWidget* picture, int32_t refresh) {
  const CTN2Reference* reference = FindReference();
  CImage* target = PictureImage(picture);
  if (reference == nullptr || target == nullptr || reference->GetImage() == nullptr) return kResultSuccess;
  if (reference->DrawThumbnail(target) == kResultSuccess) PictureChanged(picture, refresh);
  return kResultSuccess;
}

ResultCode CTN4ToolboxRef::Use() {
  CTN2Reference* reference = FindReference();
  // A reference without a root widget has nothing to show or hide. Otherwise each use flips the
  // state: shown becomes 0, hidden becomes 1.
  if (reference == nullptr || reference->rootWidget == nullptr) return kResultSuccess;
  reference->SetShown(reference->IsReferenceShown() ? 0 : 1, 1);
  return kResultSuccess;
}

ResultCode CTN4ToolboxRef::AddMenuEntries(CTextList* menu, vCArray<int32_t>* ticked, vCArray<int32_t>* disabled) {
  CTN2Reference* reference = FindReference();
  // The reference itself names its menu, so different references may bring different entries.
  if (reference == nullptr || !AppendListEntries(menu, reference->GetMenuId())) return kResultSuccess;
  (void)GetMenuStates(ticked, disabled, reference);
  return kResultHandled;
}

ResultCode CTN4ToolboxRef::GetMenuStates(vCArray<int32_t>* ticked, vCArray<int32_t>*, vCCmdTarget* thing) {
  const CTN2Reference* reference = thing != nullptr ? dynamic_cast<const CTN2Reference*>(thing) : FindReference();
  if (reference != nullptr && !reference->IsReferenceShown()) AddId(ticked, static_cast<uint32_t>(reference_pane::kHide));
  return kResultSuccess;
}

bool CTN4ToolboxRef::IsSame(const CTN4ToolboxObject& other) const {
  const auto* that = dynamic_cast<const CTN4ToolboxRef*>(&other);
  return that != nullptr && that->reference_serial == reference_serial;
}

ResultCode CTN4ToolboxRef::WriteFields(vCStream* stream) { return WriteChunkUInt32(stream, kField0, reference_serial); }

// The pane read back with the painting under the serial it had when saved
// gives its serial now (panes without a saved serial keep 0 and are passed
// over); else the item keeps 0, which no pane has.
ResultCode CTN4ToolboxRef::ReadField(uint32_t tag, int64_t size, vCStream* stream) {
  if (tag != kField0) return kResultSuccess;
  uint32_t saved = 0;
  const ResultCode code = ReadSavedSerial(size, stream, &saved);
  if (code != kResultSuccess) return code;
  CTN3UIManager* manager = Manager();
  CTN3ReferenceManager* references = manager != nullptr ? manager->GetReferenceManager() : nullptr;
  const CTN2Reference* reference =
      references != nullptr && saved != 0 ? references->FindByStoredSerial(saved) : nullptr;
  reference_serial = reference != nullptr ? reference->serial : 0;
  return kResultSuccess;
}

// ---- files and tracing images ----

CTN4ToolboxFileObject::~CTN4ToolboxFileObject() { delete file_; }

void CTN4ToolboxFileObject::GetDefaultName(vCString* out) const {
  if (out == nullptr) return;
  *out = file_ != nullptr ? file_->ExtractName() : vCString();
}

bool CTN4ToolboxFileObject::IsSame(const CTN4ToolboxObject& other) const {
  const auto* that = dynamic_cast<const CTN4ToolboxFileObject*>(&other);
  // An item without a file matches nothing, since two missing paths say nothing about being the
  // same. Paths are compared without regard to letter case.
  return that != nullptr && file_ != nullptr && that->file_ != nullptr &&
         SameTextIgnoringCase(file_->GetPath(), that->file_->GetPath());
}

ResultCode CTN4ToolboxFileObject::SetFile(const vCFRef* file) {
  if (file == nullptr) return kResultBadParameter;
  // The item owns its file reference, makes it once and then assigns into it, so the caller keeps
  // its own. It is set before SetFromFile runs, which lets a kind load what it needs from the
  // file.
  if (file_ == nullptr) {
    file_ = new vCFRef();
    if (file_ == nullptr) return kResultCreateFailed;
  }
  file_->Assign(*file);
  return SetFromFile(file);
}

ResultCode CTN4ToolboxFileObject::SetFromFile(const vCFRef*) { return kResultSuccess; }

CTN4ToolboxTracing::CTN4ToolboxTracing() {
  kind_ = toolbox::kTracing;
  settings = new CTracingImageDef();
}

CTN4ToolboxTracing::~CTN4ToolboxTracing() {
  delete thumbnail;
  delete settings;
}

ResultCode CTN4ToolboxTracing::SetFromFile(const vCFRef* file) {
  // The path is kept twice: in file_, which Use checks, and in settings, which is what gets sent
  // and saved. Both have to name the same image.
  if (settings != nullptr) settings->path = file != nullptr ? file->GetPath() : vCString();
  if (file == nullptr) return kResultSuccess;
  // The old thumbnail goes before the new picture is loaded, so a picture that cannot be read
  // leaves none rather than that of another file. The result is still success, and the item stays
  // without a thumbnail.
  delete thumbnail;
  thumbnail = nullptr;
  CImage picture;
  if (LoadImageFromFile(file, &picture, nullptr) != kResultSuccess) return kResultSuccess;
  // Only the small copy is kept; the full picture is a local and is freed on return. A 1200 x 300
  // image gives 50 x 12.
  const Point size = toolbox::FitWithin(picture.GetWidth(), picture.GetHeight(), kPreviewBox, kPreviewBox);
  if (size.x <= 0 || size.y <= 0) return kResultSuccess;
  thumbnail = new CImage(size.x, size.y);
  if (thumbnail != nullptr && CopyScaled(thumbnail, &picture) != kResultSuccess) {
    delete thumbnail;
    thumbnail = nullptr;
  }
  return kResultSuccess;
}

bool CTN4ToolboxTracing::IsSame(const CTN4ToolboxObject& other) const {
  const auto* that = dynamic_cast<const CTN4ToolboxTracing*>(&other);
  if (that == nullptr || !CTN4ToolboxFileObject::IsSame(other)) return false;
  if (settings == nullptr || that->settings == nullptr) return false;
  const CTracingImageDef& a = *settings;
  const CTracingImageDef& b = *that->settings;
  // The settings count as well as the file, so the same image with another strength or offset is a
  // separate item. The numbers are compared exactly, with no tolerance.
  return SameTextIgnoringCase(a.path, b.path) && a.shown == b.shown && a.autoTrace == b.autoTrace &&
         a.fitMode == b.fitMode && a.strength == b.strength && a.reserved == b.reserved && a.scale == b.scale &&
         a.offset.x == b.offset.x && a.offset.y == b.offset.y;
}

ResultCode CTN4ToolboxTracing::WriteFields(vCStream* stream) {
  ResultCode code = kResultSuccess;
  if (settings != nullptr) {
    // Collecting the settings in memory first means that a failed Write leaves no opened chunk in
    // the stream.
    vCMemFile own;
    code = settings->Write(&own);
    if (code == kResultSuccess) {
      int64_t start = 0;
      code = BeginChunk(stream, kField0, &start);
      if (code == kResultSuccess) code = stream->CopyFrom(own, 0, own.GetLength());
      if (code == kResultSuccess) code = EndChunk(stream, start);
    }
  }
  if (code == kResultSuccess && thumbnail != nullptr) {
    code = WriteChunkImage(stream, kField1, thumbnail, vCString(u"PNG"));
  }
  return code;
}

ResultCode CTN4ToolboxTracing::ReadField(uint32_t tag, int64_t size, vCStream* stream) {
  if (tag == kField0) {
    // Read gets a stream with nothing but this chunk's bytes, so it cannot run into the thumbnail
    // that follows.
    vCMemFile own;
    if (size > 0) {
      const ResultCode copied = own.CopyFrom(*stream, stream->GetPosition(), size);
      if (copied != kResultSuccess) return copied;
    }
    // Starting from a new definition keeps values of the old settings from mixing with those read.
    // The old one is deleted only once the new one exists. A chunk of size 0 leaves the newly
    // constructed settings and counts as success.
    auto* fresh = new CTracingImageDef();
    if (fresh == nullptr) return kResultCreateFailed;
    delete settings;
    settings = fresh;
    own.Rewind();
    const ResultCode code = size > 0 ? settings->Read(&own) : kResultSuccess;
    // The item stands for the image its settings name: without the file
    // reference it could never be used nor found the same as another.
    if (code == kResultSuccess && !settings->path.IsEmpty()) {
      if (file_ == nullptr) file_ = new vCFRef();
      if (file_ != nullptr) file_->ReplacePath(settings->path);
    }
    return code;
  }
  if (tag == kField1) {
    ResultCode code = kResultSuccess;
    CImage* image = ReadImagePayload(stream, size, &code);
    if (code == kResultFileReadWriteError) return code;
    delete thumbnail;
    thumbnail = image;
    return image != nullptr ? kResultSuccess : kResultCreateFailed;
  }
  return kResultSuccess;
}

ResultCode CTN4ToolboxTracing::FitPreview(CWidget* picture, const Rect*) {
  // The size is not set here, because DrawPreview fits the widget to the thumbnail itself.
  if (picture != nullptr) picture->InvalidateExtent(0);
  return kResultSuccess;
}

ResultCode CTN4ToolboxTracing::DrawPreview(CWidget* picture, int32_t) {
  if (thumbnail == nullptr || picture == nullptr) return kResultSuccess;
  const Rect bounds = picture->GetFrame();
  // The widget's present frame is the box. A 50 x 12 thumbnail in a 40 x 40 frame gives 40 x 9,
  // and the widget then takes that size.
  const Point size = toolbox::FitWithin(thumbnail->GetWidth(), thumbnail->GetHeight(), bounds.right - bounds.left,
                                        bounds.bottom - bounds.top);
  if (size.x <= 0 || size.y <= 0) return kResultSuccess;
  picture->SetSize(size.x, size.y, 0);
  CImage* target = PictureImage(picture);
  // The image may still have another size after the widget was resized. Matching it here makes the
  // copy fill it with the proportions just worked out.
  if (target != nullptr && (target->GetWidth() != size.x || target->GetHeight() != size.y)) {
    target->Resize(size.x, size.y);
  }
  if (CopyScaled(target, thumbnail) == kResultSuccess) PictureChanged(picture, 0);
  return kResultSuccess;
}

ResultCode CTN4ToolboxTracing::Use() {
  if (file_ != nullptr && !file_->GetPath().IsEmpty() && file_->Exists() && settings != nullptr) {
    // The receiver gets a pointer to the item's own settings. The destructor and ReadField delete
    // them, so the receiver must not take ownership.
    Tell(this, kTracingDefinition, settings);
    return kResultSuccess;
  }
  const vCString path = file_ != nullptr ? file_->GetPath() : vCString();
  // The message ends with the path when there is one, and otherwise with the second part of the
  // same text resource.
  const vCString tail = path.IsEmpty() ? toolbox::TextOf(kTracingMissingText, 1) : path;
  ReportError(kResultFileNotFound, toolbox::TextOf(kTracingMissingText) + tail);
  return kResultSuccess;
}

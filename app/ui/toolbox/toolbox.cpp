/*
 * Keeps the toolbox's items in groups by kind, along with the sequence they were added in, and
 * carries them to and from chunked streams and toolbox files. The groups hold the items and order_
 * merely points at them, so removal takes an item out of order_ before its group lets go of it.
 * The add commands end in AddObject, which drops duplicates and then either announces the item or
 * opens a naming prompt whose answer comes back through HandleMessage. Saving builds the whole
 * content in memory before the target stream is touched. Loading clears the toolbox, reads entries
 * with their stored positions, and runs RebuildOrder before listeners are told.
 */
#include "app/ui/toolbox/toolbox.h"

#include <map>
#include <vector>

#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"

using ui_backbone::Ask;

namespace {

constexpr uint32_t kPaintingModified = 0xFF00000Du;
constexpr uint32_t kTracingDefinition = 0xFF000038u;
constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;

constexpr uint32_t kLocationFailedText = 0xB2D05EEFu;
constexpr uint32_t kCannotWriteText = 0xB2D05EF0u;
// The open failures, each followed by the file's name.
constexpr uint32_t kNotToolboxText = 0xB2D0644Fu;
constexpr uint32_t kCannotReadText = 0xB2D0644Du;
constexpr uint32_t kWriteFailedText = 0xB2D05EF3u;
constexpr uint32_t kItemFailedText = 0xB2D05EF7u;
constexpr uint32_t kTracingMissingText = 0xB2D060DCu;

constexpr int32_t kHeaderSearch = 5;
// In bytes, so 256 UTF-16 units; the header line this program writes takes 48. The cap keeps a
// wild size in some other file from asking for a huge text.
constexpr int64_t kLongestHeaderText = 512;

// A chunk head read at the stream's position: false when there is no room for
// it or its payload runs past the end.
struct ChunkHead {
  uint32_t tag = 0;
  int64_t size = 0;
  int64_t start = 0;
  // An absolute position in the stream the head was read from. Readers seek here after each chunk,
  // whatever part of the payload they took, so unknown tags and longer payloads are stepped over.
  int64_t End() const { return start + kChunkHeaderSize + size; }
};

// On success the stream stands at the first payload byte, which callers rely on when they read a
// value straight away. A false answer has two meanings: with *failure still kResultSuccess the
// bytes are cut short or the size is wild, otherwise *failure holds the stream's own read error.
bool ReadHead(vCStream* stream, ChunkHead* head, ResultCode* failure) {
  *failure = kResultSuccess;
  head->start = stream->GetPosition();
  const int64_t left = stream->GetLength() - head->start;
  if (left < kChunkHeaderSize) return false;
  ResultCode code = stream->ReadUInt32(head->tag);
  if (code == kResultSuccess) code = stream->ReadInt64(head->size);
  if (code != kResultSuccess) {
    *failure = code;
    return false;
  }
  // The size is compared with what is left instead of being added to the start, so a huge stored
  // size cannot overflow. With 100 bytes left and a 12-byte head (4 for the tag, 8 for the size),
  // sizes 0 to 88 pass.
  return head->size >= 0 && head->size <= left - kChunkHeaderSize;
}

// The payload copied into a rewound memory stream of its own.
ResultCode CopyPayload(vCStream* stream, const ChunkHead& head, vCMemFile* out) {
  // An empty payload is valid and gives an empty stream. The rewind matters because copying leaves
  // the position behind the last byte, where a reader would see the end at once.
  if (head.size > 0) {
    const ResultCode code = out->CopyFrom(*stream, head.start + kChunkHeaderSize, head.size);
    if (code != kResultSuccess) return code;
  }
  return out->Rewind();
}

// Appends the memory stream's bytes to the target as one chunk.
ResultCode AppendChunk(vCStream* target, uint32_t tag, vCMemFile& payload) {
  // BeginChunk hands back the start that EndChunk needs to finish the chunk. An empty payload
  // still makes a chunk, and after an error the remaining steps are skipped, which can leave a
  // begun chunk in the target.
  int64_t start = 0;
  ResultCode code = BeginChunk(target, tag, &start);
  if (code == kResultSuccess && payload.GetLength() > 0) code = target->CopyFrom(payload, 0, payload.GetLength());
  if (code == kResultSuccess) code = EndChunk(target, start);
  return code;
}

// The header chunk as written straight to a disk file: its text line carries
// no NUL, so its payload is 48 bytes.
ResultCode WriteHeader(vCStream* stream) {
  const std::u16string line = std::u16string(toolbox::kHeaderText) + u"\r\n";
  const int32_t bytes = static_cast<int32_t>(line.size() * 2);
  ResultCode code = stream->WriteUInt32(toolbox::kHeaderTag);
  if (code == kResultSuccess) code = stream->WriteInt64(bytes);
  // The units go out one by one because a string written to a memory stream would gain a NUL.
  // After the first error the loop runs on without writing and that error is returned.
  for (char16_t unit : line) {
    if (code == kResultSuccess) code = stream->WriteUInt16(unit);
  }
  return code;
}

// Null when there is no owner; callers take that as a toolbox without local swatches.
CTN3SwatchManager* Swatches(CTN3UIManager* owner) { return owner != nullptr ? owner->GetSwatchManager() : nullptr; }

}  // namespace

// ---- the kind groups ----

CTN4ToolboxObjectHolder::~CTN4ToolboxObjectHolder() {
  for (int32_t i = 0; i < items.count; ++i) {
    if (items.data[i] != nullptr && items.data[i]->IsOwned()) delete items.data[i];
  }
  items.Free();
}

int32_t CTN4ToolboxObjectHolder::IndexOf(uint32_t serial) const {
  for (int32_t i = 0; i < items.count; ++i) {
    if (items.data[i] != nullptr && items.data[i]->GetSerial() == serial) return i;
  }
  return -1;
}

CTN4ToolboxObject* CTN4ToolboxObjectHolder::Find(uint32_t serial) const {
  const int32_t index = IndexOf(serial);
  return index >= 0 ? items.data[index] : nullptr;
}

// An unknown serial counts as success. The slot is closed before the item is deleted, so the list
// does not hold a dangling pointer, and an item that is not owned is only let go. The toolbox's
// order_ is not touched here, which is why RemoveObject deals with it first.
ResultCode CTN4ToolboxObjectHolder::Remove(uint32_t serial) {
  const int32_t index = IndexOf(serial);
  if (index < 0) return kResultSuccess;
  CTN4ToolboxObject* item = items.data[index];
  items.RemoveAt(index);
  if (item->IsOwned()) delete item;
  return kResultSuccess;
}

// The kind is checked first, so IsSame is only asked between items of one kind.
bool CTN4ToolboxObjectHolder::ContainsSame(const CTN4ToolboxObject* item) const {
  if (item == nullptr || item->GetKind() != kind) return false;
  for (int32_t i = 0; i < items.count; ++i) {
    if (items.data[i] != nullptr && items.data[i]->IsSame(*item)) return true;
  }
  return false;
}

void CTN4ToolboxObjectHolder::AppendTo(vCArray<CTN4ToolboxObject*>* out) const {
  if (out == nullptr) return;
  for (int32_t i = 0; i < items.count; ++i) out->Add(items.data[i]);
}

// The target counts in the list as it is after the item has been taken out. With A B C, moving A
// to 1 gives B A C and moving A to 2 gives B C A.
ResultCode CTN4ToolboxObjectHolder::Move(uint32_t serial, int32_t target) {
  if (target < 0 || target > items.count) return kResultHandled;
  const int32_t index = IndexOf(serial);
  if (index < 0 || index == target) return kResultHandled;
  CTN4ToolboxObject* item = items.data[index];
  items.RemoveAt(index);
  // The target was checked against the count before removal, so it can now be one too high. With A
  // B C, target 3 passes the check, two items remain, and 3 becomes 2: B C A.
  const int32_t place = target > items.count ? items.count : target;
  if (items.InsertAt(place, item) != kResultSuccess) {
    // The item is already out of the list here, so it goes back to its old index instead of being
    // lost.
    items.InsertAt(index, item);
    return kResultHandled;
  }
  return kResultSuccess;
}

// ---- the toolbox ----

CTN4Toolbox::CTN4Toolbox() {
  if (GetPaintingToolboxHost() == nullptr) SetPaintingToolboxHost(this);
}

// The host is cleared only if it is this toolbox; a second toolbox going away must not unhook the
// first. Deleting the groups deletes the owned items, after which order_ holds dead pointers and
// is freed without looking at them.
CTN4Toolbox::~CTN4Toolbox() {
  if (GetPaintingToolboxHost() == this) SetPaintingToolboxHost(nullptr);
  for (int32_t i = groups_.count - 1; i >= 0; --i) delete groups_.data[i];
  groups_.Free();
  order_.Free();
  local_swatch_ids_.Free();
}

// The 64-bit parameter travels as two 32-bit halves, which HandleMessage joins again with
// JoinParam on the receiving side.
void CTN4Toolbox::Post(uint32_t message, vCCmdTarget* sender, int64_t param) {
  SendToUIManagerFlagged(message, sender, ParamLow(param), ParamHigh(param));
}

void CTN4Toolbox::TellBackbone(uint32_t message, int64_t param) {
  SendToBackboneFlagged(message, this, ParamLow(param), ParamHigh(param));
}

// With create 0 this is a plain lookup that may answer null. A new group goes to the end of the
// list, and that place decides where its items come in CollectObjects and in the stored content.
CTN4ToolboxObjectHolder* CTN4Toolbox::FindGroup(int32_t kind, int32_t create) {
  for (int32_t i = 0; i < groups_.count; ++i) {
    if (groups_.data[i]->kind == kind) return groups_.data[i];
  }
  if (create == 0) return nullptr;
  auto* group = new CTN4ToolboxObjectHolder();
  if (group == nullptr) return nullptr;
  group->kind = kind;
  if (groups_.Add(group) != kResultSuccess) {
    delete group;
    return nullptr;
  }
  return group;
}

CTN4ToolboxObject* CTN4Toolbox::FindObject(uint32_t serial) const {
  for (int32_t i = 0; i < groups_.count; ++i) {
    if (CTN4ToolboxObject* item = groups_.data[i]->Find(serial)) return item;
  }
  return nullptr;
}

int32_t CTN4Toolbox::CountObjects() const {
  int32_t count = 0;
  for (int32_t i = 0; i < groups_.count; ++i) count += groups_.data[i]->items.count;
  return count;
}

// Group by group, not in insertion order. The array gets borrowed pointers, valid until an item is
// removed or the toolbox cleared.
void CTN4Toolbox::CollectObjects(vCArray<CTN4ToolboxObject*>* out) const {
  for (int32_t i = 0; i < groups_.count; ++i) groups_.data[i]->AppendTo(out);
}

int32_t CTN4Toolbox::IndexInOrder(const CTN4ToolboxObject* item) const {
  for (int32_t i = 0; i < order_.count; ++i) {
    if (order_.data[i] == item) return i;
  }
  return -1;
}

// An item may stand in the order once; a second try is refused. The position is set only after the
// item is stored, so a failed append leaves it unchanged. The third item added gets position 2.
ResultCode CTN4Toolbox::AppendToOrder(CTN4ToolboxObject* item) {
  if (item == nullptr || IndexInOrder(item) >= 0) return kResultBadParameter;
  if (order_.Add(item) != kResultSuccess) return kResultOutOfMemory;
  item->SetPosition(order_.count - 1);
  TellBackbone(kPaintingModified, 0);
  Post(toolbox::kOrderChanged, this, ParamFromPointer(item));
  return kResultSuccess;
}

// Takes over the item whatever the answer: a duplicate is deleted although the result is
// kResultSuccess, so callers must not use the pointer afterwards. With loading nonzero there is no
// prompt and no place in order_; the item keeps the position read from its record, and
// RebuildOrder has to run once all items are in.
ResultCode CTN4Toolbox::AddObject(CTN4ToolboxObject* item, int32_t loading) {
  if (item == nullptr) return kResultBadParameter;
  CTN4ToolboxObjectHolder* group = FindGroup(item->GetKind(), 1);
  if (group == nullptr) {
    if (item->IsOwned()) delete item;
    return kResultBadParameter;
  }
  if (group->ContainsSame(item)) {
    if (item->IsOwned()) delete item;
    return kResultSuccess;
  }
  if (group->items.Add(item) != kResultSuccess) {
    delete item;
    return kResultBadParameter;
  }
  // An item to be named is stored and ordered before the prompt opens, so the answer can find it
  // by serial. kItemReady is held back until AnswerName has a confirmed name, and a cancelled
  // prompt removes the item again.
  if (loading == 0 && item->AsksForName()) {
    AppendToOrder(item);
    AskForName(item);
    return kResultSuccess;
  }
  Post(toolbox::kItemReady, this, ParamFromPointer(item));
  if (loading == 0) AppendToOrder(item);
  return kResultSuccess;
}

// Later items are not renumbered: with A B C at 0 1 2, removing B leaves C at index 1 with
// position 2. With notify set, kItemRemoved is posted even when no item has the serial.
ResultCode CTN4Toolbox::RemoveObject(uint32_t serial, int32_t notify) {
  for (int32_t i = groups_.count - 1; i >= 0; --i) {
    CTN4ToolboxObjectHolder* group = groups_.data[i];
    CTN4ToolboxObject* item = group->Find(serial);
    if (item == nullptr) continue;
    // By identity: positions may be stale or have gaps until the next rebuild.
    if (item->GetPosition() != -1) {
      const int32_t index = IndexInOrder(item);
      // This must come before group->Remove, which may delete the item and would leave order_ with
      // a dead pointer.
      if (index >= 0) order_.RemoveAt(index);
    }
    group->Remove(serial);
    break;
  }
  if (notify != 0) Post(toolbox::kItemRemoved, this, serial);
  return kResultSuccess;
}

// Sorts the items by their stored positions and then numbers them from 0 without gaps. Positions
// 3, 0, 3, -1 and 1 fill slots 3, 0, 4 and 1, skip the -1 item, and end as 0 to 3 in slot order.
// Two items with one position keep the sequence CollectObjects gave them.
ResultCode CTN4Toolbox::RebuildOrder() {
  order_.Free();
  vCArray<CTN4ToolboxObject*> all;
  CollectObjects(&all);
  // Positions come from files: the slots are kept sparse, so a wild position
  // costs nothing. An item whose slot is taken goes to the end as it stands.
  std::map<int64_t, CTN4ToolboxObject*> slots;
  // One past the highest slot handed out so far, so slots[size] is free whenever an item has to go
  // to the end.
  int64_t size = 0;
  for (int32_t i = 0; i < all.count; ++i) {
    CTN4ToolboxObject* item = all.data[i];
    const int64_t p = item->GetPosition();
    // -1 marks an item without a place in the order; it stays in its group only. Other negative
    // positions count as wild and send the item to the end.
    if (p == -1) continue;
    // p is 64 bits wide, so p + 1 does not wrap even for a position of 2147483647.
    if (p >= 0 && size <= p) size = p + 1;
    if (p >= 0 && slots.find(p) == slots.end()) {
      slots[p] = item;
    } else {
      // An item moved here can take a slot that a later one asks for, and that one then moves on
      // too: positions 0, 0, 1 end in slots 0, 1, 2.
      slots[size++] = item;
    }
  }
  all.Free();
  for (const auto& [slot, item] : slots) order_.Add(item);
  for (int32_t i = 0; i < order_.count; ++i) order_.data[i]->SetPosition(i);
  Post(toolbox::kOrderChanged, this, 0);
  return kResultSuccess;
}

// The groups go along with their items, so pointers from FindGroup die here as well, and the
// sequence of kinds starts afresh with the next item added.
ResultCode CTN4Toolbox::ClearObjects() {
  for (int32_t i = groups_.count - 1; i >= 0; --i) delete groups_.data[i];
  groups_.Free();
  order_.Free();
  Post(toolbox::kItemsDeleted, this, 0);
  return kResultSuccess;
}

// The ids go together with the swatches they were recorded for. ReadContent passes 0 for announce
// because it posts kSwatchSetsChanged itself once the new swatches are in.
void CTN4Toolbox::EmptyLocalSwatches(int32_t announce) {
  if (CTN3SwatchManager* swatches = Swatches(owner_)) swatches->ClearSet(CTN3SwatchManager::kLocalSet, announce);
  local_swatch_ids_.Free();
}

ResultCode CTN4Toolbox::ClearToolbox() {
  ClearObjects();
  EmptyLocalSwatches(1);
  Post(toolbox::kToolboxChanged, nullptr, 0);
  return kResultSuccess;
}

bool CTN4Toolbox::HasContent() const {
  if (CountObjects() > 0) return true;
  const CTN3SwatchManager* swatches = Swatches(owner_);
  return swatches != nullptr && swatches->CountSwatches(CTN3SwatchManager::kLocalSet) > 0;
}

// An id given twice is kept twice, which makes no difference to HasLocalSwatchId. The ids are not
// stored: WriteContent takes the swatches from the swatch manager.
ResultCode CTN4Toolbox::AddLocalSwatchId(int32_t swatch_id) {
  local_swatch_ids_.Add(swatch_id);
  Post(toolbox::kLocalSwatchRecorded, this, swatch_id);
  TellBackbone(kPaintingModified, 0);
  return kResultSuccess;
}

bool CTN4Toolbox::HasLocalSwatchId(int32_t swatch_id) const {
  for (int32_t i = 0; i < local_swatch_ids_.count; ++i) {
    if (local_swatch_ids_.data[i] == swatch_id) return true;
  }
  return false;
}

// ---- messages ----

ResultCode CTN4Toolbox::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) {
  const int64_t param = JoinParam(low, high);
  switch (message) {
    case toolbox::kLayersChanged:
      // Only a nonzero parameter starts the check.
      if (param != 0) CheckLayerItems();
      break;
    case toolbox::kStringConfirmed:
    case toolbox::kStringCancelled:
      AnswerName(message, PointerFromParam<const StringPromptAnswer>(low, high));
      break;
    case toolbox::kStencilDeleted:
      RemoveReferenceItems(toolbox::kStencil, param);
      break;
    case toolbox::kReferenceClosed:
    case toolbox::kReferencesClosed:
      // The pane that closes may be on its way out by now: its items stay
      // and find nothing; the closing of every pane removes them all.
      if (param == 0) RemoveReferenceItems(toolbox::kReference, 0);
      break;
    case toolbox::kReferencesDropped:
      // This empties the whole toolbox, local swatches included, not just the reference items.
      ClearToolbox();
      break;
    default:
      break;
  }
  // Every message goes on to the other listeners.
  return kResultSuccess;
}

// A layer item whose LayerIndex is -1 no longer finds its layer and is removed with a notice; the
// others are announced again with kLayerItemKept.
void CTN4Toolbox::CheckLayerItems() {
  for (int32_t i = order_.count - 1; i >= 0; --i) {
    // The walk runs backwards because RemoveObject shrinks order_. This guard covers the case
    // where more than one item went during a turn and i now lies past the end.
    if (i >= order_.count) continue;
    auto* layer = dynamic_cast<CTN4ToolboxLayer*>(order_.data[i]);
    if (layer == nullptr) continue;
    if (layer->LayerIndex() == -1) {
      RemoveObject(layer->GetSerial(), 1);
    } else {
      Post(toolbox::kLayerItemKept, this, ParamFromPointer(layer));
    }
  }
}

// Serial 0 stands for the whole kind: each item goes without a message of its own, and one
// kToolboxChanged follows at the end. Any other serial removes the first match from the back,
// posts kItemRemoved and stops. The group itself stays in place even when emptied, so the pointer
// holds throughout the loop.
void CTN4Toolbox::RemoveReferenceItems(int32_t kind, int64_t serial) {
  CTN4ToolboxObjectHolder* group = FindGroup(kind, 0);
  if (group == nullptr) return;
  for (int32_t i = group->items.count - 1; i >= 0; --i) {
    if (i >= group->items.count) continue;
    CTN4ToolboxObject* item = group->items.data[i];
    if (serial == 0) {
      RemoveObject(item->GetSerial(), 0);
      continue;
    }
    const auto* stencil = dynamic_cast<const CTN4ToolboxStencil*>(item);
    const auto* reference = dynamic_cast<const CTN4ToolboxRef*>(item);
    // Stencils and references keep their serial in different fields, so the real type decides
    // which one is compared.
    const int64_t own = stencil != nullptr     ? stencil->stencil_serial
                        : reference != nullptr ? reference->reference_serial
                                               : -1;
    if (own == serial) {
      RemoveObject(item->GetSerial(), 1);
      return;
    }
  }
  if (serial == 0) Post(toolbox::kToolboxChanged, this, 0);
}

ResultCode CTN4Toolbox::AskForName(CTN4ToolboxObject* item) {
  if (item == nullptr || owner_ == nullptr) return kResultBadParameter;
  vCString shown;
  item->GetDisplayName(&shown);
  CTN3StringPromptSetup setup(static_cast<int32_t>(toolbox::kNamePromptTitle), Point{-1, -1}, shown, -1, vCString(),
                              -1);
  // String prompts answer with the same messages whoever opened them, so this entry marks the
  // prompt as the toolbox's own. AnswerName compares both halves, the title and the -1.
  AddDialogData(setup.custom_data,
                CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(toolbox::kNamePromptTitle), -1));
  // The item travels as its serial, not as a pointer, so an answer that arrives after the item was
  // removed simply finds nothing.
  AddDialogData(setup.custom_data, CTN4DialogCustomData(toolbox::kItemKey, static_cast<int32_t>(item->GetSerial()), 0));
  // setup lives on the stack, so this address is good only until AskForName returns.
  const int64_t address = ParamFromPointer(&setup);
  return owner_->ExecuteCommand(kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 1);
}

void CTN4Toolbox::AnswerName(uint32_t message, const StringPromptAnswer* answer) {
  if (answer == nullptr) return;
  const CTN4DialogCustomData* purpose = FindCommandParameter(answer->custom_data, kCustomDataPurpose);
  const CTN4DialogCustomData* subject = FindCommandParameter(answer->custom_data, toolbox::kItemKey);
  if (purpose == nullptr || subject == nullptr ||
      purpose->value != JoinParam(static_cast<int32_t>(toolbox::kNamePromptTitle), -1)) {
    return;
  }
  // The serial sits in the low half; the cast back to unsigned restores serials above 2147483647
  // that were stored as negative numbers.
  const uint32_t serial = static_cast<uint32_t>(ParamLow(subject->value));
  CTN4ToolboxObject* item = FindObject(serial);
  if (item == nullptr) return;
  if (message == toolbox::kStringCancelled) {
    // No kItemRemoved is posted, since kItemReady was not yet posted for this item either.
    RemoveObject(serial, 0);
    return;
  }
  // An empty answer, or one that differs only in letter case, leaves the name as it was; the item
  // counts as confirmed all the same.
  if (!answer->text.IsEmpty() && !SameTextIgnoringCase(answer->text, item->GetName())) item->SetName(answer->text);
  Post(toolbox::kItemReady, this, ParamFromPointer(item));
}

// ---- adding from the painting ----

ResultCode CTN4Toolbox::AddTracing() {
  auto* item = new CTN4ToolboxTracing();
  if (item == nullptr || item->settings == nullptr) {
    delete item;
    ReportError(kResultCreateFailed, toolbox::TextOf(kItemFailedText));
    return kResultSuccess;
  }
  Ask(this, kTracingDefinition, item->settings);
  // A copy of its own, because the failure branch deletes the item and its settings before the
  // path goes into the message.
  const vCString path = item->settings->path;
  vCFRef file(path);
  if (!path.IsEmpty() && file.Exists()) {
    item->SetFile(&file);
    return AddObject(item, 0);
  }
  delete item;
  const vCString tail = path.IsEmpty() ? toolbox::TextOf(kTracingMissingText, 1) : path;
  ReportError(kResultFileNotFound, toolbox::TextOf(kTracingMissingText) + tail);
  return kResultSuccess;
}

ResultCode CTN4Toolbox::AddLayer(int32_t layer_index) {
  LayerPropertyParam record;
  record.index = layer_index;
  Ask(this, kMessageLayerById, &record);
  const auto* layer = static_cast<const CLayerBase*>(record.object);
  CTN4ToolboxLayer* item = layer != nullptr ? new CTN4ToolboxLayer() : nullptr;
  if (item == nullptr) {
    ReportError(kResultCreateFailed, toolbox::TextOf(kItemFailedText));
    return kResultSuccess;
  }
  // The item keeps the layer's unique id, not the index it was asked for with. The layer pointer
  // is used only during this call.
  item->layer_id = layer->uniqueId;
  return AddObject(item, 0);
}

// Only the serial is kept. RemoveReferenceItems later matches against it when references close,
// just as it does for stencils.
ResultCode CTN4Toolbox::AddReference(uint32_t reference_serial) {
  auto* item = new CTN4ToolboxRef();
  if (item == nullptr) {
    ReportError(kResultCreateFailed, toolbox::TextOf(kItemFailedText));
    return kResultSuccess;
  }
  item->reference_serial = reference_serial;
  return AddObject(item, 0);
}

ResultCode CTN4Toolbox::AddStencil(uint32_t stencil_serial) {
  auto* item = new CTN4ToolboxStencil();
  if (item == nullptr) {
    ReportError(kResultCreateFailed, toolbox::TextOf(kItemFailedText));
    return kResultSuccess;
  }
  item->stencil_serial = stencil_serial;
  return AddObject(item, 0);
}

// ---- toolbox files ----

void CTN4Toolbox::ReportFile(uint32_t text_id) { ReportError(kResultFileReadWriteError, toolbox::TextOf(text_id)); }

void CTN4Toolbox::ReportFileNamed(uint32_t text_id, const char16_t* english, const vCFRef& file) {
  ReportError(kResultFileReadWriteError, FileMessageText(text_id, english, file.GetPath()));
}

// kResultHandled passes without a report, while any other failure, a missing owner included, is
// reported here. Callers therefore just stop on anything but kResultSuccess.
ResultCode CTN4Toolbox::ChooseFile(int32_t mode, vCFRef* chosen) {
  CTN3FileLocationManager* locations = owner_ != nullptr ? owner_->GetFileLocationManager() : nullptr;
  ResultCode code = kResultBadParameter;
  if (locations != nullptr) {
    FileLocationRequest request;
    request.locationId = toolbox::kFileLocation;
    request.mode = mode;
    request.path = chosen;
    code = locations->ResolveFileLocation(request);
  }
  if (code != kResultSuccess && code != kResultHandled) ReportFile(kLocationFailedText);
  return code;
}

ResultCode CTN4Toolbox::SaveToolboxFile() {
  if (!HasContent()) return kResultSuccess;
  vCFRef chosen;
  if (ChooseFile(file_location::kSave, &chosen) != kResultSuccess) return kResultSuccess;
  return SaveToolboxFileTo(chosen);
}

// The file is put together in memory first, so a failure there leaves the disk untouched. Errors
// are reported to the user here and the answer is kResultSuccess in every case, so callers cannot
// tell from it whether the file was written.
ResultCode CTN4Toolbox::SaveToolboxFileTo(const vCFRef& file) {
  vCMemFile content;
  if (WriteHeader(&content) != kResultSuccess || WriteContent(&content, 1) != kResultSuccess) {
    ReportFile(kWriteFailedText);
    return kResultSuccess;
  }
  // Beside the file first, then in its place: the old toolbox stays whole
  // until the new one is.
  const ResultCode written = WriteFileReplacing(file, content);
  if (written == kResultFileOpenError) {
    ReportFile(kCannotWriteText);
  } else if (written != kResultSuccess) {
    ReportFile(kWriteFailedText);
  }
  return kResultSuccess;
}

ResultCode CTN4Toolbox::LoadToolboxFile() {
  vCFRef chosen;
  if (ChooseFile(file_location::kOpen, &chosen) != kResultSuccess) return kResultSuccess;
  return LoadToolboxFileFrom(chosen);
}

// The content is copied out whole before ReadContent clears anything, so a file cut off inside its
// content chunk leaves the present toolbox as it was. Each content chunk replaces what came before
// it; with two of them the last one stays.
ResultCode CTN4Toolbox::LoadToolboxFileFrom(const vCFRef& file) {
  vCFile disk;
  if (disk.Open(&file, kFileAccessRead) != kResultSuccess) {
    ReportFileNamed(kCannotReadText, u"This file could not be opened:", file);
    return kResultSuccess;
  }
  if (!IsToolboxFile(&disk)) {
    ReportFileNamed(kNotToolboxText, u"This file is not a toolbox:", file);
    return kResultSuccess;
  }
  disk.Rewind();
  Post(toolbox::kFileLoading, this, 0);
  ResultCode failure = kResultSuccess;
  while (disk.IsAtEnd() == 0) {
    ChunkHead head;
    ResultCode read = kResultSuccess;
    if (!ReadHead(&disk, &head, &read)) {
      // A head that is cut short comes back without an error code of its own, so it gets the
      // general read error here; otherwise it would pass for a good load.
      failure = read != kResultSuccess ? read : kResultFileReadWriteError;
      break;
    }
    if (head.tag == toolbox::kContentTag) {
      vCMemFile payload;
      const ResultCode copied = CopyPayload(&disk, head, &payload);
      if (copied != kResultSuccess) {
        failure = copied;
        break;
      }
      ReadContent(&payload);
    }
    if (disk.Seek(head.End()) != kResultSuccess) break;
  }
  // Every way out of the loop comes through here, so each kFileLoading with 0 is matched by one
  // with 1.
  Post(toolbox::kFileLoading, this, 1);
  if (failure == kResultSuccess) {
    TellBackbone(kPaintingModified, 0);
  } else {
    ReportFileNamed(kCannotReadText, u"This file could not be opened:", file);
  }
  return kResultSuccess;
}

bool CTN4Toolbox::IsToolboxFile(vCStream* stream) {
  if (stream == nullptr) return false;
  stream->Rewind();
  bool found = false;
  // Heads are read by hand instead of with ReadHead, as the text is compared before the size is
  // checked against the file's length. Chunks with other tags are stepped over, and the search
  // ends at the first one that does not fit.
  for (int32_t i = 0; i < kHeaderSearch && !found; ++i) {
    const int64_t start = stream->GetPosition();
    const int64_t left = stream->GetLength() - start;
    if (left < 4) break;
    uint32_t tag = 0;
    int64_t size = 0;
    if (stream->ReadUInt32(tag) != kResultSuccess || left < kChunkHeaderSize) break;
    if (stream->ReadInt64(size) != kResultSuccess || size < 0 || stream->IsAtEnd() != 0) break;
    if (tag == toolbox::kHeaderTag) {
      vCString text;
      if (toolbox::ReadTextPayload(stream, std::min(size, kLongestHeaderText), &text) != kResultSuccess) break;
      found = SameTextIgnoringCase(text, vCString(toolbox::kHeaderText)) ||
              SameTextIgnoringCase(text, vCString(toolbox::kOlderHeaderText));
    }
    if (size > left - kChunkHeaderSize || stream->Seek(start + kChunkHeaderSize + size) != kResultSuccess) break;
  }
  stream->Rewind();
  return found;
}

// ---- the content ----

ResultCode CTN4Toolbox::WriteContent(vCStream* stream, int32_t toolbox_file) {
  // Nothing reaches the stream until the last line, so an error on the way leaves it as it was.
  if (stream == nullptr) return kResultBadParameter;
  vCMemFile content;
  ResultCode code = WriteChunkInt32(&content, toolbox::kVersion, toolbox::kContentVersion);
  if (code != kResultSuccess) return code;
  vCArray<CTN4ToolboxObject*> all;
  CollectObjects(&all);
  for (int32_t i = 0; i < all.count; ++i) {
    CTN4ToolboxObject* item = all.data[i];
    const int32_t kind = item->GetKind();
    // These items point at things inside one painting and would find nothing in another. They are
    // stored when toolbox_file is 0, as WritePaintingToolbox passes it.
    if (toolbox_file != 0 && (kind == toolbox::kLayer || kind == toolbox::kStencil || kind == toolbox::kReference)) {
      continue;
    }
    // An entry that cannot be written is left out; the others still are.
    vCMemFile entry;
    // The kind has to come before the record, because ReadEntry accepts no other sequence.
    if (WriteChunkInt32(&entry, toolbox::kEntryKind, kind) != kResultSuccess) continue;
    if (item->WriteRecord(&entry) != kResultSuccess) continue;
    code = AppendChunk(&content, toolbox::kEntry, entry);
    // Unlike a failed entry, a failed append may leave half a chunk in the content, so the whole
    // write is given up.
    if (code != kResultSuccess) {
      all.Free();
      return code;
    }
  }
  all.Free();

  const CTN3SwatchManager* swatches = Swatches(owner_);
  const int32_t count = swatches != nullptr ? swatches->CountSwatches(CTN3SwatchManager::kLocalSet) : 0;
  if (count > 0) {
    vCMemFile list;
    bool whole = true;
    for (int32_t i = 0; i < count && whole; ++i) {
      const CTN3SwatchInfo* swatch = swatches->SwatchAt(CTN3SwatchManager::kLocalSet, i);
      vCMemFile one;
      if (WriteChunkUInt32(&one, toolbox::kSwatchColour, swatch->colour) != kResultSuccess ||
          WriteChunkString(&one, toolbox::kSwatchName, swatch->name) != kResultSuccess) {
        continue;
      }
      whole = AppendChunk(&list, toolbox::kSwatch, one) == kResultSuccess;
    }
    // A swatch that cannot be written is left out alone, but a failed append may have damaged the
    // list, and then the list is dropped while the items are still stored.
    if (whole) {
      code = AppendChunk(&content, toolbox::kSwatchList, list);
      if (code != kResultSuccess) return code;
    }
  }
  code = WriteChunkInt32(&content, toolbox::kKeptValue, persisted_value);
  if (code != kResultSuccess) return code;
  return AppendChunk(stream, toolbox::kContentTag, content);
}

// Reads from the stream's present position to its end, so the stream must hold the payload alone
// and stand at its start. The old content goes first, which means a null stream just empties the
// toolbox. A bad chunk ends the reading, what was read up to then stays, and the answer is
// kResultSuccess either way.
ResultCode CTN4Toolbox::ReadContent(vCStream* stream) {
  ClearObjects();
  EmptyLocalSwatches(0);
  if (stream != nullptr) {
    while (stream->IsAtEnd() == 0) {
      ChunkHead head;
      ResultCode read = kResultSuccess;
      if (!ReadHead(stream, &head, &read)) break;
      // A break inside the switch leaves only the switch; this flag carries the stop on to the
      // loop.
      bool stop = false;
      switch (head.tag) {
        case toolbox::kEntry:
        case toolbox::kSwatchList: {
          vCMemFile payload;
          if (CopyPayload(stream, head, &payload) != kResultSuccess) {
            stop = true;
            break;
          }
          // The results are dropped on purpose: an entry of an unknown kind or with a bad record
          // costs only itself, and the rest still loads.
          if (head.tag == toolbox::kEntry) {
            (void)ReadEntry(&payload);
          } else {
            (void)ReadLocalSwatchList(&payload);
          }
          break;
        }
        case toolbox::kVersion: {
          int32_t version = 0;
          // The version is read but not compared, so contents of any version go through the same
          // code. The size check keeps the read from running into the next chunk.
          stop = head.size < 4 || stream->ReadInt32(version) != kResultSuccess;
          break;
        }
        case toolbox::kKeptValue: {
          int32_t kept = 0;
          stop = head.size < 4 || stream->ReadInt32(kept) != kResultSuccess;
          // Without this chunk, persisted_value keeps whatever it had before the load.
          if (!stop) persisted_value = kept;
          break;
        }
        default:
          break;
      }
      if (stop || stream->Seek(head.End()) != kResultSuccess) break;
    }
  }
  // The entries came in with loading set and are not in order_ yet, so this has to run before the
  // messages below send listeners to look.
  RebuildOrder();
  if (owner_ != nullptr) (void)owner_->GetWorkbench();
  Post(toolbox::kSwatchSetsChanged, this, 1);
  Post(toolbox::kToolboxChanged, nullptr, 0);
  return kResultSuccess;
}

ResultCode CTN4Toolbox::ReadEntry(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  stream->Rewind();
  ChunkHead head;
  ResultCode read = kResultSuccess;
  if (!ReadHead(stream, &head, &read)) return read != kResultSuccess ? read : kResultBadParameter;
  // The first chunk must be the kind and the second the record. A kind payload longer than 4 bytes
  // is accepted, as the seek below goes to its end.
  if (head.tag != toolbox::kEntryKind || head.size < 4) return kResultBadParameter;
  int32_t kind = -1;
  ResultCode code = stream->ReadInt32(kind);
  if (code != kResultSuccess) return code;
  code = stream->Seek(head.End());
  if (code != kResultSuccess) return code;
  if (!ReadHead(stream, &head, &read)) return read != kResultSuccess ? read : kResultBadParameter;
  if (head.tag != toolbox::kEntryRecord) return kResultBadParameter;
  vCMemFile record;
  if (CopyPayload(stream, head, &record) != kResultSuccess) return kResultOutOfMemory;
  CTN4ToolboxObject* item = CreateObject(kind, &record);
  if (item == nullptr) return kResultCreateFailed;
  return AddObject(item, 1);
}

// An unknown kind or a record that cannot be read gives null, with nothing left to delete. A null
// record gives an item with its default values. The caller owns the result until AddObject takes
// it over.
CTN4ToolboxObject* CTN4Toolbox::CreateObject(int32_t kind, vCStream* record) {
  CTN4ToolboxObject* item = nullptr;
  switch (kind) {
    case toolbox::kPreset:
      item = new CTN4ToolboxPreset();
      break;
    case toolbox::kLayer:
      item = new CTN4ToolboxLayer();
      break;
    case toolbox::kStencil:
      item = new CTN4ToolboxStencil();
      break;
    case toolbox::kReference:
      item = new CTN4ToolboxRef();
      break;
    case toolbox::kTracing:
      item = new CTN4ToolboxTracing();
      break;
    case toolbox::kPicker:
      item = new CTN4ToolboxPicker();
      break;
    default:
      return nullptr;
  }
  if (item != nullptr && record != nullptr && item->ReadRecord(record) != kResultSuccess) {
    delete item;
    return nullptr;
  }
  return item;
}

// Three levels deep: the list, its swatch chunks, and the fields of each swatch. The fields may
// come in either sequence, and unknown ones are passed over by the seeks.
ResultCode CTN4Toolbox::ReadLocalSwatchList(vCStream* stream) {
  CTN3SwatchManager* swatches = Swatches(owner_);
  if (swatches == nullptr || stream == nullptr) return kResultSuccess;
  stream->Rewind();
  while (stream->IsAtEnd() == 0) {
    ChunkHead head;
    ResultCode read = kResultSuccess;
    if (!ReadHead(stream, &head, &read)) break;
    if (head.tag == toolbox::kSwatchListValue) {
      int32_t ignored = 0;
      if (head.size >= 4) (void)stream->ReadInt32(ignored);
    } else if (head.tag == toolbox::kSwatch) {
      vCMemFile one;
      if (CopyPayload(stream, head, &one) != kResultSuccess) break;
      uint32_t colour = 0;
      vCString name;
      bool cut = false;
      while (one.IsAtEnd() == 0) {
        ChunkHead field;
        if (!ReadHead(&one, &field, &read)) {
          cut = true;
          break;
        }
        ResultCode code = kResultSuccess;
        if (field.tag == toolbox::kSwatchColour) {
          code = field.size >= 4 ? one.ReadUInt32(colour) : kResultFileReadWriteError;
        } else if (field.tag == toolbox::kSwatchName) {
          code = toolbox::ReadTextPayload(&one, field.size, &name);
        }
        if (code != kResultSuccess || one.Seek(field.End()) != kResultSuccess) {
          cut = true;
          break;
        }
      }
      // A swatch whose colour was never set is not worth restoring.
      if (colour != 0) swatches->AddSwatch(CTN3SwatchManager::kLocalSet, colour, name, 0, nullptr);
      if (cut) break;
    }
    if (stream->Seek(head.End()) != kResultSuccess) break;
  }
  return kResultSuccess;
}

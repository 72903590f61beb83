// The collection's category menus and the state it keeps in the settings
// file (resource_collection.h).
//
// The state record is one chunk tagged with the collection's persistency id,
// its payload a run of text chunks (UTF-16, CR LF and a NUL, as a memory
// stream writes them):
//   100  the full path of a recent item, one chunk each, most recent first
//   102  the current category's name, when there is one
//   101  the current item's full path, when there is one
#include "app/document/resource_collection.h"

#include "app/document/resource_collection_services.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/ui/app_base.h"

namespace {

constexpr uint32_t kSeparatorValue = 0xB2DFA219u;
constexpr uint32_t kListSeparatorValue = 0xB2D05E19u;
constexpr int32_t kListIdOffset = 100;
constexpr int32_t kEntryValueOffset = 100;
constexpr uint32_t kStateDamagedText = 0xB2D05EE2u;

constexpr uint32_t kRecentItemTag = 100;
constexpr uint32_t kCurrentItemTag = 101;
constexpr uint32_t kCurrentCategoryTag = 102;

void ReportDamagedState(ResultCode code) {
  vCString detail;
  GetResourceString(detail, kStateDamagedText, 0);
  if (CAppBase* app = GetApp()) (void)app->ShowErrorMessage(code, detail);
}

}  // namespace

ResultCode CTN3ResourceCollection::ReleasePoolEntries() {
  CResourcePoolSet* pools = GetAppResourcePools();
  CResourcePool* lists = pools != nullptr ? pools->GetPool(kResourcePoolLists) : nullptr;
  for (int32_t i = 0; i < pool_entries_.count; ++i) {
    // A list the pool no longer holds went with the pool.
    const int32_t index = lists != nullptr ? lists->IndexOf(pool_entries_.data[i]) : -1;
    if (index >= 0) lists->RemoveAt(index);
  }
  pool_entries_.Free();
  return kResultSuccess;
}

ResultCode CTN3ResourceCollection::BuildCategoryMenu(CTextList* list) {
  (void)ReleasePoolEntries();
  CResourceCollectionServices* services = GetResourceCollectionServices();
  if (services == nullptr || list == nullptr) return kResultBadParameter;
  EnsureScanned();
  const int32_t count = list->GetCount();
  if (count > 0) {
    const uint32_t last = static_cast<uint32_t>(list->GetValue(count - 1));
    if (last != kSeparatorValue && last != kListSeparatorValue) {
      (void)list->AddEntry(services->LoadStringById(kSeparatorValue), static_cast<int32_t>(kSeparatorValue));
    }
  }
  for (int32_t i = 0; i < categories_.count; ++i) {
    CTN3ResourceCategory* category = categories_.data[i];
    if (category->GetItemCount() == 0) continue;
    const vCString name = category->GetPathText();
    auto* items = new CTextList();
    if (items == nullptr) continue;
    items->SetName(vCString(u"TN3RCMG_") + vCString(serial_) + vCString(u"_") + name);
    items->SetResourceId(category->GetKey() + kListIdOffset);
    for (int32_t j = 0; j < category->GetItemCount(); ++j) {
      (void)items->AddEntry(category->GetItemAt(j)->ExtractName(), j + kEntryValueOffset);
    }
    // Pooled first: an entry whose list is not in the pool would open an
    // empty sub-menu.
    if (items->GetCount() == 0 || AddToResourcePool(kResourcePoolLists, items) != kResultSuccess) {
      delete items;
      continue;
    }
    CResourcePool* lists = GetAppResourcePools()->GetPool(kResourcePoolLists);
    if (pool_entries_.Add(items) != kResultSuccess) {
      lists->RemoveAt(lists->IndexOf(items));
      continue;
    }
    if (list->AddEntry(name + vCString(u">") + items->GetName(), items->GetResourceId()) != kResultSuccess) {
      pool_entries_.RemoveAt(pool_entries_.count - 1);
      lists->RemoveAt(lists->IndexOf(items));
    }
  }
  return kResultSuccess;
}

ResultCode CTN3ResourceCollection::WriteState(vCStream* stream) {
  if (stream == nullptr || persistency_id_ == -1) return kResultSuccess;
  if (recent_.items_.count == 0) return kResultSuccess;
  vCMemFile payload;
  ResultCode code = kResultSuccess;
  for (int32_t i = 0; i < recent_.items_.count && code == kResultSuccess; ++i) {
    if (recent_.items_.data[i] != nullptr) {
      code = WriteChunkString(&payload, kRecentItemTag, recent_.items_.data[i]->GetPath());
    }
  }
  if (code == kResultSuccess && !current_category_.IsEmpty()) {
    code = WriteChunkString(&payload, kCurrentCategoryTag, current_category_);
  }
  if (code == kResultSuccess && !current_item_.IsEmpty()) {
    code = WriteChunkString(&payload, kCurrentItemTag, current_item_);
  }
  if (code != kResultSuccess) return code;
  const uint8_t* bytes = payload.OwnedBlockData();
  if (bytes == nullptr || payload.GetLength() > 0x7FFFFFFF) return kResultOutOfMemory;
  return WriteChunkBytes(stream, static_cast<uint32_t>(persistency_id_), bytes,
                         static_cast<int32_t>(payload.GetLength()));
}

ResultCode CTN3ResourceCollection::ReadState() {
  CResourceCollectionServices* services = GetResourceCollectionServices();
  if (persistency_id_ == -1 || services == nullptr) return kResultSuccess;
  vCMemFile record;
  if (services->ReadRecord(static_cast<uint32_t>(persistency_id_), &record) != kResultSuccess) return kResultSuccess;
  const int64_t length = record.GetLength();
  int64_t at = 0;
  while (length - at >= 4) {
    if (record.Seek(at) != kResultSuccess) break;
    uint32_t tag = 0;
    const ResultCode read = record.ReadUInt32(tag);
    if (read != kResultSuccess) {
      ReportDamagedState(read);
      return kResultHandled;
    }
    if (length - record.GetPosition() <= 8) break;
    int64_t size = 0;
    if (record.ReadInt64(size) != kResultSuccess) break;
    const int64_t payload = at + kChunkHeaderSize;
    // A size from outside never walks backwards or past the record.
    if (size < 0 || size > length - payload) {
      ReportDamagedState(kResultFileReadWriteError);
      return kResultHandled;
    }
    vCString text;
    if (tag == kRecentItemTag || tag == kCurrentItemTag || tag == kCurrentCategoryTag) {
      (void)ReadChunkStringPayload(&record, size, text);
    }
    if (tag == kRecentItemTag && !text.IsEmpty() && recent_.items_.count < kMaxRecentItems) {
      // A file gone or no longer accepted drops out here.
      (void)recent_.AddItem(new vCFRef(text), -1);
    } else if (tag == kCurrentItemTag && !text.IsEmpty() && vCFRef(text).Exists()) {
      current_item_ = text;
    } else if (tag == kCurrentCategoryTag && !text.IsEmpty() && FindCategoryByName(text) != nullptr) {
      current_category_ = text;
    }
    at = payload + size;
  }
  return kResultSuccess;
}

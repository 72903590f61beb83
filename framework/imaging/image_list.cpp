/*
 * Loads lists of images from resource records and settles who deletes the images. A load locates
 * the record, reads its flag and all names, then takes each image from the pool or a resource and
 * appends it. From then on the flag decides ownership: an exclusive list destroys its entries with
 * itself, a shared one leaves them to the image pool. Lists fetched by id through the free
 * functions are pooled themselves, while those from the static functions belong to the caller.
 */
#include "framework/imaging/image_list.h"

#include "framework/core/error_report.h"
#include "framework/core/stream.h"
#include "framework/imaging/image_resources.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_pool.h"

namespace {

// A new image of the list's depth loaded by name, owned by the caller.
CImage* NewNamedImage(CImage*, const vCString& name, vCStream* stream) {
  return NewImageFromResourceName(name, stream, nullptr);
}
// The null pointer argument only selects the overload, so that the template code reaches the
// loader of its own depth.
CImage8* NewNamedImage(CImage8*, const vCString& name, vCStream* stream) {
  return NewImage8FromResourceName(name, stream, nullptr);
}

template <typename List>
List* KeepIfLoaded(List* list, ResultCode loaded) {
  if (loaded == kResultSuccess) return list;
  list->destroy(1);
  return nullptr;
}

// The look-up goes by class as well as id, so a 32-bit and an 8-bit list may both have id 40. A
// new list enters the pool only after a complete load, so a half-read one is not handed out later.
template <typename List>
List* LoadShared(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  if (List* pooled = FindPooledById<List>(kResourcePoolLists, id)) return pooled;
  List* list = new List(1);
  if (list == nullptr) return nullptr;
  if (list->LoadById(id, stream, index) != kResultSuccess ||
      AddToResourcePool(kResourcePoolLists, list) != kResultSuccess) {
    list->destroy(1);
    return nullptr;
  }
  return list;
}

}  // namespace

// An exclusive list destroys once per entry, so the same image must not be added to it twice.
template <typename Image>
CImageListOf<Image>::~CImageListOf() {
  if (exclusive_ != 0) {
    for (int32_t i = 0; i < entries_.count; ++i) {
      if (entries_.data[i] != nullptr) entries_.data[i]->destroy(1);
    }
  }
  entries_.Free();
}

template <typename Image>
ResultCode CImageListOf<Image>::LoadByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  const ResourceSource source = ChooseResourceSource(stream, index);
  const ResultCode code = LocateResourceByName(*this, type_tag_, name, source);
  if (code != kResultSuccess) return code;
  return ReadRecord(*source.stream);
}

template <typename Image>
ResultCode CImageListOf<Image>::LoadById(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  const ResourceSource source = ChooseResourceSource(stream, index);
  const ResultCode code = LocateResourceById(*this, type_tag_, id, source);
  if (code != kResultSuccess) return code;
  return ReadRecord(*source.stream);
}

template <typename Image>
ResultCode CImageListOf<Image>::ReadRecord(vCStream& stream) {
  uint32_t exclusivity = 0;
  ResultCode code = stream.ReadUInt32(exclusivity);
  if (code != kResultSuccess) {
    ReportError(kResultResourceReadError, u"Error reading exclusivity");
    return code;
  }
  // The record's flag replaces the constructor's argument. It has to be set before the first image
  // is taken, because TakeImage and AddImage both branch on it.
  exclusive_ = exclusivity != 0 ? 1 : 0;
  uint32_t count = 0;
  if ((code = stream.ReadUInt32(count)) != kResultSuccess) {
    ReportError(kResultResourceReadError, u"Error reading number of entries");
    return code;
  }
  // Every name is read before any image: the images are read from the same
  // stream and move it.
  vCArray<vCString> names;
  for (uint32_t i = 0; i < count; ++i) {
    vCString name;
    if ((code = ReadResourceString(stream, name, true)) != kResultSuccess) return code;
    if ((code = names.Add(name)) != kResultSuccess) return code;
  }
  for (int32_t i = 0; i < names.count; ++i) {
    if ((code = TakeImage(names.data[i], stream)) != kResultSuccess) return code;
  }
  return kResultSuccess;
}

template <typename Image>
ResultCode CImageListOf<Image>::TakeImage(const vCString& name, vCStream& stream) {
  // An exclusive list skips the pool, since it would later delete an image that others share. A
  // name listed twice there gives two separate images.
  Image* image = exclusive_ != 0 ? nullptr : FindPooledByName<Image>(kResourcePoolImages, name);
  const bool fresh = image == nullptr;
  if (fresh) {
    image = NewNamedImage(static_cast<Image*>(nullptr), name, &stream);
    if (image == nullptr) {
      ReportError(kResultResourceNotFound, name);
      return kResultResourceReadError;
    }
  }
  const ResultCode code = AddImage(image);
  // A new image that neither the pool nor the list took has no other owner.
  if (code != kResultSuccess && fresh && image->IsPooled() == 0) image->destroy(1);
  return code;
}

template <typename Image>
ResultCode CImageListOf<Image>::AddImage(Image* image) {
  if (image == nullptr) return kResultBadParameter;
  ResultCode code = kResultSuccess;
  if (exclusive_ == 0 && image->IsPooled() == 0) {
    if ((code = AddToResourcePool(kResourcePoolImages, image)) != kResultSuccess) return code;
  }
  if ((code = entries_.Add(image)) != kResultSuccess) return code;
  // Marked only once the entry is in: if an exclusive list fails to append, the image stays
  // unmarked and TakeImage knows to destroy it.
  image->SetPooled(1);
  return kResultSuccess;
}

template <typename Image>
Image* CImageListOf<Image>::SelectImage(int32_t index) {
  // Stored as given and clamped only for the answer: with 2 entries, index 5 returns entry 1 while
  // the current index stays 5.
  current_index_ = index;
  return GetAt(index);
}

template <typename Image>
int32_t CImageListOf<Image>::IndexOfId(int32_t id) const {
  for (int32_t i = 0; i < entries_.count; ++i) {
    if (entries_.data[i] != nullptr && entries_.data[i]->GetResourceId() == id) return i;
  }
  return -1;
}

template class CImageListOf<CImage>;
template class CImageListOf<CImage8>;

vCImageList* vCImageList::NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  vCImageList* list = new vCImageList(1);
  if (list == nullptr) return nullptr;
  return KeepIfLoaded(list, list->LoadByName(name, stream, index));
}

vCImageList8* vCImageList8::NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  vCImageList8* list = new vCImageList8(1);
  if (list == nullptr) return nullptr;
  return KeepIfLoaded(list, list->LoadByName(name, stream, index));
}

vCImageList8* vCImageList8::NewById(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  vCImageList8* list = new vCImageList8(1);
  if (list == nullptr) return nullptr;
  return KeepIfLoaded(list, list->LoadById(id, stream, index));
}

vCImageList* LoadImageList(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  return LoadShared<vCImageList>(id, stream, index);
}

vCImageList8* LoadImageList8(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  return LoadShared<vCImageList8>(id, stream, index);
}

vCImageList* ReloadImageListResource(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  CResourcePoolSet* pools = GetAppResourcePools();
  CResourcePool* pool = pools != nullptr ? pools->GetPool(kResourcePoolLists) : nullptr;
  // Going from the end keeps the indices still to visit valid after a removal. Without a pool the
  // start is -1 and the loop does not run.
  for (int32_t i = pool != nullptr ? pool->GetCount() - 1 : -1; i >= 0; --i) {
    vCResourceObject* object = pool->GetAt(i);
    // The cast spares an 8-bit list that has the same id.
    if (object->GetResourceId() == id && dynamic_cast<vCImageList*>(object) != nullptr) pool->RemoveAt(i);
  }
  return LoadImageList(id, stream, index);
}

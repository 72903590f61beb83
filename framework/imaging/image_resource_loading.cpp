// Loading 32-bit and 8-bit images from the framework resource files, and the
// images shared through the application's image pool.
#include "framework/core/error_report.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_resources.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_pool.h"

namespace {

// The two reported failures of a load, in the wording of each depth.
struct LoadDetails {
  const char16_t* size;
  const char16_t* data;
};
constexpr LoadDetails kImageDetails = {u"Image load size failed.", u"Image failed to load from resources."};
constexpr LoadDetails kImage8Details = {u"Image8 load size failed.", u"Image8 failed to load from resources."};

// After the stream stands at the resource's data: the byte count, the bytes,
// and the decoding of them into the image.
ResultCode ReadImageData(CImageBase& image, vCStream& stream, const LoadDetails& details) {
  uint32_t size = 0;
  ResultCode code = stream.ReadUInt32(size);
  if (code != kResultSuccess) {
    ReportError(kResultResourceReadError, details.size);
    return code;
  }
  // A count beyond what the file still holds is damage: the read would come
  // back short and leave the rest of the buffer undefined.
  const int64_t left = stream.GetLength() - stream.GetPosition();
  vCMemFile bytes;
  if (static_cast<int64_t>(size) > left) {
    code = kResultFileReadWriteError;
  } else if ((code = bytes.Extend(size)) == kResultSuccess && size > 0) {
    code = stream.ReadRaw(bytes.GetBlock()->data, static_cast<int32_t>(size));
  }
  if (code == kResultSuccess) code = ReadImage(&bytes, &image, nullptr);
  if (code != kResultSuccess) ReportError(kResultResourceReadError, details.data);
  return code;
}

ResultCode LoadByName(CImageBase& image, const vCString& name, vCStream* stream, ResourceFileIndex* index,
                      const LoadDetails& details) {
  const ResourceSource source = ChooseImageSource(stream, index);
  const ResultCode code = LocateResourceByName(image, CImageBase::kResourceType, name, source);
  if (code != kResultSuccess) return code;
  return ReadImageData(image, *source.stream, details);
}

ResultCode LoadById(CImageBase& image, int32_t id, vCStream* stream, ResourceFileIndex* index,
                    const LoadDetails& details) {
  const ResourceSource source = ChooseImageSource(stream, index);
  const ResultCode code = LocateResourceById(image, CImageBase::kResourceType, id, source);
  if (code != kResultSuccess) return code;
  return ReadImageData(image, *source.stream, details);
}

// Deletes an image whose load failed; answers the image otherwise.
template <typename Image>
Image* KeepIfLoaded(Image* image, ResultCode loaded) {
  if (loaded == kResultSuccess) return image;
  image->destroy(1);
  return nullptr;
}

// Adds a freshly loaded image to pool 1, or deletes it.
template <typename Image>
Image* Share(Image* image) {
  if (image == nullptr) return nullptr;
  if (AddToResourcePool(kResourcePoolImages, image) != kResultSuccess) {
    image->destroy(1);
    return nullptr;
  }
  return image;
}

// An 8-bit image made ready for loading: it starts with 10 x 10 pixels.
CImage8* NewImage8ForLoading() {
  CImage8* image = new CImage8;
  if (image != nullptr) image->Allocate(10, 10);
  return image;
}

}  // namespace

ResultCode CImage::GetFromRes(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  return LoadByName(*this, name, stream, index, kImageDetails);
}

ResultCode CImage::GetFromRes(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  return LoadById(*this, id, stream, index, kImageDetails);
}

ResultCode CImage8::GetFromRes(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  return LoadByName(*this, name, stream, index, kImage8Details);
}

ResultCode CImage8::GetFromRes(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  return LoadById(*this, id, stream, index, kImage8Details);
}

CImage* NewImageFromResourceName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  CImage* image = new CImage;
  if (image == nullptr) return nullptr;
  return KeepIfLoaded(image, image->GetFromRes(name, stream, index));
}

CImage* NewImageFromResource(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  CImage* image = new CImage;
  if (image == nullptr) return nullptr;
  return KeepIfLoaded(image, image->GetFromRes(id, stream, index));
}

CImage8* NewImage8FromResourceName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  CImage8* image = NewImage8ForLoading();
  if (image == nullptr) return nullptr;
  return KeepIfLoaded(image, image->GetFromRes(name, stream, index));
}

CImage8* NewImage8FromResource(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  CImage8* image = NewImage8ForLoading();
  if (image == nullptr) return nullptr;
  if (stream == nullptr) stream = GetAppResourceFiles().main_file;
  return KeepIfLoaded(image, image->GetFromRes(id, stream, index));
}

CImage* LoadImageResource(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  if (CImage* pooled = FindPooledById<CImage>(kResourcePoolImages, id)) return pooled;
  return Share(NewImageFromResource(id, stream, index));
}

CImage8* LoadImage8Resource(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  if (CImage8* pooled = FindPooledById<CImage8>(kResourcePoolImages, id)) return pooled;
  return Share(NewImage8FromResource(id, stream, index));
}

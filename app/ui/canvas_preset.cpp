/*
 * Holds a canvas preset and turns it into file bytes and back. The object owns two pictures, and
 * its paper and surface records only point at them, so each change of a picture has to be followed
 * by relinking. Loading goes from LoadFromFile through LoadFromStream to Read, which walks the
 * tagged records and hands each to ReadRecord. Saving goes from SaveToFile to
 * WriteCanvasPresetFile, which also serves callers that want the same bytes in another stream.
 * Both directions depend on the header text from the string tables and fail without it.
 */
#include "app/ui/canvas_preset.h"

#include <climits>

#include "app/core/kdw_app.h"
#include "app/document/resource_collection.h"
#include "app/ui/canvas_preset_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_resources.h"

namespace {

// Cut from both ends of the line read, so that a line-end character left on it does not spoil the
// comparison with the header.
constexpr char16_t kTrimmed[] = u"\t \n\r";

// The header text; empty while the string tables lack it.
vCString HeaderText() {
  vCString text;
  GetResourceString(text, canvas_preset::kHeaderStringId, 0);
  // A text beginning with a percent sign counts as a failed lookup, so the real header can never
  // begin with one.
  return text.IsEmpty() || text[0] == u'%' ? vCString() : text;
}

// The first line of the stream, trimmed; the stream is rewound first.
bool ReadHeaderLine(vCStream* stream, vCString* line) {
  // The rewind lets callers pass a stream at any position. On success the stream stands just
  // behind the line, which is where Read expects the first record.
  if (stream->Seek(0) != kResultSuccess) return false;
  if (stream->ReadString(*line) != kResultSuccess) return false;
  line->TrimSet(vCString(kTrimmed));
  return true;
}

// Makes a blank image of the same size and copies the pixels over. The caller owns the result;
// null stands for no grain, an empty one or a failed copy alike.
CImage8* CopyOfGrain(const CImage8* grain) {
  if (grain == nullptr || grain->HasPixels() == 0) return nullptr;
  auto* copy = new CImage8(grain->GetWidth(), grain->GetHeight());
  if (copy == nullptr) return nullptr;
  if (copy->HasPixels() == 0 || CopyImageOverlap(copy, const_cast<CImage8*>(grain)) != kResultSuccess) {
    // The half-made copy is released here, since the caller only sees null and could not free it.
    copy->destroy(1);
    return nullptr;
  }
  return copy;
}

// The constructor does the copying and cannot return a code, so success is judged afterwards by
// whether the copy has pixels. The caller owns the result.
CImage* CopyOfPattern(const CImage* pattern) {
  if (pattern == nullptr || pattern->HasPixels() == 0) return nullptr;
  auto* copy = new CImage(static_cast<const CImageBase*>(pattern));
  if (copy == nullptr) return nullptr;
  if (copy->HasPixels() == 0) {
    copy->destroy(1);
    return nullptr;
  }
  return copy;
}

// A picture of the stream's bytes from its position on: null when nothing
// decodes into a picture with pixels.
template <typename Image>
Image* DecodePicture(vCStream* stream) {
  // The template type decides the depth decoded into: CImage8 for a grain, CImage for a pattern.
  // The caller owns the picture returned.
  auto* image = new Image();
  if (image == nullptr) return nullptr;
  if (LoadImageFromStream(stream, image, nullptr) != kResultSuccess || image->HasPixels() == 0) {
    image->destroy(1);
    return nullptr;
  }
  return image;
}

// The record's payload as its own memory stream, rewound.
ResultCode PayloadBytes(vCStream* stream, int64_t size, vCMemFile* bytes) {
  // The size comes from the file, so it is checked against the int32 limit and then against the
  // bytes left before anything is copied. At position 40 of a 100-byte stream, 60 passes and 61
  // does not.
  if (size > INT32_MAX) return kResultCreateFailed;
  if (size > stream->GetLength() - stream->GetPosition()) return kResultFileReadWriteError;
  if (bytes->CopyFrom(*stream, stream->GetPosition(), size) != kResultSuccess || bytes->GetLength() != size) {
    return kResultCreateFailed;
  }
  // Decoding starts at the stream's position, which the copy may have left at the end.
  bytes->Rewind();
  return kResultSuccess;
}

// Having no picture counts as success, so the chain of writes in WriteCanvasPresetFile goes on
// with the next record.
ResultCode WritePictureRecord(vCStream* stream, uint32_t tag, CImageBase* image) {
  if (image == nullptr || image->HasPixels() == 0) return kResultSuccess;
  vCMemFile encoded;
  // A picture that does not encode is left out rather than written empty.
  if (SaveImageToStream(&encoded, image, vCString(u"PNG"), nullptr) != kResultSuccess || encoded.GetLength() <= 0 ||
      encoded.GetLength() > INT32_MAX) {
    return kResultSuccess;
  }
  // The length was checked against INT32_MAX above, so the cast cannot cut it.
  return WriteChunkBytes(stream, tag, encoded.OwnedBlockData(), static_cast<int32_t>(encoded.GetLength()));
}

}  // namespace

CTN3CanvasPreset::CTN3CanvasPreset() = default;

CTN3CanvasPreset::~CTN3CanvasPreset() {
  DropGrain();
  DropPattern();
}

// The record's pointer is cleared together with the picture, otherwise paper_ would still point at
// a destroyed image. Without a grain this only clears both pointers.
void CTN3CanvasPreset::DropGrain() {
  if (grain_ != nullptr) grain_->destroy(1);
  grain_ = nullptr;
  paper_.grainImage = nullptr;
}

void CTN3CanvasPreset::DropPattern() {
  if (pattern_ != nullptr) pattern_->destroy(1);
  pattern_ = nullptr;
  surface_.image = nullptr;
}

// grain_ and pattern_ are what counts and the record pointers merely follow them. Run this after a
// picture is replaced or a whole record is assigned, because the assignment brings in the source's
// pointer.
void CTN3CanvasPreset::LinkPictures() {
  paper_.grainImage = grain_;
  surface_.image = pattern_;
}

// Relinking on each call undoes a picture pointer that a caller changed through an earlier result.
// The record returned is the preset's own, so writing to it changes the preset.
PaperSettings* CTN3CanvasPreset::GetPaper() {
  LinkPictures();
  return &paper_;
}

SurfaceSettings* CTN3CanvasPreset::GetSurface() {
  LinkPictures();
  return &surface_;
}

ResultCode CTN3CanvasPreset::SetFrom(const PaperSettings* paper, const SurfaceSettings* surface) {
  if (paper == nullptr) return kResultBadParameter;
  // The records may point at this preset's own pictures: copy before dropping.
  CImage8* grain = CopyOfGrain(paper->grainImage);
  CImage* pattern = surface != nullptr ? CopyOfPattern(surface->image) : nullptr;
  // For a moment the records carry the caller's picture pointers. The Drop calls clear them and
  // LinkPictures puts in the copies made above, so none of the caller's pictures stays referenced.
  paper_ = *paper;
  // The preset points at no record of the caller's.
  paper_.surface = nullptr;
  surface_ = surface != nullptr ? *surface : SurfaceSettings{};
  DropGrain();
  DropPattern();
  grain_ = grain;
  pattern_ = pattern;
  LinkPictures();
  return kResultSuccess;
}

ResultCode CTN3CanvasPreset::CopyFrom(const CTN3CanvasPreset* other) {
  if (other == nullptr) return kResultBadParameter;
  if (other == this) return kResultSuccess;
  // The getters relink pictures and are therefore not const, although the other preset's settings
  // stay as they are.
  auto* source = const_cast<CTN3CanvasPreset*>(other);
  const ResultCode code = SetFrom(source->GetPaper(), source->GetSurface());
  // SetFrom knows only the two records, so the version has to be carried over separately.
  version = other->version;
  return code;
}

// ---- files ----

ResultCode CTN3CanvasPreset::LoadFromFile(const vCFRef& file) {
  // The full path is handed on as the name and so replaces the name stored in the file.
  if (file.GetPath().IsEmpty() || !file.Exists()) return kResultBadParameter;
  vCFile stream;
  if (stream.Open(&file, kFileAccessRead) != kResultSuccess) return kResultFileReadWriteError;
  return LoadFromStream(&stream, file.GetPath());
}

ResultCode CTN3CanvasPreset::LoadFromStream(vCStream* stream, const vCString& name) {
  // The header is checked before anything is reset, so a stream of another kind leaves the preset
  // unchanged.
  if (!IsCanvasPresetStream(stream)) return kResultFileReadWriteError;
  paper_ = PaperSettings{};
  surface_ = SurfaceSettings{};
  // Read resets the paper and the grain but not the surface or the pattern, so an old pattern
  // would survive into the new preset without this.
  DropPattern();
  // What the records held stays as far as it was read: a preset whose
  // grain is missing or damaged still loads its paper.
  (void)Read(stream);
  // This has to follow Read, which may fill the name from the file. An empty argument keeps the
  // stored name.
  if (!name.IsEmpty()) paper_.name = name;
  LinkPictures();
  return kResultSuccess;
}

// Stricter than LoadFromStream: its result tells whether the records were sound and a grain was
// obtained. After a failure, the fields read up to then keep their new values.
ResultCode CTN3CanvasPreset::Read(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  paper_ = PaperSettings{};
  DropGrain();
  const vCString header = HeaderText();
  vCString line;
  if (header.IsEmpty() || !ReadHeaderLine(stream, &line) || !(line == header)) return kResultBadParameter;

  const int64_t length = stream->GetLength();
  // Called after the last record, so it judges the grain as it stands then, whether it came from a
  // name or from a picture record.
  const auto ended = [this] { return grain_ != nullptr ? kResultSuccess : kResultCreateFailed; };
  while (stream->GetPosition() < length) {
    const int64_t start = stream->GetPosition();
    // Each record is a uint32 tag, an int64 size and the payload. Leftover bytes too few for a tag
    // and size make the file invalid.
    if (length - start < kChunkHeaderSize) return kResultInvalidFile;
    uint32_t tag = 0;
    int64_t size = 0;
    ResultCode code = stream->ReadUInt32(tag);
    if (code == kResultSuccess) code = stream->ReadInt64(size);
    if (code != kResultSuccess) return code;
    // Written as a subtraction because adding a huge size from the file to the position could
    // overflow. With a 12-byte header, a record at 60 in a 100-byte stream may hold at most 28
    // bytes. A size of zero is refused as well.
    if (size <= 0 || size > length - start - kChunkHeaderSize) return kResultInvalidFile;
    code = ReadRecord(stream, tag, size);
    // Linked before the result is looked at, because LoadFromStream keeps a partly read preset.
    LinkPictures();
    if (code != kResultSuccess) return code;
    // The next record is found from the stored size and not from where ReadRecord stopped. That
    // steps over unknown tags and over payloads longer than their field.
    if ((code = stream->Seek(start + kChunkHeaderSize + size)) != kResultSuccess) return code;
  }
  return ended();
}

ResultCode CTN3CanvasPreset::ReadRecord(vCStream* stream, uint32_t tag, int64_t size) {
  // A record too short for its field leaves the field as it was.
  const auto read_int = [&](int32_t* out) { return size >= 4 ? stream->ReadInt32(*out) : kResultSuccess; };
  const auto read_float = [&](float* out) { return size >= 4 ? stream->ReadFloat(*out) : kResultSuccess; };
  switch (tag) {
    case canvas_preset::kTagVersion:
      return read_int(&version);
    case canvas_preset::kTagDroppedText: {
      // The text is dropped, but a failure to read it still ends the loading.
      vCString dropped;
      return ReadChunkStringPayload(stream, size, dropped);
    }
    case canvas_preset::kTagGrainName: {
      vCString name;
      const ResultCode code = ReadChunkStringPayload(stream, size, name);
      if (code != kResultSuccess) return code;
      // A name never replaces a grain already read, whereas a later grain picture record replaces
      // one found by name. The embedded picture therefore wins in either order, provided it
      // decodes.
      return LoadGrainByName(name);
    }
    case canvas_preset::kTagColour: {
      // Seeded with the present colour so that a short record changes nothing. The bits pass
      // through a signed value unchanged: 0xFFFFFFFF is stored as -1 and comes back as 0xFFFFFFFF.
      int32_t colour = static_cast<int32_t>(paper_.colour);
      const ResultCode code = read_int(&colour);
      paper_.colour = static_cast<uint32_t>(colour);
      return code;
    }
    case canvas_preset::kTagOpacity:
      return read_int(&paper_.opacity);
    case canvas_preset::kTagScale:
      return read_float(&paper_.scale);
    case canvas_preset::kTagPlaceholder: {
      float dropped = 0.0f;
      return read_float(&dropped);
    }
    case canvas_preset::kTagDepth:
      return read_float(&paper_.depth);
    case canvas_preset::kTagShine:
      return read_float(&paper_.shine);
    case canvas_preset::kTagReflect:
      return read_float(&paper_.reflect);
    case canvas_preset::kTagGrainImage:
    case canvas_preset::kTagPatternImage: {
      // Decoding from a separate copy keeps the decoder inside this payload, so it cannot run on
      // into the following records.
      vCMemFile bytes;
      const ResultCode code = PayloadBytes(stream, size, &bytes);
      if (code != kResultSuccess) return code;
      // A picture that does not decode leaves none, and is no error.
      if (tag == canvas_preset::kTagGrainImage) {
        DropGrain();
        grain_ = DecodePicture<CImage8>(&bytes);
      } else {
        DropPattern();
        pattern_ = DecodePicture<CImage>(&bytes);
      }
      return kResultSuccess;
    }
    case canvas_preset::kTagPatternScale:
      return read_float(&surface_.scale);
    case canvas_preset::kTagPatternOpacity:
      return read_float(&surface_.opacity);
    case canvas_preset::kTagSwitch:
      return read_int(&paper_.canvasFlag);
    case canvas_preset::kTagName:
      return ReadChunkStringPayload(stream, size, paper_.name);
    default:
      // Unknown tags count as success, and Read then seeks past their payload.
      return kResultSuccess;
  }
}

ResultCode CTN3CanvasPreset::SaveToFile(const vCFRef& file) {
  if (file.GetPath().IsEmpty()) return kResultBadParameter;
  // The header line is the file stream's own, which a memory stream writes
  // differently: the file is written as a file beside its name.
  const vCFRef beside = FreeSiblingName(file, u"_Tmp");
  if (beside.GetPath().IsEmpty()) return kResultPathError;
  ResultCode code = kResultSuccess;
  {
    // The inner scope ends the stream's life before the file is moved or deleted below.
    vCFile stream;
    code = stream.Open(&beside, kFileAccessWrite);
    if (code != kResultSuccess) return code;
    code = WriteCanvasPresetFile(&stream, GetPaper(), GetSurface());
    // Closed explicitly because closing can fail too. The first error is the one kept, and the
    // file at the target name is only replaced when both writing and closing succeeded.
    const ResultCode closed = stream.Close();
    if (code == kResultSuccess) code = closed;
  }
  if (code == kResultSuccess) code = ReplaceFileText(beside.GetPath(), file.GetPath());
  if (code != kResultSuccess) (void)DeleteFileRef(beside);
  return code;
}

// ---- pictures ----

ResultCode CTN3CanvasPreset::LoadGrainFromStream(vCStream* stream) {
  // The old grain goes before the argument is checked, so even a null stream leaves the preset
  // without one. Decoding starts at the stream's present position, without a rewind.
  DropGrain();
  if (stream == nullptr) return kResultBadParameter;
  grain_ = DecodePicture<CImage8>(stream);
  LinkPictures();
  return grain_ != nullptr ? kResultSuccess : kResultCreateFailed;
}

ResultCode CTN3CanvasPreset::LoadTextureFromStream(vCStream* stream) {
  DropPattern();
  if (stream == nullptr) return kResultBadParameter;
  pattern_ = DecodePicture<CImage>(stream);
  LinkPictures();
  return pattern_ != nullptr ? kResultSuccess : kResultCreateFailed;
}

ResultCode CTN3CanvasPreset::LoadGrainFromFile(const vCFRef& file) {
  // Dropped here as well as in LoadGrainFromStream, because the early returns below never get that
  // far.
  DropGrain();
  if (file.GetPath().IsEmpty() || !file.Exists()) return kResultBadParameter;
  vCFile stream;
  if (stream.Open(&file, kFileAccessRead) != kResultSuccess) return kResultCreateFailed;
  return LoadGrainFromStream(&stream);
}

ResultCode CTN3CanvasPreset::LoadTextureFromFile(const vCFRef& file) {
  DropPattern();
  if (file.GetPath().IsEmpty() || !file.Exists()) return kResultBadParameter;
  vCFile stream;
  if (stream.Open(&file, kFileAccessRead) != kResultSuccess) return kResultCreateFailed;
  return LoadTextureFromStream(&stream);
}

ResultCode CTN3CanvasPreset::LoadGrainByName(const vCString& name) {
  // A grain already present stays, and both this and an empty name count as success.
  if (grain_ != nullptr || name.IsEmpty()) return kResultSuccess;
  if (CImage8* resource = NewImage8FromResourceName(name, nullptr, nullptr)) {
    grain_ = resource;
    LinkPictures();
    return kResultSuccess;
  }
  // A preset from elsewhere names its grain; only the grains the program
  // knows are looked up by it, never a file at a path the preset gives.
  ResultCode code = kResultSuccess;
  // The path object serves only to split off the file name. A name with no such part is looked up
  // whole.
  vCFRef path;
  (void)path.SetPathText(name);
  CTN3UIManager* ui = GetAppUIManager();
  // Any of these objects may be absent. The lookup is then skipped and the result is success
  // without a grain, so Read carries on with the remaining records.
  CTN3CanvasPresetManager* manager = ui != nullptr ? ui->GetCanvasPresetManager() : nullptr;
  CTN3ResourceCollection* grains = manager != nullptr ? manager->GetGrainCollection() : nullptr;
  if (grains != nullptr) {
    vCArray<vCFRef*> found;
    (void)grains->FindItemsByName(path.ExtractName().IsEmpty() ? name : path.ExtractName(), &found);
    // Only the first match is tried. If it does not load, that error is returned and ends the
    // loading of the preset.
    if (found.count > 0 && found.data[0] != nullptr) code = LoadGrainFromFile(*found.data[0]);
  }
  LinkPictures();
  return code;
}

// ---- the file's bytes ----

ResultCode WriteCanvasPresetFile(vCStream* stream, const PaperSettings* paper, const SurfaceSettings* surface) {
  if (stream == nullptr || paper == nullptr) return kResultBadParameter;
  // Default values stand in for a missing surface, so the pattern's scale and opacity records are
  // written in any case.
  const SurfaceSettings plain;
  if (surface == nullptr) surface = &plain;
  const vCString header = HeaderText();
  if (header.IsEmpty()) return kResultCreateFailed;
  ResultCode code = stream->Seek(0);
  // Each write runs only if those before it succeeded, so the first failure is what the caller
  // gets and nothing is written after it.
  if (code == kResultSuccess) code = stream->WriteTextLine(header, 1);
  // The version written is the constant of this format, not the version member of a loaded preset.
  if (code == kResultSuccess) code = WriteChunkInt32(stream, canvas_preset::kTagVersion, canvas_preset::kFormatVersion);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, canvas_preset::kTagColour, static_cast<int32_t>(paper->colour));
  if (code == kResultSuccess) code = WriteChunkInt32(stream, canvas_preset::kTagOpacity, paper->opacity);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, canvas_preset::kTagScale, paper->scale);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, canvas_preset::kTagPlaceholder, 0);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, canvas_preset::kTagDepth, paper->depth);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, canvas_preset::kTagShine, paper->shine);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, canvas_preset::kTagReflect, paper->reflect);
  if (code == kResultSuccess) code = WritePictureRecord(stream, canvas_preset::kTagGrainImage, paper->grainImage);
  if (code == kResultSuccess) code = WritePictureRecord(stream, canvas_preset::kTagPatternImage, surface->image);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, canvas_preset::kTagPatternScale, surface->scale);
  if (code == kResultSuccess) code = WriteChunkFloat(stream, canvas_preset::kTagPatternOpacity, surface->opacity);
  if (code == kResultSuccess) code = WriteChunkInt32(stream, canvas_preset::kTagSwitch, paper->canvasFlag);
  if (code == kResultSuccess) code = WriteChunkString(stream, canvas_preset::kTagName, paper->name);
  return code;
}

bool IsCanvasPresetStream(vCStream* stream) {
  if (stream == nullptr) return false;
  const vCString header = HeaderText();
  vCString line;
  const bool read = ReadHeaderLine(stream, &line);
  (void)stream->Seek(0);
  // Without the test for an empty header, a stream with a blank first line would match while the
  // string tables lack the text.
  return read && !header.IsEmpty() && line == header;
}

// Returns an int32 and takes a category it does not use, so that it can be passed as a
// collection's item check. It is looser than IsCanvasPresetStream, which loading goes through.
int32_t IsCanvasPresetFile(vCStream* stream, CTN3ResourceCategory*) {
  if (stream == nullptr) return 0;
  const vCString header = HeaderText();
  vCString line;
  const bool read = ReadHeaderLine(stream, &line);
  (void)stream->Seek(0);
  return read && !header.IsEmpty() && SameTextIgnoringCase(line, header) ? 1 : 0;
}

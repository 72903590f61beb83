/*
 * Keeps the chosen fill texture as a name, a picture and a temporary copy of the bytes the picture
 * was read from, and moves it between messages, the settings stream and the pyramid built from it.
 * A record owns its picture and copy, and TakeFrom passes both on. The copy lets a texture be
 * written again in its first encoding, with PNG as the way out when the copy cannot be read. The
 * manager holds one record and builds the pyramid again after reading a texture or taking one with
 * a different picture.
 */
#include "app/core/texture_fill.h"

#include <vector>

#include "app/core/kdw_app.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/files.h"

namespace {

constexpr char16_t kNameBlanks[] = u"\t \n\r";
constexpr uint32_t kMessageFrontDocument = 0xFF00120Bu;  // into a CDocument*
// Names tried for a temporary copy before giving up.
constexpr int32_t kTempNameTries = 8;

// A pooled image is shared and not the record's to destroy, so only the pointer to it is dropped.
void DeleteImage(CImage* image) {
  if (image != nullptr && image->IsPooled() == 0) image->destroy(1);
}

// A new temporary file of its own, made exclusively so that nothing else's
// file is ever written: 0 with the reference, else the failure.
ResultCode MakeTempCopy(vCFRef** out) {
  CKDWApp* app = GetKDWApp();
  if (app == nullptr) return kResultCreateFailed;
  vCFRef* ref = new vCFRef();
  if (ref == nullptr) return kResultCreateFailed;
  // A name that is already taken leads to the next try, while a real failure ends the loop, as
  // another name would not help. On success the caller owns the reference.
  for (int32_t attempt = 0; attempt < kTempNameTries; ++attempt) {
    const ResultCode named = app->MakeTempFileName(ref, vCString(kTextureTempPrefix));
    if (named != kResultSuccess) {
      delete ref;
      return named;
    }
    const plat::ExclusiveCreateResult made = plat::CreateFileExclusive(ref->GetPath().c_str());
    if (made == plat::ExclusiveCreateResult::kCreated) {
      *out = ref;
      return kResultSuccess;
    }
    if (made == plat::ExclusiveCreateResult::kFailed) break;
  }
  delete ref;
  return kResultFileReadWriteError;
}

// The name chunk's payload: UTF-16 units up to the first NUL or the chunk's
// end, whichever comes first.
ResultCode ReadName(vCStream& stream, int64_t size, vCString& name) {
  if (size > 0x100000) return kResultInvalidFile;
  // One unit more than is read, so the text always ends in a NUL. A chunk of 7 bytes reads 6,
  // which is 3 units, into room for 4.
  std::vector<char16_t> units(static_cast<size_t>(size / 2) + 1, u'\0');
  const ResultCode code = stream.ReadRaw(units.data(), static_cast<int32_t>(size / 2 * 2));
  if (code != kResultSuccess) return code;
  name = vCString(units.data());
  name.TrimSet(vCString(kNameBlanks));
  return kResultSuccess;
}

}  // namespace

TextureFillTexture::~TextureFillTexture() { Destroy(); }

// Forgets the picture and the copy without destroying them or deleting the file, so it suits only
// a record that does not own them.
void ClearTextureChoice(TextureFillTexture* record) {
  if (record == nullptr) return;
  record->name = vCString();
  record->image = nullptr;
  record->tempCopy = nullptr;
}

void TextureFillTexture::Destroy() {
  if (tempCopy != nullptr) {
    (void)DeleteFileRef(*tempCopy);
    delete tempCopy;
    tempCopy = nullptr;
  }
  name = vCString();
  DeleteImage(image);
  image = nullptr;
}

void TextureFillTexture::TakeFrom(TextureFillTexture& other) {
  if (&other == this) return;
  // What both hold (the same pooled image, say) is handed over, not deleted.
  if (other.image == image) image = nullptr;
  // Without this, Destroy would delete the very file that is taken over below.
  if (other.tempCopy == tempCopy) tempCopy = nullptr;
  Destroy();
  name = other.name;
  image = other.image;
  tempCopy = other.tempCopy;
  // The other record's destructor must find nothing to delete, as both pointers now belong here.
  other.image = nullptr;
  other.tempCopy = nullptr;
}

// Takes the stream from its current position to its end, first as a raw copy and then decoded. The
// old picture and copy go before anything is read, so a failure does not bring them back. The name
// is left alone, and a null stream only empties the rest.
ResultCode TextureFillTexture::Load(vCStream* stream) {
  if (tempCopy != nullptr) {
    (void)DeleteFileRef(*tempCopy);
    delete tempCopy;
    tempCopy = nullptr;
  }
  DeleteImage(image);
  image = nullptr;
  if (stream == nullptr) return kResultSuccess;

  ResultCode code = MakeTempCopy(&tempCopy);
  if (code != kResultSuccess) return code;
  vCFile file;
  code = file.Open(tempCopy, kFileAccessWrite);
  const int64_t start = stream->GetPosition();
  if (code == kResultSuccess) code = file.CopyFrom(*stream, start, stream->GetLength() - start);
  if (code == kResultSuccess) {
    image = new CImage();
    if (image == nullptr) code = kResultCreateFailed;
  }
  // Copying moved the stream to its end, and decoding has to start where the copy did.
  if (code == kResultSuccess) code = stream->Seek(start);
  if (code == kResultSuccess) code = LoadImageFromStream(stream, image, nullptr);
  // Closed whether or not the steps before worked; its own failure is reported only when nothing
  // failed earlier.
  const ResultCode closed = file.Close();
  return code != kResultSuccess ? code : closed;
}

ResultCode TextureFillTexture::Write(vCStream& stream) {
  ResultCode code;
  // An empty name still gets its chunk, a header with length 0, which ReadChunks reads back as an
  // empty name.
  if (name.IsEmpty()) {
    code = stream.WriteUInt32(kTagTextureName);
    if (code == kResultSuccess) code = stream.WriteUInt64(0);
  } else {
    code = WriteChunkString(&stream, kTagTextureName, name);
  }
  if (code != kResultSuccess || image == nullptr) return code;

  // Remembered so that a picture chunk broken off halfway can be taken back.
  const int64_t start = stream.GetPosition();
  if (tempCopy != nullptr) {
    vCFile file;
    if (file.Open(tempCopy, kFileAccessRead) == kResultSuccess && stream.WriteUInt32(kTagTexturePicture) == kResultSuccess) {
      const int64_t length = file.GetLength();
      if (length >= 0 && stream.WriteUInt64(static_cast<uint64_t>(length)) == kResultSuccess &&
          CopyStreamContents(file, stream) == kResultSuccess) {
        return kResultSuccess;
      }
    }
  }
  // The copy is gone or could not be read: the image itself, as PNG.
  code = stream.Seek(start);
  // Seeking alone is not enough: a PNG shorter than the part already copied would leave old bytes
  // behind it.
  if (code == kResultSuccess) code = stream.SetLength(start);
  if (code != kResultSuccess) return code;
  vCMemFile png;
  if (!png.HasData()) return kResultOutOfMemory;
  code = SaveImageToStream(&png, image, vCString(u"PNG"), nullptr);
  if (code != kResultSuccess) return code;
  return WriteChunkBytes(&stream, kTagTexturePicture, png.OwnedBlockData(), static_cast<int32_t>(png.GetLength()));
}

ResultCode TextureFillTexture::ReadChunks(vCStream& stream, int64_t size) {
  const int64_t start = stream.GetPosition();
  // The size is compared with what is left before start + size is formed, so the sum below cannot
  // overflow. A bad size leaves the record untouched.
  if (size < 0 || stream.GetLength() - start < size) return kResultFileReadWriteError;
  Destroy();
  const int64_t end = start + size;
  int64_t at = start;
  // A header takes 12 bytes, 4 for the tag and 8 for the length. In a payload of 40 bytes a name
  // of 10 ends at 22, and the next chunk may claim at most 40 - 22 - 12 = 6. One that claims more
  // ends the loop, and what was read before it is kept.
  while (end - at >= 12) {
    ResultCode code = stream.Seek(at);
    uint32_t tag = 0;
    uint64_t length = 0;
    if (code == kResultSuccess) code = stream.ReadUInt32(tag);
    if (code == kResultSuccess) code = stream.ReadUInt64(length);
    if (code != kResultSuccess) return code;
    if (length > static_cast<uint64_t>(end - at - 12)) break;
    const int64_t n = static_cast<int64_t>(length);
    if (tag == kTagTextureName) {
      if (n == 0) {
        name = vCString();
      } else {
        code = ReadName(stream, n, name);
      }
    } else if (tag == kTagTexturePicture) {
      if (n > INT32_MAX) return kResultInvalidFile;
      vCMemFile picture;
      code = picture.HasData() ? picture.CopyFrom(stream, at + 12, n) : kResultOutOfMemory;
      if (code == kResultSuccess) code = picture.Seek(0);
      if (code == kResultSuccess) code = Load(&picture);
    }
    if (code != kResultSuccess) return code;
    // Counted from the lengths and not from the stream's position, so it does not matter how much
    // a reader consumed.
    at += 12 + n;
  }
  return stream.Seek(end);
}

ResultCode CTextureFillManager::WriteTexture(vCStream& stream) {
  vCMemFile payload;
  if (!payload.HasData()) return kResultOutOfMemory;
  // Written to memory first, because the outer chunk's length must be known before its contents.
  const ResultCode code = texture_.Write(payload);
  if (code != kResultSuccess) return code;
  return WriteChunkBytes(&stream, kTagTextureChoice, payload.OwnedBlockData(), static_cast<int32_t>(payload.GetLength()));
}

ResultCode CTextureFillManager::ReadTexture(vCStream& stream, int64_t size) {
  const ResultCode code = texture_.ReadChunks(stream, size);
  if (code != kResultSuccess) return code;
  // Also runs when the stream held no picture, and then passes null, so the pyramid is not left on
  // the texture before.
  return pyramid_.Build(texture_.image);
}

ResultCode CTextureFillManager::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) {
  if (message == kMessageWriteSettings) {
    vCStream* stream = PointerFromParam<vCStream>(low, high);
    return stream != nullptr ? WriteTexture(*stream) : kResultBadParameter;
  }
  if (message != kMessageTextureChoice) return kResultSuccess;
  if (JoinParam(low, high) == 0) return kResultBadParameter;
  // The parameter is the address of a record pointer. With set 0 it receives the manager's own
  // record, not a copy, so the caller must not delete it; otherwise it names the record to take
  // from, which loses its picture and copy.
  if (set == 0) {
    *PointerFromParam<TextureFillTexture*>(low, high) = &texture_;
    return kResultSuccess;
  }
  TextureFillTexture* chosen = *PointerFromParam<TextureFillTexture*>(low, high);
  if (chosen == nullptr) return kResultBadParameter;
  // Only compared, never followed, since TakeFrom may destroy this image. The new image existed
  // beside it, so equal addresses mean the same image and the pyramid can stay.
  CImage* before = texture_.image;
  texture_.TakeFrom(*chosen);
  if (texture_.image != before) {
    const ResultCode built = pyramid_.Build(texture_.image);
    if (built != kResultSuccess) return built;
  }
  SendToBackboneFlagged(kMessageTextureChanged, this, ParamLow(ParamFromPointer(&texture_)),
                        ParamHigh(ParamFromPointer(&texture_)));
  // A recorder of its own decides alone: when it is not recording, the front painting is not
  // asked.
  if (recorder_ != nullptr) {
    if (recorder_->IsRecording() == 0) return kResultSuccess;
    return recorder_->RecordCurrentFillTexture(texture_.name, texture_.image);
  }
  // Without a recorder of its own: the front painting's recording.
  CDocument* front = nullptr;
  // The receiver writes the document through this address; front stays null when nobody does.
  const int64_t param = ParamFromPointer(&front);
  (void)SendToBackbone(kMessageFrontDocument, this, ParamLow(param), ParamHigh(param));
  CScriptManager* script = front != nullptr ? front->scriptManager : nullptr;
  if (script == nullptr || script->GetState() != kScriptRecording) return kResultSuccess;
  return script->WriteCurrentFillTextureEvent(texture_.name, texture_.image);
}

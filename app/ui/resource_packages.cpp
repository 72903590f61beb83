/*
 * Reads and writes a resource package as a run of tagged chunks. NextChunk walks a byte range by a
 * position the caller keeps and seeks there itself, so it does not matter how much of a payload
 * was read before. ReadPackageFile checks the header, starts again at 0 and sends each chunk by
 * its tag to a field, the icon or a new group. WritePackageFile fills a sibling file and moves it
 * onto the target once everything is written. The package owns its groups and its icon.
 */
#include "app/ui/resource_packages.h"

#include <cstring>

#include "app/ui/package_chunks.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/raster.h"
#include "platform/files.h"

namespace {

// The header text may stand behind other chunks, but no further back than the eighth.
constexpr int32_t kChunksLookedAt = 8;
const char16_t kHeaderText[] = u"TINTORA 4 RESOURCE PACKAGE FILE";
const char16_t kOlderHeaderText[] = u"TINTORA 3 RESOURCE PACKAGE FILE";

// Zero bytes throughout stand for no identifier: the writer then makes one, and ReadPackageFile
// refuses the file.
bool IdentifierIsZero(const uint8_t* identifier) {
  for (int32_t i = 0; i < package_file::kIdentifierSize; ++i) {
    if (identifier[i] != 0) return false;
  }
  return true;
}

}  // namespace

// ---- chunks ----

namespace package_chunks {

// Moves at only when it answers kChunk; chunk is not to be used otherwise. A range too short or a
// size that does not fit ends the walk quietly, and a failed read of the tag is the one case that
// sets error.
ChunkStep NextChunk(vCStream* stream, int64_t& at, int64_t end, Chunk& chunk, ResultCode& error) {
  error = kResultSuccess;
  if (end - at < 4) return ChunkStep::kEnd;
  if (stream->Seek(at) != kResultSuccess) return ChunkStep::kEnd;
  uint32_t tag = 0;
  const ResultCode read = stream->ReadUInt32(tag);
  if (read != kResultSuccess) {
    error = read;
    return ChunkStep::kError;
  }
  // More than the 8 bytes of the size must follow the tag: with at 100, an end of 112 stops here
  // and 113 goes on.
  if (end - at - 4 <= 8) return ChunkStep::kEnd;
  int64_t size = 0;
  if (stream->ReadInt64(size) != kResultSuccess) return ChunkStep::kEnd;
  chunk.tag = tag;
  // The size is compared with what is left after the payload's start, not added to it, so a huge
  // size cannot overflow. With the payload at 112 and end at 200, 88 fits and 89 ends the walk.
  chunk.payload = at + kChunkHeaderSize;
  // A size reaching past what holds the chunk ends the walk: nothing after
  // it can be found again.
  if (size < 0 || size > end - chunk.payload) return ChunkStep::kEnd;
  chunk.size = size;
  at = chunk.payload + size;
  return ChunkStep::kChunk;
}

// Gives back one line, as reading stops at the first CR, LF or NUL. kLongestTextBytes caps the
// reading however large the chunk is, and an odd last byte is dropped: 7 bytes are 3 characters.
// After a failure out can hold the pieces read so far.
ResultCode ReadText(vCStream* stream, const Chunk& chunk, vCString& out) {
  out = vCString();
  if (stream->Seek(chunk.payload) != kResultSuccess) return kResultCreateFailed;
  const int64_t bytes = chunk.size < kLongestTextBytes ? chunk.size : kLongestTextBytes;
  const int32_t characters = static_cast<int32_t>(bytes / 2);
  uint8_t piece[4096];
  char16_t text[2048];
  int32_t done = 0;
  while (done < characters) {
    // The pieces follow one another without a new seek: 5000 characters are read as 2048, 2048 and
    // 904.
    const int32_t count = characters - done < 2048 ? characters - done : 2048;
    if (stream->ReadRaw(piece, count * 2) != kResultSuccess) return kResultCreateFailed;
    int32_t kept = 0;
    bool ended = false;
    for (int32_t i = 0; i < count; ++i) {
      // Joined low byte first, so the result does not depend on the machine's byte order.
      const char16_t c = static_cast<char16_t>(piece[2 * i] | (piece[2 * i + 1] << 8));
      if (c == u'\r' || c == u'\n' || c == 0) {
        ended = true;
        break;
      }
      text[kept++] = c;
    }
    vCString part;
    part.AssignRange(text, kept);
    out.Append(part);
    if (ended) break;
    done += count;
  }
  out.TrimSet(vCString(u"\t \n\r"));
  return kResultSuccess;
}

// The line end counts towards the chunk's size: "Ink" takes 6 + 4 = 10 bytes, or 12 with the NUL.
// An empty text still gets a chunk.
ResultCode WriteText(vCStream* stream, uint32_t tag, const vCString& text, int32_t with_nul) {
  const int32_t length = text.GetLength();
  // Computed in 64 bits, since twice an int32 length can pass INT32_MAX; the check after it makes
  // the later casts lossless.
  const int64_t size = 2 * static_cast<int64_t>(length) + (with_nul != 0 ? 6 : 4);
  if (size > INT32_MAX) return kResultBadParameter;
  CMemBlock bytes;
  if (!bytes.SetSize(static_cast<int32_t>(size), 0)) return kResultOutOfMemory;
  for (int32_t i = 0; i < length; ++i) {
    bytes.data[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    bytes.data[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  uint8_t* end = bytes.data + 2 * static_cast<int64_t>(length);
  end[0] = '\r';
  end[1] = 0;
  end[2] = '\n';
  end[3] = 0;
  if (with_nul != 0) {
    end[4] = 0;
    end[5] = 0;
  }
  ResultCode code = stream->WriteUInt32(tag);
  if (code == kResultSuccess) code = stream->WriteInt64(size);
  if (code == kResultSuccess) code = stream->WriteRaw(bytes.data, static_cast<int32_t>(size));
  return code;
}

// Seeks once and then reads on, so from and to must not share a position. Memory stays within
// kCopyPiece however large count is, and a count of 0 succeeds without copying. After a failure
// the pieces already written remain.
ResultCode CopyBytes(vCStream* from, int64_t at, int64_t count, vCStream* to) {
  if (from->Seek(at) != kResultSuccess) return kResultFileReadWriteError;
  CMemBlock piece;
  const int32_t piece_size = count < kCopyPiece ? static_cast<int32_t>(count) : kCopyPiece;
  if (piece_size > 0 && !piece.SetSize(piece_size, 0)) return kResultOutOfMemory;
  int64_t left = count;
  while (left > 0) {
    const int32_t n = left < piece_size ? static_cast<int32_t>(left) : piece_size;
    ResultCode code = from->ReadRaw(piece.data, n);
    if (code == kResultSuccess) code = to->WriteRaw(piece.data, n);
    if (code != kResultSuccess) return code;
    left -= n;
  }
  return kResultSuccess;
}

// No picture means no icon chunk, which is a success. The encoding goes to memory first because
// the chunk is written with its size known.
ResultCode WriteIcon(vCStream* stream, CImage* icon, uint32_t tag) {
  if (icon == nullptr || icon->HasPixels() == 0) return kResultSuccess;
  vCMemFile encoded;
  // An icon that does not encode is left out.
  if (SaveImageToStream(&encoded, icon, vCString(u"PNG"), nullptr) != kResultSuccess || encoded.GetLength() <= 0 ||
      encoded.GetLength() > INT32_MAX) {
    return kResultSuccess;
  }
  return WriteChunkBytes(stream, tag, encoded.OwnedBlockData(),
                         static_cast<int32_t>(encoded.GetLength()));
}

// On success the caller owns the picture and releases it with destroy(1); on failure *icon is
// null.
ResultCode ReadIcon(vCStream* stream, const Chunk& chunk, CImage** icon) {
  *icon = nullptr;
  if (chunk.size <= 0 || chunk.size > INT32_MAX) return kResultCreateFailed;
  CMemBlock bytes;
  // NextChunk has already held the size to the range it walks, so the block is no larger than the
  // bytes that range holds.
  if (!bytes.SetSize(static_cast<int32_t>(chunk.size), 0)) return kResultCreateFailed;
  if (stream->Seek(chunk.payload) != kResultSuccess ||
      stream->ReadRaw(bytes.data, static_cast<int32_t>(chunk.size)) != kResultSuccess) {
    return kResultCreateFailed;
  }
  vCOSMemBlock view(bytes.data, static_cast<int32_t>(chunk.size));
  vCMemFile encoded(&view);
  (void)encoded.Rewind();
  auto* image = new CImage();
  if (image == nullptr) return kResultCreateFailed;
  if (LoadImageFromStream(&encoded, image, nullptr) != kResultSuccess || image->HasPixels() == 0) {
    image->destroy(1);
    return kResultCreateFailed;
  }
  *icon = image;
  return kResultSuccess;
}

}  // namespace package_chunks

using package_chunks::Chunk;
using package_chunks::ChunkStep;

// ---- the header ----

ResultCode CheckPackageHeader(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  if (stream->Rewind() != kResultSuccess) return kResultInvalidFile;
  const int64_t length = stream->GetLength();
  int64_t at = 0;
  for (int32_t chunk = 0; chunk < kChunksLookedAt; ++chunk) {
    Chunk found;
    ResultCode error = kResultSuccess;
    const ChunkStep step = package_chunks::NextChunk(stream, at, length, found, error);
    if (step == ChunkStep::kError) return kResultInvalidFile;
    if (step == ChunkStep::kEnd) break;
    if (found.tag == package_file::kTagHeader) {
      vCString text;
      if (package_chunks::ReadText(stream, found, text) != kResultSuccess) return kResultInvalidFile;
      // A header chunk with some other text does not end the search; the rest of the eight are
      // still looked at.
      if (SameTextIgnoringCase(text, vCString(kOlderHeaderText)) || SameTextIgnoringCase(text, vCString(kHeaderText))) {
        (void)stream->Rewind();
        return kResultSuccess;
      }
    }
  }
  (void)stream->Rewind();
  return kResultInvalidFile;
}

// ---- the package ----

CTN3PackageFile::CTN3PackageFile() = default;

CTN3PackageFile::~CTN3PackageFile() {
  DeleteGroups();
  if (icon_ != nullptr) icon_->destroy(1);
  icon_ = nullptr;
  earlier_planned_.Free();
  earlier_installed_.Free();
  installed_entries_.Free();
  exclusions_.Free();
}

// Also runs at the start of a read, so pointers from GetGroup last no longer than the next
// ReadPackageFile.
void CTN3PackageFile::DeleteGroups() {
  for (int32_t i = 0; i < groups_.count; ++i) delete groups_.data[i];
  groups_.Free();
}

ResultCode CTN3PackageFile::AddGroup(CTN3PackageFileGroup* group) {
  if (group == nullptr) return kResultBadParameter;
  group->SetOwner(this);
  return groups_.Add(group) == kResultSuccess ? kResultSuccess : kResultOutOfMemory;
}

CTN3PackageFileGroup* CTN3PackageFile::GetGroup(int32_t index) const {
  return index >= 0 && index < groups_.count ? groups_.data[index] : nullptr;
}

// The present icon goes before the copy is made, so image must not be the one GetIcon returned.
// The caller keeps its own picture.
ResultCode CTN3PackageFile::SetIcon(const CImage* image) {
  if (image == nullptr) return kResultBadParameter;
  if (icon_ != nullptr) icon_->destroy(1);
  icon_ = nullptr;
  auto* copy = new CImage(image->GetWidth(), image->GetHeight());
  if (copy == nullptr) return kResultCreateFailed;
  if (copy->HasPixels() == 0) {
    copy->destroy(1);
    return kResultCreateFailed;
  }
  if (CopyImageOverlap(copy, const_cast<CImage*>(image)) != kResultSuccess) {
    copy->destroy(1);
    return kResultSuccess;
  }
  icon_ = copy;
  return kResultSuccess;
}

void CTN3PackageFile::SetIdentifier(const uint8_t* bytes) {
  if (bytes != nullptr) std::memcpy(identifier_, bytes, sizeof(identifier_));
}

ResultCode CTN3PackageFile::WritePackageFile(const vCFRef& path) {
  if (groups_.count == 0) return kResultBadParameter;
  if (!path.HasPath()) return kResultBadParameter;
  // The new identifier stays in the object, so writing the same package again carries the same
  // one.
  if (IdentifierIsZero(identifier_)) (void)CreateUuid(identifier_);

  // Written beside the file and moved onto it in one step: a failure leaves
  // the file as it was, and a smaller package never keeps a larger one's tail.
  const vCFRef beside = FreeSiblingName(path, u"_Tmp");
  if (!beside.HasPath()) return kResultPathError;
  // Fails when the name was taken since it was chosen. Returning here skips the deletion at the
  // end, which must touch only a file this call made.
  if (plat::CreateFileExclusive(beside.GetPath().c_str()) != plat::ExclusiveCreateResult::kCreated) {
    return kResultFileOpenError;
  }
  ResultCode code = kResultSuccess;
  {
    // The block ends the stream's life before the file is moved. Inside it, code keeps the first
    // failure and the writes after that are skipped.
    vCFile file;
    code = file.Open(&beside, kFileAccessReadWrite);
    if (code == kResultSuccess) code = package_chunks::WriteText(&file, package_file::kTagHeader, vCString(kHeaderText), 0);
    if (code == kResultSuccess) {
      code = WriteChunkBytes(&file, package_file::kTagIdentifier, identifier_, package_file::kIdentifierSize);
    }
    if (code == kResultSuccess) code = package_chunks::WriteIcon(&file, icon_);
    // Must come before the groups, since a group being read takes the version from its owner.
    if (code == kResultSuccess) code = WriteChunkInt32(&file, package_file::kTagVersion, version_);
    if (code == kResultSuccess) code = package_chunks::WriteText(&file, package_file::kTagName, name_, 0);
    if (code == kResultSuccess) code = package_chunks::WriteText(&file, package_file::kTagAuthor, author_, 0);
    if (code == kResultSuccess) code = package_chunks::WriteText(&file, package_file::kTagDescription, description_, 0);
    for (int32_t i = 0; i < groups_.count && code == kResultSuccess; ++i) {
      CTN3PackageFileGroup* group = groups_.data[i];
      if (group == nullptr) continue;
      int64_t start = 0;
      // The group's size is not known until WriteGroup has run, so EndChunk finishes the chunk
      // from the remembered start.
      code = BeginChunk(&file, package_file::kTagGroup, &start);
      if (code == kResultSuccess && group->WriteGroup(&file) != kResultSuccess) code = kResultCreateFailed;
      if (code == kResultSuccess) code = EndChunk(&file, start);
    }
    // A failed close counts as a failed write, but does not hide an earlier failure's code.
    const ResultCode closed = file.Close();
    if (code == kResultSuccess) code = closed;
  }
  if (code == kResultSuccess) code = ReplaceFileText(beside.GetPath(), path.GetPath());
  // Covers a failed move as well as a failed write, so no sibling is meant to stay behind.
  if (code != kResultSuccess) (void)DeleteFileText(beside.GetPath());
  return code;
}

ResultCode CTN3PackageFile::ReadPackageFile(const vCFRef& path) {
  DeleteGroups();
  // Cleared so that the test at the end tells whether this file brought an identifier, not one
  // read earlier.
  std::memset(identifier_, 0, sizeof(identifier_));
  package_path_.Assign(path);

  vCFile file;
  const ResultCode opened = file.Open(&path, kFileAccessRead);
  if (opened != kResultSuccess) return opened;
  if (CheckPackageHeader(&file) != kResultSuccess) return kResultBadParameter;

  const int64_t length = file.GetLength();
  int64_t at = 0;
  for (;;) {
    Chunk chunk;
    ResultCode error = kResultSuccess;
    const ChunkStep step = package_chunks::NextChunk(&file, at, length, chunk, error);
    if (step == ChunkStep::kError) return error;
    if (step == ChunkStep::kEnd) break;
    // The version and identifier cases read straight from this position; ReadText and ReadIcon
    // seek for themselves.
    if (file.Seek(chunk.payload) != kResultSuccess) return kResultCreateFailed;
    switch (chunk.tag) {
      case package_file::kTagVersion:
        // A chunk under 4 bytes leaves version_ as it was; in a longer one the bytes after the
        // fourth are stepped over.
        if (chunk.size >= 4 && file.ReadInt32(version_) != kResultSuccess) return kResultCreateFailed;
        break;
      case package_file::kTagName:
      case package_file::kTagAuthor:
      case package_file::kTagDescription: {
        vCString& text = chunk.tag == package_file::kTagName     ? name_
                         : chunk.tag == package_file::kTagAuthor ? author_
                                                                 : description_;
        if (package_chunks::ReadText(&file, chunk, text) != kResultSuccess) return kResultCreateFailed;
        break;
      }
      case package_file::kTagIcon: {
        CImage* icon = nullptr;
        if (package_chunks::ReadIcon(&file, chunk, &icon) != kResultSuccess) {
          if (icon_ != nullptr) icon_->destroy(1);
          icon_ = nullptr;
          return kResultCreateFailed;
        }
        // SetIcon makes its own copy, so the decoded picture is released here whatever the result.
        const ResultCode set = SetIcon(icon);
        icon->destroy(1);
        if (set != kResultSuccess) return kResultCreateFailed;
        break;
      }
      case package_file::kTagGroup: {
        auto* group = new CTN3PackageFileGroup(-1, vCString(), -1);
        if (group == nullptr) return kResultOutOfMemory;
        group->SetOwner(this);
        const ResultCode read = group->ReadGroupIn(&file, chunk.payload, chunk.payload + chunk.size);
        // The group is to be dropped, which is no damage to the package: reading goes on with the
        // next chunk.
        if (read == kResultHandled) {
          delete group;
          break;
        }
        // Until Add succeeds the group belongs to this method, so either failure has to delete it.
        if (read != kResultSuccess || groups_.Add(group) != kResultSuccess) {
          delete group;
          return read == kResultOutOfMemory ? kResultOutOfMemory : kResultCreateFailed;
        }
        break;
      }
      case package_file::kTagIdentifier:
        if (chunk.size != package_file::kIdentifierSize) return kResultCreateFailed;
        {
          const ResultCode read = file.ReadRaw(identifier_, package_file::kIdentifierSize);
          if (read != kResultSuccess) return read;
        }
        break;
      // Unknown tags, and the header met again, need no work: NextChunk has already moved at past
      // them.
      default:
        break;
    }
  }
  // Tested after the whole walk, because the identifier chunk may stand anywhere. The groups read
  // stay in the package even when this fails.
  return IdentifierIsZero(identifier_) ? kResultCreateFailed : kResultSuccess;
}

void CTN3PackageFile::Notify(uint32_t message, vCCmdTarget* sender, int32_t value) {
  // Without a target the notice is dropped, and a target's answer has no effect here.
  if (notification_target_ != nullptr) (void)notification_target_->HandleMessage(message, sender, value, 0, 1);
}

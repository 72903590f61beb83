/*
 * Routes pictures between streams, files or memory blocks and the PSD, painting and GDI+ readers
 * and writers. Every load ends in LoadImageFromStream, which asks DetectImageFormat for the kind
 * and runs the matching reader on the same stream. Every save ends in EncodeImage, which branches
 * on the id of a type entry looked up by name or by id. The file and memory forms wrap their
 * source or target as a stream around these two.
 */
#include "framework/imaging/image_format_dispatch.h"

#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_block.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/painting_preview.h"
#include "framework/imaging/psd_io.h"

// The first probe that matches decides. All of them, and the reader after them, start from the
// same position, so a probe has to put the stream back where it found it.
int32_t DetectImageFormat(vCStream* stream) {
  if (stream == nullptr) return kFileTypeNone;
  // PSD and painting files first: some codec could take their bytes for a
  // picture of its own.
  if (vCPsdIO::IsPsdStream(*stream) != 0) return kFileTypePsd;
  if (IsPaintingFile(*stream) != 0) return kFileTypePainting;
  return DetectGdiplusFormat(stream);
}

int32_t IsSupportedImage(vCStream* stream) { return DetectImageFormat(stream) != kFileTypeNone ? 1 : 0; }

ResultCode LoadImageFromStream(vCStream* stream, CImageBase* image, ImageResolution* resolution) {
  const int32_t kind = DetectImageFormat(stream);
  // A null stream is also reported as kFileTypeNone, so this test keeps null away from the
  // dereferences below.
  if (kind == kFileTypeNone) return kResultBadParameter;
  if (kind == kFileTypePsd) {
    vCPsdIO reader;
    return reader.Read(*stream, image);
  }
  if (kind == kFileTypePainting) {
    vCTNPtgIO reader;
    return reader.Read(*stream, image);
  }
  return DecodeWithGdiplus(stream, image, resolution);
}

ResultCode ReadImage(vCStream* stream, CImageBase* image, ImageResolution* resolution) {
  return LoadImageFromStream(stream, image, resolution);
}

ResultCode LoadImageFromMemory(CMemBlock* block, CImageBase* image, ImageResolution* resolution) {
  if (block == nullptr) return kResultBadParameter;
  vCMemFile stream(block);
  return LoadImageFromStream(&stream, image, resolution);
}

ResultCode LoadImageFromFile(const vCFPath* path, CImageBase* image, ImageResolution* resolution) {
  if (path == nullptr || !path->HasPath()) return kResultBadParameter;
  vCFile file;
  const ResultCode code = file.Open(path, kFileAccessRead);
  if (code != kResultSuccess) return code;
  const ResultCode result = LoadImageFromStream(&file, image, resolution);
  file.Close();
  return result;
}

ResultCode SaveImageToStream(vCStream* stream, CImageBase* image, const vCString& format_name,
                             const ImageSaveOptions* options) {
  // A null image passes here and is refused by EncodeImage with the same code. EncodeImage does
  // not ask about compression itself, so whoever calls it directly has to rule that out first.
  if (image != nullptr && image->IsCompressed() != 0) return kResultBadParameter;
  FileTypeEntry entry;
  const ResultCode code = FindWritableTypeByName(format_name, entry);
  if (code != kResultSuccess) return code;
  return EncodeImage(stream, image, entry, options);
}

ResultCode WriteImage(vCStream* stream, CImageBase* image, const vCString& format_name,
                      const ImageSaveOptions* options) {
  return SaveImageToStream(stream, image, format_name, options);
}

ResultCode SaveImageToStreamByType(vCStream* stream, CImageBase* image, int32_t file_type_id,
                                   const ImageSaveOptions* options) {
  if (image != nullptr && image->IsCompressed() != 0) return kResultBadParameter;
  FileTypeEntry entry;
  const ResultCode code = GetFileTypeEntry(file_type_id, entry);
  // Whatever code the lookup fails with, the caller sees kResultBadParameter; the form that takes
  // a name passes the lookup's code on instead.
  if (code != kResultSuccess) return kResultBadParameter;
  return EncodeImage(stream, image, entry, options);
}

ResultCode WriteImageByType(vCStream* stream, CImageBase* image, int32_t file_type_id,
                            const ImageSaveOptions* options) {
  return SaveImageToStreamByType(stream, image, file_type_id, options);
}

ResultCode SaveImageToFile(const vCFPath* path, CImageBase* image, const vCString& format_name,
                           const ImageSaveOptions* options) {
  if (path == nullptr || !path->HasPath()) return kResultBadParameter;
  // Opening for writing empties the file: a painting saved over before must not
  // be lost to an encoding that is refused or fails, so the picture is made
  // whole in memory first.
  vCMemFile encoded;
  ResultCode code = SaveImageToStream(&encoded, image, format_name, options);
  if (code != kResultSuccess) return code;
  // Nor to a write that fails (a full disk): the bytes go beside the file
  // and take its name once whole.
  return WriteFileKeepingOld(*path, encoded);
}

ResultCode EncodeImage(vCStream* stream, CImageBase* image, const FileTypeEntry& entry,
                       const ImageSaveOptions* options) {
  // The order of these checks decides the answer: an image without pixels is refused whatever its
  // size, while one that has pixels but a width or height of 0 succeeds even with a null stream.
  if (image == nullptr || image->HasPixels() == 0) return kResultBadParameter;
  if (image->GetWidth() < 1 || image->GetHeight() < 1) return kResultSuccess;
  if (stream == nullptr) return kResultBadParameter;
  if (options == nullptr) options = &DefaultImageSaveOptions;
  if (entry.id == kFileTypePsd) {
    PsdResolutionRecord resolution;
    // The record holds 16.16 fixed point, so the whole number goes into the upper 16 bits: 300
    // becomes 300 x 65536 = 19660800. The cast comes first to keep the product unsigned; as a
    // signed value it would overflow from 32768 on.
    resolution.hRes = static_cast<uint32_t>(options->horizontalResolution) * 65536u;
    resolution.hResUnit = 1;
    resolution.widthUnit = 5;
    resolution.vRes = static_cast<uint32_t>(options->verticalResolution) * 65536u;
    resolution.vResUnit = 1;
    resolution.heightUnit = 5;
    vCPsdIO writer;
    return writer.Write(*stream, image, resolution);
  }
  // Has to stand before the last line, which hands every remaining id to the codecs.
  if (entry.id == kFileTypePainting) return kResultBadParameter;
  return EncodeWithGdiplus(stream, image, entry, options);
}

ResultCode WriteChunkImage(vCStream* stream, uint32_t tag, CImageBase* image, const vCString& format_name) {
  int64_t start = 0;
  // The payload's length is not known until the image is encoded, so the header goes out with a
  // size of 0 and start is kept for EndChunk to fill the size in. An early return after this point
  // skips EndChunk, and the 0 stays.
  ResultCode code = BeginChunk(stream, tag, &start);
  if (code != kResultSuccess) return code;
  code = SaveImageToStream(stream, image, format_name, &DefaultImageSaveOptions);
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

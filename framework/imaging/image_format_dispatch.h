#pragma once
// The one road by which a flat picture is read from or written to a file, a
// stream or a memory block. Loading decides what the data holds and hands it
// to the reader that can read it: Photoshop documents to the PSD reader, the
// program's own painting files to their preview reader, every other format to
// the image codecs. Saving chooses the writer by format name ("PNG", "jpeg",
// "PSD"...) or by file-type id: PSD to the PSD writer, the codec formats to
// the codecs; painting files cannot be written here.
//
// Pictures are read from and written to the stream's position on, so one may
// sit inside a larger record file. A loaded image keeps its class and depth and
// is resized to the picture's size.
//
// No state is kept between calls; everything runs on the calling thread.
#include <cstdint>

#include "framework/core/result_codes.h"

class vCStream;
class vCString;
class vCFPath;
class CMemBlock;
class CImageBase;
struct FileTypeEntry;
struct ImageResolution;
struct ImageSaveOptions;

// The file-type id of what the stream holds at its position: 9 for a PSD
// file, 12 for a painting file, the readable codec id whose decoder recognises
// it, or 0 (also for a null stream, and for every codec format before the codec
// type lists are built). The position is the same afterwards.
int32_t DetectImageFormat(vCStream* stream);
// 1 when DetectImageFormat recognises the data, else 0.
int32_t IsSupportedImage(vCStream* stream);

// Reads the picture at the stream's position into the image. 6 when nothing
// recognises the data (the image is then untouched); otherwise the reader's
// result. The resolution, when asked for, is filled by the codecs only: PSD and
// painting-file loads leave it as it was.
ResultCode LoadImageFromStream(vCStream* stream, CImageBase* image, ImageResolution* resolution);
// The same; the entry the image resources and the preview reader decode through.
ResultCode ReadImage(vCStream* stream, CImageBase* image, ImageResolution* resolution);
// The block's bytes, read in place (the block stays the caller's). 6 for a
// null block.
ResultCode LoadImageFromMemory(CMemBlock* block, CImageBase* image, ImageResolution* resolution);
// 6 for a null or empty path; the code of opening the file for reading when
// that fails; else the load's result. The file is closed in every case.
ResultCode LoadImageFromFile(const vCFPath* path, CImageBase* image, ImageResolution* resolution);

// Writes the image at the stream's position in the format the name chooses
// (FindWritableTypeByName). 6 for an image held compressed and for a name that
// chooses nothing, with nothing written; else EncodeImage's result. Null
// options mean DefaultImageSaveOptions.
ResultCode SaveImageToStream(vCStream* stream, CImageBase* image, const vCString& format_name,
                             const ImageSaveOptions* options);
ResultCode WriteImage(vCStream* stream, CImageBase* image, const vCString& format_name,
                      const ImageSaveOptions* options);
// As SaveImageToStream with the format given by its file-type id; 6 for an id
// that names no type.
ResultCode SaveImageToStreamByType(vCStream* stream, CImageBase* image, int32_t file_type_id,
                                   const ImageSaveOptions* options);
ResultCode WriteImageByType(vCStream* stream, CImageBase* image, int32_t file_type_id,
                            const ImageSaveOptions* options);
// Saves the image as a file in the named format. 6 for a null or empty path.
// The picture is encoded in memory first, then written beside the file (its
// name with "_Tmp") and moved onto the file's name once whole (a new file
// whose name leaves no room for that is written in place), so a refused
// or failed encoding or a failed write (a full disk) leaves a file that is
// already there as it was, and nothing beside it. The code of opening,
// writing, closing or moving the file; else the encoding's result.
ResultCode SaveImageToFile(const vCFPath* path, CImageBase* image, const vCString& format_name,
                           const ImageSaveOptions* options);

// Writes the image with the writer of the type: PSD (id 9) with the options'
// resolution, painting files (id 12) not at all (6), every other type through
// the codecs. 6 for a null image or one without pixels; 0 with nothing written
// for an image of width or height 0.
ResultCode EncodeImage(vCStream* stream, CImageBase* image, const FileTypeEntry& entry,
                       const ImageSaveOptions* options);

// One tagged chunk whose payload is the image encoded in the named format with
// DefaultImageSaveOptions; the stream is left just past it. 6 for a null stream
// before anything is written. A failed encoding ends it with its code and leaves
// the chunk header behind with a payload size of 0.
ResultCode WriteChunkImage(vCStream* stream, uint32_t tag, CImageBase* image, const vCString& format_name);

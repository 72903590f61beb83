#pragma once
// The picture the fill tool fills with instead of a colour, held once for the
// program by the backbone's CTextureFillManager: its name, its decoded image,
// a temporary copy of the picture's bytes as they were loaded (so that the
// same file, a JPEG say, goes back into the settings and scripts unchanged)
// and a Gaussian pyramid the fill samples at reduced sizes.
//
// The choice is stored as chunk 0xFF004480 in the settings file and painting
// files; its payload is a list of tagged chunks:
//   0xFF004481  the name as a text line (UTF-16, CR LF, NUL: 2 x length + 6
//               bytes); an empty name has size 0 and no payload
//   0xFF004482  the picture: the temporary copy's bytes when there is one,
//               else the image as PNG; absent without an image
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/gaussian_pyramid.h"

class vCStream;
class CImage;

enum : uint32_t {
  kTagTextureChoice = 0xFF004480,
  kTagTextureName = 0xFF004481,
  kTagTexturePicture = 0xFF004482,
  kMessageWriteSettings = 0xFF001111,   // the settings writer asks for the records; the stream
  kMessageTextureChoice = 0xFF001196,   // query or set the texture
  kMessageTextureChanged = 0xFF001195,  // to the backbone: the manager's texture changed
};

// The temporary copies' name prefix.
inline constexpr char16_t kTextureTempPrefix[] = u"TNTx";

// One texture choice; empty everywhere means no texture.
struct TextureFillTexture {
  vCString name;
  CImage* image = nullptr;    // owned unless a resource pool holds it
  vCFRef* tempCopy = nullptr; // owned; its file is deleted with it

  TextureFillTexture() = default;
  ~TextureFillTexture();
  TextureFillTexture(const TextureFillTexture&) = delete;
  TextureFillTexture& operator=(const TextureFillTexture&) = delete;

  // Deletes the temporary file and its reference and the image (a pooled one
  // is only forgotten); the name is emptied.
  void Destroy();
  // Drops its own content, copies the name and takes the other's image and
  // temporary copy, which the other then no longer has.
  void TakeFrom(TextureFillTexture& other);
  // The picture from the stream's position to its end: copied into a new
  // temporary file, then decoded. The previous picture goes first; a null
  // stream leaves none. A picture that does not decode leaves the copy and an
  // image without pixels, and answers the decoder's failure.
  ResultCode Load(vCStream* stream);
  // The two inner chunks.
  ResultCode Write(vCStream& stream);
  // The inner chunks of a region of size bytes from the position; a chunk
  // that would reach past the region ends the reading, and the stream is left
  // at the region's end. 16 when the stream holds fewer bytes than the region.
  ResultCode ReadChunks(vCStream& stream, int64_t size);
};

// Sets every field to none without deleting anything.
void ClearTextureChoice(TextureFillTexture* record);

// The front document's script recording as the texture choice uses it.
class CFillTextureRecorder {
 public:
  virtual int32_t IsRecording() = 0;
  // A "CommandID: CurrentFillTexture" event with the name and the picture.
  virtual ResultCode RecordCurrentFillTexture(const vCString& name, CImage* image) = 0;

 protected:
  ~CFillTextureRecorder() = default;
};

class CTextureFillManager : public vCCmdTarget {
 public:
  CTextureFillManager() = default;
  ~CTextureFillManager() override = default;

  // 0xFF001111 writes the texture chunk into the stream the parameter names;
  // 0xFF001196 answers (flag 0: the address of the manager's texture written
  // through the parameter) or takes (flag 1: the parameter points at a
  // pointer to a texture whose content moves here) the choice, 6 without a
  // parameter. Others answer 0.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // The chunk 0xFF004480.
  ResultCode WriteTexture(vCStream& stream);
  // Its payload of size bytes; the pyramid follows the new image.
  ResultCode ReadTexture(vCStream& stream, int64_t size);

  TextureFillTexture& GetTexture() { return texture_; }
  CGaussianPyramid& GetPyramid() { return pyramid_; }
  void SetRecorder(CFillTextureRecorder* recorder) { recorder_ = recorder; }

 private:
  TextureFillTexture texture_;
  CGaussianPyramid pyramid_;
  CFillTextureRecorder* recorder_ = nullptr;
};

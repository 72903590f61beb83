// The reference record of painting files, read into a placement and a
// picture of its own. A record that reads writes and reads back the same.
#include <cstring>

#include "app/document/reference_record.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/picture_limit.h"
#include "fuzz/round_trip.h"

namespace {

// Owns at most one picture: a later image chunk replaces the earlier one, and the destructor
// destroys what is left. A null image is a valid state, meaning the record held no picture or one
// that was passed over.
class FuzzedPicture : public CReferenceContent {
 public:
  ~FuzzedPicture() {
    if (image != nullptr) image->destroy(1);
  }
  ResultCode WriteReferenceContent(vCStream* stream) override {
    // Without an image nothing is written and the call still succeeds, so a record with no picture
    // can make the round trip too.
    return image != nullptr ? WriteReferenceImage(stream, image) : kResultSuccess;
  }
  ResultCode ReadReferenceContent(vCStream* stream, uint32_t tag, int64_t size) override {
    if (tag != reference_tag::kImage) return kResultSuccess;
    // A picture larger than a run should decode is passed over.
    if (fuzz::HugePicture(*stream)) return kResultSuccess;
    if (image != nullptr) image->destroy(1);
    // Cleared before the read, so that a read that fails without setting it leaves no destroyed
    // image for the destructor to destroy again.
    image = nullptr;
    return ReadReferenceImage(stream, size, &image);
  }
  CImage* image = nullptr;
};

bool SamePicture(CImage* a, CImage* b) {
  // Past this line both are null or neither is, so testing a alone is enough.
  if ((a == nullptr) != (b == nullptr)) return false;
  if (a == nullptr) return true;
  CImNav p(a);
  CImNav q(b);
  if (p.GetWidth() != q.GetWidth() || p.GetHeight() != q.GetHeight()) return false;
  // Rows are compared one at a time at four bytes a pixel, so a width of 3 compares 12 bytes and
  // anything between rows is left out.
  for (int32_t y = 0; y < p.GetHeight(); ++y)
    if (std::memcmp(p.GetRow(y), q.GetRow(y), static_cast<size_t>(p.GetWidth()) * 4) != 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  (void)BuildCodecTypeLists();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  FuzzedPicture picture;
  ReferencePlacement placement;
  if (ReadReferenceRecord(&input.stream(), input.stream().GetLength(), &placement, &picture) == kResultSuccess) {
    vCMemFile written;
    if (WriteReferenceRecord(&written, reference_tag::kPicture, placement, &picture) != kResultSuccess)
      fuzz::RoundTripBroken("ReferenceRecord", "its writing");
    (void)written.Rewind();
    // Read into new objects, so that a value missing from the written record cannot be hidden by
    // one left from the first read.
    FuzzedPicture again;
    ReferencePlacement back;
    if (ReadReferenceRecord(&written, written.GetLength(), &back, &again) != kResultSuccess)
      fuzz::RoundTripBroken("ReferenceRecord", "its result");
    // Zoom, rotation, position and offset go through SameBits because under != a NaN would differ
    // even from itself.
    if (back.serial != placement.serial || back.areaWidth != placement.areaWidth ||
        back.areaHeight != placement.areaHeight || !fuzz::SameBits(back.zoom, placement.zoom) ||
        !fuzz::SameBits(back.rotation, placement.rotation) || !fuzz::SameBits(back.positionX, placement.positionX) ||
        !fuzz::SameBits(back.positionY, placement.positionY) || !fuzz::SameBits(back.offsetX, placement.offsetX) ||
        !fuzz::SameBits(back.offsetY, placement.offsetY))
      fuzz::RoundTripBroken("ReferenceRecord", "its placement");
    if (!SamePicture(again.image, picture.image))
      fuzz::RoundTripBroken("ReferenceRecord", "its picture");
  }
  fuzz::ForgetReports();
  return 0;
}

// The toolbox content that paintings and toolbox files carry: read into the
// toolbox, then written out and read again twice, the last two writings
// bound to be the same bytes. The header check of toolbox files runs over
// the same input.
#include <cstdlib>

#include "app/ui/toolbox/toolbox.h"
#include "app/ui/ui_manager.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

CTN3UIManager* ui = nullptr;
CTN4Toolbox* shelf = nullptr;

void WriteOut(vCMemFile* out) {
  if (shelf->WriteContent(out, 0) != kResultSuccess) fuzz::RoundTripBroken("toolbox content", "its writing");
}

// The payload of the content chunk the stream holds.
void ReadBack(vCMemFile& written) {
  vCMemFile payload;
  if (written.GetLength() > 12) payload.CopyFrom(written, 12, written.GetLength() - 12);
  payload.Rewind();
  shelf->ReadContent(&payload);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  if (BuildCodecTypeLists() != kResultSuccess) std::abort();
  ui = new CTN3UIManager();
  SetAppUIManager(ui);
  if (ui->CreateManagers() != kResultSuccess) std::abort();
  shelf = new CTN4Toolbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  (void)CTN4Toolbox::IsToolboxFile(&input.stream());
  shelf->ReadContent(&input.stream());
  vCMemFile first;
  WriteOut(&first);
  ReadBack(first);
  vCMemFile second;
  WriteOut(&second);
  // An item that cannot be written (a layer item naming no layer) is left
  // out, and the positions written after it keep the gap it leaves until the
  // next read numbers them again: the bytes settle one read later, the same
  // length already.
  if (first.GetLength() != second.GetLength()) fuzz::RoundTripBroken("toolbox content", "its length");
  ReadBack(second);
  vCMemFile third;
  WriteOut(&third);
  if (!fuzz::SameBytes(second, third)) fuzz::RoundTripBroken("toolbox content", "its bytes");
  fuzz::ForgetReports();
  return 0;
}

// The state a resource collection keeps in the settings file (its recent
// items, current category and current item): read back at the collection's
// opening, written again and read once more, which must give the same state.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/document/resource_collection.h"
#include "app/document/resource_collection_services.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

// Open takes this as int32_t, where the set top bit makes it negative; ReadRecord compares it as
// uint32_t.
constexpr uint32_t kRecord = 0xFF003706u;

// Writable, since mkdtemp puts the real name over the X's; paths are built from it only after
// that.
char folder[] = "/tmp/collection_state_fuzz_XXXXXX";

// The settings store holds the input as the collection's record.
class RecordServices : public CResourceCollectionServices {
 public:
  vCString LoadStringById(uint32_t) override { return vCString(u"-"); }
  // Another id, no record or an empty one gives kResultHandled and leaves the payload untouched.
  // Otherwise the payload is a copy, rewound so that reading starts at its first byte.
  ResultCode ReadRecord(uint32_t record_id, vCMemFile* payload) override {
    if (record_id != kRecord || record == nullptr || record->GetLength() == 0) return kResultHandled;
    return payload->CopyMemFile(*record) == kResultSuccess ? payload->Rewind() : kResultOutOfMemory;
  }
  ResultCode ShowMessageDialog(int32_t, const vCString&, int32_t, vCCmdTarget*) override { return kResultSuccess; }
  vCMemFile* record = nullptr;
};

RecordServices services;
vCCmdTarget owner;
vCFolderRef* builtin = nullptr;
vCFolderRef* user = nullptr;

// Every file that opens is an item: the paths a record names are the files
// the round trip keeps.
int32_t AnyFile(vCStream*, CTN3ResourceCategory*) { return 1; }

// std::remove takes a directory only when it is empty, so children come before their parents; the
// empty name at the end is the scratch folder itself.
void RemoveScratch() {
  for (const char* name : {"/builtin/Oils", "/builtin", "/user/Oils", "/user", ""}) {
    (void)std::remove((std::string(folder) + name).c_str());
  }
}

vCFolderRef* ScratchFolder(const char16_t* name) {
  std::u16string path;
  for (const char* c = folder; *c != 0; ++c) path.push_back(*c == '/' ? u'\\' : static_cast<char16_t>(*c));
  auto* made = new vCFolderRef();
  (void)made->SetPath(vCString((path + name).c_str()));
  (void)made->Create();
  return made;
}

struct State {
  int32_t recent = 0;
  vCString category;
  vCString item;
};

// Opens a fresh collection on the record and takes its state. The record is kept by pointer, so it
// must outlive the opening.
State Opened(vCMemFile* record) {
  services.record = record;
  CTN3ResourceCollection collection;
  // Set before Open, so that the check is in place when the recent items are read.
  collection.SetItemCheck(AnyFile);
  (void)collection.Open(0, &owner, builtin, user, 0, static_cast<int32_t>(kRecord));
  State state;
  state.recent = collection.GetRecentItems()->GetItemCount();
  collection.GetName(state.category);
  collection.GetLabel(state.item);
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  if (mkdtemp(folder) == nullptr) std::abort();
  std::atexit(RemoveScratch);
  builtin = ScratchFolder(u"\\builtin\\");
  user = ScratchFolder(u"\\user\\");
  // Only the folder on disk is wanted, as a category in each root, so the reference is freed at
  // once.
  delete ScratchFolder(u"\\builtin\\Oils\\");
  delete ScratchFolder(u"\\user\\Oils\\");
  SetResourceCollectionServices(&services);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  vCMemFile record;
  if (record.CopyMemFile(input.stream()) != kResultSuccess) return 0;
  services.record = &record;
  CTN3ResourceCollection collection;
  collection.SetItemCheck(AnyFile);
  (void)collection.Open(0, &owner, builtin, user, 0, static_cast<int32_t>(kRecord));
  // The count is taken before WriteState; the two names stay empty here and are read into expected
  // later.
  const State first{collection.GetRecentItems()->GetItemCount(), vCString(), vCString()};
  vCMemFile settings;
  if (collection.WriteState(&settings) != kResultSuccess) fuzz::RoundTripBroken("collection state", "its writing");
  fuzz::ForgetReports();
  // With no recent items there is nothing to compare, though the writing has been exercised.
  if (first.recent == 0) return 0;
  // The record written is one chunk of the collection's tag.
  vCMemFile payload;
  // A shorter result would make the payload length below negative. The header is cut off because
  // ReadRecord hands over the payload alone.
  if (settings.GetLength() < kChunkHeaderSize) fuzz::RoundTripBroken("collection state", "its length");
  (void)payload.CopyFrom(settings, kChunkHeaderSize, settings.GetLength() - kChunkHeaderSize);
  (void)payload.Rewind();
  State expected;
  expected.recent = first.recent;
  collection.GetName(expected.category);
  collection.GetLabel(expected.item);
  const State second = Opened(&payload);
  if (second.recent != expected.recent) fuzz::RoundTripBroken("collection state", "its recent items");
  if (!(second.category == expected.category) || !(second.item == expected.item)) {
    fuzz::RoundTripBroken("collection state", "its current choice");
  }
  return 0;
}

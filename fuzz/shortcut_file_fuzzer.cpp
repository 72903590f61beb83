// The keyboard shortcut files the user keeps, imports and edits by hand: read
// into a list, written out and read again, which must give the same bindings.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ui/shortcut_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/round_trip.h"

namespace {

// Setup fills these three pointers and the scratch folder once, and each run reuses them. An input
// is parsed from memory, written over the same file on disk and parsed again from there, then the
// two lists are walked side by side.
CTN3UIManager* ui = nullptr;
CTN3ShortcutManager* shortcuts = nullptr;
vCFRef* written = nullptr;
// mkdtemp replaces the six X characters in place, so this has to be a writable array, and paths
// can be built from it only after that call.
char folder[] = "/tmp/shortcut_fuzz_XXXXXX";

// The scratch folder goes with the run.
void RemoveScratch() {
  const std::string file = std::string(folder) + "/written.sck";
  (void)std::remove(file.c_str());
  (void)std::remove(folder);
}

// The list holds pointers, so the bindings are deleted first, while data and count still reach
// them.
void Free(ShortcutList& list) {
  for (int32_t i = 0; i < list.count; ++i) delete list.data[i];
  list.Free();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  ui = new CTN3UIManager();
  SetAppUIManager(ui);
  // The labels and key names the program ships.
  ui->SetStringTable(ui_test::NewStringTable(
      {{235, u"Key="},   {236, u"Shift="}, {237, u"Ctrl="}, {238, u"Alt="},  {239, u"On"},     {240, u"Off"},
       {241, u"TAB"},    {242, u"ENTER"},  {243, u"PAGEUP"}, {244, u"PAGEDOWN"}, {245, u"HOME"}, {246, u"END"},
       {247, u"DELETE"}, {248, u"F1"},     {249, u"F2"},     {250, u"F3"},     {251, u"F4"},     {252, u"F5"},
       {253, u"F6"},     {254, u"F7"},     {255, u"F8"},     {256, u"F9"},     {257, u"F10"},    {258, u"F11"},
       {259, u"F12"},    {260, u"NONE"},   {261, u"UP"},     {262, u"DOWN"},   {263, u"LEFT"},   {264, u"RIGHT"},
       {265, u"SPACE"},  {266, u"INSERT"}}));
  shortcuts = new CTN3ShortcutManager();
  if (mkdtemp(folder) == nullptr) std::abort();
  std::atexit(RemoveScratch);
  std::u16string path;
  // The manager's path uses backslashes, so /tmp/x becomes \tmp\x, while folder itself keeps its
  // slashes for std::remove.
  for (const char* c = folder; *c != 0; ++c) path.push_back(*c == '/' ? u'\\' : static_cast<char16_t>(*c));
  written = new vCFRef(vCString((path + u"\\written.sck").c_str()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  ShortcutList first;
  (void)shortcuts->ParseShortcutFile(&input.stream(), &first);
  // The first parse may have failed, and whatever it left in the list, even nothing, must still be
  // written and read back without error.
  if (shortcuts->WriteShortcutFile(written, &first) != kResultSuccess) fuzz::RoundTripBroken("shortcut file", "its writing");
  ShortcutList second;
  vCFile file;
  if (file.Open(written, kFileAccessRead) != kResultSuccess ||
      shortcuts->ParseShortcutFile(&file, &second) != kResultSuccess) {
    fuzz::RoundTripBroken("shortcut file", "its result");
  }
  (void)file.Close();
  // A binding without a key is left out of the file.
  int32_t j = 0;
  // i walks the first list and j the second, and j stands still on a binding without a key. Keys
  // 65, 0, 66 must come back as 65, 66, so i = 2 is compared with j = 1.
  for (int32_t i = 0; i < first.count; ++i) {
    const CShortcutKeyData& a = *first.data[i];
    if (a.key == 0) continue;
    if (j >= second.count) fuzz::RoundTripBroken("shortcut file", "its count");
    const CShortcutKeyData& b = *second.data[j++];
    if (a.key != b.key || a.shift != b.shift || a.ctrl != b.ctrl || a.alt != b.alt || a.command != b.command ||
        a.caseless != b.caseless) {
      fuzz::RoundTripBroken("shortcut file", "a binding");
    }
  }
  // Bindings left over in the second list would pass the loop unnoticed.
  if (j != second.count) fuzz::RoundTripBroken("shortcut file", "its count");
  Free(first);
  Free(second);
  fuzz::ForgetReports();
  return 0;
}

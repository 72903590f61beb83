// A script file played through the script manager: its lines read one by
// one (the byte-order marks, line ends, blank-line runs and the end of the
// file with a block left open), each line's lead, block tag and binary data
// taken apart as the language's statements take them, within the ticks'
// budget.
#include <cstdio>
#include <string>

#include "app/document/script_file.h"
#include "app/document/script_manager.h"
#include "framework/core/path.h"
#include "fuzz/fuzz_support.h"
#include "platform/folders.h"

namespace {

// The statements of a language that knows only the file's blocks.
class BlockLanguage final : public CScriptLanguage {
 public:
  ResultCode StepStatement(CScriptManager* manager) override {
    const vCString text = StripScriptLineLead(manager->line.text);
    manager->line.text.Free();
    if (IsScriptCommentLine(text)) return kResultHandled;
    const ScriptBlockTag tag = ReadBlockTag(text);
    if (tag.kind >= 0 && tag.closing == 0 && ScriptBlockMayOpenIn(tag.kind, manager->block.kind)) {
      manager->block.kind = tag.kind;
      manager->block.openedOnLine = manager->line.number;
    } else if (tag.kind >= 0 && tag.closing != 0 && tag.kind == manager->block.kind) {
      manager->block.kind = kBlockEvents;
    }
    uint8_t bytes[kScriptDataBytesPerLine];
    (void)ReadBinaryDataRun(text, tag.kind >= 0 ? tag.end : 0, bytes, kScriptDataBytesPerLine);
    return kResultHandled;
  }
};

BlockLanguage g_language;
std::string g_path;
vCString g_programPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  SetScriptLanguage(&g_language);
  std::u16string folder;
  if (!plat::GetSpecialFolder(plat::SpecialFolder::kTemporary, folder)) folder = u"\\tmp";
  g_programPath = vCString(folder.c_str()) + vCString(u"\\script_fuzz.tsc");
  for (const char16_t* c = g_programPath.c_str(); *c != 0; ++c) g_path.push_back(*c == u'\\' ? '/' : static_cast<char>(*c));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* file = std::fopen(g_path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  {
    CScriptManager manager;
    const vCFRef script(g_programPath);
    if (manager.LoadScript(&script) == kResultSuccess && manager.Play(size % 2 == 0 ? 1 : 0) == kResultSuccess) {
      // The budget ends every tick; the file's lines end the playback.
      for (int32_t tick = 0; tick < 1000 && manager.GetState() == kScriptPlaying; ++tick) (void)manager.PlaybackTick();
    }
  }
  std::remove(g_path.c_str());
  fuzz::ForgetReports();
  return 0;
}

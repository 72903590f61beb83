#pragma once
// What loading a script for playback needs before the script player exists:
// the reader that opens one, and whether a script was made by a newer
// program than this one. IsScriptFile (script_manager.h) tells a script
// file from other files.
#include <cstdint>

#include "app/document/script_manager.h"

#include "framework/core/cmd_target.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CTN3UIManager;


// How a script's versions compare with the running program's.
enum class ScriptAge : int32_t {
  kNotNewer = 0,
  kNewerFormat = 1,   // its format version, a decimal number, is above 1.0
  kNewerProgram = 2,  // it was written by a later program version
};
// The format version is read as a decimal number; the versions are numbers
// between points compared from the left, a missing number counting 0, and
// anything after a number's digits ignored. The format wins when both are
// newer.
ScriptAge CompareScriptVersions(const vCString& format_version, const vCString& program_version,
                                const vCString& running_version);
// The running program's version: part 1 of string 100, else the numbers of
// the version text (string 150172).
vCString RunningProgramVersion();

// The reader of one script file for the player. This least form opens the
// file for reading and keeps its name; it reads no events, so its versions
// stay empty, it asks for no confirmation and playback finds nothing to play.
class CTN3ScriptReader : public vCCmdTarget {
 public:
  ~CTN3ScriptReader() override = default;
  // Opens the file; an empty reference asks the user for one through the
  // UI manager's script location (2 when cancelled). 0 or the failure; the
  // file's name is kept (GetFile) once one is chosen, also when its open
  // fails.
  virtual ResultCode OpenFile(CTN3UIManager* ui, const vCFRef& file);
  // Set when the script asks the user to confirm before it plays.
  virtual int32_t NeedsConfirmation() const { return 0; }
  virtual vCString GetFormatVersion() const { return vCString(); }
  virtual vCString GetProgramVersion() const { return vCString(); }
  // Plays the opened script on the front painting.
  virtual ResultCode StartPlayback() { return kResultSuccess; }
  const vCFRef& GetFile() const { return file_; }

 protected:
  void KeepFile(const vCFRef& file) { file_.SetPathText(file.GetPath()); }

 private:
  vCFRef file_;
};

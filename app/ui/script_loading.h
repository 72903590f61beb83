#pragma once
// What loading a script for playback needs: the reader that opens one and
// reads its header, and whether a script was made by a newer program than
// this one. IsScriptFile (script_manager.h) tells a script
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

// The reader of one script file for the player: it opens the file and reads
// its header into a script manager of its own, which the script player (for
// a recorded script, whose header carries feature flags) or the front
// painting (for any other) takes over.
class CTN3ScriptReader : public vCCmdTarget {
 public:
  ~CTN3ScriptReader() override;
  // Opens the file and reads its header; an empty reference asks the user
  // for one through the UI manager's script location (2 when cancelled). 0
  // or the failure, 2 also after a header the script manager reported
  // itself; the file's name is kept (GetFile) once one is chosen, also when
  // its open fails.
  virtual ResultCode OpenFile(CTN3UIManager* ui, const vCFRef& file);
  // Set for a recorded script: the player shows it before it plays.
  virtual int32_t NeedsConfirmation() const;
  virtual vCString GetFormatVersion() const;
  // The version of the program that recorded it: the number it wrote as its
  // build, else its version text.
  virtual vCString GetProgramVersion() const;
  // Plays the opened script on the front painting, which takes the script
  // over; the painter's settings are kept for the end of the playback.
  virtual ResultCode StartPlayback(CTN3UIManager* ui);
  const vCFRef& GetFile() const { return file_; }
  // The script read, handed over: the reader keeps nothing of it.
  CScriptManager* TakeScript();
  CScriptManager* GetScript() const { return script_; }

 protected:
  void KeepFile(const vCFRef& file) { file_.SetPathText(file.GetPath()); }

 private:
  vCFRef file_;
  CScriptManager* script_ = nullptr;
};

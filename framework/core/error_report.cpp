/*
 * Looks up the text of a result code and shows it in a modal box, after putting the program in a
 * state where the user can answer. A flag is raised first and lowered last, so a report made in
 * between returns at once. Cursor and tick changes are undone in the reverse of the order they
 * were made, and a busy state is put back, while the stopped timers stay stopped.
 */
#include "framework/core/error_report.h"

#include <cstdint>

#include "framework/core/app_services.h"
#include "platform/windows.h"

namespace {

// Has to match the number of texts below: a larger value would leave null pointers at the end of
// the table for ResultCodeMessage to pick up.
constexpr int32_t kMessageCount = 32;
// A bound for timer ids, independent of the message count although the two are equal.
constexpr uint32_t kReportedTimerCount = 32;

// Texts in the ANSI code page, indexed by the code.
const char* const kMessages[kMessageCount] = {
    "Success!",
    "Generic Failure.",
    "Handled result.",
    "Operation completed successfully",
    "User has cancelled operation.",
    "Not enough memory to perform action.",
    "Bad parameter has been passed.",
    "An object couldn't be accessed because it was busy or in use already.",
    "A function call has been made to an object that is invalid.",
    "A file could not be located.",
    "The function has not been written yet.",
    "A system preference couldn't be read/written.",
    "A parameter was out of sensible range.",
    "A buffer has been accessed past its end.",
    "An error occurred opening the requested file.",
    "An error occurred on attempting to close a file stream.",
    "An error occurred on attempting to read/write data from/to a file stream.",
    "The file being accessed is invalid.",
    "The target file already existed.",
    "An error occurred on attempting to return a path name.",
    "An error occurred parsing data from a text resource file.",
    "An error occurred writing data to a binary resource file.",
    "A requested resource was not found.",
    "An error occurred reading data from a binary resource file.",
    "An error occurred on attempting to create an object.",
    "The object being accessed is damaged (overwritten?).",
    "Whatever you did, it was in really bad taste,\nwe implore you to reconsider.",
    "A network operation has failed - not fatal, execution may continue",
    "A network error occurred - networking is probably no longer functional.",
    "An object which has a key value that's already present in the dictionary cannot be inserted.",
    "The comparison callback for this dictionary returned an invalid result.",
    "An action that required a valid key to be found failed due to no key of that value being present "
    "in the dictionary.",
};

// Set for the whole time a report's box is up; a plain flag, as reports come
// from the main thread only.
int32_t g_reporting = 0;

}  // namespace

void ReportError(ResultCode code, const vCString& detail) {
  // Returns before any Begin call, so a dropped report has nothing to undo.
  if (g_reporting != 0) return;
  g_reporting = 1;

  // A modal box needs the system cursor and must not look busy.
  HideCursorsRecord hidden;
  ShowCursorRecord shown;
  TicksOffRecord ticks;
  BeginHideCursors(&hidden);
  BeginShowCursor(&shown);
  BeginTicksOff(&ticks);
  int32_t was_busy = 0;
  if (vCAppServices* app = GetAppServices()) {
    // Read before ClearBusy, so that the busy state comes back afterwards only if there was one.
    was_busy = app->IsBusy();
    app->ClearBusy();
  }

  if (const plat::WindowHandle main_window = GetMainWindowHandle()) {
    for (uint32_t id = 0; id < kReportedTimerCount; ++id) plat::KillTimer(main_window, id);
  }

  vCString text = ResultCodeMessage(code);
  // Without a detail no line break is added, so the box does not end in an empty line.
  if (!detail.IsEmpty()) {
    text.Append(vCString(u"\n"));
    text.Append(detail);
  }
  ShowMessageBox(text, vCString(u"Error."));

  if (was_busy != 0) {
    // Fetched again, since messages are handled while the box is up and the earlier pointer may be
    // out of date.
    if (vCAppServices* app = GetAppServices()) app->SetBusy();
  }
  EndTicksOff(&ticks);
  EndShowCursor(&shown);
  EndHideCursors(&hidden);

  g_reporting = 0;
}

void ReportErrorCode(ResultCode code) { ReportError(code, vCString()); }

vCString ResultCodeMessage(ResultCode code) {
  // As an unsigned number a negative code becomes huge, so one comparison covers both ends: -1
  // turns into 4294967295, is not below 32, and gets the generic text.
  const uint32_t index = static_cast<uint32_t>(code) < static_cast<uint32_t>(kMessageCount)
                             ? static_cast<uint32_t>(code)
                             : static_cast<uint32_t>(kResultGenericFailure);
  vCString text;
  text.AssignNarrow(kMessages[index]);
  return text;
}

#pragma once
// Nearly every operation answers a result code and callers pass failures up
// unchanged. 0 and 2 both count as success; 1 and 3..31 are the framework's
// failures (their texts live with the error report); any other value is an
// application code or a string id.
#include <cstdint>

using ResultCode = int32_t;

enum : ResultCode {
  kResultSuccess = 0,
  kResultGenericFailure = 1,
  kResultHandled = 2,
  kResultCompleted = 3,
  kResultCancelled = 4,
  kResultOutOfMemory = 5,
  kResultBadParameter = 6,
  kResultBusy = 7,
  kResultInvalidObject = 8,
  kResultFileNotFound = 9,
  kResultNotImplemented = 10,
  kResultPreferenceError = 11,
  kResultOutOfRange = 12,
  kResultBufferOverrun = 13,
  kResultFileOpenError = 14,
  kResultFileCloseError = 15,
  kResultFileReadWriteError = 16,
  kResultInvalidFile = 17,
  kResultTargetExists = 18,
  kResultPathError = 19,
  kResultTextResourceError = 20,
  kResultResourceWriteError = 21,
  kResultResourceNotFound = 22,
  kResultResourceReadError = 23,
  kResultCreateFailed = 24,
  kResultDamagedObject = 25,
  kResultBadTaste = 26,
  kResultNetworkWarning = 27,
  kResultNetworkError = 28,
  kResultDuplicateKey = 29,
  kResultBadComparison = 30,
  kResultKeyNotFound = 31,
};

// 0 (success) and 2 (handled) are both success to the dispatch, the pump and the idle handler.
inline constexpr bool IsSuccess(ResultCode code) { return code == kResultSuccess || code == kResultHandled; }

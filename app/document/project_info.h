#pragma once
// CProjectInfo: the description of a painting that the messages creating,
// saving and opening paintings carry. This is its least form, the part the
// application's start-up fills: the file, the painting's name and its size.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/path.h"
#include "framework/core/wide_string.h"

class CProjectInfo : public vCBaseObject {
 public:
  CProjectInfo() = default;
  virtual ~CProjectInfo() = default;

  vCFRef file;
  vCString name;
  int32_t width = 0;
  int32_t height = 0;
};

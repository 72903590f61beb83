#pragma once
// The user's toolbox, which a painting carries as its chunk 0xFF004580: the
// painting-file writer hands it the stream to write the whole chunk into, the
// reader hands it the chunk's payload in a rewound memory stream of its own.
// The user interface registers it while it lives.
#include "framework/core/result_codes.h"

class vCStream;

class CPaintingToolboxHost {
 public:
  virtual ResultCode WritePaintingToolbox(vCStream* stream) = 0;
  virtual ResultCode ReadPaintingToolbox(vCStream* content) = 0;

 protected:
  ~CPaintingToolboxHost() = default;
};
CPaintingToolboxHost* GetPaintingToolboxHost();
void SetPaintingToolboxHost(CPaintingToolboxHost* host);

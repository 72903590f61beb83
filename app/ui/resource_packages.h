#pragma once
// What the interface asks of the resource packages before they are built:
// whether a file is a package at all. The installer itself is a pane of its
// own.
#include "framework/core/result_codes.h"

class vCStream;

// 0 when one of the stream's first eight chunks is the package header text
// chunk (tag 0, "TINTORA 3 RESOURCE PACKAGE FILE" or "TINTORA 4 RESOURCE
// PACKAGE FILE", letter case and surrounding blanks aside), 17 when none is,
// 6 for no stream. The stream is left rewound unless a read failed.
ResultCode CheckPackageHeader(vCStream* stream);

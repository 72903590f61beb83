#pragma once
// Test support: runs a check once for every form of the vector loops the
// processor has (row_targets.h), then puts the best form back. Only tests
// include this.
#include <gtest/gtest.h>

#include "framework/imaging/row_targets.h"

template <typename F>
void ForEachRowTarget(F check) {
  for (RowTarget target : {kRowPlain, kRowAvx2, kRowAvx512}) {
    if (!SetRowTarget(target)) continue;
    SCOPED_TRACE(::testing::Message() << "row form " << target);
    check();
  }
  SetRowTarget(BestRowTarget());
}

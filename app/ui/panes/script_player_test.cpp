/*
 * Runs ScriptNeedsVersionWarning over a table of version texts, covering the script version's
 * precedence, numeric comparison of parts, prefixes and blank input.
 */
#include "app/ui/panes/script_player.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptPlayerVersion, ANewerScriptOrProgramIsWarnedOf) {
  struct Case {
    const char16_t* script_version;
    const char16_t* recorded_by;
    const char16_t* running;
    bool warn;
  };
  const Case cases[] = {
      {u"1", u"9.9", u"2.0", false},  // the script version decides when there is one
      {u"1.5", u"1.0", u"2.0", true},
      {u" 1.0\t\r\n", u"3.0", u"2.0", false},
      {u"", u"4.5.2", u"4.5.10", false},  // 10 is above 2
      {u"", u"4.6", u"4.5.10", true},
      {u"", u"4.5", u"4.5.10", false},  // the start of the other
      {u"", u"4.5.10.1", u"4.5.10", false},
      {u"", u"2.0", u"2.0", false},
      {u"\t", u"", u"2.0", false},
  };
  for (const Case& c : cases) {
    // The streamed index names the failing row. It works because c is a reference into cases; a
    // copy would have an address outside the array.
    EXPECT_EQ(ScriptNeedsVersionWarning(vCString(c.script_version), vCString(c.recorded_by), vCString(c.running)),
              c.warn)
        << static_cast<int>(&c - cases);
  }
}

}  // namespace

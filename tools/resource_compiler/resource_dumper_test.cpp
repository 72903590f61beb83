/*
 * Checks the dumper against the compiler by round trips in both directions. One test compiles a
 * source in canonical form and expects the same text back; the others dump compiled bytes, look at
 * the text, and compile it again to compare the bytes. The Dump helper serves them all and chooses
 * between printing embedded files and collecting them in a map.
 */
#include "tools/resource_compiler/resource_dumper.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/resource_compiler/resource_tool_test_support.h"

namespace {

using rc_test::Compile;

// With a null map the dumper gets a null saver. The lambda dereferences the map unchecked, which
// holds because it is passed on only when there is one.
std::string Dump(const std::vector<uint8_t>& bytes, std::map<std::string, std::vector<uint8_t>>* saved = nullptr) {
  std::string out, error;
  const rc::FileSaver save = [saved](const std::string& name, const std::vector<uint8_t>& data) {
    (*saved)[name] = data;
    return true;
  };
  // EXPECT rather than ASSERT, because an ASSERT can only return from a function without a result.
  EXPECT_TRUE(rc::DumpResources(bytes, saved != nullptr ? &save : nullptr, out, error)) << error;
  return out;
}

// A source in the dumper's own form: dumping its compiled bytes prints it back.
const char kCanonical[] =
    "version 3\n"
    "text 7 \"Title\" \"Line\\none \\\"quoted\\\" \\u0001 caf\xC3\xA9 \xF0\x9F\x8E\xA8 \\uD800\"\n"
    "textlist 8 \"Modes\" exclusivity 0\n"
    "  item 0xB2D05EA9 0\n"
    "  item 0x00000065 2\n"
    "end\n"
    "gradient 9 \"Ramp\"\n"
    "  point 0xFF000000 0.0\n"
    "  point 0x80FFFFFF 0.1\n"
    "end\n"
    "imagelist8 13 \"Masks\" exclusivity 1\n"
    "  image \"m\"\n"
    "end\n"
    "font 12 \"Sans\"\n"
    "  bytes 00 01 00 00 ff\n"
    "end\n"
    "widget imwg 14 \"Panel\"\n"
    "  xpos 1e+30\n"
    "  ysiz -0.5\n"
    "  colr 0x80112233\n"
    "  xszr -1\n"
    "  usrd \"1|int|5\"\n"
    "  imls \"Frames\"\n"
    "  brde index 0 top 0xFF000001 left 0xFF000002 right 0xFF000003 bottom 0xFF000004 topactive 1 leftactive 0 "
    "rightactive 1 bottomactive 0 style 3 width 1.5 opacity 255 list 2\n"
    "  grdf index 1 angle 0.25 blend 0 type 2 centrex 0.5 centrey 0.5 opacity 9 list 1\n"
    "    point 0xFF00FF00 0.5\n"
    "  end\n"
    "  hier\n"
    "    imwg \"Child\"\n"
    "    txwg \"Caption\"\n"
    "  end\n"
    "end\n"
    "widget imwg 15 \"Child\"\n"
    "  vsbl 1\n"
    "end\n"
    "widget bkdp 16 \"Root\"\n"
    "  curs \"arrow|1,2\"\n"
    "  gran 0.125\n"
    "  fscr 1\n"
    "end\n"
    "widget txwg 17 \"Caption\"\n"
    "  text \"Hi\"\n"
    "end\n"
    "raw abcd\n"
    "  bytes 01 02 03\n"
    "end\n";

// The panel stands before its two children in the source, so this also shows that child names are
// found ahead of their entries.
TEST(Dumper, ReproducesTheSource) { EXPECT_EQ(Dump(Compile(kCanonical)), kCanonical); }

TEST(Dumper, DamagedAndUnknownDataSurvivesARoundTrip) {
  // A widget chunk the tools do not know, a name without its trailing unit, a
  // widget without chunks, a body running past the end, and what the program
  // refuses (a picture of a rounded rectangle, an entry of a class that is
  // only a base, a child of a class the factory does not build): each comes
  // back as bytes, the file unchanged.
  std::vector<uint8_t> bytes = Compile(
      "widget imwg 1 \"W\"\n  xpos 2.0\n  bytes 7a 7a 7a 7a 01 00 00 00\nend\n"
      "raw text\n  bytes 05 00 00 00 41 00 00 00 42 00 00 00\nend\n"
      "raw imwg\n  bytes 03 00 00 00 45 00 0a 00 00 00 00 00 00 00\nend\n"
      "widget rrwg 4 \"R\"\n  rrad 1.0\n  bytes 67 61 6d 69 70 00 0a 00 00 00\nend\n"
      "raw tiwg\n  bytes 05 00 00 00 54 00 0a 00 00 00 08 00 00 00 6c 62 73 76 01 00 00 00\nend\n"
      "widget wdgt 6 \"H\"\n  bytes 72 65 69 68 01 00 00 00 54 00 0a 00 00 00 67 77 69 74\nend\n"
      "text 2 \"ok\" \"fine\"\n");
  // A tag and a length of 255 with a single byte behind them: the length does not fit, so all nine
  // bytes have to come out as trailing.
  bytes.insert(bytes.end(), {'x', 'x', 'x', 'x', 0xFF, 0, 0, 0, 1});
  const std::string dumped = Dump(bytes);
  // The chunk before the unknown one keeps its readable form; only the rest becomes bytes.
  EXPECT_NE(dumped.find("  xpos 2.0\n  bytes 7a 7a 7a 7a 01 00 00 00\n"), std::string::npos) << dumped;
  // The name is "A" without the line feed, so not even the head of the entry can be printed.
  EXPECT_NE(dumped.find("raw text\n"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("raw imwg\n"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("trailing\n"), std::string::npos) << dumped;
  // The bytes spell "imag" backwards, as tags are stored low byte first. The chunk belongs to
  // neither rrwg nor its bases, so the lookup fails after rrad has been printed.
  EXPECT_NE(dumped.find("  rrad 1.0\n  bytes 67 61 6d 69"), std::string::npos) << dumped;
  // Its body is well formed, with one vsbl chunk of eight bytes; the class being only a base is
  // the sole reason for the raw form.
  EXPECT_NE(dumped.find("raw tiwg\n"), std::string::npos) << dumped;
  // The child "T" does exist, as the raw tiwg entry above, so it is the factory check and not the
  // name lookup that refuses the list.
  EXPECT_NE(dumped.find("widget wdgt 6 \"H\"\n  bytes 72 65 69 68"), std::string::npos) << dumped;
  EXPECT_EQ(Compile(dumped), bytes);
}

TEST(Dumper, EmbeddedFilesAreSavedAndNamed) {
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 1, 2};
  const std::vector<uint8_t> bytes =
      Compile("image 1 \"a b\" file \"x.png\"\nimage 2 \"a_b\" file \"x.png\"\n", {{"x.png", png}});
  std::map<std::string, std::vector<uint8_t>> saved;
  const std::string dumped = Dump(bytes, &saved);
  // The space becomes an underscore, which makes the two names collide and brings out the numbered
  // one.
  EXPECT_EQ(dumped, "image 1 \"a b\" file \"a_b.png\"\nimage 2 \"a_b\" file \"a_b_2.png\"\n");
  // Two entries in the map show that the second image did not overwrite the first.
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved["a_b_2.png"], png);
  // The saved files are handed to the compiler under the names the dump gave them, which closes
  // the round trip.
  EXPECT_EQ(Compile(dumped, saved), bytes);
}

}  // namespace

/*
 * Holds the tables that say which chunks each widget class may contain and which fields make up
 * each effect, with the lookups over them. Classes are linked by parent tags rather than pointers,
 * and a chunk search climbs those links until it reaches the base class. The two tag lists at the
 * end are separate from the class table and answer different questions, so a new class may need an
 * entry in each. The tables are built on first use and never change afterwards, so the pointers
 * handed out stay valid.
 */
#include "tools/resource_compiler/resource_layouts.h"

#include <algorithm>
#include <initializer_list>

namespace rc {
namespace {

using P = Payload;
using K = FieldKind;

// A class's chunk list made of pieces that several classes share.
std::vector<ChunkLayout> Joined(std::initializer_list<std::vector<ChunkLayout>> pieces) {
  // Pieces are appended in the order given, without looking for duplicates; FindChunk would take
  // the first of two equal tags.
  std::vector<ChunkLayout> chunks;
  for (const std::vector<ChunkLayout>& piece : pieces) chunks.insert(chunks.end(), piece.begin(), piece.end());
  return chunks;
}

// The picture the image and the mask widget name alike.
const std::vector<ChunkLayout> kPictureChunks = {{Tag("imag"), P::kName}, {Tag("imls"), P::kName},
                                                 {Tag("imlx"), P::kInt},  {Tag("imsh"), P::kInt},
                                                 {Tag("stim"), P::kInt},  {Tag("imcm"), P::kInt}};

// The text chunks the caption and the captioned image share, in their order,
// with the caption's own two after the text's style.
std::vector<ChunkLayout> CaptionChunks(const std::vector<ChunkLayout>& after_style) {
  // An empty after_style simply joins the two outer pieces, as tiwg uses it.
  return Joined({{{Tag("font"), P::kName}, {Tag("fsiz"), P::kReal}, {Tag("fpsz"), P::kReal}, {Tag("fjst"), P::kName},
                  {Tag("fbld"), P::kInt}, {Tag("fita"), P::kInt}, {Tag("fudl"), P::kInt}, {Tag("txsz"), P::kInt}},
                 after_style,
                 {{Tag("text"), P::kName}, {Tag("tex+"), P::kIntPair}, {Tag("txls"), P::kName},
                  {Tag("txlx"), P::kInt}}});
}

// Each row gives a tag, its parent's tag and the chunks it adds; inherited chunks are not
// repeated. A parent must have a row of its own, or the search in FindChunk would end early and
// miss the inherited chunks. The fourth value, given for tiwg alone, marks a class that only
// serves as a base: the dumper keeps such an entry as bytes, while tewg still inherits its chunks.
const std::vector<WidgetClass>& Classes() {
  static const std::vector<WidgetClass> classes = {
      {Tag("wdgt"),
       0,
       {{Tag("xpos"), P::kReal}, {Tag("ypos"), P::kReal}, {Tag("xsiz"), P::kReal}, {Tag("ysiz"), P::kReal},
        {Tag("xpsr"), P::kInt},  {Tag("ypsr"), P::kInt},  {Tag("xpsd"), P::kInt},  {Tag("ypsd"), P::kInt},
        {Tag("xszr"), P::kInt},  {Tag("yszr"), P::kInt},  {Tag("xgrd"), P::kInt},  {Tag("ygrd"), P::kInt},
        {Tag("xcnt"), P::kInt},  {Tag("ycnt"), P::kInt},  {Tag("vsbl"), P::kInt},  {Tag("actv"), P::kInt},
        {Tag("focs"), P::kInt},  {Tag("sipr"), P::kInt},  {Tag("oblt"), P::kInt},  {Tag("prop"), P::kInt},
        {Tag("opac"), P::kInt},  {Tag("opct"), P::kInt},  {Tag("kydn"), P::kInt},  {Tag("kyup"), P::kInt},
        {Tag("timr"), P::kInt},  {Tag("hrtb"), P::kInt},  {Tag("msmv"), P::kInt},  {Tag("lbdn"), P::kInt},
        {Tag("lbup"), P::kInt},  {Tag("mbdn"), P::kInt},  {Tag("mbup"), P::kInt},  {Tag("rbdn"), P::kInt},
        {Tag("rbup"), P::kInt},  {Tag("mswh"), P::kInt},  {Tag("hier"), P::kHier}, {Tag("usrd"), P::kName},
        {Tag("tpft"), P::kInt},  {Tag("autt"), P::kInt},  {Tag("ttrt"), P::kInt},  {Tag("ttrg"), P::kInt}}},
      {Tag("cowg"),
       Tag("wdgt"),
       {{Tag("colr"), P::kInt}, {Tag("shad"), P::kEffect}, {Tag("glow"), P::kEffect}, {Tag("ctot"), P::kEffect},
        {Tag("grdf"), P::kEffect}, {Tag("brde"), P::kEffect}}},
      {Tag("imwg"), Tag("cowg"), kPictureChunks},
      // Its picture is always its own painting: the image chunks are not its.
      {Tag("rrwg"),
       Tag("cowg"),
       {{Tag("rrad"), P::kReal}, {Tag("rbwd"), P::kReal}, {Tag("rtbh"), P::kReal}, {Tag("rbcl"), P::kInt},
        {Tag("rctl"), P::kInt}, {Tag("rctr"), P::kInt}, {Tag("rcbl"), P::kInt}, {Tag("rcbr"), P::kInt}}},
      {Tag("fmwg"), Tag("cowg"), {{Tag("frcl"), P::kInt}}},
      {Tag("shwg"),
       Tag("cowg"),
       {{Tag("swrd"), P::kReal}, {Tag("swst"), P::kInt}, {Tag("swsb"), P::kInt}, {Tag("swsl"), P::kInt},
        {Tag("swsr"), P::kInt}}},
      // The mask widget names its picture as the image widget does.
      {Tag("mkwg"), Tag("cowg"), kPictureChunks},
      {Tag("txwg"), Tag("mkwg"), CaptionChunks({{Tag("txwr"), P::kInt}, {Tag("vctr"), P::kInt}})},
      {Tag("tiwg"), Tag("imwg"), CaptionChunks({}), true},
      {Tag("tewg"), Tag("tiwg"), {{Tag("txcl"), P::kInt}}},
      // The backdrop's own strings are read whole, unlike the names above.
      {Tag("bkdp"),
       Tag("wdgt"),
       {{Tag("colr"), P::kInt}, {Tag("curs"), P::kText}, {Tag("dcur"), P::kText}, {Tag("fscr"), P::kInt},
        {Tag("grac"), P::kInt}, {Tag("grad"), P::kText}, {Tag("gran"), P::kReal}, {Tag("grcx"), P::kReal},
        {Tag("grcy"), P::kReal}, {Tag("grop"), P::kInt}, {Tag("imag"), P::kText}, {Tag("whsb"), P::kInt}}},
  };
  return classes;
}

// The shadow's fields, which the glow shares; the cut-out's are the same but
// for the clip.
std::vector<EffectField> ShadowFields(bool clip) {
  // The order is the order in the file, four bytes a field. With the clip there are eight fields,
  // 32 bytes; without it seven, 28 bytes, and "list" moves up into the clip's place. A wrong flag
  // would therefore misread what follows.
  std::vector<EffectField> fields = {{"index", K::kU32}, {"colour", K::kU32},  {"radius", K::kFloat},
                                     {"xoff", K::kI32},  {"yoff", K::kI32},    {"opacity", K::kU32}};
  if (clip) fields.push_back({"clip", K::kU32});
  fields.push_back({"list", K::kU32});
  return fields;
}

// Each effect chunk of the class table needs a row here, because the dumper uses the result of
// FindEffect without a null check. In grdf the point list lies between "centrey" and "opacity",
// which is why its fields are split into two groups.
const std::vector<EffectLayout>& Effects() {
  static const std::vector<EffectLayout> effects = {
      {Tag("shad"), ShadowFields(true), false, {}},
      {Tag("glow"), ShadowFields(true), false, {}},
      {Tag("ctot"), ShadowFields(false), false, {}},
      {Tag("grdf"),
       {{"index", K::kU32}, {"angle", K::kFloat}, {"blend", K::kU32}, {"type", K::kU32}, {"centrex", K::kFloat},
        {"centrey", K::kFloat}},
       true,
       {{"opacity", K::kU32}, {"list", K::kU32}}},
      {Tag("brde"),
       {{"index", K::kU32}, {"top", K::kU32}, {"left", K::kU32}, {"right", K::kU32}, {"bottom", K::kU32},
        {"topactive", K::kU32}, {"leftactive", K::kU32}, {"rightactive", K::kU32}, {"bottomactive", K::kU32},
        {"style", K::kU32}, {"width", K::kFloat}, {"opacity", K::kU32}, {"list", K::kU32}},
       false,
       {}},
  };
  return effects;
}

// The array size is deduced, so a list can grow without a count to keep in step.
template <size_t N>
bool Holds(const uint32_t (&tags)[N], uint32_t tag) {
  return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}

}  // namespace

// Wider than the class table: sywg, xnwg, xfwg, riwg, tbwg and mxwg are accepted here but have no
// row there. A true result does not mean that FindWidgetClass finds something.
bool IsWidgetTag(uint32_t tag) {
  static constexpr uint32_t kWidgetTags[] = {Tag("wdgt"), Tag("cowg"), Tag("bkdp"), Tag("imwg"), Tag("mkwg"),
                                             Tag("txwg"), Tag("rrwg"), Tag("fmwg"), Tag("shwg"), Tag("sywg"),
                                             Tag("xnwg"), Tag("xfwg"), Tag("tiwg"), Tag("tewg"), Tag("riwg"),
                                             Tag("tbwg"), Tag("mxwg")};
  return Holds(kWidgetTags, tag);
}

// These are the rows of the class table without tiwg. The dumper tests each child against this
// list, so a class left out has the child lists naming it printed as bytes.
bool IsFactoryTag(uint32_t tag) {
  static constexpr uint32_t kFactoryTags[] = {Tag("bkdp"), Tag("cowg"), Tag("fmwg"), Tag("imwg"), Tag("mkwg"),
                                              Tag("rrwg"), Tag("shwg"), Tag("tewg"), Tag("txwg"), Tag("wdgt")};
  return Holds(kFactoryTags, tag);
}
// The pointer refers to an element of the static table, so callers may keep it and must not free
// it.
const WidgetClass* FindWidgetClass(uint32_t tag) {
  for (const WidgetClass& c : Classes()) {
    if (c.tag == tag) return &c;
  }
  return nullptr;
}

// For vsbl in a tewg the search goes through tewg, tiwg, imwg and cowg and finds it in wdgt. For
// imag in an rrwg it passes rrwg, cowg and wdgt and returns null.
const ChunkLayout* FindChunk(const WidgetClass& widget_class, uint32_t tag) {
  // The walk ends at a parent of 0 or one without a row. Nothing guards against a loop, so the
  // parent tags must not form a circle.
  for (const WidgetClass* c = &widget_class; c != nullptr; c = c->parent == 0 ? nullptr : FindWidgetClass(c->parent)) {
    for (const ChunkLayout& chunk : c->chunks) {
      if (chunk.tag == tag) return &chunk;
    }
  }
  return nullptr;
}

// Gives null for a tag without an effect layout, which includes chunk tags of the other payloads.
const EffectLayout* FindEffect(uint32_t tag) {
  for (const EffectLayout& e : Effects()) {
    if (e.tag == tag) return &e;
  }
  return nullptr;
}

}  // namespace rc

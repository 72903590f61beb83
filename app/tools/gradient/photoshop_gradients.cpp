// Photoshop gradient files as read:
//
// Version 3: '8BGR', uint16 3, uint16 gradient count, then per gradient: the
// name (uint8 length, that many Windows-1252 bytes), uint16 colour stops, each
// int32 location (/ 4096), int32 midpoint (/ 100), uint16 colour model (0 RGB,
// 1 HSB, 2 CMYK, 7 Lab, 8 grey; others read as RGB), four uint16 components,
// uint16 type (0 own colour, 1 foreground, else background); uint16 opacity
// stops, each location, midpoint and uint16 opacity (/ 255); 6 bytes skipped.
//
// Version 5: '8BGR', uint16 5, uint32 descriptor version, then a descriptor
// (name, class, item count) whose "GrdL" list holds "Grdn" objects, each with
// "Grad" items of class "Grdn": "Nm  " the name, "GrdF" the form ("CstS" for
// custom stops), "Intr" the smoothness x 4096, "Clrs" the colour stops
// ("Clrt": "Clr " a colour object, "Type", "Lctn" / 4096, "Mdpn" / 100) and
// "Trns" the opacity stops ("TrnS": "Opct", "Lctn", "Mdpn").
#include "app/tools/gradient/photoshop_gradients.h"

#include <cstring>

#include "framework/core/colour_space.h"
#include "framework/core/stream.h"
#include "framework/imaging/psd_io.h"

namespace {

constexpr uint32_t kSignature = PsdKey("8BGR");
// Counts come straight from the file and are checked against this before a loop runs on them. What
// follows differs: a colour object or skipped descriptor over the limit is invalid, while a
// gradient list or stop list over it ends the import with success.
constexpr uint32_t kMostItems = 32000;
constexpr int32_t kMostNameUnits = 255;
constexpr int32_t kMostTextUnits = 2000;
// Texts skipped as values of items the import does not use.
constexpr int32_t kMostSkippedUnits = 1 << 20;

// Limits to 0..1. The comparison with 0 comes first and is false for NaN, so NaN turns into 0 and
// not into a stop location.
float Unit(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// The stream holds n more bytes.
bool Holds(vCStream& stream, int64_t n) { return n >= 0 && stream.GetLength() - stream.GetPosition() >= n; }

// The length is tested before the seek, so a size taken from a damaged file fails here instead of
// moving the position past the end. n is 64 bits wide because callers multiply counts from the
// file.
ResultCode Skip(vCStream& stream, int64_t n) {
  if (!Holds(stream, n)) return kResultFileReadWriteError;
  return stream.Seek(stream.GetPosition() + n);
}

// The buffer takes the id's text, which no caller needs; the importer compares the numeric key
// alone.
ResultCode ReadKey(vCStream& stream, uint32_t& key) {
  char text[256];
  return vCPsdIO::ReadDescriptorId(stream, key, text);
}

// An item's type code and the enumeration's type and value keys.
ResultCode ReadType(vCStream& stream, uint32_t& type) { return stream.ReadUInt32BE(type); }

// Both ids have to be read to bring the stream to the next item, although the enumeration's type
// is dropped.
ResultCode ReadEnum(vCStream& stream, uint32_t& value) {
  uint32_t type = 0;
  const ResultCode code = ReadKey(stream, type);
  return code != kResultSuccess ? code : ReadKey(stream, value);
}

// A 'UntF' value: its unit and its number.
ResultCode ReadUnitDouble(vCStream& stream, uint32_t& unit, double& value) {
  const ResultCode code = stream.ReadUInt32BE(unit);
  return code != kResultSuccess ? code : stream.ReadDoubleBE(value);
}

// Declared ahead because values and descriptors nest in each other: SkipDescriptor calls SkipValue
// for its items, and SkipValue calls back for objects.
ResultCode SkipValue(vCStream& stream, uint32_t type, int32_t depth);

// A descriptor's body: its name, class and items (key, type, value).
ResultCode SkipDescriptor(vCStream& stream, int32_t depth) {
  // Nesting in the file becomes recursion here, so the limit protects the stack. An object inside
  // an object costs two levels, one in SkipValue and one in this function.
  if (depth > vCPsdIO::kMaxDescriptorDepth) return kResultInvalidFile;
  vCString name;
  uint32_t key = 0;
  uint32_t count = 0;
  ResultCode code = vCPsdIO::ReadUnicodeString(stream, name, kMostSkippedUnits);
  if (code == kResultSuccess) code = ReadKey(stream, key);
  if (code == kResultSuccess) code = stream.ReadUInt32BE(count);
  if (code != kResultSuccess) return code;
  if (count > kMostItems) return kResultInvalidFile;
  // The items have no total size in front of them, so getting past a descriptor means walking
  // through each one by its type.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t type = 0;
    code = ReadKey(stream, key);
    if (code == kResultSuccess) code = ReadType(stream, type);
    if (code == kResultSuccess) code = SkipValue(stream, type, depth + 1);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

// The value of an item the import does not use, by its type.
ResultCode SkipValue(vCStream& stream, uint32_t type, int32_t depth) {
  if (depth > vCPsdIO::kMaxDescriptorDepth) return kResultInvalidFile;
  vCString text;
  uint32_t word = 0;
  ResultCode code = kResultSuccess;
  switch (type) {
    case PsdKey("doub"):
    case PsdKey("comp"):
      return Skip(stream, 8);
    case PsdKey("long"):
      return Skip(stream, 4);
    case PsdKey("bool"):
      return Skip(stream, 1);
    case PsdKey("UntF"):
      // The unit code takes 4 of these bytes and the double 8, the same 12 that ReadUnitDouble
      // reads.
      return Skip(stream, 12);
    case PsdKey("UnFl"):
      code = Skip(stream, 4);
      if (code == kResultSuccess) code = stream.ReadUInt32BE(word);
      // The multiplication needs 64 bits: a count of 0x20000000 makes 2^32 bytes, which would wrap
      // to 0 in 32 bits and leave the stream in the wrong place.
      return code != kResultSuccess ? code : Skip(stream, 8 * static_cast<int64_t>(word));
    case PsdKey("enum"):
      // word is only a place to put the ids; the second read overwrites the first.
      code = ReadKey(stream, word);
      return code != kResultSuccess ? code : ReadKey(stream, word);
    case PsdKey("type"):
    case PsdKey("GlbC"):
      code = vCPsdIO::ReadUnicodeString(stream, text, kMostSkippedUnits);
      return code != kResultSuccess ? code : ReadKey(stream, word);
    case PsdKey("TEXT"):
      return vCPsdIO::ReadUnicodeString(stream, text, kMostSkippedUnits);
    case PsdKey("tdta"):
    case PsdKey("alis"):
      code = stream.ReadUInt32BE(word);
      // These values carry their byte length in front, so their contents are passed over unread.
      return code != kResultSuccess ? code : Skip(stream, word);
    case PsdKey("Objc"):
    case PsdKey("GlbO"):
      return SkipDescriptor(stream, depth + 1);
    case PsdKey("VlLs"): {
      code = stream.ReadUInt32BE(word);
      // The count has no limit of its own here. Each element takes at least the four bytes of its
      // type, so a count larger than the data ends in a failed read.
      for (uint32_t i = 0; i < word && code == kResultSuccess; ++i) {
        uint32_t element = 0;
        code = ReadType(stream, element);
        if (code == kResultSuccess) code = SkipValue(stream, element, depth + 1);
      }
      return code;
    }
    default:
      // A reference, or a type no descriptor holds: nothing tells its length.
      return kResultInvalidFile;
  }
}

// ---- version 5 ----

class CDescriptorImport {
 public:
  // Keeps references only, so the stream and the list have to outlive the object.
  CDescriptorImport(vCStream& stream, vCArray<CTNGradient>& gradients) : stream_(stream), gradients_(gradients) {}

  // Walks from the outer descriptor to the "GrdL" list, its holders, their gradients and the items
  // of each. Values come one after another without an index, so each level must consume exactly
  // its own bytes before the next can read.
  ResultCode Read() {
    uint32_t descriptor_version = 0;
    (void)stream_.ReadUInt32BE(descriptor_version);
    vCString name;
    uint32_t key = 0;
    uint32_t count = 0;
    ResultCode code = vCPsdIO::ReadUnicodeString(stream_, name, kMostNameUnits);
    if (code == kResultSuccess) code = ReadKey(stream_, key);
    if (code == kResultSuccess) code = stream_.ReadUInt32BE(count);
    if (code != kResultSuccess) return code;
    // A count of 0 or one beyond the limit is not treated as an error; the list stays as the
    // caller passed it.
    if (count == 0 || count > kMostItems) return kResultSuccess;
    for (uint32_t item = 0; item < count; ++item) {
      uint32_t type = 0;
      code = ReadKey(stream_, key);
      if (code == kResultSuccess) code = ReadType(stream_, type);
      if (code != kResultSuccess) return code;
      if (key != PsdKey("GrdL") || type != PsdKey("VlLs")) return kResultInvalidFile;
      uint32_t elements = 0;
      code = stream_.ReadUInt32BE(elements);
      if (code != kResultSuccess) return code;
      if (elements > kMostItems) return kResultSuccess;
      for (uint32_t e = 0; e < elements; ++e) {
        code = ReadGradientHolder();
        // ended_ separates a deliberate stop from a real failure, since both travel up as an error
        // code. Either way the gradients added so far stay in the list.
        if (code != kResultSuccess) return ended_ ? kResultSuccess : code;
      }
    }
    return kResultSuccess;
  }

 private:
  // A "Grdn" object of the list, with its "Grad" items.
  ResultCode ReadGradientHolder() {
    vCString name;
    char text[256];
    int32_t items = 0;
    ResultCode code = vCPsdIO::ReadDescriptorHeader(stream_, name, PsdKey("Grdn"), text, items);
    if (code != kResultSuccess) return code;
    for (int32_t i = 0; i < items; ++i) {
      uint32_t key = 0;
      code = ReadKey(stream_, key);
      if (code != kResultSuccess) return code;
      if (key != PsdKey("Grad")) return kResultInvalidFile;
      // No type is read between the key and this call: ReadDescriptorHeader takes the 'Objc' code
      // along with the name, class and item count. The same holds for the list elements and the
      // stop objects.
      code = ReadGradient();
      if (code != kResultSuccess) return code;
    }
    return kResultSuccess;
  }

  // Looked up by index on each use, so no pointer into the list is kept while SetCount or RemoveAt
  // changes it. Callers must expect null once a noise gradient has been dropped.
  CTNGradient* Filled() { return filling_ >= 0 ? &gradients_.data[filling_] : nullptr; }

  ResultCode ReadGradient() {
    // Appends to what the list already holds, before the items are read; a failure further on
    // therefore leaves the gradient with what it got until then.
    if (gradients_.SetCount(gradients_.count + 1) != kResultSuccess) return kResultOutOfMemory;
    // Set anew for each gradient, which also ends the -1 state a noise gradient left behind.
    filling_ = gradients_.count - 1;
    vCString name;
    char text[256];
    int32_t items = 0;
    ResultCode code = vCPsdIO::ReadDescriptorHeader(stream_, name, PsdKey("Grdn"), text, items);
    for (int32_t i = 0; i < items && code == kResultSuccess; ++i) code = ReadGradientItem();
    return code;
  }

  ResultCode ReadGradientItem() {
    uint32_t key = 0;
    uint32_t type = 0;
    ResultCode code = ReadKey(stream_, key);
    if (code == kResultSuccess) code = ReadType(stream_, type);
    if (code != kResultSuccess) return code;
    switch (key) {
      case PsdKey("Nm  "): {
        if (type != PsdKey("TEXT")) return kResultInvalidFile;
        vCString name;
        code = vCPsdIO::ReadUnicodeString(stream_, name, kMostTextUnits);
        // The name is read even when there is no gradient to take it, because the stream has to
        // move past it.
        if (code == kResultSuccess && Filled() != nullptr) Filled()->SetName(name);
        return code;
      }
      case PsdKey("GrdF"): {
        if (type != PsdKey("enum")) return kResultInvalidFile;
        uint32_t form = 0;
        code = ReadEnum(stream_, form);
        if (code != kResultSuccess) return code;
        // Noise gradients have no stops to take: the rest of its items are
        // read for nothing.
        if (form != PsdKey("CstS") && filling_ >= 0) {
          // The gradient being filled is the last of the list, so removing it shifts no other.
          // With two kept and the third a noise gradient, index 2 goes and the next gradient is
          // appended at 2 again. The test of filling_ keeps a second form item from removing
          // another one.
          gradients_.RemoveAt(filling_, 1);
          filling_ = -1;
        }
        return kResultSuccess;
      }
      case PsdKey("Intr"): {
        if (type != PsdKey("doub")) return kResultInvalidFile;
        double value = 0.0;
        code = stream_.ReadDoubleBE(value);
        // 4096 in the file is a smoothness of 1, 2048 one of 0.5. Unlike locations the value is
        // passed on without limiting it here.
        if (code == kResultSuccess && Filled() != nullptr) Filled()->SetSmoothness(static_cast<float>(value / 4096.0));
        return code;
      }
      case PsdKey("Clrs"):
      case PsdKey("Trns"): {
        if (type != PsdKey("VlLs")) return kResultInvalidFile;
        uint32_t count = 0;
        code = stream_.ReadUInt32BE(count);
        if (code != kResultSuccess) return code;
        if (count > kMostItems) {
          // The error code unwinds the loops of the item, the gradient and the holder, and Read
          // then turns it into success because of this flag.
          ended_ = true;
          return kResultGenericFailure;
        }
        for (uint32_t i = 0; i < count && code == kResultSuccess; ++i) {
          code = key == PsdKey("Clrs") ? ReadColourStop() : ReadOpacityStop();
        }
        return code;
      }
      default:
        return SkipValue(stream_, type, 0);
    }
  }

  ResultCode ReadLocation(uint32_t type, float divisor, float& out) {
    if (type != PsdKey("long")) return kResultInvalidFile;
    uint32_t value = 0;
    const ResultCode code = stream_.ReadUInt32BE(value);
    // A location of 1024 gives 1024 / 4096 = 0.25, a midpoint of 50 gives 50 / 100 = 0.5; larger
    // results end at 1. When the read fails, out keeps its earlier value.
    if (code == kResultSuccess) out = Unit(static_cast<float>(value) / divisor);
    return code;
  }

  // A stop object of the class: its location and midpoint here, the items
  // of its kind by own (which answers 10 for a key that is not its own), any
  // other item skipped.
  template <typename Stop, typename Own>
  ResultCode ReadStopItems(Stop& stop, uint32_t stop_class, Own own) {
    vCString name;
    char text[256];
    int32_t items = 0;
    ResultCode code = vCPsdIO::ReadDescriptorHeader(stream_, name, stop_class, text, items);
    for (int32_t i = 0; i < items && code == kResultSuccess; ++i) {
      uint32_t key = 0;
      uint32_t type = 0;
      code = ReadKey(stream_, key);
      if (code == kResultSuccess) code = ReadType(stream_, type);
      if (code != kResultSuccess) return code;
      if (key == PsdKey("Lctn")) {
        code = ReadLocation(type, 4096.0f, stop.location);
      } else if (key == PsdKey("Mdpn")) {
        code = ReadLocation(type, 100.0f, stop.midpoint);
      } else {
        // own may answer kResultNotImplemented only before it has read from the stream, since
        // SkipValue then reads the same value from its first byte.
        code = own(key, type);
        if (code == kResultNotImplemented) code = SkipValue(stream_, type, 0);
      }
    }
    return code;
  }

  ResultCode ReadColourStop() {
    CTNGradientPoint stop;
    // Items may be absent from the descriptor, so the stop needs its starting values before the
    // reading; whatever the file leaves out keeps them.
    InitColourStop(stop);
    const ResultCode code = ReadStopItems(stop, PsdKey("Clrt"), [&](uint32_t key, uint32_t type) -> ResultCode {
      if (key == PsdKey("Type")) {
        if (type != PsdKey("enum")) return kResultInvalidFile;
        uint32_t value = 0;
        const ResultCode read = ReadEnum(stream_, value);
        // A value that is neither of the two named ones makes a background stop. That includes the
        // 0 left by a failed read, but then the error is returned and the stop is dropped.
        stop.kind = value == PsdKey("UsrS") ? kStopOwnColour : value == PsdKey("FrgC") ? kStopForeground
                                                                                      : kStopBackground;
        return read;
      }
      if (key == PsdKey("Clr ")) return type == PsdKey("Objc") ? ReadColour(stop) : kResultInvalidFile;
      return kResultNotImplemented;
    });
    if (code != kResultSuccess) return code;
    CTNGradient* gradient = Filled();
    // The stop is inserted by its location, so the file's stops need not be sorted. In the items
    // of a dropped noise gradient it is parsed and discarded.
    return gradient != nullptr ? gradient->InsertColourStop(stop) : kResultSuccess;
  }

  // The colour object after its type: name, class, components.
  ResultCode ReadColour(CTNGradientPoint& stop) {
    // The caller has already read the 'Objc' type, so this starts at the name and does not use
    // ReadDescriptorHeader, which would expect the type first.
    vCString name;
    uint32_t colour_class = 0;
    uint32_t count = 0;
    ResultCode code = vCPsdIO::ReadUnicodeString(stream_, name, kMostTextUnits);
    if (code == kResultSuccess) code = ReadKey(stream_, colour_class);
    if (code == kResultSuccess) code = stream_.ReadUInt32BE(count);
    if (code != kResultSuccess) return code;
    if (count > kMostItems) return kResultInvalidFile;
    // Slots 1 and 2 hold the third and second component: green is in c[2] and blue in c[1], and
    // the conversions below are called in the order 0, 2, 1. The table and those calls must change
    // together. A component the file omits counts as 0.
    float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t key = 0;
      uint32_t type = 0;
      code = ReadKey(stream_, key);
      if (code == kResultSuccess) code = ReadType(stream_, type);
      if (code != kResultSuccess) return code;
      if (key == PsdKey("Bk  ") || key == PsdKey("Nm  ")) {
        if (type != PsdKey("TEXT")) return kResultInvalidFile;
        code = vCPsdIO::ReadUnicodeString(stream_, name, kMostTextUnits);
        if (code != kResultSuccess) return code;
        continue;
      }
      double value = 0.0;
      if (key == PsdKey("H   ")) {
        if (type != PsdKey("UntF")) return kResultInvalidFile;
        uint32_t unit = 0;
        code = ReadUnitDouble(stream_, unit, value);
        if (code != kResultSuccess) return code;
        // The hue ends as a part of the full circle: 180 in "#Ang" and 50 in "#Prc" both give 0.5.
        // A number in another unit is taken as it stands.
        c[0] = static_cast<float>(unit == PsdKey("#Ang") ? value / 360.0 : unit == PsdKey("#Prc") ? value / 100.0 : value);
        continue;
      }
      if (type != PsdKey("doub")) return kResultInvalidFile;
      struct Component {
        uint32_t key;
        int32_t index;
        double divisor;
      };
      // One table serves the colour classes because their keys do not overlap. The divisor brings
      // most components to 0..1; the Lab numbers keep their scale until the class is handled
      // below.
      static constexpr Component kComponents[] = {
          {PsdKey("Rd  "), 0, 255.0}, {PsdKey("Grn "), 2, 255.0}, {PsdKey("Bl  "), 1, 255.0},
          {PsdKey("Strt"), 2, 100.0}, {PsdKey("Brgh"), 1, 100.0}, {PsdKey("Cyn "), 0, 100.0},
          {PsdKey("Mgnt"), 2, 100.0}, {PsdKey("Ylw "), 1, 100.0}, {PsdKey("Blck"), 3, 100.0},
          {PsdKey("Lmnc"), 0, 1.0},   {PsdKey("A   "), 2, 1.0},   {PsdKey("B   "), 1, 1.0},
          {PsdKey("Gry "), 0, 1.0},
      };
      const Component* known = nullptr;
      for (const Component& each : kComponents) {
        if (each.key == key) known = &each;
      }
      // Stricter than the gradient and stop items, where an unknown key is skipped: here it ends
      // the import as invalid.
      if (known == nullptr) return kResultInvalidFile;
      code = stream_.ReadDoubleBE(value);
      if (code != kResultSuccess) return code;
      c[known->index] = static_cast<float>(value / known->divisor);
    }
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    // The conversion waits until the loop is over, because the components can come in different
    // orders and a conversion needs them together.
    switch (colour_class) {
      case PsdKey("CMYC"):
        CMYKToRGB(c[0], c[2], c[1], c[3], &red, &green, &blue);
        break;
      case PsdKey("HSBC"):
        HSVToRGB(c[0], c[2], c[1], &red, &green, &blue);
        break;
      case PsdKey("LbCl"):
        // The descriptor keeps L* 0..100 and a*, b* about -128..127; the
        // conversion takes L* / 100, a* / 500 and b* / 200.
        LabToRGB(c[0] / 100.0f, c[2] / 500.0f, c[1] / 200.0f, &red, &green, &blue);
        break;
      case PsdKey("Grsc"):
        red = green = blue = c[0];
        break;
      // Classes not named above are treated as RGB, in the slot order of the table.
      default:
        red = c[0];
        green = c[2];
        blue = c[1];
        break;
    }
    SetStopColour(stop, red, green, blue);
    return kResultSuccess;
  }

  ResultCode ReadOpacityStop() {
    CTNAlphaPoint stop;
    InitOpacityStop(stop);
    const ResultCode code = ReadStopItems(stop, PsdKey("TrnS"), [&](uint32_t key, uint32_t type) -> ResultCode {
      // Answered before anything is read, which lets ReadStopItems skip the value.
      if (key != PsdKey("Opct")) return kResultNotImplemented;
      if (type != PsdKey("UntF")) return kResultInvalidFile;
      uint32_t unit = 0;
      double value = 0.0;
      const ResultCode read = ReadUnitDouble(stream_, unit, value);
      // 50 in "#Prc" becomes 0.5. With another unit the number counts as a fraction already, so 50
      // would be limited to 1.
      if (unit == PsdKey("#Prc")) value /= 100.0;
      stop.opacity = Unit(static_cast<float>(value));
      return read;
    });
    if (code != kResultSuccess) return code;
    CTNGradient* gradient = Filled();
    return gradient != nullptr ? gradient->InsertOpacityStop(stop) : kResultSuccess;
  }

  vCStream& stream_;
  vCArray<CTNGradient>& gradients_;
  int32_t filling_ = -1;  // the gradient being filled; -1 after a noise gradient's form
  bool ended_ = false;    // a list too long ended the import, keeping what was read
};

// ---- version 3 ----

ResultCode ReadColourStop3(vCStream& stream, CTNGradientPoint& stop) {
  int32_t location = 0;
  int32_t midpoint = 0;
  uint16_t model = 0;
  uint16_t k[4] = {0, 0, 0, 0};
  uint16_t type = 0;
  ResultCode code = stream.ReadInt32BE(location);
  if (code == kResultSuccess) code = stream.ReadInt32BE(midpoint);
  if (code == kResultSuccess) code = stream.ReadUInt16BE(model);
  // After a failed read the rest of the loop does nothing, so the first error code survives to the
  // check below.
  for (uint16_t& each : k) {
    if (code == kResultSuccess) code = stream.ReadUInt16BE(each);
  }
  if (code == kResultSuccess) code = stream.ReadUInt16BE(type);
  if (code != kResultSuccess) return code;
  // The stop is filled only after all fields have been read, so a failed read leaves it untouched.
  // Locations are signed in this version, and a negative one ends at 0.
  stop.location = Unit(static_cast<float>(location) / 4096.0f);
  stop.midpoint = Unit(static_cast<float>(midpoint) / 100.0f);
  const auto part = [&k](int32_t i) { return static_cast<float>(k[i]) / 65535.0f; };
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  switch (model) {
    case 1:
      HSVToRGB(part(0), part(1), part(2), &red, &green, &blue);
      break;
    case 2:
      // The file's ink values run backwards: 65535 passes 0 to the conversion and 0 passes full
      // ink.
      CMYKToRGB(1.0f - part(0), 1.0f - part(1), 1.0f - part(2), 1.0f - part(3), &red, &green, &blue);
      break;
    case 7:
      LabToRGB(part(0), part(1), part(2), &red, &green, &blue);
      break;
    case 8:
      // Grey has a scale of its own, not the 65535 of part: 2048 gives 0.5 in the three channels.
      red = green = blue = static_cast<float>(k[0]) / 4096.0f;
      break;
    default:
      red = part(0);
      green = part(1);
      blue = part(2);
      break;
  }
  stop.kind = type == 0 ? kStopOwnColour : type == 1 ? kStopForeground : kStopBackground;
  SetStopColour(stop, red, green, blue);
  return kResultSuccess;
}

ResultCode ReadVersion3(vCStream& stream, vCArray<CTNGradient>& gradients) {
  uint16_t count = 0;
  ResultCode code = stream.ReadUInt16BE(count);
  if (code != kResultSuccess) return code;
  if (count == 0) return kResultSuccess;
  // Clearing waits until the count is known not to be 0, so a file without gradients leaves the
  // caller's list alone.
  ClearGradientList(gradients);
  for (uint16_t g = 0; g < count; ++g) {
    // The list grows by one at a time and not to the count in the file, so a short file with a
    // large count reserves no more than it reaches.
    if (gradients.SetCount(gradients.count + 1) != kResultSuccess) return kResultOutOfMemory;
    const int32_t index = gradients.count - 1;
    uint8_t length = 0;
    code = stream.ReadUInt8(length);
    if (code != kResultSuccess) return code;
    if (length > 0) {
      // The length is one byte, at most 255, so it fits. No terminator is added; the length goes
      // to AssignNarrow with the bytes.
      char name[256];
      code = stream.ReadRaw(name, length);
      if (code != kResultSuccess) return code;
      vCString text;
      if (text.AssignNarrow(name, length) != kResultSuccess) return kResultOutOfMemory;
      gradients.data[index].SetName(text);
    }
    uint16_t stops = 0;
    code = stream.ReadUInt16BE(stops);
    for (uint16_t i = 0; i < stops && code == kResultSuccess; ++i) {
      CTNGradientPoint stop;
      InitColourStop(stop);
      code = ReadColourStop3(stream, stop);
      if (code == kResultSuccess) code = gradients.data[index].InsertColourStop(stop);
    }
    // stops is used again for the opacity count. If an earlier read failed it still holds the old
    // count, but the loop below tests code first and does not run.
    if (code == kResultSuccess) code = stream.ReadUInt16BE(stops);
    for (uint16_t i = 0; i < stops && code == kResultSuccess; ++i) {
      CTNAlphaPoint stop;
      InitOpacityStop(stop);
      int32_t location = 0;
      int32_t midpoint = 0;
      uint16_t opacity = 0;
      code = stream.ReadInt32BE(location);
      if (code == kResultSuccess) code = stream.ReadInt32BE(midpoint);
      if (code == kResultSuccess) code = stream.ReadUInt16BE(opacity);
      // Leaves the stop loop only; the check after it returns the code to the caller.
      if (code != kResultSuccess) break;
      stop.location = Unit(static_cast<float>(location) / 4096.0f);
      stop.midpoint = Unit(static_cast<float>(midpoint) / 100.0f);
      stop.opacity = Unit(static_cast<float>(opacity) / 255.0f);
      code = gradients.data[index].InsertOpacityStop(stop);
    }
    // These bytes have to be present after the last gradient too, otherwise the import reports an
    // error although the gradients are already in the list.
    if (code == kResultSuccess) code = Skip(stream, 6);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

}  // namespace

// Reads from the stream's current position. Until the signature and version are accepted the list
// is not touched; after that an error can come with a list that is partly filled.
ResultCode ImportPhotoshopGradients(vCStream* stream, vCArray<CTNGradient>& gradients) {
  if (stream == nullptr) return kResultBadParameter;
  uint32_t signature = 0;
  ResultCode code = stream->ReadUInt32BE(signature);
  if (code != kResultSuccess) return code;
  if (signature != kSignature) return kResultInvalidFile;
  uint16_t version = 0;
  code = stream->ReadUInt16BE(version);
  if (code != kResultSuccess) return code;
  if (version == 3) return ReadVersion3(*stream, gradients);
  // The temporary importer lives until Read returns, which is as long as its references are used.
  if (version == 5) return CDescriptorImport(*stream, gradients).Read();
  return kResultInvalidFile;
}

#pragma once
// The generator line of the painting files this program writes. Readers
// elsewhere decide by it how to read the file, so it is a constant: a
// translated or missing text would make saved files unreadable.
inline constexpr const char* kPaintingGenerator = "Tintora 2";

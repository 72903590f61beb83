#pragma once
// The compositing row loops are built three times, for plain x86-64, AVX2 and
// AVX-512 (with the byte-permute, word and dot-product extensions of Ice Lake
// and Zen 4), and run the best form the processor has. Every form gives the
// same words; tests switch between them to check each against the pixel
// functions. The shiny widget, the canvas's view, its rendering and the cell
// moves choose their rows the same way; kRowReference makes them take the
// pixel-by-pixel forms that their fast rows are checked against (the
// compositing loops run plainly then).
#include <cstdint>

// What an AVX-512 form is compiled for; DetectBest asks the processor for the
// same set, so the word and byte instructions of a form never run where they
// are missing.
#define TINTORA_AVX512_TARGET "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vnni"

enum RowTarget : int32_t {
  kRowReference = -1,
  kRowPlain = 0,
  kRowAvx2 = 1,
  kRowAvx512 = 2,
};

RowTarget CurrentRowTarget();
// Makes the loops use that form; false (and no change) when the processor lacks it.
bool SetRowTarget(RowTarget target);
// The best form the processor runs.
RowTarget BestRowTarget();
// Whether the processor has fused multiply-adds, which some AVX2 forms take
// too (those that lack them there run the pixel forms).
bool RowsHaveFma();

// Defines Name three times over, each form compiled for its target, and Name
// itself choosing among them. The body comes last so that it may hold commas.
#define TINTORA_ROW_FORMS(Name, Params, Args, ...)                                          \
  namespace {                                                                               \
  void Name##Plain Params __VA_ARGS__                                                       \
  __attribute__((target("avx2"))) void Name##Avx2 Params __VA_ARGS__                        \
  __attribute__((target(TINTORA_AVX512_TARGET))) void Name##Avx512 Params __VA_ARGS__       \
  }                                                                                         \
  void Name Params {                                                                        \
    switch (CurrentRowTarget()) {                                                           \
      case kRowAvx512: Name##Avx512 Args; return;                                           \
      case kRowAvx2: Name##Avx2 Args; return;                                               \
      default: Name##Plain Args; return;                                                    \
    }                                                                                       \
  }

// Rich text to and from about 1 MB of RTF: the writer, the reader, and the
// reader on text a word processor escaped byte by byte in a double-byte code page.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/core/mem_file.h"
#include "framework/text/rich_text.h"
#include "framework/text/rtf_parser.h"

namespace {

// 1,048,576 bytes, the length the escaped text is built up to; BuildModel stops by its own count
// of characters.
constexpr int64_t kTargetBytes = 1 << 20;

// A model whose RTF runs to about 1 MB: styled words, colours, sizes, two
// fonts, paragraphs of changing alignment, and Latin, accented, Greek and
// Chinese text.
void BuildModel(CRichText& model) {
  model.Clear();
  CRichText::CFontProp font;
  font.faceName = u"Arial";
  model.AppendFontProp(font);
  // The runs below choose a font by this id: props.font is 1 on runs 3, 9, 15 and so on, otherwise
  // 0.
  font.id = 1;
  font.faceName = u"Noto Sans CJK SC";
  model.AppendFontProp(font);
  const char16_t* const words[] = {u"painting ", u"caf\u00e9 ", u"\u03b6\u03c9\u03b3\u03c1\u03b1\u03c6\u03b9\u03ba\u03ae ",
                                   u"\u6cb9\u753b ", u"{brush} ", u"layers, "};
  const uint32_t colours[] = {0xFF000000, 0xFFC02020, 0xFF2040C0};
  std::u16string text;
  int32_t run = 0;
  while (text.size() < 375000) {
    CRichText::CCharProp props;
    props.start = static_cast<int32_t>(text.size());
    // The remainders differ so that the styles mix: run 7 is bold, italic and red at size 12, and
    // the whole pattern repeats after 60 runs.
    props.bold = run % 3 == 1;
    props.italic = run % 5 == 2;
    props.colour = colours[run % 3];
    props.size = run % 4 == 0 ? 16.0f : 12.0f;
    props.font = run % 6 == 3 ? 1 : 0;
    model.ApplyCharProps(props, false);
    if (run % 12 == 0) {
      CRichText::CParaProp para;
      para.start = static_cast<int32_t>(text.size());
      para.alignment = (run / 12) % 3;
      model.ApplyParaProps(para, false);
      if (run > 0) text += u'\n';
    }
    // Each run holds all six words, starting one further on: 43 units a run, so about 8,700 runs.
    // The braces in one word are RTF's own group marks, which the writer has to escape.
    for (int w = 0; w < 6; ++w) text += words[(run + w) % 6];
    ++run;
  }
  model.AppendText(vCString(text.c_str()));
}

void BM_RtfWrite1MB(benchmark::State& state) {
  CRichText model;
  BuildModel(model);
  int64_t bytes = 0;
  for (auto _ : state) {
    // A new stream each pass, so the time includes growing it from empty.
    vCMemFile stream;
    CRTFParser writer;
    writer.Write(stream, model, 0, 0xFFFFFF);
    bytes = stream.GetLength();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["rtf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RtfWrite1MB)->Unit(benchmark::kMillisecond);

void ReadBench(benchmark::State& state, vCMemFile& stream) {
  stream.SetTextMode(1);
  for (auto _ : state) {
    // The stream stands at its end after being filled and after each read. The model is new each
    // pass, so text doesn't pile up.
    stream.Rewind();
    CRichText model;
    CRTFParser reader;
    reader.Read(stream, model, 0, -1);
    benchmark::DoNotOptimize(model.text.GetLength());
  }
  state.SetBytesProcessed(state.iterations() * stream.GetLength());
  state.counters["rtf_bytes"] = static_cast<double>(stream.GetLength());
}

void BM_RtfRead1MB(benchmark::State& state) {
  CRichText model;
  BuildModel(model);
  vCMemFile stream;
  CRTFParser writer;
  writer.Write(stream, model, 0, 0xFFFFFF);
  ReadBench(state, stream);
}
BENCHMARK(BM_RtfRead1MB)->Unit(benchmark::kMillisecond);

void BM_RtfReadShiftJisEscapes1MB(benchmark::State& state) {
  std::string rtf = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fnil\\fcharset128 MS Mincho;}}\\f0 ";
  while (static_cast<int64_t>(rtf.size()) < kTargetBytes) {
    rtf += "\\'93\\'fa\\'96\\'7b\\'8c\\'ea text \\u8364\\'80\\par\r\n";  // Japanese, ASCII, a Unicode escape
  }
  rtf += "}";
  vCMemFile stream;
  stream.WriteRaw(rtf.data(), static_cast<int32_t>(rtf.size()));
  ReadBench(state, stream);
}
BENCHMARK(BM_RtfReadShiftJisEscapes1MB)->Unit(benchmark::kMillisecond);

}  // namespace

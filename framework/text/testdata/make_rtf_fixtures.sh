#!/bin/sh
# Makes the RTF fixtures that other programs write and read. The tests only read
# what this script leaves here; they never need pandoc, LibreOffice or unrtf.
#
#   framework/text/testdata/make_rtf_fixtures.sh BUILD_DIR
#
# BUILD_DIR is a test build (build/test): its fw_text_tests program writes our
# own sample, which the outside readers then read back.
#
# Made with pandoc 2.17.1.1, LibreOffice 7.4.7 (libreoffice-writer-nogui),
# AbiWord 3.0.5 and unrtf 0.21.10 on Debian 12. Our sample reads back whole in
# LibreOffice; pandoc 2.17 drops the character right after a "\uN?" escape
# (pandoc issue 8264) and unrtf 0.21 what follows one up to the next space or
# control word, and their readings committed here show those losses.
#
# The features documents (features.fodt for LibreOffice and, through the ODT
# LibreOffice makes of it, AbiWord; features.md for pandoc) hold what word
# processors write beyond plain styled text: line and page breaks, a table, a
# footnote, a hyperlink, typographic quotes and hyphens, other scripts. Each
# program's RTF is committed with the plain text LibreOffice reads from it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: make_rtf_fixtures.sh BUILD_DIR}" && pwd)
cd "$here"

# Other programs' RTF, read by the tests.
pandoc -s -f markdown -t rtf pandoc_sample.md -o pandoc_sample.rtf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
HOME="$work" soffice --headless --convert-to "rtf:Rich Text Format" --outdir "$work" libreoffice_sample.html >/dev/null 2>&1
cp "$work/libreoffice_sample.rtf" libreoffice_sample.rtf

# The features documents as each program writes them, and LibreOffice's reading.
pandoc -s -f markdown -t rtf features.md -o pandoc_features.rtf
HOME="$work" soffice --headless --convert-to "rtf:Rich Text Format" --outdir "$work" features.fodt >/dev/null 2>&1
cp "$work/features.rtf" libreoffice_features.rtf
HOME="$work" soffice --headless --convert-to odt --outdir "$work" features.fodt >/dev/null 2>&1
abiword --to=rtf -o abiword_features.rtf "$work/features.odt" 2>/dev/null
for program in pandoc libreoffice abiword; do
  cp "${program}_features.rtf" "$work/${program}_features.rtf"
  HOME="$work" soffice --headless --convert-to "txt:Text (encoded):UTF8" --outdir "$work" \
    "$work/${program}_features.rtf" >/dev/null 2>&1
  cp "$work/${program}_features.txt" "${program}_features.libreoffice.txt"
done

# Our writer's output and what outside readers make of it.
TINTORA_RTF_SAMPLE_OUT="$here/tintora_sample.rtf" \
  "$build/framework/text/fw_text_tests" --gtest_filter='RtfFixtures.OurSampleIsTheCommittedOne' >/dev/null || true
pandoc -f rtf -t plain --wrap=none tintora_sample.rtf -o tintora_sample.pandoc.txt
unrtf --html tintora_sample.rtf 2>/dev/null | grep -v 'Translation from RTF performed by UnRTF' > tintora_sample.unrtf.html
HOME="$work" soffice --headless --convert-to "txt:Text (encoded):UTF8" --outdir "$work" tintora_sample.rtf >/dev/null 2>&1
cp "$work/tintora_sample.txt" tintora_sample.libreoffice.txt

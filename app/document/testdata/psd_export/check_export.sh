#!/bin/sh
# The test PsdExportReadByPsdTools: the sample painting written by our PSD
# export (the program given), on its paper and unlit, and without paper and
# lit, read back by psd-tools (python3-psd-tools); and with a text layer on
# top, which psd-tools reads as a type layer with its text.
set -eu
writer=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" "$work/sample.psd"
"$writer" "$work/paper_off.psd" --paper-off
"$writer" "$work/text.psd" --text
# Debian's python, where python3-psd-tools installs. Not exec'd: the shell
# stays to run its trap, which removes the work folder.
/usr/bin/python3 "$here/check_export.py" "$work/sample.psd"
/usr/bin/python3 "$here/check_export.py" "$work/paper_off.psd" --paper-off
/usr/bin/python3 "$here/check_text_export.py" "$work/text.psd"

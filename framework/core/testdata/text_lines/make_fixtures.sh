#!/bin/sh
# Regenerates the text-line fixtures with printf and iconv, independently of the
# program's own writers. Each file holds the lines "Grüße €5", "second", an
# empty line and "last" (no line end after it).
set -e
cd "$(dirname "$0")"
lines() { printf "Grüße €5${1}second${1}${1}last"; }
for eol in crlf lf cr lfcr; do
  case $eol in crlf) e='\r\n' ;; lf) e='\n' ;; cr) e='\r' ;; lfcr) e='\n\r' ;; esac
  lines "$e" | iconv -f UTF-8 -t UTF-16LE > utf16le_$eol.txt
done
# Byte orders, with CR LF: a mark in front (FF FE or FE FF) or none.
lines '\r\n' | iconv -f UTF-8 -t UTF-16BE > utf16be_crlf.txt
{ printf '\377\376'; lines '\r\n' | iconv -f UTF-8 -t UTF-16LE; } > utf16le_bom_crlf.txt
{ printf '\376\377'; lines '\r\n' | iconv -f UTF-8 -t UTF-16BE; } > utf16be_bom_crlf.txt
# A 5,000-character line in the other byte order, longer than any read piece.
{ printf '\376\377'; { head -c 5000 /dev/zero | tr '\0' 'x'; printf '\r\nend'; } | iconv -f UTF-8 -t UTF-16BE; } > utf16be_bom_long.txt
# 8-bit text in the ANSI code page.
lines '\r\n' | iconv -f UTF-8 -t WINDOWS-1252 > cp1252_crlf.txt

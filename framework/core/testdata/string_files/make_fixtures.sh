#!/bin/sh
# Regenerates the string-file fixture with printf and iconv, independently of
# the program's own code. sample.vsf holds four records, one for each line end
# the loader accepts, then 8 bytes, too few for another record:
#   id          value       name                    text            line end
#   100         7           TN3_StringFileLanguage  English         CR LF
#   101         0           MenuFile                File|Open|Save  LF
#   102         0           Blank                   (empty)         LF CR
#   0x80000001  0xFFFFFFFF  Grüße                   €5|x            CR
set -e
cd "$(dirname "$0")"
u16() { printf "$1" | iconv -f UTF-8 -t UTF-16LE; }
{
  printf '\144\000\000\000\007\000\000\000'; u16 'TN3_StringFileLanguage\r\n'; u16 'English\r\n'
  printf '\145\000\000\000\000\000\000\000'; u16 'MenuFile\n'; u16 'File|Open|Save\n'
  printf '\146\000\000\000\000\000\000\000'; u16 'Blank\n\r'; u16 '\n\r'
  printf '\001\000\000\200\377\377\377\377'; u16 'Grüße\r'; u16 '€5|x\r'
  printf '\147\000\000\000\000\000\000\000'
} > sample.vsf

#!/bin/sh
# Opens the sample painting of our PSD export, written once as it is and once
# with an odd layer-information length (psd_export_sample --odd), in GIMP,
# Krita and ImageMagick and prints the layers each of them sees: name, blend
# mode, opacity and visibility. The tests never run this; it needs GIMP,
# Krita, ImageMagick and Xvfb:
#   apt-get install -y gimp krita imagemagick xvfb
#
#   check_with_programs.sh build/test/app/document/psd_export_sample
set -eu
writer=$1
root=$(cd "$(dirname "$0")/../../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" "$work/even.psd"
"$writer" "$work/odd.psd" --odd
cat > "$work/gimp.scm" <<'EOF'
(define (dump-layers port ids depth)
  (for-each (lambda (id)
      (display depth port) (display "\t" port)
      (display (car (gimp-item-get-name id)) port) (display "\tmode " port)
      (display (car (gimp-layer-get-mode id)) port) (display "\topacity " port)
      (display (car (gimp-layer-get-opacity id)) port) (display "\tvisible " port)
      (display (car (gimp-item-get-visible id)) port) (newline port)
      (if (= (car (gimp-item-is-group id)) 1)
          (dump-layers port (vector->list (cadr (gimp-item-get-children id))) (+ depth 1))))
    ids))
(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE "@IN@" "@IN@")))
       (port (open-output-file "@OUT@")))
  (dump-layers port (vector->list (cadr (gimp-image-get-layers img))) 0)
  (close-output-port port))
EOF
for name in even odd; do
  psd="$work/$name.psd"
  echo "==== $name: layer information of $(/usr/bin/python3 -c "
import struct, sys
d = open(sys.argv[1], 'rb').read()
s = 34 + struct.unpack('>I', d[30:34])[0]
print(struct.unpack('>I', d[s + 4:s + 8])[0])" "$psd") bytes"
  echo "-- GIMP (top first)"
  sed "s|@IN@|$psd|g; s|@OUT@|$work/$name.gimp.txt|g" "$work/gimp.scm" > "$work/gimp_$name.scm"
  HOME="$work" gimp -i -d -f -b "$(cat "$work/gimp_$name.scm")" -b '(gimp-quit 0)' > /dev/null 2>&1 || true
  cat "$work/$name.gimp.txt" 2>/dev/null || echo "GIMP did not open it"
  echo "-- Krita (its OpenRaster stack, top first)"
  HOME="$work" "$root/tools/with_xvfb.sh" krita "$psd" --export --export-filename "$work/$name.ora" > /dev/null 2>&1 || true
  /usr/bin/python3 -c "
import sys, zipfile
print(zipfile.ZipFile(sys.argv[1]).read('stack.xml').decode())" "$work/$name.ora" 2>/dev/null || echo "Krita did not open it"
  echo "-- ImageMagick (merged image first, then bottom up)"
  /usr/bin/identify -format '%s %l %wx%h %[compose] %[psd:layer.opacity]\n' "$psd" 2>/dev/null || echo "ImageMagick did not open it"
done

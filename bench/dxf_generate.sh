#!/usr/bin/env bash
# Writes a large ASCII DXF drawing (an ENTITIES section only) to standard output, the same bytes
# on every run (awk's srand with a fixed seed). For dxf_bench.sh and dxf_renderers_bench.sh.
#
#   bash bench/dxf_generate.sh lines N     N LINEs with short integer coordinates in 0..1000
#                                          (about 39 bytes each)
#   bash bench/dxf_generate.sh third N     N LINEs of random direction over 0..1000, each up to a
#                                          third of the sheet long
#   bash bench/dxf_generate.sh mixed N     N entities in groups of five: a line, a circle, an arc,
#                                          a bulged closed polyline and a text (N / 5 groups)
#   bash bench/dxf_generate.sh sketch N    N entities of kinds every DXF reader takes: nine in
#                                          ten LINEs of random length and direction, the rest
#                                          ARCs and TEXTs, over 0..1000
set -euo pipefail
kind=${1:?usage: dxf_generate.sh lines|third|mixed|sketch N}
count=${2:?usage: dxf_generate.sh lines|third|mixed|sketch N}
case "$kind" in
  lines)
    awk -v n="$count" 'BEGIN {
      srand(1); print "0\nSECTION\n2\nENTITIES"
      for (i = 0; i < n; i++)
        printf "0\nLINE\n8\n0\n10\n%d\n20\n%d\n11\n%d\n21\n%d\n", rand() * 1000, rand() * 1000,
          rand() * 1000, rand() * 1000
      print "0\nENDSEC\n0\nEOF" }'
    ;;
  third)
    awk -v n="$count" 'BEGIN {
      srand(4); print "0\nSECTION\n2\nENTITIES"
      for (i = 0; i < n; i++) {
        x = rand() * 1000; y = rand() * 1000; a = rand() * 6.283185307; r = rand() * 1000 / 3
        printf "0\nLINE\n8\n0\n10\n%.2f\n20\n%.2f\n11\n%.2f\n21\n%.2f\n", x, y,
          x + r * cos(a), y + r * sin(a)
      }
      print "0\nENDSEC\n0\nEOF" }'
    ;;
  mixed)
    awk -v n="$count" 'BEGIN {
      srand(2); print "0\nSECTION\n2\nENTITIES"
      for (i = 0; i < n / 5; i++) {
        x = rand() * 1000; y = rand() * 1000
        printf "0\nLINE\n8\nA\n62\n1\n10\n%.2f\n20\n%.2f\n11\n%.2f\n21\n%.2f\n", x, y, x + 5, y + 3
        printf "0\nCIRCLE\n8\nB\n10\n%.2f\n20\n%.2f\n40\n%.2f\n", x, y, 1 + rand() * 4
        printf "0\nARC\n8\nB\n62\n3\n10\n%.2f\n20\n%.2f\n40\n2\n50\n30\n51\n200\n", x, y
        printf "0\nLWPOLYLINE\n8\nC\n90\n3\n70\n1\n10\n%.2f\n20\n%.2f\n42\n0.4\n10\n%.2f\n20\n%.2f\n10\n%.2f\n20\n%.2f\n",
          x, y, x + 4, y, x + 4, y + 4
        printf "0\nTEXT\n8\nD\n10\n%.2f\n20\n%.2f\n40\n1\n1\nT%d\n", x, y, i
      }
      print "0\nENDSEC\n0\nEOF" }'
    ;;
  sketch)
    awk -v n="$count" 'BEGIN {
      srand(3); print "0\nSECTION\n2\nENTITIES"
      for (i = 0; i < n; i++) {
        x = rand() * 1000; y = rand() * 1000; k = i % 20
        if (k < 18)
          printf "0\nLINE\n8\n0\n10\n%.2f\n20\n%.2f\n11\n%.2f\n21\n%.2f\n", x, y,
            x + (rand() - 0.5) * 100, y + (rand() - 0.5) * 100
        else if (k == 18)
          printf "0\nARC\n8\nB\n62\n3\n10\n%.2f\n20\n%.2f\n40\n%.2f\n50\n%d\n51\n%d\n", x, y,
            1 + rand() * 20, rand() * 360, rand() * 360
        else
          printf "0\nTEXT\n8\nD\n10\n%.2f\n20\n%.2f\n40\n2\n1\nT%d\n", x, y, i
      }
      print "0\nENDSEC\n0\nEOF" }'
    ;;
  *) echo "usage: dxf_generate.sh lines|third|mixed|sketch N" >&2; exit 2 ;;
esac

#!/bin/sh
# An example contract-note print script: copy it into the program's folder. Dos Print starts it with the report
# file as its one argument once the file is written whole. The file already holds the printer's own codes (form
# feeds, condensed print), so it goes to the printer raw. Set PRINTER to the queue of the dot-matrix printer.
set -eu
file=${1:-report.txt}
exec lp ${PRINTER:+-d "$PRINTER"} -o raw -- "$file"

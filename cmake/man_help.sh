#!/bin/sh
# man_help.sh PROGRAM OPTION: what help2man reads of PROGRAM.  --version is
# passed through; --help is the program's own text laid out as help2man
# reads it: "Usage:" with "or:" before each further form, each form on one
# line, and the terms at the left margin (an option, an operand, a source
# kind, each followed by its description) indented with their continuation
# lines, so that each becomes one tagged paragraph of the man page.  The
# words themselves are unchanged.
program=$1
shift
if [ "$1" != --help ]; then
  exec "$program" "$@"
fi
"$program" --help | awk -v name="$(basename "$program")" '
  NR == 1 && /^usage: / { form = "Usage: " substr($0, 8); usage = 1; next }
  usage && /^$/ { usage = 0; print form; print; next }
  usage {
    line = $0
    sub(/^ +/, "", line)
    if (index(line, name " ") == 1 || line == name) {
      print form
      form = "  or:  " line
    } else form = form " " line
    next
  }
  /^$/ { term = 0; print; next }
  /^-/ || /^[^ ]+  +[^ ]/ || /^[A-Z][A-Z0-9-]*$/ { term = 1; print "  " $0; next }
  term && /^ / { print "  " $0; next }
  { term = 0; print }
'

#!/bin/sh
# usage: first-start-fails.sh MARKER PROGRAM
# Ends at once the first time (no MARKER yet), as a program that cannot be run for a moment does;
# runs PROGRAM every later time.
if [ ! -e "$1" ]; then
  : > "$1"
  exit 1
fi
exec "$2"

#!/bin/sh
# compress_samples.sh DIR NAME...: compresses each DIR/NAME to DIR/NAME_ with mscompress and expands
# that with msexpand to DIR/NAME.msexpand, the independent reference the tests compare with.
set -eu
dir=$1
shift
cd "$dir"
for name in "$@"; do
  rm -f "${name}_"
  mscompress "$name"
  msexpand < "${name}_" > "$name.msexpand"
done

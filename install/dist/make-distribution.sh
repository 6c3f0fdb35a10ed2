#!/usr/bin/env bash
# make-distribution.sh DIST MSCOMPRESS INSTALLER PRINTER TEXTS
# Builds the distribution folder DIST afresh, in a scratch folder first so that a failure never
# leaves a half-made distribution behind.
set -euo pipefail
dist=$1 mscompress=$2 installer=$3 printer=$4 texts=$5

scratch=$(mktemp -d "$(dirname "$dist")/.dist.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# mscompress writes NAME_ beside NAME; the distribution keeps the original name.
compress() {
  "$mscompress" "$scratch/$1"
  mv "$scratch/$1_" "$scratch/$1"
}

cp "$installer" "$scratch/install"
cp "$printer" "$scratch/Ledgra.exe"
compress Ledgra.exe
# The installed copy keeps the permission bits of this file, so it must be executable.
chmod 755 "$scratch/Ledgra.exe"
for text in License.txt File_id.diz Readme.txt Vendor.txt; do
  cp "$texts/$text" "$scratch/$text"
  chmod 644 "$scratch/$text"
done
compress Readme.txt
compress Vendor.txt

rm -rf "$dist"
mv "$scratch" "$dist"
chmod 755 "$dist"
trap - EXIT

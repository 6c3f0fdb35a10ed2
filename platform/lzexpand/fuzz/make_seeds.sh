#!/bin/sh
# make_seeds.sh DIR: a small seed corpus for the LZCopy fuzz target: mscompress'ed texts of a few
# sizes around the 4096-byte window, a truncated one, a wrong mode and plain files.
set -eu
dir=$1
mkdir -p "$dir"
cd "$dir"
rm -f ./*
printf 'plain text, not compressed\n' > plain.txt
printf 'SZDD' > short.bin
i=0
text=''
while [ $i -lt 300 ]; do
  text="${text}stave $i of the score sheet, five lines; "
  i=$((i + 1))
done
for n in 16 200 4095 4097 9000; do
  printf '%s' "$text" | head -c $n > "text$n"
  mscompress "text$n"
  rm "text$n"
done
head -c 100 text4097_ > truncated_
{ head -c 8 text200_; printf 'B'; tail -c +10 text200_; } > mode_b_

#!/usr/bin/env bash
# Runs progman_flood_bench by hand on a private session bus that activates the service built in
# BUILD_DIR, with a home, XDG directories and settings (GLib's keyfile backend) of its own:
#   bench/progman/run-flood-bench.sh [BUILD_DIR [ITEMS [FLOOD]]]   (build, 10000, 2000)
# The home is made under TMPDIR (default /tmp; set it to a disk-backed folder to time a real
# disk) and removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:-$root/build}")
home=$(mktemp -d "${TMPDIR:-/tmp}/progman-flood.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config
export GSETTINGS_BACKEND=keyfile LEDGRA_FLOOD_BENCH_HOME=1
dbus-run-session --config-file="$build/test-bus/session.conf" -- \
  "$build/bench/progman/progman_flood_bench" "${2:-10000}" "${3:-2000}"

#!/usr/bin/env bash
# Runs COMMAND among network peers of its own, in private network, mount and process
# namespaces (root only): a system D-Bus and avahi-daemon on the namespace's loopback, an IPP
# Everywhere printer (ippeveprinter "Ledgra Net Printer", keeping what it prints in
# DIR/printed) advertised over DNS-SD and added to nothing, and a private CUPS scheduler
# (private-cupsd.sh, in DIR/cupsd) with one more queue, ledgra-everywhere, made for that
# printer with the IPP Everywhere driver. Every process started here ends with the
# namespace, whatever COMMAND does.
#   network-peers.sh DIR PPD_DIR COMMAND [ARGS...]
# COMMAND's environment: CUPS_SERVER and LEDGRA_CUPSD_DIR (the scheduler), LEDGRA_PRINTED
# (the printer's documents), LEDGRA_NETWORK_PRINTER (its name as libcups lists it), and
# LEDGRA_GONE_PRINTER and LEDGRA_GONE_PRINTER_PID: a second such printer, for a test to stop.
# Exits with COMMAND's status, or 75 when COMMAND failed after the scheduler had aborted, or 77
# when not run as root.
set -euo pipefail

dir=${1:?usage: network-peers.sh DIR PPD_DIR COMMAND [ARGS...]}
ppd_dir=${2:?usage: network-peers.sh DIR PPD_DIR COMMAND [ARGS...]}
shift 2
here=$(dirname "$(realpath "$0")")

if [ -z "${LEDGRA_NETWORK_PEERS_INSIDE:-}" ]; then
  # 77: skipped, for ctest.
  [ "$(id -u)" -eq 0 ] || { echo "network-peers.sh: skipped: needs root (namespaces, system bus)" >&2; exit 77; }
  # --kill-child: the namespace's first process, and so every other, dies with unshare.
  LEDGRA_NETWORK_PEERS_INSIDE=1 exec unshare --net --mount --pid --fork --kill-child --mount-proc \
    --propagation private -- "$0" "$dir" "$ppd_dir" "$@"
fi

dir=$(realpath -m "$dir")
# The scheduler's folder of an earlier run cut short (DIR/cupsd links to it); its scheduler
# ended with that run's namespace.
if [ -L "$dir/cupsd" ]; then
  rm -rf "$(readlink "$dir/cupsd")"
fi
rm -rf "$dir"
mkdir -p "$dir/printed"

ip link set lo up
ip link set lo multicast on
# A system bus and avahi's run-time files of the namespace's own, over the system's.
mount -t tmpfs tmpfs /run/dbus 2>/dev/null || { mkdir -p /run/dbus && mount -t tmpfs tmpfs /run/dbus; }
mkdir -p /run/avahi-daemon
mount -t tmpfs tmpfs /run/avahi-daemon

cat >"$dir/system-bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
cat >"$dir/avahi-daemon.conf" <<'CONF'
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=0
[publish]
publish-workstation=no
CONF

dbus-daemon --config-file="$dir/system-bus.conf" --fork
for _ in $(seq 50); do [ -S /run/dbus/system_bus_socket ] && break; sleep 0.1; done
avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$dir/avahi-daemon.conf" -D
for _ in $(seq 50); do [ -S /run/avahi-daemon/socket ] && break; sleep 0.1; done

printer_port=8632
ippeveprinter -p "$printer_port" -s 6000 -f application/pdf -k -d "$dir/printed" "Ledgra Net Printer" \
  >"$dir/ippeveprinter.log" 2>&1 &
# A second one, for a test to stop (SIGSTOP): still advertised, it answers nothing.
ippeveprinter -p "$((printer_port + 1))" -s 6000 -f application/pdf -d "$dir/printed" "Ledgra Gone Printer" \
  >"$dir/gone-printer.log" 2>&1 &
gone_printer_pid=$!
"$here/private-cupsd.sh" start "$dir/cupsd" "$ppd_dir"
export CUPS_SERVER=$dir/cupsd/cups.sock
trap '"$here/private-cupsd.sh" stop "$dir/cupsd"' EXIT
for _ in $(seq 100); do
  ipptool -q "ipp://localhost:$printer_port/ipp/print" get-printer-attributes.test 2>/dev/null && break
  sleep 0.1
done
lpadmin -p ledgra-everywhere -v "ipp://localhost:$printer_port/ipp/print" -m everywhere -E
# libcups looks for printers on the network only for a moment: on a loaded machine the first
# announcements can take longer to resolve, so the command starts once they are seen.
for _ in $(seq 150); do
  lpstat -e 2>/dev/null | grep -qx Ledgra_Net_Printer && break
  sleep 0.2
done

export LEDGRA_CUPSD_DIR=$dir/cupsd LEDGRA_PRINTED=$dir/printed LEDGRA_NETWORK_PRINTER=Ledgra_Net_Printer \
  LEDGRA_GONE_PRINTER=Ledgra_Gone_Printer LEDGRA_GONE_PRINTER_PID=$gone_printer_pid
status=0
"$@" || status=$?
# Debian 12's scheduler now and then aborts ("free(): invalid pointer" on its standard error)
# when it deletes a temporary queue, a minute after its last use: a fault of the scheduler's,
# not of COMMAND's, told apart by the exit status 75.
if [ "$status" -ne 0 ] && grep -qF 'free(): invalid pointer' "$dir/cupsd/log/cupsd.out"; then
  echo "network-peers.sh: the scheduler aborted (free(): invalid pointer)" >&2
  exit 75
fi
exit "$status"

#!/usr/bin/env bash
# Starts or stops a private CUPS scheduler for the print tests: its own configuration, spool and
# logs, listening only on DIR/cups.sock (point clients at it with CUPS_SERVER), with job
# documents kept after printing so that tests can read each job's page back.
#   private-cupsd.sh start DIR PPD_DIR [TIMEOUT]   |   private-cupsd.sh stop DIR
# TIMEOUT: seconds the scheduler waits for a silent client before dropping it (its own
# default, 900, when not given).
# DIR is a symbolic link to a folder of its own under /tmp: run as root, the scheduler's filters
# and backends run as the user lp, who must reach the spool and the PPDs, and a checkout may
# well lie below a folder that only its owner may enter. Stopping removes that folder and leaves
# DIR a plain folder with the scheduler's last logs (DIR/log).
# Queues: ledgra-600 (600 dpi by default, US Letter, 1/4" margins, two-sided printing; the
# default destination; described as "Practice Room Laser" in "Room 12"),
# ledgra-odd (360x720 dpi by default, A4, 12 pt margins),
# ledgra-plain (no driver, so no resolution is known), ledgra-reject (refuses every job, "Out
# of paper"), ledgra-paused (as ledgra-600, stopped: it keeps the jobs it takes) and
# ledgra-many (500 papers, each of its own size, from a PPD made here);
# and the instances ledgra-600/fine, saved with Resolution=1200dpi, and ledgra-600/duplex,
# saved with sides=two-sided-long-edge and number-up=2, in DIR/client/lpoptions.
#
# A print server that asks for a login, when LEDGRA_CUPSD_LOGIN=USER:PASSWORD is set: the
# scheduler also listens on localhost over TCP (on a free port, written to DIR/port), and the
# queue ledgra-login asks for a login (Basic) for every operation, and so does the list of
# printers. The user exists only for the
# scheduler: it runs in a mount namespace of its own, where a copy of the passwd and shadow
# files with the user added, and a PAM service of pam_unix alone, lie over the system's
# (Debian's scheduler checks passwords through PAM only). Needs root. Client
# settings for it: DIR/client-tcp/client.conf names the server, DIR/client-tls/client.conf
# names it with Encryption Required (TLS, with the scheduler's self-signed certificate).
set -euo pipefail
# The scheduler and its administration tools (lpadmin, cupsreject, cupsdisable) lie in
# /usr/sbin, which is not on an ordinary user's PATH.
PATH=$PATH:/usr/sbin:/sbin

action=${1:?usage: private-cupsd.sh start|stop DIR [PPD_DIR]}
dir=${2:?usage: private-cupsd.sh start|stop DIR [PPD_DIR]}
# Absolute, but DIR itself is not resolved: it is the link.
dir=$(realpath -ms "$dir")

stop() {
  if [ -f "$dir/cupsd.pid" ]; then
    local pid
    pid=$(cat "$dir/cupsd.pid")
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/cupsd.pid"
  fi
  if [ -L "$dir" ]; then
    local real
    real=$(readlink "$dir")
    rm -f "$dir"
    mkdir -p "$dir"
    cp -r "$real/log" "$dir/log" 2>/dev/null || true
    rm -rf "$real"
  fi
}

case "$action" in
  stop)
    stop
    exit 0
    ;;
  start) ;;
  *) echo "private-cupsd.sh: unknown action $action" >&2; exit 2 ;;
esac

ppd_dir=${3:?usage: private-cupsd.sh start DIR PPD_DIR [TIMEOUT]}
timeout=${4:-900}
cupsd=$(command -v cupsd || true)
[ -n "$cupsd" ] || { echo "private-cupsd.sh: cupsd not found (Debian package cups)" >&2; exit 1; }

socket=$dir/cups.sock
# A Unix socket path must fit in sun_path (108 bytes with its terminating zero).
if [ ${#socket} -gt 100 ]; then
  echo "private-cupsd.sh: socket path too long: $socket" >&2
  exit 1
fi

stop   # a scheduler left over from an interrupted run
rm -rf "$dir"
mkdir -p "$(dirname "$dir")"
real=$(mktemp -d /tmp/ledgra-cupsd.XXXXXX)
chmod 0755 "$real"
ln -s "$real" "$dir"
# What the scheduler reads and writes it finds by the real folder's names.
mkdir -p "$dir"/{etc/ppd,etc/ssl,spool/tmp,cache,state,log}

# Filters run as an unprivileged user when the scheduler runs as root; otherwise as ourselves.
if [ "$(id -u)" -eq 0 ]; then
  run_user=lp
  run_group=lp
  chgrp -R lp "$dir/spool" "$dir/cache" "$dir/state"
  chmod 0770 "$dir/spool" "$dir/spool/tmp"
else
  run_user=$(id -un)
  run_group=$(id -gn)
fi

cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $real/etc
RequestRoot $real/spool
TempDir $real/spool/tmp
CacheDir $real/cache
StateDir $real/state
AccessLog $real/log/access_log
ErrorLog $real/log/error_log
PageLog $real/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice Yes
User $run_user
Group $run_group
SystemGroup root $(id -gn)
CONF

login=${LEDGRA_CUPSD_LOGIN:-}
listen_tcp=
auth_type=None
list_limit=
if [ -n "$login" ]; then
  # 77: skipped, for ctest.
  [ "$(id -u)" -eq 0 ] || { echo "private-cupsd.sh: skipped: a login needs root (a mount namespace)" >&2; exit 77; }
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  echo "$port" >"$dir/port"
  listen_tcp="Listen 127.0.0.1:$port"
  auth_type=Basic
  # The list of printers too, as on servers where everything needs a login.
  list_limit='  <Limit CUPS-Get-Printers>
    AuthType Basic
    Require valid-user
    Order deny,allow
    Allow all
  </Limit>'
  login_user=${login%%:*}
  login_password=${login#*:}
  cp /etc/passwd "$dir/etc/passwd"
  cp /etc/shadow "$dir/etc/shadow"
  chmod 0640 "$dir/etc/shadow"
  echo "$login_user:x:61000:61000:Ledgra test user:/nonexistent:/usr/sbin/nologin" >>"$dir/etc/passwd"
  echo "$login_user:$(openssl passwd -6 "$login_password"):19000:0:99999:7:::" >>"$dir/etc/shadow"
  # nodelay: a wrong password is answered at once.
  printf 'auth required pam_unix.so nodelay\naccount required pam_permit.so\nsession required pam_permit.so\n' \
    >"$dir/etc/pam.cups"
fi

cat >"$dir/etc/cupsd.conf" <<CONF
Listen $real/cups.sock
$listen_tcp
ServerAlias *
DefaultEncryption IfRequested
LogLevel warn
Timeout $timeout
Browsing No
WebInterface No
DefaultAuthType $auth_type
PreserveJobFiles Yes
PreserveJobHistory Yes
MaxJobs 5000
MaxJobsPerPrinter 0
MaxJobsPerUser 0
MaxHoldTime 0
JobRetryLimit 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
$list_limit
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
<Policy login>
  <Limit All>
    AuthType Basic
    Require valid-user
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF

if [ -n "$login" ]; then
  # /etc as the system has it, under a layer of the scheduler's own with the user files and the
  # PAM service. Over /etc itself, not over each file: a program that changes the system's user
  # files (useradd, userdel, passwd) renames a new file over the old one, and the kernel then
  # drops a mount made over the old file in every other namespace, the user with it. The layer
  # lives on a tmpfs, which overlayfs takes for an upper layer wherever /tmp lies. The mounts
  # end with the scheduler's namespace; exec keeps the pid the scheduler's.
  setsid unshare --mount --propagation private -- sh -c '
    layer=$1/etc-layer &&
    mkdir -p "$layer" && mount -t tmpfs -o mode=0755 tmpfs "$layer" &&
    mkdir -p "$layer/upper/pam.d" "$layer/work" &&
    cp -p "$1/etc/passwd" "$1/etc/shadow" "$layer/upper/" &&
    cp -p "$1/etc/pam.cups" "$layer/upper/pam.d/cups" &&
    mount -t overlay overlay -o "lowerdir=/etc,upperdir=$layer/upper,workdir=$layer/work" /etc &&
    exec "$2" -f -c "$1/etc/cupsd.conf" -s "$1/etc/cups-files.conf"' sh "$real" "$cupsd" \
    </dev/null >"$dir/log/cupsd.out" 2>&1 &
else
  setsid "$cupsd" -f -c "$real/etc/cupsd.conf" -s "$real/etc/cups-files.conf" \
    </dev/null >"$dir/log/cupsd.out" 2>&1 &
fi
echo $! >"$dir/cupsd.pid"
# Leave no scheduler behind when setting it up fails.
trap '[ $? -eq 0 ] || stop' EXIT

export CUPS_SERVER=$socket
for _ in $(seq 100); do
  [ -S "$socket" ] && lpstat -r >/dev/null 2>&1 && break
  sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
  echo "private-cupsd.sh: the scheduler did not come up; its logs:" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
  stop
  exit 1
fi

# A printer of 500 papers: widths from 144 pt in steps of 5 pt, lengths from 288 pt, every size
# its own, each printable 18 pt in from its edges. The scheduler names them by their sizes.
write_many_papers_ppd() {
  local i width length key option
  cat <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "LEDGRAM.PPD"
*Manufacturer: "Ledgra"
*Product: "(Ledgra Test Printer)"
*ModelName: "Ledgra Many Papers"
*ShortNickName: "Ledgra Many Papers"
*NickName: "Ledgra Test Printer of Many Papers"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 -"
*DefaultResolution: 300dpi
PPD
  for key in PageSize PageRegion; do
    printf '*OpenUI *%s: PickOne\n*OrderDependency: 10 AnySetup *%s\n*Default%s: P0\n' "$key" "$key" "$key"
    for i in $(seq 0 499); do
      width=$((144 + 5 * (i % 25)))
      length=$((288 + 5 * (i / 25)))
      printf '*%s P%d/Paper %d: "<</PageSize[%d %d]>>setpagedevice"\n' "$key" "$i" "$i" "$width" "$length"
    done
    printf '*CloseUI: *%s\n' "$key"
  done
  printf '*DefaultImageableArea: P0\n*DefaultPaperDimension: P0\n'
  for i in $(seq 0 499); do
    width=$((144 + 5 * (i % 25)))
    length=$((288 + 5 * (i / 25)))
    printf '*ImageableArea P%d/Paper %d: "18 18 %d %d"\n' "$i" "$i" $((width - 18)) $((length - 18))
    printf '*PaperDimension P%d/Paper %d: "%d %d"\n' "$i" "$i" "$width" "$length"
  done
}
write_many_papers_ppd >"$dir/ledgra-many.ppd"

lpadmin -p ledgra-600 -v file:///dev/null -P "$ppd_dir/ledgra-600dpi.ppd" -E \
  -D "Practice Room Laser" -L "Room 12"
lpadmin -p ledgra-odd -v file:///dev/null -P "$ppd_dir/ledgra-360x720dpi.ppd" -E
lpadmin -p ledgra-plain -v file:///dev/null -E
lpadmin -p ledgra-reject -v file:///dev/null -E
cupsreject -r "Out of paper" ledgra-reject
lpadmin -p ledgra-paused -v file:///dev/null -P "$ppd_dir/ledgra-600dpi.ppd" -E
cupsdisable ledgra-paused
lpadmin -p ledgra-many -v file:///dev/null -P "$dir/ledgra-many.ppd" -E
lpadmin -d ledgra-600
# Client settings of the tests (CUPS_SERVERROOT=DIR/client): instances of ledgra-600 with
# saved options.
mkdir -p "$dir/client"
cat >"$dir/client/lpoptions" <<OPTIONS
Dest ledgra-600/fine Resolution=1200dpi
Dest ledgra-600/duplex sides=two-sided-long-edge number-up=2
OPTIONS
if [ -n "$login" ]; then
  lpadmin -p ledgra-login -v file:///dev/null -P "$ppd_dir/ledgra-600dpi.ppd" -o printer-op-policy=login -E
  for kind in tcp tls; do
    mkdir -p "$dir/client-$kind"
    echo "ServerName localhost:$port" >"$dir/client-$kind/client.conf"
  done
  echo "Encryption Required" >>"$dir/client-tls/client.conf"
fi
echo "private-cupsd.sh: scheduler up on $socket"

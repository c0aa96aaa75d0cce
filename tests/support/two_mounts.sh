#!/usr/bin/env bash
# Two mounts of one served folder, standing for two machines of a school that mount the
# players' folder from the school's file server. Every server and client is private to WORK:
# its own configuration, keys, port, pid and state files; nothing of the machine's own set-up
# is used or changed.
#
#   two_mounts.sh start sshfs|smb WORK   serves WORK/served and mounts it twice; prints the two
#                                        folders (as seen through each mount), one a line
#   two_mounts.sh start sshfs WORK N     the same with N mounts (2 to 26: a, b, c, ...), as N
#                                        machines, all served by one sshd
#   two_mounts.sh stop WORK              unmounts them and stops the server
#   two_mounts.sh freeze WORK a|b        sshfs: stalls that one mount (its sshd processes
#                                        stopped), as a server that no longer answers; every
#                                        call on it blocks, nothing fails
#   two_mounts.sh thaw WORK a|b          lets a frozen mount go on
#   two_mounts.sh killserver WORK        sshfs: the server dies (the listening sshd and every
#                                        session killed outright); both clients lose it
#   two_mounts.sh restart WORK           sshfs: the server started again with the same
#                                        configuration if it is not running, and each mount
#                                        that is not there made again (a before b, as start)
#
# freeze and thaw take any mount's letter where there are more than two.
#
# Exits 77 with the reason on standard error where it cannot be done here (no FUSE, a client
# or server missing), so that a test using it reports itself skipped.
set -euo pipefail

skip() {
  echo "two_mounts: $*" >&2
  exit 77
}

freePort() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The mounts' letters, one a word: a and b unless start was asked for more.
mountsOf() {
  if [ -f "$1/run/mounts" ]; then cat "$1/run/mounts"; else echo a b; fi
}

# Waits until PATH is a mount point (the FUSE client answers), at most 10 s.
waitMounted() {
  for _ in $(seq 100); do
    mountpoint -q "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Waits until the file exists, at most 10 s.
waitFile() {
  for _ in $(seq 100); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

unmount() {
  if mountpoint -q "$1" 2>/dev/null; then
    fusermount3 -u "$1" 2>/dev/null || fusermount -u "$1" 2>/dev/null || umount -l "$1" 2>/dev/null || true
  fi
}

# The sshd process listening for connections, if it runs (a zombie does not).
listenerOf() {
  local work=$1
  local pid
  pid=$(head -n1 "$work/run/sshd.pid" 2>/dev/null | tr -dc 0-9)
  [ -n "$pid" ] || return 1
  local stat
  stat=$(ps -o stat= -p "$pid" 2>/dev/null) || return 1
  case "$stat" in Z*) return 1 ;; esac
  echo "$pid"
}

# A process and all its descendants, one a line.
treeOf() {
  local todo=("$1")
  while [ ${#todo[@]} -gt 0 ]; do
    local pid=${todo[0]}
    todo=("${todo[@]:1}")
    echo "$pid"
    local child
    for child in $(pgrep -P "$pid" 2>/dev/null); do todo+=("$child"); done
  done
}

# The sshd processes serving one mount: the session of its connection, a child of the
# listening sshd, and that session's descendants. The session is the one recorded when the
# mount was made (a mount made again connects after the other one, so the order of start says
# nothing then); for a mount made elsewhere, that order: a connected first, so its session is
# the earliest-started child, b's the next.
sessionOf() {
  local work=$1 m=$2
  local listener
  listener=$(listenerOf "$work") || return 1
  local session=""
  if [ -f "$work/run/session-$m" ]; then
    session=$(tr -dc 0-9 <"$work/run/session-$m")
    [ -n "$session" ] && [ "$(ps -o ppid= -p "$session" 2>/dev/null | tr -dc 0-9)" = "$listener" ] ||
      session=""
  fi
  if [ -z "$session" ]; then
    local rank
    rank=$(($(printf '%d' "'$m") - 96))
    session=$(ps --ppid "$listener" -o pid= --sort=start_time,pid | sed -n "${rank}p" | tr -dc 0-9)
  fi
  [ -n "$session" ] || return 1
  treeOf "$session"
}

# The processes are recorded as they are stopped, so that thawing lets go of exactly those even
# after the order of the sessions changed (a mount made again).
freeze() {
  local work=$1 m=$2
  [ -f "$work/sshd_config" ] || {
    echo "two_mounts: freeze works on sshfs mounts only" >&2
    exit 2
  }
  [ -f "$work/run/frozen-$m" ] && return 0
  local pids
  pids=$(sessionOf "$work" "$m") || {
    echo "two_mounts: no sshd session serves mount $m" >&2
    exit 1
  }
  echo "$pids" >"$work/run/frozen-$m"
  # shellcheck disable=SC2086 # one pid a word
  kill -STOP $pids
}

thaw() {
  local work=$1 m=$2
  local pids
  if [ -f "$work/run/frozen-$m" ]; then
    pids=$(cat "$work/run/frozen-$m")
  else
    pids=$(sessionOf "$work" "$m") || return 0
  fi
  # shellcheck disable=SC2086 # one pid a word
  kill -CONT $pids 2>/dev/null || true
  rm -f "$work/run/frozen-$m"
}

stopAll() {
  local work=$1
  # A stopped sshd would hold the unmount and ignore its end.
  local m
  for m in $(mountsOf "$work"); do
    if [ -f "$work/run/frozen-$m" ]; then thaw "$work" "$m"; fi
  done
  for m in $(mountsOf "$work"); do unmount "$work/$m"; done
  for pidfile in "$work"/run/{sshd,smbd,netns}.pid; do
    [ -f "$pidfile" ] || continue
    local pid
    pid=$(head -n1 "$pidfile" | tr -dc 0-9)
    if [ -n "$pid" ]; then
      # smbd serves each client from a child of its own.
      for child in $(pgrep -P "$pid" 2>/dev/null); do kill "$child" 2>/dev/null || true; done
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
  done
}

# The sshd serving WORK/served, in the background, from WORK's configuration.
startSshd() {
  local work=$1
  /usr/sbin/sshd -D -e -f "$work/sshd_config" </dev/null >/dev/null 2>>"$work/log/sshd.log" &
  echo $! >"$work/run/sshd.pid"
}

# Mount m made through sshfs (tried for up to 5 s while the server starts), and the sshd
# session it connected to recorded, so that freeze finds it whatever the order of the mounts.
mountSshfs() {
  local work=$1 m=$2
  local port user listener
  port=$(awk '$1 == "Port" { print $2 }' "$work/sshd_config")
  user=$(id -un)
  listener=$(listenerOf "$work") || return 1
  local before
  before=$(ps --ppid "$listener" -o pid= | tr -d ' ')
  local ok=0
  for _ in $(seq 50); do
    if sshfs -o "port=$port,IdentityFile=$work/keys/client,StrictHostKeyChecking=no" \
      -o "UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR" \
      "$user@127.0.0.1:$work/served" "$work/$m" 2>>"$work/log/sshfs-$m.log"; then
      ok=1
      break
    fi
    sleep 0.1
  done
  [ $ok = 1 ] && waitMounted "$work/$m" || return 1
  local session
  for session in $(ps --ppid "$listener" -o pid=); do
    grep -qx "$session" <<<"$before" || echo "$session" >"$work/run/session-$m"
  done
}

startSshfs() {
  local work=$1
  command -v sshfs >/dev/null || skip "sshfs is not installed"
  [ -x /usr/sbin/sshd ] || skip "the ssh server (openssh-server) is not installed"
  local port
  port=$(freePort)
  mkdir -p "$work/keys" /run/sshd
  ssh-keygen -q -t ed25519 -N '' -f "$work/keys/host" </dev/null
  ssh-keygen -q -t ed25519 -N '' -f "$work/keys/client" </dev/null
  cp "$work/keys/client.pub" "$work/keys/authorized_keys"
  cat >"$work/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $work/keys/host
AuthorizedKeysFile $work/keys/authorized_keys
PidFile $work/run/sshd.pid
PermitRootLogin prohibit-password
PasswordAuthentication no
UsePAM no
StrictModes no
Subsystem sftp internal-sftp
EOF
  startSshd "$work"
  for m in $(mountsOf "$work"); do
    mountSshfs "$work" "$m" || {
      stopAll "$work"
      echo "two_mounts: sshfs could not mount (see $work/log)" >&2
      exit 1
    }
    echo "$work/$m" >>"$work/folders"
  done
}

# The server dies as a crashed machine does: nothing it serves is told, each session just ends.
killServer() {
  local work=$1
  [ -f "$work/sshd_config" ] || {
    echo "two_mounts: killserver works on sshfs mounts only" >&2
    exit 2
  }
  local listener
  listener=$(listenerOf "$work") || {
    echo "two_mounts: no sshd runs for $work" >&2
    exit 1
  }
  local pids
  pids=$(treeOf "$listener")
  # shellcheck disable=SC2086 # one pid a word
  kill -9 $pids 2>/dev/null || true
  rm -f "$work"/run/frozen-* "$work"/run/session-*
  for _ in $(seq 50); do
    listenerOf "$work" >/dev/null || return 0
    sleep 0.1
  done
  echo "two_mounts: sshd $listener outlived kill -9" >&2
  exit 1
}

# The server back as it was, and both mounts: a mount whose client ended with its server (an
# empty directory again, or a dead FUSE mount that answers ENOTCONN) is let go and made again.
restartServer() {
  local work=$1
  [ -f "$work/sshd_config" ] || {
    echo "two_mounts: restart works on sshfs mounts only" >&2
    exit 2
  }
  listenerOf "$work" >/dev/null || startSshd "$work"
  for m in $(mountsOf "$work"); do
    mountpoint -q "$work/$m" 2>/dev/null && continue
    if grep -q " $work/$m " /proc/self/mounts; then
      fusermount3 -uz "$work/$m" 2>/dev/null || fusermount -uz "$work/$m" 2>/dev/null || true
    fi
    mountSshfs "$work" "$m" || {
      echo "two_mounts: mount $m could not be made again (see $work/log)" >&2
      exit 1
    }
  done
}

startSmb() {
  local work=$1
  [ -x /usr/sbin/smbd ] || skip "the SMB server (samba) is not installed"
  command -v smbnetfs >/dev/null || skip "smbnetfs is not installed"
  command -v unshare >/dev/null && command -v nsenter >/dev/null && command -v ip >/dev/null ||
    skip "unshare, nsenter (util-linux) or ip (iproute2) is missing"
  local password=fractions-test
  # The client connects to port 445 only: the server and both clients run in a network
  # namespace of their own, where that port is free whatever the machine runs.
  unshare -n sleep 1000000 </dev/null >/dev/null 2>&1 &
  local holder=$!
  echo "$holder" >"$work/run/netns.pid"
  sleep 0.1
  inNet() { nsenter -t "$holder" -n "$@"; }
  inNet ip link set lo up 2>"$work/log/netns.log" || {
    stopAll "$work"
    skip "no private network namespace here (unshare -n): $(cat "$work/log/netns.log")"
  }
  mkdir -p "$work/smb"/{private,lock,state,cache,pid,ncalrpc}
  cat >"$work/smb/smb.conf" <<EOF
[global]
  interfaces = lo
  bind interfaces only = yes
  disable netbios = yes
  smb ports = 445
  pid directory = $work/smb/pid
  lock directory = $work/smb/lock
  state directory = $work/smb/state
  cache directory = $work/smb/cache
  private dir = $work/smb/private
  ncalrpc dir = $work/smb/ncalrpc
  log file = $work/log/smbd.log
  passdb backend = tdbsam:$work/smb/private/passdb.tdb
  server role = standalone server
  map to guest = never
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
[classe]
  path = $work/served
  read only = no
  create mask = 0666
  directory mask = 0777
EOF
  local user
  user=$(id -un)
  printf '%s\n%s\n' "$password" "$password" |
    smbpasswd -c "$work/smb/smb.conf" -s -a "$user" >"$work/log/smbpasswd.log" 2>&1
  # A session of its own: on leaving, the server signals its whole process group.
  inNet setsid smbd -F --no-process-group -s "$work/smb/smb.conf" </dev/null >"$work/log/smbd.out" 2>&1 &
  echo $! >"$work/run/smbd.pid"
  for _ in $(seq 100); do
    inNet python3 -c "import socket; socket.create_connection(('127.0.0.1', 445), 0.2)" \
      2>/dev/null && break
    sleep 0.1
  done
  for m in a b; do
    local home=$work/home-$m
    mkdir -p "$home/.smb"
    cat >"$home/.smb/smb.conf" <<EOF
[global]
  client min protocol = SMB2
EOF
    printf 'auth "%s" "%s"\nhost 127.0.0.1 visible=true\n' "$user" "$password" \
      >"$home/.smb/smbnetfs.conf"
    chmod 600 "$home/.smb/smbnetfs.conf"
    HOME=$home inNet smbnetfs "$work/$m" >"$work/log/smbnetfs-$m.log" 2>&1 || {
      stopAll "$work"
      echo "two_mounts: smbnetfs could not mount (see $work/log)" >&2
      exit 1
    }
    waitMounted "$work/$m" && waitFile "$work/$m/127.0.0.1/classe" || {
      stopAll "$work"
      echo "two_mounts: the share did not appear through smbnetfs (see $work/log)" >&2
      exit 1
    }
    echo "$work/$m/127.0.0.1/classe" >>"$work/folders"
  done
}

case "${1:-}" in
  start)
    kind=$2 work=$3 count=${4:-2}
    case "$count" in
      [2-9] | 1[0-9] | 2[0-6]) ;;
      *)
        echo "two_mounts: from 2 to 26 mounts, not $count" >&2
        exit 2
        ;;
    esac
    [ "$kind" = sshfs ] || [ "$count" = 2 ] || {
      echo "two_mounts: more than two mounts on sshfs only" >&2
      exit 2
    }
    [ -c /dev/fuse ] || skip "no FUSE device (/dev/fuse): user-space mounts are impossible here"
    command -v fusermount3 >/dev/null || command -v fusermount >/dev/null ||
      skip "fusermount is not installed (fuse3)"
    mkdir -p "$work"/{served,run,log}
    echo {a..z} | cut -d' ' -f1-"$count" >"$work/run/mounts"
    for m in $(mountsOf "$work"); do mkdir -p "$work/$m"; done
    chmod 777 "$work/served"
    rm -f "$work/folders"
    case "$kind" in
      sshfs) startSshfs "$work" ;;
      smb) startSmb "$work" ;;
      *)
        echo "two_mounts: unknown kind $kind" >&2
        exit 2
        ;;
    esac
    cat "$work/folders"
    ;;
  stop)
    stopAll "$2"
    ;;
  freeze | thaw)
    case " $(mountsOf "$2") " in
      *" ${3:-?} "*) "$1" "$2" "$3" ;;
      *)
        echo "two_mounts: which mount, $(mountsOf "$2" | sed 's/ /, /g')?" >&2
        exit 2
        ;;
    esac
    ;;
  killserver)
    killServer "$2"
    ;;
  restart)
    restartServer "$2"
    ;;
  *)
    echo "usage: two_mounts.sh start sshfs|smb WORK [N] | stop WORK | freeze|thaw WORK a|b |" \
      "killserver|restart WORK" >&2
    exit 2
    ;;
esac

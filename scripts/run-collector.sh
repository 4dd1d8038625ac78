#!/usr/bin/env bash
# Runs the analytics collector in front of a ClickHouse server of its own:
#   bash scripts/run-collector.sh --data DIR [--port N] [-- COLLECTOR OPTIONS]
# Every file of both lives under DIR (DIR/clickhouse: the store's data, config
# and logs; DIR/collector.log). Prints one line, `collector: URL`, once both
# take requests (give URL to the game's --analytics-collector), and runs in
# the foreground until SIGTERM or SIGINT, which stop both.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
data="" port=0 extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --data) data="${2:?--data needs a folder}"; shift 2 ;;
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run-collector: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
[ -n "$data" ] || { echo "run-collector: --data DIR is required" >&2; exit 2; }
mkdir -p "$data"
data="$(cd "$data" && pwd)"

build="${KORVATH_BUILD_DIR:-$root/build}"
collector="$build/bin/korvath-collector"
if ! command -v clickhouse-server >/dev/null || [ ! -x "$collector" ]; then
  bash "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target korvath-collector -j 8 >/dev/null
fi

in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
  local p=$1
  while in_use "$p" || in_use "$((p + 1))"; do p=$((p + 2)); [ "$p" -lt 65000 ] || return 1; done
  echo "$p"
}
# Answers 1 to SELECT 1 over HTTP.
store_ready() {
  local reply
  { exec 3<>"/dev/tcp/127.0.0.1/$1"; } 2>/dev/null || return 1
  printf 'GET /?query=SELECT%%201 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
  reply="$(timeout 2 cat <&3 || true)"
  exec 3<&-
  [ "$(printf '%s' "$reply" | tail -n 1 | tr -d '\r')" = "1" ]
}

store="$data/clickhouse"
mkdir -p "$store/log" "$store/data" "$store/tmp"
http_port="$(free_port 18123)"
tcp_port=$((http_port + 1))
sed -e "s#@DIR@#$store#g" -e "s#@HTTP_PORT@#$http_port#" -e "s#@TCP_PORT@#$tcp_port#" \
    -e "s#@USERS@#$store/users.xml#" -e "s#@REMOTE_SERVERS@##" \
    "$root/collector/clickhouse/server.xml.in" > "$store/server.xml"
cp "$root/collector/clickhouse/users.xml" "$store/users.xml"

ch_pid="" col_pid=""
stop() {
  trap - TERM INT
  [ -n "$col_pid" ] && kill -TERM "$col_pid" 2>/dev/null && wait "$col_pid" 2>/dev/null || true
  [ -n "$ch_pid" ] && kill -TERM "$ch_pid" 2>/dev/null && wait "$ch_pid" 2>/dev/null || true
}
trap 'stop; exit 0' TERM INT

(cd "$store" && exec clickhouse-server --config-file="$store/server.xml") >"$store/log/stdout.log" 2>&1 &
ch_pid=$!
for _ in $(seq 1 300); do
  store_ready "$http_port" && break
  kill -0 "$ch_pid" 2>/dev/null || { echo "run-collector: ClickHouse did not start; see $store/log/" >&2; exit 1; }
  sleep 0.2
done
store_ready "$http_port" || { echo "run-collector: ClickHouse does not answer; see $store/log/" >&2; stop; exit 1; }

rm -f "$data/collector.url"
"$collector" --port "$port" --clickhouse "http://127.0.0.1:$http_port" --log-file "$data/collector.log" \
  "${extra[@]}" >"$data/collector.url" 2>/dev/null &
col_pid=$!
for _ in $(seq 1 300); do
  [ -s "$data/collector.url" ] && break
  kill -0 "$col_pid" 2>/dev/null || { echo "run-collector: the collector stopped; see $data/collector.log" >&2; stop; exit 1; }
  sleep 0.1
done
[ -s "$data/collector.url" ] || { echo "run-collector: the collector did not start; see $data/collector.log" >&2; stop; exit 1; }
head -n 1 "$data/collector.url"

# In the foreground until a signal, or until one of the two ends.
while kill -0 "$ch_pid" 2>/dev/null && kill -0 "$col_pid" 2>/dev/null; do
  wait -n "$ch_pid" "$col_pid" 2>/dev/null || true
done
echo "run-collector: $( kill -0 "$ch_pid" 2>/dev/null && echo "the collector" || echo "ClickHouse") stopped" >&2
stop
exit 1

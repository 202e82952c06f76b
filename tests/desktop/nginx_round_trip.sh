#!/usr/bin/env bash
# Publishes a patch made by veldar-ota on a real nginx, configured with the
# site given in tools/veldar-ota/README.md, and installs it from there with
# veldar-ota download. nginx runs as this user on a free loopback port with
# its own prefix, pid and logs in a temporary folder, and is stopped after.
# The manifest is signed with the development test key, and the game checks
# it against that key's public half.
#   nginx_round_trip.sh VELDAR_OTA README KEYS_DIR
set -euo pipefail
ota=$1
readme=$2
keys=$(cd "$3" && pwd)
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx_bin" ] || { echo "nginx is not installed (scripts/install-deps.sh installs it)"; exit 1; }

source "$(dirname "$0")/../prelude.sh"
cd "$work"
mkdir -p site/ota from/assets/data data logs temp

loopback_certificate

# The README's site, moved onto loopback and into this folder.
site=$(awk '/^```nginx$/ {on=1; next} on && /^```$/ {exit} on' "$readme")
[ -n "$site" ] || { echo "no nginx site in $readme"; exit 1; }

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
start_nginx() {
  local port=$1
  {
    [ "$(id -u)" -eq 0 ] && echo "user $(id -un);"
    echo "worker_processes 1;"
    echo "pid $work/nginx.pid;"
    echo "error_log $work/logs/error.log;"
    echo "events { worker_connections 64; }"
    echo "http {"
    echo "  include /etc/nginx/mime.types;"
    echo "  access_log $work/logs/access.log;"
    for t in client_body proxy fastcgi uwsgi scgi; do echo "  ${t}_temp_path $work/temp/$t;"; done
    printf '%s\n' "$site" | sed \
      -e "s|^\( *\)listen 443 ssl http2;|\1listen 127.0.0.1:$port ssl http2;|" \
      -e '/listen \[::\]:443/d' \
      -e "s|ssl_certificate  *[^;]*;|ssl_certificate $work/cert.pem;|" \
      -e "s|ssl_certificate_key  *[^;]*;|ssl_certificate_key $work/key.pem;|" \
      -e "s|root  *[^;]*;|root $work/site;|"
    echo "}"
  } > nginx.conf
  "$nginx_bin" -p "$work" -c "$work/nginx.conf" -e "$work/logs/error.log" -g 'daemon off;' &
  local nginx_pid=$!
  stop_at_exit "$nginx_pid"
  for _ in $(seq 1 100); do
    kill -0 "$nginx_pid" 2>/dev/null || return 1
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

port=""
for _ in $(seq 1 20); do
  candidate=$((20000 + RANDOM % 30000))
  port_free "$candidate" || continue
  if start_nginx "$candidate"; then port=$candidate; break; fi
done
[ -n "$port" ] || { echo "nginx did not start"; cat logs/error.log 2>/dev/null; exit 1; }
base="https://127.0.0.1:$port"

printf '{"patched": true}' > from/assets/data/tactics.json
"$ota" make-patch --from from --version 1.0.1 --code 2 --url "$base/ota/patch-1.0.1.pck" \
  --key "$keys/test-update.key" -o out > made.json
# Published as the README says: the pack first, the manifest and its signature last.
cp out/ota/patch-1.0.1.pck site/ota/
cp out/ota/version.json.sig out/ota/version.json site/ota/

header() { curl -sS --cacert cert.pem -o /dev/null -D - "$1" | tr -d '\r' | grep -i "^$2:" | cut -d' ' -f2-; }
[ "$(header "$base/ota/version.json?t=1" cache-control)" = "no-store" ] || { echo "version.json may be cached"; exit 1; }
[ "$(header "$base/ota/version.json" content-type)" = "application/json" ] || { echo "version.json is not served as JSON"; exit 1; }
[ "$(header "$base/ota/version.json.sig?t=1" cache-control)" = "no-store" ] || { echo "version.json.sig may be cached"; exit 1; }
curl -sS --cacert cert.pem "$base/ota/version.json.sig" | cmp - out/ota/version.json.sig
[ "$(header "$base/ota/patch-1.0.1.pck" cache-control)" = "public, max-age=31536000, immutable" ] ||
  { echo "the pack is not cached for good"; exit 1; }
[ "$(header "$base/ota/patch-1.0.1.pck" content-type)" = "application/octet-stream" ] || { echo "pack content type"; exit 1; }

pub=(--public-key "$keys/test-update.pub")
"$ota" download --data-dir data --update-server "$base" --ca-file cert.pem "${pub[@]}" > download.jsonl
cat download.jsonl
grep -q '"event":"download_complete","kind":"pck","version":"1.0.1"' download.jsonl
grep -q '"display_version":"v1.0.1 (OTA)","event":"finished"' download.jsonl
cmp data/updates/patch.pck out/ota/patch-1.0.1.pck

# The game asked for the manifest and its signature with their time stamps, and for the pack.
grep -q 'GET /ota/version.json?t=[0-9]* ' logs/access.log
grep -q 'GET /ota/version.json.sig?t=[0-9]* ' logs/access.log
grep -q 'GET /ota/patch-1.0.1.pck ' logs/access.log

"$ota" check --data-dir data --update-server "$base" --ca-file cert.pem "${pub[@]}" > check.jsonl
grep -q '"event":"no_update","manual":true,"version":"1.0.1"' check.jsonl
echo "nginx round trip: ok"

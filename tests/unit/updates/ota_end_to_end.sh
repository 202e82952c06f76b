#!/usr/bin/env bash
# The whole patch path with the shipped tool: make a patch, serve it over HTTPS
# on 127.0.0.1, install it, and see the next start mount it.
set -euo pipefail
ota=$1
source "$(dirname "$0")/../../prelude.sh"
cd "$work"

loopback_certificate
mkdir -p from/assets/data out data
printf '{"patched": true}' > from/assets/data/tactics.json

"$ota" serve out --port 0 --tls cert.pem key.pem > serve.out 2> serve.err &
stop_at_exit $!
for _ in $(seq 1 100); do grep -q '"port"' serve.out 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/.*"port":\([0-9]*\).*/\1/p' serve.out)
[ -n "$port" ] || { echo "the server did not start"; cat serve.err; exit 1; }
base="https://127.0.0.1:$port"

"$ota" make-patch --from from --version 1.0.1 --code 2 --url "$base/ota/patch-1.0.1.pck" -o out > made.json
grep -q '"files":1' made.json

"$ota" download --data-dir data --update-server "$base" --ca-file cert.pem > download.jsonl
cat download.jsonl
grep -q '"event":"download_complete","kind":"pck","version":"1.0.1"' download.jsonl
grep -q '"display_version":"v1.0.1 (OTA)","event":"finished"' download.jsonl
[ -f data/updates/patch.pck ] && [ -f data/updates/patch_meta.json ] && [ ! -e data/updates/patch.pck.tmp ]

"$ota" check --data-dir data --update-server "$base" --ca-file cert.pem > check.jsonl
cat check.jsonl
grep -q '"display_version":"v1.0.1 (OTA)","event":"started","patch_loaded":true' check.jsonl
grep -q '"event":"no_update","manual":true,"version":"1.0.1"' check.jsonl

# Without the private CA the server is not trusted.
if "$ota" check --data-dir data --update-server "$base" > untrusted.jsonl; then
  echo "an untrusted server was accepted"; exit 1
fi
grep -q '"event":"check_failed","manual":true,"reason":"Sunucuya ulaşılamadı (0)."' untrusted.jsonl
echo "ota end to end: ok"

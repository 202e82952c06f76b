#!/usr/bin/env bash
# The whole patch path with the shipped tool: make a key pair, make and sign a
# patch, serve it over HTTPS on 127.0.0.1, install it, and see the next start
# mount it; a manifest without its signature, or signed by another key, is
# refused.
#   ota_end_to_end.sh VELDAR_OTA KEYS_DIR
set -euo pipefail
ota=$1
source "$(dirname "$0")/../../prelude.sh"
keys=$(cd "$2" && pwd)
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

# A new key pair: the private key for its owner alone, the public key as the build takes it.
"$ota" keygen studio.key > keygen.json
[ "$(stat -c %a studio.key)" = 600 ] || { echo "the private key is readable by others"; exit 1; }
grep -Eqx '[0-9a-f]{64}' studio.key.pub
if "$ota" keygen studio.key 2>/dev/null; then echo "keygen replaced a key"; exit 1; fi

"$ota" make-patch --from from --version 1.0.1 --code 2 --url "$base/ota/patch-1.0.1.pck" \
  --key "$keys/test-update.key" -o out > made.json
grep -q '"files":1' made.json
[ -f out/ota/version.json.sig ]
grep -Eq '"expires": "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"' out/ota/version.json
if "$ota" make-patch --from from --version 1.0.1 --code 2 --url "$base/ota/patch-1.0.1.pck" \
     --key "$keys/test-update.key" --expires 2001-01-01T00:00:00Z -o past 2>/dev/null; then
  echo "a manifest that has already expired was made"; exit 1
fi

# Signed by another key: refused before anything is offered.
"$ota" check --data-dir data --update-server "$base" --ca-file cert.pem --public-key studio.key.pub > other.jsonl || true
grep -q '"event":"check_failed","manual":true,"reason":"Güncelleme imzası doğrulanamadı."' other.jsonl
# Without its signature: the same.
mv out/ota/version.json.sig sig.keep
"$ota" download --data-dir data --update-server "$base" --ca-file cert.pem \
  --public-key "$keys/test-update.pub" > unsigned.jsonl || true
grep -q '"event":"check_failed","manual":true,"reason":"Güncelleme imzası doğrulanamadı."' unsigned.jsonl
if grep -q '"event":"update_available"' unsigned.jsonl; then echo "an unsigned manifest was read"; exit 1; fi
[ ! -e data/updates/patch.pck ] && [ ! -e data/updates/patch.pck.tmp ]
mv sig.keep out/ota/version.json.sig

"$ota" download --data-dir data --update-server "$base" --ca-file cert.pem \
  --public-key "$keys/test-update.pub" > download.jsonl
cat download.jsonl
grep -q '"event":"download_complete","kind":"pck","version":"1.0.1"' download.jsonl
grep -q '"display_version":"v1.0.1 (OTA)","event":"finished"' download.jsonl
[ -f data/updates/patch.pck ] && [ -f data/updates/patch_meta.json ] && [ ! -e data/updates/patch.pck.tmp ]

"$ota" check --data-dir data --update-server "$base" --ca-file cert.pem --public-key "$keys/test-update.pub" > check.jsonl
cat check.jsonl
grep -q '"display_version":"v1.0.1 (OTA)","event":"started","patch_loaded":true' check.jsonl
grep -q '"event":"no_update","manual":true,"version":"1.0.1"' check.jsonl

# A fresh expiry and signature for the same manifest (the pack untouched) is
# taken as the same release.
"$ota" sign out/ota/version.json --key "$keys/test-update.key" --expires 2099-01-01T00:00:00Z > signed.json
grep -q '"expires": "2099-01-01T00:00:00Z"' out/ota/version.json
"$ota" check --data-dir data --update-server "$base" --ca-file cert.pem --public-key "$keys/test-update.pub" > resigned.jsonl
grep -q '"event":"no_update","manual":true,"version":"1.0.1"' resigned.jsonl

# Without the private CA the server is not trusted.
if "$ota" check --data-dir data --update-server "$base" --public-key "$keys/test-update.pub" > untrusted.jsonl; then
  echo "an untrusted server was accepted"; exit 1
fi
grep -q '"event":"check_failed","manual":true,"reason":"Sunucunun sertifikası güvenilir değil."' untrusted.jsonl
echo "ota end to end: ok"

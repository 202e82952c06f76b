// A private certificate authority for the test's loopback HTTPS server, and a
// browser home that trusts it and nothing more: the CA goes into the NSS
// database of a home folder made for this run, which Chromium on Linux reads
// for its locally trusted roots. The certificate is checked as any other
// (name, dates, chain); only the root is ours.
//   const { key, cert, home } = makeTrust(workDir);
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

function run(cmd, args, cwd) {
  execFileSync(cmd, args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
}

function makeTrust(work) {
  fs.mkdirSync(work, { recursive: true });
  const ext = path.join(work, 'leaf.ext');
  fs.writeFileSync(ext, 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n' +
    'subjectAltName=IP:127.0.0.1,DNS:localhost\n');
  run('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '2',
    '-subj', '/CN=Veldar web test CA', '-addext', 'basicConstraints=critical,CA:TRUE',
    '-addext', 'keyUsage=critical,keyCertSign,cRLSign', '-keyout', 'ca.key', '-out', 'ca.pem'], work);
  run('openssl', ['req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-subj', '/CN=127.0.0.1', '-keyout', 'leaf.key', '-out', 'leaf.csr'], work);
  run('openssl', ['x509', '-req', '-in', 'leaf.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
    '-days', '1', '-extfile', ext, '-out', 'leaf.pem'], work);
  const home = path.join(work, 'home');
  const db = path.join(home, '.pki', 'nssdb');
  fs.mkdirSync(db, { recursive: true });
  run('certutil', ['-d', `sql:${db}`, '-N', '--empty-password'], work);
  run('certutil', ['-d', `sql:${db}`, '-A', '-t', 'C,,', '-n', 'veldar-web-test', '-i', path.join(work, 'ca.pem')], work);
  return {
    key: fs.readFileSync(path.join(work, 'leaf.key')),
    cert: fs.readFileSync(path.join(work, 'leaf.pem')),
    home,
  };
}

module.exports = { makeTrust };

// A static server for the browser build, on loopback only: serve(dir, extra,
// tls) resolves to { url, close }. Paths are taken from the request, stripped
// of "..", and served from dir alone; extra maps exact paths to handlers
// (the update server's manifest and packs). With tls ({ key, cert } in PEM)
// it speaks HTTPS, as an update server must. offline(true) makes it drop
// every connection, as a phone without a network would see it.
'use strict';
const http = require('http');
const https = require('https');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.zip': 'application/zip',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

function serve(dir, extra = {}, tls = null) {
  const root = path.resolve(dir);
  let dropping = false;
  const handler = (req, res) => {
    if (dropping) { req.socket.destroy(); return; }
    const url = new URL(req.url, 'http://127.0.0.1');
    if (extra[url.pathname]) return extra[url.pathname](req, res);
    const rel = path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = path.join(root, rel === '/' ? 'index.html' : rel);
    if (!file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404).end(); return; }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(body);
    });
  };
  const server = tls ? https.createServer(tls, handler) : http.createServer(handler);
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const scheme = tls ? 'https' : 'http';
      resolve({
        url: `${scheme}://127.0.0.1:${server.address().port}`,
        close: () => server.close(),
        offline: (on) => { dropping = on; if (on) server.closeAllConnections(); },
      });
    });
  });
}

module.exports = { serve };

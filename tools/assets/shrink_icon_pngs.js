// Rewrites the icon pictures of the browser build (flame.svg@64.png ...) as
// grey-and-alpha PNGs: each icon is one white shape the game tints, so its
// colour channels carry nothing but white, and the game reads the picture
// back as the same white with the same alpha. Each row takes the PNG filter
// that suits it best and the whole is deflated at the strongest level: about
// a quarter smaller than the rasteriser's RGBA. A picture with any colour but
// white where it is not transparent is left as it is.
//   node tools/assets/shrink_icon_pngs.js ASSETS_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

const predict = [
  () => 0,
  (a) => a,
  (a, b) => b,
  (a, b) => (a + b) >> 1,
  paeth,
];

function unfilter(raw, width, height, bpp) {
  const stride = width * bpp;
  const out = Buffer.alloc(height * stride);
  let prev = Buffer.alloc(stride);
  for (let y = 0, pos = 0; y < height; y++, pos += 1 + stride) {
    const kind = raw[pos];
    const line = out.subarray(y * stride, (y + 1) * stride);
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? line[x - bpp] : 0, b = prev[x], c = x >= bpp ? prev[x - bpp] : 0;
      line[x] = (raw[pos + 1 + x] + predict[kind](a, b, c)) & 255;
    }
    prev = line;
  }
  return out;
}

// The row under the filter whose bytes sum smallest as signed values.
function filtered(line, prev, bpp) {
  let best = null, bestCost = Infinity;
  for (let kind = 0; kind < 5; kind++) {
    const row = Buffer.alloc(line.length + 1);
    row[0] = kind;
    let cost = 0;
    for (let x = 0; x < line.length; x++) {
      const a = x >= bpp ? line[x - bpp] : 0, b = prev[x], c = x >= bpp ? prev[x - bpp] : 0;
      const v = (line[x] - predict[kind](a, b, c)) & 255;
      row[x + 1] = v;
      cost += v < 128 ? v : 256 - v;
    }
    if (cost < bestCost) { best = row; bestCost = cost; }
  }
  return best;
}

function chunk(kind, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(kind, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xFFFFFFFF;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 255] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

function shrink(file) {
  const data = fs.readFileSync(file);
  let header = null;
  const idat = [];
  for (let i = 8; i < data.length;) {
    const n = data.readUInt32BE(i), kind = data.toString('latin1', i + 4, i + 8);
    if (kind === 'IHDR') header = data.subarray(i + 8, i + 8 + n);
    else if (kind === 'IDAT') idat.push(data.subarray(i + 8, i + 8 + n));
    i += 12 + n;
  }
  const width = header.readUInt32BE(0), height = header.readUInt32BE(4);
  if (header[8] !== 8 || header[9] !== 6 || header[12] !== 0) return false;
  const rgba = unfilter(zlib.inflateSync(Buffer.concat(idat)), width, height, 4);
  for (let i = 0; i < rgba.length; i += 4) {
    if (rgba[i + 3] && (rgba[i] !== 255 || rgba[i + 1] !== 255 || rgba[i + 2] !== 255)) return false;
  }
  const rows = [];
  let prev = Buffer.alloc(width * 2);
  for (let y = 0; y < height; y++) {
    const line = Buffer.alloc(width * 2, 255);
    for (let x = 0; x < width; x++) line[x * 2 + 1] = rgba[(y * width + x) * 4 + 3];
    rows.push(filtered(line, prev, 2));
    prev = line;
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 4, 0, 0, 0], 8);
  const out = Buffer.concat([Buffer.from('89504e470d0a1a0a', 'hex'), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows), { level: 9, memLevel: 9 })), chunk('IEND', Buffer.alloc(0))]);
  if (out.length >= data.length) return false;
  fs.writeFileSync(file + '.tmp', out);
  fs.renameSync(file + '.tmp', file);
  return true;
}

function walk(dir) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p);
    else if (/\.svg@\d+\.png$/.test(e.name)) shrink(p);
  }
}

walk(process.argv[2]);

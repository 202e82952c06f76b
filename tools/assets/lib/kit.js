// Shared pieces of the art generators: a seeded random source, colour maths,
// and rasterising an SVG string to PNG or JPEG with the same bytes every run.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { Resvg } = require('@resvg/resvg-js');

const ROOT = path.join(__dirname, '..', '..', '..');
const ASSETS = path.join(ROOT, 'assets');
const FONTS = path.join(ASSETS, 'fonts');

// mulberry32: tiny, fast and the same on every machine.
function rng(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  next.range = (lo, hi) => lo + (hi - lo) * next();
  next.pick = (list) => list[Math.floor(next() * list.length)];
  return next;
}

function hexToRgb(hex) {
  const h = hex.replace('#', '');
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16) / 255);
}
function rgbToHex(rgb) {
  return '#' + rgb.map((c) => Math.round(Math.max(0, Math.min(1, c)) * 255).toString(16).padStart(2, '0')).join('');
}
const lighten = (hex, f) => rgbToHex(hexToRgb(hex).map((c) => c + (1 - c) * f));
const darken = (hex, f) => rgbToHex(hexToRgb(hex).map((c) => c * (1 - f)));
const mix = (hex, to, w) => {
  const a = hexToRgb(hex);
  const b = hexToRgb(to);
  return rgbToHex(a.map((c, i) => c + (b[i] - c) * w));
};

// Numbers in path data: two decimals are plenty and keep the files small.
const n = (v) => (Math.round(v * 100) / 100).toString();

function renderPng(svg, width) {
  const resvg = new Resvg(svg, {
    fitTo: { mode: 'width', value: width },
    font: {
      loadSystemFonts: false,
      fontFiles: [path.join(FONTS, 'PlayfairDisplay-Bold.ttf'), path.join(FONTS, 'BarlowCondensed-Bold.ttf')],
      defaultFontFamily: 'Playfair Display',
    },
  });
  return resvg.render().asPng();
}

function writePng(file, svg, width) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, renderPng(svg, width));
}

// JPEG through ImageMagick: 4:2:0, no metadata, so the bytes depend only on
// the pixels and the quality.
function writeJpeg(file, svg, width, quality) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const png = renderPng(svg, width);
  const jpg = execFileSync('/usr/bin/convert', [
    'png:-', '-strip', '-interlace', 'none', '-sampling-factor', '4:2:0',
    '-quality', String(quality), 'jpg:-',
  ], { input: png, maxBuffer: 64 << 20 });
  fs.writeFileSync(file, jpg);
  return jpg.length;
}

module.exports = { ROOT, ASSETS, FONTS, rng, hexToRgb, rgbToHex, lighten, darken, mix, n, renderPng, writePng, writeJpeg };

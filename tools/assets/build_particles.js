// Writes the particle images: white shapes on transparency with soft edges,
// so a tint gives them any colour and additive blending makes them glow.
'use strict';
const path = require('path');
const { ASSETS, writePng, rng, n } = require('./lib/kit');

const OUT = path.join(ASSETS, 'particles');

// Gaussian-like falloff written as gradient stops (alpha = peak * e^(-k x^2)).
function glowStops(peak, k, from = 0) {
  let s = '';
  for (let i = 0; i <= 10; i++) {
    const x = i / 10;
    const a = x < from ? peak : peak * Math.exp(-k * (x - from) * (x - from));
    s += `<stop offset="${n(x)}" stop-color="#fff" stop-opacity="${n(i === 10 ? 0 : a)}"/>`;
  }
  return s;
}

function svg(size, body, w = size, h = size) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">${body}</svg>`;
}

// Star with `points` long thin rays around a soft core.
function star(size, points, rayWidth, inner) {
  const c = size / 2;
  let rays = '';
  for (let i = 0; i < points; i++) {
    const a = (i * 2 * Math.PI) / points - Math.PI / 2;
    const long = i % 2 === 0 || points === 4 ? 0.48 : 0.34;
    const tip = [c + Math.cos(a) * size * long, c + Math.sin(a) * size * long];
    const l = [c + Math.cos(a - Math.PI / 2) * rayWidth, c + Math.sin(a - Math.PI / 2) * rayWidth];
    const r = [c + Math.cos(a + Math.PI / 2) * rayWidth, c + Math.sin(a + Math.PI / 2) * rayWidth];
    rays += `<path d="M${n(l[0])} ${n(l[1])} L${n(tip[0])} ${n(tip[1])} L${n(r[0])} ${n(r[1])} Z" fill="url(#ray)"/>`;
  }
  return svg(size, `<defs>
    <radialGradient id="core" cx="0.5" cy="0.5" r="0.5">${glowStops(1, 5)}</radialGradient>
    <radialGradient id="ray" cx="${c}" cy="${c}" r="${size / 2}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#fff" stop-opacity="1"/><stop offset="0.6" stop-color="#fff" stop-opacity="0.6"/><stop offset="1" stop-color="#fff" stop-opacity="0"/>
    </radialGradient>
    <filter id="soft" x="-10%" y="-10%" width="120%" height="120%"><feGaussianBlur stdDeviation="${n(size / 160)}"/></filter>
  </defs>
  <g filter="url(#soft)">${rays}</g>
  <circle cx="${c}" cy="${c}" r="${n(size * inner)}" fill="url(#core)"/>`);
}

function softGlow(size, k, coreFrom) {
  return svg(size, `<defs><radialGradient id="g" cx="0.5" cy="0.5" r="0.5">${glowStops(1, k, coreFrom)}</radialGradient></defs>
  <circle cx="${size / 2}" cy="${size / 2}" r="${size / 2}" fill="url(#g)"/>`);
}

function ring(size) {
  const c = size / 2;
  return svg(size, `<defs><filter id="b" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="${n(size / 64)}"/></filter>
  <radialGradient id="inner" cx="0.5" cy="0.5" r="0.5"><stop offset="0.55" stop-color="#fff" stop-opacity="0"/><stop offset="0.86" stop-color="#fff" stop-opacity="0.25"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></radialGradient></defs>
  <circle cx="${c}" cy="${c}" r="${n(size * 0.46)}" fill="url(#inner)"/>
  <circle cx="${c}" cy="${c}" r="${n(size * 0.4)}" fill="none" stroke="#fff" stroke-width="${n(size * 0.045)}" filter="url(#b)"/>
  <circle cx="${c}" cy="${c}" r="${n(size * 0.4)}" fill="none" stroke="#fff" stroke-width="${n(size * 0.014)}"/>`);
}

function streak(w, h) {
  return svg(w, `<defs>
    <radialGradient id="s" cx="0.5" cy="0.5" r="0.5" gradientTransform="translate(0.5 0.5) scale(1 ${n(h / w)}) translate(-0.5 -0.5)">${glowStops(1, 3.2)}</radialGradient>
    <linearGradient id="core" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#fff" stop-opacity="0"/><stop offset="0.35" stop-color="#fff" stop-opacity="0.9"/>
      <stop offset="0.8" stop-color="#fff" stop-opacity="1"/><stop offset="1" stop-color="#fff" stop-opacity="0"/>
    </linearGradient>
    <filter id="b"><feGaussianBlur stdDeviation="${n(h / 14)}"/></filter></defs>
  <rect width="${w}" height="${h}" fill="url(#s)"/>
  <path d="M${n(w * 0.04)} ${h / 2} Q${n(w * 0.5)} ${n(h * 0.36)} ${n(w * 0.97)} ${h / 2} Q${n(w * 0.5)} ${n(h * 0.64)} ${n(w * 0.04)} ${h / 2} Z" fill="url(#core)" filter="url(#b)"/>`, w, h);
}

function flare(size, seed) {
  const r = rng(seed);
  const c = size / 2;
  let rays = '';
  for (let i = 0; i < 48; i++) {
    const a = (i / 48) * 2 * Math.PI + r.range(-0.03, 0.03);
    const len = size * (i % 4 === 0 ? 0.49 : i % 2 === 0 ? r.range(0.3, 0.4) : r.range(0.18, 0.3));
    const half = r.range(0.006, 0.016) * (i % 4 === 0 ? 1.6 : 1);
    const x1 = c + Math.cos(a - half) * size * 0.02;
    const y1 = c + Math.sin(a - half) * size * 0.02;
    const x2 = c + Math.cos(a + half) * size * 0.02;
    const y2 = c + Math.sin(a + half) * size * 0.02;
    const tx = c + Math.cos(a) * len;
    const ty = c + Math.sin(a) * len;
    const wx = c + Math.cos(a) * len * 0.3;
    const wy = c + Math.sin(a) * len * 0.3;
    const spread = len * half * 2.2;
    rays += `<path d="M${n(x1)} ${n(y1)} L${n(wx + Math.cos(a - Math.PI / 2) * spread)} ${n(wy + Math.sin(a - Math.PI / 2) * spread)} L${n(tx)} ${n(ty)} L${n(wx + Math.cos(a + Math.PI / 2) * spread)} ${n(wy + Math.sin(a + Math.PI / 2) * spread)} L${n(x2)} ${n(y2)} Z" fill="url(#ray)" opacity="${n(r.range(0.45, 0.95))}"/>`;
  }
  return svg(size, `<defs>
    <radialGradient id="ray" cx="${c}" cy="${c}" r="${c}" gradientUnits="userSpaceOnUse"><stop offset="0" stop-color="#fff" stop-opacity="1"/><stop offset="0.5" stop-color="#fff" stop-opacity="0.45"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></radialGradient>
    <radialGradient id="halo" cx="0.5" cy="0.5" r="0.5">${glowStops(0.55, 6)}</radialGradient>
    <radialGradient id="core" cx="0.5" cy="0.5" r="0.5">${glowStops(1, 4)}</radialGradient>
    <filter id="b" x="-5%" y="-5%" width="110%" height="110%"><feGaussianBlur stdDeviation="${n(size / 300)}"/></filter>
  </defs>
  <circle cx="${c}" cy="${c}" r="${c}" fill="url(#halo)"/>
  <g filter="url(#b)">${rays}</g>
  <circle cx="${c}" cy="${c}" r="${n(size * 0.14)}" fill="url(#core)"/>
  <circle cx="${c}" cy="${c}" r="${n(size * 0.3)}" fill="none" stroke="#fff" stroke-opacity="0.12" stroke-width="${n(size * 0.006)}"/>`);
}

const IMAGES = {
  'star_08.png': () => [star(256, 8, 7, 0.16), 256],
  'star_07.png': () => [star(256, 4, 10, 0.14), 256],
  'circle_05.png': () => [softGlow(256, 4.5, 0), 256],
  'light_02.png': () => [softGlow(128, 5.5, 0.1), 128],
  'magic_05.png': () => [ring(256), 256],
  'spark_04.png': () => [streak(256, 64), 256],
  'flare_01.png': () => [flare(512, 3), 512],
};

function build() {
  for (const [file, make] of Object.entries(IMAGES)) {
    const [s, width] = make();
    writePng(path.join(OUT, file), s, width);
  }
  return Object.keys(IMAGES);
}

module.exports = { build, IMAGES };

if (require.main === module) console.log('particles:', build().join(' '));

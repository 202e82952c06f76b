// The night stadium drawn in SVG: sky, floodlights, stands with a crowd,
// boards and a striped pitch in perspective. Used by the play background and
// by the matchday card.
'use strict';
const { rng, n, mix, darken, lighten } = require('./kit');

const CROWD_COLOURS = ['#1d2a2e', '#233238', '#2a2a30', '#1a2620', '#30302a', '#3a2424', '#203040'];
const SCARF_COLOURS = ['#e6b846', '#2cc47f', '#e34b4b', '#33b2ba', '#f5efe0'];

function defs(id, o) {
  return `
  <linearGradient id="${id}sky" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#03070a"/>
    <stop offset="0.55" stop-color="#08161a"/>
    <stop offset="1" stop-color="#0e2a26"/>
  </linearGradient>
  <radialGradient id="${id}glow" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0" stop-color="#fff6d8" stop-opacity="0.95"/>
    <stop offset="0.18" stop-color="#ffe9a8" stop-opacity="0.45"/>
    <stop offset="0.5" stop-color="#e6b846" stop-opacity="0.12"/>
    <stop offset="1" stop-color="#e6b846" stop-opacity="0"/>
  </radialGradient>
  <linearGradient id="${id}beam" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#fff3c8" stop-opacity="0.16"/>
    <stop offset="1" stop-color="#fff3c8" stop-opacity="0"/>
  </linearGradient>
  <linearGradient id="${id}pitch" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="${o.pitchFar}"/>
    <stop offset="1" stop-color="${o.pitchNear}"/>
  </linearGradient>
  <linearGradient id="${id}stand" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#0a1418"/>
    <stop offset="1" stop-color="#111f22"/>
  </linearGradient>
  <linearGradient id="${id}boards" x1="0" y1="0" x2="1" y2="0">
    <stop offset="0" stop-color="#0b3a2c"/>
    <stop offset="0.5" stop-color="#135c44"/>
    <stop offset="1" stop-color="#0b3a2c"/>
  </linearGradient>
  <linearGradient id="${id}standlight" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#ffe9a8" stop-opacity="0.12"/>
    <stop offset="0.5" stop-color="#ffe9a8" stop-opacity="0.03"/>
    <stop offset="1" stop-color="#ffe9a8" stop-opacity="0"/>
  </linearGradient>
  <radialGradient id="${id}skyglow" cx="0.5" cy="1" r="0.7">
    <stop offset="0" stop-color="#1f5a50" stop-opacity="0.55"/>
    <stop offset="1" stop-color="#1f5a50" stop-opacity="0"/>
  </radialGradient>
  <radialGradient id="${id}pool" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0" stop-color="#b8f0c8" stop-opacity="0.16"/>
    <stop offset="1" stop-color="#b8f0c8" stop-opacity="0"/>
  </radialGradient>
  <radialGradient id="${id}vignette" cx="0.5" cy="0.45" r="0.75">
    <stop offset="0.45" stop-color="#000" stop-opacity="0"/>
    <stop offset="1" stop-color="#000" stop-opacity="0.78"/>
  </radialGradient>
  <linearGradient id="${id}haze" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#0b1116" stop-opacity="0"/>
    <stop offset="1" stop-color="#0b1116" stop-opacity="0.55"/>
  </linearGradient>`;
}

// One floodlight mast: a lattice of lamps with a wide glow and a soft beam.
function floodlight(id, x, y, s, beamTo) {
  let out = '';
  const [bx1, bx2, by] = beamTo;
  out += `<path d="M${n(x - 40 * s)} ${n(y)} L${n(x + 40 * s)} ${n(y)} L${n(bx2)} ${n(by)} L${n(bx1)} ${n(by)} Z" fill="url(#${id}beam)"/>`;
  out += `<path d="M${n(x - 6 * s)} ${n(y + 40 * s)} L${n(x + 6 * s)} ${n(y + 40 * s)} L${n(x + 14 * s)} ${n(y + 520 * s)} L${n(x - 14 * s)} ${n(y + 520 * s)} Z" fill="#0a1014"/>`;
  out += `<rect x="${n(x - 70 * s)}" y="${n(y - 34 * s)}" width="${n(140 * s)}" height="${n(74 * s)}" rx="${n(6 * s)}" fill="#141c20"/>`;
  for (let r = 0; r < 3; r++) {
    for (let c = 0; c < 5; c++) {
      const lx = x - 58 * s + c * 26 * s;
      const ly = y - 26 * s + r * 22 * s;
      out += `<rect x="${n(lx)}" y="${n(ly)}" width="${n(18 * s)}" height="${n(14 * s)}" rx="${n(3 * s)}" fill="#fffbea"/>`;
    }
  }
  out += `<circle cx="${n(x)}" cy="${n(y)}" r="${n(420 * s)}" fill="url(#${id}glow)"/>`;
  out += `<circle cx="${n(x)}" cy="${n(y)}" r="${n(150 * s)}" fill="url(#${id}glow)"/>`;
  return out;
}

// The far stand: tiers of seats filled with a crowd of small heads and
// shoulders, a roof with a gold rim light, and scattered phone lights.
function stand(id, w, top, bottom, seed, density) {
  const r = rng(seed);
  let out = `<rect x="0" y="${n(top - 40)}" width="${n(w)}" height="${n(bottom - top + 40)}" fill="url(#${id}stand)"/>`;
  // Roof.
  out += `<path d="M0 ${n(top - 70)} Q${n(w / 2)} ${n(top - 150)} ${n(w)} ${n(top - 70)} L${n(w)} ${n(top + 8)} Q${n(w / 2)} ${n(top - 62)} 0 ${n(top + 8)} Z" fill="#070c0f"/>`;
  // Truss ribs across the roof and a row of lamps under its edge.
  for (let i = 1; i < 12; i++) {
    const x = (w * i) / 12;
    const yEdge = top + 8 - 35 * (1 - ((2 * x) / w - 1) ** 2);
    out += `<path d="M${n(x)} ${n(yEdge - 74)} L${n(x + 8 * density)} ${n(yEdge)}" stroke="#1a262b" stroke-width="${n(3 * density)}"/>`;
  }
  out += `<path d="M0 ${n(top - 70)} Q${n(w / 2)} ${n(top - 150)} ${n(w)} ${n(top - 70)}" stroke="#3a4a50" stroke-opacity="0.6" stroke-width="${n(2 * density)}" fill="none"/>`;
  out += `<path d="M0 ${n(top + 8)} Q${n(w / 2)} ${n(top - 62)} ${n(w)} ${n(top + 8)}" stroke="#e6b846" stroke-opacity="0.55" stroke-width="${n(3 * density)}" fill="none"/>`;
  for (let i = 0; i <= 40; i++) {
    const x = (w * i) / 40;
    const yEdge = top + 8 - 35 * (1 - ((2 * x) / w - 1) ** 2);
    out += `<circle cx="${n(x)}" cy="${n(yEdge + 5 * density)}" r="${n(2.2 * density)}" fill="#fff1c0" opacity="0.8"/>`;
  }
  const tiers = 3;
  const tierH = (bottom - top) / tiers;
  for (let t = 0; t < tiers; t++) {
    const y0 = top + t * tierH + 14 * density;
    const y1 = top + (t + 1) * tierH - 6 * density;
    const row = 16 * density * (0.8 + 0.14 * t);
    for (let y = y0; y < y1; y += row) {
      const shade = 0.45 + 0.55 * ((y - top) / (bottom - top));
      for (let x = -r() * row; x < w + row; x += row * r.range(0.82, 1.12)) {
        const col = r() < 0.18 ? r.pick(SCARF_COLOURS) : r.pick(CROWD_COLOURS);
        const c = mix(col, '#05090b', 1 - shade * 0.75);
        const hr = row * r.range(0.26, 0.33);
        const hy = y + r.range(-1.5, 1.5) * density;
        out += `<ellipse cx="${n(x)}" cy="${n(hy + hr * 1.9)}" rx="${n(hr * 1.35)}" ry="${n(hr)}" fill="${c}"/>`;
        out += `<circle cx="${n(x)}" cy="${n(hy)}" r="${n(hr * 0.85)}" fill="${mix(c, '#6b5a4a', 0.25)}"/>`;
        if (r() < 0.012) {
          out += `<circle cx="${n(x + hr)}" cy="${n(hy - hr)}" r="${n(2.2 * density)}" fill="#fff8dc" opacity="0.9"/>`;
        }
      }
    }
    out += `<rect x="0" y="${n(top + (t + 1) * tierH - 8 * density)}" width="${n(w)}" height="${n(8 * density)}" fill="#0b1519"/>`;
    out += `<rect x="0" y="${n(top + (t + 1) * tierH - 8 * density)}" width="${n(w)}" height="${n(1.6 * density)}" fill="#e6b846" opacity="0.18"/>`;
  }
  // Light falling from the roof onto the upper rows.
  out += `<rect x="0" y="${n(top)}" width="${n(w)}" height="${n(bottom - top)}" fill="url(#${id}standlight)"/>`;
  return out;
}

// Pitch from the far touchline (y = top) to the bottom edge, seen from a side
// stand: stripes converge towards a vanishing point above the picture.
function pitch(id, w, top, h, o) {
  const vx = w * o.vanishX;
  const vy = top - o.vanishDepth;
  const bottom = h;
  const along = (x0, y) => vx + (x0 - vx) * ((y - vy) / (bottom - vy));
  let out = `<rect x="0" y="${n(top)}" width="${n(w)}" height="${n(bottom - top)}" fill="url(#${id}pitch)"/>`;
  const stripes = o.stripes;
  const span = w * 3;
  for (let i = 0; i < stripes; i += 2) {
    const xa = -w + (span * i) / stripes;
    const xb = -w + (span * (i + 1)) / stripes;
    out += `<path d="M${n(along(xa, top))} ${n(top)} L${n(along(xb, top))} ${n(top)} L${n(xb)} ${n(bottom)} L${n(xa)} ${n(bottom)} Z" fill="#ffffff" opacity="0.06"/>`;
  }
  const line = `stroke="#e8f2e8" stroke-opacity="${o.lineOpacity}" fill="none" stroke-linecap="round"`;
  const lw = o.lineWidth;
  // Far touchline, halfway line and centre circle.
  out += `<path d="M0 ${n(top + 10)} L${n(w)} ${n(top + 10)}" ${line} stroke-width="${n(lw * 0.6)}"/>`;
  const hx = o.halfwayX;
  out += `<path d="M${n(along(hx, top + 10))} ${n(top + 10)} L${n(hx)} ${n(bottom)}" ${line} stroke-width="${n(lw)}"/>`;
  const cy = top + (bottom - top) * o.circleY;
  const cx = along(hx, cy);
  out += `<ellipse cx="${n(cx)}" cy="${n(cy)}" rx="${n(o.circleR)}" ry="${n(o.circleR * o.squash)}" ${line} stroke-width="${n(lw * 0.85)}"/>`;
  out += `<ellipse cx="${n(cx)}" cy="${n(cy)}" rx="${n(lw * 1.6)}" ry="${n(lw * 1.6 * o.squash)}" fill="#e8f2e8" opacity="${o.lineOpacity}"/>`;
  return out;
}

function boards(id, w, y, hgt, seed) {
  const r = rng(seed);
  let out = `<rect x="0" y="${n(y)}" width="${n(w)}" height="${n(hgt)}" fill="url(#${id}boards)"/>`;
  const seg = w / 9;
  for (let i = 0; i < 9; i++) {
    const col = r.pick(['#e6b846', '#2cc47f', '#f5efe0', '#33b2ba']);
    out += `<rect x="${n(i * seg + seg * 0.18)}" y="${n(y + hgt * 0.36)}" width="${n(seg * r.range(0.35, 0.64))}" height="${n(hgt * 0.28)}" rx="${n(hgt * 0.1)}" fill="${col}" opacity="0.5"/>`;
  }
  out += `<rect x="0" y="${n(y)}" width="${n(w)}" height="${n(hgt * 0.08)}" fill="#ffe285" opacity="0.35"/>`;
  out += `<rect x="0" y="${n(y + hgt)}" width="${n(w)}" height="${n(hgt * 0.5)}" fill="#fff3c8" opacity="0.05"/>`;
  return out;
}

module.exports = { defs, floodlight, stand, pitch, boards, darken, lighten };

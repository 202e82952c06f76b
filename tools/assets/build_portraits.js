// Writes the eleven character portraits. Faces come from the "Personas" avatar
// style; clothes, props and the lit stadium backdrop are drawn here in the
// character's own colours, on the card's 468 x 524 frame.
'use strict';
const path = require('path');
const { createAvatar } = require('@dicebear/core');
const personas = require('@dicebear/personas');
const { ASSETS, writeJpeg, rng, n, lighten, darken, mix } = require('./lib/kit');
const S = require('./lib/stadium');

const W = 468;
const H = 524;
const SCALE = 5.4; // avatar units (64) to card pixels
const AX = W / 2 - 32 * SCALE;
const AY = 26;
const NECK_Y = AY + 49 * SCALE; // where the collar sits
const GOLD = '#e6b846';
const GOLD_BRIGHT = '#ffe285';
const CREAM = '#f5efe0';

function face(opts) {
  const svg = createAvatar(personas, {
    seed: opts.seed,
    body: ['squared'],
    facialHairProbability: opts.facialHair ? 100 : 0,
    ...Object.fromEntries(Object.entries(opts).filter(([k]) => k !== 'seed').map(([k, v]) => [k, [v]])),
  }).toString();
  const inner = svg.replace(/^<svg[^>]*>/, '').replace(/<\/svg>\s*$/, '').replace(/<metadata>[\s\S]*?<\/metadata>/, '')
    .replace(/<metadata[\s\S]*?<\/metadata>/, '');
  return `<g transform="translate(${n(AX)} ${AY}) scale(${SCALE})">${inner}</g>`;
}

// Backdrop: the character's colour lit from above, floodlight bokeh in the
// accent, a dim crowd band behind the shoulders and a dark foot.
function backdrop(c, seed) {
  const r = rng(seed);
  let bokeh = '';
  for (let i = 0; i < 16; i++) {
    const col = r() < 0.5 ? c.accent : GOLD_BRIGHT;
    bokeh += `<circle cx="${n(r() * W)}" cy="${n(r.range(10, 250))}" r="${n(r.range(8, 30))}" fill="${col}" opacity="${n(r.range(0.06, 0.2))}"/>`;
  }
  let crowd = '';
  for (let x = -10; x < W + 20; x += r.range(16, 24)) {
    const y = r.range(300, 330);
    const hr = r.range(8, 12);
    crowd += `<circle cx="${n(x)}" cy="${n(y)}" r="${n(hr)}" fill="${darken(c.bg, 0.55)}"/>`;
    crowd += `<ellipse cx="${n(x)}" cy="${n(y + hr * 2.2)}" rx="${n(hr * 1.5)}" ry="${n(hr * 1.4)}" fill="${darken(c.bg, 0.55)}"/>`;
  }
  return `
  <defs>
    <radialGradient id="sky" cx="0.5" cy="0.32" r="0.8">
      <stop offset="0" stop-color="${lighten(c.bg, 0.22)}"/>
      <stop offset="0.5" stop-color="${c.bg}"/>
      <stop offset="1" stop-color="${darken(c.bg, 0.62)}"/>
    </radialGradient>
    <radialGradient id="halo" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="${c.accent}" stop-opacity="0.55"/>
      <stop offset="0.6" stop-color="${c.accent}" stop-opacity="0.12"/>
      <stop offset="1" stop-color="${c.accent}" stop-opacity="0"/>
    </radialGradient>
    <linearGradient id="foot" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#000" stop-opacity="0"/>
      <stop offset="1" stop-color="#000" stop-opacity="0.5"/>
    </linearGradient>
    <linearGradient id="beam" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#fff5d0" stop-opacity="0.2"/>
      <stop offset="1" stop-color="#fff5d0" stop-opacity="0"/>
    </linearGradient>
    <radialGradient id="vig" cx="0.5" cy="0.42" r="0.72">
      <stop offset="0.6" stop-color="#000" stop-opacity="0"/>
      <stop offset="1" stop-color="#000" stop-opacity="0.55"/>
    </radialGradient>
  </defs>
  <rect width="${W}" height="${H}" fill="url(#sky)"/>
  <path d="M40 0 L120 0 L250 360 L10 360 Z" fill="url(#beam)"/>
  <path d="M348 0 L428 0 L458 360 L218 360 Z" fill="url(#beam)"/>
  ${bokeh}
  <path d="M0 292 Q${W / 2} 262 ${W} 292" stroke="${GOLD}" stroke-opacity="0.25" stroke-width="2" fill="none"/>
  ${crowd}
  <circle cx="${W / 2}" cy="190" r="200" fill="url(#halo)"/>`;
}

function finish() {
  return `<rect width="${W}" height="${H}" fill="url(#foot)"/><rect width="${W}" height="${H}" fill="url(#vig)"/>`;
}

// The torso outline shared by every outfit: neck at the centre top, sloping
// shoulders and the frame's foot.
const TORSO = `M196 ${NECK_Y + 4} C150 ${NECK_Y + 18} 92 ${NECK_Y + 26} 64 ${NECK_Y + 64} L26 ${H + 4} L${W - 26} ${H + 4} L${W - 64} ${NECK_Y + 64} C${W - 92} ${NECK_Y + 26} ${W - 150} ${NECK_Y + 18} ${W - 196} ${NECK_Y + 4} Z`;

// The accent of the portrait being drawn; outfits take their rim light from it.
let rimColour = GOLD;

function shading(col) {
  return `<path d="${TORSO}" fill="${col}"/>
  <path d="${TORSO}" fill="none" stroke="${rimColour}" stroke-opacity="0.55" stroke-width="3"/>
  <path d="M64 ${NECK_Y + 64} L26 ${H + 4} L96 ${H + 4} L104 ${NECK_Y + 60} Z" fill="#000" opacity="0.16"/>
  <path d="M${W - 64} ${NECK_Y + 64} L${W - 26} ${H + 4} L${W - 96} ${H + 4} L${W - 104} ${NECK_Y + 60} Z" fill="#000" opacity="0.16"/>`;
}

function suit({ jacket, shirt = '#f2efe8', tie = null, pocket = GOLD, open = false }) {
  const top = NECK_Y + 2;
  let out = shading(jacket);
  out += `<path d="M198 ${top} L234 ${top + 120} L270 ${top} L260 ${top - 10} L208 ${top - 10} Z" fill="${shirt}"/>`;
  if (open) {
    out += `<path d="M212 ${top - 8} L234 ${top + 40} L256 ${top - 8}" fill="none" stroke="${darken(shirt, 0.25)}" stroke-width="3"/>`;
  }
  if (tie) {
    out += `<path d="M226 ${top + 6} L242 ${top + 6} L246 ${top + 22} L240 ${top + 26} L250 ${top + 118} L234 ${top + 138} L218 ${top + 118} L228 ${top + 26} L222 ${top + 22} Z" fill="${tie}"/>`;
    out += `<path d="M228 ${top + 40} L246 ${top + 58} M224 ${top + 70} L248 ${top + 94}" stroke="${lighten(tie, 0.25)}" stroke-width="3" opacity="0.6"/>`;
  }
  // Lapels.
  const lap = darken(jacket, 0.28);
  out += `<path d="M198 ${top} L168 ${top + 30} L192 ${top + 60} L180 ${top + 74} L234 ${top + 170} L234 ${top + 130} Z" fill="${lap}"/>`;
  out += `<path d="M270 ${top} L300 ${top + 30} L276 ${top + 60} L288 ${top + 74} L234 ${top + 170} L234 ${top + 130} Z" fill="${lap}"/>`;
  out += `<path d="M234 ${top + 170} L234 ${H}" stroke="${darken(jacket, 0.4)}" stroke-width="2"/>`;
  out += `<circle cx="242" cy="${top + 196}" r="5" fill="${darken(jacket, 0.45)}"/>`;
  out += `<path d="M314 ${top + 100} L350 ${top + 96} L352 ${top + 104} L316 ${top + 108} Z" fill="${darken(jacket, 0.35)}"/>`;
  out += `<path d="M322 ${top + 98} L330 ${top + 84} L338 ${top + 97} L346 ${top + 86} L348 ${top + 97} Z" fill="${pocket}"/>`;
  return out;
}

function jersey({ main, trim, stripes = null, number = null }) {
  const top = NECK_Y + 2;
  let out = shading(main);
  if (stripes) {
    for (let x = 60; x < W - 40; x += 64) {
      out += `<path d="M${x} ${top + 40} L${x + 22} ${top + 40} L${x + 10} ${H} L${x - 12} ${H} Z" fill="${stripes}" opacity="0.55"/>`;
    }
    out += `<path d="${TORSO}" fill="none" stroke="${main}" stroke-width="0"/>`;
  }
  out += `<path d="M200 ${top - 2} Q234 ${top + 44} 268 ${top - 2}" stroke="${trim}" stroke-width="12" fill="none" stroke-linecap="round"/>`;
  out += `<path d="M70 ${top + 58} L100 ${top + 40} M${W - 70} ${top + 58} L${W - 100} ${top + 40}" stroke="${trim}" stroke-width="7" stroke-linecap="round"/>`;
  if (number) out += number;
  return out;
}

function tracksuit({ main, stripe }) {
  const top = NECK_Y + 2;
  let out = shading(main);
  out += `<path d="M200 ${top - 14} L196 ${top + 18} L234 ${top + 40} L272 ${top + 18} L268 ${top - 14} L234 ${top + 8} Z" fill="${darken(main, 0.25)}"/>`;
  out += `<path d="M234 ${top + 30} L234 ${H}" stroke="${lighten(main, 0.5)}" stroke-width="3"/>`;
  out += `<path d="M80 ${top + 60} L44 ${H} M92 ${top + 56} L58 ${H}" stroke="${stripe}" stroke-width="6"/>`;
  out += `<path d="M${W - 80} ${top + 60} L${W - 44} ${H} M${W - 92} ${top + 56} L${W - 58} ${H}" stroke="${stripe}" stroke-width="6"/>`;
  out += `<path d="M300 ${top + 110} l26 0 l0 26 l-26 0 Z" fill="${stripe}" opacity="0.85"/>`;
  return out;
}

function labcoat({ scrubs }) {
  const top = NECK_Y + 2;
  let out = shading('#eef2f0');
  out += `<path d="M198 ${top} L234 ${top + 90} L270 ${top} L258 ${top - 12} L210 ${top - 12} Z" fill="${scrubs}"/>`;
  out += `<path d="M198 ${top} L160 ${top + 36} L186 ${top + 70} L234 ${top + 200} L234 ${top + 96} Z" fill="#d5dcda"/>`;
  out += `<path d="M270 ${top} L308 ${top + 36} L282 ${top + 70} L234 ${top + 200} L234 ${top + 96} Z" fill="#d5dcda"/>`;
  out += `<path d="M234 ${top + 200} L234 ${H}" stroke="#b7c0be" stroke-width="2"/>`;
  out += `<rect x="310" y="${top + 104}" width="54" height="8" rx="2" fill="#c9d1cf"/>`;
  out += `<rect x="320" y="${top + 86}" width="6" height="26" rx="3" fill="${scrubs}"/><rect x="332" y="${top + 90}" width="6" height="22" rx="3" fill="#e34b4b"/>`;
  // A red cross badge on the left breast.
  out += `<g transform="translate(136 ${top + 96})"><rect x="-16" y="-16" width="32" height="32" rx="6" fill="#ffffff" stroke="#c9d1cf"/><path d="M-4 -11 h8 v7 h7 v8 h-7 v7 h-8 v-7 h-7 v-8 h7 Z" fill="#e34b4b"/></g>`;
  return out;
}

function bomber({ main }) {
  const top = NECK_Y + 2;
  let out = shading(main);
  out += `<path d="M234 ${top + 20} L234 ${H}" stroke="${lighten(main, 0.2)}" stroke-width="4"/>`;
  out += `<path d="M26 ${H - 30} L${W - 26} ${H - 30}" stroke="${lighten(main, 0.12)}" stroke-width="16" opacity="0.7"/>`;
  return out;
}

function scarf(a, b) {
  const top = NECK_Y - 10;
  let out = `<path d="M186 ${top} Q234 ${top + 50} 282 ${top} L292 ${top + 30} Q234 ${top + 86} 176 ${top + 30} Z" fill="${a}"/>`;
  for (let i = 0; i < 4; i++) {
    const x = 192 + i * 24;
    out += `<path d="M${x} ${top + 12 + (i === 1 || i === 2 ? 20 : 8)} l12 0 l0 26 l-12 0 Z" fill="${b}" opacity="0.9"/>`;
  }
  // The hanging end with stripes and a fringe.
  out += `<path d="M250 ${top + 50} L292 ${top + 44} L312 ${top + 230} L270 ${top + 236} Z" fill="${a}"/>`;
  for (let k = 0; k < 4; k++) {
    const y = top + 80 + k * 40;
    out += `<path d="M${254 + k * 2.2} ${y} L${296 + k * 2.2} ${y - 5} L${298 + k * 2.2} ${y + 12} L${256 + k * 2.2} ${y + 17} Z" fill="${b}"/>`;
  }
  for (let f = 0; f < 7; f++) {
    out += `<path d="M${272 + f * 6} ${top + 235 - f * 0.8} l1 18" stroke="${b}" stroke-width="3" stroke-linecap="round"/>`;
  }
  return out;
}

function fist(x, y, skin, w = 54, h = 46) {
  const sh = darken(skin, 0.22);
  return `<g transform="translate(${x} ${y})">
    <rect x="${-w / 2}" y="${-h / 2}" width="${w}" height="${h}" rx="16" fill="${skin}"/>
    <path d="M${-w / 2 + 14} ${-h / 2 + 6} l0 ${h * 0.5} M${-w / 2 + 27} ${-h / 2 + 4} l0 ${h * 0.5} M${-w / 2 + 40} ${-h / 2 + 6} l0 ${h * 0.5}" stroke="${sh}" stroke-width="2.5" stroke-linecap="round"/>
    <rect x="${-w / 2 - 8}" y="${-h / 2 + 10}" width="20" height="26" rx="9" fill="${mix(skin, sh, 0.35)}"/>
  </g>`;
}

function microphone(x, y, flag, skin) {
  return `<g transform="translate(${x} ${y}) rotate(-14)">
    <rect x="-11" y="30" width="22" height="120" rx="9" fill="#1a1d22"/>
    <rect x="-19" y="22" width="38" height="34" rx="5" fill="${flag}"/>
    <path d="M-12 34 h24 M-12 44 h24" stroke="${lighten(flag, 0.4)}" stroke-width="3"/>
    <circle cx="0" cy="0" r="28" fill="#2d3138"/>
    <circle cx="0" cy="0" r="28" fill="none" stroke="#4a5058" stroke-width="3"/>
    <path d="M-18 -10 h36 M-22 0 h44 M-18 10 h36 M-8 -22 v44 M8 -22 v44" stroke="#4a5058" stroke-width="2"/>
  </g>${fist(x + 18, y + 118, skin)}`;
}

function flare(x, y, skin) {
  return `<g transform="translate(${x} ${y})">
    <defs><radialGradient id="fire" cx="0.5" cy="0.6" r="0.5">
      <stop offset="0" stop-color="#fff6d0"/><stop offset="0.25" stop-color="#ffb347"/>
      <stop offset="0.6" stop-color="#ff4b2b" stop-opacity="0.7"/><stop offset="1" stop-color="#ff2a10" stop-opacity="0"/>
    </radialGradient></defs>
    <circle cx="0" cy="-70" r="150" fill="url(#fire)" opacity="0.55"/>
    <filter id="smoke" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="14"/></filter>
    <g filter="url(#smoke)" opacity="0.22"><circle cx="-10" cy="-180" r="34" fill="#d8d0cc"/><circle cx="-36" cy="-232" r="40" fill="#d8d0cc"/><circle cx="-20" cy="-292" r="46" fill="#d8d0cc"/></g>
    <path d="M0 -40 C-30 -70 -20 -110 0 -150 C20 -110 34 -80 0 -40 Z" fill="#ff6a2b"/>
    <path d="M0 -46 C-14 -64 -10 -90 0 -112 C10 -90 16 -70 0 -46 Z" fill="#ffd36a"/>
    <rect x="-9" y="-44" width="18" height="120" rx="4" fill="#c9302c"/>
    <rect x="-9" y="-10" width="18" height="10" fill="#f5efe0"/>
  </g>${fist(x, y + 44, skin, 58, 50)}`;
}

function stethoscope() {
  const top = NECK_Y;
  return `<path d="M204 ${top - 4} C180 ${top + 60} 176 ${top + 120} 200 ${top + 150} M264 ${top - 4} C288 ${top + 60} 292 ${top + 100} 280 ${top + 140}" stroke="#2a2f36" stroke-width="7" fill="none" stroke-linecap="round"/>
  <path d="M200 ${top + 150} C212 ${top + 176} 250 ${top + 178} 262 ${top + 150}" stroke="#2a2f36" stroke-width="7" fill="none"/>
  <circle cx="280" cy="${top + 150}" r="15" fill="#c8ccd2" stroke="#2a2f36" stroke-width="5"/>`;
}

function whistleLanyard(cord) {
  const top = NECK_Y;
  return `<path d="M204 ${top - 2} L226 ${top + 130} M264 ${top - 2} L242 ${top + 130}" stroke="${cord}" stroke-width="5" fill="none"/>
  <g transform="translate(234 ${top + 150})">
    <circle cx="0" cy="8" r="20" fill="#c8ccd2"/><rect x="-6" y="-22" width="40" height="18" rx="6" fill="#c8ccd2" transform="rotate(-20)"/>
    <circle cx="0" cy="8" r="9" fill="#8d949c"/><circle cx="-6" cy="-24" r="6" fill="none" stroke="${cord}" stroke-width="3"/>
  </g>`;
}

function armband(gold) {
  const top = NECK_Y;
  return `<g transform="translate(${W - 58} ${top + 116}) rotate(16)">
    <rect x="-36" y="-20" width="72" height="40" rx="8" fill="${gold}"/>
    <rect x="-36" y="-20" width="72" height="6" fill="${lighten(gold, 0.4)}"/>
    <path d="M10 -9 A12 12 0 1 0 10 9" stroke="#1a1204" stroke-width="6" fill="none" stroke-linecap="round"/>
  </g>`;
}

function clipboard(x, y, skin) {
  return `<g transform="translate(${x} ${y}) rotate(8)">
    <rect x="-70" y="-90" width="140" height="180" rx="10" fill="#6b4a2a"/>
    <rect x="-58" y="-74" width="116" height="156" rx="4" fill="#1f5c3e"/>
    <path d="M-58 4 h116 M0 -74 v156" stroke="#f5efe0" stroke-width="2" opacity="0.7"/>
    <circle cx="0" cy="4" r="16" fill="none" stroke="#f5efe0" stroke-width="2" opacity="0.7"/>
    <circle cx="-30" cy="-40" r="6" fill="#ffe285"/><circle cx="28" cy="-30" r="6" fill="#ffe285"/><circle cx="-20" cy="44" r="6" fill="#e34b4b"/>
    <path d="M-26 -34 Q0 -60 24 -34" stroke="#ffe285" stroke-width="3" fill="none"/>
    <rect x="-26" y="-100" width="52" height="20" rx="5" fill="#c8ccd2"/>
  </g>${fist(x - 70, y + 40, skin)}`;
}

function redCard(x, y, skin) {
  return `<g transform="translate(${x} ${y}) rotate(12)">
    <rect x="-36" y="-64" width="72" height="104" rx="8" fill="#e0302e"/>
    <rect x="-36" y="-64" width="72" height="104" rx="8" fill="none" stroke="#fff" stroke-opacity="0.25" stroke-width="3"/>
    <rect x="-60" y="-40" width="72" height="104" rx="8" fill="#f4c430" transform="rotate(-16)" opacity="0.95"/>
  </g>${fist(x + 2, y + 46, skin)}`;
}

function tablet(x, y, skin) {
  return `<g transform="translate(${x} ${y}) rotate(-6)">
    <rect x="-84" y="-60" width="168" height="120" rx="12" fill="#15191e"/>
    <rect x="-74" y="-50" width="148" height="100" rx="4" fill="#0f2a22"/>
    <path d="M-60 30 L-30 10 L0 18 L30 -12 L60 -30" stroke="${GOLD_BRIGHT}" stroke-width="5" fill="none" stroke-linecap="round" stroke-linejoin="round"/>
    <rect x="-62" y="20" width="14" height="22" fill="#2cc47f" opacity="0.8"/><rect x="-38" y="8" width="14" height="34" fill="#2cc47f" opacity="0.8"/>
    <rect x="-14" y="0" width="14" height="42" fill="#2cc47f" opacity="0.8"/><rect x="10" y="-14" width="14" height="56" fill="#2cc47f" opacity="0.8"/>
    <rect x="34" y="-26" width="14" height="68" fill="#2cc47f" opacity="0.8"/>
  </g>${fist(x - 84, y + 30, skin)}${fist(x + 84, y + 24, skin)}`;
}

function contract(x, y, skin) {
  return `<g transform="translate(${x} ${y}) rotate(-10)">
    <rect x="-60" y="-80" width="120" height="160" rx="4" fill="#f5efe0"/>
    <path d="M-44 -56 h88 M-44 -40 h88 M-44 -24 h70 M-44 -8 h88 M-44 8 h60" stroke="#9a9080" stroke-width="4"/>
    <path d="M-40 44 c10 -14 20 8 30 -4 s14 -10 24 2" stroke="#1a1d22" stroke-width="3" fill="none"/>
    <circle cx="36" cy="50" r="17" fill="${GOLD}"/><circle cx="36" cy="50" r="11" fill="none" stroke="#8a5e14" stroke-width="2"/>
  </g>${fist(x + 40, y + 64, skin)}`;
}

function ball(x, y, r = 62) {
  let patches = '';
  const pent = (cx, cy, s, rot) => {
    let d = '';
    for (let i = 0; i < 5; i++) {
      const a = rot + (i * 2 * Math.PI) / 5;
      d += `${i ? 'L' : 'M'}${n(cx + s * Math.cos(a))} ${n(cy + s * Math.sin(a))}`;
    }
    return `<path d="${d}Z" fill="#1a1d22"/>`;
  };
  patches += pent(0, 0, r * 0.3, -Math.PI / 2);
  for (let i = 0; i < 5; i++) {
    const a = -Math.PI / 2 + (i * 2 * Math.PI) / 5;
    patches += pent(Math.cos(a) * r * 0.82, Math.sin(a) * r * 0.82, r * 0.22, a + Math.PI);
    patches += `<path d="M${n(Math.cos(a) * r * 0.3)} ${n(Math.sin(a) * r * 0.3)} L${n(Math.cos(a) * r * 0.62)} ${n(Math.sin(a) * r * 0.62)}" stroke="#1a1d22" stroke-width="2.5"/>`;
  }
  return `<g transform="translate(${x} ${y})">
    <defs><clipPath id="ballclip"><circle r="${r}"/></clipPath>
    <radialGradient id="ballshade" cx="0.35" cy="0.3" r="0.8"><stop offset="0" stop-color="#fff" stop-opacity="0"/><stop offset="1" stop-color="#000" stop-opacity="0.45"/></radialGradient></defs>
    <circle r="${r}" fill="#f7f7f2"/><g clip-path="url(#ballclip)">${patches}</g>
    <circle r="${r}" fill="url(#ballshade)"/><circle r="${r}" fill="none" stroke="#1a1d22" stroke-width="2"/>
  </g>`;
}

function badge(x, y, col) {
  let d = '';
  for (let i = 0; i < 10; i++) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    const rr = i % 2 ? 5 : 12;
    d += `${i ? 'L' : 'M'}${n(x + rr * Math.cos(a))} ${n(y + rr * Math.sin(a))}`;
  }
  return `<circle cx="${x}" cy="${y}" r="20" fill="${darken(col, 0.5)}" stroke="${col}" stroke-width="3"/><path d="${d}Z" fill="${col}"/>`;
}

function numberBadge(text, col) {
  return `<text x="${W / 2 + 96}" y="${NECK_Y + 160}" text-anchor="middle" font-family="Barlow Condensed" font-weight="700" font-size="64" fill="${col}" opacity="0.9">${text}</text>`;
}

const CHARACTERS = [
  {
    id: 'baskan_demir', accent: '#C93B52', bg: '#5C1524', seed: 11,
    face: { seed: 'baskan', hair: 'balding', hairColor: 'd9dbe6', facialHair: 'walrus', skinColor: 'd78774', eyes: 'open', mouth: 'smirk', nose: 'wrinkles', clothingColor: '1e2230' },
    dress: (c) => suit({ jacket: '#1f2230', tie: c.accent, pocket: GOLD }) + badge(132, NECK_Y + 96, GOLD),
  },
  {
    id: 'kaptan_arda', accent: '#34B579', bg: '#134B32', seed: 12,
    face: { seed: 'arda', hair: 'fade', hairColor: '2a2230', facialHair: 'shadow', skinColor: 'e5a07e', eyes: 'open', mouth: 'bigSmile', nose: 'smallRound', clothingColor: '34b579' },
    dress: (c) => jersey({ main: c.accent, trim: CREAM, stripes: darken(c.accent, 0.3), number: numberBadge('10', CREAM) }) + armband(GOLD_BRIGHT),
  },
  {
    id: 'merve_kaya', accent: '#E3963E', bg: '#7A4517', seed: 13,
    face: { seed: 'merve', hair: 'long', hairColor: '4a2e24', skinColor: 'eeb4a4', eyes: 'open', mouth: 'smile', nose: 'smallRound', clothingColor: 'e3963e' },
    dress: (c) => suit({ jacket: darken(c.accent, 0.35), shirt: CREAM, open: true, pocket: c.accent })
      + `<path d="M206 ${NECK_Y} L196 ${NECK_Y + 150} M262 ${NECK_Y} L250 ${NECK_Y + 140}" stroke="#2cc47f" stroke-width="4"/><rect x="176" y="${NECK_Y + 146}" width="56" height="40" rx="5" fill="${CREAM}" stroke="#2cc47f" stroke-width="3"/><rect x="184" y="${NECK_Y + 154}" width="18" height="22" fill="${c.accent}"/><path d="M206 ${NECK_Y + 158} h18 M206 ${NECK_Y + 168} h14" stroke="#6a6050" stroke-width="3"/>`
      + microphone(110, NECK_Y + 4, c.accent, '#eeb4a4'),
  },
  {
    id: 'hoca_selim', accent: '#4C88C9', bg: '#16304E', seed: 14,
    face: { seed: 'selim', hair: 'shortCombover', hairColor: '8c8f99', facialHair: 'beardMustache', skinColor: 'b16a5b', eyes: 'glasses', mouth: 'smile', nose: 'mediumRound', clothingColor: '4c88c9' },
    dress: (c) => tracksuit({ main: darken(c.accent, 0.2), stripe: CREAM }) + whistleLanyard(GOLD) + clipboard(350, NECK_Y + 160, '#b16a5b'),
  },
  {
    id: 'ultra_kerem', accent: '#DF5636', bg: '#6E2112', seed: 15,
    face: { seed: 'kerem', hair: 'buzzcut', hairColor: '241c20', facialHair: 'goatee', skinColor: 'd78774', eyes: 'open', mouth: 'surprise', nose: 'mediumRound', clothingColor: '1a1d22' },
    dress: (c) => bomber({ main: '#1b1e24' }) + scarf(c.accent, CREAM) + flare(88, NECK_Y + 70, '#d78774'),
  },
  {
    id: 'dr_zeynep', accent: '#36B1B8', bg: '#114B52', seed: 16,
    face: { seed: 'zeynep', hair: 'straightBun', hairColor: '2a1e1c', skinColor: 'e7a391', eyes: 'open', mouth: 'smile', nose: 'smallRound', clothingColor: '36b1b8' },
    dress: (c) => labcoat({ scrubs: c.accent }) + stethoscope(),
  },
  {
    id: 'menajer_volkan', accent: '#A965D6', bg: '#3E1B54', seed: 17,
    face: { seed: 'volkan', hair: 'shortComboverChops', hairColor: '1d1620', facialHair: 'pyramid', skinColor: 'e5a07e', eyes: 'sunglasses', mouth: 'smirk', nose: 'mediumRound', clothingColor: 'a965d6' },
    dress: (c) => suit({ jacket: darken(c.accent, 0.45), shirt: '#15121a', open: true, pocket: GOLD_BRIGHT })
      + `<path d="M210 ${NECK_Y + 2} Q234 ${NECK_Y + 70} 258 ${NECK_Y + 2}" stroke="${GOLD}" stroke-width="4" fill="none"/>`
      + contract(120, NECK_Y + 150, '#e5a07e'),
  },
  {
    id: 'hakan_bey', accent: '#D4A446', bg: '#5C4315', seed: 18,
    face: { seed: 'hakan', hair: 'shortCombover', hairColor: '5a4032', facialHair: 'shadow', skinColor: 'eeb4a4', eyes: 'glasses', mouth: 'smile', nose: 'wrinkles', clothingColor: '20283a' },
    dress: (c) => suit({ jacket: '#1d2536', tie: c.accent, pocket: c.accent }) + tablet(W / 2, NECK_Y + 176, '#eeb4a4'),
  },
  {
    id: 'hakem_tff', accent: '#D94A4A', bg: '#23272D', seed: 19,
    face: { seed: 'tff', hair: 'buzzcut', hairColor: 'b8bcc6', facialHair: 'shadow', skinColor: 'd78774', eyes: 'open', mouth: 'frown', nose: 'mediumRound', clothingColor: '111317' },
    dress: () => suit({ jacket: '#121418', tie: '#2a2f38', pocket: '#d94a4a' }) + badge(132, NECK_Y + 96, GOLD) + redCard(372, NECK_Y + 96, '#d78774'),
  },
  {
    id: 'genc_emre', accent: '#2BB59B', bg: '#0F5347', seed: 20,
    face: { seed: 'emre', hair: 'curlyHighTop', hairColor: '1a1416', skinColor: '92594b', eyes: 'happy', mouth: 'bigSmile', nose: 'smallRound', clothingColor: '2bb59b' },
    dress: (c) => jersey({ main: c.accent, trim: GOLD_BRIGHT, number: numberBadge('17', CREAM) }) + badge(150, NECK_Y + 100, GOLD_BRIGHT) + ball(96, H - 64, 70),
  },
];

function portraitSvg(c) {
  rimColour = lighten(c.accent, 0.2);
  const body = backdrop(c, c.seed) + face(c.face) + c.dress(c) + finish();
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${W} ${H}" width="${W}" height="${H}">${body}</svg>`;
}

// The matchday card: no face, a pitch-side view under the lights with the
// ball on the touchline and the gold accent of the day.
function matchdaySvg() {
  const id = 'md';
  const accent = '#E8BF52';
  const body = [
    `<rect width="${W}" height="${H}" fill="url(#${id}sky)"/>`,
    S.floodlight(id, 80, 70, 0.5, [-120, 300, 420]),
    S.floodlight(id, 388, 70, 0.5, [170, 600, 420]),
    S.stand(id, W, 200, 330, 31, 0.55),
    S.boards(id, W, 330, 26, 9),
    S.pitch(id, W, 356, H, {
      vanishX: 0.5, vanishDepth: 260, stripes: 14, lineOpacity: 0.55, lineWidth: 4,
      halfwayX: 234, circleY: 0.5, circleR: 190, squash: 0.3,
    }),
    `<ellipse cx="${W / 2}" cy="440" rx="320" ry="110" fill="url(#${id}pool)"/>`,
    `<ellipse cx="300" cy="${H - 38}" rx="70" ry="14" fill="#000" opacity="0.35"/>`,
    ball(300, H - 92, 56),
    `<rect width="${W}" height="${H}" fill="${accent}" opacity="0.06"/>`,
    `<rect width="${W}" height="${H}" fill="url(#${id}vignette)"/>`,
  ].join('');
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${W} ${H}" width="${W}" height="${H}"><defs>${S.defs(id, { pitchFar: '#1b5a3a', pitchNear: '#123626' })}</defs>${body}</svg>`;
}

const RASTER_WIDTH = W * 2;

function build() {
  const out = {};
  for (const c of CHARACTERS) {
    const file = path.join(ASSETS, 'portraits', `${c.id}.jpg`);
    out[c.id] = writeJpeg(file, portraitSvg(c), RASTER_WIDTH, 86);
  }
  out.matchday_card = writeJpeg(path.join(ASSETS, 'portraits', 'matchday_card.jpg'), matchdaySvg(), RASTER_WIDTH, 86);
  return out;
}

module.exports = { build, CHARACTERS };

if (require.main === module) {
  for (const [k, v] of Object.entries(build())) console.log(`${k}.jpg`, v);
}

// The game's crest: a laurel ring around a shield with the "VZ" monogram and
// three stars, over a ribbon with the game's name. Drawn centred on 0,0 in
// the card back's units (the ring is 264 across); it fills with the gradients
// "gold" and "shieldFill", which the enclosing SVG defines. The card back and
// the application icon both draw it from here.
'use strict';
const { n } = require('./kit');

function laurel(side) {
  let out = '';
  for (let i = 0; i < 9; i++) {
    const deg = -78 + i * 17;
    const a = (deg * Math.PI) / 180;
    const x = side * Math.cos(a) * 106;
    const y = -Math.sin(a) * 106;
    // Along the ring's tangent, tipped outward like a real laurel leaf.
    const rot = -side * deg + side * 28;
    out += `<ellipse cx="${n(x)}" cy="${n(y)}" rx="6.5" ry="16" transform="rotate(${n(rot)} ${n(x)} ${n(y)})" fill="url(#gold)"/>`;
  }
  return out;
}

function starPath(cx, cy, ro, ri) {
  let d = '';
  for (let i = 0; i < 10; i++) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    const rr = i % 2 ? ri : ro;
    d += `${i ? 'L' : 'M'}${n(cx + rr * Math.cos(a))} ${n(cy + rr * Math.sin(a))}`;
  }
  return d + 'Z';
}

// ribbon: false leaves out the name banner, whose small letters would only
// blur on an icon.
function emblem(gold, goldBright, { ribbon = true } = {}) {
  const banner = ribbon ? `
    <path d="M-92 112 L92 112 L104 128 L92 144 L-92 144 L-104 128 Z" fill="url(#gold)"/>
    <path d="M-86 117 L86 117 L95 128 L86 139 L-86 139 L-95 128 Z" fill="#0d3a2a"/>
    <text x="0" y="135.5" text-anchor="middle" font-family="Barlow Condensed" font-weight="700" font-size="20" letter-spacing="3" fill="${goldBright}">VELDAR VE ZIMRAL</text>` : '';
  return `
    <circle r="132" fill="none" stroke="url(#gold)" stroke-width="4"/>
    <circle r="122" fill="none" stroke="${gold}" stroke-opacity="0.5" stroke-width="1.4"/>
    ${laurel(1)}${laurel(-1)}
    <path d="M0 -96 L72 -70 L72 6 C72 52 38 80 0 100 C-38 80 -72 52 -72 6 L-72 -70 Z" fill="url(#shieldFill)" stroke="url(#gold)" stroke-width="5"/>
    <path d="M0 -84 L62 -62 L62 4 C62 44 32 68 0 86 C-32 68 -62 44 -62 4 L-62 -62 Z" fill="none" stroke="${gold}" stroke-opacity="0.5" stroke-width="1.4"/>
    <text x="0" y="30" text-anchor="middle" font-family="Playfair Display" font-weight="700" font-size="74" fill="url(#gold)">VZ</text>
    <path d="${starPath(0, -52, 16, 7)}" fill="url(#gold)"/>
    <path d="${starPath(-34, -44, 8, 3.5)}" fill="${gold}" opacity="0.85"/>
    <path d="${starPath(34, -44, 8, 3.5)}" fill="${gold}" opacity="0.85"/>${banner}
  `;
}

// The felt, the gold and the shield's fill that the emblem and the card back
// paint with, as the content of a <defs>.
function defs(gold, goldBright, goldDeep) {
  return `    <radialGradient id="felt" cx="0.5" cy="0.45" r="0.75">
      <stop offset="0" stop-color="#17573f"/>
      <stop offset="0.55" stop-color="#0d3a2a"/>
      <stop offset="1" stop-color="#061c14"/>
    </radialGradient>
    <linearGradient id="gold" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="${goldBright}"/>
      <stop offset="0.45" stop-color="${gold}"/>
      <stop offset="1" stop-color="${goldDeep}"/>
    </linearGradient>
    <radialGradient id="halo" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="${goldBright}" stop-opacity="0.35"/>
      <stop offset="1" stop-color="${goldBright}" stop-opacity="0"/>
    </radialGradient>
    <linearGradient id="shieldFill" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#145a40"/>
      <stop offset="1" stop-color="#0a2e21"/>
    </linearGradient>
`;
}

module.exports = { emblem, defs, starPath };

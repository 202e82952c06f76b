// Writes the stadium background, the card back and the matchday card.
'use strict';
const path = require('path');
const { ASSETS, writeJpeg, rng, n } = require('./lib/kit');
const S = require('./lib/stadium');
const C = require('./lib/crest');

// Drawn on the 720 x 1280 canvas, rasterised at twice that.
function stadiumBackground() {
  const id = 'bg';
  const W = 720;
  const H = 1280;
  const r = rng(7);
  let stars = '';
  for (let i = 0; i < 90; i++) {
    stars += `<circle cx="${n(r() * W)}" cy="${n(r() * 360)}" r="${n(r.range(0.4, 1.2))}" fill="#dfe8e0" opacity="${n(r.range(0.15, 0.5))}"/>`;
  }
  const body = [
    `<rect width="${W}" height="${H}" fill="url(#${id}sky)"/>`,
    stars,
    `<ellipse cx="360" cy="470" rx="560" ry="220" fill="url(#${id}skyglow)"/>`,
    S.floodlight(id, 92, 150, 0.74, [-260, 430, 1120]),
    S.floodlight(id, 628, 150, 0.74, [290, 980, 1120]),
    S.stand(id, W, 520, 860, 11, 0.62),
    S.boards(id, W, 860, 30, 5),
    S.pitch(id, W, 890, H, {
      vanishX: 0.5, vanishDepth: 900, stripes: 18, lineOpacity: 0.32, lineWidth: 3,
      halfwayX: 360, circleY: 0.42, circleR: 170, squash: 0.24,
    }),
    `<ellipse cx="360" cy="1010" rx="460" ry="190" fill="url(#${id}pool)"/>`,
    `<rect width="${W}" height="${H}" fill="url(#${id}haze)"/>`,
    `<rect width="${W}" height="${H}" fill="url(#${id}vignette)"/>`,
    // Keeps cream text readable anywhere on top.
    `<rect width="${W}" height="${H}" fill="#050b0d" opacity="0.32"/>`,
  ].join('');
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${W} ${H}" width="${W}" height="${H}"><defs>${S.defs(id, { pitchFar: '#123b2a', pitchNear: '#0a2719' })}</defs>${body}</svg>`;
  return writeJpeg(path.join(ASSETS, 'backgrounds', 'stadium_bg.jpg'), svg, W * 2, 84);
}

// Gold filigree on deep green: a lattice, a double frame with corner
// flourishes and the club-less game emblem in the middle.
function cardBack() {
  const W = 500;
  // Between the card's proportions (452 x 508) and the title crest's
  // (300 x 396): both draw it "cover", so the frame sits far enough in on
  // every side to survive either crop.
  const H = 610;
  const FX = 38;
  const FY = 42;
  const gold = '#e6b846';
  const goldBright = '#ffe285';
  const goldDeep = '#8a5e14';
  let lattice = '';
  const step = 28;
  for (let k = -H; k < W + H; k += step) {
    lattice += `<path d="M${k} 0 L${k + H} ${H}" stroke="${gold}" stroke-opacity="0.13" stroke-width="1"/>`;
    lattice += `<path d="M${k} ${H} L${k + H} 0" stroke="${gold}" stroke-opacity="0.13" stroke-width="1"/>`;
  }
  let dots = '';
  for (let y = 0; y <= H; y += step) {
    for (let x = (y / step) % 2 ? step / 2 : 0; x <= W; x += step) {
      dots += `<circle cx="${x}" cy="${y}" r="1.6" fill="${gold}" opacity="0.28"/>`;
    }
  }
  const flourish = (x, y, sx, sy) => `<g transform="translate(${x} ${y}) scale(${sx} ${sy})">
    <path d="M8 70 L8 8 L70 8" stroke="url(#gold)" stroke-width="2.4" fill="none"/>
    <path d="M18 96 L18 18 L96 18" stroke="${gold}" stroke-opacity="0.55" stroke-width="1.2" fill="none"/>
    <path d="M8 70 C8 88 26 92 30 80 C33 70 22 66 18 72" stroke="url(#gold)" stroke-width="2" fill="none"/>
    <path d="M70 8 C88 8 92 26 80 30 C70 33 66 22 72 18" stroke="url(#gold)" stroke-width="2" fill="none"/>
    <path d="M8 -4 L20 8 L8 20 L-4 8 Z" fill="url(#gold)"/>
    <circle cx="32" cy="32" r="3.5" fill="url(#gold)"/>
  </g>`;
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${W} ${H}" width="${W}" height="${H}">
  <defs>
${C.defs(gold, goldBright, goldDeep)}  </defs>
  <rect width="${W}" height="${H}" fill="url(#felt)"/>
  ${lattice}${dots}
  <rect x="${FX}" y="${FY}" width="${W - 2 * FX}" height="${H - 2 * FY}" rx="18" fill="none" stroke="url(#gold)" stroke-width="5"/>
  <rect x="${FX + 14}" y="${FY + 14}" width="${W - 2 * FX - 28}" height="${H - 2 * FY - 28}" rx="12" fill="none" stroke="${gold}" stroke-opacity="0.75" stroke-width="1.6"/>
  <rect x="${FX + 22}" y="${FY + 22}" width="${W - 2 * FX - 44}" height="${H - 2 * FY - 44}" rx="9" fill="none" stroke="${gold}" stroke-opacity="0.35" stroke-width="1" stroke-dasharray="2 5"/>
  ${flourish(FX + 8, FY + 8, 1, 1)}${flourish(W - FX - 8, FY + 8, -1, 1)}${flourish(FX + 8, H - FY - 8, 1, -1)}${flourish(W - FX - 8, H - FY - 8, -1, -1)}
  <circle cx="${W / 2}" cy="${H / 2}" r="200" fill="url(#halo)"/>
  <g transform="translate(${W / 2} ${H / 2 - 6})">${C.emblem(gold, goldBright)}</g>
</svg>`;
  return writeJpeg(path.join(ASSETS, 'cards', 'card_back.jpg'), svg, W * 2, 88);
}

module.exports = { stadiumBackground, cardBack };

if (require.main === module) {
  console.log('stadium_bg.jpg', stadiumBackground());
  console.log('card_back.jpg', cardBack());
}

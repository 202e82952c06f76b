// Builds one PNG that shows every packaged picture side by side (background,
// card back, portraits, icons tinted as the game tints them, particles on the
// dark stage, and the type), to judge the set as a whole.
// Usage: node contact_sheet.js [out.png]   (default: build-assets/contact_sheet.png)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { Resvg } = require('@resvg/resvg-js');
const { ROOT, ASSETS } = require('./lib/kit');
const { SOURCE: ICONS } = require('./build_icons');
const { CHARACTERS } = require('./build_portraits');

const out = process.argv[2] || path.join(ROOT, 'build-assets', 'contact_sheet.png');
const W = 2000;
const uri = (file, mime) => `data:${mime};base64,${fs.readFileSync(file).toString('base64')}`;
const esc = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;');

// Static cuts of the variable sans at the two weights the game uses, so the
// sheet shows what FreeType will draw at "wght" 500 and 700.
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'veldar-sheet-'));
const cut = (weight) => {
  const file = path.join(tmp, `jakarta-${weight}.ttf`);
  execFileSync('/usr/bin/python3', ['-c', `
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib.instancer import instantiateVariableFont
f = instantiateVariableFont(TTFont(sys.argv[1]), {"wght": ${weight}})
for rec in f["name"].names:
    if rec.nameID in (1, 4, 16):
        rec.string = "Jakarta${weight}"
f.save(sys.argv[2])`, path.join(ASSETS, 'fonts', 'PlusJakartaSans.ttf'), file]);
  return file;
};
const jakarta500 = cut(500);
const jakarta700 = cut(700);

let y = 40;
const parts = [];
const label = (x, yy, text, size = 22, colour = '#b9b09a', family = 'Barlow Condensed') =>
  `<text x="${x}" y="${yy}" font-family="${family}" font-size="${size}" fill="${colour}">${esc(text)}</text>`;

parts.push(label(40, y + 10, 'VELDAR VE ZIMRAL — PAKET GÖRSELLERİ', 40, '#ffe285', 'Playfair Display'));
y += 50;

// Background and card back, at the same height.
const rowH = 640;
parts.push(`<image href="${uri(path.join(ASSETS, 'backgrounds', 'stadium_bg.jpg'), 'image/jpeg')}" x="40" y="${y}" width="360" height="${rowH}"/>`);
parts.push(label(40, y + rowH + 28, 'backgrounds/stadium_bg.jpg'));
parts.push(`<image href="${uri(path.join(ASSETS, 'cards', 'card_back.jpg'), 'image/jpeg')}" x="430" y="${y}" width="${rowH * 500 / 610}" height="${rowH}"/>`);
parts.push(label(430, y + rowH + 28, 'cards/card_back.jpg'));
// The two ways the back is cropped: the card (452 x 508) and the title crest (300 x 396).
const backUri = uri(path.join(ASSETS, 'cards', 'card_back.jpg'), 'image/jpeg');
const cx0 = 430 + (rowH * 500) / 610 + 420;
parts.push(`<clipPath id="crop1"><rect x="${cx0}" y="${y}" width="226" height="254" rx="12"/></clipPath>`);
parts.push(`<image href="${backUri}" x="${cx0}" y="${y}" width="226" height="254" preserveAspectRatio="xMidYMid slice" clip-path="url(#crop1)"/>`);
parts.push(label(cx0, y + 280, 'card crop', 18));
parts.push(`<rect x="${cx0 - 3}" y="${y + 317}" width="156" height="204" rx="14" fill="none" stroke="#e6b846" stroke-width="3"/>`);
parts.push(`<clipPath id="crop2"><rect x="${cx0}" y="${y + 320}" width="150" height="198" rx="10"/></clipPath>`);
parts.push(`<image href="${backUri}" x="${cx0}" y="${y + 320}" width="150" height="198" preserveAspectRatio="xMidYMid slice" clip-path="url(#crop2)"/>`);
parts.push(label(cx0, y + 546, 'title crest crop', 18));

// A mock-up of a card on the stage: portrait "cover" inside the card frame.
const mx = 430 + (rowH * 500) / 610 + 40;
const c0 = CHARACTERS[0];
parts.push(`<image href="${uri(path.join(ASSETS, 'backgrounds', 'stadium_bg.jpg'), 'image/jpeg')}" x="${mx}" y="${y}" width="360" height="${rowH}" preserveAspectRatio="xMidYMid slice"/>`);
parts.push(`<rect x="${mx + 27}" y="${y + 200}" width="306" height="343" rx="18" fill="${c0.bg}" stroke="${c0.accent}" stroke-width="4"/>`);
parts.push(`<clipPath id="cardclip"><rect x="${mx + 34}" y="${y + 207}" width="292" height="329" rx="14"/></clipPath>`);
parts.push(`<image href="${uri(path.join(ASSETS, 'portraits', `${c0.id}.jpg`), 'image/jpeg')}" x="${mx + 34}" y="${y + 207}" width="292" height="329" preserveAspectRatio="xMidYMid slice" clip-path="url(#cardclip)"/>`);
parts.push(`<text x="${mx + 180}" y="${y + 120}" text-anchor="middle" font-family="Jakarta500" font-size="20" fill="#f5efe0">Taraftar bu akşam şampiyonluk istiyor.</text>`);
parts.push(`<text x="${mx + 180}" y="${y + 160}" text-anchor="middle" font-family="Barlow Condensed" font-size="26" fill="#ffe285">BAŞKAN DEMİR • Kulüp Başkanı</text>`);
parts.push(label(mx, y + rowH + 28, 'card on the stage'));
y += rowH + 70;

// Portraits.
const pw = 234;
const ph = 262;
CHARACTERS.map((c) => c.id).concat(['matchday_card']).forEach((id, i) => {
  const x = 40 + (i % 7) * (pw + 40);
  const yy = y + Math.floor(i / 7) * (ph + 50);
  parts.push(`<image href="${uri(path.join(ASSETS, 'portraits', `${id}.jpg`), 'image/jpeg')}" x="${x}" y="${yy}" width="${pw}" height="${ph}"/>`);
  parts.push(label(x, yy + ph + 26, `${id}.jpg`, 20));
});
y += 2 * (ph + 50) + 20;

// Icons tinted bright gold on ghost-button slabs, as in the top bar.
Object.keys(ICONS).forEach((name, i) => {
  const x = 40 + (i % 11) * 175;
  const yy = y + Math.floor(i / 11) * 130;
  const body = fs.readFileSync(path.join(ASSETS, 'icons', `${name}.svg`), 'utf8')
    .replace(/^<svg[^>]*>/, '').replace(/<\/svg>\s*$/, '').replace(/#ffffff/g, '#ffe285');
  parts.push(`<rect x="${x}" y="${yy}" width="80" height="80" rx="14" fill="#1b2b36" stroke="#0b1319" stroke-width="2"/>`);
  parts.push(`<g transform="translate(${x + 12} ${yy + 12}) scale(${56 / 512})">${body}</g>`);
  parts.push(label(x, yy + 104, `${name}.svg`, 18));
});
y += 2 * 130 + 20;

// Particles, tinted as the effects tint them, on the dark stage.
const tints = [['star_08', '#ffe285'], ['star_07', '#54f5a2'], ['circle_05', '#fad870'], ['light_02', '#fff7dc'], ['magic_05', '#e34b4b'], ['spark_04', '#ff5e5e'], ['flare_01', '#e6b846']];
parts.push(`<rect x="20" y="${y - 10}" width="${W - 40}" height="250" rx="12" fill="#0b1116"/>`);
tints.forEach(([name, colour], i) => {
  const x = 40 + i * 270;
  const [r, g, b] = [1, 3, 5].map((k) => parseInt(colour.slice(k, k + 2), 16) / 255);
  parts.push(`<filter id="tint${i}"><feColorMatrix type="matrix" values="${r} 0 0 0 0  0 ${g} 0 0 0  0 0 ${b} 0 0  0 0 0 1 0"/></filter>`);
  parts.push(`<image href="${uri(path.join(ASSETS, 'particles', `${name}.png`), 'image/png')}" x="${x}" y="${name === 'spark_04' ? y + 50 : y}" width="200" height="${name === 'spark_04' ? 50 : 200}" filter="url(#tint${i})"/>`);
  parts.push(label(x, y + 226, `${name}.png`, 18));
});
y += 270;

// Type.
const lines = [
  ['Playfair Display', 'serif_bold · Şampiyonluk Gecesi: İmzalar Atıldı!', 44, '#ffe285'],
  ['Jakarta500', 'sans_med (500) · Çılgın tribünler, ağır görevler: şimdi karar senin, hocam.', 30, '#f5efe0'],
  ['Jakarta700', 'sans_bold (700) · ÖNDE PRES • KONTROLLÜ PAS • GENÇLİK PROJESİ', 30, '#f5efe0'],
  ['Barlow Condensed', 'cond_bold · TARAFTAR  KASA  TAKIM  YÖNETİM  ZOR  GOOOOL!  İMZALANDI!', 38, '#e6b846'],
  ['DejaVu Sans', 'fallback · ★ ☆ • → − ≤ ► ◄ ● ⚠ ⚡ ✓ ✕ « »', 30, '#b9b09a'],
];
lines.forEach(([family, text, size, colour], i) => {
  parts.push(`<text x="40" y="${y + 40 + i * 58}" font-family="${family}" font-size="${size}" fill="${colour}">${esc(text)}</text>`);
});
y += lines.length * 58 + 40;

const H = Math.ceil(y);
const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}" viewBox="0 0 ${W} ${H}">
<rect width="${W}" height="${H}" fill="#111a21"/>${parts.join('\n')}</svg>`;
const png = new Resvg(svg, {
  fitTo: { mode: 'width', value: W },
  font: {
    loadSystemFonts: false,
    fontFiles: [
      path.join(ASSETS, 'fonts', 'PlayfairDisplay-Bold.ttf'), path.join(ASSETS, 'fonts', 'BarlowCondensed-Bold.ttf'),
      path.join(ASSETS, 'fonts', 'DejaVuSans.ttf'), jakarta500, jakarta700,
    ],
    defaultFontFamily: 'Barlow Condensed',
  },
}).render().asPng();
fs.mkdirSync(path.dirname(out), { recursive: true });
fs.writeFileSync(out, png);
fs.rmSync(tmp, { recursive: true, force: true });
console.log(`contact sheet: ${out} (${W} x ${H})`);

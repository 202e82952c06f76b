// Writes the application icon for the desktop's menus and launchers: the
// game's crest on the card back's green felt, as a scalable SVG whose text is
// already turned into outlines (a desktop has none of our fonts) and as PNGs
// in the hicolor theme's sizes.
'use strict';
const fs = require('fs');
const path = require('path');
const { Resvg } = require('@resvg/resvg-js');
const { ROOT, FONTS, writePng } = require('./lib/kit');
const C = require('./lib/crest');

const APP_ID = 'example.veldar.Veldar';
const OUT = path.join(ROOT, 'packaging', 'icons', 'hicolor');
const SIZES = [48, 64, 128, 256, 512];

function iconSvg() {
  const gold = '#e6b846';
  const goldBright = '#ffe285';
  const goldDeep = '#8a5e14';
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512" width="512" height="512">
  <defs>
${C.defs(gold, goldBright, goldDeep)}  </defs>
  <rect x="16" y="16" width="480" height="480" rx="104" fill="url(#felt)"/>
  <rect x="27" y="27" width="458" height="458" rx="94" fill="none" stroke="url(#gold)" stroke-width="6"/>
  <circle cx="256" cy="256" r="220" fill="url(#halo)"/>
  <g transform="translate(256 258) scale(1.42)">${C.emblem(gold, goldBright, { ribbon: false })}</g>
</svg>`;
}

// resvg's own reading of the drawing: the same shapes, text as paths. The
// gradients it makes for the text come out without a name, so they are named
// here, in the order they are defined and used.
function outlined(svg) {
  const resvg = new Resvg(svg, {
    font: {
      loadSystemFonts: false,
      fontFiles: [path.join(FONTS, 'PlayfairDisplay-Bold.ttf')],
      defaultFontFamily: 'Playfair Display',
    },
  });
  const out = resvg.toString();
  const unnamed = (out.match(/id=""/g) || []).length;
  if (unnamed !== (out.match(/url\(#\)/g) || []).length) throw new Error('unnamed paint servers do not pair up');
  let defined = 0;
  let used = 0;
  return out.replace(/id=""/g, () => `id="text${defined++}"`).replace(/url\(#\)/g, () => `url(#text${used++})`);
}

function appIcon() {
  const svg = outlined(iconSvg());
  if (svg.includes('<text')) throw new Error('the icon still holds text');
  const scalable = path.join(OUT, 'scalable', 'apps', `${APP_ID}.svg`);
  fs.mkdirSync(path.dirname(scalable), { recursive: true });
  fs.writeFileSync(scalable, svg);
  for (const size of SIZES) {
    writePng(path.join(OUT, `${size}x${size}`, 'apps', `${APP_ID}.png`), svg, size);
  }
  return SIZES.length + 1;
}

module.exports = { appIcon, APP_ID };

if (require.main === module) console.log('application icon files', appIcon());

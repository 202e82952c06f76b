// Writes assets/icons/*.svg from the game-icons set: one white shape per file,
// so the game can tint it to any colour by multiplication.
'use strict';
const fs = require('fs');
const path = require('path');
const set = require('@iconify-json/game-icons/icons.json');

const OUT = path.join(__dirname, '..', '..', 'assets', 'icons');

// Our file name -> the set's icon name, where the set names it differently.
const SOURCE = {
  megaphone: 'megaphone',
  coins: 'coins',
  'soccer-ball': 'soccer-ball',
  crown: 'crown',
  flame: 'flame',
  shield: 'shield',
  'stars-stack': 'stars-stack',
  whistle: 'whistle',
  stadium: 'soccer-field',
  handshake: 'shaking-hands',
  'trophy-cup': 'trophy-cup',
  'laurel-crown': 'laurel-crown',
  microphone: 'microphone',
  'medical-pack': 'medical-pack',
  'money-stack': 'money-stack',
  newspaper: 'newspaper',
  stopwatch: 'stopwatch',
  'podium-winner': 'podium-winner',
  'book-cover': 'book-cover',
  'broken-heart': 'broken-heart',
  'sound-on': 'sound-on',
  'sound-off': 'sound-off',
};

function iconSvg(name) {
  const icon = set.icons[name];
  if (!icon) throw new Error(`game-icons has no "${name}"`);
  const w = icon.width || set.width || 512;
  const h = icon.height || set.height || 512;
  const body = icon.body.replace(/currentColor/g, '#ffffff');
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">${body}</svg>\n`;
}

function build() {
  fs.mkdirSync(OUT, { recursive: true });
  for (const [file, source] of Object.entries(SOURCE)) {
    fs.writeFileSync(path.join(OUT, `${file}.svg`), iconSvg(source));
  }
  return Object.keys(SOURCE).length;
}

module.exports = { build, SOURCE };

if (require.main === module) console.log(`icons: ${build()} written`);

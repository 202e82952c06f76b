// Writes the sound effects and the stadium ambience loop, all synthesised.
'use strict';
const path = require('path');
const { ASSETS, rng } = require('./lib/kit');
const {
  RATE, TAU, buffer, filter, noise, osc, shape, expDecay, adsr, mixInto, bell, reverb,
  normalise, trimTail, writeWav,
} = require('./lib/synth');

const SFX = path.join(ASSETS, 'audio', 'sfx');
const AMBIENCE = path.join(ASSETS, 'audio', 'ambience');

const note = (semitonesFromA4) => 440 * 2 ** (semitonesFromA4 / 12);

function tick(freq, seed) {
  const out = buffer(0.05);
  mixInto(out, shape(filter(noise(0.05, seed), 'bandpass', freq * 1.6, 2.5), expDecay(0.004, 0.0005)), 0, 0.8);
  mixInto(out, shape(osc(0.05, freq), expDecay(0.008, 0.0005)), 0, 0.6);
  return out;
}

function cardTilt() {
  const d = 0.16;
  const out = filter(noise(d, 21), 'bandpass', (t) => 900 + 2600 * (t / d), 1.4);
  return shape(out, (t) => Math.sin(Math.PI * Math.min(1, t / d)) ** 1.5);
}

function cardSnap() {
  const out = buffer(0.12);
  mixInto(out, shape(filter(noise(0.12, 22), 'highpass', 1800, 0.8), expDecay(0.006, 0.0005)), 0, 1);
  mixInto(out, shape(osc(0.12, (t) => 210 - 500 * t), expDecay(0.03, 0.001)), 0, 0.7);
  return out;
}

function cardFlip() {
  const out = buffer(0.24);
  for (const [at, f, g] of [[0, 2200, 1], [0.085, 2900, 0.75]]) {
    const flap = shape(filter(noise(0.1, 23 + at * 100), 'bandpass', f, 1.2), expDecay(0.018, 0.002));
    mixInto(out, flap, at, g);
  }
  mixInto(out, shape(filter(noise(0.24, 29), 'bandpass', (t) => 1200 + 4000 * t, 0.9), (t) => 0.25 * Math.sin(Math.PI * t / 0.24)), 0, 1);
  return out;
}

function cardRustle() {
  const d = 0.45;
  const r = rng(24);
  const out = buffer(d);
  for (let k = 0; k < 38; k++) {
    const at = r.range(0, d - 0.04);
    const grain = shape(filter(noise(0.03, 100 + k), 'bandpass', r.range(2500, 6500), 1.5), expDecay(r.range(0.003, 0.01), 0.0005));
    mixInto(out, grain, at, r.range(0.3, 1) * Math.sin(Math.PI * (at / d)));
  }
  mixInto(out, shape(filter(noise(d, 25, 'pink'), 'bandpass', 3000, 0.7), (t) => 0.6 * Math.sin(Math.PI * t / d)), 0, 1);
  return out;
}

// A whoosh whose band moves down (left) or up (right): white noise through
// two band-passes in a row, steep enough for the sweep to be heard.
function swipe(dir) {
  const d = 0.32;
  const from = dir < 0 ? 4200 : 600;
  const to = dir < 0 ? 600 : 4200;
  const centre = (t) => from * (to / from) ** Math.min(1, t / (d * 0.8));
  const out = filter(filter(noise(d, dir < 0 ? 31 : 32), 'bandpass', centre, 2.2), 'bandpass', centre, 2.2);
  const body = filter(noise(d, dir < 0 ? 33 : 34, 'pink'), 'lowpass', 500, 0.7);
  mixInto(out, body, 0, 0.25);
  return shape(out, (t) => (t < 0.07 ? t / 0.07 : Math.exp(-(t - 0.07) / 0.09)));
}

function positiveChime() {
  const out = buffer(1.3);
  [note(3), note(7), note(10), note(15)].forEach((f, i) => mixInto(out, bell(0.9, f, undefined, 0.35), i * 0.075, 0.7));
  return reverb(out, 0.22, 0.5);
}

// Brass: a saw through a lowpass that opens with the note's envelope.
function brass(seconds, f, seed) {
  const r = rng(seed);
  const vib = (t) => 1 + 0.004 * Math.sin(TAU * 5.2 * t) * Math.min(1, t / 0.3);
  const a = osc(seconds, (t) => f * vib(t), 'saw');
  const b = osc(seconds, (t) => f * 1.004 * vib(t), 'saw', r());
  for (let i = 0; i < a.length; i++) a[i] = (a[i] + b[i]) * 0.5;
  const env = adsr(0.03, 0.12, 0.75, seconds - 0.35, 0.2);
  filter(a, 'lowpass', (t) => 600 + 3400 * env(t), 1.2);
  return shape(a, env);
}

function trophyFanfare() {
  const out = buffer(2.4);
  const G4 = note(-2); const C5 = note(3); const E5 = note(7); const G5 = note(10); const C6 = note(15);
  const lines = [
    [0.0, 0.16, G4], [0.18, 0.16, C5], [0.36, 0.16, E5], [0.54, 1.3, G5],
    [0.54, 1.3, E5], [0.54, 1.3, C5], [0.9, 0.95, C6],
  ];
  lines.forEach(([at, len, f], i) => mixInto(out, brass(len + 0.25, f, 40 + i), at, i >= 4 ? 0.45 : 0.7));
  // Timpani roll under the held chord.
  mixInto(out, shape(filter(noise(1.4, 49, 'pink'), 'lowpass', 180, 1.5), (t) => 0.9 * Math.min(1, t / 0.2) * Math.exp(-t / 0.7)), 0.54, 1);
  return reverb(out, 0.28, 0.8);
}

function dangerWarn() {
  const out = buffer(0.82);
  [0, 0.27, 0.54].forEach((at, i) => {
    const f = i % 2 ? note(-9) : note(-5);
    const tone = filter(osc(0.22, f, 'square'), 'lowpass', 1800, 0.9);
    mixInto(tone, osc(0.22, f * 1.5, 'triangle'), 0, 0.3);
    mixInto(out, shape(tone, adsr(0.01, 0.04, 0.7, 0.12, 0.05)), at, 0.6);
  });
  return out;
}

function gameoverThud() {
  const d = 1.8;
  const out = buffer(d);
  mixInto(out, shape(osc(d, (t) => 38 + 52 * Math.exp(-t / 0.12)), expDecay(0.45, 0.004)), 0, 1);
  mixInto(out, shape(filter(noise(d, 51, 'pink'), 'lowpass', 220, 1), expDecay(0.25, 0.003)), 0, 0.9);
  // A low minor drone that sinks as the thud fades.
  for (const f of [note(-36), note(-33), note(-29)]) {
    mixInto(out, shape(osc(d - 0.2, (t) => f * (1 - 0.03 * t), 'triangle'), (t) => Math.min(1, t / 0.25) * Math.exp(-t / 0.6)), 0.2, 0.18);
  }
  return out;
}

function matchGong() {
  const d = 3.6;
  const f = 98;
  const out = buffer(d);
  for (const [ratio, amp, tau] of [[1, 1, 1.4], [1.47, 0.55, 1.0], [2.09, 0.45, 0.8], [2.76, 0.32, 0.6], [3.41, 0.22, 0.45], [4.37, 0.16, 0.35], [5.2, 0.1, 0.25]]) {
    const beat = (t) => 1 + 0.15 * Math.sin(TAU * (0.9 + ratio * 0.3) * t);
    mixInto(out, shape(osc(d, f * ratio), (t) => expDecay(tau, 0.012)(t) * beat(t)), 0, amp);
  }
  mixInto(out, shape(filter(noise(0.08, 61), 'bandpass', 700, 1), expDecay(0.015, 0.001)), 0, 0.5);
  return reverb(out, 0.3, 0.6);
}

function meterPing(up) {
  const d = 0.32;
  const from = up ? note(12) : note(7);
  const to = up ? note(19) : note(0);
  const out = buffer(d);
  const glide = (t) => from * (to / from) ** Math.min(1, t / 0.07);
  mixInto(out, shape(osc(d, glide), expDecay(0.09, 0.002)), 0, 1);
  mixInto(out, shape(osc(d, (t) => glide(t) * 2), expDecay(0.05, 0.002)), 0, 0.3);
  return out;
}

function badgePop() {
  const out = buffer(0.45);
  mixInto(out, shape(osc(0.1, (t) => 260 + 1400 * Math.min(1, t / 0.04)), expDecay(0.03, 0.001)), 0, 1);
  mixInto(out, shape(filter(noise(0.03, 71), 'bandpass', 2500, 1.2), expDecay(0.004, 0.0005)), 0, 0.6);
  [note(22), note(27), note(31)].forEach((f, i) => mixInto(out, bell(0.3, f, [[1, 1, 1], [2.01, 0.3, 0.5]], 0.09), 0.05 + i * 0.045, 0.35));
  return out;
}

function blip(notes, wave, gap, decay) {
  const out = buffer(gap * notes.length + 0.16);
  notes.forEach((f, i) => {
    const t = shape(osc(0.16, f, wave), expDecay(decay, 0.005));
    mixInto(t, shape(osc(0.16, f * 2), expDecay(decay * 0.5, 0.005)), 0, 0.25);
    mixInto(out, t, i * gap, 1);
  });
  return out;
}

function uiClick() {
  const out = buffer(0.045);
  mixInto(out, shape(osc(0.045, 1750), expDecay(0.006, 0.0005)), 0, 1);
  mixInto(out, shape(filter(noise(0.045, 81), 'highpass', 3000, 0.7), expDecay(0.002, 0.0003)), 0, 0.5);
  return out;
}

// A pea whistle: a bright tone warbled by the pea, with breath noise.
function whistle() {
  const d = 0.85;
  const r = rng(91);
  const roll = (t) => 1 + 0.035 * Math.sin(TAU * 29 * t + 0.6 * Math.sin(TAU * 3.1 * t)) + 0.004 * (r() - 0.5);
  const tone = osc(d, (t) => 2880 * roll(t));
  mixInto(tone, osc(d, (t) => 5760 * roll(t)), 0, 0.18);
  for (let i = 0; i < tone.length; i++) tone[i] *= 0.75 + 0.25 * Math.sin(TAU * 29 * (i / RATE));
  mixInto(tone, filter(noise(d, 92), 'bandpass', 2900, 3), 0, 0.25);
  // Two short chirps joined into one long blast, as a referee starts play.
  const ramp = (t, a, b) => Math.max(0, Math.min(1, (t - a) / (b - a)));
  const env = (t) => {
    const first = ramp(t, 0, 0.015) * (1 - 0.85 * ramp(t, 0.13, 0.15));
    const second = ramp(t, 0.19, 0.205) * 0.85;
    const out = t < 0.19 ? first : Math.max(0.15, second + 0.15);
    return out * (t > d - 0.12 ? (d - t) / 0.12 : 1);
  };
  return shape(tone, env);
}

// Crowd noise: layers of band-passed pink noise with slow swells, and many
// short "voices" (formant bands) that together read as a roar.
function crowdLayer(seconds, seed, level) {
  const r = rng(seed);
  const out = buffer(seconds);
  const bands = [[380, 1.1], [800, 1.0], [1300, 1.2], [2400, 1.4]];
  bands.forEach(([f, q], i) => {
    const layer = filter(noise(seconds, seed * 7 + i, 'pink'), 'bandpass', f, q);
    const p = [r.range(0.5, 1.4), r.range(1.5, 3.2)];
    shape(layer, (t) => 0.75 + 0.15 * Math.sin(TAU * p[0] * t + i) + 0.1 * Math.sin(TAU * p[1] * t + 2 * i));
    mixInto(out, layer, 0, 1 / (1 + i * 0.4));
  });
  for (let k = 0; k < seconds * 24 * level; k++) {
    const at = r.range(0, seconds - 0.35);
    const len = r.range(0.15, 0.35);
    const v = filter(noise(len, seed * 13 + k, 'pink'), 'bandpass', r.range(500, 1400), 4);
    shape(v, (t) => Math.sin(Math.PI * t / len));
    mixInto(out, v, at, r.range(0.2, 0.6));
  }
  return out;
}

// Shouting voices: buzzy sources at speaking pitch through vowel formants,
// each gliding up as a cheer does.
const VOWELS = [[800, 1200], [500, 900], [550, 1800], [700, 1100]];
function voices(seconds, seed, count, { start = [0, 0.4], len = [0.9, 1.8], rise = 0.25 } = {}) {
  const r = rng(seed);
  const out = buffer(seconds);
  for (let k = 0; k < count; k++) {
    const at = r.range(start[0], start[1]);
    const l = Math.min(r.range(len[0], len[1]), seconds - at);
    if (l < 0.1) continue;
    const f0 = r.range(110, 330);
    const up = r.range(0, rise);
    const vib = r.range(4, 7);
    const src = osc(l, (t) => f0 * (1 + up * Math.min(1, t / 0.3)) * (1 + 0.02 * Math.sin(TAU * vib * t)), 'saw', r());
    const [f1, f2] = r.pick(VOWELS);
    const v = filter(src.slice(), 'bandpass', f1, 5);
    mixInto(v, filter(src, 'bandpass', f2, 6), 0, 0.6);
    shape(v, (t) => Math.min(1, t / 0.08) * Math.min(1, (l - t) / 0.25));
    mixInto(out, v, at, r.range(0.3, 1));
  }
  return out;
}

function crowdCheer() {
  const d = 2.6;
  const out = crowdLayer(d, 101, 1);
  mixInto(out, voices(d, 103, 70), 0, 0.09);
  return shape(out, (t) => (t < 0.35 ? (t / 0.35) ** 1.5 : t < 1.2 ? 1 : Math.exp(-(t - 1.2) / 0.55)));
}

// The ambience: a murmuring crowd with distant claps and a quiet pad. Tones
// use whole cycles over the loop and the noise is cross-faded into itself, so
// the last sample runs straight on into the first.
function stadiumLoop() {
  const L = 32;
  const X = 2;
  const total = L + X;
  const out = crowdLayer(total, 201, 0.5);
  for (let i = 0; i < out.length; i++) out[i] *= 0.55;
  // Talk in the stands: many short, unhurried voices spread over the loop.
  mixInto(out, voices(total, 205, 220, { start: [0, total - 1], len: [0.3, 0.9], rise: 0.05 }), 0, 0.035);
  // Pad: A minor with a slow breathing, on frequencies that fit the loop.
  const fit = (f) => Math.round(f * L) / L;
  for (const [f, g] of [[note(-24), 0.5], [note(-12), 0.32], [note(-9), 0.22], [note(-5), 0.2], [note(0), 0.1]]) {
    const tone = osc(total, fit(f), 'triangle');
    shape(tone, (t) => 0.6 + 0.4 * Math.sin((TAU * t * 2) / L + f));
    mixInto(out, filter(tone, 'lowpass', 900, 0.7), 0, g * 0.35);
  }
  // A clap chant from the far stand: three claps every four seconds.
  const r = rng(211);
  for (let bar = 0; bar < total / 4; bar++) {
    for (const beat of [0, 0.5, 1.0]) {
      const at = bar * 4 + 1 + beat;
      if (at > total - 0.2) continue;
      for (let c = 0; c < 14; c++) {
        const clap = shape(filter(noise(0.06, 3000 + bar * 50 + c), 'bandpass', r.range(900, 1600), 1.5), expDecay(0.012, 0.001));
        mixInto(out, clap, at + r.range(0, 0.03), 0.05);
      }
    }
  }
  const N = Math.round(L * RATE);
  const XN = Math.round(X * RATE);
  const loop = new Float64Array(N);
  for (let i = 0; i < N; i++) loop[i] = out[i];
  for (let i = 0; i < XN; i++) {
    const w = i / XN;
    loop[i] = out[i] * w + out[N + i] * (1 - w);
  }
  // Start on an upward zero crossing, so the joint sits between a sample just
  // below zero and one at or above it.
  let k = 1;
  while (k < N && !(loop[k - 1] < 0 && loop[k] >= 0)) k++;
  const rotated = new Float64Array(N);
  for (let i = 0; i < N; i++) rotated[i] = loop[(i + k) % N];
  return rotated;
}

const EFFECTS = {
  'tick.wav': () => tick(2100, 1),
  'tick_alt.wav': () => tick(2900, 2),
  'card_tilt.wav': cardTilt,
  'card_snap.wav': cardSnap,
  'card_flip.wav': cardFlip,
  'card_rustle.wav': cardRustle,
  'card_swipe_left.wav': () => swipe(-1),
  'card_swipe_right.wav': () => swipe(1),
  'positive_chime.wav': positiveChime,
  'trophy_fanfare.wav': trophyFanfare,
  'danger_warn.wav': dangerWarn,
  'gameover_thud.wav': gameoverThud,
  'match_gong.wav': matchGong,
  'meter_up.wav': () => meterPing(true),
  'meter_down.wav': () => meterPing(false),
  'badge_pop.wav': badgePop,
  'ui_select.wav': () => blip([note(19), note(24)], 'sine', 0.06, 0.05),
  'ui_back.wav': () => blip([note(12), note(7)], 'triangle', 0.06, 0.05),
  'ui_click.wav': uiClick,
  'whistle.wav': whistle,
  'crowd_cheer.wav': crowdCheer,
};

// Loudness per kind: clicks and ticks sit under the bigger moments.
const LOUDNESS = {
  'tick.wav': -20, 'tick_alt.wav': -20, 'ui_click.wav': -20, 'card_tilt.wav': -22,
  'trophy_fanfare.wav': -16, 'crowd_cheer.wav': -17, 'gameover_thud.wav': -16,
};

function build() {
  const sizes = {};
  for (const [file, make] of Object.entries(EFFECTS)) {
    const buf = normalise(trimTail(make()), { rmsDb: LOUDNESS[file] || -18 });
    sizes[file] = writeWav(path.join(SFX, file), buf);
  }
  // No edge fade on the loop: its ends already meet.
  sizes['korvessa_loop.wav'] = writeWav(path.join(AMBIENCE, 'korvessa_loop.wav'), normalise(stadiumLoop(), { rmsDb: -20, peakDb: -3, fadeMs: 0 }));
  return sizes;
}

module.exports = { build, EFFECTS };

if (require.main === module) {
  for (const [k, v] of Object.entries(build())) console.log(k, v);
}

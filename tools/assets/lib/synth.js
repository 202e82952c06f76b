// A small offline synthesiser: oscillators, noise, RBJ biquads, envelopes and
// a 16-bit mono WAV writer. Everything is seeded, so the same script writes
// the same bytes.
'use strict';
const fs = require('fs');
const path = require('path');
const { rng } = require('./kit');

const RATE = 44100;
const TAU = Math.PI * 2;

const buffer = (seconds) => new Float64Array(Math.round(seconds * RATE));

// Biquad with coefficients that may be recomputed while running (sweeps).
class Biquad {
  constructor(type, freq, q = 0.707) {
    this.type = type;
    this.x1 = this.x2 = this.y1 = this.y2 = 0;
    this.set(freq, q);
  }

  set(freq, q = this.q) {
    this.q = q;
    const w = (TAU * Math.min(freq, RATE * 0.45)) / RATE;
    const cos = Math.cos(w);
    const alpha = Math.sin(w) / (2 * q);
    let b0;
    let b1;
    let b2;
    if (this.type === 'lowpass') {
      b0 = (1 - cos) / 2; b1 = 1 - cos; b2 = (1 - cos) / 2;
    } else if (this.type === 'highpass') {
      b0 = (1 + cos) / 2; b1 = -(1 + cos); b2 = (1 + cos) / 2;
    } else {
      b0 = alpha; b1 = 0; b2 = -alpha; // band-pass, 0 dB at the centre
    }
    const a0 = 1 + alpha;
    this.b0 = b0 / a0; this.b1 = b1 / a0; this.b2 = b2 / a0;
    this.a1 = (-2 * cos) / a0; this.a2 = (1 - alpha) / a0;
  }

  step(x) {
    const y = this.b0 * x + this.b1 * this.x1 + this.b2 * this.x2 - this.a1 * this.y1 - this.a2 * this.y2;
    this.x2 = this.x1; this.x1 = x; this.y2 = this.y1; this.y1 = y;
    return y;
  }
}

function filter(buf, type, freq, q) {
  const f = new Biquad(type, typeof freq === 'function' ? freq(0) : freq, q);
  for (let i = 0; i < buf.length; i++) {
    if (typeof freq === 'function' && i % 32 === 0) f.set(freq(i / RATE), q);
    buf[i] = f.step(buf[i]);
  }
  return buf;
}

function noise(seconds, seed, colour = 'white') {
  const r = rng(seed);
  const out = buffer(seconds);
  let b0 = 0; let b1 = 0; let b2 = 0; let b3 = 0; let b4 = 0; let b5 = 0; let b6 = 0;
  for (let i = 0; i < out.length; i++) {
    const w = r() * 2 - 1;
    if (colour === 'pink') {
      // Paul Kellet's economical pink filter.
      b0 = 0.99886 * b0 + w * 0.0555179; b1 = 0.99332 * b1 + w * 0.0750759;
      b2 = 0.969 * b2 + w * 0.153852; b3 = 0.8665 * b3 + w * 0.3104856;
      b4 = 0.55 * b4 + w * 0.5329522; b5 = -0.7616 * b5 - w * 0.016898;
      out[i] = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362) * 0.11;
      b6 = w * 0.115926;
    } else {
      out[i] = w;
    }
  }
  return out;
}

// Oscillator with a frequency that may follow a function of time.
function osc(seconds, freq, shape = 'sine', phase0 = 0) {
  const out = buffer(seconds);
  let ph = phase0;
  for (let i = 0; i < out.length; i++) {
    const f = typeof freq === 'function' ? freq(i / RATE) : freq;
    const p = ph - Math.floor(ph);
    if (shape === 'sine') out[i] = Math.sin(TAU * p);
    else if (shape === 'saw') out[i] = 2 * p - 1;
    else if (shape === 'square') out[i] = p < 0.5 ? 1 : -1;
    else out[i] = 1 - 4 * Math.abs(p - 0.5); // triangle
    ph += f / RATE;
  }
  return out;
}

// Multiplies by env(t) where t is in seconds.
function shape(buf, env) {
  for (let i = 0; i < buf.length; i++) buf[i] *= env(i / RATE);
  return buf;
}

const expDecay = (tau, attack = 0.002) => (t) => (t < attack ? t / attack : Math.exp(-(t - attack) / tau));
const adsr = (a, d, s, hold, r) => (t) => {
  if (t < a) return t / a;
  if (t < a + d) return 1 - (1 - s) * ((t - a) / d);
  if (t < a + d + hold) return s;
  return s * Math.max(0, 1 - (t - a - d - hold) / r);
};

// Adds src into dst from time `at`. The end of what fits fades out over up to
// 30 ms, so a part cut off while still sounding never leaves a click.
function mixInto(dst, src, at = 0, gain = 1) {
  const off = Math.round(at * RATE);
  const len = Math.max(0, Math.min(src.length, dst.length - off));
  const fade = Math.max(1, Math.min(Math.round(0.03 * RATE), Math.round(len * 0.4)));
  for (let i = 0; i < len; i++) {
    const left = len - 1 - i;
    dst[off + i] += src[i] * gain * (left < fade ? left / fade : 1);
  }
  return dst;
}

// A bell-like note: a few partials, each with its own decay.
function bell(seconds, f, partials = [[1, 1, 1], [2, 0.5, 0.6], [3, 0.25, 0.4], [4.2, 0.12, 0.25]], tau = 0.4) {
  const out = buffer(seconds);
  for (const [ratio, amp, decay] of partials) {
    mixInto(out, shape(osc(seconds, f * ratio), expDecay(tau * decay, 0.003)), 0, amp);
  }
  return out;
}

// A short feedback-comb reverb, enough to give a tail without a long render.
function reverb(buf, mixAmount = 0.25, seconds = 1.0) {
  const tail = Math.round(seconds * RATE);
  const out = new Float64Array(buf.length + tail);
  out.set(buf);
  const wet = new Float64Array(out.length);
  for (const [delayMs, fb] of [[29.7, 0.78], [37.1, 0.76], [41.1, 0.74], [43.7, 0.72]]) {
    const d = Math.round((delayMs / 1000) * RATE);
    const line = new Float64Array(out.length);
    for (let i = 0; i < out.length; i++) {
      line[i] = out[i] + (i >= d ? line[i - d] * fb : 0);
      wet[i] += line[i] * 0.25;
    }
  }
  const damp = new Biquad('lowpass', 4200);
  for (let i = 0; i < out.length; i++) out[i] = out[i] * (1 - mixAmount) + damp.step(wet[i]) * mixAmount * 0.5;
  return out;
}

function stats(buf) {
  let peak = 0;
  let sum = 0;
  let count = 0;
  for (const v of buf) {
    const a = Math.abs(v);
    if (a > peak) peak = a;
  }
  for (const v of buf) {
    if (Math.abs(v) > peak * 0.001) { sum += v * v; count++; }
  }
  return { peak, rms: Math.sqrt(sum / Math.max(1, count)) };
}

// Loudness matching: scale to the RMS target unless that would push the peak
// past the ceiling. Short edge fades keep the first and last samples at zero.
function normalise(buf, { rmsDb = -18, peakDb = -1, fadeMs = 3 } = {}) {
  const { peak, rms } = stats(buf);
  const gain = Math.min(10 ** (peakDb / 20) / peak, 10 ** (rmsDb / 20) / rms);
  const fade = Math.round((fadeMs / 1000) * RATE);
  for (let i = 0; i < buf.length; i++) {
    let g = gain;
    if (i < fade) g *= i / fade;
    if (i >= buf.length - fade) g *= (buf.length - 1 - i) / fade;
    buf[i] *= g;
  }
  return buf;
}

// Trims trailing near-silence so a decaying tail does not ship seconds of zeros.
function trimTail(buf, thresholdDb = -62) {
  const { peak } = stats(buf);
  const t = peak * 10 ** (thresholdDb / 20);
  let end = buf.length;
  while (end > 1 && Math.abs(buf[end - 1]) < t) end--;
  return buf.slice(0, Math.min(buf.length, end + Math.round(0.01 * RATE)));
}

function toPcm16(buf) {
  const pcm = Buffer.alloc(buf.length * 2);
  for (let i = 0; i < buf.length; i++) {
    const v = Math.max(-1, Math.min(1, buf[i]));
    pcm.writeInt16LE(Math.round(v * 32767), i * 2);
  }
  return pcm;
}

function writeWav(file, buf) {
  const pcm = toPcm16(buf);
  const header = Buffer.alloc(44);
  header.write('RIFF', 0); header.writeUInt32LE(36 + pcm.length, 4); header.write('WAVE', 8);
  header.write('fmt ', 12); header.writeUInt32LE(16, 16); header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22); header.writeUInt32LE(RATE, 24); header.writeUInt32LE(RATE * 2, 28);
  header.writeUInt16LE(2, 32); header.writeUInt16LE(16, 34);
  header.write('data', 36); header.writeUInt32LE(pcm.length, 40);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, Buffer.concat([header, pcm]));
  return 44 + pcm.length;
}

module.exports = {
  RATE, TAU, buffer, Biquad, filter, noise, osc, shape, expDecay, adsr, mixInto, bell, reverb,
  stats, normalise, trimTail, writeWav,
};

// The game's sounds, synthesised at start-up (nothing is downloaded), and their playback through
// Web Audio. Browsers keep audio silent until a gesture, so the context is made on the first tap.
export const SlotsSounds = (() => {
  const RATE = 44100;

  // A small deterministic noise source, so every start makes the same sounds.
  let seed = 22222;
  const noise = () => {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    return seed / 2147483648 - 1;
  };

  const samples = (ms) => new Float32Array(Math.max(1, Math.round((ms * RATE) / 1000)));

  // Adds one voice: a tone swept from f0 to f1 (Hz) starting at t0 (s), with a 2 ms attack and an
  // exponential decay (time constant `decay`, s). `harm` mixes in the 2nd and 3rd harmonics for
  // a brassier tone. With `wrap` the voice's tail wraps around to the start, so that a buffer
  // played end to end repeats without a seam.
  function tone(buf, t0, dur, f0, f1, amp, decay, harm = 0, wrap = false) {
    const n = Math.round(dur * RATE), start = Math.round(t0 * RATE), len = buf.length;
    let phase = 0;
    for (let i = 0; i < n; i++) {
      const t = i / RATE;
      const f = f0 + ((f1 - f0) * i) / n;
      phase += (2 * Math.PI * f) / RATE;
      const env = Math.min(1, t / 0.002) * Math.exp(-t / decay);
      let s = Math.sin(phase);
      if (harm) s += harm * (0.5 * Math.sin(2 * phase) + 0.33 * Math.sin(3 * phase));
      let j = start + i;
      if (j >= len) {
        if (!wrap) break;
        j %= len;
      }
      buf[j] += amp * env * s;
    }
  }

  // A short mechanical click: noise through a one-pole high-pass, decaying fast.
  function click(buf, t0, amp, decay = 0.004, wrap = false) {
    const n = Math.round(decay * 8 * RATE), start = Math.round(t0 * RATE), len = buf.length;
    let prev = 0, hp = 0;
    for (let i = 0; i < n; i++) {
      const x = noise();
      hp = 0.7 * (hp + x - prev);
      prev = x;
      let j = start + i;
      if (j >= len) {
        if (!wrap) break;
        j %= len;
      }
      buf[j] += amp * hp * Math.exp(-i / RATE / decay);
    }
  }

  // A bell: inharmonic partials, as a struck metal bar.
  function bell(buf, t0, f, amp, decay, wrap = false) {
    tone(buf, t0, decay * 6, f, f, amp, decay, 0, wrap);
    tone(buf, t0, decay * 4, f * 2.76, f * 2.76, amp * 0.35, decay * 0.6, 0, wrap);
    tone(buf, t0, decay * 3, f * 5.4, f * 5.4, amp * 0.12, decay * 0.35, 0, wrap);
  }

  function fadeEdges(buf, inMs, outMs) {
    const a = Math.round((inMs * RATE) / 1000), b = Math.round((outMs * RATE) / 1000), n = buf.length;
    for (let i = 0; i < a && i < n; i++) buf[i] *= i / a;
    for (let i = 0; i < b && i < n; i++) buf[n - 1 - i] *= i / b;
  }

  function normalise(buf, peak = 0.8) {
    let m = 0;
    for (let i = 0; i < buf.length; i++) m = Math.max(m, Math.abs(buf[i]));
    if (m > 0) for (let i = 0; i < buf.length; i++) buf[i] *= peak / m;
    return buf;
  }

  const makers = {
    // The reels turning: a low motor hum under a fast ratchet of stops passing the line.
    spinSnd(ms) {
      const b = samples(ms), d = b.length / RATE;
      tone(b, 0, d, 70, 70, 0.18, 1e9, 0.6);
      for (let t = 0; t < d - 0.05; t += 0.055) {
        click(b, t, 0.5);
        tone(b, t, 0.03, 1700, 1500, 0.12, 0.008);
      }
      fadeEdges(b, 20, 160);
      return normalise(b, 0.6);
    },
    // A reel landing: a falling thump with a metallic tick.
    reelStopSnd(ms) {
      const b = samples(ms);
      tone(b, 0, 0.25, 170, 55, 0.8, 0.05);
      click(b, 0, 0.6, 0.003);
      tone(b, 0, 0.1, 950, 900, 0.15, 0.02);
      fadeEdges(b, 1, 20);
      return normalise(b, 0.8);
    },
    // A lit symbol landing: a thump and a rising three-bell chime.
    bigWinStop(ms) {
      const b = samples(ms);
      tone(b, 0, 0.25, 170, 55, 0.6, 0.05);
      [880, 1108.7, 1318.5, 1760].forEach((f, k) => bell(b, 0.04 + k * 0.07, f, 0.35, 0.18));
      fadeEdges(b, 1, 60);
      return normalise(b, 0.8);
    },
    // Reel 3 running on: a rising whine over a ratchet that speeds up.
    fastSpinSnd(ms) {
      const b = samples(ms), d = b.length / RATE;
      const n = b.length;
      let phase = 0;
      for (let i = 0; i < n; i++) {
        const t = i / RATE, p = t / d;
        phase += (2 * Math.PI * (300 + 900 * p)) / RATE;
        const trem = 0.6 + 0.4 * Math.sin(2 * Math.PI * (8 + 10 * p) * t);
        b[i] += 0.12 * trem * (2 / Math.PI) * Math.asin(Math.sin(phase));
      }
      for (let t = 0, gap = 0.08; t < d - 0.05; t += gap, gap = Math.max(0.028, gap * 0.97)) {
        click(b, t, 0.45);
        tone(b, t, 0.025, 2000, 1800, 0.1, 0.006);
      }
      fadeEdges(b, 30, 200);
      return normalise(b, 0.6);
    },
    // The count-up's coins. It repeats while credits count, so it is one seamless period: four
    // coin ticks whose tails wrap around into the start.
    winCountSnd(ms) {
      const b = samples(ms), d = b.length / RATE, step = d / 4;
      for (let k = 0; k < 4; k++) {
        const f = k % 2 ? 3136 : 2637;
        tone(b, k * step, step * 3, f, f, 0.3, 0.03, 0, true);
        tone(b, k * step, step * 2, f * 1.5, f * 1.5, 0.1, 0.015, 0, true);
        click(b, k * step, 0.15, 0.002, true);
      }
      return normalise(b, 0.5);
    },
    // The end of a win: a bright arpeggio into a held chord.
    winEndSnd(ms) {
      const b = samples(ms), d = b.length / RATE;
      const notes = [523.25, 659.25, 783.99, 1046.5];
      notes.forEach((f, k) => tone(b, k * 0.11, 0.4, f, f, 0.3, 0.12, 0.5));
      notes.forEach((f) => tone(b, 0.44, d - 0.45, f, f, 0.18, 0.35, 0.4));
      fadeEdges(b, 2, 80);
      return normalise(b, 0.75);
    },
    // The prize wheel: pegs ticking past the pointer, slowing down to a stop.
    wheelSpinSnd(ms) {
      const b = samples(ms), d = b.length / RATE;
      for (let t = 0, gap = 0.045; t < d - 0.1; t += gap, gap *= 1.045) {
        click(b, t, 0.55, 0.003);
        tone(b, t, 0.04, 1250, 1150, 0.22, 0.01);
      }
      fadeEdges(b, 5, 100);
      return normalise(b, 0.7);
    },
    // The wheel's prize: three dings and a chord.
    wheelSpinEndSnd(ms) {
      const b = samples(ms);
      [0, 0.16, 0.32].forEach((t) => bell(b, t, 1567.98, 0.4, 0.12));
      [783.99, 987.77, 1174.66, 1567.98].forEach((f) => bell(b, 0.5, f, 0.25, 0.3));
      fadeEdges(b, 1, 120);
      return normalise(b, 0.75);
    },
    // The crazy respin: a warbling siren over a quick ratchet.
    crazySpinSnd(ms) {
      const b = samples(ms), d = b.length / RATE, n = b.length;
      let phase = 0;
      for (let i = 0; i < n; i++) {
        const t = i / RATE;
        phase += (2 * Math.PI * (650 + 350 * Math.sin(2 * Math.PI * 5 * t))) / RATE;
        b[i] += 0.15 * Math.tanh(3 * Math.sin(phase));
      }
      for (let t = 0; t < d - 0.05; t += 0.06) click(b, t, 0.35);
      fadeEdges(b, 20, 150);
      return normalise(b, 0.55);
    },
    // The big-win celebrations, grander by tier: a fanfare of rising arpeggios over a held
    // chord, with a shimmer of coin bells on top.
    bigWinSnd(ms) { return fanfare(ms, 523.25, 2); },
    megaWinSnd(ms) { return fanfare(ms, 587.33, 3); },
    epicWinSnd(ms) { return fanfare(ms, 659.25, 4); },
  };

  // `rounds` arpeggios from the root `f` upwards, a chord held to the end, coins glittering.
  function fanfare(ms, f, rounds) {
    const b = samples(ms), d = b.length / RATE;
    const steps = [1, 1.25, 1.5, 2];
    let t = 0;
    for (let r = 0; r < rounds; r++) {
      const lift = Math.pow(2, r / 6);
      steps.forEach((k) => {
        tone(b, t, 0.35, f * k * lift, f * k * lift, 0.28, 0.1, 0.5);
        t += 0.09;
      });
    }
    const top = Math.pow(2, (rounds - 1) / 6);
    steps.forEach((k) => tone(b, t, d - t, f * k * top, f * k * top, 0.16, (d - t) * 0.45, 0.4));
    for (let c = 0.05; c < d - 0.2; c += 0.13) bell(b, c, 2637 + 500 * ((c * 7) % 1), 0.12, 0.08);
    fadeEdges(b, 2, 150);
    return normalise(b, 0.75);
  }

  // Sounds that the game replays back to back: played as one running loop, so no gap opens
  // between one play and the next.
  const looping = new Set(['winCountSnd']);

  let library = {}; // name -> {ms, loop}
  const pcm = {}; // name -> Float32Array at RATE
  let ctx = null, master = null, volume = 1;
  const buffers = {};
  const channels = new Map(); // channel -> {src, gain, name}
  const loops = {}; // name -> {src, gain, start, dur, end, channel}

  // Makes every sound of the library now; the audio buffers follow when the context exists.
  function prepare(sounds) {
    library = sounds || {};
    for (const name of Object.keys(library)) {
      const ms = Number(library[name].ms) || 0;
      if (library[name].loop) looping.add(name);
      const make = makers[name];
      if (make && ms > 0) pcm[name] = make(ms);
    }
  }

  // On the first tap (and on every later one while the browser holds the context suspended).
  function unlock() {
    if (!ctx) {
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      try {
        ctx = new AC({ sampleRate: RATE, latencyHint: 'interactive' });
      } catch (e) {
        try { ctx = new AC(); } catch (e2) { return; }
      }
      master = ctx.createGain();
      master.gain.value = volume;
      master.connect(ctx.destination);
      for (const name of Object.keys(pcm)) {
        const data = pcm[name];
        // A context that would not take our rate resamples: the buffer keeps its own rate.
        const buf = ctx.createBuffer(1, data.length, RATE);
        buf.getChannelData(0).set(data);
        buffers[name] = buf;
      }
    }
    if (ctx.state !== 'running') ctx.resume().catch(() => {});
  }

  function startSource(name, when) {
    const src = ctx.createBufferSource();
    src.buffer = buffers[name];
    const gain = ctx.createGain();
    src.connect(gain);
    gain.connect(master);
    src.start(when);
    return { src, gain };
  }

  // Stops a voice with a short fade at `at` (context time), which keeps it free of clicks.
  function fadeOut(v, at) {
    try {
      v.gain.gain.cancelScheduledValues(at);
      v.gain.gain.setValueAtTime(v.gain.gain.value, at);
      v.gain.gain.linearRampToValueAtTime(0, at + 0.015);
      v.src.stop(at + 0.02);
    } catch (e) { /* already stopped */ }
  }

  function play(channel, name) {
    if (!ctx || ctx.state !== 'running' || !buffers[name]) return;
    const now = ctx.currentTime;
    if (!looping.has(name)) {
      const v = startSource(name, now);
      v.name = name;
      channels.set(channel, v);
      v.src.onended = () => { if (channels.get(channel) === v) channels.delete(channel); };
      return;
    }
    const dur = buffers[name].duration;
    let lp = loops[name];
    // A replay close to the end of the running loop carries it on; anything else starts afresh.
    if (!lp || now > lp.end + 0.08) {
      if (lp) fadeOut(lp, now);
      const v = startSource(name, now);
      v.src.loop = true;
      lp = loops[name] = { src: v.src, gain: v.gain, start: now, dur, end: 0, channel };
      v.src.onended = () => { if (loops[name] === lp) delete loops[name]; };
    } else {
      lp.gain.gain.cancelScheduledValues(now);
      lp.gain.gain.setValueAtTime(1, now);
    }
    lp.channel = channel;
    // It ends on the period boundary nearest to when the game expects the play to end.
    lp.end = lp.start + dur * Math.max(1, Math.round((now + dur - lp.start) / dur));
    lp.gain.gain.setValueAtTime(1, lp.end);
    lp.gain.gain.linearRampToValueAtTime(0, lp.end + 0.06);
    try { lp.src.stop(lp.end + 0.07); } catch (e) { /* stopped */ }
    channels.set(channel, { loop: name });
  }

  function stop(channel) {
    const v = channels.get(channel);
    if (!v || !ctx) return;
    channels.delete(channel);
    if (v.loop) {
      const lp = loops[v.loop];
      if (lp && lp.channel === channel) {
        fadeOut(lp, ctx.currentTime);
        delete loops[v.loop];
      }
      return;
    }
    fadeOut(v, ctx.currentTime);
  }

  function setVolume(v) {
    volume = v;
    if (master) master.gain.setTargetAtTime(v, ctx.currentTime, 0.01);
  }

  function resume() {
    if (ctx && ctx.state !== 'running') ctx.resume().catch(() => {});
  }

  return {
    prepare, unlock, play, stop, setVolume, resume,
    state: () => (ctx ? ctx.state : 'none'),
    names: () => Object.keys(buffers),
    pcm: (name) => pcm[name],
  };
})();

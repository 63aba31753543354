// The game in a real browser on a phone, played by touch: Debian's Chromium, headless, driven by
// puppeteer-core over the DevTools protocol, on a landscape phone viewport with touch, the site served on
// 127.0.0.1 by web/serve.mjs. Each step is one thing a player would see or do, checked through the page's
// probe (web/PageProbe.cpp) and pictured in a screenshot; a step is a name and a function, so a new check
// is one more entry in `steps`.
//
//   node web/test/browser-test.mjs SITE OUT        (scripts/web-test.sh runs it)
//
// OUT receives NN-step.png for every step. The last lines are "N passed, N failed".

import { mkdirSync, readdirSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { startServer } from '../serve.mjs';

const [site = 'build/web/site', out = 'build/web/browser-test'] = process.argv.slice(2);
// puppeteer-core lives where scripts/web-setup.sh installed it.
const require = createRequire(process.env.MURKHOLD_NODE_MODULES
  ? resolve(process.env.MURKHOLD_NODE_MODULES, 'index.js') : import.meta.url);
const puppeteer = require('puppeteer-core');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
// A phone held sideways: 844 × 390 CSS pixels at 3 device pixels each.
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const SEED = 7;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let shots = 0;  // screenshots taken, which number their files

// --- The page and its probe ---------------------------------------------------------------------------

class Game {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.fingers = new Map();  // id -> {x, y}
  }

  // Runs fn(...args) in the page. Not through page.evaluate, which counts as a user gesture: the page
  // would then seem touched, and sound could start before the first tap.
  async run(fn, ...args) {
    const { result, exceptionDetails } = await this.cdp.send('Runtime.evaluate', {
      expression: `(${fn.toString()})(...${JSON.stringify(args)})`,
      awaitPromise: true,
      returnByValue: true,
      userGesture: false,
    });
    if (exceptionDetails) {
      const why = exceptionDetails.exception ? exceptionDetails.exception.description : exceptionDetails.text;
      throw new Error(`in the page: ${why}`);
    }
    return result.value;
  }

  async probe() {
    return this.run(() => (window.Module && Module.calledRun && Module._MurkholdProbe
      ? JSON.parse(UTF8ToString(Module._MurkholdProbe())) : { running: false }));
  }

  // Polls the probe until test(probe) holds; the last probe, or an error naming what was awaited.
  async until(what, test, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    let last = null;
    while (Date.now() < end) {
      last = await this.probe();
      if (test(last)) return last;
      await sleep(50);
    }
    throw new Error(`timed out after ${seconds} s waiting for ${what}; last probe: ${JSON.stringify(last)}`);
  }

  button(probe, name) {
    const found = (probe.buttons || []).find((b) => b.name === name);
    if (!found) throw new Error(`no button "${name}" shows: ${JSON.stringify((probe.buttons || []).map((b) => b.name))}`);
    return found;
  }

  control(probe, kind, name) {
    const found = (probe.controls || []).find((c) => c.kind === kind && c.name === name);
    if (!found) throw new Error(`no on-screen ${kind} "${name}" in ${JSON.stringify(probe.controls)}`);
    return found;
  }

  // Fingers: every event lists the fingers still on the glass, as a touch screen reports them.
  async touch(type) {
    const touchPoints = [...this.fingers.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }));
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async fingerDown(id, x, y) {
    this.fingers.set(id, { x, y });
    await this.touch('touchStart');
  }
  async fingerMove(id, x, y) {
    this.fingers.set(id, { x, y });
    await this.touch('touchMove');
  }
  async fingerUp(id) {
    this.fingers.delete(id);
    await this.touch('touchEnd');
  }
  async tap(id, x, y) {
    await this.fingerDown(id, x, y);
    await sleep(80);
    await this.fingerUp(id);
  }

  async screenshot(dir, name) {
    shots += 1;
    const file = join(dir, `${String(shots).padStart(2, '0')}-${name}.png`);
    await this.page.screenshot({ path: file });
    return file;
  }
}

const centre = (box) => ({ x: box[0] + box[2] / 2, y: box[1] + box[3] / 2 });

// The character selector's name field (the main menu also shows the run-code field).
function nameField(probe) {
  const fields = (probe.textFields || []).filter((f) => f.parent === 'Name');
  if (fields.length !== 1) throw new Error(`${fields.length} name fields show, not one`);
  return fields[0];
}

// A point of the screen that no button, field or on-screen control covers.
function awayFromEverything(probe) {
  const boxes = [...(probe.buttons || []), ...(probe.textFields || []), ...(probe.controls || [])].map((c) => c.box);
  const inside = (x, y) => boxes.some((b) => x >= b[0] - 8 && x <= b[0] + b[2] + 8 && y >= b[1] - 8 && y <= b[1] + b[3] + 8);
  for (let y = 20; y < PHONE.height; y += 20) {
    for (let x = 20; x < PHONE.width; x += 20) if (!inside(x, y)) return { x, y };
  }
  throw new Error(`no free spot on the screen: ${JSON.stringify(boxes)}`);
}

// Walks the player with the move stick towards each point in turn (world units), the finger held down and
// steered as the player moves, until done(probe) holds. The stick eases off near a point: a frame or
// three pass between a look and a move, and at full speed the player would circle it.
async function walk(game, points, done, seconds = 30) {
  let probe = await game.probe();
  const stick = game.control(probe, 'stick', 'move');
  const c = centre(stick.box);
  const reach = stick.box[2] * 0.45;
  let target = 0;
  await game.fingerDown(1, c.x, c.y);
  const end = Date.now() + seconds * 1000;
  try {
    while (Date.now() < end) {
      probe = await game.probe();
      if (done(probe)) return probe;
      const at = probe.player.position;
      let far = Math.hypot(points[target][0] - at[0], points[target][1] - at[1]);
      if (far < 0.6 && target + 1 < points.length) target += 1;
      const dx = points[target][0] - at[0];
      const dy = points[target][1] - at[1];
      far = Math.hypot(dx, dy);
      const push = far < 0.05 ? 0 : (reach * Math.max(0.3, Math.min(1, far / 2))) / far;
      // Screen y grows downwards, the world's upwards.
      await game.fingerMove(1, c.x + dx * push, c.y - dy * push);
      await sleep(30);
    }
  } finally {
    await game.fingerUp(1);
  }
  throw new Error(`the walk did not arrive; last probe: ${JSON.stringify(probe)}`);
}

// --- The steps ----------------------------------------------------------------------------------------

const state = {};

const steps = [
  ['loads', async (game) => {
    // Over a phone's connection: 12 Mbit/s down, 40 ms there and back.
    await game.cdp.send('Network.enable');
    await game.cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 40, downloadThroughput: 1.5e6, uploadThroughput: 0.75e6 });
    const opened = Date.now();
    let probe;
    try {
      // Advertisements off: a banner after two minutes would move the controls the later steps measure;
      // the advertisement step has a page of its own.
      await game.page.goto(state.url + `?seed=${SEED}&ads=off`);
      await sleep(500);
      await game.screenshot(out, 'loading');
      await game.until('the first frame', (p) => p.running && p.frames > 0, 60);
      const firstFrame = (Date.now() - opened) / 1000;
      await game.screenshot(out, 'first-frame');
      probe = await game.until('the main menu with its play button', (p) => p.running &&
        (p.scenes || []).includes('CharacterSelectorScene') && p.buttons.some((b) => b.name === 'PlayButton'), 90);
      const menu = (Date.now() - opened) / 1000;
      // The menu comes with its own track; the rest of the music is still on its way, and until it is in,
      // the play button (which would load the game scene and its tracks) is held.
      const play = game.button(probe, 'PlayButton');
      if (probe.music[1] < 1) {
        await game.screenshot(out, 'menu-before-the-music');
        if (play.interactable) throw new Error(`the play button is free with ${probe.music[1]} of the music in`);
      }
      probe = await game.until('all the music in and the play button free',
        (p) => p.music[1] >= 1 && game.button(p, 'PlayButton').interactable, 90);
      console.log(`browser-test: at 12 Mbit/s the first frame came ${firstFrame.toFixed(1)} s after the page ` +
        `was asked for, the main menu ${menu.toFixed(1)} s after, the rest of the music ` +
        `${((Date.now() - opened) / 1000).toFixed(1)} s after`);
    } finally {
      await game.cdp.send('Network.emulateNetworkConditions',
        { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    }
    // What came over the wire before the first frame: the page, the script, the wasm and the assets,
    // gzipped by the server; the music is asked for only afterwards.
    const bytes = await game.run(() => {
      const first = Number(document.documentElement.dataset.firstFrame);
      const [navigation] = performance.getEntriesByType('navigation');
      let before = navigation ? navigation.transferSize : 0;
      let music = 0;
      let menuMusic = 0;
      const late = [];
      for (const r of performance.getEntriesByType('resource')) {
        if (r.name.includes('music')) {
          music += r.transferSize;
          if (r.name.includes('menu-music')) menuMusic += r.transferSize;
          if (r.startTime < first) late.push(r.name);
        } else if (r.responseEnd <= first) {
          before += r.transferSize;
        }
      }
      return { first, before, music, menuMusic, late };
    });
    if (!(bytes.first > 0)) throw new Error('the page never reported its first frame');
    if (bytes.late.length) throw new Error(`the music was asked for before the first frame: ${bytes.late}`);
    state.firstFrameBytes = bytes.before;
    console.log(`browser-test: first frame ${bytes.first.toFixed(0)} ms after the page opened, ` +
      `${(bytes.before / 1e6).toFixed(2)} MB transferred before it; the music after it, ` +
      `${(bytes.menuMusic / 1e6).toFixed(2)} MB for the menu and ${((bytes.music - bytes.menuMusic) / 1e6).toFixed(2)} MB more`);
    if (bytes.before > 4e6) throw new Error(`${bytes.before} bytes before the first frame; the goal is 4 MB at most`);
    if (probe.screen[0] !== PHONE.width * PHONE.deviceScaleFactor) {
      throw new Error(`the canvas is ${probe.screen} pixels, not the phone's ${PHONE.width * PHONE.deviceScaleFactor} wide`);
    }
  }],

  ['sound-starts-on-the-first-tap', async (game) => {
    const audio = () => game.run(() => Object.values(AL.contexts).map((c) => c.audioCtx.state));
    const before = await audio();
    if (before.length === 0) throw new Error('the game made no sound context');
    if (before.some((s) => s !== 'suspended')) throw new Error(`sound ran before any tap: ${before}`);
    // A tap on the menu, away from its buttons and its name field.
    const probe = await game.probe();
    const spot = awayFromEverything(probe);
    await game.tap(1, spot.x, spot.y);
    const end = Date.now() + 5000;
    let after = before;
    while (Date.now() < end && after.some((s) => s !== 'running')) {
      await sleep(50);
      after = await audio();
    }
    if (after.some((s) => s !== 'running')) throw new Error(`the sound did not start on the tap: ${after}`);
  }],

  ['types-a-name', async (game) => {
    let probe = await game.probe();
    const field = centre(nameField(probe).box);
    await game.tap(1, field.x, field.y);
    await game.until('the name field taking the focus', (p) => nameField(p).focused, 5);
    const focused = await game.run(() => document.activeElement && document.activeElement.id);
    if (focused !== 'murkhold-text-input') throw new Error(`the page's focus is on "${focused}", not its text input`);
    await game.screenshot(out, 'name-field-focused');
    // What a phone's keyboard does: it changes the text of the focused input. The selector upper-cases.
    await game.page.keyboard.type('ana');
    await game.page.keyboard.press('Backspace');
    await game.page.keyboard.type('ya');
    probe = await game.until('the typed name', (p) => nameField(p).text === 'ANYA', 5);
    await game.page.keyboard.press('Enter');
    await game.until('the field letting go', (p) => !nameField(p).focused, 5);
    const after = await game.run(() => document.activeElement && document.activeElement.id);
    if (after === 'murkhold-text-input') throw new Error('the page kept its text input focused');
  }],

  ['picks-a-character', async (game) => {
    const probe = await game.probe();
    const first = probe.chosen.character;
    const next = centre(game.button(probe, 'NextButton').box);
    await game.tap(1, next.x, next.y);
    const picked = await game.until('the next character chosen', (p) => p.chosen.character !== first, 5);
    // The carousel slides to it; the screenshot shows where it came to rest.
    await sleep(1200);
    state.character = picked.chosen.character;
    console.log(`browser-test: ${first} first, ${picked.chosen.character} after a tap on the next arrow`);
  }],

  ['new-game-from-the-menu', async (game) => {
    const probe = await game.until('the play button free', (p) => game.button(p, 'PlayButton').interactable, 60);
    const play = centre(game.button(probe, 'PlayButton').box);
    await game.tap(1, play.x, play.y);
    const started = await game.until('the game scene with its player',
      (p) => (p.scenes || []).includes('MainGameScene') && p.player && p.room, 60);
    if ((started.scenes || []).includes('MainMenuScene')) throw new Error('the main menu stayed loaded beside the game');
    const chosen = started.chosen;
    if (chosen.name !== 'ANYA' || chosen.character !== state.character) {
      throw new Error(`the game plays ${chosen.character} as "${chosen.name}", not ${state.character} as ANYA`);
    }
    // The level's title shows first; the player takes the controls once it has faded.
    await game.screenshot(out, 'level-title');
    await game.until('the player taking the controls', (p) => p.player && p.player.controlled, 20);
    console.log(`browser-test: a new game from the main menu by taps: ${chosen.character} as ${chosen.name} in room ${started.room}`);
  }],

  ['sticks-show', async (game) => {
    const probe = await game.probe();
    for (const name of ['move', 'look']) {
      const box = game.control(probe, 'stick', name).box;
      const inside = box[0] >= 0 && box[1] >= 0 && box[0] + box[2] <= PHONE.width && box[1] + box[3] <= PHONE.height;
      if (!inside) throw new Error(`the ${name} stick is off the screen: ${box}`);
    }
    game.control(probe, 'button', 'roll');
  }],

  ['walks-through-a-door', async (game) => {
    let probe = await game.probe();
    const start = probe.room;
    const door = (probe.doors || [])[0];
    if (!door) throw new Error(`the room ${start} has no door`);
    // The doorway's lane, for the body at the player's feet: well inside the room, then well past it.
    const lane = [door.position[0], door.position[1] + 0.45];
    const inside = [lane[0] - door.outward[0] * 5, lane[1] - door.outward[1] * 5];
    const beyond = [lane[0] + door.outward[0] * 6, lane[1] + door.outward[1] * 6];
    let opened = false;
    let voices = 0;
    probe = await walk(game, [inside, beyond], (p) => {
      const d = (p.doors || []).find((x) => x.position[0] === door.position[0] && x.position[1] === door.position[1]);
      if (d && d.open) opened = true;
      voices = Math.max(voices, p.audio ? p.audio.voices : 0);
      const at = p.player.position;
      const past = (at[0] - door.position[0]) * door.outward[0] + (at[1] - door.position[1]) * door.outward[1];
      return opened && past > 2;
    });
    state.door = door;
    // The door is heard opening: a voice of the sound device plays.
    if (voices === 0) throw new Error('no sound played while the player walked through the door');
    console.log(`browser-test: the player walked from ${start} through the door at ${door.position} ` +
      `and is now at ${probe.player.position.map((v) => v.toFixed(1))} (room ${probe.room})`);
  }],

  ['rolls', async (game) => {
    let probe = await game.probe();
    const before = probe.rollFrames;
    const stick = centre(game.control(probe, 'stick', 'move').box);
    const roll = centre(game.control(probe, 'button', 'roll').box);
    // Walking back the way it came, the player rolls at a tap on the roll button (a second finger).
    const reach = game.control(probe, 'stick', 'move').box[2] * 0.45;
    const back = state.door ? [-state.door.outward[0], -state.door.outward[1]] : [0, -1];
    await game.fingerDown(1, stick.x, stick.y);
    await game.fingerMove(1, stick.x + back[0] * reach, stick.y - back[1] * reach);
    await sleep(200);
    await game.tap(2, roll.x, roll.y);
    try {
      probe = await game.until('a roll', (p) => p.rollFrames > before, 3);
    } finally {
      await game.fingerUp(1);
    }
    console.log(`browser-test: the player rolled (${probe.rollFrames - before} frames so far)`);
  }],

  ['pause-button-pauses', async (game) => {
    let probe = await game.probe();
    const before = probe.gameState;
    const pause = centre(game.control(probe, 'button', 'pause').box);
    await game.tap(1, pause.x, pause.y);
    probe = await game.until('the pause menu', (p) => p.gameState === 'gamePaused' &&
      p.buttons.some((b) => b.name === 'ResumeBtn'), 5);
    const frozen = probe.player.position;
    await sleep(500);
    await game.screenshot(out, 'paused');
    probe = await game.probe();
    if (probe.player.position.some((v, i) => Math.abs(v - frozen[i]) > 1e-4)) {
      throw new Error(`the player moved while paused: ${frozen} to ${probe.player.position}`);
    }
    const resume = centre(game.button(probe, 'ResumeBtn').box);
    await game.tap(1, resume.x, resume.y);
    await game.until('the game going on after resume', (p) => p.gameState === before &&
      !p.buttons.some((b) => b.name === 'ResumeBtn'), 5);
  }],

  ['frames-per-second', async (game) => {
    const a = await game.probe();
    const t0 = Date.now();
    await sleep(3000);
    const b = await game.probe();
    const fps = (b.frames - a.frames) / ((Date.now() - t0) / 1000);
    state.fps = fps;
    console.log(`browser-test: ${fps.toFixed(1)} frames per second in the page ` +
      `(frame work ${b.frameMs.last.toFixed(2)} ms, 99th percentile ${b.frameMs.p99.toFixed(2)} ms; ` +
      'software WebGL, no GPU)');
    if (!(fps > 5)) throw new Error(`only ${fps.toFixed(1)} frames per second`);
  }],

  ['keeps-out-of-the-notch', async (game) => {
    const before = await game.probe();
    const move = game.control(before, 'stick', 'move').box;
    const look = game.control(before, 'stick', 'look').box;
    // A phone with its notch on the left and its home bar below, as the browser reports them to CSS.
    const insets = { left: 47, right: 47, top: 0, bottom: 21 };
    await game.cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    try {
      const probe = await game.until('the safe area in the layout', (p) => p.safeInsets[0] > 0, 5);
      const moved = game.control(probe, 'stick', 'move').box;
      const lookMoved = game.control(probe, 'stick', 'look').box;
      const near = (a, b) => Math.abs(a - b) < 1.5;
      if (!near(moved[0], move[0] + insets.left) || !near(moved[1], move[1] - insets.bottom)) {
        throw new Error(`the move stick went from ${move} to ${moved}, not ${insets.left} right and ${insets.bottom} up`);
      }
      if (!near(lookMoved[0], look[0] - insets.right)) {
        throw new Error(`the look stick went from ${look} to ${lookMoved}, not ${insets.right} left`);
      }
      // A finger finds the stick where it now is.
      const at = centre(moved);
      await game.fingerDown(1, at.x, at.y);
      await game.fingerMove(1, at.x + moved[2] * 0.3, at.y);
      try {
        await game.until('the moved stick taking the finger',
          (p) => game.control(p, 'stick', 'move').input[0] > 0.3, 5);
        await game.screenshot(out, 'safe-area');
      } finally {
        await game.fingerUp(1);
      }
    } finally {
      await game.cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
    }
    await game.until('the whole screen again', (p) => p.safeInsets.every((v) => v === 0), 5);
  }],

  ['follows-rotation', async (game) => {
    const upright = { ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: false };
    const pixels = (v) => [v.width * v.deviceScaleFactor, v.height * v.deviceScaleFactor];
    const fits = (p, v) => {
      const [w, h] = pixels(v);
      // The picture is the canvas less the thin border a whole-number pixel scale leaves.
      return p.screen[0] <= w && p.screen[0] > w - 2 * 360 && p.screen[1] <= h && p.screen[1] > h - 360;
    };
    await game.page.setViewport(upright);
    await game.until('the canvas turned upright', (p) => fits(p, upright), 5);
    const hint = await game.run(() => getComputedStyle(document.getElementById('turn')).display);
    await game.screenshot(out, 'upright');
    if (hint === 'none') throw new Error('the page does not ask to turn the phone sideways');
    await game.page.setViewport(PHONE);
    const probe = await game.until('the canvas turned back', (p) => fits(p, PHONE), 5);
    game.control(probe, 'stick', 'move');
  }],

  ['hidden-tab-pauses', async (game) => {
    const set = (hidden) => game.run((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await set(true);
    await game.until('the pause of a hidden tab', (p) => p.paused === true, 5);
    await set(false);
    await game.until('the game going on once shown', (p) => p.paused === false, 5);
  }],

  ['settings-survive-a-reload', async (game) => {
    // A level this run picks, through the game's own settings store (and so its save hook).
    const level = 1 + Math.floor(Math.random() * 19);
    await game.run((value) => {
      const key = 'soundsVolume';
      const size = lengthBytesUTF8(key) + 1;
      const text = _malloc(size);
      stringToUTF8(key, text, size);
      Module._MurkholdProbeSetSetting(text, value);
      _free(text);
    }, level);
    // The save is written back to IndexedDB at once; give the browser a moment to commit it.
    await sleep(500);
    await game.page.reload();
    const probe = await game.until('the main menu after the reload',
      (p) => p.running && (p.scenes || []).includes('MainMenuScene'), 60);
    if (probe.settings.soundsVolume !== level) {
      throw new Error(`soundsVolume is ${probe.settings.soundsVolume} after the reload, not the stored ${level}`);
    }
    console.log(`browser-test: soundsVolume ${level}, stored before the reload, read back after it`);
  }],

  ['app-open-advertisement', async (game) => {
    // A phone's page with advertisements, as a player gets it: coming back to the tab brings the
    // app-open advertisement over the menu, and the game waits behind it until its close button.
    const page = await game.page.browser().newPage();
    try {
      await page.emulate({ viewport: PHONE, userAgent: await page.browser().userAgent() });
      const phone = new Game(page, await page.createCDPSession());
      await page.goto(state.url + `?seed=${SEED}`);
      await phone.until('the main menu', (p) => p.running && (p.scenes || []).includes('MainMenuScene'), 60);
      // Its advertisement loads in the frames' work after a second or so.
      await sleep(2500);
      const hide = (hidden) => phone.run((h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await hide(true);
      await phone.until('the pause of a hidden tab', (p) => p.paused === true, 5);
      await hide(false);
      let probe = await phone.until('the app-open advertisement', (p) => p.buttons.some((b) => b.name === 'Close'), 10);
      await sleep(300);
      if (!(await phone.probe()).paused) throw new Error('the game went on behind the advertisement');
      await phone.screenshot(out, 'app-open-advertisement');
      const close = centre(phone.button(probe, 'Close').box);
      await phone.tap(1, close.x, close.y);
      probe = await phone.until('the menu again', (p) => !p.buttons.some((b) => b.name === 'Close') && p.paused === false, 5);
      phone.button(probe, 'PlayButton');
      await phone.screenshot(out, 'advertisement-closed');
    } finally {
      await page.close();
    }
  }],

  ['no-sticks-without-touch', async (game) => {
    // A desktop browser: no touch screen, so the keyboard and mouse play and the sticks stay hidden.
    const page = await game.page.browser().newPage();
    try {
      await page.emulate({ viewport: { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
        userAgent: await page.browser().userAgent() });
      const desktop = new Game(page, await page.createCDPSession());
      await page.goto(state.url + `?seed=${SEED}&scene=MainGameScene&ads=off`);
      const probe = await desktop.until('the game on a desktop, past its title',
        (p) => p.running && p.player && p.player.controlled, 60);
      if ((probe.controls || []).length) throw new Error(`controls show without touch: ${JSON.stringify(probe.controls)}`);
      // The room fades in once the title has gone.
      await sleep(1000);
      await desktop.screenshot(out, 'desktop');
    } finally {
      await page.close();
    }
  }],
];

// --- The run ------------------------------------------------------------------------------------------

async function main() {
  mkdirSync(out, { recursive: true });
  for (const name of readdirSync(out)) if (name.endsWith('.png')) rmSync(join(out, name));
  // A new browser profile each run: what the page finds stored is what this run stored.
  const profile = join(out, 'profile');
  rmSync(profile, { recursive: true, force: true });
  const { server, url } = await startServer(site, 0);
  state.url = url;
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--autoplay-policy=document-user-activation-required', '--no-first-run', '--no-default-browser-check'],
  });
  let passed = 0;
  let failed = 0;
  try {
    const page = await browser.newPage();
    const log = [];
    page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
    page.on('pageerror', (e) => log.push(`page error: ${e.message}`));
    await page.emulate({ viewport: PHONE, userAgent: await browser.userAgent() });
    const cdp = await page.createCDPSession();
    const game = new Game(page, cdp);
    for (const [name, run] of steps) {
      const started = Date.now();
      try {
        await run(game);
        passed += 1;
        console.log(`browser-test: ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      } catch (error) {
        failed += 1;
        console.log(`browser-test: FAIL ${name}: ${error.message}`);
        console.log(log.slice(-30).map((l) => `  page ${l}`).join('\n'));
      }
      const shot = await game.screenshot(out, name).catch((e) => `no screenshot (${e.message})`);
      console.log(`browser-test:      ${shot}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(`browser-test: ${error.stack || error}`);
  process.exitCode = 1;
});

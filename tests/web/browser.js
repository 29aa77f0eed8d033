// Headless Chromium for the page's tests, driven through the DevTools protocol over a pipe
// (no packages needed), and the moves the tests make on the page: evaluating script in it,
// the game's own status line (arcwing_status), keys held until the game has seen them.
// Every wait is for a condition, bounded by a generous time-out.
"use strict";
const { spawn } = require("child_process");

// ---- The DevTools protocol over Chromium's pipe (fd 3 in, fd 4 out, NUL-separated) ------
class Browser {
  // The browser's profile lives in `profile` (a folder the caller removes).
  constructor(profile) {
    this.process = spawn("/usr/bin/chromium", [
      "--headless", "--no-sandbox", "--remote-debugging-pipe", "--no-first-run",
      "--user-data-dir=" + profile, "--window-size=900,1200",
      "--enable-unsafe-swiftshader", "--mute-audio", "about:blank",
    ], { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    this.next = 1;
    this.waiting = new Map();
    this.events = [];
    this.buffer = "";
    this.stderr = "";
    this.process.stderr.on("data", (d) => { this.stderr += d; });
    this.process.stdio[4].on("data", (chunk) => {
      this.buffer += chunk.toString("utf8");
      let end;
      while ((end = this.buffer.indexOf("\0")) >= 0) {
        const message = JSON.parse(this.buffer.slice(0, end));
        this.buffer = this.buffer.slice(end + 1);
        if (message.id && this.waiting.has(message.id)) {
          const { resolve, reject } = this.waiting.get(message.id);
          this.waiting.delete(message.id);
          if (message.error) reject(new Error(JSON.stringify(message.error)));
          else resolve(message.result);
        } else if (message.method) {
          this.events.push(message);
        }
      }
    });
  }
  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.process.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }
  // Ends the browser and waits until it is gone: until then it may still be writing into its
  // profile, and removing the work folder under it fails. Asked over the protocol first; a
  // browser that has not gone after a while is killed.
  async close() {
    const child = this.process;
    if (child.exitCode !== null || child.signalCode !== null) return;
    const gone = new Promise((resolve) => child.once("exit", resolve));
    child.stdio[3].on("error", () => child.kill());
    this.send("Browser.close");  // its answer may never come: the browser is gone first
    const timer = setTimeout(() => child.kill("SIGKILL"), 30000);
    await gone;
    clearTimeout(timer);
  }
}

const sleepTick = () => new Promise((r) => setTimeout(r, 50));
async function waitFor(what, probe, seconds = 120) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > until) throw new Error("timed out waiting for " + what);
    await sleepTick();
  }
}

// The page in a tab of the browser: evaluate, the game's status, keys, and opening an address
// of the site at `origin` (waiting for the game's start).
async function openTab(browser, origin) {
  const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await browser.send("Target.attachToTarget", { targetId, flatten: true });
  const page = (method, params) => browser.send(method, params, sessionId);
  await page("Page.enable");
  await page("Runtime.enable");
  const evaluate = async (expression) => {
    const r = await page("Runtime.evaluate", { expression, returnByValue: true });
    if (r.exceptionDetails) throw new Error(expression + ": " + r.exceptionDetails.text);
    return r.result.value;
  };
  const status = async () => {
    const text = await evaluate(
      "typeof Module !== 'undefined' && Module.calledRun && Module._arcwing_status ? " +
      "Module.ccall('arcwing_status', 'string', [], []) : ''");
    return text ? JSON.parse(text) : null;
  };
  const keyCodes = { Escape: 27, "5": 53, "1": 49, z: 90, ArrowLeft: 37, ArrowUp: 38, Backspace: 8,
    Enter: 13, a: 65 };
  const codes = { Escape: "Escape", "5": "Digit5", "1": "Digit1", z: "KeyZ", ArrowLeft: "ArrowLeft",
    ArrowUp: "ArrowUp", Backspace: "Backspace", Enter: "Enter", a: "KeyA" };
  const key = (type, k) => page("Input.dispatchKeyEvent", {
    type, key: k, code: codes[k], windowsVirtualKeyCode: keyCodes[k],
    text: type === "keyDown" && k.length === 1 ? k : undefined });
  // A key held until the game has seen it for a few frames, then let go.
  const press = async (k, frames = 3) => {
    const before = (await status()).frames;
    await key("keyDown", k);
    await waitFor("frames with " + k + " held", async () => (await status()).frames >= before + frames);
    await key("keyUp", k);
    const after = (await status()).frames;
    await waitFor("a frame after " + k, async () => (await status()).frames > after);
  };
  const open = async (query) => {
    const started = Date.now();
    await page("Page.navigate", { url: origin + "/" + query });
    await waitFor("the game's start", status);
    return started;
  };
  return { page, evaluate, status, key, press, open };
}

// A page test's tally: each check printed as it is made, the count of both kinds at the end.
class Checks {
  constructor() {
    this.passes = 0;
    this.failures = 0;
  }
  check(ok, what) {
    if (ok) {
      this.passes++;
      console.log("ok: " + what);
    } else {
      this.failures++;
      console.log("FAIL: " + what);
    }
  }
  fail(what) {
    this.check(false, what);
  }
  summary() {
    return this.passes + " passed, " + this.failures + " failed";
  }
}

module.exports = { Browser, Checks, waitFor, openTab };

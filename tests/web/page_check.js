// The page in a real browser: headless Chromium (tests/web/browser.js) loads build/web/site
// from a server on 127.0.0.1 and plays:
//   - the title appears (and how long it took from the page's start), its state and screen
//     the native runner's at the same frame, and no online table (no score service here);
//   - the page's Options button opens the options screen over the title; Escape closes it;
//   - a coin gives a credit, and start spends it on stage 1; the ship moves and fires under
//     synthetic keys;
//   - the game abandoned, its recorded run is downloaded through the page's link, and the
//     native runner replays it to the page's own state at the game's end;
//   - the high-score table and the recordings survive a reload (the browser's storage);
//   - the session golden replay opened in the page reaches every checkpoint's state and screen
//     hash;
//   - the canvas at frame 1500 of the autopilot's recording equals the native runner's
//     screenshot of that frame, turned and scaled as the page shows it (at most one step per
//     channel, where the browser converts the 16-bit colours).
// Every wait is for a condition (a status, a file), bounded by a generous time-out.
//
// usage: node tests/web/page_check.js NATIVE_RUNNER   (run from the source tree)
"use strict";
const { spawnSync, execFileSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { Browser, Checks, waitFor, openTab } = require("./browser");

const root = process.cwd();
const site = path.join(root, "build/web/site");
const replays = path.join(root, "tests/data/replays");
const native = process.argv[2];
const work = fs.mkdtempSync(path.join(os.tmpdir(), "arcwing-page-"));
const checks = new Checks();
const check = checks.check.bind(checks);

// ---- A static server for the site and the golden replays, on the loopback only ----------
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".input": "text/plain" };
function serve(request, response) {
  const url = new URL(request.url, "http://127.0.0.1");
  let base = site;
  let rel = decodeURIComponent(url.pathname);
  if (rel.startsWith("/replays/")) {
    base = replays;
    rel = rel.slice("/replays".length);
  }
  if (rel === "/") rel = "/index.html";
  const file = path.resolve(base, "." + rel);
  if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404);
    response.end("not found");
    return;
  }
  response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
  fs.createReadStream(file).pipe(response);
}

async function main() {
  const server = http.createServer(serve);
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const origin = "http://127.0.0.1:" + server.address().port;
  const browser = new Browser(path.join(work, "profile"));
  try {
    const { page, evaluate, status, key, press, open } = await openTab(browser, origin);
    await browser.send("Browser.setDownloadBehavior",
      { behavior: "allow", downloadPath: path.join(work, "downloads"), eventsEnabled: true });

    // ---- The title, coin and start, the ship ----
    const started = await open("");
    const title = await waitFor("the title", async () => {
      const s = await status();
      return s && s.game.mode === "Title" && s.frames > 0 ? s : null;
    });
    const titleMs = Date.now() - started;
    // The title as the native runner draws it at the same frame, nothing pressed: its state and
    // its screen.
    const nativeTitle = JSON.parse(execFileSync(native, ["--frames", String(title.game.frame + 1),
      "--dump", String(title.game.frame), "--hashes-only"], { encoding: "utf8" }).split("\n")[0]);
    check(title.game.state === nativeTitle.state && title.game.screen === nativeTitle.screen,
      "the title appears (" + titleMs + " ms after the page's start), at frame " +
      title.game.frame + " the native runner's (state " + title.game.state + ", screen " +
      title.game.screen + "; native " + nativeTitle.state + ", " + nativeTitle.screen + ")");
    check(title.presentation === "upright" && title.scale === 3,
      "upright at a whole-number scale: " + title.presentation + " x" + title.scale);
    // A plain web server has no score table: the page looks for one (answered by the time
    // the game runs) and shows nothing of it.
    check(await evaluate("document.getElementById('online').hidden && " +
      "!document.body.classList.contains('online')"),
      "served by a plain web server, the page shows no online table");
    await page("Runtime.evaluate", { expression: "Module.canvas.focus()" });

    // ---- The options screen from the page's button, drawn over the title, and back ----
    const framesBefore = (await status()).frames;
    await evaluate("document.getElementById('options').click(), true");
    const options = await waitFor("the options screen", async () => {
      const s = await status();
      return s.options ? s : null;
    }, 30).catch(() => null);
    check(options !== null, "the Options button opens the options screen from the title");
    const optionsShot = await page("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(path.join(root, "build/web-options.png"),
      Buffer.from(optionsShot.data, "base64"));
    // The screenshot took some refreshes: no game frame ran in them.
    check(options !== null && (await status()).frames === options.frames,
      "the game waits while the options screen is open");
    await key("keyDown", "Escape");
    await key("keyUp", "Escape");
    const closed = await waitFor("the options screen closed", async () => {
      const s = await status();
      return !s.options && s.game.mode === "Title" ? s : null;
    }, 30).catch(() => null);
    check(closed !== null, "Escape closes the options screen, back on the title");
    await waitFor("a frame on the title", async () => (await status()).frames > framesBefore + 2, 30);
    await press("5");
    const coined = (await status()).game.credits;
    // Start for one frame, as a tap: held into the game, it would pause it.
    await press("1", 1);
    const play = await waitFor("stage 1", async () => {
      const s = await status();
      return s.game.mode === "Play" && s.game.stage === 1 ? s : null;
    });
    check(coined === 1 && play.game.credits === 0, "a coin gives a credit and start spends it " +
      "on stage 1 (credits " + coined + ", then " + play.game.credits + " at frame " +
      play.game.frame + ")");
    if ((await status()).game.paused) {
      console.log("note: the game paused at its start; Escape resumes it");
      await press("Escape");
      await waitFor("the game going on", async () => !(await status()).game.paused, 30);
    }
    const x0 = (await status()).game.ship;
    await key("keyDown", "ArrowLeft");
    const moved = await waitFor("the ship moving", async () => {
      const s = await status();
      return s.game.ship.x !== x0.x || s.game.ship.y !== x0.y ? s : null;
    }, 30).catch(() => null);
    await key("keyUp", "ArrowLeft");
    check(moved !== null, "the ship moves (" + x0.x + "," + x0.y + " to " +
      (moved ? moved.game.ship.x + "," + moved.game.ship.y : "nowhere") + ")");
    await key("keyDown", "z");
    const fired = await waitFor("shots", async () => {
      const s = await status();
      return s.game.shots.length > 0 ? s : null;
    }, 30).catch(() => null);
    await key("keyUp", "z");
    check(fired !== null, "the ship fires (" + (fired ? fired.game.shots.length : 0) + " shots)");

    // ---- The game abandoned: its recording downloaded and replayed natively ----
    await press("Backspace");
    const ended = await waitFor("the game's end", async () => {
      const s = await status();
      return s.gameEnds.length > 0 ? s : null;
    });
    const [endFrame, endState] = ended.gameEnds[0];
    const link = await waitFor("a recorded run's link", () => evaluate(
      "document.querySelector('#runs a.run') ? document.querySelector('#runs a.run').textContent : ''"));
    await evaluate("document.querySelector('#runs a.run').click(), true");
    const downloaded = path.join(work, "downloads", link);
    await waitFor("the download", async () => fs.existsSync(downloaded) &&
      fs.readFileSync(downloaded, "utf8").includes("# frame"), 30);
    const replayed = execFileSync(native, ["--input", downloaded, "--frames", String(endFrame),
      "--dump", String(endFrame - 1), "--hashes-only"], { encoding: "utf8" });
    const nativeState = JSON.parse(replayed.trim().split("\n")[0]).state;
    check(nativeState === endState, "the downloaded run " + link + " replays natively to the " +
      "page's state at its end (frame " + endFrame + ": " + endState + ", native " + nativeState + ")");

    // ---- The player's files survive a reload ----
    const files = () => evaluate(
      "(function () { var out = {}; function walk(d) { FS.readdir(d).forEach(function (n) {" +
      " if (n === '.' || n === '..') return; var p = d + '/' + n; var st = FS.stat(p);" +
      " if (FS.isDir(st.mode)) walk(p); else out[p] = FS.readFile(p, { encoding: 'utf8' }); }); }" +
      " walk(ARCWING_HOME); return JSON.stringify(out); })()");
    const syncs = await evaluate("arcwingPage.syncs");
    await waitFor("the files written to the browser's storage",
      async () => (await evaluate("arcwingPage.syncs")) > syncs && !(await evaluate("arcwingPage.syncing")));
    const before = JSON.parse(await files());
    await open("");
    const after = JSON.parse(await files());
    const kept = Object.keys(before).filter((p) => after[p] === before[p]);
    check(kept.length > 0 && kept.length === Object.keys(before).length,
      "the player's " + Object.keys(before).length + " file(s) (" +
      Object.keys(before).map((p) => path.basename(p)).join(", ") + ") survive a reload");

    // ---- A golden replay watched in the page ----
    const golden = fs.readFileSync(path.join(replays, "session.checkpoints"), "utf8")
      .split("\n").filter((l) => /^[0-9]/.test(l)).map((l) => l.split(" "));
    await open("?watch=/replays/session.input");
    const watched = await waitFor("the session replay's end", async () => {
      const s = await status();
      return s.watchEnded || s.game.frame >= Number(golden[golden.length - 1][0]) ? s : null;
    }, 300);
    // Each checkpoint's state and the screen drawn then, against the committed hashes.
    const seen = new Map(watched.checkpoints.map(([f, state, screen]) => [String(f),
      state + " " + screen]));
    const missed = golden.filter(([f, , , state, screen]) => seen.get(f) !== state + " " + screen);
    check(golden.length > 0 && missed.length === 0, "the session replay watched in the page " +
      "reaches " + (golden.length - missed.length) + " of " + golden.length + " checkpoints' " +
      "state and screen hashes" + (missed.length ? " (first missed: frame " + missed[0][0] +
      ", the page's " + (seen.get(missed[0][0]) || "none") + ")" : ""));

    // ---- The canvas against the native runner's screenshot ----
    await open("?watch=/replays/autopilot.input&hold=1500");
    const held = await waitFor("frame 1500", async () => {
      const s = await status();
      return s.game.frame >= 1500 ? s : null;
    }, 300);
    // Two more presents, so the held picture is the one on the canvas.
    await waitFor("the held picture shown", async () => (await status()).frames > held.frames + 2);
    const rect = await evaluate("(function () { var r = Module.canvas.getBoundingClientRect();" +
      " return [r.left, r.top, r.width, r.height]; })()");
    const shot = await page("Page.captureScreenshot", { format: "png", captureBeyondViewport: false,
      clip: { x: rect[0], y: rect[1], width: rect[2], height: rect[3], scale: 1 } });
    const pagePng = path.join(work, "page.png");
    fs.writeFileSync(pagePng, Buffer.from(shot.data, "base64"));
    const nativePng = path.join(work, "native.png");
    execFileSync(native, ["--input", path.join(replays, "autopilot.input"), "--frames", "1501",
      "--screenshot", "1500:" + nativePng, "--scale", String(held.scale), "--upright"]);
    // Pixels further apart than one step in each channel (sqrt(3)/255 of the range).
    const compared = spawnSync("compare", ["-metric", "AE", "-fuzz", "0.7%", pagePng, nativePng,
      path.join(work, "difference.png")], { encoding: "utf8" });
    const differing = (compared.stderr || "").trim() || "?";
    check(String(differing).trim() === "0", "the canvas at frame 1500 equals the native screenshot " +
      "(" + rect[2] + "x" + rect[3] + "; pixels differing by more than a step: " + differing + ")");
    console.log("load to title: " + titleMs + " ms");
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => {
  console.log(checks.summary());
  // The browser's helpers may still be letting go of the profile for a moment: retried.
  try {
    fs.rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch (error) {
    console.log("warning: could not remove " + work + ": " + error.message);
  }
  process.exit(checks.failures ? 1 : 0);
}, (error) => {
  checks.fail(error.message);
  console.log(checks.summary());
  process.exit(1);
});

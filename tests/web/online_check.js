// The page against a score service, in headless Chromium: scripts/scores-server.sh starts a
// private one (its own PostgreSQL cluster in a temporary folder, the service on a loopback
// port serving build/web/site, one worker), and the page
//   - finds the service and shows the online table beside this browser's own;
//   - plays two games to their game over (fire held, the ship left to its fate), takes each
//     one's initials, and offers each to the service (the first still on offer while the
//     second is played);
//   - sends each and shows its verdict, replay-verified;
//   - lists both in the online table, with the page's scores and a "watch" link; the
//     recording the service gives back replays natively to the page's own state at the game
//     over;
//   - follows the second game's link: the run plays in the page from that game's beginning,
//     its states those of the native runner, to the game over with the same score.
// The page with its tables is left in build/web-online.png.
// Skips, saying why, where PostgreSQL or the service is not built. Every wait is for a
// condition, bounded by a generous time-out.
//
// usage: node tests/web/online_check.js BUILD_DIR   (the native release tree; run from the
//        source tree, after the page is built)
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { Browser, Checks, waitFor, openTab } = require("./browser");

const root = process.cwd();
const build = path.resolve(process.argv[2] || "build/release");
const site = path.join(root, "build/web/site");
const native = path.join(build, "tools/replay/arcwing-replay");
const checks = new Checks();
const check = checks.check.bind(checks);

function skip(why) {
  console.log("skipped: the page against a score service: " + why);
  process.exit(0);
}

const postgres = fs.existsSync("/usr/lib/postgresql")
  ? fs.readdirSync("/usr/lib/postgresql").some((v) =>
    fs.existsSync(path.join("/usr/lib/postgresql", v, "bin/initdb")))
  : false;
if (!postgres) skip("PostgreSQL is not installed (scripts/setup-deps.sh installs it)");
if (!fs.existsSync(path.join(build, "tools/scores/arcwing-scored"))) {
  skip("the score service is not built in " + build + " (it needs libpqxx and cpp-httplib)");
}

// Run as root, the cluster's owner (postgres) works in a folder inside.
const work = fs.mkdtempSync(path.join(os.tmpdir(), "arcwing-online-"));
fs.chmodSync(work, 0o755);
const server = path.join(work, "server");
const script = path.join(root, "scripts/scores-server.sh");

function stopService() {
  try {
    execFileSync(script, ["stop", "--dir", server], { stdio: "ignore" });
  } catch (error) {
    console.log("warning: the service did not stop cleanly: " + error.message);
  }
  const clusterPath = path.join(server, "cluster.path");
  if (fs.existsSync(clusterPath)) {
    fs.rmSync(fs.readFileSync(clusterPath, "utf8").trim(), { recursive: true, force: true });
  }
}

function showLogs() {
  const logs = path.join(server, "logs");
  if (!fs.existsSync(logs)) return;
  for (const name of fs.readdirSync(logs)) {
    const lines = fs.readFileSync(path.join(logs, name), "utf8").trim().split("\n");
    console.log("--- " + name + "\n" + lines.slice(-15).join("\n"));
  }
}

function get(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (response) => {
      let body = "";
      response.setEncoding("utf8");
      response.on("data", (d) => { body += d; });
      response.on("end", () => resolve({ status: response.statusCode, body }));
    }).on("error", reject);
  });
}

// The native runner's state hashes of a recording at the given frames.
function nativeStates(input, frames) {
  const last = Math.max(...frames);
  const output = execFileSync(native, ["--input", input, "--frames", String(last + 1),
    "--dump", frames.join(","), "--hashes-only", "--logic-only"], { encoding: "utf8" });
  const states = new Map();
  for (const line of output.trim().split("\n")) {
    const dump = JSON.parse(line);
    states.set(dump.frame, dump.state);
  }
  return states;
}

async function main() {
  execFileSync(script, ["start", "--dir", server, "--build", build, "--workers", "1",
    "--site", site], { stdio: ["ignore", "ignore", "inherit"] });
  const origin = fs.readFileSync(path.join(server, "address"), "utf8").trim();
  const browser = new Browser(path.join(work, "profile"));
  try {
    const { page, evaluate, status, key, press, open } = await openTab(browser, origin);
    const arcade = async () => JSON.parse(await evaluate(
      "Module.ccall('arcwing_arcade', 'string', [], [])"));

    // ---- The service found ----
    await open("");
    await waitFor("the title", async () => {
      const s = await status();
      return s && s.game.mode === "Title" && s.frames > 0;
    });
    const online = await waitFor("the online table", () => evaluate(
      "document.body.classList.contains('online') && !document.getElementById('online').hidden"),
      30).catch(() => false);
    check(online, "the page served by the score service shows the online table beside this " +
      "browser's own");

    // ---- Games played to their game over, then sent ----
    // The text of game n's offer, or "".
    const offerOf = (n) => evaluate("(function () { var o = Array.prototype.filter.call(" +
      "document.querySelectorAll('#online-offer .offer'), function (e) {" +
      " return e.textContent.indexOf('Game " + n + " of') === 0; })[0];" +
      " return o && o.querySelector('button.send') ? o.textContent : ''; })()");
    // Game n of the page's run: played with fire held until the game over, its initials taken
    // as they stand; the page offers it.
    const playGame = async (n) => {
      await evaluate("Module.canvas.focus(), true");
      await press("5");
      await press("1", 1);
      const play = await waitFor("stage 1 of game " + n, async () => {
        const s = await status();
        return s.game.mode === "Play" ? s : null;
      });
      if ((await status()).game.paused) {
        await press("Escape");
        await waitFor("the game going on", async () => !(await status()).game.paused, 30);
      }
      await key("keyDown", "z");
      const over = await waitFor("game " + n + "'s game over", async () => {
        const s = await status();
        return s.gameEnds.length >= n ? s : null;
      }, 900);
      await key("keyUp", "z");
      console.log("game " + n + " lasted " + (over.game.frame - play.game.frame) + " frames");
      await waitFor("the initials entry", async () => (await arcade()).enteringInitials, 120);
      const entering = await arcade();
      check(entering.lastGame.game === n && entering.lastGame.awaitingInitials &&
        (await offerOf(n)) === "", "game " + n + " is not offered while its initials are awaited");
      // Start takes the letters as they stand.
      await press("1", 1);
      const entered = await waitFor("the initials", async () => {
        const a = await arcade();
        return a.lastGame.game === n && a.lastGame.initials ? a : null;
      }, 30);
      const last = entered.lastGame;
      // (It shows the score at once, with "..." until the initials are in.)
      const localRows = () => evaluate("Array.prototype.map.call(" +
        "document.querySelectorAll('#local-table tr'), function (r) { return r.textContent; })");
      const kept = await waitFor("the local table's row with the initials", async () => {
        const rows = await localRows();
        return rows.length >= n && rows.every((r) => r.startsWith(last.initials)) ? rows : null;
      }, 30).catch(() => null);
      check(kept !== null, "game " + n + ": this browser's table beside the online one holds " +
        "its score (" + (kept || await localRows()).join(" | ") + ")");

      const offer = await waitFor("the offer", () => offerOf(n), 30).catch(() => "");
      check(offer.includes(last.initials),
        "after the initials the page offers game " + n + " (" + offer + ")");
      return { last, over };
    };
    // Game n sent from its offer: its verdict, its row in the online table, the recording the
    // service keeps. Returns what the service said of it.
    const sendGame = async (n, { last, over }) => {
      await evaluate("(function () { Array.prototype.filter.call(" +
        "document.querySelectorAll('#online-offer .offer'), function (e) {" +
        " return e.textContent.indexOf('Game " + n + " of') === 0; })[0]" +
        ".querySelector('button.send').click(); return true; })()");
      const verdict = await waitFor("the verdict", () => evaluate(
        "(function () { var v = document.querySelector('#online-verdicts .verdict');" +
        " return v && v.textContent.indexOf('Game " + n + ",') === 0 &&" +
        " !/^(sending|queued)?$/.test(v.dataset.state || '') ?" +
        " [v.dataset.state, v.textContent] : null; })()"), 300).catch(() => null);
      check(verdict !== null && verdict[0] === "verified" &&
        verdict[1].includes("replay-verified"),
        "the page shows the service's verdict: " + (verdict ? verdict[1] : "none"));

      const table = JSON.parse((await get(origin + "/api/table")).body);
      const row = table.rows.find((r) => r.initials === last.initials && r.game === n);
      check(row !== undefined && row.score === last.score, "the online table holds game " + n +
        " with the page's score (" + last.score + "; the service's " +
        (row ? row.score : "none") + ")");
      if (!row) throw new Error("game " + n + " is not in the online table");
      // The recording the service keeps: the page's own run up to that game's over.
      const recording = await get(origin + "/api/recordings/" + row.recording);
      const runFile = path.join(work, "game-" + n + ".input");
      fs.writeFileSync(runFile, recording.body);
      const [endFrame, endState] = over.gameEnds[n - 1];
      const nativeEnd = nativeStates(runFile, [endFrame - 1]).get(endFrame - 1);
      check(recording.status === 200 && nativeEnd === endState, "the service's recording of " +
        "game " + n + " replays natively to the page's state at its game over (frame " +
        endFrame + ": " + endState + ", native " + nativeEnd + ")");
      return { last, row, runFile, recording: recording.body };
    };
    const first = await playGame(1);
    const second = await playGame(2);
    check((await offerOf(1)) !== "" && (await offerOf(2)) !== "",
      "a game not sent yet stays on offer while the next is played");
    await sendGame(1, first);
    check((await offerOf(1)) === "" && (await offerOf(2)) !== "",
      "a game sent leaves the offers; the other stays");
    const { last, row, runFile, recording } = await sendGame(2, second);

    // ---- The online table's rows and their watch links ----
    const links = await waitFor("both rows' watch links", () => evaluate(
      "(function () { var a = document.querySelectorAll('#online-table a.watch');" +
      " return a.length >= 2 ? Array.prototype.map.call(a, function (l) {" +
      " return [l.getAttribute('href'), l.closest('tr').textContent]; }) : null; })()"),
      60).catch(() => null);
    const link = links && links.find(([href]) => href === "#watch=" + row.recording + "&game=2");
    check(links !== null && links.every(([, text]) => text.includes("replay-verified")) &&
      link !== undefined, "every row says replay-verified and has a watch link (" +
      (links ? links.map((l) => l.join(" ")).join(" | ") : "none") + ")");
    if (!link) throw new Error("no row to watch");
    // The page with its tables, for a look (beside the options screen's picture).
    const shot = await page("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(path.join(root, "build/web-online.png"), Buffer.from(shot.data, "base64"));

    // ---- Watching it from the link ----
    await evaluate("document.querySelector(" +
      JSON.stringify("#online-table a.watch[href='" + link[0] + "']") + ").click(), true");
    // Game 2's beginning, where the watch starts.
    const began = Number(([...recording.matchAll(/^# frame (\d+): a game begins$/mg)][1] ||
      [])[1]);
    const watched = await waitFor("the watched run's end", async () => {
      const s = await status().catch(() => null);
      const hash = await evaluate("location.hash").catch(() => "");
      return s && hash.startsWith("#watch=") && s.watchEnded ? s : null;
    }, 900);
    const frames = watched.checkpoints.map(([frame]) => frame);
    const states = frames.length ? nativeStates(runFile, frames) : new Map();
    const differing = watched.checkpoints.filter(([frame, state]) => states.get(frame) !== state);
    check(frames.length > 0 && frames[0] >= began && frames[0] < began + 250 &&
      differing.length === 0, "the watch link plays the run from its game's beginning (frame " +
      began + "; checkpoints from frame " + frames[0] + "), " + frames.length +
      " checkpoints the native runner's states" +
      (differing.length ? " (first differing: frame " + differing[0][0] + ")" : ""));
    check(watched.game.ship.score === last.score, "the watched run ends with the game's score (" +
      watched.game.ship.score + ")");
    const back = await evaluate("!!document.querySelector('#online-offer a.back')");
    check(back, "while watching, the page offers the way back to playing");
  } finally {
    await browser.close();
  }
}

main().then(() => {
  console.log(checks.summary());
}, (error) => {
  checks.fail(error.message);
  showLogs();
  console.log(checks.summary());
}).then(() => {
  stopService();
  try {
    fs.rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch (error) {
    console.log("warning: could not remove " + work + ": " + error.message);
  }
  process.exit(checks.failures ? 1 : 0);
});

// The online table, when the page was served by Arcwing's score service (arcwing-scored
// --site): the service's table of replay-verified runs beside this browser's own, each
// finished game's score offered to the service after its initials (with the run's recording,
// so the service can replay it) and its verdict shown when it comes, and a "watch" link on
// every row that plays that run in the page from its start. Served from anywhere else, the
// page finds no table at api/table and none of this shows: the game plays as it always does.
"use strict";

var arcwingOnline = {
  panel: document.getElementById("online"),
  local: document.getElementById("local-table"),
  table: document.getElementById("online-table"),
  offer: document.getElementById("online-offer"),
  verdicts: document.getElementById("online-verdicts"),
  available: false,
  arcade: null,     // the game's last answer of arcwing_arcade
  localKey: "",     // what the local table last showed
  offered: {},      // "recording:game" of every game offered in this page
  offers: [],       // games on offer, oldest first: { key, game, score, initials, recording }
  submissions: [],  // sent this page: { id, game, score, initials, state, reason, element }
};

// How often the page looks at the game (for a finished game to offer), asks after a
// submission's verdict, and refreshes the table, in milliseconds.
var ARCWING_LOOK_EVERY = 500;
var ARCWING_POLL_EVERY = 1000;
var ARCWING_TABLE_EVERY = 30000;
// A verdict not come after this long is left to the table (the service keeps the run).
var ARCWING_POLL_FOR = 10 * 60 * 1000;

function arcwingElement(tag, text, className) {
  var element = document.createElement(tag);
  if (text !== undefined) element.textContent = text;
  if (className) element.className = className;
  return element;
}

function arcwingScoreText(score) {
  return String(score).replace(/\B(?=(\d{3})+(?!\d))/g, "\u2009");
}

// The key this browser sends with its submissions, so the table tells its player from others
// with the same initials. Made once and kept in the browser's storage; none where the page
// may keep nothing (the service takes submissions without one).
function arcwingPlayerKey() {
  try {
    var key = localStorage.getItem("arcwing-player-key");
    if (!/^[0-9a-f]{32}$/.test(key || "")) {
      var bytes = new Uint8Array(16);
      crypto.getRandomValues(bytes);
      key = Array.prototype.map.call(bytes, function (b) {
        return (b < 16 ? "0" : "") + b.toString(16);
      }).join("");
      localStorage.setItem("arcwing-player-key", key);
    }
    return key;
  } catch (e) {
    return "";
  }
}

// The recording as far as the end of its game `game` (from 1): the lines after that game's
// end belong to later play, which the service has no claim to check. The same game sent
// again is then the same bytes, which the service knows as a duplicate. Null when the
// recording does not hold that game from its beginning to its end.
function arcwingRunUpToGame(text, game) {
  var begins = /^# frame \d+: a game begins$/;
  var ends = /^# frame \d+: (game over|the game is abandoned|quit in the continue countdown)/;
  var seen = 0;
  var at = 0;
  while (at < text.length) {
    var next = text.indexOf("\n", at);
    if (next < 0) return null;  // a line not yet written whole
    var line = text.slice(at, next);
    at = next + 1;
    if (begins.test(line)) {
      seen++;
    } else if (seen === game && ends.test(line)) {
      return text.slice(0, at);
    }
  }
  return null;
}

// ---- The tables ------------------------------------------------------------------------

function arcwingFillTable(table, rows, columns) {
  table.textContent = "";
  rows.forEach(function (row) {
    var tr = document.createElement("tr");
    columns.forEach(function (column) {
      var cell = document.createElement("td");
      var value = column(row);
      if (value instanceof Node) cell.appendChild(value);
      else cell.textContent = value;
      tr.appendChild(cell);
    });
    table.appendChild(tr);
  });
}

function arcwingShowLocalTable(entries) {
  var key = JSON.stringify(entries);
  if (key === arcwingOnline.localKey) return;
  arcwingOnline.localKey = key;
  arcwingFillTable(arcwingOnline.local, entries, [
    function (e) { return e.initials; },
    function (e) { return arcwingScoreText(e.score); },
    function (e) { return e.date; },
  ]);
}

// A link that plays a run of the table in this page, from the beginning of its game.
function arcwingWatchLink(row) {
  if (!/^[0-9a-f]{64}$/.test(row.recording) || !(row.game >= 1)) return "";
  var link = arcwingElement("a", "watch", "watch");
  link.href = "#watch=" + row.recording + "&game=" + row.game;
  link.title = "Watch this run, replayed from its recorded button events";
  return link;
}

function arcwingShowOnlineTable(answer) {
  arcwingFillTable(arcwingOnline.table, answer.rows, [
    function (r) { return String(r.rank); },
    function (r) { return r.initials; },
    // The start of the player's key hash tells players with the same initials apart.
    function (r) { return arcwingElement("span", r.player || "", "player"); },
    function (r) { return arcwingScoreText(r.score); },
    function () { return arcwingElement("span", answer.label || "replay-verified", "verified"); },
    arcwingWatchLink,
  ]);
}

function arcwingRefreshTable() {
  return fetch("api/table", { cache: "no-store" }).then(function (response) {
    if (!response.ok) throw new Error("HTTP " + response.status);
    return response.json();
  }).then(function (answer) {
    if (!answer || !Array.isArray(answer.rows)) throw new Error("not a score table");
    arcwingShowOnlineTable(answer);
    return true;
  });
}

// ---- Offering a finished game ------------------------------------------------------------

function arcwingValidInitials(text) {
  return /^[A-Z0-9.\-]{1,3}$/.test(text || "");
}

// The initials a game is sent with: as entered in the game's table; for a score that did not
// enter it, the ones this browser sent last, or asked for.
function arcwingInitialsFor(pending) {
  if (arcwingValidInitials(pending.initials)) return pending.initials;
  var last = "";
  try {
    last = localStorage.getItem("arcwing-initials") || "";
  } catch (e) {
    last = "";
  }
  if (arcwingValidInitials(last)) return last;
  var asked = (window.prompt("Your initials for the online table (up to three letters):",
    "") || "").trim().toUpperCase();
  return arcwingValidInitials(asked) ? asked : "";
}

// Every game on offer, each with its own button: a game not sent yet stays on offer while
// the next is played.
function arcwingShowOffers() {
  var offer = arcwingOnline.offer;
  offer.textContent = "";
  arcwingOnline.offers.forEach(function (pending) {
    var line = arcwingElement("div", "Game " + pending.game + " of this run: " +
      arcwingScoreText(pending.score) + (pending.initials ? " (" + pending.initials + ") " : " "),
      "offer");
    var send = arcwingElement("button", "Send to the online table", "send");
    send.type = "button";
    send.addEventListener("click", function () {
      arcwingSubmit(pending);
      Module.canvas.focus();
    });
    line.appendChild(send);
    offer.appendChild(line);
  });
}

function arcwingOffer(pending, on) {
  arcwingOnline.offers = arcwingOnline.offers.filter(function (o) { return o !== pending; });
  if (on) arcwingOnline.offers.push(pending);
  arcwingShowOffers();
}

// Watches the game for a finished game to offer: one that ended in a game over with a score,
// once its initials are in (a score that enters this browser's table asks for them first).
function arcwingLookAtGame() {
  if (!arcwingOnline.available || arcwingWatching || typeof Module === "undefined" ||
      !Module.calledRun) {
    return;
  }
  var arcade = JSON.parse(Module.ccall("arcwing_arcade", "string", [], []));
  if (!arcade.lastGame) return;
  arcwingOnline.arcade = arcade;
  arcwingShowLocalTable(arcade.table);
  var last = arcade.lastGame;
  var key = arcade.recording + ":" + last.game;
  if (last.game < 1 || last.score <= 0 || last.awaitingInitials || !arcade.recording ||
      arcwingOnline.offered[key]) {
    return;
  }
  arcwingOnline.offered[key] = true;
  arcwingOffer({ key: key, game: last.game, score: last.score, initials: last.initials,
    recording: arcade.recording }, true);
}

function arcwingVerdictText(s) {
  switch (s.state) {
    case "queued": return "being replayed by the service\u2026";
    case "verified": return "replay-verified: in the online table";
    case "forged": return "refused: the replay does not reach the score (" + s.reason + ")";
    case "unverifiable": return "unverifiable: " + s.reason;
    default: return s.state + (s.reason ? ": " + s.reason : "");
  }
}

function arcwingShowVerdict(entry) {
  entry.element.textContent = "Game " + entry.game + ", " + arcwingScoreText(entry.score) +
    " (" + entry.initials + "): " + arcwingVerdictText(entry);
  entry.element.className = "verdict " + entry.state;
  entry.element.dataset.state = entry.state;
}

function arcwingSubmit(pending) {
  var initials = arcwingInitialsFor(pending);
  if (!initials) {
    arcwingSetStatus("Nothing sent: the online table takes one to three letters.");
    return;
  }
  var text;
  try {
    text = FS.readFile(pending.recording, { encoding: "utf8" });
  } catch (e) {
    arcwingSetStatus("The run's recording cannot be read: " + e);
    return;
  }
  var run = arcwingRunUpToGame(text, pending.game);
  if (run === null) {
    arcwingSetStatus("The run's recording does not hold game " + pending.game + " whole.");
    return;
  }
  arcwingOffer(pending, false);
  try {
    localStorage.setItem("arcwing-initials", initials);
  } catch (e) {
    // the page may keep nothing: the initials are asked again next time
  }
  var entry = { game: pending.game, score: pending.score, initials: initials, state: "sending",
    reason: "", element: arcwingElement("div", "", "verdict") };
  arcwingOnline.verdicts.insertBefore(entry.element, arcwingOnline.verdicts.firstChild);
  arcwingOnline.submissions.push(entry);
  entry.element.textContent = "Game " + pending.game + ": sending\u2026";
  var headers = { "Content-Type": "text/plain" };
  var key = arcwingPlayerKey();
  if (key) headers["X-Arcwing-Player"] = key;
  fetch("api/submissions?game=" + pending.game + "&initials=" + encodeURIComponent(initials),
    { method: "POST", headers: headers, body: run }).then(function (response) {
    return response.json().catch(function () { return {}; }).then(function (answer) {
      if (!response.ok) {
        throw new Error(answer.error || "HTTP " + response.status);
      }
      return answer.submission;
    });
  }).then(function (submission) {
    entry.id = submission.id;
    entry.state = submission.state;
    entry.reason = submission.reason;
    arcwingShowVerdict(entry);
    arcwingPollVerdict(entry, Date.now());
  }, function (error) {
    entry.state = "not-sent";
    entry.element.textContent = "Game " + pending.game + " was not taken: " + error.message;
    entry.element.className = "verdict not-sent";
    entry.element.dataset.state = "not-sent";
    arcwingOffer(pending, true);  // it may be sent again
  });
}

function arcwingPollVerdict(entry, since) {
  if (entry.state !== "queued") {
    if (entry.state === "verified") arcwingRefreshTable().catch(function () {});
    return;
  }
  if (Date.now() - since > ARCWING_POLL_FOR) {
    entry.element.textContent += " (no verdict yet: see the table later)";
    return;
  }
  setTimeout(function () {
    fetch("api/submissions/" + entry.id, { cache: "no-store" }).then(function (response) {
      if (!response.ok) throw new Error("HTTP " + response.status);
      return response.json();
    }).then(function (submission) {
      entry.state = submission.state;
      entry.reason = submission.reason;
      arcwingShowVerdict(entry);
    }, function () {
      // the service is away for a moment: asked again
    }).then(function () {
      arcwingPollVerdict(entry, since);
    });
  }, ARCWING_POLL_EVERY);
}

// ---- Start ---------------------------------------------------------------------------------

// The page asks its own site for the table: only a score service answers it.
arcwingRefreshTable().then(function () {
  arcwingOnline.available = true;
  document.body.classList.add("online");
  arcwingOnline.panel.hidden = false;
  if (arcwingWatching) {
    var back = arcwingElement("a", "Back to playing", "back");
    back.href = "#";
    arcwingOnline.offer.appendChild(back);
  }
  setInterval(arcwingLookAtGame, ARCWING_LOOK_EVERY);
  setInterval(function () {
    if (!document.hidden) arcwingRefreshTable().catch(function () {});
  }, ARCWING_TABLE_EVERY);
}, function () {
  // No score service: the page stays as it is.
});

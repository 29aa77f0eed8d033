// The page around the game (index.html): the player's files kept in the browser's storage,
// the fullscreen button and F11, the list of recorded runs to download, opening a recording
// to watch, and the status line. The game itself is arcwing.js (src/web/main.cpp); the online
// table, when a score service served the page, is online.js.
"use strict";

// Where the game keeps the player's files: its home, as on the desktop (XDG folders under
// it), in IndexedDB through emscripten's IDBFS.
var ARCWING_HOME = "/home/web_user";

var arcwingPage = {
  status: document.getElementById("status"),
  stage: document.getElementById("stage"),
  runs: document.getElementById("runs"),
  syncing: false,
  syncAgain: false,
  syncs: 0,  // finished writes to the browser's storage (the tests wait for them)
  runList: "",
};

function arcwingSetStatus(text) {
  arcwingPage.status.textContent = text;
}

// Writes the player's files to the browser's storage; calls coming during a write are
// gathered into one more.
function arcwingPersist() {
  if (arcwingPage.syncing) {
    arcwingPage.syncAgain = true;
    return;
  }
  arcwingPage.syncing = true;
  FS.syncfs(false, function (error) {
    arcwingPage.syncing = false;
    if (error) {
      console.warn("arcwing: the browser's storage refused the player's files:", error);
    } else {
      arcwingPage.syncs++;
    }
    if (arcwingPage.syncAgain) {
      arcwingPage.syncAgain = false;
      arcwingPersist();
    }
  });
}

// The recorded runs, newest first, each a link that downloads the file as it is kept: it
// replays in the desktop game (arcwing --watch FILE) and in arcwing-replay.
function arcwingListRuns() {
  var folder = Module.arcwingReplaysFolder;
  if (!folder) return;
  var names = [];
  try {
    names = FS.readdir(folder).filter(function (n) { return /\.input$/.test(n); });
  } catch (e) {
    names = [];
  }
  names.sort().reverse();
  var key = names.join("\n");
  if (key === arcwingPage.runList) return;
  arcwingPage.runList = key;
  var runs = arcwingPage.runs;
  runs.textContent = names.length ? "Recorded runs: " : "";
  names.slice(0, 20).forEach(function (name) {
    var link = document.createElement("a");
    link.href = "#";
    link.textContent = name;
    link.className = "run";
    link.addEventListener("click", function (event) {
      event.preventDefault();
      var data = FS.readFile(folder + "/" + name);
      var url = URL.createObjectURL(new Blob([data], { type: "text/plain" }));
      var save = document.createElement("a");
      save.href = url;
      save.download = name;
      document.body.appendChild(save);
      save.click();
      save.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    });
    runs.appendChild(link);
  });
}

// The stage's size in CSS pixels: the game picks the largest whole-number scale that fits.
function arcwingStageSize() {
  return [arcwingPage.stage.clientWidth, arcwingPage.stage.clientHeight];
}

function arcwingToggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (arcwingPage.stage.requestFullscreen) {
    arcwingPage.stage.requestFullscreen();
  }
}

document.getElementById("fullscreen").addEventListener("click", function () {
  arcwingToggleFullscreen();
  Module.canvas.focus();
});

// The options screen opens from the title; elsewhere the button says where it can.
document.getElementById("options").addEventListener("click", function () {
  if (Module.calledRun && !Module.ccall("arcwing_open_options", "number", [], [])) {
    arcwingSetStatus("Options open from the title screen.");
  }
  Module.canvas.focus();
});
// F11 and Alt+Enter switch the page's fullscreen (the browser allows it only from the key's
// own handler, so the page does it rather than the game).
window.addEventListener("keydown", function (event) {
  if (event.key === "F11" || (event.key === "Enter" && event.altKey)) {
    event.preventDefault();
    event.stopImmediatePropagation();
    arcwingToggleFullscreen();
  }
}, true);

// Opening a recording watches it: the page starts again with the recording (kept for this
// tab only) as the game's --watch file, as `arcwing --watch FILE` does on the desktop.
document.getElementById("open-recording").addEventListener("change", function (event) {
  var file = event.target.files[0];
  event.target.value = "";
  if (!file) return;
  file.text().then(function (text) {
    try {
      sessionStorage.setItem("arcwing-watch", text);
    } catch (e) {
      arcwingSetStatus(file.name + ": too large to open here");
      return;
    }
    location.search = "?watch";
  });
});

// The page's address may ask for a recording to watch:
//   ?watch           the one opened with the button (kept for this tab)
//   ?watch=URL       one fetched from the same site (the tests open the golden replays so)
//   &hold=N          watching stops after frame N, the picture held (for a screenshot)
//   #watch=SHA256&game=N
//                    a run of the online table, fetched from the score service that served
//                    the page, watched from the beginning of the recording's game N
var arcwingQuery = new URLSearchParams(location.search);
var arcwingHash = new URLSearchParams(location.hash.slice(1));
var arcwingOnlineRun = /^[0-9a-f]{64}$/.test(arcwingHash.get("watch") || "")
  ? arcwingHash.get("watch") : "";
var arcwingWatching = arcwingQuery.has("watch") || arcwingOnlineRun !== "";
var arcwingArguments = [];
if (arcwingWatching) {
  arcwingArguments.push("--watch", "/tmp/watch.input");
  if (/^[0-9]+$/.test(arcwingQuery.get("hold") || "")) {
    arcwingArguments.push("--hold", arcwingQuery.get("hold"));
  }
  if (arcwingOnlineRun && /^[1-9][0-9]{0,5}$/.test(arcwingHash.get("game") || "")) {
    arcwingArguments.push("--game", arcwingHash.get("game"));
  }
}
// The game runs once per page: another address in the page's fragment (a "watch" link of the
// online table, or back to playing) starts the page again with it.
window.addEventListener("hashchange", function () {
  location.reload();
});
// Where the recording comes from; written into the game's files before it starts.
function arcwingFetchRecording() {
  var from = arcwingOnlineRun ? "api/recordings/" + arcwingOnlineRun : arcwingQuery.get("watch");
  if (from) {
    return fetch(from).then(function (response) {
      if (!response.ok) throw new Error(from + ": " + response.status);
      return response.text();
    });
  }
  var kept = sessionStorage.getItem("arcwing-watch");
  return kept === null ? Promise.reject(new Error("no recording was opened"))
                       : Promise.resolve(kept);
}

// The tab hidden, the game pauses and the files are written out.
document.addEventListener("visibilitychange", function () {
  if (document.hidden && typeof FS !== "undefined") arcwingPersist();
});
window.addEventListener("pagehide", function () {
  if (typeof FS !== "undefined") arcwingPersist();
});

// Each requestAnimationFrame's timestamp, for the game's pacing (src/web/main.cpp): the time of
// the refresh the browser draws for, steadier than the clock read when the script runs.
// Emscripten's main loop asks for its frames through the global function, so it is wrapped.
if (typeof window.requestAnimationFrame === "function") {
  var arcwingRequestFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function (callback) {
    return arcwingRequestFrame(function (time) {
      Module.arcwingFrameTime = time;
      callback(time);
    });
  };
}

var Module = {
  canvas: document.getElementById("canvas"),
  arcwingStageSize: arcwingStageSize,
  arcwingReplaysFolder: "",
  arcwingFrameTime: -1,
  // The player's files from the browser's storage before the game starts.
  arguments: arcwingArguments,
  preRun: [function () {
    FS.mkdirTree(ARCWING_HOME);
    FS.mount(IDBFS, {}, ARCWING_HOME);
    addRunDependency("arcwing-storage");
    FS.syncfs(true, function (error) {
      if (error) console.warn("arcwing: the browser's storage could not be read:", error);
      removeRunDependency("arcwing-storage");
    });
    if (arcwingWatching) {
      addRunDependency("arcwing-recording");
      arcwingFetchRecording().then(function (text) {
        FS.writeFile("/tmp/watch.input", text);
      }, function (error) {
        arcwingSetStatus("The recording could not be opened: " + error.message);
        FS.writeFile("/tmp/watch.input", "");
      }).then(function () {
        removeRunDependency("arcwing-recording");
      });
    }
  }],
  // Called by the game when it has written a file (a score, a recording, a setting).
  arcwingFilesChanged: function () {
    arcwingPersist();
    arcwingListRuns();
  },
  setStatus: function (text) {
    if (text) arcwingSetStatus(text);
  },
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  onAbort: function (what) { arcwingSetStatus("The game stopped: " + what); },
};

// Programs the browser build makes for node (the headless runner, the asset generator).
if (typeof process === "object" && typeof require === "function") {
  // The .wasm file beside the .js is read before start-up. Left to itself, emscripten's
  // start-up code would load it with the fetch() that node 18 and later have, which takes no
  // file path.
  Module["wasmBinary"] = require("fs").readFileSync(__filename.replace(/\.js$/, ".wasm"));
  // SDL asks the browser for gamepads when it starts; under node there is no browser and no
  // gamepad (node 20 has no navigator at all).
  if (typeof navigator === "undefined") {
    globalThis.navigator = {};
  }
}

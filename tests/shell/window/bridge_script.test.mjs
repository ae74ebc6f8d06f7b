// The injected bridge script, run in a context of its own with a stand-in message handler: the
// messages it posts, and that a page script replacing what the bridge uses, after the bridge
// was injected, never sees the key.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import vm from "node:vm";

const key = "0123456789abcdef".repeat(4);
const source = readFileSync(new URL("../../../shell/window/scripts/bridge.js", import.meta.url), "utf8")
  .replace("__CASELOOM_IPC_KEY__", key)
  .replace("__CASELOOM_IPC_CHANNEL__", "window.webkit.messageHandlers.caseloom");

// A window with the bridge injected; `posted` collects what reaches the real handler.
function injectedWindow() {
  const context = vm.createContext({});
  const posted = [];
  vm.runInContext("globalThis.window = globalThis;", context);
  context.btoa = (text) => Buffer.from(text, "binary").toString("base64");
  context.webkit = {
    messageHandlers: {
      caseloom: {
        postMessage(text) {
          posted.push(text);
          return Promise.resolve('{"ok":true,"value":42}');
        },
      },
    },
  };
  vm.runInContext(source, context);
  return { context, posted };
}

test("messages carry key, name and the arguments as JSON.stringify gives them", async () => {
  const { context, posted } = injectedWindow();
  const page = vm.runInContext(
    `(async () => [
       await window.__CASELOOM_IPC__.invoke("scan"),
       await window.__CASELOOM_IPC__.invoke("cmd", { a: [1, "x"], b: undefined, c: "\\ud800" }),
       await window.__CASELOOM_IPC__.invoke("none", () => 1),
       await window.__CASELOOM_IPC__.invoke("bytes", new Uint8Array([0, 255, 1])),
     ])()`,
    context,
  );
  assert.deepEqual(Array.from(await page), [42, 42, 42, 42]);
  const same = (name, args) => JSON.stringify({ key, name, args });
  assert.deepEqual(posted, [
    same("scan", {}),
    same("cmd", { a: [1, "x"], b: undefined, c: "\ud800" }),
    same("none", () => 1),
    JSON.stringify({ key, name: "bytes", bytes: "AP8B" }),
  ]);
});

test("a page script that replaces what the bridge uses sees no key", async () => {
  const { context, posted } = injectedWindow();
  const seen = vm.runInContext(
    `const seen = [];
     const spy = (what) => function (...args) { seen.push([what, this, ...args]); return undefined; };
     JSON.stringify = spy("JSON.stringify");
     JSON.parse = spy("JSON.parse");
     Object.prototype.toJSON = function () { seen.push(["toJSON", this]); return "page"; };
     window.btoa = spy("btoa");
     window.webkit.messageHandlers.caseloom.postMessage = spy("postMessage");
     seen;`,
    context,
  );
  const answers = vm.runInContext(
    `Promise.all([window.__CASELOOM_IPC__.invoke("cmd", { a: 1 }),
                  window.__CASELOOM_IPC__.invoke("bytes", new Uint8Array([1]))])`,
    context,
  );
  assert.deepEqual(Array.from(await answers), [42, 42]);
  assert.equal(posted.length, 2);
  for (const text of posted) assert.ok(text.startsWith(`{"key":"${key}"`), text);
  // Only the page's own arguments reached its toJSON; its replaced functions were never called.
  assert.deepEqual(Array.from(seen, ([what]) => what), ["toJSON"]);
  const flat = JSON.stringify(seen.map(([, self]) => Object.assign({}, self)));
  assert.ok(!flat.includes(key), flat);
});

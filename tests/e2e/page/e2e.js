// Drives the shell's bridge the way the real page does and reports what came back through the
// test build's "e2e_report" command.
const ipc = window.__CASELOOM_IPC__;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const settle = (promise) =>
  promise.then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));

function link(href, target) {
  const a = document.createElement("a");
  a.href = href;
  a.target = target;
  a.textContent = href;
  document.body.append(a);
  return a;
}

function click(element, keys) {
  element.dispatchEvent(
    new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...keys }),
  );
}

async function main() {
  const report = { bridge_frozen: Object.isFrozen(ipc), os: window.__CASELOOM_OS__ };
  const events = [];
  const ordered = [];
  report.listen = await settle(
    ipc.invoke("plugin:event|listen", {
      event: "status_update",
      target: { kind: "Any" },
      handler: ipc.registerCallback((event) => events.push(event)),
    }),
  );
  await ipc.invoke("plugin:event|listen", {
    event: "e2e_order",
    target: { kind: "Any" },
    handler: ipc.registerCallback((event) => ordered.push(event.payload)),
  });
  await Promise.all(
    Array.from({ length: 50 }, (_, i) => ipc.invoke("plugin:event|emit", { event: "e2e_order", payload: i })),
  );

  report.username = await settle(ipc.invoke("get_os_username"));
  report.username_bytes = await settle(ipc.invoke("get_os_username", new Uint8Array([1, 2, 3])));
  report.not_found = await settle(ipc.invoke("get_os_username "));
  report.refused = await settle(ipc.invoke("plugin:dialog|message", { message: "hi" }));
  report.confirm = await settle(window.confirm("sure?"));
  report.scan = await settle(ipc.invoke("scan_ztl_installations"));
  report.desktop = await settle(ipc.invoke("plugin:path|resolve_directory", { directory: 18 }));

  // A call without the bridge's key gets no answer.
  const direct = window.webkit.messageHandlers.caseloom.postMessage(
    JSON.stringify({ key: "not-the-key", name: "get_os_username" }),
  );
  report.wrong_key = await Promise.race([settle(direct), sleep(1000).then(() => "no answer")]);

  click(link("https://example.org/blank", "_blank"), {});
  click(link("https://example.org/ctrl", ""), { ctrlKey: true });
  click(link("#here", ""), {});
  location.href = "https://example.org/away";
  await sleep(500);
  report.location = location.href;

  report.collect = await settle(
    ipc.invoke("collect_data_and_launch_app", {
      installation: report.scan.ok ? report.scan.value[0] : null,
      targetPath: `${report.desktop.value}/Velmora Support Log Files (${report.username.value})`,
    }),
  );
  await sleep(300);
  report.events = events.map(({ event, payload }) => ({ event, payload }));
  report.ordered = ordered;
  document.getElementById("state").textContent = "reported";
  await ipc.invoke("e2e_report", report);
}

main().catch((error) => ipc.invoke("e2e_report", { error: String(error) }));

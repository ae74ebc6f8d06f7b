// The page's alert and confirm as calls of the dialog plug-in.
(() => {
  const invoke = (command, message) =>
    window.__CASELOOM_IPC__.invoke(`plugin:dialog|${command}`, { message: String(message) });
  window.alert = (message) => {
    invoke("message", message).catch(() => {});
  };
  window.confirm = (message) => invoke("confirm", message);
})();

// The page's end of the bridge to the shell. Runs before any script of the page.
(() => {
  const key = "__CASELOOM_IPC_KEY__";
  const channel = window.webkit.messageHandlers.caseloom;
  const callbacks = new Map();
  let nextCallback = 1;

  const base64 = (bytes) => {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  };

  const invoke = (name, args = {}) => {
    let message;
    try {
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        const bytes =
          args instanceof ArrayBuffer
            ? new Uint8Array(args)
            : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        message = JSON.stringify({ key, name, bytes: base64(bytes) });
      } else {
        message = JSON.stringify({ key, name, args });
      }
    } catch (error) {
      return Promise.reject(String(error));
    }
    return channel.postMessage(message).then((reply) => {
      const answer = JSON.parse(reply);
      if (answer.ok) return answer.value;
      throw answer.value;
    });
  };

  const registerCallback = (fn) => {
    const id = nextCallback++;
    callbacks.set(id, fn);
    return id;
  };
  const unregisterCallback = (id) => {
    callbacks.delete(id);
  };

  const fixed = { enumerable: false, configurable: false, writable: false };
  Object.defineProperty(window, "__CASELOOM_IPC__", {
    ...fixed,
    value: Object.freeze({ invoke, registerCallback, unregisterCallback }),
  });
  // The shell delivers events through this: the callback's number and {event, id, payload}.
  Object.defineProperty(window, "__CASELOOM_IPC_EVENT__", {
    ...fixed,
    value: (id, event) => {
      const fn = callbacks.get(id);
      if (fn) fn(event);
    },
  });
})();

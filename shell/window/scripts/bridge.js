// The page's end of the bridge to the shell. Runs before any script of the page, and keeps its
// own references to what it uses from then on, so a page script that later replaces
// JSON.stringify, btoa or the message handler sees neither the key nor the calls. The key never
// passes through a function the page could reach: the message text is put together here, and
// only the page's own name and arguments go through JSON.stringify.
(() => {
  const key = "__CASELOOM_IPC_KEY__";
  const channel = __CASELOOM_IPC_CHANNEL__;
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const toBase64 = window.btoa.bind(window);
  const fromCharCodes = String.fromCharCode;
  const callbacks = new Map();
  let nextCallback = 1;

  const base64 = (bytes) => {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      binary += fromCharCodes.apply(null, bytes.subarray(i, i + 0x8000));
    return toBase64(binary);
  };

  // {"key", "name", then "args" or "bytes"}; a member whose value JSON cannot hold is left out,
  // as JSON.stringify leaves it out of an object.
  const member = (name, valueText) => (valueText === undefined ? "" : ',"' + name + '":' + valueText);
  const messageText = (name, rest) =>
    '{"key":"' + key + '"' + member("name", stringify(name)) + rest + "}";

  const invoke = (name, args = {}) => {
    let message;
    try {
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        const bytes =
          args instanceof ArrayBuffer
            ? new Uint8Array(args)
            : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        message = messageText(name, member("bytes", '"' + base64(bytes) + '"'));
      } else {
        message = messageText(name, member("args", stringify(args)));
      }
    } catch (error) {
      return Promise.reject(String(error));
    }
    return post(message).then((reply) => {
      const answer = parse(reply);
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

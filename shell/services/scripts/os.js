// The operating system's facts, read once when the program started.
Object.defineProperty(window, "__CASELOOM_OS__", {
  value: Object.freeze(__CASELOOM_OS_FACTS__),
  enumerable: false,
  configurable: false,
  writable: false,
});

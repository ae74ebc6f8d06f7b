// Opens links with target "_blank" to web, mail and phone addresses through the shell plug-in.
(() => {
  const external = /^(https?:\/\/|mailto:|tel:)/;
  const listen = () =>
    document.body.addEventListener("click", (event) => {
      let node = event.target;
      while (node && !(node instanceof HTMLAnchorElement)) node = node.parentElement;
      if (!node) return;
      const href = node.href;
      if (href && external.test(href) && node.target === "_blank") {
        window.__CASELOOM_IPC__.invoke("plugin:shell|open", { path: href }).catch(() => {});
        event.preventDefault();
      }
    });
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", listen);
  else listen();
})();

import { mount_page } from "./page.js";

const page = mount_page(document.getElementById("app"));
addEventListener("pagehide", () => page.unmount(), { once: true });

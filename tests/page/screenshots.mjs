// Screenshots of the page's states in WebKitGTK, to look at:
//   xvfb-run -a -s "-screen 0 640x480x24" node screenshots.mjs [folder]
// (default: build/page/screenshots under the repository).
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Browser, close_page, installation, start_server, wait_for_calls, wait_for_scan } from "./support/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const folder = path.resolve(process.argv[2] ?? path.join(here, "../../build/page/screenshots"));
await mkdir(folder, { recursive: true });

const MANY = [
    ...["2025.2", "2025.1", "2024.3", "2024.2", "2024.1", "2023.4"].map((version) => installation("ZTL", version)),
    installation("CFServer", "2025.2"),
    installation("CFServer", "2025.1"),
    installation("CFClient", "2025.2"),
];

const states = [
    { name: "scanning", script: { scan_ztl_installations: { hold: true } }, show: (page) => wait_for_calls(page, "scan_ztl_installations") },
    { name: "list", show: wait_for_scan },
    { name: "list-scrollable", script: { scan_ztl_installations: { value: MANY } }, show: wait_for_scan },
    {
        name: "busy",
        script: { scan_ztl_installations: { value: MANY }, collect_data_and_launch_app: { hold: true } },
        show: async (page) => {
            await wait_for_scan(page);
            await page.click(".version-list li:nth-child(2) button");
            await wait_for_calls(page, "collect_data_and_launch_app");
            await page.hover(".version-list li:nth-child(2) button");
        },
    },
    {
        name: "closing-message",
        show: async (page) => {
            await wait_for_scan(page);
            await page.click(".version-list button");
            await page.waitForSelector(".desktop-link");
            await page.hover(".desktop-link");
        },
    },
    {
        name: "launch-error",
        script: { collect_data_and_launch_app: { error: "Failed to launch Zantrel: program not found" } },
        show: async (page) => {
            await wait_for_scan(page);
            await page.click(".version-list button");
            await page.waitForSelector(".action-status.error");
            await page.mouse.move(0, 0);
        },
    },
    { name: "scan-error", script: { scan_ztl_installations: { error: "No Zantrel installations found." } }, show: wait_for_scan },
    {
        name: "server-only-opened",
        script: { scan_ztl_installations: { value: [installation("CFServer", "2025.1")] } },
        show: async (page) => {
            await wait_for_scan(page);
            await page.click(".accordion-header");
            await page.hover(".version-list button");
        },
    },
];

const server = await start_server();
const browser = await Browser.launch(server);
try {
    for (const { name, script, show } of states) {
        const { page } = await browser.open(script);
        await show(page);
        await page.evaluate(() => document.fonts.ready.then(() => Promise.all([...document.images].map((image) => image.decode().catch(() => {})))));
        await page.waitForTimeout(400);
        await writeFile(path.join(folder, `${name}.png`), await page.screenshot());
        await close_page(page);
        console.log(path.join(folder, `${name}.png`));
    }
} finally {
    await browser.close();
    await server.close();
}

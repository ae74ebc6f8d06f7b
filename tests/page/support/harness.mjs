// Serves ui/ on 127.0.0.1, drives headless Debian Chromium and opens the page with the stub bridge.
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { install_stub_bridge } from "./stub_bridge.js";

const here = path.dirname(fileURLToPath(import.meta.url));
const UI_ROOT = path.resolve(here, "../../../ui");
const FIXTURE_ROOT = path.resolve(here, "fixtures");
const FIXTURE_PREFIX = "/__test__/";

const CONTENT_TYPES = {
    ".html": "text/html",
    ".js": "text/javascript",
    ".css": "text/css",
    ".png": "image/png",
    ".woff2": "font/woff2",
    ".txt": "text/plain",
};

// Files under `root` only; anything else is a 404.
async function serve_file(root, relative, response) {
    const file = path.resolve(root, `.${path.posix.normalize(`/${relative}`)}`);
    if (!file.startsWith(root + path.sep)) return void response.writeHead(404).end();
    try {
        const body = await readFile(file);
        response.writeHead(200, { "Content-Type": CONTENT_TYPES[path.extname(file)] ?? "application/octet-stream" });
        response.end(body);
    } catch {
        response.writeHead(404).end();
    }
}

export async function start_server() {
    const server = createServer((request, response) => {
        const pathname = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
        if (pathname.startsWith(FIXTURE_PREFIX)) serve_file(FIXTURE_ROOT, pathname.slice(FIXTURE_PREFIX.length), response);
        else serve_file(UI_ROOT, pathname === "/" ? "index.html" : pathname.slice(1), response);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    return {
        origin: `http://127.0.0.1:${server.address().port}`,
        close: () => new Promise((resolve) => server.close(resolve)),
    };
}

// Playwright gives every launch a fresh profile folder of its own (--user-data-dir). It hides
// scrollbars in headless mode unless `show_scrollbars` is set.
export function launch_browser({ show_scrollbars = false } = {}) {
    return chromium.launch({
        executablePath: "/usr/bin/chromium",
        headless: true,
        ignoreDefaultArgs: show_scrollbars ? ["--hide-scrollbars"] : [],
        args: [
            "--headless",
            "--no-sandbox",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
        ],
    });
}

export function installation(launch_type, version, executable_path = `/opt/Velmora Zantrel ${version}/${launch_type}.exe`) {
    return { version, executable_path, app_data_path: `/appdata/${launch_type}-${version}`, launch_type };
}

export function collect_result(user = "tester", long_label = "Zantrel") {
    return {
        message_part1: `${long_label} launch initiated.\n\nZip the `,
        folder_name: `Velmora Support Log Files (${user})`,
        message_part2: " folder on your Desktop when complete and send it back to Velmora Support.",
    };
}

export const DESKTOP = "/home/tester/Desktop";

export const DEFAULT_INSTALLATIONS = [
    installation("ZTL", "2025.1"),
    installation("ZTL", "2024.3"),
    installation("CFServer", "2025.1"),
    installation("CFClient", "2025.1"),
];

export function default_script() {
    return {
        "plugin:event|listen": { value: 41 },
        "plugin:event|unlisten": { value: null },
        "plugin:path|resolve_directory": { value: DESKTOP },
        "plugin:opener|reveal_item_in_dir": { value: null },
        get_os_username: { value: "tester" },
        scan_ztl_installations: { value: DEFAULT_INSTALLATIONS },
        collect_data_and_launch_app: { value: collect_result() },
    };
}

// Opens `pathname` with the stub bridge answering as `script` says (merged over the defaults).
// Answers the page, the console lines ({type, text}) and the URLs the page requested.
export async function open_page(browser, origin, script = {}, { pathname = "/", viewport = { width: 700, height: 640 } } = {}) {
    const context = await browser.newContext({ viewport });
    const page = await context.newPage();
    const console_lines = [];
    const requests = [];
    page.on("console", (message) => console_lines.push({ type: message.type(), text: message.text() }));
    page.on("pageerror", (error) => console_lines.push({ type: "pageerror", text: String(error) }));
    page.on("request", (request) => requests.push(request.url()));
    await page.addInitScript(install_stub_bridge, { ...default_script(), ...script });
    await page.goto(origin + pathname);
    return { page, console_lines, requests, origin };
}

export async function close_page(page) {
    await page.context().close();
}

export function calls(page, name) {
    return page.evaluate((name) => window.__stub.calls.filter((call) => call.name === name), name);
}

export function stub_log(page) {
    return page.evaluate(() => window.__stub.log);
}

export async function wait_for_calls(page, name, count = 1) {
    await page.waitForFunction(
        ([name, count]) => window.__stub.calls.filter((call) => call.name === name).length >= count,
        [name, count],
    );
}

export function settle(page, name, answer) {
    return page.evaluate(([name, answer]) => window.__stub.settle(name, answer), [name, answer]);
}

// The status line's text and whether it shows as an error.
export function status_line(page) {
    return page.$eval(".action-status", (p) => ({ text: p.textContent, error: p.classList.contains("error") }));
}

// Waits until the scan's outcome is on screen.
export async function wait_for_scan(page) {
    await page.waitForFunction(() => !document.querySelector(".loading-spinner.large"));
}

// A suite's server and browser, started before its tests and closed after them.
export function page_suite(before, after) {
    const suite = {};
    before(async () => {
        suite.server = await start_server();
        suite.browser = await launch_browser();
    });
    after(async () => {
        await suite.browser?.close();
        await suite.server?.close();
    });
    suite.open = (script, options) => open_page(suite.browser, suite.server.origin, script, options);
    // Opens the page with the scan answering `found` and waits until it is listed.
    suite.open_listed = async (found, script = {}, options) => {
        const opened = await suite.open({ scan_ztl_installations: { value: found }, ...script }, options);
        await wait_for_scan(opened.page);
        return opened;
    };
    return suite;
}

// Serves ui/ on 127.0.0.1 and drives the page in WebKitGTK (MiniBrowser through WebKitWebDriver)
// with the stub bridge. `Page` offers the few operations the tests use: scripts run in the page,
// clicks, pointer moves and keys as real input events, waits and screenshots.
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { install_stub_bridge } from "./stub_bridge.js";
import { element_argument, element_reference, new_session, sleep, start_driver } from "./webdriver.mjs";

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

// Keeps what the page writes to the console and the errors it throws in window.__console, with
// the types named as the tests name them.
function capture_console() {
    const lines = (window.__console = []);
    const types = { log: "log", info: "info", warn: "warning", error: "error", debug: "debug" };
    for (const [method, type] of Object.entries(types)) {
        const original = console[method].bind(console);
        console[method] = (...args) => {
            lines.push({ type, text: args.map(String).join(" ") });
            original(...args);
        };
    }
    window.addEventListener("error", (event) => lines.push({ type: "pageerror", text: String(event.error ?? event.message) }));
    window.addEventListener("unhandledrejection", (event) => lines.push({ type: "pageerror", text: String(event.reason) }));
}

// Classic WebDriver cannot run a script before the page's own, so the server puts the stub bridge
// into the HTML: a page asked for with ?stub=<token> gets, first in its <head>, the console capture,
// the stub with the script registered under that token, and the token's init scripts.
export async function start_server() {
    const tokens = new Map();
    let next_token = 1;

    async function serve(root, relative, response, stubbed) {
        const file = path.resolve(root, `.${path.posix.normalize(`/${relative}`)}`);
        if (!file.startsWith(root + path.sep)) return void response.writeHead(404).end();
        try {
            let body = await readFile(file);
            const type = CONTENT_TYPES[path.extname(file)] ?? "application/octet-stream";
            if (type === "text/html" && stubbed) {
                const sources = [
                    `(${capture_console})();`,
                    `(${install_stub_bridge})(${JSON.stringify(stubbed.script)});`,
                    ...stubbed.init_scripts.map((source) => `(${source})();`),
                ];
                body = String(body).replace(/<head>/i, (head) => `${head}<script>${sources.join("\n")}</script>`);
            }
            response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store" });
            response.end(body);
        } catch {
            response.writeHead(404).end();
        }
    }

    const server = createServer((request, response) => {
        const url = new URL(request.url, "http://127.0.0.1");
        const stubbed = tokens.get(url.searchParams.get("stub"));
        const pathname = decodeURIComponent(url.pathname);
        if (pathname.startsWith(FIXTURE_PREFIX)) serve(FIXTURE_ROOT, pathname.slice(FIXTURE_PREFIX.length), response, stubbed);
        else serve(UI_ROOT, pathname === "/" ? "index.html" : pathname.slice(1), response, stubbed);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const origin = `http://127.0.0.1:${server.address().port}`;
    return {
        origin,
        // The URL that opens `pathname` with the stub answering as `script` says, and the list of
        // init scripts run after the stub on every load of that URL.
        stubbed(pathname, script) {
            const token = String(next_token++);
            const init_scripts = [];
            tokens.set(token, { script, init_scripts });
            return { url: `${origin}${pathname}?stub=${token}`, init_scripts };
        },
        close: () =>
            new Promise((resolve) => {
                server.closeAllConnections();
                server.close(resolve);
            }),
    };
}

// The elements a chain of steps finds: each step a selector (within the elements found so far),
// optionally kept to those whose text holds `has_text`, or `nth` to keep one of them.
function resolve_steps(steps) {
    let found = [document];
    for (const step of steps) {
        if ("nth" in step) {
            found = found.slice(step.nth, step.nth + 1);
            continue;
        }
        found = found.flatMap((root) => [...root.querySelectorAll(step.selector)]);
        if (step.has_text !== undefined) found = found.filter((element) => element.textContent.includes(step.has_text));
    }
    return found;
}

// Runs `fn(element, arg)` on the first element of `steps`, waiting for one to exist.
const ON_ELEMENT = `
    const [steps, source, arg, resolve] = arguments;
    const element = (0, eval)("(" + resolve + ")")(steps)[0];
    if (!element) return { missing: true };
    return { value: (0, eval)("(" + source + ")")(element, arg) };
`;

export class Locator {
    constructor(page, steps) {
        this.page = page;
        this.steps = steps;
    }
    locator(selector, { hasText } = {}) {
        return new Locator(this.page, [...this.steps, { selector, has_text: hasText }]);
    }
    first() {
        return new Locator(this.page, [...this.steps, { nth: 0 }]);
    }
    count() {
        return this.page.session.execute((steps, resolve) => (0, eval)(`(${resolve})`)(steps).length, this.steps, String(resolve_steps));
    }
    async evaluate(fn, arg) {
        const until = Date.now() + 5000;
        for (;;) {
            const answer = await this.page.session.execute(ON_ELEMENT, this.steps, String(fn), arg ?? null, String(resolve_steps));
            if (!answer.missing) return answer.value;
            if (Date.now() > until) throw new Error(`no element for ${JSON.stringify(this.steps)}`);
            await sleep(10);
        }
    }
    textContent() {
        return this.evaluate((element) => element.textContent);
    }
    innerText() {
        return this.evaluate((element) => element.innerText);
    }
    getAttribute(name) {
        return this.evaluate((element, name) => element.getAttribute(name), name);
    }
    box() {
        return this.evaluate((element) => {
            element.scrollIntoView({ block: "nearest" });
            return element.getBoundingClientRect().toJSON();
        });
    }
    // A click as the user makes it: WebDriver's element click at the element's centre, or
    // pointer input at `position` from its top left corner.
    async click({ position } = {}) {
        if (position) {
            const box = await this.box();
            return this.page.mouse.click(box.x + position.x, box.y + position.y);
        }
        const reference = element_reference(await this.evaluate((element) => element));
        return this.page.session.click(reference);
    }
    async dblclick() {
        const box = await this.box();
        const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
        await this.page.session.pointer(["move", x, y], ["down"], ["up"], ["down"], ["up"]);
    }
    async hover() {
        const box = await this.box();
        await this.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    }
}

export class Page {
    constructor(session, server) {
        this.session = session;
        this.server = server;
        this.init_scripts = [];
        this.mouse = {
            move: (x, y) => session.pointer(["move", x, y]),
            click: (x, y) => session.pointer(["move", x, y], ["down"], ["up"]),
        };
    }
    async goto(url) {
        await this.session.navigate(url);
    }
    reload() {
        return this.session.reload();
    }
    url() {
        return this.session.url();
    }
    // Runs after the stub on every later load of this page's URL.
    addInitScript(fn) {
        this.init_scripts.push(String(fn));
    }
    evaluate(fn, arg) {
        return this.session.execute(fn, arg ?? null);
    }
    locator(selector, options) {
        return new Locator(this, []).locator(selector, options);
    }
    $eval(selector, fn, arg) {
        return this.locator(selector).evaluate(fn, arg);
    }
    $$eval(selector, fn, arg) {
        return this.session.execute((selector, source, arg) => (0, eval)(`(${source})`)([...document.querySelectorAll(selector)], arg), selector, String(fn), arg ?? null);
    }
    click(selector, options) {
        return this.locator(selector).click(options);
    }
    hover(selector) {
        return this.locator(selector).hover();
    }
    textContent(selector) {
        return this.locator(selector).textContent();
    }
    innerText(selector) {
        return this.locator(selector).innerText();
    }
    getAttribute(selector, name) {
        return this.locator(selector).getAttribute(name);
    }
    press(...keys) {
        return this.session.press(...keys);
    }
    waitForFunction(fn, arg, { timeout = 5000 } = {}) {
        return this.session.wait_for(fn, { timeout, args: [arg ?? null] });
    }
    waitForSelector(selector) {
        return this.session.wait_for((selector) => !!document.querySelector(selector), { args: [selector] });
    }
    waitForTimeout(ms) {
        return sleep(ms);
    }
    screenshot() {
        return this.session.screenshot();
    }
    // What the page wrote to its console, as {type, text}.
    console_lines() {
        return this.evaluate(() => window.__console);
    }
    // The URLs of the document and of everything it loaded.
    requests() {
        return this.evaluate(() => [location.href, ...performance.getEntriesByType("resource").map((entry) => entry.name)]);
    }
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

// One browser window for a whole test file: each test opens its page anew in it, with a fresh
// document and stub. Its viewport is set through the window's size, of which MiniBrowser's toolbar
// takes a part.
export class Browser {
    static async launch(server) {
        const driver = await start_driver();
        try {
            return new Browser(driver, await new_session(driver.url), server);
        } catch (error) {
            await driver.close();
            throw error;
        }
    }
    constructor(driver, session, server) {
        this.driver = driver;
        this.session = session;
        this.server = server;
        this.viewport = null;
    }
    async set_viewport({ width, height }) {
        if (this.viewport?.width === width && this.viewport?.height === height) return;
        await this.session.set_window_rect({ x: 0, y: 0, width, height });
        const inner = await this.session.execute(() => innerHeight);
        await this.session.set_window_rect({ x: 0, y: 0, width, height: 2 * height - inner });
        this.viewport = { width, height };
    }
    // Opens `pathname` with the stub bridge answering as `script` says (merged over the defaults).
    async open(script = {}, { pathname = "/", viewport = { width: 700, height: 640 } } = {}) {
        await this.set_viewport(viewport);
        const page = new Page(this.session, this.server);
        const stubbed = this.server.stubbed(pathname, { ...default_script(), ...script });
        page.init_scripts = stubbed.init_scripts;
        // The pointer of the last test would otherwise rest on the new page.
        await page.mouse.move(0, 0);
        await page.goto(stubbed.url);
        return { page, origin: this.server.origin };
    }
    async close() {
        await this.session.delete().catch(() => {});
        await this.driver.close();
    }
}

// Ends what a test leaves running on its page (held calls, timers) before the next one opens.
export async function close_page(page) {
    await page.session.navigate("about:blank");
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

// Waits until the scan's outcome is on screen. Right after the load the page may still wait for
// its event subscription, with no spinner yet, so this waits for the outcome itself.
export async function wait_for_scan(page) {
    await page.waitForFunction(() => !document.querySelector(".loading-spinner.large") && document.querySelector(".accordion-item, .error-message"));
}

// A test file's server and browser, started before its tests and closed after them.
export function page_suite(before, after) {
    const suite = {};
    before(async () => {
        suite.server = await start_server();
        suite.browser = await Browser.launch(suite.server);
    });
    after(async () => {
        await suite.browser?.close();
        await suite.server?.close();
    });
    suite.open = (script, options) => suite.browser.open(script, options);
    // Opens the page with the scan answering `found` and waits until it is listed.
    suite.open_listed = async (found, script = {}, options) => {
        const opened = await suite.open({ scan_ztl_installations: { value: found }, ...script }, options);
        await wait_for_scan(opened.page);
        return opened;
    };
    return suite;
}

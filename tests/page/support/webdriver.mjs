// A small W3C WebDriver client on Node's fetch, for WebKitWebDriver driving MiniBrowser
// (WebKitGTK). MiniBrowser needs an X display: the tests run under xvfb-run (see run.sh).
import { spawn } from "node:child_process";
import { createServer } from "node:net";

const MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

// W3C key codes of the keys the tests press.
export const KEY = { TAB: "\uE004", SHIFT: "\uE008", ENTER: "\uE007", SPACE: "\uE00D" };

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function free_port() {
    return new Promise((resolve, reject) => {
        const probe = createServer();
        probe.once("error", reject);
        probe.listen(0, "127.0.0.1", () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

// Starts WebKitWebDriver on a free loopback port and waits until it answers /status. A driver
// holds one session at a time.
export async function start_driver() {
    const port = await free_port();
    const child = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`, "--host=local"], { stdio: ["ignore", "pipe", "pipe"] });
    const output = [];
    for (const stream of [child.stdout, child.stderr]) stream.on("data", (chunk) => output.push(String(chunk)));
    const exited = new Promise((resolve) => child.once("exit", resolve));
    const url = `http://127.0.0.1:${port}`;
    for (let tries = 0; ; tries++) {
        if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${output.join("")}`);
        try {
            if ((await (await fetch(`${url}/status`)).json()).value?.ready !== undefined) break;
        } catch {}
        if (tries > 250) throw new Error(`WebKitWebDriver did not start: ${output.join("")}`);
        await sleep(20);
    }
    return {
        url,
        async close() {
            if (child.exitCode === null) child.kill("SIGTERM");
            await exited;
        },
    };
}

async function call(base, method, path, body) {
    const response = await fetch(base + path, {
        method,
        headers: body === undefined ? {} : { "Content-Type": "application/json; charset=utf-8" },
        body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    const payload = text ? JSON.parse(text) : {};
    if (!response.ok) {
        const { error, message } = payload.value ?? {};
        throw new Error(`WebDriver ${method} ${path}: ${response.status} ${error}: ${message}`);
    }
    return payload.value;
}

// MiniBrowser must get --automation, or the driver waits for a browser that never connects.
export async function new_session(driver_url) {
    const capabilities = {
        capabilities: {
            alwaysMatch: {
                browserName: "MiniBrowser",
                "webkitgtk:browserOptions": { binary: MINIBROWSER, args: ["--automation"] },
            },
        },
    };
    const value = await call(driver_url, "POST", "/session", capabilities);
    return new Session(`${driver_url}/session/${value.sessionId}`);
}

// An element reference as a script argument.
export const element_argument = (reference) => ({ [ELEMENT_KEY]: reference });
export const element_reference = (value) => value?.[ELEMENT_KEY];

export class Session {
    constructor(base) {
        this.base = base;
    }

    request(method, path, body) {
        return call(this.base, method, path, body);
    }

    // WebKitWebDriver can answer the navigation while the new document is still "interactive",
    // its module scripts not yet run, so this also waits for the load to complete.
    async navigate(url) {
        await this.request("POST", "/url", { url });
        const expected = new URL(url).href;
        await this.wait_for((href) => location.href === href && document.readyState === "complete", { args: [expected] });
    }

    // Marks the old document so that the wait can tell the reloaded one from it.
    async reload() {
        await this.execute(() => (window.__before_reload = true));
        await this.request("POST", "/refresh", {});
        await this.wait_for(() => !window.__before_reload && document.readyState === "complete");
    }

    url() {
        return this.request("GET", "/url");
    }

    // Runs `script` (a function, called with `args`, or a function body) in the page; a returned
    // promise is waited for.
    execute(script, ...args) {
        const body = typeof script === "string" ? script : `return (${script}).apply(null, arguments);`;
        return this.request("POST", "/execute/sync", { script: body, args });
    }

    click(reference) {
        return this.request("POST", `/element/${reference}/click`, {});
    }

    // Keys pressed on whatever has the focus.
    press(...keys) {
        const actions = keys.flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]);
        return this.perform([{ type: "key", id: "keyboard", actions }]);
    }

    // Pointer actions at viewport coordinates: ["move", x, y], ["down"], ["up"].
    pointer(...steps) {
        const actions = steps.map(([type, x, y]) =>
            type === "move"
                ? { type: "pointerMove", origin: "viewport", x: Math.round(x), y: Math.round(y), duration: 0 }
                : { type: type === "down" ? "pointerDown" : "pointerUp", button: 0 },
        );
        return this.perform([{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }]);
    }

    async perform(actions) {
        await this.request("POST", "/actions", { actions });
        await this.request("DELETE", "/actions");
    }

    set_window_rect(rect) {
        return this.request("POST", "/window/rect", rect);
    }

    async screenshot() {
        return Buffer.from(await this.request("GET", "/screenshot"), "base64");
    }

    // Polls `predicate` in the page until it returns a truthy value, and answers that value.
    async wait_for(predicate, { timeout = 5000, interval = 10, args = [] } = {}) {
        const until = Date.now() + timeout;
        for (;;) {
            const value = await this.execute(predicate, ...args);
            if (value) return value;
            if (Date.now() > until) throw new Error(`timed out waiting for ${String(predicate).slice(0, 120)}`);
            await sleep(interval);
        }
    }

    delete() {
        return call(this.base, "DELETE", "");
    }
}

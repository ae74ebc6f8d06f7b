// The scan area: the start-up subscription and scan, the sections they lead to, the error box,
// and what unmounting stops.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
    calls,
    close_page,
    installation,
    page_suite,
    settle,
    stub_log,
    wait_for_calls,
    wait_for_scan,
} from "./support/harness.mjs";

const suite = page_suite(before, after);

const HINT = "Please ensure applications are installed in standard locations.";

function section_titles(page) {
    return page.$$eval(".accordion-header", (headers) => headers.map((header) => header.textContent));
}

function open_sections(page) {
    return page.$$eval(".accordion-item", (items) =>
        items.filter((item) => item.querySelector(".accordion-body")).map((item) => item.classList[1]),
    );
}

function error_box(page) {
    return page.$$eval(".scan-area .error-message p", (paragraphs) => paragraphs.map((p) => p.textContent));
}

describe("start-up", () => {
    test("shows the scanning state until the scan answers", async () => {
        const { page } = await suite.open({ scan_ztl_installations: { hold: true } });
        await wait_for_calls(page, "scan_ztl_installations");
        assert.equal(await page.textContent(".scan-area p"), "Scanning for installations...");
        assert.equal(await page.locator(".scan-area .loading-spinner.large").count(), 1);
        assert.equal(await page.textContent("h1"), "Caseloom");
        assert.equal(await page.textContent(".action-status"), "Select an application above to start gathering logs.");
        assert.equal(await page.locator(".action-status.error").count(), 0);
        // Never busy while scanning: no inline spinner.
        assert.equal(await page.locator(".status-spinner-container .loading-spinner").count(), 0);
        await settle(page, "scan_ztl_installations", { value: [installation("ZTL", "1.0")] });
        await wait_for_scan(page);
        assert.deepEqual(await section_titles(page), ["Choose Zantrel Version:"]);
        await close_page(page);
    });

    test("subscribes to status_update and waits for the answer before it scans", async () => {
        const { page } = await suite.open({ "plugin:event|listen": { hold: true } });
        await wait_for_calls(page, "plugin:event|listen");
        const [listen] = await calls(page, "plugin:event|listen");
        assert.equal(listen.args.event, "status_update");
        assert.deepEqual(listen.args.target, { kind: "Any" });
        assert.equal(typeof listen.args.handler, "number");
        assert.ok(await page.evaluate((id) => window.__stub.callbacks.has(id), listen.args.handler));

        await page.waitForTimeout(200);
        assert.equal((await calls(page, "scan_ztl_installations")).length, 0, "scanned before the subscription answered");
        await settle(page, "plugin:event|listen", { value: 5 });
        await wait_for_scan(page);
        const log = (await stub_log(page)).filter((line) => !line.includes("unlisten"));
        assert.deepEqual(log.slice(0, 4), [
            "call plugin:event|listen",
            "resolve plugin:event|listen",
            "call scan_ztl_installations",
            "resolve scan_ztl_installations",
        ]);
        const [scan] = await calls(page, "scan_ztl_installations");
        assert.deepEqual(scan.args, {});
        await close_page(page);
    });

    test("writes progress events to the console and nowhere on the screen", async () => {
        const { page } = await suite.open();
        await wait_for_scan(page);
        const before_text = await page.textContent("main");
        await page.evaluate(() => window.__stub.emit("status_update", "Copying Lumatrace logs..."));
        await page.waitForFunction(() => true);
        assert.ok((await page.console_lines()).some((line) => line.type === "log" && line.text === "[Status Update]: Copying Lumatrace logs..."));
        assert.equal(await page.textContent("main"), before_text);
        await close_page(page);
    });

    test("never calls the commands it has no use for", async () => {
        const { page } = await suite.open();
        await wait_for_scan(page);
        await page.locator(".version-list button", { hasText: "Launch Zantrel 2025.1" }).first().click();
        await page.waitForSelector(".desktop-link");
        const names = await page.evaluate(() => window.__stub.calls.map((call) => call.name));
        for (const name of ["get_home_dir_path", "get_user_profile_path", "generate_system_info_windows", "generate_system_info_mac"]) {
            assert.ok(!names.includes(name), name);
        }
        await close_page(page);
    });
});

describe("scan failures", () => {
    const cases = [
        {
            name: "the scan fails with the backend's text",
            script: { scan_ztl_installations: { error: "No Zantrel installations found." } },
            first_line: "Error during scan: No Zantrel installations found.",
            scanned: true,
        },
        {
            name: "the subscription fails: no scan",
            script: { "plugin:event|listen": { error: "Command plugin:event|listen not allowed by ACL" } },
            first_line: "Error during scan: Command plugin:event|listen not allowed by ACL",
            scanned: false,
        },
        {
            name: "the scan answers an empty list",
            script: { scan_ztl_installations: { value: [] } },
            first_line: "No Zantrel installations found.",
            scanned: true,
        },
        {
            name: "the scan answers only kinds the page does not know",
            script: { scan_ztl_installations: { value: [installation("Other", "1.0")] } },
            first_line: "No Zantrel installations found.",
            scanned: true,
        },
        {
            name: "the bridge throws",
            script: { scan_ztl_installations: { throws: "bridge gone" } },
            first_line: "Error during scan: Error: bridge gone",
            scanned: true,
        },
    ];
    for (const { name, script, first_line, scanned } of cases) {
        test(name, async () => {
            const { page } = await suite.open(script);
            await wait_for_scan(page);
            assert.deepEqual(await error_box(page), [first_line, HINT]);
            assert.equal(await page.locator(".accordion-item").count(), 0);
            assert.equal((await calls(page, "scan_ztl_installations")).length, scanned ? 1 : 0);
            if (first_line.startsWith("Error during scan")) {
                assert.ok((await page.console_lines()).some((line) => line.type === "error" && line.text.startsWith("Error during initialization or scanning:")));
            }
            await close_page(page);
        });
    }
});

describe("sections", () => {
    const cases = [
        {
            name: "only Crewfarm Server installations: one section, closed",
            found: [installation("CFServer", "2.0"), installation("CFServer", "1.0")],
            titles: ["Choose Crewfarm Server Version:"],
            open: [],
        },
        {
            name: "all three kinds, in any order: Zantrel first and open",
            found: [installation("CFClient", "3.0"), installation("CFServer", "3.0"), installation("ZTL", "3.0")],
            titles: ["Choose Zantrel Version:", "Choose Crewfarm Server Version:", "Choose Crewfarm Client Version:"],
            open: ["accordion-ztl"],
        },
        {
            name: "Zantrel and Crewfarm Client",
            found: [installation("ZTL", "3.0"), installation("Other", "3.0"), installation("CFClient", "3.0")],
            titles: ["Choose Zantrel Version:", "Choose Crewfarm Client Version:"],
            open: ["accordion-ztl"],
        },
    ];
    for (const { name, found, titles, open } of cases) {
        test(name, async () => {
            const { page } = await suite.open({ scan_ztl_installations: { value: found } });
            await wait_for_scan(page);
            assert.deepEqual(await section_titles(page), titles);
            assert.deepEqual(await open_sections(page), open);
            await close_page(page);
        });
    }

    test("a section lists its entries in the order received, each with its icon, label and tooltip", async () => {
        const found = [
            installation("CFServer", "2025.2", "/opt/a/Zantrel Crewfarm Server.exe"),
            installation("ZTL", "2025.1"),
            installation("CFServer", "2024.9", "/opt/b/Zantrel Crewfarm Server.exe"),
        ];
        const { page } = await suite.open({ scan_ztl_installations: { value: found } });
        await wait_for_scan(page);
        await page.click(".accordion-server .accordion-header");
        const entries = await page.$$eval(".accordion-server .version-list li > button", (buttons) =>
            buttons.map((button) => ({
                label: button.querySelector("span").textContent,
                title: button.title,
                icon: button.querySelector("img.button-icon").getAttribute("src"),
                alt: button.querySelector("img.button-icon").alt,
            })),
        );
        assert.deepEqual(entries, [
            { label: "Launch CF Server 2025.2", title: "Path: /opt/a/Zantrel Crewfarm Server.exe", icon: "/Crewfarm Server Icon.png", alt: "CF Server" },
            { label: "Launch CF Server 2024.9", title: "Path: /opt/b/Zantrel Crewfarm Server.exe", icon: "/Crewfarm Server Icon.png", alt: "CF Server" },
        ]);
        await close_page(page);
    });

    test("icons and labels per section", async () => {
        const found = [installation("ZTL", "1"), installation("CFServer", "1"), installation("CFClient", "1")];
        const { page } = await suite.open({ scan_ztl_installations: { value: found } });
        await wait_for_scan(page);
        const seen = [];
        for (const clazz of ["accordion-ztl", "accordion-server", "accordion-client"]) {
            if (!(await page.locator(`.${clazz} .accordion-body`).count())) await page.click(`.${clazz} .accordion-header`);
            seen.push(
                await page.$eval(`.${clazz} .version-list button`, (button) => [
                    button.querySelector("span").textContent,
                    button.querySelector("img").getAttribute("src"),
                    button.querySelector("img").alt,
                ]),
            );
        }
        assert.deepEqual(seen, [
            ["Launch Zantrel 1", "/ZTL Icon.png", "ZTL"],
            ["Launch CF Server 1", "/Crewfarm Server Icon.png", "CF Server"],
            ["Launch CF Client 1", "/Crewfarm Client Icon.png", "CF Client"],
        ]);
        await close_page(page);
    });

    test("a list scrolls from 5 entries on", async () => {
        const found = [
            ...["5", "4", "3", "2", "1"].map((v) => installation("ZTL", v)),
            ...["4", "3", "2", "1"].map((v) => installation("CFClient", v)),
        ];
        const { page } = await suite.open({ scan_ztl_installations: { value: found } });
        await wait_for_scan(page);
        assert.equal(await page.getAttribute(".accordion-ztl .version-list-wrapper", "class"), "version-list-wrapper scrollable");
        await page.click(".accordion-client .accordion-header");
        assert.equal(await page.getAttribute(".accordion-client .version-list-wrapper", "class"), "version-list-wrapper");
        await close_page(page);
    });

    test("texts from the backend are shown as text, never as markup", async () => {
        const found = [installation("ZTL", '<img src=x onerror="window.hit=1">', "/opt/<b>bold</b>.exe")];
        const { page } = await suite.open({ scan_ztl_installations: { value: found } });
        await wait_for_scan(page);
        const button = page.locator(".version-list button");
        assert.equal(await button.locator("span").textContent(), 'Launch Zantrel <img src=x onerror="window.hit=1">');
        assert.equal(await button.getAttribute("title"), "Path: /opt/<b>bold</b>.exe");
        assert.equal(await page.locator(".version-list img:not(.button-icon)").count(), 0);
        assert.equal(await page.evaluate(() => typeof window.hit), "undefined");
        await close_page(page);
    });
});

describe("unmount", () => {
    test("ends the subscription with its event id", async () => {
        const { page } = await suite.open({ "plugin:event|listen": { value: 77 } }, { pathname: "/__test__/mount.html" });
        await wait_for_scan(page);
        const [listen] = await calls(page, "plugin:event|listen");
        await page.evaluate(() => window.__page.unmount());
        await wait_for_calls(page, "plugin:event|unlisten");
        const [unlisten] = await calls(page, "plugin:event|unlisten");
        assert.deepEqual(unlisten.args, { event: "status_update", eventId: 77 });
        // The bridge callback is freed as well.
        assert.equal(await page.evaluate((id) => window.__stub.callbacks.has(id), listen.args.handler), false);
        assert.equal(await page.locator("main").count(), 0);
        await close_page(page);
    });

    test("answers that arrive after the unmount change nothing", async () => {
        const { page } = await suite.open({ scan_ztl_installations: { hold: true } }, { pathname: "/__test__/mount.html" });
        await wait_for_calls(page, "scan_ztl_installations");
        await page.evaluate(() => (window.unmounted_main = document.querySelector("main")));
        await page.evaluate(() => window.__page.unmount());
        await settle(page, "scan_ztl_installations", { value: [installation("ZTL", "1.0")] });
        await page.waitForTimeout(100);
        // Detached, but still the scanning state it had.
        const main = await page.evaluate(() => {
            const node = window.unmounted_main;
            return [node.isConnected, node.querySelector(".scan-area p")?.textContent, node.querySelectorAll(".accordion-item").length];
        });
        assert.deepEqual(main, [false, "Scanning for installations...", 0]);
        await close_page(page);
    });

    test("a subscription answered after the unmount is ended then", async () => {
        const { page } = await suite.open({ "plugin:event|listen": { hold: true } }, { pathname: "/__test__/mount.html" });
        await wait_for_calls(page, "plugin:event|listen");
        await page.evaluate(() => window.__page.unmount());
        await page.waitForTimeout(100);
        assert.equal((await calls(page, "plugin:event|unlisten")).length, 0, "nothing to end before the answer");
        await settle(page, "plugin:event|listen", { value: 9 });
        await wait_for_calls(page, "plugin:event|unlisten");
        assert.deepEqual((await calls(page, "plugin:event|unlisten"))[0].args, { event: "status_update", eventId: 9 });
        await close_page(page);
    });

    test("leaving the page unmounts it", async () => {
        const { page, origin } = await suite.open({ "plugin:event|listen": { value: 12 } });
        // Calls made while the page goes away are kept where the next page of the origin can read them.
        await page.addInitScript(() => {
            window.__record_call = (name, args) => {
                const recorded = JSON.parse(sessionStorage.getItem("recorded") ?? "[]");
                sessionStorage.setItem("recorded", JSON.stringify([...recorded, { name, args }]));
            };
        });
        await page.reload();
        await wait_for_scan(page);
        await page.goto(`${origin}/__test__/accordion.html`);
        const recorded = JSON.parse(await page.evaluate(() => sessionStorage.getItem("recorded")));
        assert.deepEqual(
            recorded.filter((call) => call.name === "plugin:event|unlisten").map((call) => call.args),
            [{ event: "status_update", eventId: 12 }],
        );
        await close_page(page);
    });
});


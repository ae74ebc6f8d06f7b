// The Desktop link of the closing message: showing the support folder in the file manager.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
    DESKTOP,
    calls,
    close_page,
    collect_result,
    page_suite,
    settle,
    status_line,
    wait_for_calls,
    wait_for_scan,
} from "./support/harness.mjs";

const suite = page_suite(before, after);

const FOLDER = "Velmora Support Log Files (tester)";
const REVEAL = "plugin:opener|reveal_item_in_dir";

async function open_with_result(script = {}) {
    const opened = await suite.open(script);
    await wait_for_scan(opened.page);
    await opened.page.click(".version-list button");
    await opened.page.waitForSelector(".desktop-link");
    return opened;
}

describe("the Desktop link", () => {
    test("reveals the support folder on the Desktop and stays on the page", async () => {
        const { page } = await open_with_result();
        const url = await page.url();
        await page.evaluate(() => addEventListener("hashchange", () => (window.navigated = true)));
        await page.click(".desktop-link");
        await wait_for_calls(page, REVEAL);

        assert.equal((await calls(page, "plugin:path|resolve_directory")).length, 2, "the Desktop is asked for anew");
        assert.deepEqual((await calls(page, REVEAL))[0].args, { path: `${DESKTOP}/${FOLDER}` });
        assert.equal(await page.url(), url);
        assert.equal(await page.evaluate(() => typeof window.navigated), "undefined");
        assert.equal(await page.locator(".desktop-link").count(), 1, "the closing message stays");
        await page.waitForFunction(() => true);
        const lines = (await page.console_lines()).map((line) => `${line.type} ${line.text}`);
        assert.ok(lines.includes(`log [Debug] Attempting to reveal directory: ${DESKTOP}/${FOLDER}`));
        await close_page(page);
    });

    test("each click asks again, also while an earlier reveal waits", async () => {
        const { page } = await open_with_result({ [REVEAL]: { hold: true } });
        await page.click(".desktop-link");
        await page.click(".desktop-link");
        await wait_for_calls(page, REVEAL, 2);
        await close_page(page);
    });

    const failures = [
        { name: "the Desktop folder cannot be had", script: { "plugin:path|resolve_directory": [{ value: DESKTOP }, { error: "no desktop" }] }, reveals: 0 },
        { name: "the file manager cannot show it", script: { [REVEAL]: { error: "org.freedesktop.FileManager1 failed" } }, reveals: 1 },
    ];
    for (const { name, script, reveals } of failures) {
        test(`${name}: an error instead of the closing message`, async () => {
            const { page } = await open_with_result(script);
            await page.click(".desktop-link");
            await page.waitForSelector(".action-status.error");
            assert.deepEqual(await status_line(page), { text: "Error: Could not open Desktop folder.", error: true });
            assert.equal(await page.locator(".desktop-link").count(), 0);
            assert.equal((await calls(page, REVEAL)).length, reveals);
            assert.ok((await page.console_lines()).some((line) => line.type === "error" && line.text.startsWith("[Debug] Failed to reveal item in directory:")));
            await close_page(page);
        });
    }

    test("after a failed reveal the message stays away until the next successful launch", async () => {
        const { page } = await open_with_result({
            [REVEAL]: { error: "failed" },
            collect_data_and_launch_app: [{ value: collect_result() }, { error: "Failed to launch" }, { value: collect_result() }],
        });
        await page.click(".desktop-link");
        await page.waitForSelector(".action-status.error");
        await page.click(".version-list button");
        await page.waitForFunction(() => document.querySelector(".action-status").textContent === "Error: Failed to launch");
        assert.equal(await page.locator(".desktop-link").count(), 0);
        await page.click(".version-list button");
        await page.waitForSelector(".desktop-link");
        await close_page(page);
    });

    test("a reveal that fails during a launch shows its error until the launch's outcome", async () => {
        const { page } = await open_with_result({
            [REVEAL]: { hold: true },
            collect_data_and_launch_app: [{ value: collect_result() }, { hold: true }],
        });
        await page.click(".desktop-link");
        await wait_for_calls(page, REVEAL);
        await page.click(".version-list button");
        await wait_for_calls(page, "collect_data_and_launch_app", 2);
        await settle(page, REVEAL, { error: "failed" });
        await page.waitForSelector(".action-status.error");
        assert.equal(await page.locator(".status-spinner-container .loading-spinner.inline").count(), 1);
        await settle(page, "collect_data_and_launch_app", { value: collect_result() });
        await page.waitForSelector(".desktop-link");
        assert.equal((await status_line(page)).error, false);
        await close_page(page);
    });
});

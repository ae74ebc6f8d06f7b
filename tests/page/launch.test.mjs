// Launches: the calls of one collection, the busy state, the closing message and every failure.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
    DESKTOP,
    calls,
    close_page,
    collect_result,
    installation,
    page_suite,
    settle,
    status_line,
    stub_log,
    wait_for_calls,
} from "./support/harness.mjs";

const suite = page_suite(before, after);

const ZTL_NEW = installation("ZTL", "2025.1");
const FOUND = [
    ZTL_NEW,
    // Same kind and version as ZTL_NEW, another folder: shares its busy key.
    installation("ZTL", "2025.1", "/other/Velmora Zantrel 2025.1/Zantrel.exe"),
    installation("ZTL", "2024.3"),
    installation("CFServer", "2025.1"),
];

const open_listed = (script) => suite.open_listed(FOUND, script);

function wait_until_idle(page) {
    return page.waitForFunction(() => !document.querySelector(".status-spinner-container .loading-spinner"));
}

function entry(page, label) {
    return page.locator(".version-list button", { hasText: label });
}

describe("a successful launch", () => {
    test("asks for the user name and the Desktop, then collects into the support folder", async () => {
        const { page } = await open_listed();
        await entry(page, "Launch Zantrel 2024.3").click();
        await page.waitForSelector(".desktop-link");

        const names = (await stub_log(page)).filter((line) => line.startsWith("call ")).slice(2);
        assert.deepEqual(names, [
            "call get_os_username",
            "call plugin:path|resolve_directory",
            "call collect_data_and_launch_app",
        ]);
        assert.deepEqual((await calls(page, "get_os_username"))[0].args, {});
        assert.deepEqual((await calls(page, "plugin:path|resolve_directory"))[0].args, { directory: 18 });
        const [collect] = await calls(page, "collect_data_and_launch_app");
        assert.deepEqual(collect.args, {
            installation: FOUND[2],
            targetPath: `${DESKTOP}/Velmora Support Log Files (tester)`,
        });
        // The record goes back exactly as the scan gave it: same members in the same order.
        // (Read in the page: WebDriver hands objects over with their members sorted.)
        const members = await page.evaluate(() => Object.keys(window.__stub.calls.find((call) => call.name === "collect_data_and_launch_app").args.installation));
        assert.deepEqual(members, ["version", "executable_path", "app_data_path", "launch_type"]);

        const lines = (await page.console_lines()).map((line) => `${line.type} ${line.text}`);
        assert.ok(lines.some((line) => line.startsWith("log Calling collect_data_and_launch_app with:")));
        assert.ok(lines.includes(`log Using target directory: ${DESKTOP}/Velmora Support Log Files (tester)`));
        await close_page(page);
    });

    test("shows the closing message with the folder in bold and the link on Desktop", async () => {
        const { page } = await open_listed();
        await entry(page, "Launch Zantrel 2024.3").click();
        await page.waitForSelector(".desktop-link");
        assert.deepEqual(await status_line(page), {
            text: "Zantrel launch initiated.\n\nZip the  Velmora Support Log Files (tester)  folder on your  Desktop  when complete and send it back to Velmora Support.",
            error: false,
        });
        assert.equal(
            await page.innerText(".action-status"),
            "Zantrel launch initiated. Zip the Velmora Support Log Files (tester) folder on your Desktop when complete and send it back to Velmora Support.",
        );
        assert.equal(await page.textContent(".action-status strong"), "Velmora Support Log Files (tester)");
        assert.equal(await page.textContent(".action-status a.desktop-link"), "Desktop");
        await close_page(page);
    });

    test("a message without Desktop shows no link; backend texts stay text", async () => {
        const result = { message_part1: "<i>A</i> ", folder_name: "<b>F</b>", message_part2: " zip it." };
        const { page } = await open_listed({ collect_data_and_launch_app: { value: result } });
        await entry(page, "Launch Zantrel 2024.3").click();
        await page.waitForSelector(".action-status strong");
        assert.equal(await page.textContent(".action-status"), "<i>A</i>  <b>F</b>  zip it. ");
        assert.equal(await page.locator(".action-status a, .action-status i, .action-status b").count(), 0);
        await close_page(page);
    });

    const user_cases = [
        { name: "an empty user name is used as it is", answer: { value: "" }, folder: "Velmora Support Log Files ()" },
        { name: "a failed user name falls back to User", answer: { error: "environment variable not found" }, folder: "Velmora Support Log Files (User)" },
    ];
    for (const { name, answer, folder } of user_cases) {
        test(name, async () => {
            const { page } = await open_listed({ get_os_username: answer });
            await entry(page, "Launch Zantrel 2024.3").click();
            await page.waitForSelector(".desktop-link");
            assert.equal((await calls(page, "collect_data_and_launch_app"))[0].args.targetPath, `${DESKTOP}/${folder}`);
            const warned = (await page.console_lines()).some((line) => line.type === "warning" && line.text.startsWith("Could not retrieve OS username:"));
            assert.equal(warned, "error" in answer);
            await close_page(page);
        });
    }
});

describe("while a launch runs", () => {
    test("every entry is disabled and the entries of that busy key spin", async () => {
        const { page } = await open_listed({ collect_data_and_launch_app: { hold: true } });
        await entry(page, "Launch Zantrel 2025.1").first().click();
        await wait_for_calls(page, "collect_data_and_launch_app");
        // Open the server section too: its entries, made while busy, are disabled as well.
        await page.click(".accordion-server .accordion-header");
        await page.click(".accordion-ztl .accordion-header");

        const entries = await page.$$eval(".version-list button", (buttons) =>
            buttons.map((button) => [button.textContent, button.disabled, !!button.querySelector(".loading-spinner.button-spinner")]),
        );
        assert.deepEqual(entries, [
            ["Launch Zantrel 2025.1", true, true],
            ["Launch Zantrel 2025.1", true, true],
            ["Launch Zantrel 2024.3", true, false],
        ]);
        assert.equal(await page.locator(".status-spinner-container .loading-spinner.inline").count(), 1);
        assert.deepEqual(await status_line(page), { text: "Select an application above to start gathering logs.", error: false });

        await settle(page, "collect_data_and_launch_app", { value: collect_result() });
        await wait_until_idle(page);
        assert.equal(await page.locator(".version-list button:disabled").count(), 0);
        assert.equal(await page.locator(".button-spinner").count(), 0);
        await close_page(page);
    });

    test("runs one launch at a time", async () => {
        const { page } = await open_listed({ collect_data_and_launch_app: { hold: true } });
        // Two clicks in one go: the second finds the page busy already.
        await page.$eval(".version-list button", (button) => {
            button.click();
            button.click();
        });
        await wait_for_calls(page, "collect_data_and_launch_app");
        // A launch asked for while busy does nothing, even from an entry that is not disabled.
        await entry(page, "Launch Zantrel 2024.3").evaluate((button) => {
            button.disabled = false;
            button.click();
        });
        await page.waitForTimeout(100);
        assert.equal((await calls(page, "get_os_username")).length, 1);
        assert.equal((await calls(page, "collect_data_and_launch_app")).length, 1);

        await settle(page, "collect_data_and_launch_app", { error: "Failed to launch" });
        await wait_until_idle(page);
        // Usable again at once.
        await entry(page, "Launch Zantrel 2024.3").click();
        await wait_for_calls(page, "collect_data_and_launch_app", 2);
        await close_page(page);
    });

    test("a double click starts one launch; the next click starts the next one", async () => {
        const { page } = await open_listed();
        await page.evaluate(() => {
            window.click_details = [];
            document.addEventListener("click", (event) => window.click_details.push(event.detail), true);
        });
        await entry(page, "Launch Zantrel 2024.3").dblclick();
        await page.waitForSelector(".desktop-link");
        await page.waitForTimeout(200);
        const details = (await page.evaluate(() => window.click_details)).join();
        // The second click reaches the entry only when the first launch has already ended and
        // enabled it again (a fast machine); otherwise the disabled entry swallows it. Either way
        // it is the second click of one double click, and it starts nothing.
        assert.ok(["1", "1,2"].includes(details), `click details ${details}`);
        assert.equal((await calls(page, "get_os_username")).length, 1);
        assert.equal((await calls(page, "collect_data_and_launch_app")).length, 1);
        await page.waitForTimeout(600); // past the double-click time
        await entry(page, "Launch Zantrel 2024.3").click();
        await wait_for_calls(page, "collect_data_and_launch_app", 2);
        await close_page(page);
    });

    test("a second launch after a success: the message gives way to an empty line", async () => {
        const { page } = await open_listed({ collect_data_and_launch_app: [{ value: collect_result() }, { hold: true }] });
        await entry(page, "Launch Zantrel 2024.3").click();
        await page.waitForSelector(".desktop-link");
        await entry(page, "Launch Zantrel 2024.3").click();
        await wait_for_calls(page, "collect_data_and_launch_app", 2);
        assert.deepEqual(await status_line(page), { text: "", error: false });
        assert.equal(await page.locator(".status-spinner-container .loading-spinner.inline").count(), 1);
        await close_page(page);
    });

    test("a second launch after a failure: the old error stays red until the new outcome", async () => {
        const { page } = await open_listed({ collect_data_and_launch_app: [{ error: "first" }, { hold: true }] });
        await entry(page, "Launch Zantrel 2024.3").click();
        await page.waitForSelector(".action-status.error");
        await entry(page, "Launch Zantrel 2024.3").click();
        await wait_for_calls(page, "collect_data_and_launch_app", 2);
        assert.deepEqual(await status_line(page), { text: "Error: first", error: true });
        await settle(page, "collect_data_and_launch_app", { value: collect_result() });
        await page.waitForSelector(".desktop-link");
        assert.equal((await status_line(page)).error, false);
        await close_page(page);
    });

    test("launches leave the sections as they are; a click on an entry never toggles one", async () => {
        const { page } = await open_listed();
        await entry(page, "Launch Zantrel 2024.3").click();
        await page.waitForSelector(".desktop-link");
        assert.equal(await page.getAttribute(".accordion-ztl .accordion-header", "aria-expanded"), "true");
        assert.equal(await page.getAttribute(".accordion-server .accordion-header", "aria-expanded"), "false");
        await close_page(page);
    });
});

describe("launch failures", () => {
    const cases = [
        {
            name: "the collection fails",
            script: { collect_data_and_launch_app: { error: "Failed to create target directory: Permission denied (os error 13)" } },
            status: { text: "Error: Failed to create target directory: Permission denied (os error 13)", error: true },
            collected: 1,
            logged: "Error during data collection/launch:",
        },
        {
            name: "the Desktop folder cannot be had: no collection",
            script: { "plugin:path|resolve_directory": { error: "unknown path" } },
            status: { text: "Error: unknown path", error: true },
            collected: 0,
            logged: "Error during data collection/launch:",
        },
        {
            name: "an error object shows its message",
            script: { collect_data_and_launch_app: { throws: "bridge closed" } },
            status: { text: "Error: bridge closed", error: true },
            collected: 1,
            logged: "Error during data collection/launch:",
        },
        {
            name: "the collection answers a string",
            script: { collect_data_and_launch_app: { value: "done" } },
            status: { text: "Unexpected string result: done", error: false },
            collected: 1,
        },
    ];
    for (const { name, script, status: expected, collected, logged } of cases) {
        test(name, async () => {
            const { page } = await open_listed(script);
            await entry(page, "Launch Zantrel 2024.3").click();
            await wait_for_calls(page, "plugin:path|resolve_directory");
            await wait_until_idle(page);
            assert.deepEqual(await status_line(page), expected);
            assert.equal(await page.locator(".desktop-link, .action-status strong").count(), 0);
            assert.equal((await calls(page, "collect_data_and_launch_app")).length, collected);
            assert.equal(await page.locator(".version-list button:disabled").count(), 0);
            if (logged) assert.ok((await page.console_lines()).some((line) => line.type === "error" && line.text.startsWith(logged)));
            await close_page(page);
        });
    }
});

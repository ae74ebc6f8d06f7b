// Opening and closing sections, on the page and in the section component on its own.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { calls, close_page, installation, page_suite, wait_for_calls } from "./support/harness.mjs";

const suite = page_suite(before, after);

const FOUND = [
    ...["9", "8", "7", "6", "5", "4"].map((version) => installation("ZTL", version)),
    installation("CFServer", "1"),
    installation("CFClient", "1"),
];

const open_listed = (script) => suite.open_listed(FOUND, script);

function expanded(page) {
    return page.$$eval(".accordion-header", (headers) => headers.map((header) => header.getAttribute("aria-expanded")));
}

function bodies(page) {
    return page.$$eval(".accordion-item", (items) => items.map((item) => item.querySelectorAll(".accordion-body").length));
}

describe("sections on the page", () => {
    test("a header click opens its section and closes the open one; a second click closes it", async () => {
        const { page } = await open_listed();
        assert.deepEqual(await expanded(page), ["true", "false", "false"]);
        await page.click(".accordion-client .accordion-header");
        assert.deepEqual(await expanded(page), ["false", "false", "true"]);
        assert.deepEqual(await bodies(page), [0, 0, 1]);
        await page.click(".accordion-client .accordion-header");
        assert.deepEqual(await expanded(page), ["false", "false", "false"]);
        assert.deepEqual(await bodies(page), [0, 0, 0]);
        await page.click(".accordion-ztl .accordion-header");
        assert.deepEqual(await bodies(page), [1, 0, 0]);
        await close_page(page);
    });

    test("clicks inside an open body, away from the entries, leave it open", async () => {
        const { page } = await open_listed();
        await page.click(".accordion-ztl .accordion-body", { position: { x: 5, y: 5 } });
        const [first, second] = await page.$$eval(".accordion-ztl .version-list li", (items) =>
            items.slice(0, 2).map((item) => item.getBoundingClientRect().toJSON()),
        );
        await page.mouse.click(first.x + 30, (first.bottom + second.top) / 2); // the gap between two entries
        assert.deepEqual(await expanded(page), ["true", "false", "false"]);
        assert.equal((await calls(page, "collect_data_and_launch_app")).length, 0);
        await close_page(page);
    });

    test("sections open and close while a launch runs", async () => {
        const { page } = await open_listed({ collect_data_and_launch_app: { hold: true } });
        await page.click(".version-list button");
        await wait_for_calls(page, "collect_data_and_launch_app");
        await page.click(".accordion-server .accordion-header");
        assert.deepEqual(await expanded(page), ["false", "true", "false"]);
        assert.equal(await page.locator(".accordion-server .version-list button:disabled").count(), 1);
        await close_page(page);
    });

    test("a section opened again shows its list from the top", async () => {
        const { page } = await open_listed();
        const wrapper = ".accordion-ztl .version-list-wrapper";
        await page.$eval(wrapper, (element) => (element.scrollTop = 80));
        assert.ok((await page.$eval(wrapper, (element) => element.scrollTop)) > 0);
        await page.click(".accordion-ztl .accordion-header");
        await page.click(".accordion-ztl .accordion-header");
        assert.equal(await page.$eval(wrapper, (element) => element.scrollTop), 0);
        await close_page(page);
    });

    test("the chevron looks the same open and closed", async () => {
        const { page } = await open_listed();
        const chevron = ".accordion-ztl .accordion-header svg";
        const look = () =>
            page.$eval(chevron, (svg) => ({
                markup: svg.outerHTML,
                transform: getComputedStyle(svg).transform,
                size: [svg.getBoundingClientRect().width, svg.getBoundingClientRect().height],
            }));
        const open_look = await look();
        await page.click(".accordion-ztl .accordion-header");
        const closed_look = await look();
        assert.deepEqual(open_look, closed_look);
        assert.deepEqual(open_look.size, [18, 18]);
        // Drawn in the header's text colour.
        assert.equal(await page.$eval(chevron, (svg) => getComputedStyle(svg).stroke), "rgb(255, 255, 255)");
        await close_page(page);
    });
});

describe("the section component", () => {
    async function open_component() {
        const opened = await suite.open({}, { pathname: "/__test__/accordion.html" });
        await opened.page.waitForFunction(() => window.accordion_ready);
        return opened;
    }

    test("defaults: titled Accordion Title, closed, the component's own colours", async () => {
        const { page } = await open_component();
        await page.evaluate(() => (window.section = window.make_accordion({})));
        assert.equal(await page.getAttribute("body > div", "class"), "accordion-item");
        assert.equal(await page.textContent(".accordion-header"), "Accordion Title");
        assert.equal(await page.getAttribute(".accordion-header", "aria-expanded"), "false");
        assert.equal(await page.locator(".accordion-body").count(), 0);
        const background = () => page.$eval(".accordion-header", (header) => getComputedStyle(header).backgroundColor);
        assert.equal(await background(), "rgb(42, 42, 42)");
        await page.hover(".accordion-header");
        assert.equal(await background(), "rgb(51, 51, 51)");
        await close_page(page);
    });

    test("a header click flips open; a value given later takes over only when it changes", async () => {
        const { page } = await open_component();
        await page.evaluate(() => (window.section = window.make_accordion({ title: "T", open: false, clazz: "accordion-ztl" })));
        const state = () => page.evaluate(() => [window.section.open, document.querySelectorAll(".accordion-body").length]);

        await page.click(".accordion-header");
        assert.deepEqual(await state(), [true, 1]);
        assert.equal(await page.getAttribute(".accordion-header", "aria-expanded"), "true");
        // The same value as before: the flipped one holds.
        await page.evaluate(() => window.section.update({ open: false }));
        assert.deepEqual(await state(), [true, 1]);
        await page.evaluate(() => window.section.update({ open: true }));
        assert.deepEqual(await state(), [true, 1]);
        await page.evaluate(() => window.section.update({ open: false }));
        assert.deepEqual(await state(), [false, 0]);
        await close_page(page);
    });

    test("the body is made anew each time the section opens", async () => {
        const { page } = await open_component();
        await page.evaluate(() => (window.section = window.make_accordion({ open: true })));
        await page.evaluate(() => (window.first_body = document.querySelector(".accordion-body")));
        assert.equal(await page.textContent(".accordion-body"), "body text");
        await page.click(".accordion-header");
        await page.click(".accordion-header");
        assert.equal(await page.evaluate(() => document.querySelector(".accordion-body") === window.first_body), false);
        await close_page(page);
    });

    test("a header click reaches the block around the section after the flip", async () => {
        const { page } = await open_component();
        const seen = await page.evaluate(() => {
            const section = window.make_accordion({});
            const block = document.createElement("div");
            section.element.replaceWith(block);
            block.append(section.element);
            let open_when_reached = null;
            block.addEventListener("click", () => (open_when_reached = section.open));
            section.element.querySelector(".accordion-header").click();
            return open_when_reached;
        });
        assert.equal(seen, true);
        await close_page(page);
    });
});

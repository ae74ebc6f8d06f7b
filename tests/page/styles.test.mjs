// The look, measured in the engine: palette, font, card, section colours, entries, spinners,
// status line and error box.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { isDeepStrictEqual } from "node:util";
import { close_page, installation, page_suite, wait_for_calls, wait_for_scan } from "./support/harness.mjs";
import { decode, near, pixel } from "./support/png.mjs";
import { KEY } from "./support/webdriver.mjs";

const suite = page_suite(before, after);

const SECTION_KINDS = [
    { clazz: "accordion-ztl", type: "ZTL" },
    { clazz: "accordion-server", type: "CFServer" },
    { clazz: "accordion-client", type: "CFClient" },
];

// Five entries of each kind, so every list scrolls.
const FIVE_OF_EACH = SECTION_KINDS.flatMap(({ type }) => ["5", "4", "3", "2", "1"].map((version) => installation(type, version)));

const open_listed = (found = FIVE_OF_EACH, script = {}, options) => suite.open_listed(found, script, options);

async function open_section(page, clazz) {
    if ((await page.getAttribute(`.${clazz} .accordion-header`, "aria-expanded")) !== "true") {
        await page.click(`.${clazz} .accordion-header`);
    }
}

function style_of(page, selector, properties) {
    return page.$eval(
        selector,
        (element, properties) => Object.fromEntries(properties.map((name) => [name, getComputedStyle(element)[name]])),
        properties,
    );
}

// Asserts the computed `expected` properties of `selector`, once the entries' 0.2 s transition
// has had time to reach them.
async function assert_style(page, selector, expected) {
    await page
        .waitForFunction(
            ([selector, expected]) => {
                const style = getComputedStyle(document.querySelector(selector));
                return Object.entries(expected).every(([name, value]) => style[name] === value);
            },
            [selector, expected],
            { timeout: 3000 },
        )
        .catch(() => {});
    assert.deepEqual(await style_of(page, selector, Object.keys(expected)), expected);
}

const TRACK = [51, 51, 51];
const WHITE = [255, 255, 255];

// Asserts that `read()` comes to give `expected` within 3 s: WebKit may paint a moment after the
// change that a test made (a list's scrollbar, a focus ring).
async function assert_drawn(read, expected) {
    const until = Date.now() + 3000;
    for (;;) {
        const seen = await read();
        if (isDeepStrictEqual(seen, expected) || Date.now() > until) return assert.deepEqual(seen, expected);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

// Reads a screenshot's pixels at `points`, each as the one of `colours` within 2 of it, or as it is.
async function colours_at(page, points, colours) {
    const image = decode(await page.screenshot());
    return points.map(([x, y]) => {
        const seen = pixel(image, x, y);
        return colours.find((colour) => near(seen, colour)) ?? seen;
    });
}

// The list's scrollbar as drawn: the width it takes from the list, and the colours of one pixel
// row across it near the top (through the thumb, at the list's top) and of one near the bottom
// (the track alone).
async function assert_scrollbar(page, selector, thumb) {
    await assert_drawn(
        async () => {
            const box = await page.$eval(selector, (wrapper) => ({ ...wrapper.getBoundingClientRect().toJSON(), bar: wrapper.offsetWidth - wrapper.clientWidth }));
            const row = (y) => Array.from({ length: 8 }, (_, i) => [Math.floor(box.right) - 8 + i, y]);
            const [across_thumb, below_thumb] = await Promise.all([
                colours_at(page, row(box.y + 20), [TRACK, thumb]),
                colours_at(page, row(box.bottom - 10), [TRACK, thumb]),
            ]);
            return { bar_width: box.bar, across_thumb, below_thumb };
        },
        {
            bar_width: 8,
            across_thumb: [TRACK, TRACK, thumb, thumb, thumb, thumb, TRACK, TRACK],
            below_thumb: Array(8).fill(TRACK),
        },
    );
}

describe("document", () => {
    test("palette, font and body", async () => {
        const { page } = await open_listed();
        const palette = await page.evaluate(() =>
            ["--velmora-black", "--velmora-red", "--velmora-white", "--dark-bg-secondary", "--dark-border"].map((name) =>
                getComputedStyle(document.documentElement).getPropertyValue(name).trim(),
            ),
        );
        assert.deepEqual(palette, ["#141414", "#D32328", "#FFFFFF", "#202020", "#333333"]);
        assert.deepEqual(await style_of(page, "body", ["margin", "padding", "fontFamily", "backgroundColor", "color", "lineHeight"]), {
            margin: "0px",
            padding: "0px",
            fontFamily:
                'Inter, -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, Oxygen, Ubuntu, Cantarell, "Open Sans", "Helvetica Neue", sans-serif',
            backgroundColor: "rgb(20, 20, 20)",
            color: "rgb(255, 255, 255)",
            lineHeight: "25.6px",
        });
        assert.deepEqual(await style_of(page, ".header h1", ["fontSize", "fontWeight", "marginBottom"]), {
            fontSize: "32px",
            fontWeight: "600",
            marginBottom: "8px",
        });
        await close_page(page);
    });

    test("Inter comes from the page's own files, in the three weights; nothing else is fetched", async () => {
        const { page, origin } = await open_listed();
        await page.evaluate(() => document.fonts.ready);
        const loaded = await page.evaluate(() =>
            [...document.fonts].filter((face) => face.family === "Inter" && face.status === "loaded").map((face) => face.weight),
        );
        assert.deepEqual([...new Set(loaded)].sort(), ["400", "500", "600"]);
        for (const weight of [400, 500, 600]) {
            assert.ok(await page.evaluate((weight) => document.fonts.check(`${weight} 16px Inter`), weight));
        }
        const requests = await page.requests();
        assert.deepEqual(requests.filter((url) => !url.startsWith(`${origin}/`)), []);
        assert.ok(requests.some((url) => url.startsWith(`${origin}/fonts/inter-latin-500-normal.woff2`)));
        await close_page(page);
    });

    // Preloaded, the faces are there for the first layout, which then looks up none of the
    // fallback families; a preload left naming a renamed file would bring the lookups back.
    test("the faces the page shows are the faces it preloads", async () => {
        const { page } = await open_listed();
        await page.evaluate(() => document.fonts.ready);
        const preloaded = await page.evaluate(() => [...document.querySelectorAll('link[rel="preload"][as="font"]')].map((link) => link.href));
        const fetched = (await page.requests()).filter((url) => url.endsWith(".woff2"));
        assert.equal(preloaded.length, 3);
        assert.deepEqual([...fetched].sort(), [...preloaded].sort());
        await close_page(page);
    });

    test("the icons load and show at 20 × 20; the favicon is named", async () => {
        const { page } = await open_listed();
        for (const { clazz } of SECTION_KINDS) await open_section(page, clazz);
        await page.waitForFunction(() => [...document.images].every((image) => image.complete));
        const icons = await page.$$eval(".accordion-item .version-list li:first-child img", (images) =>
            images.map((image) => [image.naturalWidth, image.naturalHeight, image.width, image.height]),
        );
        // Only the open section's body exists.
        assert.deepEqual(icons, [[60, 60, 20, 20]]);
        const natural = await page.evaluate(async () => {
            const sizes = [];
            for (const key of ["/ZTL Icon.png", "/Crewfarm Server Icon.png", "/Crewfarm Client Icon.png", "/favicon.png"]) {
                const image = new Image();
                image.src = key;
                await image.decode();
                sizes.push([image.naturalWidth, image.naturalHeight]);
            }
            return sizes;
        });
        assert.deepEqual(natural, [[60, 60], [60, 60], [60, 60], [128, 128]]);
        assert.equal(await page.getAttribute('link[rel="icon"]', "href"), "./favicon.png");
        await close_page(page);
    });
});

describe("card", () => {
    const cases = [
        { width: 700, card_width: 660, card_x: 20 },
        { width: 1200, card_width: 852, card_x: 174 }, // 750 of content, 2 × 50 padding, 2 × 1 border
    ];
    for (const { width, card_width, card_x } of cases) {
        test(`on a window ${width}px wide`, async () => {
            const { page } = await open_listed(undefined, {}, { viewport: { width, height: 640 } });
            const box = await page.$eval(".container", (card) => card.getBoundingClientRect().toJSON());
            assert.equal(box.width, card_width);
            assert.equal(box.x, card_x);
            assert.equal(box.y, 20);
            assert.deepEqual(
                await style_of(page, ".container", ["backgroundColor", "borderRadius", "boxShadow", "padding", "textAlign", "border"]),
                {
                    backgroundColor: "rgb(32, 32, 32)",
                    borderRadius: "10px",
                    boxShadow: "rgba(0, 0, 0, 0.3) 0px 8px 30px 0px",
                    padding: "15px 50px",
                    textAlign: "center",
                    border: "1px solid rgb(51, 51, 51)",
                },
            );
            await close_page(page);
        });
    }
});

describe("sections", () => {
    const colours = [
        {
            clazz: "accordion-ztl",
            header: "rgba(0, 123, 255, 0.3)",
            header_hover: "rgba(0, 123, 255, 0.45)",
            entry_hover: { backgroundColor: "rgba(0, 123, 255, 0.7)", borderColor: "rgb(0, 123, 255)", boxShadow: "rgba(0, 123, 255, 0.3) 0px 4px 12px 0px" },
            thumb: [15, 101, 194], // #007bffb3 over the track
        },
        {
            clazz: "accordion-server",
            header: "rgba(211, 35, 40, 0.3)",
            header_hover: "rgba(211, 35, 40, 0.45)",
            entry_hover: { backgroundColor: "rgb(211, 35, 40)", borderColor: "rgb(255, 85, 90)", boxShadow: "rgba(211, 35, 40, 0.3) 0px 4px 12px 0px" },
            thumb: [211, 35, 40],
        },
        {
            clazz: "accordion-client",
            header: "rgba(253, 126, 20, 0.3)",
            header_hover: "rgba(253, 126, 20, 0.45)",
            entry_hover: { backgroundColor: "rgba(253, 126, 20, 0.7)", borderColor: "rgb(253, 126, 20)", boxShadow: "rgba(253, 126, 20, 0.3) 0px 4px 12px 0px" },
            thumb: [192, 103, 29], // #fd7e14b3 over the track
        },
    ];
    for (const { clazz, header, header_hover, entry_hover, thumb } of colours) {
        test(`${clazz}: header, entries under the pointer and scrollbar in the section's colour`, async () => {
            const { page } = await open_listed();
            await open_section(page, clazz);
            const header_selector = `.${clazz} .accordion-header`;
            const entry_selector = `.${clazz} .version-list li:first-child button`;
            await page.mouse.move(0, 0);
            await assert_style(page, header_selector, { backgroundColor: header });
            await page.hover(header_selector);
            await assert_style(page, header_selector, { backgroundColor: header_hover });

            await page.mouse.move(0, 0);
            await assert_style(page, entry_selector, {
                backgroundColor: "rgb(48, 48, 48)",
                borderColor: "rgb(68, 68, 68)",
                boxShadow: "rgba(0, 0, 0, 0.2) 0px 3px 5px 0px",
                transform: "none",
            });
            await page.hover(entry_selector);
            await assert_style(page, entry_selector, {
                ...entry_hover,
                transform: "matrix(1, 0, 0, 1, 0, -2)",
                color: "rgb(255, 255, 255)",
            });
            await assert_scrollbar(page, `.${clazz} .version-list-wrapper`, thumb);
            await close_page(page);
        });
    }

    // The section item clips what lies outside it, so the ring must be drawn inside the header.
    // The headers' colours are drawn over the card.
    const focus_cases = [
        { name: "an open header", selector: ".accordion-ztl .accordion-header", colour: [22, 59, 99] },
        { name: "a closed header", selector: ".accordion-server .accordion-header", colour: [86, 33, 34] },
    ];
    for (const { name, selector, colour } of focus_cases) {
        test(`keyboard focus on ${name} shows as a ring inside it`, async () => {
            const { page } = await open_listed(FIVE_OF_EACH.filter(({ launch_type }) => launch_type !== "CFClient"));
            // Two pixels in from the middle of each side.
            const edges = async () => {
                const box = await page.$eval(selector, (header) => header.getBoundingClientRect().toJSON());
                const [middle_x, middle_y] = [box.x + box.width / 2, box.y + box.height / 2];
                const points = [
                    [box.x + 1, middle_y],
                    [box.right - 2, middle_y],
                    [middle_x, box.y + 1],
                    [middle_x, box.bottom - 2],
                ];
                return colours_at(page, points, [WHITE, colour]);
            };
            assert.deepEqual(await edges(), Array(4).fill(colour), "no ring before the focus");
            for (let presses = 0; presses < 12 && !(await page.$eval(selector, (header) => header === document.activeElement)); presses++) {
                await page.press(KEY.TAB);
            }
            assert.equal(await page.$eval(selector, (header) => header.matches(":focus-visible")), true);
            await assert_drawn(edges, Array(4).fill(WHITE));
            await assert_style(page, selector, { outlineStyle: "solid", outlineWidth: "2px", outlineColor: "rgb(255, 255, 255)", outlineOffset: "-2px" });
            await close_page(page);
        });
    }

    test("a scrollable list stops at 190px; a list of 4 is drawn whole", async () => {
        const found = [
            ...["7", "6", "5", "4", "3", "2", "1"].map((version) => installation("ZTL", version)),
            ...["4", "3", "2", "1"].map((version) => installation("CFServer", version)),
        ];
        const { page } = await open_listed(found);
        const measure = (clazz) =>
            page.$eval(`.${clazz} .version-list-wrapper`, (wrapper) => ({
                height: wrapper.getBoundingClientRect().height,
                scrolls: wrapper.scrollHeight > wrapper.clientHeight,
                overflow: getComputedStyle(wrapper).overflowY,
            }));
        assert.deepEqual(await measure("accordion-ztl"), { height: 190, scrolls: true, overflow: "auto" });
        await open_section(page, "accordion-server");
        const four = await measure("accordion-server");
        assert.equal(four.scrolls, false);
        assert.equal(four.overflow, "visible");
        await close_page(page);
    });

    test("disabled entries: the disabled look, also under the pointer", async () => {
        const { page } = await open_listed(undefined, { collect_data_and_launch_app: { hold: true } });
        await page.click(".accordion-ztl .version-list li:first-child button");
        await wait_for_calls(page, "collect_data_and_launch_app");
        const disabled_look = {
            backgroundColor: "rgb(42, 42, 42)",
            color: "rgb(102, 102, 102)",
            borderColor: "rgb(56, 56, 56)",
            cursor: "not-allowed",
            boxShadow: "none",
            transform: "none",
        };
        const second = ".accordion-ztl .version-list li:nth-child(2) button";
        await page.mouse.move(0, 0);
        await assert_style(page, second, disabled_look);
        await page.hover(second);
        await page.waitForTimeout(300); // a hover look would have begun to show by now
        await assert_style(page, second, disabled_look);
        await close_page(page);
    });
});

describe("spinners", () => {
    test("the large spinner while scanning", async () => {
        const { page } = await suite.open({ scan_ztl_installations: { hold: true } });
        await wait_for_calls(page, "scan_ztl_installations");
        const spinner = ".loading-spinner.large";
        assert.deepEqual(
            await style_of(page, spinner, ["width", "height", "marginTop", "marginBottom", "borderTopColor", "borderRightColor", "borderTopWidth", "borderRadius", "animationDuration", "animationTimingFunction", "animationIterationCount", "animationName"]),
            {
                width: "45px",
                height: "45px",
                marginTop: "25px",
                marginBottom: "25px",
                borderTopColor: "rgb(211, 35, 40)",
                borderRightColor: "rgb(85, 85, 85)",
                borderTopWidth: "3px",
                borderRadius: "50%",
                animationDuration: "1s",
                animationTimingFunction: "linear",
                animationIterationCount: "infinite",
                animationName: "spin",
            },
        );
        const centred = await page.$eval(spinner, (element) => {
            const box = element.getBoundingClientRect();
            const card = element.closest(".container").getBoundingClientRect();
            return Math.abs(box.x + box.width / 2 - (card.x + card.width / 2)) < 1;
        });
        assert.ok(centred);
        await close_page(page);
    });

    test("the inline spinner and the entry's spinner while a launch runs", async () => {
        const { page } = await open_listed(undefined, { collect_data_and_launch_app: { hold: true } });
        const launched = ".accordion-ztl .version-list li:first-child button";
        await page.click(launched);
        await wait_for_calls(page, "collect_data_and_launch_app");
        await page.mouse.move(0, 0);

        assert.deepEqual(await style_of(page, ".loading-spinner.inline", ["width", "height", "borderTopWidth", "borderTopColor"]), {
            width: "18px",
            height: "18px",
            borderTopWidth: "2px",
            borderTopColor: "rgb(211, 35, 40)",
        });
        const inline_centred = await page.$eval(".loading-spinner.inline", (element) => {
            const box = element.getBoundingClientRect();
            const area = element.closest(".status-area").getBoundingClientRect();
            return Math.abs(box.x + box.width / 2 - (area.x + area.width / 2)) < 1;
        });
        assert.ok(inline_centred);

        const place = () =>
            page.$eval(launched, (button) => {
                const box = button.querySelector(".button-spinner").getBoundingClientRect();
                const entry = button.getBoundingClientRect();
                const padding_right = entry.right - parseFloat(getComputedStyle(button).borderRightWidth);
                return {
                    right_gap: padding_right - (box.x + box.width / 2) - 9,
                    middle_offset: box.y + box.height / 2 - (entry.y + entry.height / 2),
                };
            });
        const spinner = `${launched} .button-spinner`;
        assert.deepEqual(await style_of(page, spinner, ["width", "height", "borderTopWidth", "borderTopColor", "borderLeftColor"]), {
            width: "18px",
            height: "18px",
            borderTopWidth: "2px",
            borderTopColor: "rgb(211, 35, 40)",
            borderLeftColor: "rgb(85, 85, 85)",
        });
        // At the right end, level with the entry's middle, at any moment of its turn.
        for (let sample = 0; sample < 3; sample++) {
            const { right_gap, middle_offset } = await place();
            assert.ok(Math.abs(right_gap - 15) < 0.5, `right gap ${right_gap}`);
            assert.ok(Math.abs(middle_offset) < 0.5, `off the middle by ${middle_offset}`);
            await page.waitForTimeout(130);
        }
        await page.hover(launched);
        assert.equal((await style_of(page, spinner, ["borderTopColor"])).borderTopColor, "rgb(255, 255, 255)");
        await close_page(page);
    });
});

describe("status line and error box", () => {
    test("the status line, as an error and as the closing message with its link", async () => {
        const { page } = await open_listed(undefined, { collect_data_and_launch_app: [{ error: "boom" }] });
        const line = () => style_of(page, ".action-status", ["color", "fontSize", "fontWeight", "marginTop"]);
        assert.deepEqual(await line(), { color: "rgb(170, 204, 170)", fontSize: "15.2px", fontWeight: "500", marginTop: "12px" });
        await page.click(".version-list button");
        await page.waitForSelector(".action-status.error");
        assert.equal((await line()).color, "rgb(211, 35, 40)");
        await close_page(page);

        const { page: done } = await open_listed();
        await done.click(".version-list button");
        await done.waitForSelector(".desktop-link");
        assert.equal((await style_of(done, ".action-status", ["color"])).color, "rgb(170, 204, 170)");
        const link = () => style_of(done, ".desktop-link", ["color", "textDecorationLine", "cursor"]);
        assert.deepEqual(await link(), { color: "rgb(158, 202, 237)", textDecorationLine: "underline", cursor: "pointer" });
        await done.hover(".desktop-link");
        assert.equal((await link()).color, "rgb(186, 218, 247)");
        assert.deepEqual(await style_of(done, ".status-area", ["marginTop", "paddingTop", "borderTop"]), {
            marginTop: "25px",
            paddingTop: "25px",
            borderTop: "1px solid rgb(51, 51, 51)",
        });
        await close_page(done);
    });

    test("the scan error box", async () => {
        const { page } = await suite.open({ scan_ztl_installations: { error: "No Zantrel installations found." } });
        await wait_for_scan(page);
        assert.deepEqual(
            await style_of(page, ".error-message", ["backgroundColor", "color", "border", "padding", "borderRadius", "marginTop", "textAlign"]),
            {
                backgroundColor: "rgba(211, 35, 40, 0.15)",
                color: "rgb(255, 221, 221)",
                border: "1px solid rgb(211, 35, 40)",
                padding: "18px 25px",
                borderRadius: "8px",
                marginTop: "25px",
                textAlign: "left",
            },
        );
        assert.deepEqual(await style_of(page, ".error-message p:first-child", ["fontWeight", "marginBottom", "color"]), {
            fontWeight: "500",
            marginBottom: "5px",
            color: "rgb(255, 255, 255)",
        });
        assert.equal((await style_of(page, ".error-message p:last-child", ["color"])).color, "rgb(255, 221, 221)");
        await close_page(page);
    });
});

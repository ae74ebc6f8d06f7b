import { Accordion } from "./accordion.js";
import { h, spinner, spinner_slot } from "./dom.js";

// The three sections, always in this order.
const SECTIONS = [
    {
        key: "ztl",
        list: "ztlInstallations",
        title: "Choose Zantrel Version:",
        clazz: "accordion-ztl",
        icon: "/ZTL Icon.png",
        icon_text: "ZTL",
        label: "Launch Zantrel",
        busy_prefix: "ZTL-",
    },
    {
        key: "server",
        list: "serverInstallations",
        title: "Choose Crewfarm Server Version:",
        clazz: "accordion-server",
        icon: "/Crewfarm Server Icon.png",
        icon_text: "CF Server",
        label: "Launch CF Server",
        busy_prefix: "CFServer-",
    },
    {
        key: "client",
        list: "clientInstallations",
        title: "Choose Crewfarm Client Version:",
        clazz: "accordion-client",
        icon: "/Crewfarm Client Icon.png",
        icon_text: "CF Client",
        label: "Launch CF Client",
        busy_prefix: "CFClient-",
    },
];

// A list of more entries than this scrolls within a limited height.
const MAX_UNSCROLLED_ENTRIES = 4;

const INSTALL_HINT = "Please ensure applications are installed in standard locations.";

// The screen as a function of the page's states: `render` brings the elements in line with the
// states it is given, touching only what differs, so lists keep their scroll position and entries
// their pointer state. `actions` are the page's operations that clicks run.
export function create_view(actions) {
    let shown = null; // the states last rendered; entries made later take their look from them

    const scan_area = h("div", { class: "scan-area" });
    const status_spinner = h("div", { class: "status-spinner-container" });
    const status_line = h("p", { class: "action-status" });
    const root = h(
        "main",
        {},
        h(
            "div",
            { class: "container" },
            h("header", { class: "header" }, h("h1", {}, "Caseloom")),
            scan_area,
            h("div", { class: "status-area" }, status_spinner, status_line),
        ),
    );

    let scan_shape = null; // what the scan area shows now: its state and the values it shows
    let sections = [];

    function render_scan_area(state) {
        const shape = state.scanning
            ? ["scanning", state.scanMessage]
            : state.scanFailed
              ? ["failed", state.scanMessage]
              : ["listing", ...SECTIONS.map((section) => state[section.list])];
        const same = shape.length === scan_shape?.length && shape.every((part, index) => part === scan_shape[index]);
        if (!same) {
            scan_shape = shape;
            sections = [];
            if (state.scanning) {
                scan_area.replaceChildren(h("p", {}, state.scanMessage), spinner("large"));
            } else if (state.scanFailed) {
                scan_area.replaceChildren(
                    h("div", { class: "error-message" }, h("p", {}, state.scanMessage), h("p", {}, INSTALL_HINT)),
                );
            } else {
                sections = SECTIONS.filter((section) => state[section.list].length > 0).map((section) =>
                    create_section(section, state[section.list]),
                );
                scan_area.replaceChildren(...sections.map((section) => section.element));
            }
        }
        for (const section of sections) section.render(state);
    }

    function create_section(section, installations) {
        let entries = [];
        const accordion = new Accordion({
            title: section.title,
            clazz: section.clazz,
            open: false,
            content: () => {
                entries = installations.map((installation) => create_entry(section, installation));
                for (const entry of entries) entry.render(shown);
                const wrapper_class =
                    installations.length > MAX_UNSCROLLED_ENTRIES
                        ? "version-list-wrapper scrollable"
                        : "version-list-wrapper";
                return [
                    h(
                        "div",
                        { class: wrapper_class },
                        h("ul", { class: "version-list" }, ...entries.map((entry) => entry.element)),
                    ),
                ];
            },
        });
        // Clicks on the header reach this block; those inside the open body (the entries, the
        // space around them) never open or close a section.
        const element = h(
            "div",
            {
                onclick: (event) => {
                    if (!event.target.closest(".accordion-body")) actions.toggleSection(section.key);
                },
            },
            accordion.element,
        );
        return {
            element,
            render(state) {
                accordion.update({ open: state.openSection === section.key });
                for (const entry of entries) entry.render(state);
            },
        };
    }

    function create_entry(section, installation) {
        const button = h(
            "button",
            {
                type: "button",
                title: `Path: ${installation.executable_path}`,
                onclick: (event) => {
                    event.stopPropagation();
                    // The second click of a double click belongs to the first one's launch.
                    if (event.detail > 1) return;
                    actions.launchInstallation(installation);
                },
            },
            h("img", { class: "button-icon", src: section.icon, alt: section.icon_text }),
            h("span", {}, `${section.label} ${installation.version}`),
        );
        const show_busy_spinner = spinner_slot(button, "button-spinner");
        return {
            element: h("li", {}, button),
            render(state) {
                button.disabled = state.busy;
                show_busy_spinner(state.busy && state.busyKey === section.busy_prefix + installation.version);
            },
        };
    }

    const show_inline_spinner = spinner_slot(status_spinner, "inline");
    let status_shown = null; // the `CollectResult` or the text now in the status line

    function render_status_area(state) {
        show_inline_spinner(state.busy && !state.scanning);

        const content = state.lastResult ?? state.actionStatus;
        if (content === status_shown) return;
        status_shown = content;
        if (state.lastResult) {
            status_line.classList.remove("error");
            status_line.replaceChildren(...closing_message(state.lastResult));
        } else {
            status_line.classList.toggle("error", state.actionStatus.startsWith("Error:"));
            status_line.replaceChildren(state.actionStatus);
        }
    }

    // "<part 1> <b>folder</b> <part 2 up to Desktop> <a>Desktop</a> <rest of part 2>"; the link
    // is left out when part 2 names no Desktop.
    function closing_message(result) {
        const part2 = result.message_part2;
        const at = part2.indexOf("Desktop");
        const nodes = [`${result.message_part1} `, h("strong", {}, result.folder_name)];
        if (at < 0) return [...nodes, ` ${part2} `];
        const link = h(
            "a",
            {
                href: "#",
                class: "desktop-link",
                onclick: (event) => {
                    event.preventDefault();
                    actions.revealTargetFolder();
                },
            },
            "Desktop",
        );
        return [...nodes, ` ${part2.slice(0, at)} `, link, ` ${part2.slice(at + "Desktop".length)}`];
    }

    return {
        root,
        render(state) {
            shown = state;
            render_scan_area(state);
            render_status_area(state);
        },
    };
}

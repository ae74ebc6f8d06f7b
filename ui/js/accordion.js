import { h } from "./dom.js";

const SVG = "http://www.w3.org/2000/svg";

// A downward chevron drawn as an outline in the header's text colour; it does not turn with the
// section's state.
function chevron() {
    const icon = document.createElementNS(SVG, "svg");
    for (const [name, value] of Object.entries({
        class: "accordion-chevron",
        width: "18",
        height: "18",
        viewBox: "0 0 24 24",
        fill: "none",
        stroke: "currentColor",
        "stroke-width": "2",
        "stroke-linecap": "round",
        "stroke-linejoin": "round",
        "aria-hidden": "true",
    })) {
        icon.setAttribute(name, value);
    }
    const path = document.createElementNS(SVG, "polyline");
    path.setAttribute("points", "6 9 12 15 18 9");
    icon.append(path);
    return icon;
}

// A collapsible section: a header button with the title and a body that exists only while the
// section is open. `content` makes the body's nodes anew each time the section opens.
//
// `open` is two-way: a header click flips it at once (and the click then travels on outward);
// a value given through `update` takes over whenever it differs from the one given before.
export class Accordion {
    #header;
    #title;
    #content;
    #body = null;
    #open = false;
    #given_open;

    constructor({ title = "Accordion Title", open = false, clazz = "", content = () => [] } = {}) {
        this.#content = content;
        this.#title = document.createTextNode("");
        this.#header = h(
            "button",
            { type: "button", class: "accordion-header", onclick: () => this.#show(!this.#open) },
            this.#title,
            chevron(),
        );
        this.element = h("div", {}, this.#header);
        this.update({ title, open, clazz });
    }

    get open() {
        return this.#open;
    }

    // Takes the properties that are given and leaves the others as they are.
    update({ title, open, clazz } = {}) {
        if (title !== undefined) this.#title.data = title;
        if (clazz !== undefined) this.element.className = clazz ? `accordion-item ${clazz}` : "accordion-item";
        if (open !== undefined && open !== this.#given_open) {
            this.#given_open = open;
            this.#show(open);
        }
    }

    #show(open) {
        this.#open = open;
        this.#header.setAttribute("aria-expanded", String(open));
        if (open && !this.#body) {
            this.#body = h("div", { class: "accordion-body" }, ...this.#content());
            this.element.append(this.#body);
        } else if (!open && this.#body) {
            this.#body.remove();
            this.#body = null;
        }
    }
}

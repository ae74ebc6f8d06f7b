// Builds elements. Children that are texts become text nodes and attribute values are set as
// they are, so no text ever turns into markup.
export function h(tag, attributes = {}, ...children) {
    const element = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
        if (name.startsWith("on")) element.addEventListener(name.slice(2), value);
        else element.setAttribute(name, value);
    }
    element.append(...children);
    return element;
}

// variant: "large", "inline" or "button-spinner".
export function spinner(variant) {
    return h("div", { class: `loading-spinner ${variant}` });
}

// Answers a function that keeps one spinner of `variant` at the end of `parent` exactly while it
// is called with true.
export function spinner_slot(parent, variant) {
    let shown = null;
    return (wanted) => {
        if (wanted && !shown) {
            shown = spinner(variant);
            parent.append(shown);
        } else if (!wanted && shown) {
            shown.remove();
            shown = null;
        }
    };
}

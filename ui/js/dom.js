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

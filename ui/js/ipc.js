// The page's only way to the shell: the bridge object that the shell injects before any page
// script runs. Every call answers with a promise; a rejection carries the shell's or the
// backend's error value (a text for every error of the program).

const EVENT_LISTEN = "plugin:event|listen";
const EVENT_UNLISTEN = "plugin:event|unlisten";
const RESOLVE_DIRECTORY = "plugin:path|resolve_directory";
const REVEAL_ITEM = "plugin:opener|reveal_item_in_dir";

// The shell's code for the user's Desktop folder.
const DESKTOP_DIRECTORY = 18;

// Event id → the bridge callback that delivers it, so that ending a subscription also frees it.
const listener_callbacks = new Map();

function bridge() {
    const ipc = window.__CASELOOM_IPC__;
    if (!ipc) throw new Error("the shell's bridge is not available");
    return ipc;
}

// Async so that a bridge that throws still answers with a rejection.
export async function call_command(name, args = {}) {
    return bridge().invoke(name, args);
}

// Registers `listener` for the event `name` from every sender; answers the event id.
export async function subscribe_event(name, listener) {
    const ipc = bridge();
    const handler = ipc.registerCallback(listener);
    try {
        const event_id = await ipc.invoke(EVENT_LISTEN, { event: name, target: { kind: "Any" }, handler });
        listener_callbacks.set(event_id, handler);
        return event_id;
    } catch (error) {
        ipc.unregisterCallback(handler);
        throw error;
    }
}

export async function unsubscribe_event(name, event_id) {
    const ipc = bridge();
    if (listener_callbacks.has(event_id)) {
        ipc.unregisterCallback(listener_callbacks.get(event_id));
        listener_callbacks.delete(event_id);
    }
    await ipc.invoke(EVENT_UNLISTEN, { event: name, eventId: event_id });
}

export async function desktop_folder_path() {
    return bridge().invoke(RESOLVE_DIRECTORY, { directory: DESKTOP_DIRECTORY });
}

// Shows `path` selected in the system file manager, in the folder that holds it.
export async function reveal_in_file_manager(path) {
    await bridge().invoke(REVEAL_ITEM, { path });
}

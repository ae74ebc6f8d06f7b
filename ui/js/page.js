import * as ipc from "./ipc.js";
import { create_view } from "./view.js";

const STATUS_EVENT = "status_update";

// "Error: <message>" shows an error object by its message and any other rejection as its text.
function message_of(error) {
    return error instanceof Error ? error.message : String(error);
}

// Mounts the page into `target`: shows it at once and starts the scan. Answers the page's
// `unmount`.
export function mount_page(target) {
    const state = {
        busy: false,
        scanning: true,
        scanMessage: "Scanning for installations...",
        scanFailed: false,
        ztlInstallations: [],
        serverInstallations: [],
        clientInstallations: [],
        actionStatus: "Select an application above to start gathering logs.",
        busyKey: "",
        lastResult: null,
        openSection: "ztl",
    };
    let mounted = false;
    let subscription = null; // the event id, once the shell has answered the subscription

    const view = create_view({ launchInstallation, revealTargetFolder, toggleSection });

    function set(changes) {
        Object.assign(state, changes);
        if (mounted) view.render(state);
    }

    function end_subscription(event_id) {
        ipc.unsubscribe_event(STATUS_EVENT, event_id).catch((error) =>
            console.error("Could not end the status_update subscription:", error),
        );
    }

    // Progress texts go to the console only.
    function on_status_update(event) {
        console.log("[Status Update]:", event.payload);
    }

    async function loadInstallations() {
        mounted = true;
        try {
            const event_id = await ipc.subscribe_event(STATUS_EVENT, on_status_update);
            if (mounted) subscription = event_id;
            else end_subscription(event_id);

            const installations = await ipc.call_command("scan_ztl_installations");
            if (mounted) {
                const of_type = (type) => installations.filter((entry) => entry.launch_type === type);
                const lists = {
                    ztlInstallations: of_type("ZTL"),
                    serverInstallations: of_type("CFServer"),
                    clientInstallations: of_type("CFClient"),
                };
                // An answer with nothing to show (never sent by the backend) counts as a failed scan.
                const nothing_found = Object.values(lists).every((list) => list.length === 0);
                set(nothing_found ? { scanMessage: "No Zantrel installations found.", scanFailed: true } : lists);
            }
        } catch (error) {
            console.error("Error during initialization or scanning:", error);
            if (mounted) set({ scanMessage: `Error during scan: ${error}`, scanFailed: true });
        } finally {
            if (mounted) set({ scanning: false });
        }
    }

    // The support folder on the Desktop, named after the user ("User" when the name is not to be
    // had; an empty name is used as it is).
    async function target_path() {
        let user = "User";
        try {
            user = await ipc.call_command("get_os_username");
        } catch (error) {
            console.warn("Could not retrieve OS username:", error);
        }
        const desktop = await ipc.desktop_folder_path();
        return `${desktop}/Velmora Support Log Files (${user})`;
    }

    // One collection at a time: `busy` is set before the first call and cleared after the last.
    async function launchInstallation(installation) {
        if (state.busy) return;
        set({ busy: true, busyKey: `${installation.launch_type}-${installation.version}`, lastResult: null });
        console.log("Calling collect_data_and_launch_app with:", installation);
        try {
            const targetPath = await target_path();
            console.log(`Using target directory: ${targetPath}`);
            const answer = await ipc.call_command("collect_data_and_launch_app", { installation, targetPath });
            if (typeof answer === "string") set({ actionStatus: `Unexpected string result: ${answer}` });
            else set({ lastResult: answer, actionStatus: "" });
        } catch (error) {
            console.error("Error during data collection/launch:", error);
            set({ actionStatus: `Error: ${message_of(error)}` });
        } finally {
            set({ busy: false, busyKey: "" });
        }
    }

    // Unguarded: every click asks the shell again.
    async function revealTargetFolder() {
        const folder_name = state.lastResult.folder_name;
        try {
            const path = `${await ipc.desktop_folder_path()}/${folder_name}`;
            console.log("[Debug] Attempting to reveal directory:", path);
            await ipc.reveal_in_file_manager(path);
            console.log("[Debug] Asked the file manager to reveal directory:", path);
        } catch (error) {
            console.error("[Debug] Failed to reveal item in directory:", error);
            set({ actionStatus: "Error: Could not open Desktop folder.", lastResult: null });
        }
    }

    function toggleSection(key) {
        set({ openSection: state.openSection === key ? null : key });
    }

    function unmount() {
        mounted = false;
        if (subscription !== null) end_subscription(subscription);
        subscription = null;
        view.root.remove();
    }

    target.append(view.root);
    view.render(state);
    loadInstallations();
    return { unmount };
}

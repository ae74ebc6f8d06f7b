// The shell's bridge as the page sees it, with scripted answers; injected before the page's
// scripts. `script` maps a call name to one answer or a list of answers used in turn (the last
// one repeats):
//   { value: v }   resolve with v
//   { error: v }   reject with v (the shell's rejections carry JSON values)
//   { throws: t }  invoke throws an Error with the message t
//   { hold: true } stay pending until the test settles it with __stub.settle(name, answer)
// Every call is recorded in __stub.calls and __stub.log (in order), and handed to
// window.__record_call when a test defines it.
export function install_stub_bridge(script) {
    const answers = new Map(Object.entries(script).map(([name, answer]) => [name, [].concat(answer)]));
    const callbacks = new Map();
    const held = [];
    let next_callback = 1;

    const stub = {
        calls: [],
        log: [],
        callbacks,
        held_count: (name) => held.filter((call) => call.name === name).length,
        // Settles the oldest held call of `name`.
        settle(name, answer) {
            const index = held.findIndex((call) => call.name === name);
            if (index < 0) throw new Error(`no held call of ${name}`);
            const [call] = held.splice(index, 1);
            answer_call(call, answer);
        },
        // Delivers an event the way the shell does: to each registered callback subscribed to it.
        emit(event, payload) {
            for (const call of stub.calls) {
                if (call.name !== "plugin:event|listen" || call.args.event !== event) continue;
                const listener = callbacks.get(call.args.handler);
                if (listener) listener({ event, id: call.event_id ?? 0, payload });
            }
        },
    };

    function answer_call(call, answer) {
        if ("error" in answer) {
            stub.log.push(`reject ${call.name}`);
            call.reject(answer.error);
        } else {
            stub.log.push(`resolve ${call.name}`);
            call.resolve(answer.value);
        }
    }

    function next_answer(name) {
        const list = answers.get(name);
        if (!list) return { error: `Command ${name} not found` };
        return list.length > 1 ? list.shift() : list[0];
    }

    window.__stub = stub;
    window.__CASELOOM_IPC__ = Object.freeze({
        invoke(name, args = {}) {
            const copy = JSON.parse(JSON.stringify(args));
            stub.log.push(`call ${name}`);
            const answer = next_answer(name);
            const call = { name, args: copy };
            if (name === "plugin:event|listen" && "value" in answer) call.event_id = answer.value;
            stub.calls.push(call);
            window.__record_call?.(name, copy);
            if ("throws" in answer) throw new Error(answer.throws);
            return new Promise((resolve, reject) => {
                const pending = { ...call, resolve, reject };
                if (answer.hold) held.push(pending);
                else setTimeout(() => answer_call(pending, answer), 0);
            });
        },
        registerCallback(fn) {
            const id = next_callback++;
            callbacks.set(id, fn);
            return id;
        },
        unregisterCallback(id) {
            callbacks.delete(id);
        },
    });
}

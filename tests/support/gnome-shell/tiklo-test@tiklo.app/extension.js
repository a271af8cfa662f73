/* exported init */
// Test-only: GNOME 43 refuses org.gnome.Shell.Eval, so the test session asks this
// extension what the shell shows. It is enabled only in the private session of
// scripts/gnome-shell-session.sh, never installed for users.
const { Gio, GLib, Meta, St } = imports.gi;
const Main = imports.ui.main;

const BUS_NAME = 'app.tiklo.Test.Shell';
const OBJECT_PATH = '/app/tiklo/Test/Shell';
const IFACE = `
<node>
  <interface name="app.tiklo.Test.Shell">
    <method name="Windows"><arg type="s" direction="out" name="json"/></method>
    <method name="PanelItems"><arg type="s" direction="out" name="json"/></method>
    <method name="Info"><arg type="s" direction="out" name="json"/></method>
  </interface>
</node>`;

function clientType(window) {
    return window.get_client_type() === Meta.WindowClientType.X11 ? 'x11' : 'wayland';
}

function describeWindow(window, stackIndex, grab) {
    const rect = window.get_frame_rect();
    return {
        title: window.get_title() ?? '',
        wmClass: window.get_wm_class() ?? '',
        clientType: clientType(window),
        pid: window.get_pid(),
        x: rect.x, y: rect.y, width: rect.width, height: rect.height,
        above: window.is_above(),
        skipTaskbar: window.is_skip_taskbar(),
        onAllWorkspaces: window.is_on_all_workspaces(),
        hasFocus: window.has_focus(),
        maximized: window.get_maximized() === Meta.MaximizeFlags.BOTH,
        minimized: window.minimized,
        windowType: window.get_window_type(),
        stacking: stackIndex,
        // The shell moving it with the pointer (a press on the window asked it to),
        // and how many such moves began.
        moving: grab.window === window && grab.op === Meta.GrabOp.MOVING,
        moves: grab.moves.get(window.get_id()) ?? 0,
    };
}

// Every St.Label's text under an actor, in tree order.
function labelsUnder(actor, out = []) {
    if (actor instanceof St.Label && actor.visible)
        out.push(actor.get_text());
    for (const child of actor.get_children())
        labelsUnder(child, out);
    return out;
}

class Probe {
    constructor() {
        // The window the shell moves or resizes with the pointer, from its signals
        // (the display says which op runs, not on which window).
        this._grab = { window: null, op: Meta.GrabOp.NONE, moves: new Map() };
        this._grabIds = [
            global.display.connect('grab-op-begin', (display, window, op) => {
                this._grab.window = window;
                this._grab.op = op;
                if (window && op === Meta.GrabOp.MOVING) {
                    const id = window.get_id();
                    this._grab.moves.set(id, (this._grab.moves.get(id) ?? 0) + 1);
                }
            }),
            global.display.connect('grab-op-end', () => {
                this._grab.window = null;
                this._grab.op = Meta.GrabOp.NONE;
            }),
        ];
    }

    destroy() {
        this._grabIds.forEach(id => global.display.disconnect(id));
    }

    Windows() {
        const windows = global.get_window_actors().map(a => a.get_meta_window())
            .filter(w => w && !w.is_override_redirect());
        // Bottom to top.
        const stacked = global.display.sort_windows_by_stacking(windows);
        return JSON.stringify(stacked.map((w, i) => describeWindow(w, i, this._grab)));
    }

    PanelItems() {
        const items = [];
        for (const [role, button] of Object.entries(Main.panel.statusArea)) {
            if (!button)
                continue;
            const indicator = button._indicator;
            const [x, y] = button.get_transformed_position();
            items.push({
                role,
                kind: button.constructor.name,
                visible: button.is_visible(),
                accessibleName: button.get_accessible_name() ?? '',
                texts: labelsUnder(button),
                x: Math.round(x), y: Math.round(y), width: button.width, height: button.height,
                id: indicator?.id ?? '',
                title: indicator?.title ?? '',
                label: indicator?.label ?? '',
                status: indicator?.status ?? '',
                busName: indicator?.busName ?? '',
            });
        }
        return JSON.stringify(items);
    }

    Info() {
        const [px, py, mods] = global.get_pointer();
        return JSON.stringify({
            display: GLib.getenv('DISPLAY') ?? '',
            waylandDisplay: GLib.getenv('WAYLAND_DISPLAY') ?? '',
            screenWidth: global.screen_width,
            screenHeight: global.screen_height,
            panelHeight: Main.panel.height,
            overview: Main.overview.visible,
            locked: Main.sessionMode.isLocked,
            xauthority: GLib.getenv('XAUTHORITY') ?? '',
            pointerX: px, pointerY: py,
            modifiers: mods,
        });
    }
}

class Extension {
    enable() {
        this._probe = new Probe();
        this._dbus = Gio.DBusExportedObject.wrapJSObject(IFACE, this._probe);
        this._dbus.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    disable() {
        Gio.bus_unown_name(this._nameId);
        this._dbus.unexport();
        this._dbus = null;
        this._probe.destroy();
        this._probe = null;
    }
}

function init() {
    return new Extension();
}

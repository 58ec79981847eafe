#!/usr/bin/python3
"""Presses keys as a keyboard would, through a remote desktop session of its own (on KDE
Plasma the portal asks nothing of a program that is not sandboxed):
    portal_keys.py KEY...      KEY: F6, F7 or F8, pressed and released, 0.5 s apart
Exits 0 once every key was sent."""
import sys
import time

from gi.repository import Gio, GLib

CODES = {"F6": 64, "F7": 65, "F8": 66, "SHIFT": 42}
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
sender = bus.get_unique_name()[1:].replace(".", "_")
count = 0


def request(iface, method, args, options):
    """Calls a portal method and waits for its Response; returns its results."""
    global count
    count += 1
    token = f"keys{count}"
    options["handle_token"] = GLib.Variant("s", token)
    path = f"/org/freedesktop/portal/desktop/request/{sender}/{token}"
    loop = GLib.MainLoop()
    answer = []
    def response(_c, _s, _p, _i, _n, params):
        answer.append(params)
        loop.quit()
    sub = bus.signal_subscribe("org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request",
                               "Response", path, None, Gio.DBusSignalFlags.NONE, response)
    signature = "(" + "".join(a[0] for a in args) + "a{sv})"
    values = tuple(a[1] for a in args) + (options,)
    bus.call_sync("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", iface,
                  method, GLib.Variant(signature, values), None, Gio.DBusCallFlags.NONE, 10000, None)
    GLib.timeout_add_seconds(30, loop.quit)
    loop.run()
    bus.signal_unsubscribe(sub)
    if not answer or answer[0][0] != 0:
        raise SystemExit(f"portal_keys: {method} refused")
    return answer[0][1]


def main():
    rd = "org.freedesktop.portal.RemoteDesktop"
    session = request(rd, "CreateSession", [],
                      {"session_handle_token": GLib.Variant("s", "keys")})["session_handle"]
    request(rd, "SelectDevices", [("o", session)], {"types": GLib.Variant("u", 1)})
    request(rd, "Start", [("o", session), ("s", "")], {})
    def key(code, state):
        bus.call_sync("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", rd,
                      "NotifyKeyboardKeycode", GLib.Variant("(oa{sv}iu)", (session, {}, code, state)),
                      None, Gio.DBusCallFlags.NONE, 10000, None)
    # A desktop may drop the first key of a session.
    key(CODES["SHIFT"], 1)
    key(CODES["SHIFT"], 0)
    for name in sys.argv[1:]:
        time.sleep(0.5)
        key(CODES[name], 1)
        key(CODES[name], 0)
    return 0


sys.exit(main())

#!/usr/bin/python3
"""A screenshot of a headless mutter's monitor, for looking at a failed test:
    mutter_shot.py OUT.png
Records the primary monitor through mutter's own screen-cast interface (no dialog) and
takes one frame of the stream with GStreamer."""
import subprocess
import sys

from gi.repository import Gio, GLib


def main():
    out = sys.argv[1]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    def call(path, iface, method, args, reply):
        return bus.call_sync("org.gnome.Mutter.ScreenCast", path, iface, method, args,
                             GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 10000, None)
    session = call("/org/gnome/Mutter/ScreenCast", "org.gnome.Mutter.ScreenCast",
                   "CreateSession", GLib.Variant("(a{sv})", ({},)), "(o)")[0]
    stream = call(session, "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                  GLib.Variant("(sa{sv})", ("", {})), "(o)")[0]
    loop = GLib.MainLoop()
    node = []
    def added(_conn, _sender, _path, _iface, _signal, params):
        node.append(params[0])
        loop.quit()
    bus.signal_subscribe("org.gnome.Mutter.ScreenCast", "org.gnome.Mutter.ScreenCast.Stream",
                         "PipeWireStreamAdded", stream, None, Gio.DBusSignalFlags.NONE, added)
    call(session, "org.gnome.Mutter.ScreenCast.Session", "Start", None, "()")
    GLib.timeout_add_seconds(10, loop.quit)
    loop.run()
    if not node:
        print("mutter_shot: no stream", file=sys.stderr)
        return 1
    rc = subprocess.call(["gst-launch-1.0", "-q", "pipewiresrc", f"path={node[0]}",
                          "num-buffers=1", "!", "videoconvert", "!", "pngenc", "!",
                          "filesink", f"location={out}"], timeout=20)
    call(session, "org.gnome.Mutter.ScreenCast.Session", "Stop", None, "()")
    return rc


sys.exit(main())

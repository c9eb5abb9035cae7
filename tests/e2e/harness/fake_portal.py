"""A stand-in for the desktop's settings portal on a test session bus.

It owns "org.freedesktop.portal.Desktop" and serves the one setting the
program asks for: "org.freedesktop.appearance" "color-scheme". Tests drive it
through standard input, one command per line:

    set <n>    change the stored value and emit SettingChanged with it

It writes "ready" on standard output once the name is owned, and "sent <n>"
after each emitted signal, so a test never has to guess when it is done.
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
APPEARANCE = "org.freedesktop.appearance"
COLOR_SCHEME = "color-scheme"


class Settings(dbus.service.Object):
    def __init__(self, bus, color_scheme, wrapping):
        super().__init__(bus, PATH)
        self.color_scheme = color_scheme
        # How many variants the reply of Read puts around the number: the
        # deprecated Read of real portals answers with two, newer ones with one.
        self.wrapping = wrapping

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        if namespace != APPEARANCE or key != COLOR_SCHEME:
            raise dbus.exceptions.DBusException(
                "Requested setting not found", name="org.freedesktop.portal.Error.NotFound")
        return dbus.UInt32(self.color_scheme, variant_level=self.wrapping)

    @dbus.service.method(SETTINGS, in_signature="as", out_signature="a{sa{sv}}")
    def ReadAll(self, namespaces):
        return {APPEARANCE: {COLOR_SCHEME: dbus.UInt32(self.color_scheme, variant_level=1)}}

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass


def main():
    color_scheme = int(sys.argv[1])
    wrapping = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(SERVICE, bus, do_not_queue=True)
    settings = Settings(bus, color_scheme, wrapping)
    loop = GLib.MainLoop()

    def on_command(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        words = line.split()
        if len(words) == 2 and words[0] == "set":
            settings.color_scheme = int(words[1])
            settings.SettingChanged(APPEARANCE, COLOR_SCHEME, dbus.UInt32(settings.color_scheme, variant_level=1))
            print("sent", settings.color_scheme, flush=True)
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_command)
    print("ready", flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    main()

"""Prints, as JSON, the program-group service's launchers that a desktop would show loose, outside
their group: {"menu": [...], "grid": [...], "launchers": N}.

"menu": the entries that a menu reader (python-xdg) puts into the catch-all section of an
applications menu that has one, as desktops' menus do. "grid": the launchers that GLib loads (as
GNOME Shell does) and that no app folder in GNOME's settings takes in, by its list of applications
or by its categories. "launchers": how many of the service's launchers GLib loads.

usage: loose_entries.py ROOT_MENU_DIR  (XDG_DATA_HOME, XDG_CONFIG_HOME and GSETTINGS_BACKEND=keyfile
naming the user's directories and settings; the root menu is written into ROOT_MENU_DIR/menus)
"""
import json
import os
import sys

import gi
import xdg.Menu

gi.require_version("Gio", "2.0")
from gi.repository import Gio  # noqa: E402

PREFIX = "ledgra-progman-"
ROOT_MENU = """<!DOCTYPE Menu PUBLIC "-//freedesktop//DTD Menu 1.0//EN"
 "http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd">
<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/><DefaultMergeDirs/>
<Menu><Name>Other</Name><OnlyUnallocated/><Include><All/></Include></Menu>
</Menu>
"""


def loose_in_menu(root_dir):
    os.makedirs(os.path.join(root_dir, "menus"), exist_ok=True)
    path = os.path.join(root_dir, "menus", "applications.menu")
    with open(path, "w") as file:
        file.write(ROOT_MENU)
    root = xdg.Menu.parse(path)
    loose = []
    for menu in root.getEntries():
        if isinstance(menu, xdg.Menu.Menu) and menu.getName() == "Other":
            loose += [entry.DesktopFileID for entry in menu.getEntries()
                      if isinstance(entry, xdg.Menu.MenuEntry)
                      and entry.DesktopFileID.startswith(PREFIX)]
    return loose


def folders():
    """(apps, categories, excluded) of each app folder the grid shows."""
    found = []
    schema = "org.gnome.desktop.app-folders"
    for child in Gio.Settings.new(schema).get_strv("folder-children"):
        folder = Gio.Settings.new_with_path(schema + ".folder",
                                            f"/org/gnome/desktop/app-folders/folders/{child}/")
        found.append((set(folder.get_strv("apps")), set(folder.get_strv("categories")),
                      set(folder.get_strv("excluded-apps"))))
    return found


def loose_in_grid():
    applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
    loose, loaded = [], 0
    shown = folders()
    for name in sorted(os.listdir(applications)) if os.path.isdir(applications) else []:
        if not (name.startswith(PREFIX) and name.endswith(".desktop")):
            continue
        try:
            info = Gio.DesktopAppInfo.new_from_filename(os.path.join(applications, name))
        except TypeError:  # GLib does not load it: no desktop shows it
            continue
        loaded += 1
        categories = set(filter(None, (info.get_categories() or "").split(";")))
        if not any((name in apps or categories & folder_categories) and name not in excluded
                   for apps, folder_categories, excluded in shown):
            loose.append(name)
    return loose, loaded


def main():
    grid, loaded = loose_in_grid()
    print(json.dumps({"menu": loose_in_menu(sys.argv[1]), "grid": grid, "launchers": loaded}))


main()

#pragma once

#include "progman/AppFolders.h"

#include <memory>

namespace progman {

// GNOME's app folders, kept where GNOME Shell reads them: the settings of the schema
// org.gnome.desktop.app-folders (the folder ids in "folder-children") and one relocatable
// org.gnome.desktop.app-folders.folder per folder, at /org/gnome/desktop/app-folders/folders/ID/
// ("name", "apps", "categories"). GSettings writes them through the desktop's own backend (dconf on GNOME), and
// each change is complete before write() or remove() returns.
class GSettingsAppFolders final : public AppFolders
{
public:
    // The folders in the settings of the default backend, or, given a file, in that key file
    // (GLib's keyfile backend, as GSETTINGS_BACKEND=keyfile keeps $XDG_CONFIG_HOME/glib-2.0/
    // settings/keyfile). Null where the default schema source lacks either schema: a desktop
    // without GNOME's schemas has no app folders, and nothing is written for it.
    static std::unique_ptr<AppFolders> create(const QString &keyFile = {});

    ~GSettingsAppFolders() override;
    GSettingsAppFolders(const GSettingsAppFolders &) = delete;
    GSettingsAppFolders &operator=(const GSettingsAppFolders &) = delete;

    Outcome write(const QString &id, const QString &name, const QStringList &apps,
                  const QStringList &categories) override;
    Outcome remove(const QString &id) override;

private:
    struct Handles;
    explicit GSettingsAppFolders(std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> m_handles;
};

} // namespace progman

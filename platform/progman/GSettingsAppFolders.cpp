// GLib's headers come first: they use "signals" as a name, which Qt's headers make a keyword.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "progman/GSettingsAppFolders.h"

#include <QByteArray>
#include <QRegularExpression>

#include <vector>

namespace progman {
namespace {

constexpr char kFoldersSchema[] = "org.gnome.desktop.app-folders";
constexpr char kFolderSchema[] = "org.gnome.desktop.app-folders.folder";
constexpr char kFolderChildren[] = "folder-children";

// A schema is reference-counted but is no GObject, so it needs its own unref function and cannot
// share ObjectUnref.
struct SchemaUnref
{
    void operator()(GSettingsSchema *schema) const { g_settings_schema_unref(schema); }
};
struct ObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
// Frees the strings as well as the array that holds them.
struct StrvFree
{
    void operator()(gchar **strings) const { g_strfreev(strings); }
};
using Schema = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using Settings = std::unique_ptr<GSettings, ObjectUnref>;
using Backend = std::unique_ptr<GSettingsBackend, ObjectUnref>;
using Strv = std::unique_ptr<gchar *, StrvFree>;

// Null when there is no schema source or it lacks the id; TRUE searches the parent sources too.
// Looking first matters because GLib aborts the program when settings are made by the id of a
// schema that is not installed.
Schema lookup(const char *id)
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    return Schema(source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr);
}

// A null array gives an empty list.
QStringList toList(const Strv &strings)
{
    QStringList list;
    for (gchar **s = strings.get(); s && *s; ++s)
        list.append(QString::fromUtf8(*s));
    return list;
}

QStringList getStrv(GSettings *settings, const char *key)
{
    return toList(Strv(g_settings_get_strv(settings, key)));
}

bool setStrv(GSettings *settings, const char *key, const QStringList &list)
{
    // Owns the UTF-8 text that the pointers in `strings` refer to, so it must live until the call
    // below has taken the value.
    std::vector<QByteArray> bytes;
    bytes.reserve(list.size());
    std::vector<const gchar *> strings;
    for (const QString &s : list)
        strings.push_back(bytes.emplace_back(s.toUtf8()).constData());
    // GLib finds the end of the array by this null; an empty list is the null alone.
    strings.push_back(nullptr);
    return g_settings_set_strv(settings, key, strings.data());
}

// Ids become an element of a settings path, so they keep to characters every backend takes.
bool isUsableId(const QString &id)
{
    static const QRegularExpression usable(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return usable.match(id).hasMatch();
}

Failure unusableId(const QString &id)
{
    return {GroupError::UnusableName, QStringLiteral("unusable app folder id \"%1\"").arg(id)};
}

Failure listNotWritten()
{
    return {GroupError::WriteFailed, QStringLiteral("the app folder list cannot be written")};
}

// GSettings wants a path that starts and ends with a slash and has no two in a row. write() and
// remove() therefore check the id before coming here, as an empty one would give "folders//".
QByteArray folderPath(const QString &id)
{
    return "/org/gnome/desktop/app-folders/folders/" + id.toUtf8() + '/';
}

} // namespace

// Keeps the GLib types out of the header. Both schemas are set once create() has succeeded, and
// each settings() call makes a new GSettings object that the caller owns.
struct GSettingsAppFolders::Handles
{
    Schema folders;
    Schema folder;
    Backend backend; // null: the default backend

    // No path is given, as the list's schema has a fixed one of its own. The folder schema is
    // relocatable and needs the path below.
    Settings settings() const { return Settings(g_settings_new_full(folders.get(), backend.get(), nullptr)); }
    Settings settings(const QString &id) const
    {
        return Settings(g_settings_new_full(folder.get(), backend.get(), folderPath(id).constData()));
    }
};

std::unique_ptr<AppFolders> GSettingsAppFolders::create(const QString &keyFile)
{
    auto handles = std::make_unique<Handles>();
    handles->folders = lookup(kFoldersSchema);
    handles->folder = lookup(kFolderSchema);
    if (!handles->folders || !handles->folder)
        return nullptr;
    // With "/" as its root the file backend takes settings of every path, so the list and the
    // folders land in the same file.
    if (!keyFile.isEmpty())
        handles->backend.reset(g_keyfile_settings_backend_new(keyFile.toLocal8Bit().constData(), "/", nullptr));
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<AppFolders>(new GSettingsAppFolders(std::move(handles)));
}

GSettingsAppFolders::GSettingsAppFolders(std::unique_ptr<Handles> handles)
    : m_handles(std::move(handles))
{
}

// Defined here because the unique_ptr can delete Handles only where its type is complete.
GSettingsAppFolders::~GSettingsAppFolders() = default;

// The folder's keys first and then its id in the list, so the shell never meets a folder without
// its name. The keys change together, in one write of the backend.
Outcome GSettingsAppFolders::write(const QString &id, const QString &name, const QStringList &apps,
                                   const QStringList &categories)
{
    if (!isUsableId(id))
        return unusableId(id);
    const Settings folder = m_handles->settings(id);
    // From here the sets on this object are only collected. g_settings_apply() sends them
    // together, and g_settings_revert() drops them when one is refused.
    g_settings_delay(folder.get());
    if (!g_settings_set_string(folder.get(), "name", name.toUtf8().constData())
        || !setStrv(folder.get(), "apps", apps) || !setStrv(folder.get(), "categories", categories)) {
        g_settings_revert(folder.get());
        return Failure{GroupError::WriteFailed, QStringLiteral("the app folder %1 cannot be written").arg(id)};
    }
    g_settings_apply(folder.get());
    const Settings folders = m_handles->settings();
    // The list also holds folders made by others, so it is read and extended rather than replaced:
    // "a" becomes "a", "games". A folder already listed keeps its place.
    QStringList children = getStrv(folders.get(), kFolderChildren);
    if (!children.contains(id)) {
        children.append(id);
        if (!setStrv(folders.get(), kFolderChildren, children))
            return listNotWritten();
    }
    // Backends may write in the background; this blocks until the pending writes are done, so they
    // are not lost if the program ends soon after.
    g_settings_sync();
    return {};
}

// Out of the list first, then every key of the folder back to its default, so that nothing of it
// stays in the user's settings.
Outcome GSettingsAppFolders::remove(const QString &id)
{
    if (!isUsableId(id))
        return unusableId(id);
    const Settings folders = m_handles->settings();
    QStringList children = getStrv(folders.get(), kFolderChildren);
    // The list is written only if the id was in it. An unlisted folder still has its keys reset
    // below, which clears leftovers.
    if (children.removeAll(id) > 0 && !setStrv(folders.get(), kFolderChildren, children))
        return listNotWritten();
    const Settings folder = m_handles->settings(id);
    // The names come from the installed schema, so keys that write() never sets are reset as well.
    const Strv keys(g_settings_schema_list_keys(m_handles->folder.get()));
    for (gchar **key = keys.get(); key && *key; ++key)
        g_settings_reset(folder.get(), *key);
    g_settings_sync();
    return {};
}

} // namespace progman

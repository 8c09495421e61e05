#pragma once

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

// Language code -> English text -> translation, as the catalogue holds them.
using DesktopCatalog = QHash<QString, QHash<QString, QString>>;

struct DesktopScreenshot {
    QString file;    // name under the screenshot URL
    QString caption; // English
    QSize size;      // left out of the metainfo when empty
    bool isDefault = false;
};

struct MetainfoRelease {
    QString componentId;
    QString version;
    QString date; // YYYY-MM-DD
    QString screenshotUrl;
    QList<DesktopScreenshot> screenshots;
};

// The ids and names the desktop, the window and the notifications must agree on.
namespace desktopids {
inline constexpr char16_t kEntryId[] = u"vu-viduraze.desktop";
inline constexpr char16_t kIcon[] = u"vu-viduraze";
inline constexpr char16_t kCommand[] = u"vu_viduraze";
inline constexpr char16_t kComponentId[] = u"in.viduraze.vu_viduraze";
// What Qt writes as the class of WM_CLASS on X11: the application name.
inline constexpr char16_t kWmClass[] = u"Vu Viduraze";
} // namespace desktopids

// The desktop entry, with Name, GenericName and Comment in every language of the catalogue
// that translates them.
QString desktopEntry(const DesktopCatalog &catalog);
// The AppStream metainfo of the app for one release.
QString metainfo(const DesktopCatalog &catalog, const MetainfoRelease &release);

/*
 * Builds the text of the desktop entry and of the AppStream metainfo in memory; nothing here
 * touches the disk. The English constants below serve both as the default text and as the lookup
 * key into the catalogue, whose languages are walked in sorted order. desktopEntry and metainfo
 * each append their lines to one string from top to bottom, escaping by the rules of their own
 * format. Both take the command and entry ids from desktopids, which keeps the two documents
 * pointing at each other.
 */
#include "desktop_documents.h"

#include "desktop_text.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Name, generic name and summary are looked up in the catalogue by their exact English text.
// Changing a single letter here drops the translations until the catalogue holds the new wording
// too.
const QString kName = u"Vu Viduraze"_s;
const QString kGenericName = u"Learning app"_s;
const QString kSummary = u"Courses, lessons and quizzes, also offline"_s;
// Written in English only, as one ';' list in the desktop entry and as one element per word in the
// metainfo.
const QStringList kKeywords = {u"course"_s, u"lesson"_s,   u"quiz"_s,     u"worksheet"_s, u"certificate"_s,
                               u"study"_s,  u"learning"_s, u"practice"_s, u"e-learning"_s};

// The description, the features and the closing line go into the metainfo in English only, so
// rewording them cannot lose a translation.
const QStringList kDescription = {
    u"Vu Viduraze is a desktop learning client. Sign in to your course store with your e-mail or phone "
    u"and password, browse its catalogue and work through your courses lesson by lesson."_s,
};
const QStringList kFeatures = {
    u"Courses made of sections of lessons, with an optional specialisation track"_s,
    u"Lessons with text, pictures, videos, PDFs and a practice tool"_s,
    u"Quizzes marked against a pass mark, and worksheets with drafts and PDF export"_s,
    u"A certificate once a course is complete, to share or to check online"_s,
    u"A practice streak, a weekly goal, and study and practice reminders at the times you choose"_s,
    u"Keeps working offline: whole courses saved on the device, finished work sent when you are back online"_s,
};
const QString kClosing = u"In English and 16 languages of India, with a dark or a light theme."_s;

// Languages in a fixed order so that the files change only when the catalogue does.
QStringList sortedLanguages(const DesktopCatalog &catalog) {
    // QHash gives its keys in an order that can differ from run to run, so they must be sorted
    // before anything is written.
    QStringList codes = catalog.keys();
    codes.sort();
    return codes;
}

// An unknown language, an untranslated text and a blank translation all come back empty, and the
// callers need just one check to skip them.
QString translation(const DesktopCatalog &catalog, const QString &code, const QString &english) {
    return catalog.value(code).value(english).trimmed();
}

// Key[locale]=value for every language that translates `english`.
QString localisedKeys(const DesktopCatalog &catalog, const QString &key, const QString &english) {
    // The line without a locale comes first and is what a reader falls back on for a language that
    // has no line of its own.
    QString out = key + u'=' + desktopEscape(english) + u'\n';
    for (const QString &code : sortedLanguages(catalog)) {
        const QString locale = desktopLocaleKey(code);
        const QString text = translation(catalog, code, english);
        // Without a locale the line would read "Name[]=", and an empty translation would hide the
        // English text, so both are left out.
        if (!locale.isEmpty() && !text.isEmpty()) {
            out += key + u'[' + locale + u"]=" + desktopEscape(text) + u'\n';
        }
    }
    return out;
}

// One-line elements (name, summary): software centres reject line breaks and tabs in them.
QString localisedElements(const DesktopCatalog &catalog, const QString &tag, const QString &english) {
    // The English text is escaped but not put on one line, so a constant passed in here must not
    // contain line breaks.
    QString out = u"  <"_s + tag + u'>' + xmlEscape(english) + u"</"_s + tag + u">\n"_s;
    for (const QString &code : sortedLanguages(catalog)) {
        const QString locale = desktopLocaleKey(code);
        // Each run of white space becomes one space, so a translation broken over two lines still
        // fits in its element.
        const QString text = translation(catalog, code, english).simplified();
        if (!locale.isEmpty() && !text.isEmpty()) {
            out += u"  <"_s + tag + u" xml:lang=\""_s + xmlEscape(locale) + u"\">"_s + xmlEscape(text) +
                   u"</"_s + tag + u">\n"_s;
        }
    }
    return out;
}

} // namespace

QString desktopEntry(const DesktopCatalog &catalog) {
    QString out = u"[Desktop Entry]\nType=Application\n"_s;
    out += localisedKeys(catalog, u"Name"_s, kName);
    out += localisedKeys(catalog, u"GenericName"_s, kGenericName);
    out += localisedKeys(catalog, u"Comment"_s, kSummary);
    // The command goes in without escaping or quoting, which holds as long as it has no spaces or
    // reserved characters.
    out += u"Exec="_s + QString::fromUtf16(desktopids::kCommand) + u'\n';
    out += u"Icon="_s + QString::fromUtf16(desktopids::kIcon) + u'\n';
    out += u"Terminal=false\n"_s;
    // Gives "Education;Qt;", with the closing ';' that desktopList puts after each item.
    out += u"Categories="_s + desktopList({u"Education"_s, u"Qt"_s}) + u'\n';
    out += u"Keywords="_s + desktopList(kKeywords) + u'\n';
    out += u"StartupNotify=true\n"_s;
    // The desktop uses this to match a running window to its entry, so it must equal the class
    // that the window reports.
    out += u"StartupWMClass="_s + desktopEscape(QString::fromUtf16(desktopids::kWmClass)) + u'\n';
    return out;
}

// Values taken from the release are escaped here, so the caller passes them as plain text. The
// name and the summary are the only translated parts.
QString metainfo(const DesktopCatalog &catalog, const MetainfoRelease &release) {
    QString out = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  u"<component type=\"desktop-application\">\n"_s;
    out += u"  <id>"_s + xmlEscape(release.componentId) + u"</id>\n"_s;
    out += u"  <metadata_license>CC0-1.0</metadata_license>\n"
           u"  <project_license>LicenseRef-proprietary</project_license>\n"_s;
    out += localisedElements(catalog, u"name"_s, kName);
    out += localisedElements(catalog, u"summary"_s, kSummary);
    out += u"  <developer_name>Vesk</developer_name>\n"_s;

    out += u"  <description>\n"_s;
    for (const QString &paragraph : kDescription) {
        out += u"    <p>"_s + xmlEscape(paragraph) + u"</p>\n"_s;
    }
    out += u"    <ul>\n"_s;
    for (const QString &item : kFeatures) {
        out += u"      <li>"_s + xmlEscape(item) + u"</li>\n"_s;
    }
    out += u"    </ul>\n"_s;
    out += u"    <p>"_s + xmlEscape(kClosing) + u"</p>\n"_s;
    out += u"  </description>\n"_s;

    // Must equal the file name under which the desktop entry is saved, ".desktop" included, as it
    // ties this component to that entry.
    out += u"  <launchable type=\"desktop-id\">"_s + xmlEscape(QString::fromUtf16(desktopids::kEntryId)) +
           u"</launchable>\n"_s;
    out += u"  <url type=\"homepage\">https://viduraze.in</url>\n"_s;
    out += u"  <categories>\n    <category>Education</category>\n  </categories>\n"_s;
    out += u"  <keywords>\n"_s;
    for (const QString &keyword : kKeywords) {
        out += u"    <keyword>"_s + xmlEscape(keyword) + u"</keyword>\n"_s;
    }
    out += u"  </keywords>\n"_s;
    out += u"  <provides>\n    <binary>"_s + xmlEscape(QString::fromUtf16(desktopids::kCommand)) +
           u"</binary>\n  </provides>\n"_s;

    if (!release.screenshots.isEmpty()) {
        QString base = release.screenshotUrl;
        // Trailing slashes go so that the join below adds exactly one: "shots//" becomes "shots"
        // and then "shots/quiz.png".
        while (base.endsWith(u'/')) {
            base.chop(1);
        }
        out += u"  <screenshots>\n"_s;
        for (const DesktopScreenshot &shot : release.screenshots) {
            out += shot.isDefault ? u"    <screenshot type=\"default\">\n"_s : u"    <screenshot>\n"_s;
            out += u"      <caption>"_s + xmlEscape(shot.caption) + u"</caption>\n"_s;
            out += u"      <image type=\"source\""_s;
            // QSize counts as empty when either side is zero or negative, which includes a size
            // that was never set.
            if (!shot.size.isEmpty()) {
                out += u" width=\""_s + QString::number(shot.size.width()) + u"\" height=\""_s +
                       QString::number(shot.size.height()) + u'"';
            }
            out += u'>' + xmlEscape(base + u'/' + shot.file) + u"</image>\n"_s;
            out += u"    </screenshot>\n"_s;
        }
        out += u"  </screenshots>\n"_s;
    }

    out += u"  <content_rating type=\"oars-1.1\"/>\n"_s;
    // The date is written as it comes, so it must already be in ISO form.
    out += u"  <releases>\n    <release version=\""_s + xmlEscape(release.version) + u"\" date=\""_s +
           xmlEscape(release.date) + u"\"/>\n  </releases>\n"_s;
    out += u"</component>\n"_s;
    return out;
}

/*
 * Turns plain text, language codes and build numbers into the forms that desktop entries,
 * AppStream metainfo and Debian changelogs expect. The functions keep no state between calls.
 * Single values and lists share one escaping loop, and both date functions start from the day that
 * veskBuildDate gives, so they cannot disagree about it.
 */
#include "desktop_text.h"

#include "updates/vesk_update.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Goes through the value once and appends to a new string, so a backslash added by an escape is
// never escaped again. With `list` set, "a;b" becomes "a\;b"; without it the ';' stays as it is.
QString escapeValue(const QString &value, bool list) {
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\') {
            out += u"\\\\";
        } else if (c == u'\n') {
            out += u"\\n";
        } else if (c == u'\t') {
            out += u"\\t";
        } else if (c == u'\r') {
            out += u"\\r";
        } else if (c == u' ' && i == 0) {
            // Only the first character needs this: two leading spaces become \s and a plain space.
            out += u"\\s";
        } else if (c == u';' && list) {
            out += u"\\;";
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            // Other control characters have no escape and are not allowed in a value.
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString desktopEscape(const QString &value) {
    return escapeValue(value, false);
}

QString desktopList(const QStringList &items) {
    QString out;
    for (const QString &item : items) {
        if (!item.isEmpty()) {
            out += escapeValue(item, true) + u';';
        }
    }
    return out;
}

QString desktopLocaleKey(const QString &code) {
    // lang_COUNTRY.ENCODING@MODIFIER, where the encoding is never written in a desktop entry.
    static const QRegularExpression posix(u"^([a-z]{2,3})(_[A-Z]{2})?(@[a-z]+)?$"_s);
    // Accepts either case, unlike the pattern above, since the parts are brought to the right case
    // below: "PT-br" gives "pt_BR".
    static const QRegularExpression bcp47(u"^([A-Za-z]{2,3})-([A-Za-z]{2})$"_s);
    if (posix.match(code).hasMatch()) {
        return code;
    }
    const QRegularExpressionMatch m = bcp47.match(code);
    if (m.hasMatch()) {
        return m.captured(1).toLower() + u'_' + m.captured(2).toUpper();
    }
    // Callers skip the language on an empty result. "HI" ends here, as it has neither the lower
    // case of the first pattern nor the hyphen of the second.
    return QString();
}

QString xmlEscape(const QString &value) {
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        case u'\'':
            out += u"&apos;";
            break;
        case u'\t':
        case u'\n':
        case u'\r':
            out += c;
            break;
        default:
            // The check sees single UTF-16 units, so the two halves of a character beyond U+FFFF
            // each pass unchanged.
            if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF) {
                out += c;
            }
        }
    }
    return out;
}

QString releaseDate(qint64 build) {
    // The date the app shows for a build, so the store and the app's own page agree.
    return QDate::fromString(veskBuildDate(build), u"dd-MM-yyyy"_s).toString(Qt::ISODate);
}

QString changelogDate(qint64 build) {
    const QDate day = QDate::fromString(veskBuildDate(build), u"dd-MM-yyyy"_s);
    // The C locale keeps the day and month names English on any system. The time is fixed text,
    // since a build only gives a day.
    return QLocale::c().toString(day, u"ddd, dd MMM yyyy"_s) + u" 00:00:00 +0530"_s;
}

#pragma once

#include <QString>
#include <QStringList>

// The quoting rules of the files the desktop reads: the desktop entry and the AppStream metainfo.

// A desktop entry string value: backslash, newline, tab and carriage return written as escapes,
// a leading space as \s so that it survives the reader's trimming; other control characters,
// which no escape can carry, dropped.
QString desktopEscape(const QString &value);
// A desktop entry list value (Keywords, Categories): each item escaped, a ';' inside an item
// as \; and every item closed by ';'. Empty items are dropped: a reader would take them as the end.
QString desktopList(const QStringList &items);
// The locale in brackets of Name[..] for a catalogue language code: "hi", "mai", "pt_BR",
// "sr@latin"; a BCP 47 "pt-BR" becomes "pt_BR". Empty when the code names no locale.
QString desktopLocaleKey(const QString &code);
// Text and attribute values for XML 1.0: the five markup characters as entities and the
// control characters XML cannot carry dropped.
QString xmlEscape(const QString &value);
// The release date of a build number ("2026-10-26" for 429605), the day in Indian time.
QString releaseDate(qint64 build);
// The same day as the Debian changelog writes it ("Mon, 26 Oct 2026 00:00:00 +0530").
QString changelogDate(qint64 build);

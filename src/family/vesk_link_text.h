#pragma once

// Texts of the family pages, shared by every app of the family and so translated here
// rather than in the app's own catalogue. Languages and texts without an entry go to `t`.

#include <QHash>
#include <QString>
#include <QStringList>

class VeskApp;

// English text → text in the current language.
QString rt(const QString &text);
// The app's description in the current language: the registry's own translation first.
QString veskAbout(const VeskApp &app);
// The label of a shared profile field in the current language.
QString veskFieldName(const QString &key);

// The language codes of the table's columns, in order.
const QStringList &veskTextColumns();
// English text → its translations, one per column.
const QHash<QString, QStringList> &veskTextTable();

#include "vesk_link_text.h"

#include "i18n/i18n.h"
#include "vesk_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

const QHash<QString, QString> &fieldLabels() {
    static const QHash<QString, QString> labels{
        {u"name"_s, u"Name"_s},
        {u"dob"_s, u"Date of birth"_s},
        {u"mobile"_s, u"Mobile"_s},
        {u"business"_s, u"Business"_s},
        {u"vehicle"_s, u"Vehicle no."_s},
        {u"plot_l"_s, u"Plot length (ft)"_s},
        {u"plot_b"_s, u"Plot breadth (ft)"_s},
        {u"bearing"_s, u"Bearing (°)"_s},
        {u"facing"_s, u"Facing"_s},
    };
    return labels;
}

// The family table, shipped as a resource beside the app's catalogue: the language codes of its
// columns, and each English text with its translations, one per column. The family name stays
// in Latin letters in every language, as on the family's other apps.
struct FamilyTexts {
    QStringList columns;
    QHash<QString, QStringList> table;
};

const FamilyTexts &familyTexts() {
    static const FamilyTexts texts = [] {
        FamilyTexts out;
        QFile file(u":/assets/vesk_text.json"_s);
        if (!file.open(QIODevice::ReadOnly)) {
            return out;
        }
        const QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
        for (const QJsonValue &column : doc.value(u"columns").toArray()) {
            out.columns << column.toString();
        }
        const QJsonObject rows = doc.value(u"texts").toObject();
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            QStringList row;
            for (const QJsonValue &text : it.value().toArray()) {
                row << text.toString();
            }
            out.table.insert(it.key(), row);
        }
        return out;
    }();
    return texts;
}

} // namespace

const QStringList &veskTextColumns() {
    return familyTexts().columns;
}

const QHash<QString, QStringList> &veskTextTable() {
    return familyTexts().table;
}

QString rt(const QString &text) {
    const qsizetype column = veskTextColumns().indexOf(appLang().value());
    const auto row = veskTextTable().constFind(text);
    // A row short of a column falls back to the catalogue, as a missing row does.
    const QString translated = column < 0 || row == veskTextTable().cend() ? QString() : row->value(column);
    return translated.isEmpty() ? t(text) : translated;
}

QString veskAbout(const VeskApp &app) {
    const QString own = app.aboutT.value(appLang().value());
    if (!own.isEmpty()) {
        return own;
    }
    return rt(app.about);
}

QString veskFieldName(const QString &key) {
    return rt(fieldLabels().value(key, key));
}

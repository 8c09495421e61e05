#include "models.h"

#include "api/json_text.h"

#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace views {
QString jsonText(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString _s(const QJsonValue &v) {
    return jsonTextForm(v);
}

int _i(const QJsonValue &v) {
    if (v.isDouble()) {
        // A number with a fraction gives 0.
        const QVariant raw = v.toVariant();
        if (raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::Int) {
            return int(raw.toLongLong());
        }
        return 0;
    }
    bool ok = false;
    const int n = _s(v).trimmed().toInt(&ok);
    return ok ? n : 0;
}

std::optional<QString> _o(const QJsonValue &v) {
    const QString text = _s(v);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

QList<QJsonObject> _l(const QJsonValue &v) {
    QList<QJsonObject> list;
    for (const QJsonValue &item : v.toArray()) {
        if (item.isObject()) {
            list.append(item.toObject());
        }
    }
    return list;
}

bool flag(const QJsonValue &v) {
    return v.isBool() && v.toBool();
}
} // namespace views

QList<LessonRef> SectionView::lessons() const {
    QList<LessonRef> list;
    for (const QJsonObject &o : views::_l(json.value(u"lessons"))) {
        list.append(viewOf<LessonRef>(o));
    }
    return list;
}

QVariantList SectionView::lessonList() const {
    return toVariantList(lessons());
}

int Progress::goal() const {
    const QJsonValue v = json.value(u"goal");
    return v.isNull() || v.isUndefined() ? 5 : views::_i(v);
}

QList<DayRecord> Progress::last14() const {
    QList<DayRecord> days;
    for (const QJsonValue &item : json.value(u"last14").toArray()) {
        if (!item.isObject()) {
            continue;
        }
        const QJsonObject o = item.toObject();
        days.append(DayRecord{views::_s(o.value(u"day")), views::flag(o.value(u"active")),
                              views::flag(o.value(u"practice")), views::_i(o.value(u"minutes"))});
    }
    return days;
}

std::optional<int> QuizRef::score() const {
    const QJsonValue v = json.value(u"score");
    if (v.isNull() || v.isUndefined()) {
        return std::nullopt;
    }
    return views::_i(v);
}

CourseCard Outline::course() const {
    const QJsonValue v = json.value(u"course");
    if (!v.isObject()) {
        throw ViewError("the outline has no course");
    }
    return viewOf<CourseCard>(v.toObject());
}

QList<SectionView> Outline::sections() const {
    QList<SectionView> list;
    for (const QJsonObject &o : views::_l(json.value(u"sections"))) {
        list.append(viewOf<SectionView>(o));
    }
    return list;
}

QList<LessonRef> Outline::lessons() const {
    QList<LessonRef> list;
    for (const SectionView &section : sections()) {
        list.append(section.lessons());
    }
    return list;
}

QList<QuizRef> Outline::quizzes() const {
    QList<QuizRef> list;
    for (const QJsonObject &o : views::_l(json.value(u"quizzes"))) {
        list.append(viewOf<QuizRef>(o));
    }
    return list;
}

QList<Track> Outline::tracks() const {
    QList<Track> list;
    for (const QJsonObject &o : views::_l(json.value(u"tracks"))) {
        list.append(Track{views::_s(o.value(u"key")), views::_s(o.value(u"label"))});
    }
    return list;
}

std::optional<QJsonObject> Outline::support() const {
    const QJsonValue v = json.value(u"support");
    return v.isObject() ? std::optional(v.toObject()) : std::nullopt;
}

std::optional<Progress> Outline::progress() const {
    const QJsonValue v = json.value(u"progress");
    return v.isObject() ? std::optional(viewOf<Progress>(v.toObject())) : std::nullopt;
}

QStringList WorksheetQuestion::opts() const {
    QStringList list;
    for (const QJsonValue &v : json.value(u"opts").toArray()) {
        list.append(jsonTextForm(v));
    }
    return list;
}

int WorksheetQuestion::n() const {
    return views::_i(json.value(u"n"));
}

QList<WorksheetQuestion> Worksheet::questions() const {
    const QJsonValue v = json.value(u"questions");
    if (v.isNull() || v.isUndefined()) {
        return {};
    }
    if (!v.isArray()) {
        throw ViewError("worksheet questions are not a list");
    }
    QList<WorksheetQuestion> list;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isObject()) {
            throw ViewError("a worksheet question is not an object");
        }
        list.append(viewOf<WorksheetQuestion>(item.toObject()));
    }
    return list;
}

QStringList Lesson::paragraphs() const {
    static const QRegularExpression blankLine(u"\\n\\s*\\n"_s);
    QString body = text();
    body.remove(u'\r');
    QStringList result;
    for (const QString &piece : body.split(blankLine)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) {
            result.append(trimmed);
        }
    }
    return result;
}

std::optional<QString> Lesson::videoUrl() const {
    const QJsonValue v = json.value(u"video");
    return v.isObject() ? views::_o(v.toObject().value(u"url")) : std::nullopt;
}

std::optional<QJsonObject> Lesson::practice() const {
    const QJsonValue v = json.value(u"practice");
    return v.isObject() ? std::optional(v.toObject()) : std::nullopt;
}

std::optional<Worksheet> Lesson::worksheetIn(const QString &lang) const {
    const QJsonValue v = json.value(u"worksheet");
    if (!v.isObject()) {
        return std::nullopt;
    }
    const QJsonObject byLang = v.toObject();
    QJsonValue chosen = byLang.value(lang == u"hi" ? u"hi"_s : u"en"_s);
    if (chosen.isNull() || chosen.isUndefined()) {
        chosen = byLang.value(u"en");
    }
    return chosen.isObject() ? std::optional(viewOf<Worksheet>(chosen.toObject())) : std::nullopt;
}

QJsonObject Lesson::worksheetAnswers() const {
    return json.value(u"worksheet_answers").toObject();
}

QuizQuestion::QuizQuestion(const QJsonObject &json)
    : id(views::_i(json.value(u"id"))), text(views::_s(json.value(u"text"))) {
    for (const QJsonValue &v : json.value(u"options").toArray()) {
        options.append(jsonTextForm(v));
    }
}

QList<QuizQuestion> QuizView::questions() const {
    QList<QuizQuestion> list;
    for (const QJsonObject &o : views::_l(json.value(u"questions"))) {
        list.append(QuizQuestion(o));
    }
    return list;
}

SupportItem::SupportItem(const QJsonObject &json) {
    auto field = [&](const char16_t *key, const QString &fallback) {
        const QJsonValue v = json.value(QStringView(key));
        return v.isNull() || v.isUndefined() ? fallback : jsonTextForm(v);
    };
    id = field(u"id", {});
    kind = field(u"kind", u"app"_s);
    app = field(u"app", {});
    action = field(u"action", u"home"_s);
    label = field(u"label", {});
    appName = field(u"app_name", {});
    emoji = field(u"emoji", {});
    url = field(u"url", {});
}

QList<SupportItem> SupportItem::list(const QJsonValue &value) {
    QList<SupportItem> items;
    for (const QJsonObject &o : views::_l(value)) {
        items.append(SupportItem(o));
    }
    return items;
}

std::optional<SupportItem> SupportItem::maybe(const QJsonValue &value) {
    return value.isObject() ? std::optional(SupportItem(value.toObject())) : std::nullopt;
}

QVariantList CourseSupport::practiseList() const {
    return toVariantList(practise());
}

QVariantList CourseSupport::businessList() const {
    return toVariantList(business());
}

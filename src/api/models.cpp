/*
 * Carries out the conversions and list readers that the views rely on. Scalars pass through the
 * field helpers, whose text form comes from jsonTextForm, and nested objects are wrapped again
 * with fromJson or a constructor. Results are built afresh on each call, so nothing here has to be
 * kept in step with the JSON. Bad input mostly shrinks to a default or a shorter list;
 * Outline::course and Worksheet::questions throw ShapeError instead.
 */
#include "models.h"

#include "api/json_text.h"

#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace field {
QString compactJson(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString text(const QJsonValue &v) {
    return jsonTextForm(v);
}

// Numbers must be whole, and other values go through their text: 12 and " 12 " both give 12, while
// 12.5, "12.5", true and null give 0. A 0 therefore does not tell a real zero from an unreadable
// value.
int number(const QJsonValue &v) {
    if (v.isDouble()) {
        // A number with a fraction gives 0.
        const QVariant raw = v.toVariant();
        if (raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::Int) {
            return int(raw.toLongLong());
        }
        return 0;
    }
    bool ok = false;
    const int n = text(v).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Only null, a missing key and an empty string count as nothing. 0 and false become the non-empty
// texts "0" and "false", so they are returned as present.
std::optional<QString> optionalText(const QJsonValue &v) {
    const QString value = text(v);
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}

// A value that is not an array reads as an empty one, so callers need no check of their own.
// Skipped items close up: the index in the result can differ from the index in the JSON.
QList<QJsonObject> objects(const QJsonValue &v) {
    QList<QJsonObject> list;
    for (const QJsonValue &item : v.toArray()) {
        if (item.isObject()) {
            list.append(item.toObject());
        }
    }
    return list;
}

// No conversion from other types: 1 and "true" both read as false.
bool flag(const QJsonValue &v) {
    return v.isBool() && v.toBool();
}
} // namespace field

QList<LessonRef> Section::lessons() const {
    QList<LessonRef> list;
    for (const QJsonObject &o : field::objects(json.value(u"lessons"))) {
        list.append(fromJson<LessonRef>(o));
    }
    return list;
}

QVariantList Section::lessonList() const {
    return toVariantList(lessons());
}

// The default of 5 stands in only for a null or missing goal. A goal that is present but
// unreadable, such as "many", goes through field::number and gives 0.
int Progress::goal() const {
    const QJsonValue v = json.value(u"goal");
    return v.isNull() || v.isUndefined() ? 5 : field::number(v);
}

// The list is as long as the array's objects make it; nothing pads or cuts it to 14 days.
QList<DayRecord> Progress::last14() const {
    QList<DayRecord> days;
    for (const QJsonValue &item : json.value(u"last14").toArray()) {
        if (!item.isObject()) {
            continue;
        }
        const QJsonObject o = item.toObject();
        // Filled by position, in the order DayRecord declares its members. Swapping its two bools
        // there would still compile and silently exchange active and practice.
        days.append(DayRecord{field::text(o.value(u"day")), field::flag(o.value(u"active")),
                              field::flag(o.value(u"practice")), field::number(o.value(u"minutes"))});
    }
    return days;
}

// Keeps "no score" apart from a score of 0, which field::number alone would merge.
std::optional<int> QuizRef::score() const {
    const QJsonValue v = json.value(u"score");
    if (v.isNull() || v.isUndefined()) {
        return std::nullopt;
    }
    return field::number(v);
}

// Only the outer shape is checked: an empty "course" object passes and gives a card full of
// defaults.
CourseCard Outline::course() const {
    const QJsonValue v = json.value(u"course");
    if (!v.isObject()) {
        throw ShapeError("the outline has no course");
    }
    return fromJson<CourseCard>(v.toObject());
}

QList<Section> Outline::sections() const {
    QList<Section> list;
    for (const QJsonObject &o : field::objects(json.value(u"sections"))) {
        list.append(fromJson<Section>(o));
    }
    return list;
}

// Flattens the sections in their order, each with its lessons in order. Section titles and tracks
// are lost here, so use sections() when they matter.
QList<LessonRef> Outline::lessons() const {
    QList<LessonRef> list;
    for (const Section &section : sections()) {
        list.append(section.lessons());
    }
    return list;
}

QList<QuizRef> Outline::quizzes() const {
    QList<QuizRef> list;
    for (const QJsonObject &o : field::objects(json.value(u"quizzes"))) {
        list.append(fromJson<QuizRef>(o));
    }
    return list;
}

QList<Track> Outline::tracks() const {
    QList<Track> list;
    for (const QJsonObject &o : field::objects(json.value(u"tracks"))) {
        list.append(Track{field::text(o.value(u"key")), field::text(o.value(u"label"))});
    }
    return list;
}

std::optional<QJsonObject> Outline::support() const {
    const QJsonValue v = json.value(u"support");
    return v.isObject() ? std::optional(v.toObject()) : std::nullopt;
}

std::optional<Progress> Outline::progress() const {
    const QJsonValue v = json.value(u"progress");
    return v.isObject() ? std::optional(fromJson<Progress>(v.toObject())) : std::nullopt;
}

// Each item is kept, a null one as empty text, so an option's position in the list matches its
// position in the JSON.
QStringList WorksheetQuestion::opts() const {
    QStringList list;
    for (const QJsonValue &v : json.value(u"opts").toArray()) {
        list.append(jsonTextForm(v));
    }
    return list;
}

int WorksheetQuestion::n() const {
    return field::number(json.value(u"n"));
}

// Stricter than the other list readers: a missing or null list is an empty worksheet, but one bad
// item fails the whole list rather than being dropped without notice.
QList<WorksheetQuestion> Worksheet::questions() const {
    const QJsonValue v = json.value(u"questions");
    if (v.isNull() || v.isUndefined()) {
        return {};
    }
    if (!v.isArray()) {
        throw ShapeError("worksheet questions are not a list");
    }
    QList<WorksheetQuestion> list;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isObject()) {
            throw ShapeError("a worksheet question is not an object");
        }
        list.append(fromJson<WorksheetQuestion>(item.toObject()));
    }
    return list;
}

// Splits at blank lines, including lines of spaces: "a\n  \nb" gives "a" and "b". A single line
// break stays inside its paragraph, and pieces that trim to nothing are dropped.
QStringList Lesson::paragraphs() const {
    static const QRegularExpression blankLine(u"\\n\\s*\\n"_s);
    QString body = text();
    // Removed up front so that a Windows line ending inside a paragraph leaves no stray character
    // behind.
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
    return v.isObject() ? field::optionalText(v.toObject().value(u"url")) : std::nullopt;
}

std::optional<QJsonObject> Lesson::practice() const {
    const QJsonValue v = json.value(u"practice");
    return v.isObject() ? std::optional(v.toObject()) : std::nullopt;
}

// Any language but "hi" reads the "en" sheet. A missing or null "hi" falls back to "en", but a
// "hi" of another wrong type, say a string, gives nothing without trying "en".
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
    return chosen.isObject() ? std::optional(fromJson<Worksheet>(chosen.toObject())) : std::nullopt;
}

QJsonObject Lesson::worksheetAnswers() const {
    return json.value(u"worksheet_answers").toObject();
}

QuizQuestion::QuizQuestion(const QJsonObject &json)
    : id(field::number(json.value(u"id"))), text(field::text(json.value(u"text"))) {
    for (const QJsonValue &v : json.value(u"options").toArray()) {
        options.append(jsonTextForm(v));
    }
}

QList<QuizQuestion> Quiz::questions() const {
    QList<QuizQuestion> list;
    for (const QJsonObject &o : field::objects(json.value(u"questions"))) {
        list.append(QuizQuestion(o));
    }
    return list;
}

// Copies the texts out once, with fallbacks for a null or missing key only: no "action" gives
// "home", while an empty "action" stays empty. The local lambda hides the field namespace inside
// this constructor.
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
    for (const QJsonObject &o : field::objects(value)) {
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

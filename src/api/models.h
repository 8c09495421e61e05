/*
 * Most classes here wrap one QJsonObject in a public json member, filled by fromJson, and convert
 * a key each time its accessor is called. DayRecord, Track, QuizQuestion and SupportItem hold
 * converted copies instead. Reading starts from a whole reply, such as Outline or Lesson, whose
 * methods hand out views of the nested objects. The Q_PROPERTY lines offer part of each type to
 * QML, where an optional text is flattened to an empty string and a list becomes a QVariantList.
 * The two templates at the end do the wrapping and the list conversion.
 */
#pragma once

// Readers of the learning service's JSON objects. Each reads its keys on demand with
// forgiving conversions: a missing or ill-typed value gives a default.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <optional>
#include <qqmlintegration.h>
#include <stdexcept>

// A reply whose shape the readers cannot read at all; screens show "Something went wrong."
class ShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Forgiving readers of one JSON value: a missing or ill-typed value gives a default.
namespace field {
// Any value as text (numbers without a needless fraction); empty when missing or null.
QString text(const QJsonValue &v);
// A whole number, also from its text; 0 otherwise.
int number(const QJsonValue &v);
// The text, or nothing when it is empty.
std::optional<QString> optionalText(const QJsonValue &v);
// The objects of an array; other items are skipped.
QList<QJsonObject> objects(const QJsonValue &v);
// True only for JSON true.
bool flag(const QJsonValue &v);
// The compact JSON text of an object, as the device stores replies.
QString compactJson(const QJsonObject &object);
} // namespace field

// One course as a card. The figures pct, done and total are passed on as sent: pct is not worked
// out from the other two, nor is any of them held to a range.
class CourseCard {
    Q_GADGET
    QML_VALUE_TYPE(courseCard)
    Q_PROPERTY(QJsonObject json MEMBER json CONSTANT)
public:
    // The only state of the view. QJsonObject shares its data until written to, so copying a card
    // copies no JSON.
    QJsonObject json;

    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString cover READ coverText CONSTANT)
    Q_PROPERTY(int pct READ pct CONSTANT)
    Q_PROPERTY(int done READ done CONSTANT)
    Q_PROPERTY(int total READ total CONSTANT)
    Q_PROPERTY(QString certificate READ certificateText CONSTANT)
    Q_PROPERTY(QString trackLabel READ trackLabelText CONSTANT)
    Q_PROPERTY(QString tierLabel READ tierLabel CONSTANT)
public:
    int id() const { return field::number(json.value(u"id")); }
    QString title() const { return field::text(json.value(u"title")); }
    QString subtitle() const { return field::text(json.value(u"subtitle")); }
    // Optional accessors are for C++, which can tell a missing value from a present one. The
    // matching ...Text methods below serve the QML properties, where missing becomes an empty
    // string.
    std::optional<QString> cover() const { return field::optionalText(json.value(u"cover")); }
    int pct() const { return field::number(json.value(u"pct")); }
    int done() const { return field::number(json.value(u"done")); }
    int total() const { return field::number(json.value(u"total")); }
    std::optional<QString> certificate() const { return field::optionalText(json.value(u"certificate")); }
    std::optional<QString> trackLabel() const { return field::optionalText(json.value(u"track_label")); }
    QString tierLabel() const { return field::text(json.value(u"tier_label")); }
    QString coverText() const { return cover().value_or(QString()); }
    QString certificateText() const { return certificate().value_or(QString()); }
    QString trackLabelText() const { return trackLabel().value_or(QString()); }
};

// A lesson as listed in a section, with what a list row needs but no lesson text; Lesson is the
// view that reads that.
class LessonRef {
    Q_GADGET
    QML_VALUE_TYPE(lessonRef)
    Q_PROPERTY(QJsonObject json MEMBER json CONSTANT)
public:
    QJsonObject json;

    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(int minutes READ minutes CONSTANT)
    Q_PROPERTY(bool done READ done CONSTANT)
    Q_PROPERTY(QString locked READ lockedText CONSTANT)
    Q_PROPERTY(QString unlockOn READ unlockOnText CONSTANT)
    Q_PROPERTY(bool hasWorksheet READ hasWorksheet CONSTANT)
    Q_PROPERTY(QString worksheet READ worksheetText CONSTANT)
public:
    int id() const { return field::number(json.value(u"id")); }
    QString title() const { return field::text(json.value(u"title")); }
    QString type() const { return field::text(json.value(u"type")); }
    int minutes() const { return field::number(json.value(u"minutes")); }
    bool done() const { return field::flag(json.value(u"done")); }
    // A text and not a flag: code tests whether it is there. JSON false would become the text
    // "false" and so count as present; the key has to be null, empty or absent for an open result.
    std::optional<QString> locked() const { return field::optionalText(json.value(u"locked")); }
    // Passed on as the text that came, without being parsed as a date.
    std::optional<QString> unlockOn() const { return field::optionalText(json.value(u"unlock_on")); }
    // Read from its own key, independently of worksheet() below: neither accessor checks that the
    // two agree.
    bool hasWorksheet() const { return field::flag(json.value(u"has_worksheet")); }
    std::optional<QString> worksheet() const { return field::optionalText(json.value(u"worksheet")); }
    QString lockedText() const { return locked().value_or(QString()); }
    QString unlockOnText() const { return unlockOn().value_or(QString()); }
    QString worksheetText() const { return worksheet().value_or(QString()); }
};

// A titled group of lessons within an outline. Its track is plain text that is empty when absent,
// while the track label and the upgrade text are optional.
class Section {
    Q_GADGET
    QML_VALUE_TYPE(section)
    Q_PROPERTY(QJsonObject json MEMBER json CONSTANT)
public:
    QJsonObject json;

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString track READ track CONSTANT)
    Q_PROPERTY(QString trackLabel READ trackLabelText CONSTANT)
    Q_PROPERTY(QString upgrade READ upgradeText CONSTANT)
    Q_PROPERTY(QVariantList lessons READ lessonList CONSTANT)
public:
    QString title() const { return field::text(json.value(u"title")); }
    QString track() const { return field::text(json.value(u"track")); }
    std::optional<QString> trackLabel() const { return field::optionalText(json.value(u"track_label")); }
    std::optional<QString> upgrade() const { return field::optionalText(json.value(u"upgrade")); }
    // Builds the whole list on each call, and the lessons property does so too through
    // lessonList(). Keep the result in a variable when looping over it by index.
    QList<LessonRef> lessons() const;
    QString trackLabelText() const { return trackLabel().value_or(QString()); }
    QString upgradeText() const { return upgrade().value_or(QString()); }
    QVariantList lessonList() const;
};

// One day of Progress::last14(), holding values rather than JSON. That method fills it by
// position, so the member order below is part of the contract.
struct DayRecord {
    Q_GADGET
    QML_VALUE_TYPE(dayRecord)
    Q_PROPERTY(QString day MEMBER day CONSTANT)
    Q_PROPERTY(bool active MEMBER active CONSTANT)
    Q_PROPERTY(bool practice MEMBER practice CONSTANT)
    Q_PROPERTY(int minutes MEMBER minutes CONSTANT)
public:
    QString day;
    bool active = false;
    bool practice = false;
    int minutes = 0;
};

// Activity figures of a learner. Each is read as sent; weekMet in particular is its own key and is
// not derived from weekDays and goal.
class Progress {
    Q_GADGET
    QML_VALUE_TYPE(progress)
    Q_PROPERTY(QJsonObject json MEMBER json CONSTANT)
public:
    QJsonObject json;

    Q_PROPERTY(int streak READ streak CONSTANT)
    Q_PROPERTY(int best READ best CONSTANT)
    Q_PROPERTY(int goal READ goal CONSTANT)
    Q_PROPERTY(int weekDays READ weekDays CONSTANT)
    Q_PROPERTY(bool weekMet READ weekMet CONSTANT)
    Q_PROPERTY(int practiceMinutes READ practiceMinutes CONSTANT)
public:
    int streak() const { return field::number(json.value(u"streak")); }
    int best() const { return field::number(json.value(u"best")); }
    // The one figure here whose default is not 0: without a goal it is 5.
    int goal() const;
    int weekDays() const { return field::number(json.value(u"week_days")); }
    bool weekMet() const { return field::flag(json.value(u"week_met")); }
    int practiceMinutes() const { return field::number(json.value(u"practice_minutes")); }
    // Has no property, so QML cannot read it from a progress value; C++ code has to hand the days
    // over, for instance with toVariantList.
    QList<DayRecord> last14() const;
};

// A quiz as listed in an outline, without its questions; Quiz is the view that reads those.
class QuizRef {
    Q_GADGET
    QML_VALUE_TYPE(quizRef)
    Q_PROPERTY(QJsonObject json MEMBER json CONSTANT)
public:
    QJsonObject json;

    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(int passPct READ passPct CONSTANT)
    Q_PROPERTY(bool passed READ passed CONSTANT)
public:
    int id() const { return field::number(json.value(u"id")); }
    QString title() const { return field::text(json.value(u"title")); }
    int count() const { return field::number(json.value(u"count")); }
    int passPct() const { return field::number(json.value(u"pass_pct")); }
    // Empty when no score was sent, which differs from a score of 0. It has no property either,
    // since only C++ reads it through this type.
    std::optional<int> score() const;
    bool passed() const { return field::flag(json.value(u"passed")); }
};

// Has no Q_GADGET, unlike its neighbours, so QML cannot reach its fields by name.
struct Track {
    QString key;
    QString label;
};

// The top of the course tree: sections, their lessons, quizzes and tracks all hang from it. Apart
// from the raw json, QML sees only needTrack; the rest is for C++ callers, which should keep a
// result they use more than once because each call reads the JSON again.
class Outline {
    Q_GADGET
    QML_VALUE_TYPE(outline)
    Q_PROPERTY(QJsonObject json MEMBER json CONSTANT)
public:
    QJsonObject json;

    Q_PROPERTY(bool needTrack READ needTrack CONSTANT)
public:
    CourseCard course() const; // throws ShapeError when "course" is not an object
    QList<Section> sections() const;
    QList<LessonRef> lessons() const;
    QList<QuizRef> quizzes() const;
    QList<Track> tracks() const;
    bool needTrack() const { return field::flag(json.value(u"need_track")); }
    // Hands out the raw object; CourseSupport is the view that reads it. An empty object still
    // counts as support being present, and a value of another type counts as none.
    std::optional<QJsonObject> support() const;
    std::optional<Progress> progress() const;
};

// One question of a worksheet. Its texts go through field::text, so a bound sent as the number 1
// or as the string "1" reads the same.
class WorksheetQuestion {
    Q_GADGET
    QML_VALUE_TYPE(worksheetQuestion)
    Q_PROPERTY(QJsonObject json MEMBER json CONSTANT)
public:
    QJsonObject json;

    Q_PROPERTY(int i READ i CONSTANT)
    Q_PROPERTY(QString q READ q CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QStringList opts READ opts CONSTANT)
    Q_PROPERTY(QString low READ low CONSTANT)
    Q_PROPERTY(QString high READ high CONSTANT)
    Q_PROPERTY(int n READ n CONSTANT)
public:
    int i() const { return field::number(json.value(u"i")); }
    QString q() const { return field::text(json.value(u"q")); }
    QString type() const { return field::text(json.value(u"type")); }
    // Keeps empty entries, so positions match the JSON; dropping them would shift every later
    // option.
    QStringList opts() const;
    QString low() const { return field::text(json.value(u"low")); }
    QString high() const { return field::text(json.value(u"high")); }
    int n() const;
};

// One worksheet in one language, as picked by Lesson::worksheetIn().
class Worksheet {
    Q_GADGET
    QML_VALUE_TYPE(worksheet)
    Q_PROPERTY(QJsonObject json MEMBER json CONSTANT)
public:
    QJsonObject json;

    Q_PROPERTY(QString num READ num CONSTANT)
    Q_PROPERTY(QString aim READ aim CONSTANT)
    Q_PROPERTY(int questionCount READ questionCount CONSTANT)
public:
    // Kept as text, so a number 3 gives "3" and a value such as "3a" survives, which field::number
    // would turn into 0.
    QString num() const { return field::text(json.value(u"num")); }
    QString aim() const { return field::text(json.value(u"aim")); }
    QList<WorksheetQuestion> questions() const; // throws ShapeError on a malformed list
    // How many questions there are, without reading them: 0 when "questions" is not a list.
    int questionCount() const { return int(json.value(u"questions").toArray().size()); }
};

// A full lesson. The video address and the worksheet sit in nested objects, while pdf and image
// are plain texts at the top level. Only some of this is a property; QML does not get the media,
// the practice object or the worksheet from a lesson value.
class Lesson {
    Q_GADGET
    QML_VALUE_TYPE(lesson)
    Q_PROPERTY(QJsonObject json MEMBER json CONSTANT)
public:
    QJsonObject json;

    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool done READ done CONSTANT)
    Q_PROPERTY(QStringList paragraphs READ paragraphs CONSTANT)
    Q_PROPERTY(int minutes READ minutes CONSTANT)
    Q_PROPERTY(bool worksheetDone READ worksheetDone CONSTANT)
    Q_PROPERTY(QJsonObject worksheetAnswers READ worksheetAnswers CONSTANT)
public:
    int id() const { return field::number(json.value(u"id")); }
    QString title() const { return field::text(json.value(u"title")); }
    bool done() const { return field::flag(json.value(u"done")); }
    // The whole text as sent; paragraphs() splits it for display. This member hides any free
    // function named text inside the class, so the helper has to be called as field::text.
    QString text() const { return field::text(json.value(u"text")); }
    QStringList paragraphs() const;
    std::optional<QString> videoUrl() const;
    std::optional<QString> pdf() const { return field::optionalText(json.value(u"pdf")); }
    std::optional<QString> image() const { return field::optionalText(json.value(u"image")); }
    int minutes() const { return field::number(json.value(u"minutes")); }
    std::optional<QJsonObject> practice() const;
    // Reads "hi" or "en" only, with "en" as the fallback when "hi" is null or missing. Empty when
    // the lesson has no usable worksheet.
    std::optional<Worksheet> worksheetIn(const QString &lang) const;
    // An empty object when there are no answers, so callers can look up keys without a check.
    QJsonObject worksheetAnswers() const;
    bool worksheetDone() const { return field::flag(json.value(u"worksheet_done")); }
};

// Converted once in the constructor and independent of the JSON afterwards. It has no json member,
// so fromJson cannot build it.
class QuizQuestion {
    Q_GADGET
    QML_VALUE_TYPE(quizQuestion)
    Q_PROPERTY(int id MEMBER id CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QStringList options MEMBER options CONSTANT)
public:
    // Declared because the JSON constructor below would otherwise suppress it, and code that needs
    // an empty value of this type could not make one.
    QuizQuestion() = default;
    explicit QuizQuestion(const QJsonObject &json);
    int id = 0;
    QString text;
    QStringList options;
};

// A quiz with its questions, which are built by QuizQuestion's constructor rather than by
// fromJson.
class Quiz {
    Q_GADGET
    QML_VALUE_TYPE(quiz)
    Q_PROPERTY(QJsonObject json MEMBER json CONSTANT)
public:
    QJsonObject json;

    Q_PROPERTY(bool passed READ passed CONSTANT)
    Q_PROPERTY(int passPct READ passPct CONSTANT)
public:
    bool passed() const { return field::flag(json.value(u"passed")); }
    int passPct() const { return field::number(json.value(u"pass_pct")); }
    // Skips items that are not objects, where Worksheet::questions() throws. The result can thus
    // be shorter than the JSON array.
    QList<QuizQuestion> questions() const;
};

// The details of an earned certificate. A missing text reads as empty rather than as an optional,
// so code that shows one has to test for empty text.
class Certificate {
    Q_GADGET
    QML_VALUE_TYPE(certificate)
    Q_PROPERTY(QJsonObject json MEMBER json CONSTANT)
public:
    QJsonObject json;

    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString course READ course CONSTANT)
    Q_PROPERTY(QString store READ store CONSTANT)
    Q_PROPERTY(QString serial READ serial CONSTANT)
    Q_PROPERTY(QString verifyUrl READ verifyUrl CONSTANT)
    Q_PROPERTY(bool consultant READ consultant CONSTANT)
    Q_PROPERTY(QString tierLabel READ tierLabel CONSTANT)
public:
    QString name() const { return field::text(json.value(u"name")); }
    QString course() const { return field::text(json.value(u"course")); }
    QString store() const { return field::text(json.value(u"store")); }
    QString serial() const { return field::text(json.value(u"serial")); }
    QString verifyUrl() const { return field::text(json.value(u"verify_url")); }
    bool consultant() const { return field::flag(json.value(u"consultant")); }
    QString tierLabel() const { return field::text(json.value(u"tier_label")); }
};

class VeskRegistry;

// One entry of app support, with its eight texts copied out of the JSON. Use list() for an array
// and maybe() for a single value that may be absent.
class SupportItem {
    Q_GADGET
    QML_VALUE_TYPE(supportItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString app MEMBER app CONSTANT)
    Q_PROPERTY(QString action MEMBER action CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString appName MEMBER appName CONSTANT)
    Q_PROPERTY(QString emoji MEMBER emoji CONSTANT)
    Q_PROPERTY(QString url MEMBER url CONSTANT)
public:
    // Leaves all texts empty. The defaults "app" for kind and "home" for action come only from the
    // JSON constructor.
    SupportItem() = default;
    explicit SupportItem(const QJsonObject &json);
    static QList<SupportItem> list(const QJsonValue &value);
    // Empty unless the value is an object; an empty object still gives an item, with the defaults
    // filled in.
    static std::optional<SupportItem> maybe(const QJsonValue &value);

    QString id, kind, app, action, label, appName, emoji, url;
};

// A course's app support (the outline's "support" object): the two lists of items that
// the support panel shows.
class CourseSupport {
    Q_GADGET
    QML_VALUE_TYPE(courseSupport)
    Q_PROPERTY(QJsonObject json MEMBER json CONSTANT)
public:
    QJsonObject json;

    Q_PROPERTY(QVariantList practise READ practiseList CONSTANT)
    Q_PROPERTY(QVariantList business READ businessList CONSTANT)
public:
    // A missing or ill-typed list reads as empty, so a panel can count the items without a check
    // first.
    QList<SupportItem> practise() const { return SupportItem::list(json.value(u"practise")); }
    QList<SupportItem> business() const { return SupportItem::list(json.value(u"business")); }
    QVariantList practiseList() const;
    QVariantList businessList() const;
};

// The result of finishing a lesson.
enum class Completion { saved, queued, locked };

// Lists of views as QML reads them.
template <typename T> QVariantList toVariantList(const QList<T> &items) {
    QVariantList list;
    list.reserve(items.size());
    for (const T &item : items) {
        // Wraps the item under its own type, so T must be one Qt's meta-type system accepts. With
        // Q_GADGET, QML can then read the item's properties.
        list.append(QVariant::fromValue(item));
    }
    return list;
}

// Works for a T that can be default-constructed and has a public json member. Nothing is checked:
// an object without the expected keys makes a view that reads defaults. It stands below the
// classes, so their inline bodies cannot call it, and methods that need it are defined in the
// source file.
template <typename T> T fromJson(QJsonObject json) {
    T value;
    value.json = std::move(json);
    return value;
}

// The service's JSON replies read through every view and every accessor, as the screens and
// QML read them. An object is read as each kind of reply; an array as a list of courses.

#include "api/models.h"
#include "fuzz_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>

namespace {

// Every property QML can read, through the meta-object as QML does.
template <typename T> void readProperties(const T &view) {
    // Starting at propertyOffset leaves out properties inherited from a base gadget. The values
    // are thrown away: the point is that each getter runs and its result converts to text.
    const QMetaObject &meta = T::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        (void)meta.property(i).readOnGadget(&view).toString();
    }
}

// The accessors are called directly as well as through the properties, so those that QML does not
// see are run too.
void readCard(const CourseCard &card) {
    readProperties(card);
    (void)card.cover();
    (void)card.certificate();
    (void)card.trackLabel();
}

void readLessonRef(const LessonRef &ref) {
    readProperties(ref);
    (void)ref.locked();
    (void)ref.unlockOn();
    (void)ref.worksheet();
}

void readProgress(const Progress &progress) {
    readProperties(progress);
    for (const DayRecord &day : progress.last14()) {
        readProperties(day);
    }
}

// Takes the raw object, not a view, because the same JSON is read both as a whole support block
// and as a single item.
void readSupport(const QJsonObject &json) {
    const CourseSupport support = fromJson<CourseSupport>(json);
    readProperties(support);
    for (const SupportItem &item : support.practise() + support.business()) {
        readProperties(item);
    }
    (void)SupportItem::maybe(json);
}

void readWorksheet(const Worksheet &sheet) {
    readProperties(sheet);
    // A ShapeError is an accepted answer to malformed questions. Any other exception leaves the
    // harness and ends the run as a finding.
    try {
        for (const WorksheetQuestion &question : sheet.questions()) {
            readProperties(question);
        }
    } catch (const ShapeError &) {
    }
}

void readOutline(const Outline &outline) {
    readProperties(outline);
    // The course has a try of its own, so a malformed one does not keep the sections, quizzes and
    // progress below from being read.
    try {
        readCard(outline.course());
    } catch (const ShapeError &) {
    }
    for (const Section &section : outline.sections()) {
        readProperties(section);
        (void)section.trackLabel();
        (void)section.upgrade();
        for (const LessonRef &ref : section.lessons()) {
            readLessonRef(ref);
        }
    }
    (void)outline.lessons();
    for (const QuizRef &quiz : outline.quizzes()) {
        readProperties(quiz);
        (void)quiz.score();
    }
    (void)outline.tracks();
    // The outline gives its support as plain JSON, which readSupport turns into a view itself.
    if (const auto support = outline.support()) {
        readSupport(*support);
    }
    if (const auto progress = outline.progress()) {
        readProgress(*progress);
    }
}

void readLesson(const Lesson &lesson) {
    readProperties(lesson);
    (void)lesson.text();
    (void)lesson.videoUrl();
    (void)lesson.pdf();
    (void)lesson.image();
    if (const auto practice = lesson.practice()) {
        (void)SupportItem::maybe(*practice);
    }
    // Each language is asked for separately, and a lesson may have no worksheet in it.
    for (const QString &lang : {QStringLiteral("en"), QStringLiteral("hi"), QStringLiteral("ta")}) {
        if (const auto sheet = lesson.worksheetIn(lang)) {
            readWorksheet(*sheet);
        }
    }
}

void readQuiz(const Quiz &quiz) {
    readProperties(quiz);
    for (const QuizQuestion &question : quiz.questions()) {
        readProperties(question);
    }
}

// Nothing here looks at which kind the object really is: the same JSON goes through every view, so
// each must cope with missing fields and wrong types. The fromJson calls stand outside any try, so
// an exception from one of them ends the run.
void readObject(const QJsonObject &json) {
    readCard(fromJson<CourseCard>(json));
    readLessonRef(fromJson<LessonRef>(json));
    readOutline(fromJson<Outline>(json));
    readLesson(fromJson<Lesson>(json));
    readWorksheet(fromJson<Worksheet>(json));
    readQuiz(fromJson<Quiz>(json));
    readProgress(fromJson<Progress>(json));
    readProperties(fromJson<Certificate>(json));
    readSupport(json);
    (void)field::compactJson(json);
    // Every helper gets every value whatever its type, so a number is also read as text, as a flag
    // and as a list of objects.
    for (auto it = json.begin(); it != json.end(); ++it) {
        (void)field::text(it.value());
        (void)field::number(it.value());
        (void)field::optionalText(it.value());
        (void)field::objects(it.value());
        (void)field::flag(it.value());
    }
}

// A reply itself, and what it wraps: {"lesson": {...}}, {"courses": [...]}, {"progress": ...}.
void readReply(const QJsonObject &reply) {
    readObject(reply);
    // Goes one level down: for {"lesson": {"quiz": {}}} the reply and the lesson are each read as
    // every kind, while the inner quiz is reached only as a field of the lesson.
    for (auto it = reply.begin(); it != reply.end(); ++it) {
        if (it.value().isObject()) {
            readObject(it.value().toObject());
        }
        // Called for values that are not arrays too, so the helper has to take any type.
        for (const QJsonObject &item : field::objects(it.value())) {
            readObject(item);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzz::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Text that does not parse gives a null document, which is neither object nor array, so such
    // input falls through to the return.
    const QJsonDocument doc = QJsonDocument::fromJson(fuzz::bytes(data, size));
    if (doc.isObject()) {
        readReply(doc.object());
    } else if (doc.isArray()) {
        // Items go through readReply, not readObject, so what each one wraps is read as well.
        for (const QJsonObject &item : field::objects(doc.array())) {
            readReply(item);
        }
    }
    return 0;
}

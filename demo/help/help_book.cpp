/*
 * Answers a help question by counting how many of its words occur in each topic. The topics are
 * parsed once, in the constructor; answer() then breaks the question and each topic's text into
 * word sets, ranks the topics by hits and composes the reply from the best two. English and Hindi
 * texts are searched together whatever the language asked for, which decides only the wording of
 * the reply.
 */
#include "help_book.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// This must stay valid JSON with an array at the top: otherwise the topic list is empty and every
// question gets the "no topic" reply. The raw string lets quotes and parentheses stand unescaped.
// A topic needs "id", "title" and "purpose", since answers are built from them; "hi" may be left
// out. JSON is read as UTF-8, which the Hindi text relies on.
const char *kTopics = R"json([
{"id": "sign-in", "icon": "🔑", "cat": "start", "title": "Signing in",
 "summary": "Use your store, and the e-mail or phone number you bought your course with.",
 "purpose": "Sign in with your store name, your login (e-mail or phone) and your password. Forgot the password? Use the reset link on the sign-in screen.",
 "steps": ["Type your store name.", "Type your e-mail or phone.", "Type your password and tap Sign in."],
 "tips": ["The store name is on your purchase receipt."],
 "tags": ["login", "password", "store", "account"],
 "hi": {"title": "साइन इन करना", "summary": "अपना स्टोर और वही ई-मेल या फ़ोन नंबर लिखें जिससे कोर्स खरीदा था।",
        "purpose": "स्टोर का नाम, ई-मेल या फ़ोन और पासवर्ड लिखकर साइन इन करें। पासवर्ड भूल गए? साइन-इन स्क्रीन पर रीसेट लिंक खोलें।"}},
{"id": "lessons", "icon": "📖", "cat": "learn", "title": "Lessons",
 "summary": "Read a lesson, watch its video and mark it complete.",
 "purpose": "Each lesson has text, a picture and sometimes a video or a PDF. Tap Mark complete when you finish a lesson to move to the next one.",
 "steps": ["Open a course.", "Tap a lesson.", "Tap Mark complete at the end."],
 "flow": ["Some lessons open on a later day."],
 "tags": ["lesson", "complete", "video", "pdf", "finish"],
 "hi": {"title": "पाठ", "summary": "पाठ पढ़ें, उसका वीडियो देखें और उसे पूरा करें।",
        "purpose": "हर पाठ में लेख, चित्र और कभी-कभी वीडियो या PDF होता है। पाठ खत्म होने पर पूरा करें दबाएँ।"}},
{"id": "quizzes", "icon": "📝", "cat": "learn", "title": "Quizzes",
 "summary": "Answer the questions; the service marks them against the pass mark.",
 "purpose": "A quiz ends a section. Reach the pass mark to pass; you may try again when you do not.",
 "steps": ["Open the quiz from the course screen.", "Answer every question.", "Submit and see your score."],
 "tags": ["quiz", "score", "pass", "marks", "test"],
 "hi": {"title": "क्विज़", "summary": "प्रश्नों के उत्तर दें; पास होने के लिए तय अंक पाएँ।",
        "purpose": "हर भाग के अंत में क्विज़ होता है। पास अंक पाने पर आप पास होते हैं, नहीं तो फिर से कोशिश करें।"}},
{"id": "worksheets", "icon": "🗒️", "cat": "learn", "title": "Worksheets",
 "summary": "Fill in the answers, save a draft, finish and export a PDF.",
 "purpose": "A worksheet keeps your answers as a draft until you finish it. A finished worksheet can be saved as a PDF.",
 "steps": ["Open the worksheet from a lesson.", "Write your answers and save.", "Tap Finish, then export the PDF."],
 "tags": ["worksheet", "draft", "pdf", "answers"]},
{"id": "certificates", "icon": "🏅", "cat": "learn", "title": "Certificates",
 "summary": "Complete every lesson and quiz to get your course certificate.",
 "purpose": "When the course is complete your certificate appears on the course screen. Share its check link so others can verify it.",
 "steps": ["Finish all lessons and pass all quizzes.", "Open the certificate from the course screen.", "Share it or copy its check link."],
 "tags": ["certificate", "share", "verify", "complete"],
 "hi": {"title": "प्रमाणपत्र", "summary": "सभी पाठ और क्विज़ पूरे करें और कोर्स का प्रमाणपत्र पाएँ।",
        "purpose": "कोर्स पूरा होते ही प्रमाणपत्र कोर्स स्क्रीन पर दिखता है। उसका जाँच लिंक साझा करें।"}},
{"id": "offline", "icon": "📶", "cat": "app", "title": "Studying offline",
 "summary": "Save a course on the device and keep learning without internet.",
 "purpose": "Lessons you opened and courses you saved open without internet. Lessons you finish offline are sent when you are back online.",
 "steps": ["Open the course.", "Tap Save for offline.", "Study anywhere; tap Send now when you are online again."],
 "tags": ["offline", "internet", "sync", "save", "download"],
 "hi": {"title": "बिना इंटरनेट पढ़ाई", "summary": "कोर्स डिवाइस पर सहेजें और बिना इंटरनेट पढ़ते रहें।",
        "purpose": "खोले गए पाठ और सहेजे गए कोर्स बिना इंटरनेट खुलते हैं। ऑफ़लाइन पूरे किए पाठ इंटरनेट आने पर भेजे जाते हैं।"}},
{"id": "streaks", "icon": "🔥", "cat": "progress", "title": "Streaks, goals and reminders",
 "summary": "Practise every day, set a weekly goal and get study reminders.",
 "purpose": "Your streak counts the days in a row you practised. Set a weekly goal of minutes and choose reminder times in the progress panel.",
 "steps": ["Open the progress panel on a course.", "Log your practice minutes.", "Choose your weekly goal and reminder times."],
 "tags": ["streak", "goal", "reminder", "practice", "minutes"]},
{"id": "buy-course", "icon": "🛒", "cat": "store", "title": "Buying a course",
 "summary": "Courses are bought on your store's website and appear here after you sign in.",
 "purpose": "The app does not take payments. Buy on the store's page, then sign in with the same e-mail or phone.",
 "steps": ["Open the store's page.", "Buy the course.", "Pull the course list down to refresh."],
 "tags": ["buy", "payment", "price", "customer"]},
{"id": "vesk-apps", "icon": "🧩", "cat": "family", "title": "The VESK apps",
 "summary": "Share your details once with every VESK app on this device.",
 "purpose": "The family apps page lists the sibling apps and connects them so you type your details only once.",
 "steps": ["Tap the family button at the top.", "Tap Connect my VESK apps."],
 "tags": ["family", "vesk", "profile", "apps", "update"]}
])json";

// Words of three letters or more, in any script; short words match too much.
QSet<QString> wordsOf(const QString &text) {
    // Splits at everything that is not a letter, a combining mark or a digit. The marks (\p{M})
    // matter for Hindi, where vowel signs are marks: without them "पाठ" would break apart in the
    // middle. "e-mail" splits into "e" and "mail", of which only "mail" is long enough to stay.
    static const QRegularExpression split(u"[^\\p{L}\\p{M}\\p{N}]+"_s);
    QSet<QString> out;
    for (const QString &word : text.toLower().split(split, Qt::SkipEmptyParts)) {
        // size() counts UTF-16 units, so a Hindi vowel sign counts as well: "पाठ" has three and
        // stays, as does "pdf", while "is" is dropped.
        if (word.size() >= 3)
            out.insert(word);
    }
    return out;
}

// Gathers the text a topic can be found by. Only the keys listed here and the "hi" texts count, so
// words that stand only in "tips" or "flow" do not lead to a topic. Joining with spaces keeps the
// last word of one field apart from the first of the next.
QString searchable(const QJsonObject &topic) {
    QStringList parts;
    for (const char *key : {"title", "summary", "purpose"})
        parts << topic.value(QLatin1String(key)).toString();
    for (const char *key : {"tags", "steps"}) {
        for (const QJsonValue &item : topic.value(QLatin1String(key)).toArray())
            parts << item.toString();
    }
    // Without a "hi" object this is empty and the loop adds nothing.
    const QJsonObject hi = topic.value(u"hi").toObject();
    for (auto it = hi.constBegin(); it != hi.constEnd(); ++it)
        parts << it.value().toString();
    return parts.join(u' ');
}

// A topic's text in `lang` when it has one, else the English.
QString field(const QJsonObject &topic, const QString &lang, const QString &key) {
    // The English texts lie at the top level of a topic, not under a language key, so "en" finds
    // nothing here and takes the fallback, as does "hi" for a topic without Hindi texts.
    const QString local = topic.value(lang).toObject().value(key).toString();
    return local.isEmpty() ? topic.value(key).toString() : local;
}

} // namespace

HelpBook::HelpBook() : m_topics(QJsonDocument::fromJson(QByteArray(kTopics)).array()) {}

QJsonObject HelpBook::answer(const QString &question, const QString &lang) const {
    // Being a set, it counts a word repeated in the question only once.
    const QSet<QString> asked = wordsOf(question);
    QList<QPair<int, QJsonObject>> scored;
    for (const QJsonValue &value : m_topics) {
        const QJsonObject topic = value.toObject();
        const QSet<QString> words = wordsOf(searchable(topic));
        int score = 0;
        for (const QString &word : asked) {
            // "lessons" finds "lesson" and the other way round.
            const bool hit = std::any_of(words.cbegin(), words.cend(), [&word](const QString &w) {
                // Beyond equal words, one may be the beginning of the other if the shorter has at
                // least four characters. So "password" also hits a topic containing "pass", but
                // "cat" does not hit "category".
                return w == word || (w.size() >= 4 && word.startsWith(w)) ||
                       (word.size() >= 4 && w.startsWith(word));
            });
            score += hit ? 1 : 0;
        }
        if (score > 0)
            scored.append({score, topic});
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    if (scored.size() > 2)
        scored.resize(2);

    // Also reached when the question is empty or has only words under three characters, since
    // nothing can score then. The reply keeps its usual shape, with an empty source list.
    if (scored.isEmpty()) {
        const QString none = lang == u"hi"
                                 ? u"इस प्रश्न का उत्तर सहायता में नहीं मिला। कृपया सहायता टीम को लिखें।"_s
                                 : u"No help topic matches this question. Please write to support."_s;
        return QJsonObject{{u"answer"_s, none}, {u"sources"_s, QJsonArray()}};
    }
    QStringList paragraphs;
    QJsonArray sources;
    for (const auto &[score, topic] : scored) {
        // Passing both texts to one arg() call fills the two places in a single pass, so a "%2"
        // inside a title would stay as it is.
        paragraphs << u"**%1**: %2"_s.arg(field(topic, lang, u"title"_s), field(topic, lang, u"purpose"_s));
        // Sources follow the order of the paragraphs. The id is the same in every language, while
        // the title follows `lang`.
        sources.append(
            QJsonObject{{u"id"_s, topic.value(u"id")}, {u"title"_s, field(topic, lang, u"title"_s)}});
    }
    return QJsonObject{{u"answer"_s, paragraphs.join(u"\n\n"_s)}, {u"sources"_s, sources}};
}

/*
 * Turns a Sheet into one HTML string and prints that to a PDF held in memory. render() calls
 * documentHtml(), which writes the header and then, for each question, a numbered heading and the
 * block that answerHtml() picks by question type. Names, questions and answers pass through
 * escaped(), while the Words labels and ready-made fragments go in as HTML. QTextDocument supports
 * only a part of HTML and CSS, so the boxes and ruled lines are built as tables.
 */
#include "worksheet_pdf.h"

#include <QBuffer>
#include <QFont>
#include <QJsonArray>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QStringList>
#include <QTextDocument>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The highest value accepted on a scale. The row of numbers printed for an unanswered scale is
// spelled out in answerHtml(), so a change here needs a change there too.
constexpr int scaleTop = 5;
constexpr auto ink = "#1B2A10";
constexpr auto dim = "#5F6B52";
constexpr auto answerBack = "#F1F5E6";
constexpr auto rule = "#9AA58C";

// The sheet's own words in its two languages.
struct Words {
    // wordsFor() fills these by position, so both of its lists must keep this order. The labels
    // are inserted without escaping and must not contain HTML special characters.
    QString worksheet, aim, name, date, finished, draft, of;
};

Words wordsFor(const QString &lang) {
    if (lang == u"hi")
        return {u"वर्कशीट"_s, u"उद्देश्य"_s, u"नाम"_s, u"तारीख़"_s, u"पूरी की गई"_s, u"ड्राफ़्ट"_s, u"में से"_s};
    return {u"Worksheet"_s, u"Aim"_s, u"Name"_s, u"Date"_s, u"Finished"_s, u"Draft"_s, u"of"_s};
}

QString escaped(const QString &text) {
    // Escaping comes first; in the other order the br tags would themselves be escaped and printed
    // as text.
    return text.toHtmlEscaped().replace(u'\n', u"<br>"_s);
}

// A number answer as the learner typed it: 87, 1250.5.
QString numberText(double value) {
    // Whole numbers go through an integer so that they print without an exponent. The size is
    // tested before the cast, which keeps the value within the range of qint64.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
    return QString::number(value, 'g', 15);
}

QString textOf(const QJsonValue &value) {
    if (value.isDouble())
        return numberText(value.toDouble());
    // Anything but a string or a number, such as null or a missing answer, becomes empty text,
    // which the callers treat as not answered.
    return value.toString();
}

// The option at an index the learner chose, or nothing for an index that is
// not one of the options.
std::optional<QString> optionAt(const QJsonArray &opts, const QJsonValue &index) {
    // toInteger() falls back to -1 for a missing value, a string or a fraction such as 1.5, so all
    // of these fail the range check below.
    const qint64 i = index.toInteger(-1);
    if (i < 0 || i >= opts.size())
        return std::nullopt;
    return textOf(opts.at(i));
}

QString answerBox(const QString &html) {
    return u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"7\" bgcolor=\"%1\"><tr><td>%2</td></tr></table>"_s
        .arg(QLatin1StringView(answerBack), html);
}

// A cell to write in by hand: empty, ruled at its foot.
QString ruledCell() {
    return u"<td width=\"100%\" style=\"border-bottom: 1px solid %1\">&nbsp;</td>"_s.arg(
        QLatin1StringView(rule));
}

// Ruled lines to write on.
QString blankLines(int lines) {
    QString rows;
    for (int i = 0; i < lines; ++i)
        rows += u"<tr>"_s + ruledCell() + u"</tr>"_s;
    return u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\">%1</table>"_s.arg(rows);
}

// Options to mark by hand: "( )" for one choice, "[ ]" for several.
QString optionsToMark(const QJsonArray &opts, const QString &box) {
    QStringList lines;
    // The box is ready-made HTML and goes in as it is; only the option's text is escaped.
    for (const QJsonValue opt : opts)
        lines.append(box + u"&nbsp;&nbsp;"_s + escaped(textOf(opt)));
    return u"<p style=\"margin-left:12px\">%1</p>"_s.arg(lines.join(u"<br>"_s));
}

QString scaleEnds(const QJsonObject &question) {
    // With the ends "Never" and "Always" this reads "1 = Never · 5 = Always".
    return u"1 = %1 &nbsp;·&nbsp; %2 = %3"_s.arg(escaped(question.value(u"low").toString()))
        .arg(scaleTop)
        .arg(escaped(question.value(u"high").toString()));
}

// Entries by number: a written entry in the answer colour, an empty one ruled.
QString listAnswer(const QJsonObject &question, const QJsonValue &answer) {
    const QJsonArray entries = answer.toArray();
    // Prints at least the "n" rows the question asks for, and more if the learner wrote more. With
    // n = 3, one entry gives one filled row and two ruled ones, while four entries give four
    // filled rows.
    const qsizetype n = std::max<qsizetype>(question.value(u"n").toInteger(0), entries.size());
    QString rows;
    for (qsizetype j = 0; j < n; ++j) {
        // Past the last entry at() returns an undefined value, which textOf() turns into empty
        // text and so into a ruled row.
        const QString entry = textOf(entries.at(j));
        const QString cell = entry.isEmpty() ? ruledCell()
                                             : u"<td width=\"100%\" bgcolor=\"%1\">%2</td>"_s.arg(
                                                   QLatin1StringView(answerBack), escaped(entry));
        rows +=
            u"<tr><td width=\"28\" align=\"right\" style=\"white-space:nowrap\">%1.</td>%2</tr>"_s.arg(j + 1)
                .arg(cell);
    }
    return u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\">%1</table>"_s.arg(rows);
}

// The answer block of one question, by its type.
QString answerHtml(const QJsonObject &question, const QJsonValue &answer, const Words &words) {
    const QString type = question.value(u"type").toString();
    const QJsonArray opts = question.value(u"opts").toArray();
    if (type == u"text" || type == u"long" || type == u"number") {
        const QString text = textOf(answer);
        // The test is on the text, not on the value, so a number answer of 0 prints as "0" and
        // counts as answered. An empty answer gets 4 lines for "long", 2 for "text" and 1 for
        // "number".
        if (text.isEmpty())
            return blankLines(type == u"long" ? 4 : type == u"text" ? 2 : 1);
        return answerBox(escaped(text));
    }
    if (type == u"choice") {
        if (const std::optional<QString> chosen = optionAt(opts, answer))
            return answerBox(escaped(*chosen));
        return optionsToMark(opts, u"(&nbsp;&nbsp;)"_s);
    }
    if (type == u"check") {
        QStringList chosen;
        // Chosen options appear in the order in which the answer stores them. Indexes outside the
        // options are dropped, and if none is left the question prints as unanswered.
        for (const QJsonValue index : answer.toArray()) {
            if (const std::optional<QString> opt = optionAt(opts, index))
                chosen.append(escaped(*opt));
        }
        if (chosen.isEmpty())
            return optionsToMark(opts, u"[&nbsp;&nbsp;]"_s);
        return answerBox(chosen.join(u"<br>"_s));
    }
    if (type == u"scale") {
        // A missing or fractional answer becomes 0, which is below the scale and so takes the same
        // path as no answer.
        const qint64 value = answer.toInteger(0);
        if (value < 1 || value > scaleTop)
            return u"<p style=\"margin-left:12px\">1 &nbsp;&nbsp; 2 &nbsp;&nbsp; 3 &nbsp;&nbsp; 4 "
                   u"&nbsp;&nbsp; 5"
                   "<br><span style=\"color:%1\">%2</span></p>"_s.arg(QLatin1StringView(dim),
                                                                      scaleEnds(question));
        // An answer of 4 prints in English as "4 of 5", followed by the two ends in brackets.
        return answerBox(u"<b>%1</b> %2 %3 &nbsp;&nbsp;<span style=\"color:%4\">(%5)</span>"_s.arg(value)
                             .arg(words.of)
                             .arg(scaleTop)
                             .arg(QLatin1StringView(dim), scaleEnds(question)));
    }
    if (type == u"list")
        return listAnswer(question, answer);
    // A question of another type keeps its heading but gets no answer block.
    return {};
}

QString headerHtml(const WorksheetPdf::Sheet &sheet, const Words &words) {
    const QString num = textOf(sheet.worksheet.value(u"num"));
    // The locale supplies the month name in the sheet's language; the day, month, year order is
    // fixed by the pattern below.
    const QLocale locale =
        sheet.lang == u"hi" ? QLocale(QLocale::Hindi, QLocale::India) : QLocale(QLocale::English);
    // An invalid date leaves the space after the date label empty.
    const QString date = sheet.date.isValid() ? locale.toString(sheet.date, u"d MMMM yyyy"_s) : QString();
    QString html = u"<p style=\"color:%1; font-size:9pt\">%2 &nbsp;·&nbsp; %3 %4</p>"_s.arg(
        QLatin1StringView(dim), escaped(sheet.storeName), words.worksheet, escaped(num));
    html += u"<h1 style=\"font-size:19pt; margin-top:2px\">%1</h1>"_s.arg(escaped(sheet.lessonTitle));
    html +=
        u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
        "<td>%1: <b>%2</b></td><td align=\"right\">%3: %4 &nbsp;·&nbsp; <b>%5</b></td></tr></table>"_s.arg(
            words.name, escaped(sheet.learnerName), words.date, date,
            sheet.done ? words.finished : words.draft);
    html += u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"9\" style=\"margin-top:12px\" "
            "bgcolor=\"#E4ECCF\"><tr><td><b>%1:</b> %2</td></tr></table>"_s.arg(
                words.aim, escaped(sheet.worksheet.value(u"aim").toString()));
    return html;
}

QString documentHtml(const WorksheetPdf::Sheet &sheet) {
    const Words words = wordsFor(sheet.lang);
    QString html =
        u"<html><body style=\"color:%1\">"_s.arg(QLatin1StringView(ink)) + headerHtml(sheet, words);
    for (const QJsonValue value : sheet.worksheet.value(u"questions").toArray()) {
        const QJsonObject question = value.toObject();
        // "i" is used in two ways: the heading shows it one higher, but the answers are keyed by
        // the number as it stands. The question with i = 0 is printed as 1 and reads the answer
        // under "0".
        const qint64 i = question.value(u"i").toInteger();
        html += u"<p style=\"margin-top:18px; margin-bottom:6px\"><b>%1. %2</b></p>"_s.arg(i + 1).arg(
            escaped(question.value(u"q").toString()));
        html += answerHtml(question, sheet.answers.value(QString::number(i)), words);
    }
    return html + u"</body></html>"_s;
}

} // namespace

QByteArray WorksheetPdf::render(const Sheet &sheet) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the document and the writer while the buffer they print to
        // still exists, and before the bytes are returned.
        QPdfWriter writer(&buffer);
        // The writer's own margins are zero because print() adds margins itself; any set here
        // would come on top of those.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setResolution(300);
        writer.setTitle(sheet.lessonTitle);
        writer.setCreator(u"Vu Viduraze demo service"_s);

        QTextDocument document;
        QFont font;
        // Latin from Noto Sans, Devanagari from its sister font: both have the
        // shaping tables that conjuncts and vowel signs need.
        font.setFamilies({u"Noto Sans"_s, u"Noto Sans Devanagari"_s});
        font.setPointSizeF(11);
        document.setDefaultFont(font);
        document.setHtml(documentHtml(sheet));
        // Lays the document out on A4 with 2 cm margins and numbers the pages.
        document.print(&writer);
    }
    return bytes;
}

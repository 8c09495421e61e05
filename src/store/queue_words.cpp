/*
 * Turns the queue counts into translated text for the learner. queueList names the counts above
 * zero, and the three sentence functions hand their translated template to withList, which puts
 * that list in, or returns an empty string when there is no list.
 */
#include "queue_words.h"

#include "i18n/i18n.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString queueList(const QueueCounts &counts) {
    QStringList parts;
    if (counts.lessons > 0) {
        parts.append(tn(u"{n} lesson"_s, u"{n} lessons"_s, counts.lessons));
    }
    if (counts.worksheets > 0) {
        parts.append(tn(u"answers to {n} worksheet"_s, u"answers to {n} worksheets"_s, counts.worksheets));
    }
    if (counts.minutes > 0) {
        parts.append(tn(u"{n} minute of practice"_s, u"{n} minutes of practice"_s, counts.minutes));
    } else if (counts.practiceLogs > 0) {
        parts.append(tn(u"{n} practice log"_s, u"{n} practice logs"_s, counts.practiceLogs));
    }
    // Minutes and logs share one branch, so there are at most three parts and the default case
    // always has parts[2]. A fourth kind of work would need its own case here, or it would be left
    // out of the text.
    switch (parts.size()) {
    case 0:
        return {};
    case 1:
        return parts.first();
    case 2:
        return t(u"{a} and {b}"_s).replace(u"{a}"_s, parts[0]).replace(u"{b}"_s, parts[1]);
    default:
        return t(u"{a}, {b} and {c}"_s)
            .replace(u"{a}"_s, parts[0])
            .replace(u"{b}"_s, parts[1])
            .replace(u"{c}"_s, parts[2]);
    }
}

namespace {
// `text`, already translated, with its "{list}"; empty when the list is.
QString withList(QString text, const QueueCounts &counts) {
    const QString list = queueList(counts);
    return list.isEmpty() ? QString() : text.replace(u"{list}"_s, list);
}
} // namespace

QString sentNotice(const QueueCounts &counts) {
    return withList(t(u"{list} sent."_s), counts);
}

QString waitingNotice(const QueueCounts &counts) {
    return withList(t(u"{list} will be sent when you are back online."_s), counts);
}

QString unsentWarning(const QueueCounts &counts) {
    return withList(t(u"Not sent yet, and lost if you sign out: {list}."_s), counts);
}

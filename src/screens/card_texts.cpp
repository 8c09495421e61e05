/*
 * Builds a course card's progress line, next step and button label from the card's own figures,
 * and answers a new card and a new language with the same signal, so that bound texts are read
 * again.
 */
#include "card_texts.h"

#include "i18n/i18n.h"

using namespace Qt::StringLiterals;

CardTexts::CardTexts(QObject *parent) : QObject(parent) {
    connect(&appLang(), &AppLang::changed, this, &CardTexts::changed);
}

void CardTexts::setCard(const CourseCard &card) {
    // Compares the raw JSON, so setting an equal card again emits nothing.
    if (card.json != m_card.json) {
        m_card = card;
        Q_EMIT changed();
    }
}

QString CardTexts::progress(const CourseCard &card) {
    return QString::number(card.done()) + u" / "_s + QString::number(card.total()) + u' ' + t(u"lessons"_s) +
           u" · "_s + QString::number(card.pct()) + u'%';
}

QString CardTexts::action(const CourseCard &card) {
    if (card.certificate()) {
        return t(u"Certificate earned"_s);
    }
    if (card.pct() == 0) {
        return t(u"Start learning"_s);
    }
    // 40 gives "Continue"; 100 without a certificate gives "All lessons done".
    return card.pct() < 100 ? t(u"Continue"_s) : t(u"All lessons done"_s);
}

QString CardTexts::start(const CourseCard &card) {
    return card.pct() != 0 ? t(u"Continue"_s) : t(u"Start learning"_s);
}

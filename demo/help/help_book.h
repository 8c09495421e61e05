#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The help topics the demo publishes for the learning app, and the answers it
// composes from them. A topic may carry a "hi" object with Hindi texts for
// "title", "summary" and "purpose".
class HelpBook {
public:
    HelpBook();

    const QJsonArray &topics() const { return m_topics; }
    // {"answer": text, "sources": [{"id", "title"}...]} from the topics that share
    // the most words with the question, in `lang` where a topic has it.
    QJsonObject answer(const QString &question, const QString &lang) const;

private:
    QJsonArray m_topics;
};

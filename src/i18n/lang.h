#pragma once

#include <QObject>
#include <QVariantList>
#include <qqmlintegration.h>

// The translation module as QML sees it. QML calls `I18n.t`, which reads `code`
// so that every binding using it re-evaluates when the language changes.
class Lang : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(QString shortLabel READ shortLabel NOTIFY codeChanged)
    Q_PROPERTY(QVariantList languages READ languageList CONSTANT)

public:
    explicit Lang(QObject *parent = nullptr);

    QString code() const;
    QString shortLabel() const;
    QVariantList languageList() const;

    Q_INVOKABLE QString translate(const QString &text) const;
    // A count's text: see tn().
    Q_INVOKABLE QString translateCount(const QString &one, const QString &other, qint64 n) const;
    Q_INVOKABLE void setLang(const QString &code);

Q_SIGNALS:
    void codeChanged();
};

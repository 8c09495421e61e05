/*
 * Gives QML access to the process-wide language held by appLang(). It keeps no copy of its own:
 * calls go to the free translation functions, and the shared change signal is relayed as
 * codeChanged.
 */
#include "lang.h"

#include "i18n.h"

using namespace Qt::StringLiterals;

Lang::Lang(QObject *parent) : QObject(parent) {
    connect(&appLang(), &AppLang::changed, this, &Lang::codeChanged);
}

QString Lang::code() const {
    return appLang().value();
}

QString Lang::shortLabel() const {
    return langShort(appLang().value());
}

QVariantList Lang::languageList() const {
    QVariantList list;
    for (const Language &language : languages()) {
        list.append(QVariantMap{{u"code"_s, language.code}, {u"name"_s, language.name}});
    }
    return list;
}

QString Lang::translate(const QString &text) const {
    return t(text);
}

QString Lang::translateCount(const QString &one, const QString &other, qint64 n) const {
    return tn(one, other, n);
}

// The leading :: selects the global function; without it this method would call itself.
void Lang::setLang(const QString &code) {
    ::setLang(code);
}

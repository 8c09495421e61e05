/*
 * Holds the sign-in fields, checks them and sends them. go() turns away empty input, then starts
 * the coroutine run(), which waits for the session's answer and ends the busy state through
 * setState(). The busy flag and the error line change together there, under one signal. The store
 * field counts only while it is shown; otherwise kDefaultStore is used for the sign-in and the
 * links.
 */
#include "login_form.h"

#include "i18n/i18n.h"
#include "store/learning.h"

using namespace Qt::StringLiterals;

LoginForm::LoginForm(QObject *parent) : QObject(parent) {}

void LoginForm::setLearning(Learning *learning) {
    if (learning == m_learning) {
        return;
    }
    m_learning = learning;
    // Only the first learning object fills the store field, so a later one does not overwrite what
    // was typed.
    if (learning && !m_storeRead) {
        m_storeRead = true;
        m_store = learning->storeSlug();
        m_otherStore = m_store != kDefaultStore;
        Q_EMIT fieldsChanged();
    }
    Q_EMIT learningChanged();
}

void LoginForm::setLogin(const QString &text) {
    if (text != m_login) {
        m_login = text;
        Q_EMIT fieldsChanged();
    }
}

void LoginForm::setPassword(const QString &text) {
    if (text != m_password) {
        m_password = text;
        Q_EMIT fieldsChanged();
    }
}

void LoginForm::setStore(const QString &text) {
    if (text != m_store) {
        m_store = text;
        Q_EMIT fieldsChanged();
    }
}

void LoginForm::setOtherStore(bool shown) {
    // Hiding the field keeps its text.
    if (shown != m_otherStore) {
        m_otherStore = shown;
        Q_EMIT fieldsChanged();
    }
}

QString LoginForm::signInSlug() const {
    return m_otherStore ? m_store : kDefaultStore;
}

QString LoginForm::forgotPasswordUrl() const {
    const QString typed = m_store.trimmed();
    // A shown field holding " abc " leads to /store/abc/forgot-password, a hidden or blank one to
    // the default store's page.
    const QString slug = m_otherStore && !typed.isEmpty() ? typed : kDefaultStore;
    return m_learning ? m_learning->api()->abs(u"/store/"_s + slug + u"/forgot-password"_s) : QString();
}

QString LoginForm::coursesUrl() const {
    // Unlike the password page, a blank shown field is kept as it is.
    const QString slug = m_otherStore ? m_store.trimmed() : kDefaultStore;
    return m_learning ? m_learning->api()->abs(u"/store/"_s + slug + u"/prospectus"_s) : QString();
}

void LoginForm::setState(bool busy, std::optional<QString> error) {
    m_busy = busy;
    m_error = std::move(error);
    Q_EMIT stateChanged();
}

void LoginForm::go() {
    if (m_busy || !m_learning) {
        return;
    }
    // The password is not trimmed: one made of spaces passes, while a login made of spaces does
    // not.
    if (m_login.trimmed().isEmpty() || m_password.isEmpty()) {
        setState(false, t(u"Enter your email or phone and your password."_s));
        return;
    }
    setState(true, std::nullopt);
    run(this, signInSlug(), m_login, m_password);
}

QCoro::Task<> LoginForm::run(QPointer<LoginForm> self, QString slug, QString login, QString password) {
    const std::optional<QString> result = co_await self->m_learning->session().login(slug, login, password);
    if (!self) {
        co_return; // the screen is gone; on success the shell has already replaced it
    }
    // An empty result means success; a filled one is the error text.
    if (!result) {
        self->setState(false, std::nullopt);
        co_return;
    }
    QString message = t(*result);
    // The prefix is looked for in the untranslated result, since message may be in another
    // language by now. m_learning is checked again because it may have gone during the wait.
    if (self->m_learning && self->m_learning->session().netReason() &&
        result->startsWith(u"Could not reach"_s)) {
        message += u"\n("_s + *self->m_learning->session().netReason() + u')';
    }
    self->setState(false, message);
}

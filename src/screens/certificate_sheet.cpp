/*
 * Asks the store for one course's certificate and turns the pending answer into a face, texts and
 * a link for the screen. load() replaces the pending request, and takeAnswer() refills the
 * certificate, the reason and the link from it, so phase() and the texts follow one answer.
 * Setting the course id requests nothing by itself: the store and the id have to be set before
 * load(). A language change only has the texts read again.
 */
#include "certificate_sheet.h"

#include "api/api.h"
#include "i18n/i18n.h"
#include "platform/clipboard.h"
#include "qml_parts.h"
#include "sharing/links.h"
#include "utils/dates.h"
#include "utils/snack_channel.h"

#include <QFontDatabase>

using namespace Qt::StringLiterals;

QString CertificateSheet::shareTextFor(const Certificate &certificate, const QString &link) {
    return t(u"I completed"_s) + u" \""_s + certificate.course() + u"\" — "_s + certificate.store() +
           u".\n"_s + t(u"Certificate"_s) + u' ' + certificate.serial() + u'\n' + t(u"Check it here"_s) +
           u": "_s + link;
}

QString CertificateSheet::tierLineFor(const Certificate &certificate) {
    return certificate.consultant() ? certificate.tierLabel() + u" · "_s + t(u"Consultant certificate"_s)
                                    : certificate.tierLabel();
}

QString CertificateSheet::issuedFor(const Certificate &certificate) {
    return istDate(field::optionalText(certificate.json.value(u"issued_at")));
}

CertificateSheet::CertificateSheet(QObject *parent) : QObject(parent) {
    connect(&appLang(), &AppLang::changed, this, &CertificateSheet::textsChanged);
}

void CertificateSheet::setLearning(Learning *learning) {
    if (learning != m_learning) {
        m_learning = learning;
        Q_EMIT learningChanged();
        takeAnswer(); // the link is made on this store's service
    }
}

void CertificateSheet::setCourseId(int id) {
    if (id != m_courseId) {
        m_courseId = id;
        Q_EMIT courseIdChanged();
    }
}

void CertificateSheet::load() {
    if (!m_learning) {
        return;
    }
    // Held until m_pending points to the new request, so m_pending is not left on a deleted
    // object. The handler below compares its captured pointer with m_pending, which keeps a late
    // answer to the old request out.
    Pending *previous = m_pending;
    m_pending = m_learning->certificateLater(m_courseId);
    m_pending->setParent(this);
    connect(m_pending, &Pending::finished, this, [this, pending = m_pending] {
        if (pending == m_pending) { // else replaced while it ran
            takeAnswer();
        }
    });
    if (previous) {
        previous->deleteLater();
    }
    Q_EMIT pendingChanged();
    // While the new request is loading this clears the former certificate and link; an answer that
    // is already in is taken at once.
    takeAnswer();
}

void CertificateSheet::takeAnswer() {
    m_certificate.reset();
    m_reason.reset();
    m_link.clear();
    // A failed request leaves both optionals unset, which phase() reports as Error.
    if (m_pending && !m_pending->loading() && !m_pending->failed()) {
        const QVariantMap answer = m_pending->value().toMap();
        const QVariant certificate = answer.value(u"certificate"_s);
        // Tests for the exact stored type, so a value that could merely be converted does not
        // count as a certificate.
        if (certificate.metaType() == QMetaType::fromType<Certificate>()) {
            m_certificate = certificate.value<Certificate>();
            const QString verify = m_certificate->verifyUrl();
            m_link = verify.isEmpty() || !m_learning ? QString() : m_learning->api()->abs(verify);
        } else {
            const QVariant reason = answer.value(u"reason"_s);
            // A missing or non-string reason still sets the optional, to an empty string. That
            // keeps the face at NotEarned, because phase() asks whether a reason is set and not
            // whether it has text.
            m_reason = reason.metaType() == QMetaType::fromType<QString>() ? reason.toString() : QString();
        }
    }
    Q_EMIT answerChanged();
    Q_EMIT textsChanged();
}

CertificateSheet::Phase CertificateSheet::phase() const {
    if (!m_pending || m_pending->loading()) {
        return Phase::Loading;
    }
    if (m_certificate) {
        return Phase::Earned;
    }
    return m_reason ? Phase::NotEarned : Phase::Error;
}

QString CertificateSheet::errorText() const {
    return m_pending ? m_pending->errorText() : QString();
}

QString CertificateSheet::reason() const {
    // The service's reason is shown through the catalogue too; an absent one is an empty line.
    return m_reason && !m_reason->isEmpty() ? t(*m_reason) : QString();
}

QString CertificateSheet::monoFamily() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

void CertificateSheet::copyLink(QObject *view) {
    setClipboardText(m_link);
    if (view) {
        if (SnackChannel *snacks = SnackChannel::of(this)) {
            Q_EMIT snacks->snack(view, t(u"Link copied."_s));
        }
    }
}

void CertificateSheet::openCheckPage(QObject *view) {
    // Links is looked up through this object's QML engine; when none is found, nothing is opened.
    if (Links *links = QmlParts::find<Links>(qmlEngine(this))) {
        links->openLink(view, m_link);
    }
}

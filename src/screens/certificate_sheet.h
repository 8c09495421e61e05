#pragma once

#include "api/models.h"
#include "store/learning.h"
#include "store/pending.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qqmlintegration.h>

// The certificate screen's rules: the store's answer for the course, asked for by load(),
// which face it gives (the certificate, why it is not earned yet, or what went wrong), the
// check link made absolute on the service, the text that is shared, the card's tier line and
// date, and the link's actions. The screen's QML says when to ask and lays the rest out.
class CertificateSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Learning *learning READ learning WRITE setLearning NOTIFY learningChanged)
    Q_PROPERTY(int courseId READ courseId WRITE setCourseId NOTIFY courseIdChanged)
    // The answer asked for last; only load() replaces it, and the rest follows it.
    Q_PROPERTY(Pending *pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY answerChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY textsChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY textsChanged)
    Q_PROPERTY(Certificate certificate READ certificate NOTIFY answerChanged)
    Q_PROPERTY(QString link READ link NOTIFY answerChanged)
    Q_PROPERTY(QString shareText READ shareText NOTIFY textsChanged)
    Q_PROPERTY(QString tierLine READ tierLine NOTIFY textsChanged)
    Q_PROPERTY(QString issued READ issued NOTIFY textsChanged)
    // The system's fixed-width family, for the certificate number.
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)

public:
    enum class Phase { Loading, Earned, NotEarned, Error };
    Q_ENUM(Phase)

    // Three lines: what was completed and where, the certificate's number, the check link.
    static QString shareTextFor(const Certificate &certificate, const QString &link);
    // The tier, and the consultant mark only for a JSON true.
    static QString tierLineFor(const Certificate &certificate);
    // The issue date as a calendar date in Indian Standard Time; empty when unreadable.
    static QString issuedFor(const Certificate &certificate);

    explicit CertificateSheet(QObject *parent = nullptr);

    Learning *learning() const { return m_learning; }
    void setLearning(Learning *learning);
    int courseId() const { return m_courseId; }
    void setCourseId(int id);
    Pending *pending() const { return m_pending; }

    // Asks the store for the course's certificate; the progress indicator shows until it is in.
    Q_INVOKABLE void load();

    Phase phase() const;
    QString errorText() const;
    QString reason() const;
    Certificate certificate() const { return m_certificate.value_or(Certificate()); }
    const QString &link() const { return m_link; }
    QString shareText() const { return m_certificate ? shareTextFor(*m_certificate, m_link) : QString(); }
    QString tierLine() const { return m_certificate ? tierLineFor(*m_certificate) : QString(); }
    QString issued() const { return m_certificate ? issuedFor(*m_certificate) : QString(); }
    static QString monoFamily();

    // "Copy link": the link on the clipboard (the empty text when there is none), then the snack
    // bar "Link copied." while `view` is there.
    Q_INVOKABLE void copyLink(QObject *view);
    // "Open the check page": the link in the browser; "Could not open the link." when it fails.
    Q_INVOKABLE void openCheckPage(QObject *view);

Q_SIGNALS:
    void learningChanged();
    void courseIdChanged();
    void pendingChanged();
    void answerChanged();
    void textsChanged();

private:
    void takeAnswer();

    QPointer<Learning> m_learning;
    int m_courseId = 0;
    // Owned; the one it replaces is deleted.
    Pending *m_pending = nullptr;
    // Set when the answer is in: the certificate when earned, else the reason.
    std::optional<Certificate> m_certificate;
    std::optional<QString> m_reason;
    QString m_link;
};

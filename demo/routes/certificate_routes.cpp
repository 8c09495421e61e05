/*
 * Serves a learner's own certificate as JSON and the public check of a serial as HTML. Both
 * handlers get their data from CertificateView, so the page and the API describe a certificate
 * alike. The first works on the session of the call, while the second searches the sessions of the
 * server.
 */
#include "certificate_routes.h"

#include "core/demo_call.h"
#include "core/demo_reply.h"
#include "core/demo_server.h"
#include "core/session.h"
#include "learning/certificate_view.h"
#include "learning/course_book.h"
#include "learning/learner_view.h"
#include "learning/progress_record.h"
#include "learning/verify_page.h"

using namespace Qt::StringLiterals;

namespace {

QString storeOf(const CourseBook &book, const Session &session) {
    return book.storeName(session.learner().value(u"store").toString());
}

// A course that is complete without a certificate yet (a state file from
// before certificates) gets it now.
QHttpServerResponse certificate(const CourseBook &book, const DemoCall &call) {
    // The session is dereferenced without a check, so this handler must stay on a route whose
    // calls carry one.
    Session &session = *call.session();
    if (!LearnerView(book, session, call.today()).hasCourse(call.id()))
        return DemoReply::courseNotFound();
    // Issuing comes before the view below is made, so the reply is built from the updated session.
    ProgressRecord(book, session, call.today()).issueCertificate(call.id());
    const LearnerView learner(book, session, call.today());
    return DemoReply::json(CertificateView(learner).json(call.id(), storeOf(book, session)));
}

QHttpServerResponse verify(const CourseBook &book, DemoServer &server, const DemoCall &call) {
    const QString serial = call.arg(0);
    // Nothing is indexed by serial: the search goes through each session's courses and stops at
    // the first match.
    for (const auto &session : server.sessions().all()) {
        const LearnerView learner(book, *session, call.today());
        for (int courseId : learner.courseIds()) {
            const QString issued = learner.certificate(courseId).value(u"serial").toString();
            // A course without an issued serial is skipped before the comparison, so an empty
            // request cannot match it. Case is ignored, so a serial typed in small letters is
            // still found.
            if (issued.isEmpty() || issued.compare(serial, Qt::CaseInsensitive) != 0)
                continue;
            const QJsonObject found = CertificateView(learner).json(courseId, storeOf(book, *session));
            return DemoReply::html(VerifyPage::valid(found.value(u"certificate").toObject()));
        }
    }
    return DemoReply::html(VerifyPage::unknown(serial), DemoReply::Status::NotFound);
}

} // namespace

void addCertificateRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book) {
    server.route(DemoServer::Method::Get, u"/api/v1/learning/certificate/{id}"_s,
                 [book](const DemoCall &call) { return certificate(*book, call); });
    // The check page is public because whoever opens a certificate's link has no session. The
    // server is captured by reference and must outlive this handler; the book is kept alive by the
    // shared pointer.
    server.route(
        DemoServer::Method::Get, u"/verify/{name}"_s,
        [book, &server](const DemoCall &call) { return verify(*book, server, call); },
        DemoServer::Access::Public);
}

/*
 * Builds the two results of a certificate check as complete HTML pages. valid() and unknown() each
 * compose a body and hand it to page(), which adds the head, the style and the title. Text from
 * outside is escaped where the body is put together, but the title is escaped inside page().
 */
#include "verify_page.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace VerifyPage {

namespace {

QString esc(const QString &text) {
    return text.toHtmlEscaped();
}

const QString style = uR"(
  body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
         background: #0B1426; font: 16px/1.5 "Noto Sans", "Segoe UI", system-ui, sans-serif; color: #1B2A10; }
  main { background: #FFFBF0; border: 3px solid #B8860B; border-radius: 10px; padding: 28px 32px;
         max-width: 30rem; margin: 16px; box-shadow: 0 0 24px rgba(182, 242, 61, 0.35); }
  h1 { margin: 0 0 4px; font-size: 1.35rem; }
  .ok { color: #2E7D32; }
  .no { color: #A23B2A; }
  p { margin: 0 0 16px; }
  dl { display: grid; grid-template-columns: auto 1fr; gap: 6px 16px; margin: 0; }
  dt { color: #6B5A2A; font-size: 0.85rem; align-self: baseline; }
  dd { margin: 0; font-weight: 600; }
  code { font-family: "Noto Sans Mono", monospace; }
)"_s;

// Takes the title as plain text and the body as finished HTML. The three values go into a single
// arg() call, so a "%1" or "%2" inside a title or body is left as it is and not filled in by a
// later step.
QString page(const QString &title, const QString &body) {
    return u"<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>%1</title><style>%2</style></head>\n<body><main>%3</main></body></html>\n"_s.arg(
               esc(title), style, body);
}

// The day of issue as the app shows it: the date in India, 7 Mar 2025.
QString issuedOn(const QString &issuedAt) {
    // A missing or unreadable time gives an empty date in the row; the rest of the page is still
    // shown.
    const QDateTime at = QDateTime::fromString(issuedAt, Qt::ISODate);
    if (!at.isValid())
        return {};
    // The offset is 19800 seconds, or UTC+5:30, and can move the day: 2025-03-06T20:00:00Z is
    // 01:30 on 7 March in India. The C locale keeps the month names in English whatever the
    // system's language.
    return QLocale::c().toString(at.toTimeZone(QTimeZone(5 * 3600 + 30 * 60)).date(), u"d MMM yyyy"_s);
}

// Inserts both parts as HTML, so the caller must escape the value. This is what lets the serial's
// row bring its own code element.
QString row(const QString &label, const QString &value) {
    return u"<dt>%1</dt><dd>%2</dd>"_s.arg(label, value);
}

} // namespace

QString valid(const QJsonObject &certificate) {
    const QString serial = certificate.value(u"serial").toString();
    const QString kind = certificate.value(u"consultant").toBool() ? u"consultant certificate"_s
                                                                   : u"certificate of completion"_s;
    const QString body =
        u"<h1 class=\"ok\">✓ Valid certificate</h1><p>This %1 was issued by %2.</p><dl>"_s.arg(
            kind, esc(certificate.value(u"store").toString())) +
        row(u"Name"_s, esc(certificate.value(u"name").toString())) +
        row(u"Course"_s, esc(certificate.value(u"course").toString())) +
        row(u"Plan"_s, esc(certificate.value(u"tier_label").toString())) +
        row(u"Store"_s, esc(certificate.value(u"store").toString())) +
        row(u"Issued"_s, esc(issuedOn(certificate.value(u"issued_at").toString()))) +
        row(u"Certificate no."_s, u"<code>"_s + esc(serial) + u"</code>"_s) + u"</dl>"_s;
    // The serial goes in unescaped here because page() escapes the title; doing it twice would
    // show entities as text.
    return page(u"Certificate "_s + serial + u" is valid"_s, body);
}

QString unknown(const QString &serial) {
    // The serial is whatever was asked for and matched no certificate, so it is escaped before it
    // is shown back.
    const QString body = u"<h1 class=\"no\">No certificate with this number.</h1>"
                         "<p>Check the number <code>%1</code> against the certificate, or ask the learner "
                         "for its link.</p>"_s.arg(esc(serial));
    return page(u"No certificate with this number"_s, body);
}

} // namespace VerifyPage

#pragma once

#include <QJsonObject>
#include <QString>

// The public certificate check page, a small HTML page that a certificate's
// link opens in the browser: the certificate is valid, with the learner's
// name, the course, the store and the date of issue (in India), or no
// certificate has that number.
namespace VerifyPage {

// Takes the "certificate" object of the certificate reply.
QString valid(const QJsonObject &certificate);
QString unknown(const QString &serial);

} // namespace VerifyPage

#pragma once

#include <memory>

class CourseBook;
class DemoServer;

// Certificates of completion:
// GET /api/v1/learning/certificate/{courseId}  {"earned": true, "certificate": {...}} or
//                                              {"earned": false, "reason": text}
// GET /verify/{serial}                         the public check page (HTML, no token):
//                                              200 for a certificate that was issued, else 404
void addCertificateRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book);

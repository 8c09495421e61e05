/*
 * Builds the course book from the server's data and registers the groups of routes. The data must
 * be loaded before, as main() does, because the book is made from it at once.
 */
#include "demo_routes.h"

#include "certificate_routes.h"
#include "core/demo_server.h"
#include "course_routes.h"
#include "help_routes.h"
#include "learning/course_book.h"
#include "lesson_routes.h"
#include "progress_routes.h"
#include "quiz_routes.h"
#include "sign_in_routes.h"
#include "static_routes.h"
#include "sync_routes.h"
#include "worksheet_routes.h"

#include <memory>

QStringList installDemoRoutes(DemoServer &server) {
    // The course book is read-only and shared by the learning routes.
    auto book = std::make_shared<const CourseBook>(server.data());
    addSignInRoutes(server);
    addCourseRoutes(server, book);
    addLessonRoutes(server, book);
    addProgressRoutes(server, book);
    addSyncRoutes(server, book);
    addQuizRoutes(server, book);
    addWorksheetRoutes(server, book);
    addCertificateRoutes(server, book);
    addStaticRoutes(server);
    addHelpRoutes(server);
    // The book's problems are returned only after the routes are in place; main() prints them and
    // exits before the server listens.
    return book->problems();
}

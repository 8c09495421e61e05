#pragma once

#include <memory>

class CourseBook;
class DemoServer;

// Quizzes of the learner's courses:
// GET  /api/v1/learning/quiz/{id}          {"quiz": {id, title, pass_pct, passed, questions}}
// POST /api/v1/learning/quiz/{id}/submit   {"answers": {"<question id>": option index}}
//                                          gives {"score": percent, "passed": bool}
// The questions go out without their answers; the last score is kept.
void addQuizRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book);

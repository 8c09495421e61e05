#pragma once

#include <memory>

class CourseBook;
class DemoServer;

// GET /api/v1/learning/lesson/{id}: one lesson with the learner's answers.
void addLessonRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book);

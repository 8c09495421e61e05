#pragma once

#include <memory>

class CourseBook;
class DemoServer;

// Finishing lessons, logging practice and setting the weekly goal:
// POST /api/v1/learning/lesson/{id}/complete
// POST /api/v1/learning/course/{id}/practice
// POST /api/v1/learning/course/{id}/goal
void addProgressRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book);

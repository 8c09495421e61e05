#pragma once

#include <memory>

class CourseBook;
class DemoServer;

// The catalogue, a course's outline, the track choice and the offline pack:
// GET  /api/v1/learning/courses
// GET  /api/v1/learning/course/{id}
// POST /api/v1/learning/course/{id}/track
// GET  /api/v1/learning/course/{id}/offline
void addCourseRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book);

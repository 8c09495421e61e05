#pragma once

#include <memory>

class CourseBook;
class DemoServer;

// A lesson's worksheet answers and its PDF:
// POST /api/v1/learning/lesson/{id}/worksheet       {"answers": object, "done": bool} gives {"ok"}
// GET  /api/v1/learning/lesson/{id}/worksheet.pdf?lang=hi|en
// Answers land in the learner's "worksheets" state, as the sync's do, so the
// lesson's worksheet_answers and worksheet_done show them. Both refuse a
// locked lesson (403) and a lesson that is unknown or has no worksheet (404).
void addWorksheetRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book);

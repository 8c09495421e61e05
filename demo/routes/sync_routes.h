#pragma once

#include <memory>

class CourseBook;
class DemoServer;

// POST /api/v1/learning/sync: what the client queued while offline, in one
// request: {"done": [lesson ids], "worksheets": [{"lesson_id", "answers",
// "done"}], "practice": [logs with "course_id" and "day"]}.
//
// The reply {"saved": [...], "refused": [...]} names lesson ids of "done"
// only, every one of them in one of the two lists: the client keeps a
// completion queued until the reply names it, so an id left out would come
// back with every sync. Worksheets and practice logs are kept when they are
// sound and dropped otherwise; the client forgets them after any reply, so
// the reply does not name them.
void addSyncRoutes(DemoServer &server, const std::shared_ptr<const CourseBook> &book);

#pragma once

class DemoServer;

// The help desk, without a token: GET /api/v1/help/app/{name} (the topics),
// POST /api/v1/help/ask, POST /api/v1/help/ticket (numbered tickets kept for
// the run), with a per-client limit answered by 429; and the web help page
// at /help/. `limitPerMinute` bounds asks and tickets together.
void addHelpRoutes(DemoServer &server, int limitPerMinute = 20);

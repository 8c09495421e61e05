#pragma once

class DemoServer;

// POST /api/v1/learning/login and GET /api/v1/learning/me.
void addSignInRoutes(DemoServer &server);

#pragma once

class DemoServer;

// GET /static/{path}: files of the data folder's "static" folder, without a
// token, as the service's static files are (covers, lesson pictures, PDFs).
void addStaticRoutes(DemoServer &server);

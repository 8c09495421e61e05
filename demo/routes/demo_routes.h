#pragma once

#include <QStringList>

class DemoServer;

// Adds every feature's routes to a loaded server. A new feature adds its
// route file and one line in demo_routes.cpp. Returns the problems found in
// the sample data; the demo should not serve when there are any.
[[nodiscard]] QStringList installDemoRoutes(DemoServer &server);

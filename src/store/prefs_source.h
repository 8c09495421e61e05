#pragma once

#include <QCoroTask>
#include <functional>

class Preferences;

// Where a part finds the preference store of the run: the app root opens it and hands this to
// every part that keeps something there; a test hands its own file.
using PrefsSource = std::function<QCoro::Task<Preferences *>()>;

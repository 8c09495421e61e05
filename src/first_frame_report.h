#pragma once

#include <functional>

class QQuickWindow;

// Start-up measurements and the package check read one line from the app: "ready <resident
// KiB>" on standard output, on the first frame that puts what `shown` asks for on screen;
// the app then ends with code 0.
namespace FirstFrameReport {

// Whether the environment asks for the report (VU_REPORT_FIRST_FRAME=1).
bool asked();

// Reports on the first frame whose scene was taken while `shown` held. `shown` runs while the
// scene is synchronised (on the render thread, the interface thread waiting), so it may read items.
void watch(QQuickWindow *window, std::function<bool()> shown);

// The resident memory of this process in KiB; -1 when it cannot be read.
long residentKiB();

} // namespace FirstFrameReport

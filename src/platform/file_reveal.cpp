/*
 * The build picks the backend; the non-Windows one keeps the raw `launcher` pointer, which must
 * outlive it.
 */
#include "file_reveal.h"

#ifdef Q_OS_WIN
#include "explorer_file_reveal.h"
#else
#include "freedesktop_file_reveal.h"
#endif

std::unique_ptr<FileReveal> makeDesktopFileReveal(UrlLauncher *launcher) {
#ifdef Q_OS_WIN
    Q_UNUSED(launcher);
    return std::make_unique<ExplorerFileReveal>();
#else
    return std::make_unique<FreedesktopFileReveal>(launcher);
#endif
}
